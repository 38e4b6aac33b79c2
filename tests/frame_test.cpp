// The maze level frame, tried once on level 1: the turn and its drawing
// pass, held keys, the intro, Ctrl+Z and the first-win bookkeeping.
#include "game/savecode.h"
#include "level_fixture.h"
#include "levels/case1.h"
#include "routes.h"

namespace vqz::level_test {
namespace {

constexpr MapSize kMap{10, 10};

using routes::level1::kKick;
using routes::level1::kToDoor;

class FrameTest : public LevelTest {
 protected:
  void SetUp() override {
    LevelTest::SetUp();
    c[2] = 1;  // stories off unless a test wants them
  }
};

TEST_F(FrameTest, FirstTurnDrawsHintAndGridWithPlayerInPlainColour) {
  con.press({"[]"});
  EXPECT_FALSE(run(case1, con, world));
  EXPECT_EQ(con.screen(),
            "尝试着使用W,A,S,D控制角色进入大门吧!\n"
            "\n"
            "墙墙墙墙墙墙墙墙墙墙\n"
            "墙我              墙\n"
            "墙  墙墙墙墙墙墙  墙\n"
            "墙  墙墙墙墙墙墙  墙\n"
            "墙            墙  墙\n"
            "墙墙墙墙墙墙      墙\n"
            "墙          墙墙  墙\n"
            "墙墙墙墙墙        墙\n"
            "墙门        墙墙墙墙\n"
            "墙墙墙墙墙墙墙墙墙墙\n");
  EXPECT_EQ(con.screen_spans().front().color, kBrightMagenta);
  Grid grid(con, kMap);
  EXPECT_EQ(grid.color(0, 0), kBrightGreen);  // 墙
  EXPECT_EQ(grid.color(8, 1), kBrightBlue);   // 门
  // The player in plain colour; the floor after it sets no colour of its own.
  bool player_seen = false;
  for (const auto& span : con.screen_spans()) {
    if (span.text.rfind("我", 0) == 0) {
      player_seen = true;
      EXPECT_EQ(span.color, kPlain);
      EXPECT_EQ(span.text, "我              ");
    }
  }
  EXPECT_TRUE(player_seen);
  // The colour is plain again when the key wait comes.
  EXPECT_EQ(con.color(), kPlain);
}

TEST_F(FrameTest, HeldKeysMoveInPollOrderEachAgainstTheGrid) {
  struct Case {
    const char* name;
    std::string path;  // single keys to the place of the test
    std::string held;
    Pos end;
  };
  const Case cases[] = {
      // (4, 5): D reaches (4, 6), then S (5, 6); S first would have hit a wall.
      {"D and S: right, then down", "SSSDDDD", "[DS]", {5, 6}},
      {"D and A, both free: right and back", "D", "[DA]", {1, 2}},
      // (4, 6): the wall at (4, 7) stops D, A still goes left.
      {"D and A, wall to the right: left only", "SSSDDDDD", "[DA]", {4, 5}},
      {"a key that is not polled: no move", "D", "X", {1, 2}},
      {"a key released before the polls: no move", "D", "[]", {1, 2}},
  };
  for (const Case& tc : cases) {
    SCOPED_TRACE(tc.name);
    ScriptedConsole game;
    game.press(turns(tc.path)).press({tc.held});
    EXPECT_FALSE(run(case1, game, world));
    EXPECT_EQ(Grid(game, kMap).player(), tc.end);
  }
}

TEST_F(FrameTest, IntroOnlyWhileInProgressAndStoriesOn) {
  const std::string intro_start = "你重重摔落在地上";
  struct Case {
    int progress, stories_off;
    bool shown;
  };
  for (Case tc : {Case{0, 0, true}, Case{0, 1, false}, Case{1, 0, false}, Case{7, 0, false}}) {
    SCOPED_TRACE("cs[1]=" + std::to_string(tc.progress) +
                 " c[2]=" + std::to_string(tc.stories_off));
    cs[1] = tc.progress;
    c[2] = tc.stories_off;
    ScriptedConsole game;
    game.press({" "});
    EXPECT_FALSE(run(case1, game, world));
    EXPECT_EQ(contains(game.transcript(), intro_start), tc.shown);
    if (tc.shown) {
      // The prompt comes right under the story, and its key starts the level.
      EXPECT_TRUE(contains(game.transcript(),
                           "殊不知,你将会在这个亿--点都不坑的矩阵里找到一个惊天的秘密......\n"
                           "\n按任意键继续游戏\n"));
      EXPECT_TRUE(contains(game.screens()[1], intro_start));
      EXPECT_EQ(game.screens()[2], "");  // cleared before the first turn
      EXPECT_TRUE(contains(game.screen(), "尝试着使用W,A,S,D"));
    } else {
      EXPECT_EQ(game.transcript().rfind("尝试着使用W,A,S,D", 0), 0u);
    }
  }
}

TEST_F(FrameTest, CtrlZLeavesWithNothingChangedAndTheNextVisitStartsAfresh) {
  c[1] = kNormal;
  c[2] = 0;
  // The intro, the way to the door (the key shows, the player is thrown to
  // (7, 5)), then Ctrl+Z.
  con.press({" "}).press(turns(kToDoor)).press({"^Z"});
  EXPECT_TRUE(run(case1, con, world));
  EXPECT_EQ(con.waits_left(), 0);
  EXPECT_EQ(Grid(con, kMap).player(), (Pos{7, 5}));
  EXPECT_EQ(Grid(con, kMap).at(1, 8), "钥");
  EXPECT_EQ(cs[1], 0);
  EXPECT_EQ(coin, 0);
  EXPECT_EQ(saved(), "");

  // A retry of the level in progress shows the intro again, then the
  // initial map.
  ScriptedConsole again;
  again.press({" ", "[]"});
  EXPECT_FALSE(run(case1, again, world));
  EXPECT_TRUE(contains(again.transcript(), "你重重摔落在地上"));
  EXPECT_EQ(Grid(again, kMap).player(), (Pos{1, 1}));
  EXPECT_EQ(Grid(again, kMap).at(1, 8), "  ");
  EXPECT_TRUE(contains(again.screen(), "尝试着使用W,A,S,D控制角色进入大门吧!"));
}

TEST_F(FrameTest, FirstWinRaisesProgressAwardsCoinsAndSavesSilently) {
  c[1] = kNormal;
  coin = 30;
  con.press(turns(kToDoor)).press(turns(kKick)).press({" "});
  EXPECT_TRUE(run(case1, con, world));
  EXPECT_EQ(con.waits_left(), 0);
  EXPECT_EQ(cs[1], 1);
  EXPECT_EQ(coin, 40);
  EXPECT_EQ(saved(), "Ka00");  // 40 coins, level 1 cleared
  // The award line in yellow right under the story; nothing about the save.
  EXPECT_TRUE(contains(con.screen(), "恭喜解锁第二关:千万别手欠!\n\n恭喜获得:[金币]x10\n"));
  EXPECT_EQ(con.color_of("恭喜获得:[金币]x10"), kYellow);
  EXPECT_FALSE(contains(con.transcript(), "userdata"));
}

TEST_F(FrameTest, RepeatWinShowsTheStoryAndAwardsNothing) {
  c[1] = kNormal;
  cs[1] = 1;
  coin = 30;
  con.press(turns(kToDoor)).press(turns(kKick)).press({" "});
  EXPECT_TRUE(run(case1, con, world));
  EXPECT_EQ(con.waits_left(), 0);
  EXPECT_TRUE(contains(con.screen(), "你生气极了"));
  EXPECT_FALSE(contains(con.screen(), "恭喜获得"));
  EXPECT_EQ(cs[1], 1);
  EXPECT_EQ(coin, 30);
  EXPECT_EQ(saved(), "");
}

}  // namespace
}  // namespace vqz::level_test
