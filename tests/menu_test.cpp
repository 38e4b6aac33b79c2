#include "shell/menu.h"

#include "game/files.h"
#include "game/savecode.h"
#include "support.h"

namespace vqz {
namespace {

class Menu : public testing::GameTest {};

constexpr const char* kMenuText =
    "新·啾啾迷阵记\n"
    "请选择想要游玩的章节:\n"
    "%CHAPTER%\n"
    "第二章节:暂未解锁(%N%/9)\n"
    "成就列表:按下数字9查看\n"
    "按字母S进入喵呜的良心商店!\n"
    "\n"
    "想要查看游戏动态?按Ctrl+Z查看公告或按G进入官网!\n"
    "冷知识:按下Ctrl+E即可进入控制台!\n"
    "按数字0对游戏进度进行存档\n"
    "温馨提示:存档码输错了怎么办?进入控制台进行调整!\n"
    "\n"
    "当前版本:v1.0.0-pre2 %NEWS%\n";

std::string menu_text(const std::string& chapter, int n, const std::string& news_note) {
  std::string text = kMenuText;
  auto put = [&](const std::string& key, const std::string& value) {
    text.replace(text.find(key), key.size(), value);
  };
  put("%CHAPTER%", chapter);
  put("%N%", std::to_string(n));
  put("%NEWS%", news_note);
  return text;
}

TEST_F(Menu, InProgressWithoutNews) {
  con.press({"X"});
  menu_pass(con, world);
  EXPECT_EQ(con.screens().back(), menu_text("第一章节:矩阵探秘(冒险中)", 0, ""));
  EXPECT_EQ(con.color_of("第一章节"), kBrightRed);
  EXPECT_EQ(con.color_of("请选择"), kGrey);
  EXPECT_EQ(con.color_of("第二章节"), kGrey);
  EXPECT_EQ(con.color_of("成就列表"), kPlain);
  EXPECT_EQ(con.color_of("喵呜"), kYellow);
  EXPECT_EQ(con.color_of("想要查看"), kBrightBlue);
  EXPECT_EQ(con.color_of("冷知识"), kBrightYellow);
  EXPECT_EQ(con.color_of("温馨提示"), kBrightMagenta);
  EXPECT_EQ(con.color_of("当前版本"), kBrightYellow);
  EXPECT_EQ(con.color(), kPlain);
  // A key that no poll tests opens nothing: no clear after the menu.
  EXPECT_EQ(con.screens().size(), 2u);
}

TEST_F(Menu, ChapterClearedWithNews) {
  cs[1] = 7;
  news = 1;
  con.press({"X"});
  menu_pass(con, world);
  EXPECT_EQ(con.screens().back(),
            menu_text("第一章节:矩阵探秘(已通关)", 7, "最新版本:v1.0.0-cs1(请前往官网更新)\n"));
  EXPECT_EQ(con.color_of("第一章节"), kBrightGreen);
  EXPECT_EQ(con.color_of("最新版本"), kBrightRed);
}

TEST_F(Menu, SixLevelsClearedIsStillInProgress) {
  cs[1] = 6;
  con.press({"X"});
  menu_pass(con, world);
  EXPECT_EQ(con.screens().back(), menu_text("第一章节:矩阵探秘(冒险中)", 6, ""));
  EXPECT_EQ(con.color_of("第一章节"), kBrightRed);
}

TEST_F(Menu, KeyGOpensTheDownloadPageWithoutWaiting) {
  testing::set_env("VQZ_ENDPOINT", "https://example.org/game");
  con.press({"G"});
  menu_pass(con, world);
  testing::set_env("VQZ_ENDPOINT", nullptr);
  EXPECT_EQ(world.opened, std::vector<std::string>{"https://example.org/game/vqz/down.html"});
  EXPECT_EQ(con.screens().size(), 2u);  // nothing drawn, nothing waited for
  EXPECT_TRUE(con.sleeps().empty());
}

TEST_F(Menu, KeyZeroSavesShowsTheCodeAndWaits) {
  coin = 60;
  cs[1] = 2;
  ac[0] = 1;
  shop[0] = 1;
  con.press({"0"});
  menu_pass(con, world);
  const std::string code = "mb11";  // 60 coins, 2 levels, achievement 1, the gun
  EXPECT_EQ(world.saved, std::vector<std::string>{code});
  EXPECT_TRUE(
      con.screen().ends_with("当前版本:v1.0.0-pre2 \n./file/userdata.txt修改已生效:" + code + "\n"))
      << con.screen();
  EXPECT_EQ(con.color_of("修改已生效"), kRed);
  EXPECT_EQ(con.sleeps(), std::vector<std::int64_t>{1000});
  EXPECT_EQ(con.color(), kPlain);
}

TEST_F(Menu, OnePressOneEffect) {
  // 0, and 9 pressed while the save line shows and held at its end: the
  // poll after the second opens the achievements list, and the list stays
  // until a key of the player's own (X), not closed at once by the same 9.
  struct Case {
    const char* keys;
    std::int64_t at;
  } cases[] = {{"9", 1}, {"9", 999}, {"9", 1000}};
  for (const Case& tc : cases) {
    SCOPED_TRACE(tc.at);
    ScriptedConsole game;
    game.press({"0", "X"}).hold(tc.keys, tc.at, 1001);
    menu_pass(game, world);
    EXPECT_EQ(game.waits_left(), 0);
    ASSERT_EQ(game.wait_times().size(), 2u);
    EXPECT_EQ(game.wait_times()[1], 1000);
    EXPECT_NE(game.screen().find("成就列表(3)"), std::string::npos) << game.screen();
  }
}

TEST_F(Menu, KeysTypedDuringTheSaveLineThatNoPollWantsEndTheNextWait) {
  ScriptedConsole game;
  game.press({"0"}).tap("X", 500);
  menu_pass(game, world);
  game.press({"S"});
  menu_pass(game, world);  // X ends this pass's wait; the S is left
  EXPECT_EQ(game.waits_left(), 1);
}

TEST_F(Menu, AStormOfKeysDuringTheSaveLineEndsOneWaitAndOpensNothing) {
  // Tapped and let go while the line shows: as on the home console, the
  // keys end the next wait once, but none is down at its polls.
  ScriptedConsole game;
  game.press({"0"}).tap("1", 100).tap("S", 200).tap("9", 300).tap("1", 400);
  menu_pass(game, world);
  game.press({"X"});
  menu_pass(game, world);  // ended by the storm: nothing opens
  EXPECT_EQ(game.waits_left(), 1);
  EXPECT_EQ(game.screen().find("成就列表(3)"), std::string::npos);
  EXPECT_EQ(game.screen().find("喵呜的良心商店-童叟无欺"), std::string::npos);
  EXPECT_NE(game.screen().find("请选择想要游玩的章节"), std::string::npos) << game.screen();
}

TEST_F(Menu, FailedSaveIsNotConfirmed) {
  // The save cannot be written (savecode_test: a file where the save
  // folder should be).
  world.save_works = false;
  coin = 60;
  con.press({"0"});
  menu_pass(con, world);
  const std::string code = "m000";
  EXPECT_EQ(world.saved, std::vector<std::string>{code});
  EXPECT_EQ(con.transcript().find("修改已生效"), std::string::npos);
  EXPECT_TRUE(con.screen().ends_with("\n./file/userdata.txt存档失败,请记下存档码:" + code + "\n"))
      << con.screen();
  EXPECT_EQ(con.color_of("存档失败"), kBrightRed);
  EXPECT_EQ(con.sleeps(), std::vector<std::int64_t>{1000});
  EXPECT_EQ(con.color(), kPlain);
}

// The first line each screen writes after the menu clears for it.
std::vector<std::string> opened(const ScriptedConsole& con) {
  std::vector<std::string> firsts;
  for (const std::string& screen : con.screens()) {
    std::string first = screen.substr(0, screen.find('\n'));
    if (first == "新·啾啾迷阵记") first = screen.substr(screen.find('\n') + 1, 9);  // three glyphs
    if (!first.empty()) firsts.push_back(first);
  }
  return firsts;
}

TEST_F(Menu, KeysHeldTogetherOpenTheirScreensInPollOrder) {
  // Key 1 and S: the level select first, then the shop while S is still down.
  con.press({"[1S]", "[BS]", "X"});
  menu_pass(con, world);
  std::vector<std::string> firsts = opened(con);
  ASSERT_EQ(firsts.size(), 3u);
  EXPECT_EQ(firsts[0], "请选择");
  EXPECT_EQ(firsts[1], "开始冒险吧!");
  EXPECT_EQ(firsts[2], "喵呜的");
  EXPECT_EQ(con.waits_left(), 0);

  // S released while the level select was open: no shop.
  con = ScriptedConsole();
  con.press({"[1S]", "B"});
  menu_pass(con, world);
  EXPECT_EQ(opened(con).size(), 2u);
}

TEST_F(Menu, EveryPollInItsOrder) {
  write_file("strings/notice1.vqz", "NOTICE-HEADING-17\n");
  // Everything down at the menu's wait; each screen's own wait leaves that
  // screen (B for the console and the level select, any other key for the
  // rest) with just the keys down that the menu polls later.
  con.press({"[09^EZ1S]", "[^EZ1S]", "[^ZB]", "[1S]", "[SB]", "X"});
  menu_pass(con, world);
  EXPECT_EQ(world.saved, std::vector<std::string>{fresh_code()});
  EXPECT_EQ(opened(con), (std::vector<std::string>{"请选择", "成就列表(3)", "控制台(第1页)",
                                                   "NOTICE-HEADING-17", "开始冒险吧!", "喵呜的"}));
  EXPECT_EQ(con.waits_left(), 0);
  EXPECT_TRUE(con.notices().empty());
}

TEST_F(Menu, SaveStillRunsTheLaterPolls) {
  con.press({"[09]", "X"});
  menu_pass(con, world);
  EXPECT_EQ(world.saved, std::vector<std::string>{fresh_code()});
  std::vector<std::string> shown = con.screens();
  EXPECT_NE(shown[1].find("修改已生效"), std::string::npos);
  EXPECT_NE(shown[2].find("成就"), std::string::npos);
}

TEST_F(Menu, CtrlSOpensTheShopAsSDoes) {
  con.press({"^S", "X"});
  menu_pass(con, world);
  EXPECT_EQ(opened(con).back(), "喵呜的");
}

TEST_F(Menu, RunGameStartsWithTheLoginAndZeroedProgress) {
  cs[0] = cs[2] = 5;
  con.type(fresh_code() + " 0");
  con.press({"X", "X"});
  EXPECT_THROW(run_game(con, world), ScriptEnd);
  EXPECT_EQ(cs[0] + cs[2], 0);
  // Login, loading line, then the menu drawn once per key wait.
  EXPECT_EQ(con.wait_times().size(), 3u);
  EXPECT_NE(con.screen().find("请选择想要游玩的章节"), std::string::npos);
}

}  // namespace
}  // namespace vqz
