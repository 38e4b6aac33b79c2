// The level select: the list in its colours, the keys that open levels, the
// detail screen with its countdown, and the way back to the main menu.
#include "levels/level_select.h"

#include <algorithm>

#include "level_fixture.h"
#include "shell/menu.h"

namespace vqz::level_test {
namespace {

const char* const kTail =
    "挑战关卡I:暂未制作,敬请期待!\n"
    "\n"
    "温馨提示:关卡内按Ctrl+Z可退出关卡,播放剧情时按Ctrl+Z优先跳过剧情!\n"
    "如果想游玩关卡,请按下关卡编号+3对应的数字按键\n小贴士:单击按键B即可返回首页!\n"
    "\n";

class LevelSelectTest : public LevelTest {
 protected:
  void SetUp() override {
    LevelTest::SetUp();
    c[2] = 1;
  }
};

TEST_F(LevelSelectTest, ListAtProgressZero) {
  con.press({"B"});
  EXPECT_TRUE(run(ch_case1, con, world));
  EXPECT_EQ(con.screen(), std::string("开始冒险吧!\n"
                                      "第一关:初探矩阵(冒险中)\n"
                                      "第二关:暂未解锁\n"
                                      "第三关:暂未解锁\n"
                                      "第四关:暂未解锁\n"
                                      "第五关:暂未解锁\n"
                                      "第六关:暂未解锁\n"
                                      "第七关:暂未解锁\n") +
                              kTail);
  EXPECT_EQ(con.color_of("开始冒险吧!"), kGrey);
  EXPECT_EQ(con.color_of("第一关:初探矩阵(冒险中)"), kBrightRed);
  EXPECT_EQ(con.color_of("第二关:暂未解锁"), kGrey);
  EXPECT_EQ(con.color_of("第七关:暂未解锁"), kGrey);
  EXPECT_EQ(con.color_of("挑战关卡I"), kGrey);
  EXPECT_EQ(con.color_of("温馨提示"), kBrightMagenta);
  EXPECT_EQ(con.color_of("小贴士"), kBrightBlue);
  EXPECT_EQ(con.color(), kPlain);
}

TEST_F(LevelSelectTest, ListAtProgressSevenIsAllGreenTitles) {
  cs[1] = 7;
  con.press({"B"});
  EXPECT_TRUE(run(ch_case1, con, world));
  const char* titles[] = {"第一关:初探矩阵",          "第二关:千万别手欠!", "第三关:我的密码!",
                          "第四关:两面夹击",          "第五关:天黑请闭眼",  "第六关:防不胜防!",
                          "第七关:千万别手欠2(boss!)"};
  std::string list = "开始冒险吧!\n";
  for (const char* title : titles) {
    list += std::string(title) + "\n";
    EXPECT_EQ(con.color_of(std::string(title) + "\n"), kBrightGreen) << title;
  }
  EXPECT_EQ(con.screen(), list + kTail);
}

TEST_F(LevelSelectTest, AllNamesShownStillLocked) {
  c[3] = 1;
  cs[1] = 1;
  con.press({"6", "B"});
  EXPECT_TRUE(run(ch_case1, con, world));
  // Key 6 only drew the list again.
  ASSERT_EQ(con.screens().size(), 3u);
  const std::string list = con.screen();
  EXPECT_TRUE(contains(list, "第一关:初探矩阵\n第二关:千万别手欠!(冒险中)\n第三关:我的密码!\n"));
  EXPECT_TRUE(contains(list, "第七关:千万别手欠2(boss!)\n挑战关卡I:拼手速大战!(敬请期待)\n\n"));
  EXPECT_EQ(con.color_of("第一关:初探矩阵"), kBrightGreen);
  EXPECT_EQ(con.color_of("第二关:千万别手欠!(冒险中)"), kBrightRed);
  EXPECT_EQ(con.color_of("第三关:我的密码!"), kGrey);
  EXPECT_EQ(con.color_of("挑战关卡I:拼手速大战!(敬请期待)"), kGrey);
}

TEST_F(LevelSelectTest, KeysThatOpenNothingRedrawTheList) {
  // Level 2 locked, keys 1 to 3, a key nobody polls.
  con.press({"5", "1", "2", "3", "X", "B"});
  EXPECT_TRUE(run(ch_case1, con, world));
  EXPECT_EQ(con.screens().size(), 7u);  // the start, then six lists
  EXPECT_TRUE(con.sleeps().empty());
}

TEST_F(LevelSelectTest, PollOrderFirstOpenLevelThenB) {
  struct Case {
    int progress;
    std::string keys;
    std::string title;  // the level opened
  };
  const Case cases[] = {
      {7, "[46]", "第一关:初探矩阵"},     // level 1 is polled first
      {1, "[5B]", "第二关:千万别手欠!"},  // B is polled last
      {0, "[45]", "第一关:初探矩阵"},     // a locked key beside an open one
      {7, "[65]", "第二关:千万别手欠!"},  // level 2 is polled before level 3
  };
  for (const Case& tc : cases) {
    SCOPED_TRACE(tc.keys);
    reset_state();
    c[2] = 1;
    cs[1] = tc.progress;
    ScriptedConsole game;
    game.press({tc.keys, "^Z"});
    EXPECT_TRUE(run(ch_case1, game, world));
    EXPECT_EQ(game.waits_left(), 0);
    // The detail screen shows the level's title under the logo.
    EXPECT_TRUE(contains(game.transcript(), "新·啾啾迷阵记\n" + tc.title + "\n当前难度:"));
  }
}

TEST_F(LevelSelectTest, DetailScreenModeRatingAndCountdown) {
  struct Case {
    std::string key;
    int difficulty;
    const char* mode;
    int mode_color;
    const char* rating;
  };
  const Case cases[] = {
      {"4", kEasy, "简单模式", kBrightGreen, "综合难度:1.0 坑人指数:0.5"},
      {"4", kNormal, "普通模式", kBrightYellow, "综合难度:1.0 坑人指数:0.6"},
      {"4", kHard, "困难模式", kBrightRed, "综合难度:1.0 坑人指数:0.6"},
      {"5", kEasy, "简单模式", kBrightGreen, "综合难度:1.1 坑人指数:0.6"},
      {"5", kNormal, "普通模式", kBrightYellow, "综合难度:1.1 坑人指数:0.7"},
      {"5", kHard, "困难模式", kBrightRed, "综合难度:1.1 坑人指数:0.8"},
      // No difficulty the settings can set: read as normal, not past the tables.
      {"4", 0, "普通模式", kBrightYellow, "综合难度:1.0 坑人指数:0.6"},
      {"5", 4, "普通模式", kBrightYellow, "综合难度:1.1 坑人指数:0.7"},
  };
  for (const Case& tc : cases) {
    SCOPED_TRACE(tc.key + " " + tc.mode);
    reset_state();
    c[1] = tc.difficulty;
    c[2] = 1;
    cs[1] = 7;
    ScriptedConsole game;
    game.press({tc.key});
    EXPECT_FALSE(run(ch_case1, game, world));  // stopped at the level's first key wait
    std::vector<std::string> shown = game.screens();
    auto detail_at = std::find_if(shown.begin(), shown.end(),
                                  [](const std::string& s) { return s.rfind("新·", 0) == 0; });
    ASSERT_NE(detail_at, shown.end());
    const std::string& detail = *detail_at;
    const char* title = tc.key == "4" ? "第一关:初探矩阵" : "第二关:千万别手欠!";
    EXPECT_EQ(detail, std::string("新·啾啾迷阵记\n") + title + "\n当前难度:" + tc.mode + "\n" +
                          tc.rating + "\n游戏将在3秒后开始\n");
    EXPECT_EQ(game.color_of("当前难度:"), kGrey);
    EXPECT_EQ(game.color_of(tc.mode), tc.mode_color);
    EXPECT_EQ(game.color_of(tc.rating), kBrightMagenta);
    EXPECT_EQ(game.color_of("游戏将在3秒后开始"), kCyan);
    // Exactly three seconds between the list's key and the level's first turn.
    EXPECT_EQ(game.sleeps(), std::vector<std::int64_t>{3000});
    ASSERT_EQ(game.wait_times().size(), 2u);
    EXPECT_EQ(game.wait_times()[1] - game.wait_times()[0], 3000);
  }
}

TEST_F(LevelSelectTest, KeysTypedBeforeTheFirstMapPlayNoPart) {
  // Level 2, stories off and on: A typed during the countdown (or during the
  // intro story) would walk into the spikes before the map was ever shown.
  // The first move is the key pressed while the map shows.
  struct Case {
    const char* name;
    int stories_off;
    std::vector<std::pair<std::string, std::int64_t>> typed;  // keys and when
  };
  const Case cases[] = {
      {"countdown", 1, {{"A", 1500}}},
      {"countdown, last moment", 1, {{"A", 3000}}},
      // X ends the prompt under the story, and A comes after it.
      {"intro story", 0, {{"X", 5000}, {"A", 5500}}},
  };
  for (const Case& tc : cases) {
    SCOPED_TRACE(tc.name);
    reset_state();
    cs[1] = 1;
    c[1] = kNormal;
    c[2] = tc.stories_off;
    ScriptedConsole game;
    for (const auto& [keys, at] : tc.typed) game.tap(keys, at);
    // The list's key, then D on the map.
    game.press({"5", "D"});
    EXPECT_FALSE(run(ch_case1, game, world));
    EXPECT_FALSE(contains(game.transcript(), "尖刺")) << game.transcript();
    EXPECT_EQ(game.waits_left(), 0);
    // The map after one step right, waiting for the next key.
    EXPECT_TRUE(contains(game.screen(), "墙")) << game.screen();
  }
}

TEST_F(LevelSelectTest, AfterALevelTheMainMenuIsBack) {
  // Menu key 1, level 1 from the list, Ctrl+Z in the level: the menu's pass
  // ends, and the next one draws the menu, not the list.
  con.press({"1", "4", "^Z"});
  menu_pass(con, world);
  EXPECT_EQ(con.waits_left(), 0);
  // Nothing is drawn between the level's return and the menu's next pass:
  // the level's last screen is still the one shown.
  EXPECT_EQ(con.screen().rfind("尝试着使用W,A,S,D控制角色进入大门吧!\n", 0), 0u) << con.screen();
}

}  // namespace
}  // namespace vqz::level_test
