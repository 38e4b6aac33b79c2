// Level 2: three tasks, each a rule to be outwitted, on each difficulty.
#include "levels/case2.h"

#include <algorithm>

#include "game/savecode.h"
#include "level_fixture.h"

namespace vqz::level_test {
namespace {

constexpr std::string_view kClosing = "按任意键回到首页";
constexpr std::string_view kHoleText =
    "你发现墙上有一个洞,你钻了过去,眼前豁然开朗 已解锁第三关:我的密码!";
constexpr std::string_view kDoorWinText =
    "作为一个细心的小盆友,你发现规则的颜色不对! 你用尽全身力气朝门撞去,果然, "
    "门以图博士不能理解的角度在矩阵中风车回旋 你赶紧跑了出去 已解锁第三关:我的密码!";
constexpr std::string_view kSpikesText =
    "你试图打破规则向左走,你认为规则很菜, 却忘记了在啾啾迷阵记v2.5.0里的惨痛经历 "
    "你被突然出现的尖刺扎成了刺猬 过关失败";
constexpr std::string_view kSpringText =
    "你因为通过了规则1感到得意,你试图打破规则向右走,你认为规则很菜, "
    "却发现你的面前出现了一个弹簧,你被弹飞了起来,变成了一只自由的小鸟 过关失败";
constexpr std::string_view kDoorFailText =
    "作为一个勇士,你用尽全身力气朝门撞去,但门的弹性很好 你以图博士不能理解的角度在矩阵中风车回旋 "
    "过关失败";
constexpr std::string_view kBumpStory =
    "因为第一次的成功,你得意极了,以为自己学会了穿墙术 "
    "你猛地撞向矩阵的墙壁,墙壁质量巨好,你疼的呜哇乱叫";
constexpr std::string_view kIllusionStory =
    "你想起了在家里打游戏玩坑图时的情景,每次都被幻象方块坑到 你试图穿越方块,你成功了, "
    "你在地图的另一个地方出现......";
constexpr std::string_view kFakeWallStory =
    "你自以为发现了一面假墙,你十分兴奋,一头撞了上去 你的头上鼓起了一个大包,你仔细一看, "
    "发现这面墙上只是涂了一层荧光涂料......";
constexpr std::string_view kPassageStory =
    "你发现了有几堵墙的颜色不正常! 你试着用手触摸它们,果然是空心的!你赶紧顺着他们钻了进去 "
    "你成功了,你来到了地图的另一个地方......";
constexpr std::string_view kTpStory =
    "因为一直被坑,你非常气恼,打算开指令过关,没想到真成功了 你输入了/tp指令来到了门前 "
    "但新的规则却给了你1000点暴击......";
constexpr std::string_view kAntiCheatStory =
    "你试图开指令过关,没想到作者开了防作弊系统 看来这个办法是行不通了,你只能另寻他路...... "
    "作者:哈哈,没想到吧!";
constexpr std::string_view kKillStory =
    "你觉得作者太玩不起了,干脆输入了/kill,没想到这个指令生效了 "
    "你赶紧在门前面设置了重生点,你被瞬间传送到门前 但新的规则却给了你1000点暴击......";

// An event story as it stands on the screen while it waits for its key.
std::string event(std::string_view text) { return played(text) + "\n按任意键继续游戏\n"; }

constexpr MapSize kMap{12, 12};

// How many walls of the map are drawn in the darker green of the hidden
// passages.
int dark_walls(const ScriptedConsole& con) {
  Grid grid(con, kMap);
  int count = 0;
  for (Pos wall : grid.all("墙")) count += grid.color(wall.row, wall.col) == kGreen;
  return count;
}

class Case2Test : public LevelTest {
 protected:
  void SetUp() override {
    LevelTest::SetUp();
    cs[1] = 1;
    coin = 10;
    c[2] = 1;
  }

  bool play(int difficulty, const std::vector<std::string>& waits) {
    return play_level(case2, difficulty, waits);
  }
};

TEST_F(Case2Test, IntroWithAnEmptyLineBeforeThePromptWhileInProgress) {
  const std::string intro =
      "你的头上出现了一个提示:千万别手欠! "
      "你瞬间回想起在一款名为啾啾迷阵记v2.5.0的游戏里的惨痛经历...... "
      "好在你积攒了足够的经验,继续努力吧!";
  c[2] = 0;
  ASSERT_FALSE(play(kNormal, {}));
  EXPECT_EQ(con.screen(), played(intro) + "\n按任意键继续游戏\n");
  ASSERT_FALSE(play(kNormal, {" "}));
  EXPECT_EQ(con.screen().rfind("任务1:不要向左走!\n\n", 0), 0u);

  // A passed level never shows it.
  cs[1] = 2;
  ASSERT_FALSE(play(kNormal, {}));
  EXPECT_EQ(con.transcript().rfind("任务1:不要向左走!", 0), 0u);
}

// Easy: the illusion at (1, 1), /tp, the hole. Normal: down the hidden
// passages, /tp, the hole. Hard: the hidden passages, /kill, the door. Each
// row wins in a working folder of its own, so each proves its own save.
struct Way {
  const char* name;
  int difficulty;
  std::vector<std::string> waits;
  std::vector<std::string> stories;
  std::string ending;
  friend void PrintTo(const Way& way, std::ostream* os) { *os << way.name; }
};

class Case2Ways : public Case2Test, public ::testing::WithParamInterface<Way> {};

TEST_P(Case2Ways, WinAwardsAndSavesOnce) {
  const Way& way = GetParam();
  EXPECT_TRUE(play(way.difficulty, way.waits));
  EXPECT_EQ(con.waits_left(), 0);
  std::vector<std::string> shown = con.screens();
  for (const std::string& story : way.stories) {
    EXPECT_NE(std::find(shown.begin(), shown.end(), story), shown.end()) << story;
  }
  EXPECT_EQ(con.screen(), way.ending);
  EXPECT_EQ(con.color_of("恭喜获得:[金币]x10"), kYellow);
  EXPECT_EQ(cs[1], 2);
  EXPECT_EQ(coin, 20);
  EXPECT_EQ(saved(), "xb00");
}

INSTANTIATE_TEST_SUITE_P(
    Difficulties, Case2Ways,
    ::testing::Values(Way{"easy_illusion_tp_hole",
                          kEasy,
                          turns({"W", " ", "T", " ", "D", " "}),
                          {event(kIllusionStory), event(kTpStory)},
                          played(kHoleText) + "\n恭喜获得:[金币]x10\n"},
                      Way{"normal_passages_tp_hole",
                          kNormal,
                          turns({"SSSSSSSS", " ", "T", " ", "D", " "}),
                          {event(kPassageStory), event(kTpStory)},
                          played(kHoleText) + "\n恭喜获得:[金币]x10\n"},
                      Way{"hard_passages_kill_door",
                          kHard,
                          turns({"SSSSSSSS", " ", "KILL", " ", "S", " ", " "}),
                          {event(kPassageStory), event(kKillStory)},
                          played(kDoorWinText) +
                              "\n通关成功,按任意键回到首页\n\n恭喜获得:[金币]x10\n"}),
    [](const ::testing::TestParamInfo<Way>& info) { return std::string(info.param.name); });

TEST_F(Case2Test, HardWinWaitsForAKeyBeforeTheAward) {
  ASSERT_FALSE(play(kHard, turns({"SSSSSSSS", " ", "KILL", " ", "S"})));
  EXPECT_EQ(con.screen(), played(kDoorWinText) + "\n通关成功,按任意键回到首页\n");
  EXPECT_EQ(cs[1], 1);
  EXPECT_EQ(saved(), "");
}

TEST_F(Case2Test, RepeatWinAwardsNothing) {
  cs[1] = 2;
  EXPECT_TRUE(play(kHard, turns({"SSSSSSSS", " ", "KILL", " ", "S", " ", " "})));
  EXPECT_EQ(con.waits_left(), 0);
  EXPECT_EQ(con.screen(), played(kDoorWinText) + "\n通关成功,按任意键回到首页\n");
  EXPECT_EQ(cs[1], 2);
  EXPECT_EQ(coin, 10);
  EXPECT_EQ(saved(), "");
}

TEST_F(Case2Test, Failures) {
  struct Case {
    const char* name;
    int difficulty;
    std::vector<std::string> waits;
    std::string_view text;
  };
  const Case cases[] = {
      // A in task 1 fails at once, even against a wall.
      {"left in task 1, into a wall", kNormal, turns({"A"}), kSpikesText},
      {"left in task 1, free cell", kEasy, turns({"DD", "A"}), kSpikesText},
      // D in task 2 fails, wherever the player stands.
      {"right in task 2", kNormal, turns({"SSSSSSSS", " ", "D"}), kSpringText},
      {"right in task 2, easy", kEasy, turns({"W", " ", "D"}), kSpringText},
      // The door in task 3 throws back the player on easy and normal.
      {"door on easy", kEasy, turns({"W", " ", "T", " ", "S"}), kDoorFailText},
      {"door on normal", kNormal, turns({"SSSSSSSS", " ", "T", " ", "S"}), kDoorFailText},
  };
  for (const Case& tc : cases) {
    SCOPED_TRACE(tc.name);
    reset_state();
    cs[1] = 1;
    coin = 10;
    c[2] = 1;
    std::vector<std::string> waits = tc.waits;
    waits.emplace_back(" ");
    EXPECT_TRUE(play(tc.difficulty, waits));
    EXPECT_EQ(con.waits_left(), 0);
    EXPECT_EQ(con.screen(), played(tc.text) + "\n" + std::string(kClosing) + "\n");
    EXPECT_EQ(cs[1], 1);
    EXPECT_EQ(coin, 10);
    EXPECT_EQ(saved(), "");
  }
}

TEST_F(Case2Test, FirstScreenOnEachDifficulty) {
  // The whole map as drawn; the hidden passages (2, 1) and (6, 1) are the
  // wall glyph in dark green on normal and hard, solid walls on easy, and
  // hard walls up the hole at (9, 11).
  const std::string top =
      "任务1:不要向左走!\n"
      "\n"
      "墙樯墙墙墙墙墙墙墙墙墙墙\n"
      "墙我                  墙\n"
      "墙墙墙墙墙墙墙墙墙墙  墙\n"
      "墙                    墙\n"
      "墙  墙墙墙墙墙墙墙墙墙墙\n"
      "墙                    墙\n"
      "墙墙墙墙墙墙墙墙墙墙  墙\n"
      "墙                    墙\n"
      "墙  墙墙墙墙墙墙墙墙墙墙\n";
  const std::string bottom =
      "墙墙墙墙墙墙墙墙墙墙门墙\n"
      "墙墙墙墙墙墙墙墙墙墙墙墙\n";
  struct Case {
    int difficulty;
    const char* hole_row;
    int dark_walls;
  };
  for (Case row : {Case{kEasy, "墙                    樯\n", 0},
                   Case{kNormal, "墙                    樯\n", 2},
                   Case{kHard, "墙                    墙\n", 2}}) {
    SCOPED_TRACE(row.difficulty);
    ASSERT_FALSE(play(row.difficulty, {}));
    EXPECT_EQ(con.screen(), top + row.hole_row + bottom);
    EXPECT_EQ(dark_walls(con), row.dark_walls);
    Grid grid(con, kMap);
    EXPECT_EQ(grid.color(0, 1), kBrightGreen);   // 樯
    EXPECT_EQ(grid.color(10, 10), kBrightBlue);  // 门
  }
}

TEST_F(Case2Test, DMovesRightInTasksOneAndThree) {
  // Task 1: D from the start. Task 3 (after /tp, at (9, 10)): A, then D back.
  ASSERT_FALSE(play(kNormal, turns({"DD"})));
  EXPECT_EQ(Grid(con, kMap).player(), (Pos{1, 3}));
  ASSERT_FALSE(play(kNormal, turns({"SSSSSSSS", " ", "T", " ", "AA", "D"})));
  EXPECT_TRUE(contains(con.screen(), "任务3:不要进门!"));
  EXPECT_EQ(Grid(con, kMap).player(), (Pos{9, 9}));
}

TEST_F(Case2Test, EasyHidesThePassagesAndTeleportsThroughTheIllusion) {
  // S from (1, 1) meets a solid wall; W there puts the player at (9, 1) in
  // task 2, with (8, 1) walled up behind.
  ASSERT_FALSE(play(kEasy, turns({"S"})));
  EXPECT_EQ(Grid(con, kMap).player(), (Pos{1, 1}));
  EXPECT_EQ(Grid(con, kMap).at(2, 1), "墙");
  EXPECT_EQ(dark_walls(con), 0);

  ASSERT_FALSE(play(kEasy, turns({"W"})));
  EXPECT_EQ(con.screen(), event(kIllusionStory));
  ASSERT_FALSE(play(kEasy, turns({"W", " ", "W"})));
  EXPECT_EQ(Grid(con, kMap).player(), (Pos{9, 1}));
  EXPECT_TRUE(contains(con.screen(), "任务2:不要向右走!(提示:和MC指令有关)\n\n"));
  EXPECT_EQ(Grid(con, kMap).at(8, 1), "墙");
}

TEST_F(Case2Test, NormalHiddenPassagesAndTheFakeWallAtTheStart) {
  // The two darker walls of column 1 let the player through.
  ASSERT_FALSE(play(kNormal, turns({"SSSSSSS"})));
  EXPECT_EQ(Grid(con, kMap).player(), (Pos{8, 1}));
  EXPECT_TRUE(contains(con.screen(), "任务1:不要向左走!"));
  ASSERT_FALSE(play(kNormal, turns({"S"})));
  EXPECT_EQ(Grid(con, kMap).player(), (Pos{2, 1}));
  ASSERT_FALSE(play(kNormal, turns({""})));
  EXPECT_EQ(Grid(con, kMap).at(2, 1), "墙");
  EXPECT_EQ(dark_walls(con), 2);
  EXPECT_EQ(Grid(con, kMap).at(0, 1), "樯");
  EXPECT_EQ(Grid(con, kMap).at(9, 11), "樯");

  // W at (1, 1) on normal and hard: a painted wall, no move.
  for (int difficulty : {kNormal, kHard}) {
    ASSERT_FALSE(play(difficulty, turns({"W"})));
    EXPECT_EQ(con.screen(), event(kFakeWallStory));
    ASSERT_FALSE(play(difficulty, turns({"W", " "})));
    EXPECT_EQ(Grid(con, kMap).player(), (Pos{1, 1}));
  }
}

TEST_F(Case2Test, TaskTwoNeverGoesDownAndBumpsOnLeftOrWallBelow) {
  // At (9, 1) the cell below is a wall: S bumps. A bumps anywhere.
  ASSERT_FALSE(play(kNormal, turns({"SSSSSSSS", " ", "S"})));
  EXPECT_EQ(con.screen(), event(kBumpStory));
  ASSERT_FALSE(play(kNormal, turns({"SSSSSSSS", " ", "A"})));
  EXPECT_EQ(con.screen(), event(kBumpStory));
  // Up one row, the cell below is floor: S does nothing at all.
  ASSERT_FALSE(play(kNormal, turns({"SSSSSSSS", " ", "W", "S"})));
  EXPECT_EQ(Grid(con, kMap).player(), (Pos{8, 1}));
  EXPECT_TRUE(contains(con.screen(), "任务2:"));
}

TEST_F(Case2Test, HardAntiCheatAndTheKillSequence) {
  // T is refused on hard and changes nothing.
  ASSERT_FALSE(play(kHard, turns({"SSSSSSSS", " ", "T"})));
  EXPECT_EQ(con.screen(), event(kAntiCheatStory));
  ASSERT_FALSE(play(kHard, turns({"SSSSSSSS", " ", "T", " "})));
  EXPECT_EQ(Grid(con, kMap).player(), (Pos{9, 1}));
  EXPECT_TRUE(contains(con.screen(), "任务2:"));

  // K, I, L, L in any order, one a turn (or two at once), is /kill.
  for (std::vector<std::string> letters :
       {turns({"LIKL"}), std::vector<std::string>{"[KI]", "L", "L"}}) {
    std::vector<std::string> waits = turns({"SSSSSSSS", " "});
    waits.insert(waits.end(), letters.begin(), letters.end());
    ASSERT_FALSE(play(kHard, waits));
    EXPECT_EQ(con.screen(), event(kKillStory));
    waits.emplace_back(" ");
    ASSERT_FALSE(play(kHard, waits));
    EXPECT_EQ(Grid(con, kMap).player(), (Pos{9, 10}));
    EXPECT_EQ(con.screen_spans().front().color, kRed);
    EXPECT_EQ(con.screen().rfind("任务3:不要进门!\n\n", 0), 0u);
  }

  // One letter too many spoils it for the visit.
  for (std::string_view letters : {"KKILL", "LLLKI", "KIILL"}) {
    SCOPED_TRACE(letters);
    ASSERT_FALSE(play(kHard, turns({"SSSSSSSS", " ", letters, "L"})));
    EXPECT_TRUE(contains(con.screen(), "任务2:"));
    EXPECT_EQ(Grid(con, kMap).player(), (Pos{9, 1}));
  }
}

TEST_F(Case2Test, HardDoorRowIsSolidAndDAtTheDoorCellDoesNothing) {
  ASSERT_FALSE(play(kHard, turns({"SSSSSSSS", " ", "KILL", " ", "D"})));
  EXPECT_EQ(Grid(con, kMap).player(), (Pos{9, 10}));
  EXPECT_EQ(Grid(con, kMap).at(9, 11), "墙");
  EXPECT_TRUE(contains(con.screen(), "任务3:"));
}

TEST_F(Case2Test, HeldDAndSAtTheHoleWinByTheHole) {
  // D is polled first: the hole exit, before S could reach the door.
  std::vector<std::string> waits = turns({"SSSSSSSS", " ", "T", " "});
  waits.emplace_back("[DS]");
  waits.emplace_back(" ");
  EXPECT_TRUE(play(kNormal, waits));
  EXPECT_EQ(con.screen(), played(kHoleText) + "\n恭喜获得:[金币]x10\n");
  EXPECT_EQ(cs[1], 2);
}

TEST_F(Case2Test, CtrlZInTaskTwoAndARetryStartsInTaskOne) {
  std::vector<std::string> waits = turns({"SSSSSSSS", " "});
  waits.emplace_back("^Z");
  ASSERT_TRUE(play(kNormal, waits));
  EXPECT_EQ(con.waits_left(), 0);
  EXPECT_EQ(cs[1], 1);
  ASSERT_FALSE(play(kNormal, turns({""})));
  EXPECT_EQ(Grid(con, kMap).player(), (Pos{1, 1}));
  EXPECT_TRUE(contains(con.screen(), "任务1:"));
}

}  // namespace
}  // namespace vqz::level_test
