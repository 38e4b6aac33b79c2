// Level 4: the spikes closing in from both sides, the television and the
// three ways out, on each difficulty.
#include "levels/case4.h"

#include "level_fixture.h"
#include "levels/level_select.h"

namespace vqz::level_test {
namespace {

constexpr std::string_view kFailure = "你被尖刺扎成了刺猬,通关失败\n按任意键返回首页\n";
constexpr std::string_view kEasyWin = "你赶紧抓住机会向大门跑去,你进入了一片黑暗中......";
constexpr std::string_view kNormalWin =
    "你开始和发表离谱言论的钮哥争论,但他坚持不听 你气愤地输入了/kill指令 "
    "趁着钮哥倒下,尖刺都在为他悲伤,你趁机溜了出去, 进入了一片黑暗中......";
constexpr std::string_view kHardWin =
    "你发现了一面可以穿过去的刺墙,你用尽全身力气向它撞去 你进入了一片黑暗中......";

constexpr std::string_view kFoundHint = "你发现了一台电视,按E键和电视交互\n";
constexpr std::string_view kStatementHint =
    "电视里正在播放一段知名哲学家钮哥的名言:一加一等于三\n(提示:得数是一条关键线索)\n";
constexpr std::string_view kAchievementHint = "恭喜解锁成就:[数学天才!]\n";
constexpr std::string_view kComplaintHint =
    "听了钮哥的离谱发言,你十分生气,1+1=2才对!你掏出手机打算投诉\n";
constexpr std::string_view kNiugeHint = "你掏出手机,却发现电视里的钮哥凭空出现了!\n";
constexpr std::string_view kStoppedHint = "慢慢靠近的墙壁似乎停下了......\n";

// The first turn: no hint yet (an empty line), the room between the spikes.
constexpr std::string_view kEasyFirst =
    "\n"
    "刺刺刺刺刺刺刺刺刺刺刺刺刺刺刺\n"
    "墙                          墙\n"
    "墙                          墙\n"
    "墙                          墙\n"
    "墙                          墙\n"
    "墙                          墙\n"
    "墙                          墙\n"
    "墙门              我  电    墙\n"
    "墙                          墙\n"
    "墙                          墙\n"
    "墙                          墙\n"
    "墙                          墙\n"
    "墙                          墙\n"
    "墙                          墙\n"
    "刺刺刺刺刺刺刺刺刺刺刺刺刺刺刺\n";
constexpr std::string_view kNormalFirst =
    "\n"
    "刺刺刺刺刺刺刺刺刺刺刺刺刺刺刺\n"
    "刺刺刺刺刺刺刺刺刺刺刺刺刺刺刺\n"
    "墙                          墙\n"
    "墙                          墙\n"
    "墙                          墙\n"
    "墙                          墙\n"
    "墙                          墙\n"
    "墙门              我  电    墙\n"
    "墙                          墙\n"
    "墙                          墙\n"
    "墙                          墙\n"
    "墙                          墙\n"
    "墙                          墙\n"
    "刺刺刺刺刺刺刺刺刺刺刺刺刺刺刺\n"
    "刺刺刺刺刺刺刺刺刺刺刺刺刺刺刺\n";

constexpr MapSize kMap{15, 15};

// The grid on a turn's screen: its last 15 rows.
Grid grid_of(const ScriptedConsole::Picture& shown) { return Grid(shown, kMap); }
Pos player_of(const ScriptedConsole::Picture& shown) { return grid_of(shown).player(); }

// The rows drawn as spikes, top to bottom.
std::vector<int> spike_rows(const ScriptedConsole::Picture& shown) {
  std::vector<int> rows;
  Grid grid = grid_of(shown);
  for (int r = 0; r < kMap.rows; ++r) {
    if (grid.row(r) == std::vector<std::string>(15, "刺")) rows.push_back(r);
  }
  return rows;
}

// The text above the grid.
std::string hint_of(const std::string& screen) {
  std::size_t end = screen.size();
  for (int n = 0; n < 15 && end > 0; ++n) end = screen.rfind('\n', end - 2) + 1;
  return screen.substr(0, end);
}

class Case4Test : public LevelTest {
 protected:
  void SetUp() override {
    LevelTest::SetUp();
    fresh();
  }

  // The level in progress, 30 coins, stories off.
  static void fresh() {
    reset_state();
    cs[1] = 3;
    coin = 30;
    c[2] = 1;
  }

  bool play(int difficulty, const std::vector<std::string>& waits) {
    return play_level(case4, difficulty, waits);
  }

  // The screen at the key wait after `waits`; the level must still be on.
  std::string after(int difficulty, const std::vector<std::string>& waits) {
    EXPECT_FALSE(play(difficulty, waits));
    return con.screen();
  }
};

std::vector<std::string> with_end(std::vector<std::string> waits) {
  waits.emplace_back(" ");
  return waits;
}

TEST_F(Case4Test, FirstScreenOnEachDifficulty) {
  struct Case {
    int difficulty;
    std::string_view screen;
  };
  const Case cases[] = {{kEasy, kEasyFirst}, {kNormal, kNormalFirst}, {kHard, kEasyFirst}};
  for (const Case& tc : cases) {
    SCOPED_TRACE("difficulty " + std::to_string(tc.difficulty));
    EXPECT_EQ(after(tc.difficulty, {}), tc.screen);
    Grid grid(con, kMap);
    EXPECT_EQ(grid.color(0, 0), kGrey);           // 刺
    EXPECT_EQ(grid.color(7, 0), kBrightMagenta);  // 墙
    EXPECT_EQ(grid.color(7, 1), kBrightBlue);     // 门
    EXPECT_EQ(grid.color(7, 9), kPlain);          // 我
    EXPECT_EQ(grid.color(7, 11), kBrightGreen);   // 电
    // No reset before the wait: the bottom spikes' grey is still set.
    EXPECT_EQ(con.color(), kGrey);
  }
}

TEST_F(Case4Test, IntroDependsOnTheDifficulty) {
  const std::string easy =
      "你发现自己居然回到了自己的房间里 你还没高兴0.145秒钟,你两边的墙壁就突然向你压了过来 "
      "作为数学天才的你一下子就计算出你还有走6步的时间逃离这里 请动动你聪明的脑袋,尽快离开这里吧!";
  const std::string other =
      "你发现自己居然回到了自己的房间里 你还没高兴0.145秒钟,你两边的墙壁就突然向你压了过来 "
      "作为数学天才的你一下子就计算出你还有走5步的时间逃离这里 请动动你聪明的脑袋,尽快离开这里吧!";
  struct Case {
    int difficulty;
    const std::string& text;
  };
  for (const Case& tc : {Case{kEasy, easy}, Case{kNormal, other}, Case{kHard, other}}) {
    SCOPED_TRACE("difficulty " + std::to_string(tc.difficulty));
    c[2] = 0;
    EXPECT_EQ(after(tc.difficulty, {}), played(tc.text) + "\n按任意键继续游戏\n");
    EXPECT_EQ(after(tc.difficulty, {" "}), tc.difficulty == kNormal ? kNormalFirst : kEasyFirst);
  }
  // A passed level never shows it.
  cs[1] = 4;
  after(kEasy, {});
  EXPECT_EQ(con.transcript(), kEasyFirst);
}

// A way out, and the key set of each key wait up to the ending.
struct Walkthrough {
  const char* name;
  int difficulty;
  std::vector<std::string> waits;
  std::string_view text;
  int ac0;           // the achievement after the level
  const char* code;  // the save code of the first win
};
void PrintTo(const Walkthrough& w, std::ostream* os) { *os << w.name; }

const Walkthrough kWalkthroughs[] = {
    // A digit counts in the turn of the move it was typed with.
    {"EasyCodeThenDoor",
     kEasy,
     {"[A1]", "[A1]", "[A3]", "A", "A", "A", "A", "A"},
     kEasyWin,
     0,
     "Kd00"},
    // The six key waits of normal, all used.
    {"NormalKillNiuge", kNormal, {"D", "D", "E", "2", "A", "K"}, kNormalWin, 1, "Kd10"},
    {"HardUpThroughTheTopSpikes", kHard, {"D", "D", "W", "W", "W"}, kHardWin, 0, "Kd00"},
    {"HardDownThroughTheBottomSpikes", kHard, {"D", "D", "S", "S", "S"}, kHardWin, 0, "Kd00"},
    {"HardWaitOnTheTelevision", kHard, {"D", "D", "E", " ", " ", " ", " "}, kHardWin, 1, "Kd10"},
};

class Case4WinTest : public Case4Test, public ::testing::WithParamInterface<Walkthrough> {};

TEST_P(Case4WinTest, FirstWinAwardsAndSaves) {
  const Walkthrough& tc = GetParam();
  EXPECT_TRUE(play(tc.difficulty, with_end(tc.waits)));
  EXPECT_EQ(con.waits_left(), 0);
  EXPECT_EQ(con.screen(), played(tc.text) + "\n恭喜获得:[金币]x10\n\n按任意键返回首页\n");
  EXPECT_EQ(con.color_of("恭喜获得:[金币]x10"), kYellow);
  EXPECT_EQ(con.color_of("按任意键返回首页"), kYellow);
  EXPECT_EQ(cs[1], 4);
  EXPECT_EQ(coin, 40);
  EXPECT_EQ(ac[0], tc.ac0);
  EXPECT_EQ(saved(), tc.code);
}

TEST_P(Case4WinTest, RepeatWinChangesNothing) {
  const Walkthrough& tc = GetParam();
  cs[1] = 4;
  EXPECT_TRUE(play(tc.difficulty, with_end(tc.waits)));
  EXPECT_EQ(con.waits_left(), 0);
  EXPECT_EQ(con.screen(), played(tc.text) + "\n按任意键返回首页\n");
  EXPECT_EQ(cs[1], 4);
  EXPECT_EQ(coin, 30);
  EXPECT_EQ(saved(), "");
}

INSTANTIATE_TEST_SUITE_P(Case4, Case4WinTest, ::testing::ValuesIn(kWalkthroughs),
                         [](const auto& info) { return std::string(info.param.name); });

// A way into the spikes: the key sets of the waits before the spike test
// that ends it.
struct Failure {
  const char* name;
  int difficulty;
  std::vector<std::string> waits;
  int ac0;
};
void PrintTo(const Failure& f, std::ostream* os) { *os << f.name; }

const Failure kFailures[] = {
    {"EasyStandStillSevenWaits", kEasy, {" ", " ", " ", " ", " ", " ", " "}, 0},
    {"NormalStandStillSixWaits", kNormal, {" ", " ", " ", " ", " ", " "}, 0},
    {"HardStandStillSevenWaits", kHard, {" ", " ", " ", " ", " ", " ", " "}, 0},
    {"EasyDoorTooFarWithoutTheCode", kEasy, {"A", "A", "A", "A", "A", "A", "A"}, 0},
    {"EasyUpIntoTheSpikes", kEasy, {"W", "W", "W", "W"}, 0},
    // Only the television's column lets the player through.
    {"HardUpBesideTheTelevision", kHard, {"D", "W", "W", "W"}, 0},
    // The television's column is no way through on easy.
    {"EasyStandOnTheTelevision", kEasy, {"D", "D", " ", " ", " ", " ", " "}, 0},
    // One turn lost, and K comes too late: the achievement stays.
    {"NormalOneTurnTooMany", kNormal, {"D", "D", "E", " ", "2", "A"}, 1},
    {"NormalKOffNiuge", kNormal, {"D", "D", "E", "2", "K", " "}, 1},
    {"NormalCodeDoesNothing", kNormal, {"1", "1", "3", " ", " ", " "}, 0},
};

class Case4FailTest : public Case4Test, public ::testing::WithParamInterface<Failure> {};

TEST_P(Case4FailTest, SpikesCatchThePlayer) {
  const Failure& tc = GetParam();
  // The spike test comes before the key wait: one key more ends the level.
  EXPECT_TRUE(play(tc.difficulty, with_end(tc.waits)));
  EXPECT_EQ(con.waits_left(), 0);
  EXPECT_EQ(con.screen(), kFailure);
  EXPECT_EQ(con.color_of("你被尖刺扎成了刺猬"), kBrightYellow);
  EXPECT_EQ(con.color(), kPlain);
  // On the turn that ends it, the player is under the spikes.
  std::vector<std::string> shown = con.screens();
  ASSERT_GE(shown.size(), 2u);
  EXPECT_EQ(player_of(con.pictures()[shown.size() - 2]), (Pos{-1, -1}));
  EXPECT_EQ(cs[1], 3);
  EXPECT_EQ(coin, 30);
  EXPECT_EQ(ac[0], tc.ac0);
  EXPECT_EQ(saved(), "");
}

INSTANTIATE_TEST_SUITE_P(Case4, Case4FailTest, ::testing::ValuesIn(kFailures),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Case4Test, StandingStillTheSpikesCloseOneRowEachSidePerTurn) {
  // Easy: after six waits only row 7 is free; the seventh brings the end.
  std::string screen = after(kEasy, {" ", " ", " ", " ", " ", " "});
  EXPECT_EQ(spike_rows(con.picture()),
            (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 8, 9, 10, 11, 12, 13, 14}));
  EXPECT_EQ(player_of(con.picture()), (Pos{7, 9}));
  EXPECT_EQ(after(kEasy, {" ", " ", " ", " ", " ", " ", " "}), kFailure);
  // Normal starts a row further in on each side and ends a wait sooner.
  screen = after(kNormal, {" ", " ", " ", " ", " "});
  EXPECT_EQ(spike_rows(con.picture()),
            (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 8, 9, 10, 11, 12, 13, 14}));
  EXPECT_EQ(after(kNormal, {" ", " ", " ", " ", " ", " "}), kFailure);
}

TEST_F(Case4Test, HardPassThroughDrawsThePlayerAsSpikes) {
  EXPECT_FALSE(play(kHard, {"D", "D", "W", "W", "W"}));
  std::vector<std::string> shown = con.screens();
  ASSERT_GE(shown.size(), 2u);
  const ScriptedConsole::Picture last_turn = con.pictures()[shown.size() - 2];
  EXPECT_EQ(player_of(last_turn), (Pos{-1, -1}));
  EXPECT_EQ(spike_rows(last_turn), (std::vector<int>{0, 1, 2, 3, 4, 5, 9, 10, 11, 12, 13, 14}));
}

TEST_F(Case4Test, NormalHintsByPriority) {
  struct Case {
    std::vector<std::string> waits;
    std::string hint;
    Pos player;
  };
  const Case cases[] = {
      {{}, "\n", {7, 9}},
      {{"D", "D"}, std::string(kFoundHint), {7, 11}},
      // E does nothing before the television is found, and is enough in
      // the turn the player steps onto it.
      {{"E"}, "\n", {7, 9}},
      {{"D", "[DE]"}, std::string(kStatementHint) + std::string(kAchievementHint), {7, 11}},
      // The statement, and once only the achievement.
      {{"D", "D", "E"}, std::string(kStatementHint) + std::string(kAchievementHint), {7, 11}},
      {{"D", "D", "E", " "}, std::string(kStatementHint), {7, 11}},
      {{"D", "D", "E", "2"}, std::string(kComplaintHint), {7, 11}},
      {{"D", "D", "E", "2", "A"}, std::string(kNiugeHint), {7, 10}},
      // Onto his cell in the turn he steps out.
      {{"D", "D", "E", "[A2]"}, std::string(kNiugeHint), {7, 10}},
      // Off his cell the phone state stays; the key 2 sets it back.
      {{"D", "D", "E", "[A2]", "A"}, std::string(kNiugeHint), {7, 9}},
      {{"D", "D", "E", "[A2]", "[A2]"}, std::string(kComplaintHint), {7, 9}},
  };
  for (const Case& tc : cases) {
    SCOPED_TRACE(tc.hint);
    fresh();
    std::string screen = after(kNormal, tc.waits);
    // The hint lines stand right above the grid, with no empty line.
    EXPECT_EQ(hint_of(screen), tc.hint);
    EXPECT_EQ(player_of(con.picture()), tc.player);
    if (tc.hint != "\n") {
      EXPECT_EQ(con.screen_spans().front().color, kBrightGreen);
      EXPECT_EQ(con.screen_spans().front().text, tc.hint);
    }
  }
}

TEST_F(Case4Test, NiugeStepsOutOfTheTelevisionOnKeyTwo) {
  std::string screen = after(kNormal, {"D", "D", "E", "2"});
  EXPECT_EQ(grid_of(con.picture()).at(7, 10), "钮");
  EXPECT_EQ(Grid(con, kMap).color(7, 10), kGreen);
  EXPECT_EQ(ac[0], 1);
}

TEST_F(Case4Test, KeyTwoWaitsForTheTelevisionAndForNormal) {
  struct Case {
    int difficulty;
    std::vector<std::string> waits;
    std::string hint;
  };
  const Case cases[] = {
      {kNormal, {"D", "D", "2"}, std::string(kFoundHint)},
      // 2 is read before E: the television is not on yet.
      {kNormal, {"D", "D", "[E2]"}, std::string(kStatementHint) + std::string(kAchievementHint)},
      {kEasy, {"D", "D", "E", "2"}, std::string(kStatementHint)},
      {kHard, {"D", "D", "E", "2"}, std::string(kStatementHint)},
  };
  for (const Case& tc : cases) {
    SCOPED_TRACE(tc.hint);
    fresh();
    std::string screen = after(tc.difficulty, tc.waits);
    EXPECT_EQ(hint_of(screen), tc.hint);
    EXPECT_EQ(grid_of(con.picture()).at(7, 10), "  ");
  }
}

TEST_F(Case4Test, StoppedSpikesHideTheStatementAndItsAchievement) {
  // The code first, then the television turned on: the stopped spikes' line
  // comes first, so the statement is never shown and nothing is earned.
  std::string screen = after(kEasy, {"1", "1", "3", "D", "[DE]", " "});
  EXPECT_EQ(player_of(con.picture()), (Pos{7, 11}));
  EXPECT_EQ(hint_of(screen), kStoppedHint);
  EXPECT_EQ(ac[0], 0);
}

TEST_F(Case4Test, AchievementAlreadyEarnedIsNotAnnouncedAgain) {
  ac[0] = 1;
  EXPECT_EQ(hint_of(after(kNormal, {"D", "D", "E"})), kStatementHint);
  EXPECT_EQ(ac[0], 1);
}

TEST_F(Case4Test, EasyCodeOneOneThreeInOrderStopsTheSpikes) {
  // Six waits: the spikes that never stop leave only row 7 free.
  struct Case {
    std::vector<std::string> digits;
    int top;  // the last top spike row after six waits
  };
  const Case cases[] = {
      {{"1", "1", "3"}, 2},
      // The first 3 comes too early and is ignored; the second one counts.
      {{"1", "3", "1", "3"}, 3},
      {{"1", "3", "3"}, 6},
      {{"3", "1", "1"}, 6},
      // A third 1 is ignored.
      {{"1", "1", "1", "3"}, 3},
      // 1 and 3 together at one 1 typed: both count.
      {{"1", "[13]"}, 1},
      // 1 and 3 together at the start: only the 1 counts.
      {{"[13]", "1", "3"}, 2},
  };
  for (const Case& tc : cases) {
    std::string name;
    for (const std::string& d : tc.digits) name += d + ",";
    SCOPED_TRACE(name);
    fresh();
    std::vector<std::string> waits = tc.digits;
    waits.resize(6, " ");
    std::string screen = after(kEasy, waits);
    std::vector<int> expected;
    for (int r = 0; r <= tc.top; ++r) expected.push_back(r);
    for (int r = 14 - tc.top; r <= 14; ++r) expected.push_back(r);
    EXPECT_EQ(spike_rows(con.picture()), expected);
    EXPECT_EQ(hint_of(screen), tc.top < 6 ? std::string(kStoppedHint) : "\n");
  }
}

TEST_F(Case4Test, StoppedSpikesHintGoesWhenThePlayerWalksIntoThem) {
  // The code stops the spikes at rows 2 and 12; five steps up reach row 2.
  EXPECT_TRUE(play(kEasy, {"1", "1", "3", "W", "W", "W", "W", "W", " "}));
  std::vector<std::string> shown = con.screens();
  ASSERT_GE(shown.size(), 3u);
  EXPECT_EQ(hint_of(shown[shown.size() - 3]), kStoppedHint);
  EXPECT_EQ(player_of(con.pictures()[shown.size() - 3]), (Pos{3, 9}));
  EXPECT_EQ(hint_of(shown[shown.size() - 2]), "\n");
  EXPECT_EQ(con.screen(), kFailure);
}

TEST_F(Case4Test, EasyDigitTypedWithAMoveCountsInTheSameTurn) {
  std::string screen = after(kEasy, {"[A1]", "[A1]"});
  EXPECT_EQ(hint_of(screen), "\n");
  screen = after(kEasy, {"[A1]", "[A1]", "[A3]"});
  EXPECT_EQ(hint_of(screen), kStoppedHint);
  EXPECT_EQ(player_of(con.picture()), (Pos{7, 6}));
  EXPECT_EQ(spike_rows(con.picture()), (std::vector<int>{0, 1, 2, 12, 13, 14}));
}

TEST_F(Case4Test, ColumnsEndAtOneAndThirteenAndAIsReadBeforeD) {
  std::string screen = after(kEasy, {"D", "D", "D", "D", "D"});
  EXPECT_EQ(player_of(con.picture()), (Pos{7, 13}));
  // At the right edge A goes left first, so D brings the player back.
  screen = after(kEasy, {"D", "D", "D", "D", "[AD]"});
  EXPECT_EQ(player_of(con.picture()), (Pos{7, 13}));
  // In a row without the door, the left edge holds too.
  screen = after(kEasy, {"1", "1", "3", "W", "A", "A", "A", "A", "A", "A", "A", "A", "A"});
  EXPECT_EQ(player_of(con.picture()), (Pos{6, 1}));
  screen = after(kEasy, {"1", "1", "3", "W", "A", "A", "A", "A", "A", "A", "A", "A", "[AD]"});
  EXPECT_EQ(player_of(con.picture()), (Pos{6, 2}));
}

TEST_F(Case4Test, CtrlZIsReadBeforeTheLevelsKeys) {
  // K on 钮哥 with Ctrl+Z held: the level is left, not won.
  EXPECT_TRUE(play(kNormal, {"D", "D", "E", "2", "A", "[^ZK]"}));
  EXPECT_EQ(con.waits_left(), 0);
  EXPECT_EQ(hint_of(con.screen()), kNiugeHint);
  EXPECT_EQ(cs[1], 3);
  EXPECT_EQ(coin, 30);
  EXPECT_EQ(saved(), "");
}

TEST_F(Case4Test, ReentryStartsWithTheSpikesBack) {
  EXPECT_TRUE(play(kNormal, {"D", "D", "E", "2", "^Z"}));
  EXPECT_EQ(after(kNormal, {}), kNormalFirst);
  EXPECT_TRUE(play(kEasy, {"1", "1", "3", " ", "^Z"}));
  EXPECT_EQ(after(kEasy, {}), kEasyFirst);
}

TEST_F(Case4Test, LevelSelectDigitSevenOpensIt) {
  c[1] = kNormal;
  con.press({"7"});
  EXPECT_FALSE(run(ch_case1, con, world));
  EXPECT_TRUE(contains(con.transcript(), "新·啾啾迷阵记\n第四关:两面夹击\n当前难度:"));
  EXPECT_EQ(con.screen(), kNormalFirst);
}

}  // namespace
}  // namespace vqz::level_test
