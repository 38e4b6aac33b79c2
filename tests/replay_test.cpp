// A game recorded while it is played, then played again from its recording.
#include "shell/replay.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "console/scripted/console_scripted.h"
#include "game/files.h"
#include "game/savecode.h"
#include "game/state.h"
#include "game/world.h"
#include "level_fixture.h"
#include "routes.h"
#include "shell/login.h"
#include "shell/menu.h"
#include "support.h"

namespace vqz {
namespace {

using level_test::turns;

// The run readied by the command line `args` (after "vqz"), as main does it:
// the line that says what is wrong, if anything.
std::optional<std::string> start(RecordedRun& run, const std::vector<const char*>& args) {
  Args parsed = parse_args(args);
  if (parsed.run == Args::Run::kBadArgument) return parsed.error;
  return run.start(parsed);
}

// The key waits of the whole chapter, as a new player on easy with stories
// off plays it (tests/e2e/chapter_tmux.sh plays the same game).
std::vector<std::string> chapter_waits() {
  std::vector<std::string> waits = {"^E", "1", "D", "1", "B"};
  auto add = [&](std::vector<std::string> more) {
    waits.insert(waits.end(), more.begin(), more.end());
  };
  auto walk = [&](std::string_view keys) { add(turns(keys)); };
  add({"1", "4"});
  for (auto way : {routes::level1::kToDoor, routes::level1::kDoorToKey,
                   routes::level1::kKeyToSecond, routes::level1::kSecondToDoor})
    walk(way);
  add({"X"});
  add({"1", "5", "W", "X", "T", "X", "D", "X"});
  add({"1", "6"});
  walk(routes::level3::kToCandy);
  add({"X"});
  walk(routes::level3::kCandyToStone);
  add({"X"});
  add({"1", "7", "[A1]", "[A1]", "[A3]"});
  walk("AAAAA");
  add({"X"});
  add({"1", "8"});
  for (auto way : {routes::level5::kToFlashlight, routes::level5::kFlashlightToKey,
                   routes::level5::kKeyToDoor})
    walk(way);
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

// The fixture's scripted world, lent to a run that owns the world it plays
// with: what the game asked of it stays in the fixture.
class LentWorld final : public World {
 public:
  explicit LentWorld(World& to) : to_(to) {}
  bool save(std::string_view code) override { return to_.save(code); }
  std::string version_answer(const std::string& url, const BusyWait& wait) override {
    return to_.version_answer(url, wait);
  }
  bool open_page(const std::string& url, const BusyWait& wait) override {
    return to_.open_page(url, wait);
  }
  std::uint32_t seed() override { return to_.seed(); }

 private:
  World& to_;
};

class Replay : public testing::GameTest {
 protected:
  static void SetUpTestSuite() {
    std::ifstream in(testing::source_file(kTerminalRecording), std::ios::binary);
    terminal_recording.assign(std::istreambuf_iterator<char>(in), {});
  }
  static constexpr const char* kTerminalRecording = "tests/recordings/level1_tmux.vqzr";
  static inline std::string terminal_recording;

  void SetUp() override {
    GameTest::SetUp();
    world.answer = "3\r";  // of a version file "3\r\nmore"
    world.busy_waits = 2;
  }
  void TearDown() override {
    testing::set_env("VQZ_ENDPOINT", nullptr);
    GameTest::TearDown();
  }

  // Plays a fresh game under the command line `args` (after "vqz") on a
  // scripted console with these lines and key waits, in the fixture's
  // world or in `outside`. The exit status, or -1 when the script ran out;
  // the screens and the parting line stay.
  int play(std::vector<const char*> args, std::string_view typed,
           const std::vector<std::string>& waits, std::unique_ptr<World> outside = nullptr) {
    reset_state();
    screens.clear();
    RecordedRun run;
    std::optional<std::string> bad = start(run, args);
    EXPECT_EQ(bad, std::nullopt);
    if (bad) return -2;
    auto real = std::make_unique<ScriptedConsole>();
    real->type(typed).press(waits);
    ScriptedConsole& seen = *real;
    if (!outside) outside = std::make_unique<LentWorld>(world);
    Played game = run.wrap(std::move(real), std::move(outside));
    int status = -1;
    try {
      run_game(*game.console, *game.world);
    } catch (const ProgramExit& end) {
      status = end.status;
      parting = game.console->parting_line();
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
  world.seed_value = 7;
  ASSERT_EQ(play({"--record", "chapter.vqzr"}, "Q000\n0\n137", chapter_waits()), -1);
  EXPECT_EQ(world.last_save(), "xg01");
  EXPECT_EQ(state_code(), "xg01");
  std::vector<std::string> recorded = screens;
  EXPECT_TRUE(
      file_bytes("chapter.vqzr").starts_with("vqz-recording 2 v1.0.0-pre2\nseed 7\n0 line Q000\n"));

  // Another seed in the world, no script but the key that ends the replay:
  // the recording alone plays the game, and it saves nothing.
  world.seed_value = 8;
  const std::size_t saves = world.saved.size();
  ASSERT_EQ(play({"--replay", "chapter.vqzr", "--speed", "0"}, "", {"X"}), 0);
  EXPECT_EQ(state_code(), "xg01");
  EXPECT_EQ(world.saved.size(), saves);
  EXPECT_EQ(world.seeds_asked, 1);
  ASSERT_EQ(screens.size(), recorded.size());
  EXPECT_EQ(screens.back(), recorded.back() + kEndNote);
  screens.back() = recorded.back();
  EXPECT_EQ(screens, recorded);
}

TEST_F(Replay, RecordingCutMidLevelPlaysUpToTheCut) {
  // A game that stops in level 2 (as Ctrl+C or a closed terminal stops it)
  // records the start of the whole chapter's recording, line for line.
  world.seed_value = 7;
  ASSERT_EQ(play({"--record", "cut.vqzr"}, "Q000\n0\n137", waits_into_level2()), -1);
  std::vector<std::string> recorded = screens;
  ASSERT_EQ(play({"--record", "chapter.vqzr"}, "Q000\n0\n137", chapter_waits()), -1);
  EXPECT_TRUE(file_bytes("chapter.vqzr").starts_with(file_bytes("cut.vqzr")));

  ASSERT_EQ(play({"--replay", "cut.vqzr", "--speed", "0"}, "", {"X"}), 0);
  EXPECT_EQ(state_code(), "7a00");
  EXPECT_EQ(screens.back(), recorded.back() + kEndNote);
  EXPECT_NE(recorded.back().find("你试图穿越方块,你成功了"), std::string::npos) << recorded.back();
}

TEST_F(Replay, VersionCheckAnswerIsRecordedAndNoDownloadReplays) {
  ASSERT_EQ(play({"--record", "news.vqzr"}, "Q000\n1", {"X"}), -1);
  EXPECT_EQ(world.asked.size(), 1u);
  EXPECT_NE(screens.back().find("最新版本:v1.0.0-cs1"), std::string::npos);
  std::string recording = file_bytes("news.vqzr");
  EXPECT_NE(recording.find(" answer 3\\x0d\n"), std::string::npos) << recording;

  world.answer = "";
  ASSERT_EQ(play({"--replay", "news.vqzr", "--speed", "0"}, "", {"X"}), 0);
  EXPECT_EQ(world.asked.size(), 1u);
  EXPECT_NE(screens.back().find("最新版本:v1.0.0-cs1"), std::string::npos);
}

TEST_F(Replay, ReplayInTheRealWorldWritesNothing) {
  // Recorded with the version check, a save and the web page; replayed in
  // the real world in a folder whose version file is a file, or a link to
  // one: it stays as it was, and no save folder appears.
  ASSERT_EQ(play({"--record", "all.vqzr"}, "Q000\n1", {"0", "G", "X"}), -1);
  struct Case {
    const char* name;
    bool link;
  };
  std::vector<Case> cases = {{"a file", false}};
#ifndef _WIN32
  cases.push_back({"a link to a file", true});
#endif
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove("data.txt");
    write_file("kept.txt", "4\n");
    if (c.link) {
      std::filesystem::create_symlink("kept.txt", "data.txt");
    } else {
      write_file("data.txt", "4\n");
    }
    ASSERT_EQ(play({"--replay", "all.vqzr", "--speed", "0"}, "", {"X"}, make_world()), 0);
    EXPECT_NE(screens.back().find("最新版本:v1.0.0-cs1"), std::string::npos);
    EXPECT_EQ(std::filesystem::is_symlink("data.txt"), c.link);
    EXPECT_EQ(file_bytes("data.txt"), "4\n");
    EXPECT_EQ(file_bytes("kept.txt"), "4\n");
    EXPECT_FALSE(std::filesystem::exists("file"));
  }
}

TEST_F(Replay, SaveAndWebPageShowWhatTheyDidWhenRecordedAndDoNothing) {
  // Key 0 (the save) and key G (the web page) at the menu, each as it went
  // when the game was recorded; the replay calls neither.
  struct Case {
    bool save_works, page_opens;
    std::string save_line;                 // under the menu after key 0
    std::optional<std::string> page_line;  // after key G
  };
  const std::vector<Case> cases = {
      {true, true, "./file/userdata.txt修改已生效:Q000", std::nullopt},
      {false, false, "./file/userdata.txt存档失败,请记下存档码:Q000",
       "无法打开浏览器,请访问:https://example.org/game/vqz/down.html"},
  };
  testing::set_env("VQZ_ENDPOINT", "https://example.org/game");
  int row = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.save_line);
    std::string name = "results" + std::to_string(++row) + ".vqzr";
    world.save_works = c.save_works;
    world.page_opens = c.page_opens;
    world.saved.clear();
    world.opened.clear();
    ASSERT_EQ(play({"--record", name.c_str()}, "Q000\n0", {"0", "G", "X"}), -1);
    std::vector<std::string> recorded = screens;
    EXPECT_EQ(world.saved.size(), 1u);
    EXPECT_EQ(world.opened.size(), 1u);

    // The replay must not ask them.
    world.save_works = world.page_opens = !c.save_works;
    EXPECT_EQ(play({"--replay", name.c_str(), "--speed", "0"}, "", {"X"}), 0);
    EXPECT_EQ(world.saved.size(), 1u);
    EXPECT_EQ(world.opened.size(), 1u);
    ASSERT_EQ(screens.size(), recorded.size());
    screens.back() = recorded.back();
    EXPECT_EQ(screens, recorded);
    auto shown = [&](std::string_view text) {
      return std::ranges::any_of(screens, [&](const std::string& screen) {
        return screen.find(text) != std::string::npos;
      });
    };
    EXPECT_TRUE(shown(c.save_line));
    if (c.page_line) {
      EXPECT_TRUE(shown(*c.page_line));
    } else {
      EXPECT_FALSE(shown("无法打开浏览器"));
    }
  }
}

TEST_F(Replay, BadCommandLinesAndFilesSayWhatIsWrong) {
  // main writes the line on standard error and ends with status 2.
  const std::string kHead = "vqz-recording 1 v1.0.0-pre2\nseed 1\n";
  struct Case {
    std::vector<const char*> args;
    std::optional<std::string> file;  // what the case's own file holds, if there is one
    std::string error;
  };
  const std::vector<Case> cases = {
      {{"--replay", "missing"}, std::nullopt, "vqz: missing: no recording can be read there"},
      {{"--replay", "folder"}, std::nullopt, "vqz: folder: no recording can be read there"},
      {{"--replay", "empty"}, "", "vqz: empty: empty file"},
      {{"--replay", "blank"}, "\n", "vqz: blank: not a vqz recording"},
      {{"--replay", "foreign"}, "hello\n", "vqz: foreign: not a vqz recording"},
      {{"--replay", "older"},
       "vqz-recording 1 v1.0.0-pre1\nseed 1\n",
       "vqz: older: recorded by vqz v1.0.0-pre1, this is vqz v1.0.0-pre2"},
      {{"--replay", "format"},
       "vqz-recording 3 v1.0.0-pre2\nseed 1\n",
       "vqz: format: recording format 3, this game reads formats 1 to 2"},
      {{"--replay", "format0"},
       "vqz-recording 0 v1.0.0-pre2\nseed 1\n",
       "vqz: format0: recording format 0, this game reads formats 1 to 2"},
      {{"--replay", "save"}, kHead + "0 save 2\n", "vqz: save: line 3: damaged 'save' event"},
      {{"--replay", "page"}, kHead + "0 page\n", "vqz: page: line 3: damaged 'page' event"},
      {{"--replay", "noseed"}, "vqz-recording 1 v1.0.0-pre2\n", "vqz: noseed: truncated: no seed"},
      {{"--replay", "badseed"},
       "vqz-recording 1 v1.0.0-pre2\nseed -1\n",
       "vqz: badseed: line 2: damaged seed"},
      {{"--replay", "cutline"},
       kHead + "0 line Q000\n12 wa",
       "vqz: cutline: truncated: line 4 has no line end"},
      {{"--replay", "unknown"}, kHead + "0 jump\n", "vqz: unknown: line 3: unknown event 'jump'"},
      {{"--replay", "key"}, kHead + "0 key 300 1\n", "vqz: key: line 3: damaged 'key' event"},
      {{"--replay", "escape"},
       kHead + "0 line Q0\\q0\n",
       "vqz: escape: line 3: damaged 'line' event"},
      {{"--replay", "raw"}, kHead + "0 line Q0\t0\n", "vqz: raw: line 3: damaged 'line' event"},
      {{"--replay", "backwards"},
       kHead + "5 wait\n4 wait\n",
       "vqz: backwards: line 4: time runs backwards"},
      {{"--replay", "never"},
       kHead + "9223372036854775807 now\n",
       "vqz: never: line 3: time out of range"},
      {{"--replay", "longsleep"},
       kHead + "0 now\n316224000001 sleep 316224000001\n",
       "vqz: longsleep: line 4: time out of range"},
      {{"--replay", "notime"},
       kHead + "wait\n",
       "vqz: notime: line 3: no time at the start of the line"},
      {{"--replay", "speed", "--speed", "-1"},
       kHead,
       "vqz: --speed wants a whole number from 0 to 1000, not '-1'"},
      {{"--speed", "2"}, std::nullopt, "vqz: --speed goes with --replay"},
      {{"--record"},
       std::nullopt,
       "vqz: a value is needed after '--record' (vqz --help lists the options)"},
      {{"--record", "a", "--replay", "b"}, std::nullopt, "vqz: one --record or --replay at a time"},
      // A recording never replaces a file (it may be the save), on every
      // system alike.
      {{"--record", "kept"}, "xg01", "vqz: kept: exists; a recording never replaces a file"},
      {{"--record", "folder"},
       std::nullopt,
       "vqz: folder: is a folder; a recording goes into a new file"},
  };
  std::filesystem::create_directory("folder");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.error);
    if (c.file) write_file(c.args[1], *c.file);
    std::vector<const char*> args = c.args;
    RecordedRun run;
    EXPECT_EQ(start(run, args), c.error);
    if (c.file) {
      EXPECT_EQ(file_bytes(c.args[1]), *c.file);
    }
  }
}

TEST_F(Replay, GameThatLeavesItsRecordingStopsWithStatus2) {
  const std::string kHead = "vqz-recording 1 v1.0.0-pre2\nseed 1\n";
  const std::string kHead2 = "vqz-recording 2 v1.0.0-pre2\nseed 1\n";
  struct Case {
    std::string file;
    std::string parting;
  };
  const std::vector<Case> cases = {
      {kHead + "0 wait\n",
       "vqz: the replay stops: the game asked for a typed line where line 3 of the recording "
       "holds a key wait"},
      {kHead + "0 line Q000\n0 line 0\n40 wait\n41 key 50 1\n",
       "vqz: the replay stops: the game polled key 48 where line 6 of the recording polls key 50"},
      // Key 0 pressed at the menu: the game saves, the recording goes on
      // to its next poll.
      {kHead2 + "0 line Q000\n0 line 0\n40 wait\n41 key 48 1\n42 key 57 0\n",
       "vqz: the replay stops: the game asked for a save where line 7 of the recording holds a "
       "key poll"},
  };
  int row = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.parting);
    std::string name = "diverges" + std::to_string(++row);
    write_file(name, c.file);
    EXPECT_EQ(play({"--replay", name.c_str(), "--speed", "0"}, "", {}), 2);
    EXPECT_EQ(parting, c.parting);
  }
}

// A recording from a stranger types only what a keyboard could: its lines
// are cleaned as a typed line is, so no terminal command in one (C1 or ESC)
// reaches the screen, and the code in it still logs in.
TEST_F(Replay, ARecordedLineIsCleanedAsATypedLineIs) {
  write_file("c1.vqzr",
             "vqz-recording 2 v1.0.0-pre2\nseed 1\n"
             "0 line \\xc2\\x9b2J\\xc2\\x9d0;T\\x07\\x1b[?1049h\\x1b\\x1b[AQ000\n0 line 0\n");
  EXPECT_EQ(play({"--replay", "c1.vqzr", "--speed", "0"}, "", {"X"}), 0) << parting;
  bool code_shown = false;
  for (const std::string& screen : screens) {
    code_shown = code_shown || screen.find("Q000\n") != std::string::npos;
    EXPECT_EQ(screen.find("\x1b"), std::string::npos) << screen;
    EXPECT_EQ(screen.find("\xc2\x9b"), std::string::npos) << screen;
    EXPECT_EQ(screen.find("\xc2\x9d"), std::string::npos) << screen;
  }
  EXPECT_TRUE(code_shown);
}

TEST_F(Replay, EndsWithStatus0HoweverItsLastKeyWaitEnds) {
  // The Windows console with standard input redirected ends a key wait with
  // status 1, as the terminal ends one by Ctrl+C with 130: at the note under
  // the last screen, the replay has played to its end all the same.
  struct WaitEnds : ScriptedConsole {
    int status = 0;
    void wait_key() override { throw ProgramExit{status}; }
  };
  write_file("short.vqzr", "vqz-recording 2 v1.0.0-pre2\nseed 1\n0 line Q000\n0 line 0\n");
  for (int status : {1, 130}) {
    SCOPED_TRACE(status);
    reset_state();
    RecordedRun run;
    ASSERT_EQ(start(run, {"--replay", "short.vqzr", "--speed", "0"}), std::nullopt);
    auto real = std::make_unique<WaitEnds>();
    real->status = status;
    Played game = run.wrap(std::move(real), std::make_unique<LentWorld>(world));
    try {
      run_game(*game.console, *game.world);
      ADD_FAILURE() << "the replay did not end";
    } catch (const ProgramExit& end) {
      EXPECT_EQ(end.status, 0);
    }
  }
}

TEST_F(Replay, WithoutKeysToReadEndsAtItsNoteAloneWithStatus0) {
  // The Windows console with standard input redirected can read no key: the
  // note ends the replay on its own line, no key wait after it (whose
  // failure would follow the note on screen).
  struct NoKeys : ScriptedConsole {
    bool reads_keys() const override { return false; }
    void wait_key() override {
      ADD_FAILURE() << "a key wait with no keys to read";
      throw ProgramExit{1};
    }
  };
  write_file("short.vqzr", "vqz-recording 2 v1.0.0-pre2\nseed 1\n0 line Q000\n0 line 0\n");
  RecordedRun run;
  ASSERT_EQ(start(run, {"--replay", "short.vqzr", "--speed", "0"}), std::nullopt);
  auto real = std::make_unique<NoKeys>();
  NoKeys& seen = *real;
  Played game = run.wrap(std::move(real), std::make_unique<LentWorld>(world));
  try {
    run_game(*game.console, *game.world);
    ADD_FAILURE() << "the replay did not end";
  } catch (const ProgramExit& end) {
    EXPECT_EQ(end.status, 0);
  }
  EXPECT_TRUE(seen.screen().ends_with("\n\n回放结束,按任意键退出\n")) << seen.screen();
}

TEST_F(Replay, PlaysAtItsPaceStopsWhereTheGameLeavesItAndPausesOnSpace) {
  // The start of the terminal's recording: the login at 25 and 42 ms, the
  // settings, level 1 chosen at 292 ms, its countdown (a clock reading and a
  // sleep of 3 s) and its first key wait at 3342 ms. Played on the scripted
  // clock by a player who takes a second over every key, as the player
  // sees it: when the note under the last screen shows (or the replay
  // stops), and why it stops.
  std::vector<std::string> lines;
  {
    std::istringstream in(terminal_recording);
    for (std::string line; lines.size() < 39 && std::getline(in, line);) lines.push_back(line);
  }
  ASSERT_EQ(lines.back(), "3342 wait");
  // The recording with line N (1-based) replaced; "" drops it.
  auto with = [&](std::vector<std::pair<std::size_t, std::string>> changes) {
    std::vector<std::string> changed = lines;
    for (auto& [n, text] : changes) changed[n - 1] = text;
    std::string file;
    for (const std::string& line : changed) {
      if (!line.empty()) file += line + "\n";
    }
    return file;
  };
  // The first `count` lines of the recording, every time moved by `by` ms.
  auto shifted = [&](std::int64_t by, std::size_t count = 39) {
    std::string file = lines[0] + "\n" + lines[1] + "\n";
    for (std::size_t i = 2; i < count; ++i) {
      std::istringstream words(lines[i]);
      std::int64_t at;
      std::string rest;
      words >> at;
      std::getline(words, rest);
      if (rest.starts_with(" sleep "))
        rest = " sleep " + std::to_string(std::stoll(rest.substr(7)) + by);
      file += std::to_string(at + by) + rest + "\n";
    }
    return file;
  };
  struct Case {
    std::string name;
    std::string file;
    const char* speed;
    bool space_at_42;      // Space held at 42 ms: paused, then X, then Space
    int status;            // 0: played to its end
    std::int64_t ends_at;  // the scripted clock when the note shows or the replay stops
    std::string parting;   // why it stopped
  };
  // Ten years of milliseconds, the latest time a recording may hold.
  constexpr std::int64_t kLatest = 316'224'000'000;
  const std::vector<Case> cases = {
      {"at its pace", with({}), "1", false, 0, 3342, ""},
      {"twice as fast", with({}), "2", false, 0, 1671, ""},
      {"three times as fast", with({}), "3", false, 0, 1114, ""},
      {"a thousand times as fast", with({}), "1000", false, 0, 3, ""},
      {"as fast as it goes", with({}), "0", false, 0, 0, ""},
      {"paused two keys long", with({}), "1", true, 0, 5342, ""},
      {"a sleep the game did not make", with({{38, "3295 sleep 3000"}}), "1", false, 2, 3295,
       "vqz: the replay stops: the game slept until 3292 where line 38 of the recording sleeps "
       "until 3000"},
      {"a clock that read a second later", with({{37, "1292 now"}, {38, "3295 sleep 3292"}}), "2",
       false, 2, 1647,
       "vqz: the replay stops: the game slept until 4292 where line 38 of the recording sleeps "
       "until 3292"},
      {"another key polled", with({{36, "292 key 53 1"}}), "1", false, 2, 292,
       "vqz: the replay stops: the game polled key 52 where line 36 of the recording polls key "
       "53"},
      {"no clock reading", with({{37, ""}}), "1", false, 2, 292,
       "vqz: the replay stops: the game asked for a clock reading where line 37 of the "
       "recording holds a sleep"},
      // At the far end of the clock (played as fast as it goes: ten years
      // of the scripted clock's sleeps would not fit in a test), the game's
      // own deadlines still count right.
      {"ending at the latest time", shifted(kLatest - 3342), "0", false, 0, 0, ""},
      {"a countdown from the latest time",
       shifted(kLatest - 292, 37) + "316224000000 sleep 316224000000\n", "0", false, 2, 0,
       "vqz: the replay stops: the game slept until 316224003000 where line 38 of the recording "
       "sleeps until 316224000000"},
  };
  // A player who takes a second over each key; the screen the replay
  // paused on.
  struct Player : ScriptedConsole {
    std::vector<std::int64_t> keys_asked_at;
    std::string first_wait_screen;
    void wait_key() override {
      keys_asked_at.push_back(now_ms());
      if (keys_asked_at.size() == 1) first_wait_screen = screen();
      sleep_until(now_ms() + 1000);
      ScriptedConsole::wait_key();
    }
  };
  int row = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string name = "paced" + std::to_string(++row) + ".vqzr";
    write_file(name, c.file);
    reset_state();
    RecordedRun run;
    ASSERT_EQ(start(run, {"--replay", name.c_str(), "--speed", c.speed}), std::nullopt);
    auto real = std::make_unique<Player>();
    Player& seen = *real;
    if (c.space_at_42) {
      seen.hold(" ", 42, 43);
      seen.press({"X", " "});
    }
    seen.press({"X"});
    Played game = run.wrap(std::move(real), std::make_unique<LentWorld>(world));
    int status = -1;
    try {
      run_game(*game.console, *game.world);
    } catch (const ProgramExit& end) {
      status = end.status;
    } catch (const ScriptEnd&) {
    }
    EXPECT_EQ(status, c.status);
    EXPECT_EQ(status == 2 ? seen.now_ms() : seen.keys_asked_at.back(), c.ends_at);
    EXPECT_EQ(status == 2 ? game.console->parting_line() : "", c.parting);
    if (c.space_at_42) {
      // Paused at the network question, before its answer was typed; the
      // note after the two keys of the pause.
      EXPECT_TRUE(seen.first_wait_screen.ends_with("是否允许游戏访问您的网络?(0否/1是)\n"))
          << seen.first_wait_screen;
      EXPECT_EQ(seen.keys_asked_at.size(), 3u);
    } else if (status == 0) {
      EXPECT_EQ(seen.keys_asked_at.size(), 1u);
    }
    EXPECT_EQ(seen.waits_left(), status == 0 ? 0 : 1);
  }
}

TEST_F(Replay, TerminalRecordingPlaysTheSameEverywhere) {
  // Recorded in a real terminal on Linux (tests/e2e/replay_tmux.sh): the
  // login, stories off, level 1 won by the kick, the main menu, Ctrl+C.
  // The Windows build replays it too.
  ASSERT_FALSE(terminal_recording.empty()) << "no recording at " << kTerminalRecording;
  write_file("level1.vqzr", terminal_recording);
  ASSERT_EQ(play({"--replay", "level1.vqzr", "--speed", "0"}, "", {"X"}), 0);
  EXPECT_EQ(state_code(), "7a00");
  EXPECT_TRUE(
      screens.back().ends_with("\n第一章节:矩阵探秘(冒险中)\n第二章节:暂未解锁(1/9)\n"
                               "成就列表:按下数字9查看\n按字母S进入喵呜的良心商店!\n\n"
                               "想要查看游戏动态?按Ctrl+Z查看公告或按G进入官网!\n"
                               "冷知识:按下Ctrl+E即可进入控制台!\n按数字0对游戏进度进行存档\n"
                               "温馨提示:存档码输错了怎么办?进入控制台进行调整!\n\n"
                               "当前版本:v1.0.0-pre2 \n\n回放结束,按任意键退出"))
      << screens.back();
  EXPECT_TRUE(world.saved.empty());
}

}  // namespace
}  // namespace vqz
