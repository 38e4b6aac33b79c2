// A game recorded while it is played, then played again from its recording.
#include "shell/replay.h"

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "console/scripted/console_scripted.h"
#include "game/files.h"
#include "game/savecode.h"
#include "game/state.h"
#include "level_fixture.h"
#include "shell/login.h"
#include "shell/menu.h"
#include "support.h"

namespace vqz {
namespace {

using level_test::one_by_one;

// The key waits of the whole chapter, as a new player on easy with stories
// off plays it (tests/e2e/chapter_tmux.sh plays the same game).
std::vector<std::string> chapter_waits() {
  std::vector<std::string> waits = {"^E", "1", "D", "1", "B"};
  auto add = [&](std::vector<std::string> more) { waits.insert(waits.end(), more.begin(), more.end()); };
  auto walk = [&](std::string_view keys) { add(one_by_one(keys)); };
  add({"1", "4"});
  walk("SSSDDDDDSDDSSAAASAAAADDDDWDDDWWWWWWSSSSSSAAAWAAAADDDDSSAAAA");
  add({"X"});
  add({"1", "5", "W", "X", "T", "X", "D", "X"});
  add({"1", "6", "S", "S", "X"});
  walk("SDDSSDSDDSSAAAASA");
  add({"X"});
  add({"1", "7", "A1", "A1", "A3"});
  walk("AAAAA");
  add({"X"});
  add({"1", "8"});
  walk("SSSSSSSWWDDWWDWDDDWWDDDAAASSDSDDWDWDWDDDDSSSSDDDWWWDDDDDSSSDDWWDDWW");
  add({"X"});
  add({"1", "9"});
  walk("SSSDSSDSSDDDDDDDDDS");
  add({"X"});
  add({"S", "1", "Q"});
  add({"1", "0"});
  walk("SSSDDDSDDDDSDSSDSDSDDSDSDSSDDDDWDSDSDSDSDSDDDDDDSDDSSSSS");
  add({"^A", "X"});
  return waits;
}

// The part of the chapter up to the middle of level 2: level 1 won, and
// level 2 waiting for a key after the illusion's story.
std::vector<std::string> waits_into_level2() {
  std::vector<std::string> waits = chapter_waits();
  std::size_t level2 = 5 + 2 + 59 + 1 + 3;  // settings, select, level 1, key back; "1", "5", "W"
  waits.resize(level2);
  return waits;
}

constexpr const char* kEndNote = "\n回放结束,按任意键退出";

std::string fake_version;  // what the fake download leaves in the version file
int fake_downloads = 0;
void fake_download(const std::string&, const std::string& file, const std::function<void()>& wait) {
  ++fake_downloads;
  wait();
  wait();
  std::ofstream(file, std::ios::binary) << fake_version;
}

class Replay : public testing::GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    fake_version = "3\r\nmore";
    fake_downloads = 0;
    downloader = &fake_download;
  }
  void TearDown() override {
    downloader = &download;
    testing::set_env("VQZ_SEED", nullptr);
    GameTest::TearDown();
  }

  // Plays a fresh game under the command line `args` (after "vqz") on a
  // scripted console with these lines and key waits. The exit status, or -1
  // when the script ran out; the screens and the parting line stay.
  int play(std::vector<const char*> args, std::string_view typed,
           const std::vector<std::string>& waits) {
    reset_state();
    args.insert(args.begin(), "vqz");
    RecordedRun run;
    std::optional<std::string> bad = run.start(static_cast<int>(args.size()), args.data());
    EXPECT_EQ(bad, std::nullopt);
    if (bad) return -2;
    auto real = std::make_unique<ScriptedConsole>();
    real->type(typed).press(waits);
    ScriptedConsole& seen = *real;
    std::unique_ptr<Console> game = run.wrap(std::move(real));
    int status = -1;
    try {
      run_game(*game, run.seed());
    } catch (const ProgramExit& end) {
      status = end.status;
      parting = game->parting_line();
    } catch (const ScriptEnd&) {
    }
    screens = seen.screens();
    return status;
  }

  // The code of the state the game ended in.
  static std::string state_code() { return out(coin, cs[1], ac, shop); }

  std::vector<std::string> screens;
  std::string parting;
};

TEST_F(Replay, WholeChapterPlaysTheSameAgainAndSavesNothing) {
  testing::set_env("VQZ_SEED", "7");
  ASSERT_EQ(play({"--record", "chapter.vqzr"}, "Q000\n0\n137", chapter_waits()), -1);
  EXPECT_EQ(file_bytes(kSavePath), "xg01");
  EXPECT_EQ(state_code(), "xg01");
  std::vector<std::string> recorded = screens;
  EXPECT_TRUE(file_bytes("chapter.vqzr").starts_with("vqz-recording 1 v1.0.0-pre2\nseed 7\n0 line Q000\n"));

  // Another seed in the environment, no save file, no script but the key
  // that ends the replay: the recording alone plays the game.
  testing::set_env("VQZ_SEED", "8");
  std::filesystem::remove(kSavePath);
  EXPECT_EQ(play({"--replay", "chapter.vqzr", "--speed", "0"}, "", {"X"}), 0);
  EXPECT_EQ(state_code(), "xg01");
  EXPECT_FALSE(std::filesystem::exists(kSavePath));
  ASSERT_EQ(screens.size(), recorded.size());
  EXPECT_EQ(screens.back(), recorded.back() + kEndNote);
  screens.back() = recorded.back();
  EXPECT_EQ(screens, recorded);
}

TEST_F(Replay, RecordingCutMidLevelPlaysUpToTheCut) {
  // A game that stops in level 2 (as Ctrl+C or a closed terminal stops it)
  // records the start of the whole chapter's recording, line for line.
  testing::set_env("VQZ_SEED", "7");
  ASSERT_EQ(play({"--record", "cut.vqzr"}, "Q000\n0\n137", waits_into_level2()), -1);
  std::vector<std::string> recorded = screens;
  ASSERT_EQ(play({"--record", "chapter.vqzr"}, "Q000\n0\n137", chapter_waits()), -1);
  EXPECT_TRUE(file_bytes("chapter.vqzr").starts_with(file_bytes("cut.vqzr")));

  EXPECT_EQ(play({"--replay", "cut.vqzr", "--speed", "0"}, "", {"X"}), 0);
  EXPECT_EQ(state_code(), "7a00");
  EXPECT_EQ(screens.back(), recorded.back() + kEndNote);
  EXPECT_NE(recorded.back().find("你试图穿越方块,你成功了"), std::string::npos) << recorded.back();
}

TEST_F(Replay, VersionCheckAnswerIsRecordedAndNoDownloadReplays) {
  ASSERT_EQ(play({"--record", "news.vqzr"}, "Q000\n1", {"X"}), -1);
  EXPECT_EQ(fake_downloads, 1);
  EXPECT_NE(screens.back().find("最新版本:v1.0.0-cs1"), std::string::npos);
  std::string recording = file_bytes("news.vqzr");
  EXPECT_NE(recording.find(" answer 3\\x0d\n"), std::string::npos) << recording;

  std::filesystem::remove("data.txt");
  fake_version = "";
  EXPECT_EQ(play({"--replay", "news.vqzr", "--speed", "0"}, "", {"X"}), 0);
  EXPECT_EQ(fake_downloads, 1);
  EXPECT_NE(screens.back().find("最新版本:v1.0.0-cs1"), std::string::npos);
}

}  // namespace
}  // namespace vqz
