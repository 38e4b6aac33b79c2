// Level 1: the door, the runaway key and the kick, on each difficulty.
#include "levels/case1.h"

#include "game/savecode.h"
#include "level_fixture.h"
#include "routes.h"

namespace vqz::level_test {
namespace {

// Ways around the map, one key a turn.
using namespace routes::level1;

constexpr std::string_view kMercy =
    "你虽然没有带来钥匙,但门看在你很努力的份上,就勉为其难地帮你指引了出口的方向 "
    "你赶紧走出门,却发现自己来到了一个新的迷宫中 "
    "原来这是一个巨大的矩阵,你必须通过好几个迷宫才能逃出生天 恭喜解锁第二关:千万别手欠!";
constexpr std::string_view kKickText =
    "你生气极了,觉得自己被门戏弄了,你一脚向门踹去 "
    "哐当一声,可怜的门被你踹飞了出去,在天空中划出了一道完美的曲线...... "
    "你赶紧走出去,却发现自己来到了一个新的迷宫中 "
    "原来这是一个巨大的矩阵,你必须通过好几个迷宫才能逃出生天 恭喜解锁第二关:千万别手欠!";
constexpr std::string_view kNoKeyText =
    "你没有带来钥匙,门十分生气, 你还想辩解几句,但门根本不听,把你秒杀了 通关失败";
constexpr std::string_view kBrotherText =
    "你带着制服了的钥匙来到门前,门却生气地把你秒杀了 "
    "原来这把钥匙是门失散多年的哥哥,他以为是你绑架了他 通关失败";

constexpr MapSize kMap{10, 10};

class Case1Test : public LevelTest {
 protected:
  void SetUp() override {
    LevelTest::SetUp();
    c[2] = 1;
  }
};

// A fresh game with stories off, level 1 played key by key on `difficulty`,
// and one more key for its ending; the level must have returned by itself.
ScriptedConsole played_through(int difficulty, const std::vector<std::string>& waits,
                               World& world) {
  reset_state();
  c[1] = difficulty;
  c[2] = 1;
  ScriptedConsole game;
  game.press(waits).press({" "});
  EXPECT_TRUE(run(case1, game, world));
  return game;
}

// Each way through wins in a working folder of its own, so each row proves
// its own save.
struct Way {
  const char* name;
  int difficulty;
  std::vector<std::string> waits;
  std::string_view text;
  friend void PrintTo(const Way& way, std::ostream* os) { *os << way.name; }
};

class Case1Ways : public Case1Test, public ::testing::WithParamInterface<Way> {};

TEST_P(Case1Ways, WinAwardsAndSavesOnce) {
  const Way& way = GetParam();
  c[1] = way.difficulty;
  con.press(way.waits).press({" "});
  EXPECT_TRUE(run(case1, con, world));
  EXPECT_EQ(con.waits_left(), 0);
  EXPECT_EQ(con.screen(), played(way.text) + "\n恭喜获得:[金币]x10\n");
  EXPECT_EQ(cs[1], 1);
  EXPECT_EQ(coin, 10);
  EXPECT_EQ(saved(), "7a00");
}

INSTANTIATE_TEST_SUITE_P(
    Difficulties, Case1Ways,
    ::testing::Values(Way{"easy_mercy", kEasy,
                          turns({kToDoor, kDoorToKey, kKeyToSecond, kSecondToDoor}), kMercy},
                      Way{"normal_kick", kNormal, turns({kToDoor, kKick}), kKickText},
                      Way{"hard_kick", kHard, turns({kToDoor, kKick}), kKickText}),
    [](const ::testing::TestParamInfo<Way>& info) { return std::string(info.param.name); });

TEST_F(Case1Test, FailuresStayOnScreenUntilAKey) {
  struct Case {
    int difficulty;
    std::vector<std::string> waits;
    std::string_view text;
  };
  const Case cases[] = {
      // The whole chase on normal or hard: the door wants its key.
      {kNormal, turns({kToDoor, "WS", kKick, kDoorToKey, kKeyToSecond, kSecondToDoor}), kNoKeyText},
      {kHard, turns({kToDoor, "DA", kKick, kDoorToKey, kKeyToSecond, kSecondToDoor}), kNoKeyText},
      // Catching the key is no better, on any difficulty.
      {kEasy, turns({kToDoor, kDoorToKey, kKeyToSecond, kSecondToThird, "A", kToDoor}),
       kBrotherText},
      {kHard, turns({kToDoor, "WSDDDWWWWWW", kKeyToSecond, kSecondToThird, "A", kToDoor}),
       kBrotherText},
  };
  for (const Case& tc : cases) {
    SCOPED_TRACE("case " + std::to_string(&tc - cases));
    ScriptedConsole game = played_through(tc.difficulty, tc.waits, world);
    // The text and its closing line are the last screen; one key ends the level.
    EXPECT_EQ(game.waits_left(), 0);
    EXPECT_EQ(game.screen(), played(tc.text) + "\n按任意键返回首页\n");
    EXPECT_EQ(cs[1], 0);
    EXPECT_EQ(coin, 0);
    EXPECT_EQ(saved(), "");
  }
}

TEST_F(Case1Test, EasyDoorShowsTheKeyAndKeepsThePlayerOnTheDoor) {
  c[1] = kEasy;
  con.press(turns(kToDoor)).press({"X"});
  EXPECT_FALSE(run(case1, con, world));
  Grid grid(con, kMap);
  EXPECT_EQ(grid.player(), (Pos{8, 1}));
  EXPECT_EQ(grid.at(1, 8), "钥");
  EXPECT_EQ(grid.color(1, 8), kBrightYellow);
  EXPECT_TRUE(contains(con.screen(), "你没有钥匙打不开门,钥匙就在地图的某个角落,加油!\n\n"));
}

TEST_F(Case1Test, NormalDoorThrowsThePlayerToTheKickCellInTheSameTurn) {
  c[1] = kNormal;
  con.press(turns(kToDoor));
  EXPECT_FALSE(run(case1, con, world));
  Grid grid(con, kMap);
  EXPECT_EQ(grid.player(), (Pos{7, 5}));
  EXPECT_EQ(grid.at(8, 1), "门");
}

TEST_F(Case1Test, HardKickWindowClosesOnRowOrColumnSix) {
  for (std::string_view away : {"WS", "DA"}) {
    SCOPED_TRACE(away);
    reset_state();
    c[1] = kHard;
    c[2] = 1;
    ScriptedConsole game;
    game.press(turns({kToDoor, away, kKick})).press({"[]"});
    EXPECT_FALSE(run(case1, game, world));
    // Back on the door, and nothing happens there.
    EXPECT_EQ(Grid(game, kMap).player(), (Pos{8, 1}));
    EXPECT_TRUE(contains(game.screen(), "你没有钥匙打不开门"));
    EXPECT_EQ(cs[1], 0);
  }
}

TEST_F(Case1Test, ChaseHintsFollowTheKey) {
  c[1] = kEasy;
  struct Step {
    std::string_view keys;
    std::string_view hint;
    Pos key;
  };
  const Step steps[] = {
      {kDoorToKey, "钥匙:我先溜了,再见~~~\n\n", {6, 1}},
      {kKeyToSecond, "钥匙:还想抓住我?没门!!!!!\n\n", {1, 2}},
      {kSecondToThird, "你把钥匙成功制服了,快去开门吧!\n钥匙:嘤嘤嘤,为我花生~\n\n", {-1, -1}},
  };
  std::string keys(kToDoor);
  for (const Step& step : steps) {
    SCOPED_TRACE(step.hint);
    keys += step.keys;
    ScriptedConsole game;
    game.press(turns(keys));
    EXPECT_FALSE(run(case1, game, world));
    EXPECT_EQ(game.screen().rfind(step.hint, 0), 0u);
    std::vector<Pos> shown = Grid(game, kMap).all("钥");
    EXPECT_EQ(shown, step.key.row < 0 ? std::vector<Pos>{} : std::vector<Pos>{step.key});
  }
}

TEST_F(Case1Test, EventsLookOnlyAtTheFinalPosition) {
  // With the key shown at (1, 8), D and S held at (1, 7) pass over the key
  // and end at (2, 8): the key stays.
  c[1] = kEasy;
  con.press(turns({kToDoor, "DDDDWDDDWWAAWAAAAAWWWDDDDDD"})).press({"[DS]", "[]"});
  EXPECT_FALSE(run(case1, con, world));
  Grid grid(con, kMap);
  EXPECT_EQ(grid.player(), (Pos{2, 8}));
  EXPECT_EQ(grid.at(1, 8), "钥");
  EXPECT_TRUE(contains(con.screen(), "你没有钥匙打不开门"));
}

}  // namespace
}  // namespace vqz::level_test
