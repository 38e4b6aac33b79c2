// Level 6: the spikes, the monster that lays them, the top door and the lift,
// on each difficulty.
#include "levels/case6.h"

#include <algorithm>

#include "level_fixture.h"
#include "levels/level_select.h"

namespace vqz::level_test {
namespace {

constexpr std::string_view kSpikeLine = "你被突然出现的尖刺扎成了刺猬";
constexpr std::string_view kIntro =
    "你从黑暗里冲了出来,来到了另一个矩阵里 你发现矩阵对面有一个电梯,你想赶紧跑过去 "
    "不知为什么,你有一种不好的预感...";

// Ways to the lift, one key set a turn (the last one enters it).
// Down the left, then along row 8 through the false walls.
constexpr std::string_view kRowEight = "SSS[DS]S[DS]SDDDDDDDD[DS]";
// Along row 4 and down the right-hand side, past (6, 13) without stopping
// there: D and S together go through it to (7, 13).
constexpr std::string_view kRightSide = "SSSDDDDDDDDWDDSSSD[DS]S[AS]";
// Into the top wall at (1, 5), through the door (0, 6) to (6, 11), and down.
constexpr std::string_view kTopDoor = "DDD[DW]DD[DS]S[AS]";
// Normal, past the monster's spikes the long way: a spike laid on the wall
// (6, 5) lets the player onto it, the bounce of (7, 5) clears it, and the
// monster jumps through column 15 and row 10 on the way to the lift.
constexpr std::string_view kLongWay = ".SSS[DS]SDD[DS]DD[DW]W[DW]DD[DS][AS]SD[DS]S[AS]";

const std::string kFirstScreen =
    "墙墙墙墙墙墙门墙墙墙墙墙墙墙墙\n"
    "墙我                墙      墙\n"
    "墙墙墙墙墙  墙墙墙  墙墙墙  墙\n"
    "墙  墙  墙墙墙  墙          墙\n"
    "墙                  墙      墙\n"
    "墙墙  墙    墙墙  墙    墙墙墙\n"
    "墙        墙      怪墙      墙\n"
    "墙  墙  墙      墙墙  墙墙  墙\n"
    "墙    墙  墙  墙墙          墙\n"
    "墙墙墙墙墙墙墙墙墙墙墙墙门墙墙\n"
    "                      墙  墙  \n"
    "                      墙  墙  \n"
    "                      墙墙墙  \n"
    "                              \n"
    "墙墙墙墙墙墙墙墙墙墙墙墙墙墙墙\n";

// The lift going down from an untouched maze (the way along the right-hand
// side changes nothing): spikes, false walls and the monster are not drawn.
const std::string kLiftFrames[3] = {
    "墙墙墙墙墙墙门墙墙墙墙墙墙墙墙\n"
    "墙                  墙      墙\n"
    "墙墙墙墙墙  墙墙墙  墙墙墙  墙\n"
    "墙  墙  墙墙墙  墙          墙\n"
    "墙                  墙      墙\n"
    "墙墙  墙    墙墙  墙    墙墙墙\n"
    "墙        墙        墙      墙\n"
    "墙  墙  墙      墙墙  墙墙  墙\n"
    "墙                          墙\n"
    "墙墙墙墙墙墙墙墙墙墙墙墙墙墙墙\n"
    "                      墙门墙  \n"
    "                      墙我墙  \n"
    "                      墙  墙  \n"
    "                      墙墙墙  \n"
    "墙墙墙墙墙墙墙墙墙墙墙墙墙墙墙\n",

    "墙墙墙墙墙墙门墙墙墙墙墙墙墙墙\n"
    "墙                  墙      墙\n"
    "墙墙墙墙墙  墙墙墙  墙墙墙  墙\n"
    "墙  墙  墙墙墙  墙          墙\n"
    "墙                  墙      墙\n"
    "墙墙  墙    墙墙  墙    墙墙墙\n"
    "墙        墙        墙      墙\n"
    "墙  墙  墙      墙墙  墙墙  墙\n"
    "墙                          墙\n"
    "墙墙墙墙墙墙墙墙墙墙墙墙墙墙墙\n"
    "                              \n"
    "                      墙门墙  \n"
    "                      墙我墙  \n"
    "                      墙  墙  \n"
    "墙墙墙墙墙墙墙墙墙墙墙墙墙墙墙\n",

    "墙墙墙墙墙墙门墙墙墙墙墙墙墙墙\n"
    "墙                  墙      墙\n"
    "墙墙墙墙墙  墙墙墙  墙墙墙  墙\n"
    "墙  墙  墙墙墙  墙          墙\n"
    "墙                  墙      墙\n"
    "墙墙  墙    墙墙  墙    墙墙墙\n"
    "墙        墙        墙      墙\n"
    "墙  墙  墙      墙墙  墙墙  墙\n"
    "墙                          墙\n"
    "墙墙墙墙墙墙墙墙墙墙墙墙墙墙墙\n"
    "                              \n"
    "                              \n"
    "                      墙门墙  \n"
    "                      墙我墙  \n"
    "墙墙墙墙墙墙墙墙墙墙墙墙墙墙墙\n",
};

bool shows_spike_line(const std::string& screen) { return contains(screen, kSpikeLine); }

constexpr MapSize kMap{15, 15};

// The map on a screen; the spike line or the award, when a turn ends with
// one, stands below it after an empty line.
Grid map_on(const ScriptedConsole::Picture& shown) {
  std::string last;
  if (shown.cursor_row >= 1) {
    for (const Cell& cell : shown.rows[static_cast<std::size_t>(shown.cursor_row - 1)]) {
      if (cell.width != 0) append_utf8(last, cell.glyph);
    }
  }
  bool message = last == kSpikeLine || last == "恭喜获得:[金币]x10";
  return Grid(shown, kMap, message ? 2 : 0);
}
Grid map_on(const ScriptedConsole& con) { return map_on(con.picture()); }

class Case6Test : public LevelTest {
 protected:
  void SetUp() override {
    LevelTest::SetUp();
    cs[1] = 5;
    coin = 50;
    c[2] = 1;
  }

  // Plays the key sets on a fresh console at `difficulty`; true when the
  // level returned by itself, false when it waited for one more key.
  bool play(int difficulty, const std::vector<std::string>& waits) {
    return play_level(case6, difficulty, waits);
  }
  bool play(int difficulty, std::string_view keys) { return play(difficulty, turns(keys)); }
};

// The key sets of a way to an ending, with one more key for the ending's
// own key wait.
std::vector<std::string> to_the_end(std::string_view keys) {
  std::vector<std::string> waits = turns(keys);
  waits.emplace_back(" ");
  return waits;
}

bool ends_with(const std::string& text, std::string_view end) {
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

const std::string kSpikeEnding = "\n\n" + std::string(kSpikeLine) + "\n";

TEST_F(Case6Test, IntroWhileInProgressOnly) {
  c[2] = 0;
  ASSERT_FALSE(play(kNormal, std::vector<std::string>{}));
  EXPECT_EQ(con.screen(), played(kIntro) + "\n按任意键继续游戏\n");
  ASSERT_FALSE(play(kNormal, " "));
  EXPECT_EQ(con.screen(), kFirstScreen);

  // A passed level goes straight to its map.
  cs[1] = 6;
  ASSERT_FALSE(play(kNormal, std::vector<std::string>{}));
  EXPECT_EQ(con.transcript(), kFirstScreen);
}

TEST_F(Case6Test, KeyNineOfTheLevelSelectOpensIt) {
  c[1] = kNormal;
  std::vector<std::string> waits{"9"};
  for (const std::string& keys : to_the_end(kTopDoor)) waits.push_back(keys);
  con.press(waits);
  ASSERT_TRUE(run(ch_case1, con, world));
  EXPECT_EQ(con.waits_left(), 0);
  EXPECT_TRUE(contains(con.transcript(), "新·啾啾迷阵记\n第六关:防不胜防!\n当前难度:普通模式\n"));
  const std::vector<std::string> shown = con.screens();
  EXPECT_NE(std::find(shown.begin(), shown.end(), kFirstScreen), shown.end());
  EXPECT_EQ(cs[1], 6);
  EXPECT_EQ(saved(), "mf00");
}

TEST_F(Case6Test, FirstScreenAndItsColours) {
  for (int difficulty : {kNormal, kHard}) {
    SCOPED_TRACE(difficulty);
    ASSERT_FALSE(play(difficulty, std::vector<std::string>{}));
    EXPECT_EQ(con.screen(), kFirstScreen);
  }
  EXPECT_EQ(map_on(con).color(6, 9), kBrightRed);    // the monster
  EXPECT_EQ(map_on(con).color(1, 1), kPlain);        // the player
  EXPECT_EQ(map_on(con).color(0, 0), kBrightGreen);  // a wall
  EXPECT_EQ(map_on(con).color(8, 3), kBrightGreen);  // a false wall, as green as a wall
  EXPECT_EQ(map_on(con).color(2, 1), kGreen);        // the loose wall, a shade darker
  EXPECT_EQ(map_on(con).color(9, 11), kBrightBlue);  // the lift's cage
  EXPECT_EQ(map_on(con).color(9, 12), kBrightBlue);  // and its door
  EXPECT_EQ(map_on(con).color(0, 6), kBrightBlue);   // the top door
  // The key wait comes without a colour reset: the last wall's colour stays.
  EXPECT_EQ(con.color(), kBrightGreen);

  // No monster on easy.
  ASSERT_FALSE(play(kEasy, std::vector<std::string>{}));
  EXPECT_EQ(map_on(con).at(6, 9), "  ");
  EXPECT_EQ(map_on(con).count("怪"), 0);
  ASSERT_FALSE(play(kEasy, ".."));
  EXPECT_EQ(map_on(con).count("怪"), 0);
  EXPECT_EQ(map_on(con).count("刺"), 0);
}

struct WinCase {
  const char* name;
  int difficulty;
  std::string_view keys;
};

void PrintTo(const WinCase& win, std::ostream* os) { *os << win.name; }

class Case6WinTest : public Case6Test, public ::testing::WithParamInterface<WinCase> {};

TEST_P(Case6WinTest, TheLiftGoesDownAndTheFirstWinIsAwarded) {
  ASSERT_TRUE(play(GetParam().difficulty, to_the_end(GetParam().keys)));
  EXPECT_EQ(con.waits_left(), 0);
  const std::vector<std::string> shown = con.screens();
  ASSERT_GE(shown.size(), 4u);
  const std::string& frame3 = shown.back();
  // The cage, its door on top, goes down a row a frame with the player in it.
  const std::vector<ScriptedConsole::Picture> pictures = con.pictures();
  const Grid lift[] = {map_on(pictures[pictures.size() - 3]), map_on(pictures[pictures.size() - 2]),
                       map_on(pictures.back())};
  EXPECT_EQ(lift[0].player(), (Pos{11, 12}));
  EXPECT_EQ(lift[0].at(10, 12), "门");
  EXPECT_EQ(lift[1].player(), (Pos{12, 12}));
  EXPECT_EQ(lift[1].at(11, 12), "门");
  EXPECT_EQ(lift[2].player(), (Pos{13, 12}));
  EXPECT_EQ(lift[2].at(12, 12), "门");
  for (const Grid& frame : lift) {
    EXPECT_EQ(frame.count("怪"), 0);
    EXPECT_EQ(frame.count("刺"), 0);
  }
  // A second a frame, then the award and the key wait; no closing text.
  EXPECT_EQ(con.sleeps(), (std::vector<std::int64_t>{1000, 1000, 1000}));
  const std::vector<std::int64_t>& times = con.wait_times();
  EXPECT_EQ(times[times.size() - 1] - times[times.size() - 2], 3000);
  EXPECT_TRUE(ends_with(frame3, "墙\n\n恭喜获得:[金币]x10\n")) << frame3;
  EXPECT_EQ(con.color_of("恭喜获得:[金币]x10"), kYellow);
  EXPECT_EQ(cs[1], 6);
  EXPECT_EQ(coin, 60);
  EXPECT_EQ(saved(), "mf00");
}

INSTANTIATE_TEST_SUITE_P(Case6, Case6WinTest,
                         ::testing::Values(WinCase{"EasyAlongRowEight", kEasy, kRowEight},
                                           WinCase{"EasyDownTheRightSide", kEasy, kRightSide},
                                           WinCase{"NormalThroughTheTopDoor", kNormal, kTopDoor},
                                           WinCase{"NormalTheLongWay", kNormal, kLongWay}),
                         [](const ::testing::TestParamInfo<WinCase>& info) {
                           return std::string(info.param.name);
                         });

TEST_F(Case6Test, LiftFramesAfterTheirOwnClear) {
  ASSERT_TRUE(play(kEasy, to_the_end(kRightSide)));
  const std::vector<std::string> shown = con.screens();
  ASSERT_GE(shown.size(), 5u);
  EXPECT_EQ(shown[shown.size() - 4], "");
  EXPECT_EQ(shown[shown.size() - 3], kLiftFrames[0]);
  EXPECT_EQ(shown[shown.size() - 2], kLiftFrames[1]);
  EXPECT_EQ(shown.back(), kLiftFrames[2] + "\n恭喜获得:[金币]x10\n");
}

TEST_F(Case6Test, RepeatWinShowsTheLiftAndAwardsNothing) {
  cs[1] = 6;
  ASSERT_TRUE(play(kEasy, to_the_end(kRightSide)));
  EXPECT_EQ(con.waits_left(), 0);
  EXPECT_EQ(con.screen(), kLiftFrames[2]);
  EXPECT_EQ(con.sleeps(), (std::vector<std::int64_t>{1000, 1000, 1000}));
  EXPECT_EQ(cs[1], 6);
  EXPECT_EQ(coin, 50);
  EXPECT_EQ(saved(), "");
}

class Case6TrapTest : public Case6Test, public ::testing::WithParamInterface<int> {};

TEST_P(Case6TrapTest, TheCellUnderTheTopDoorTurnsToASpike) {
  ASSERT_FALSE(play(GetParam(), "DDDDD"));
  std::string screen = con.screen();
  EXPECT_EQ(map_on(con).at(1, 6), "刺");  // drawn over the player
  EXPECT_EQ(map_on(con).count("我"), 0);
  EXPECT_TRUE(ends_with(screen, kSpikeEnding)) << screen;
  EXPECT_EQ(con.color_of(kSpikeLine), kBrightMagenta);

  // The key that ends the spike line is not polled: D does not move the
  // player on from the start, and the spike stays.
  ASSERT_FALSE(play(GetParam(), "DDDDDD"));
  screen = con.screen();
  EXPECT_EQ(map_on(con).player(), (Pos{1, 1}));
  EXPECT_EQ(map_on(con).at(1, 6), "刺");
  EXPECT_FALSE(shows_spike_line(screen));
  EXPECT_EQ(cs[1], 5);
  EXPECT_EQ(coin, 50);
  EXPECT_EQ(saved(), "");
}

INSTANTIATE_TEST_SUITE_P(Case6, Case6TrapTest, ::testing::Values(kEasy, kNormal));

TEST_F(Case6Test, TheMonsterStaysPutWhileThePlayerIsSentBack) {
  // On normal the monster stood at (0, 7) when the trap caught the player.
  ASSERT_FALSE(play(kNormal, "DDDDD"));
  EXPECT_EQ(map_on(con).at(0, 7), "怪");
  ASSERT_FALSE(play(kNormal, "DDDDDD"));
  EXPECT_EQ(map_on(con).at(0, 7), "怪");
  EXPECT_EQ(map_on(con).count("怪"), 1);
}

TEST_F(Case6Test, CtrlZIsNotPolledAtTheSpikeLine) {
  ASSERT_FALSE(play(kEasy, "DDDDD^Z"));
  EXPECT_EQ(map_on(con).player(), (Pos{1, 1}));
  ASSERT_TRUE(play(kEasy, "DDDDD^Z^Z"));
  EXPECT_EQ(con.waits_left(), 0);
  EXPECT_EQ(cs[1], 5);
  EXPECT_EQ(saved(), "");
}

TEST_F(Case6Test, CtrlZLeavesAtOnceAndTheNextVisitStartsAfresh) {
  // After a spike and with the monster's spikes about: nothing is written
  // after the grid, nothing is kept for the next visit.
  ASSERT_TRUE(play(kNormal, "DDDDDD[^ZD]"));
  EXPECT_EQ(con.waits_left(), 0);
  EXPECT_TRUE(ends_with(con.screen(), "\n墙墙墙墙墙墙墙墙墙墙墙墙墙墙墙\n"));
  EXPECT_EQ(cs[1], 5);
  EXPECT_EQ(coin, 50);
  EXPECT_EQ(saved(), "");
  ASSERT_FALSE(play(kNormal, std::vector<std::string>{}));
  EXPECT_EQ(con.screen(), kFirstScreen);
}

struct TopWallCase {
  int difficulty;
  std::string_view keys;
  Pos after;
};

void PrintTo(const TopWallCase& move, std::ostream* os) {
  *os << move.difficulty << " " << move.keys;
}

class Case6TopWallTest : public Case6Test, public ::testing::WithParamInterface<TopWallCase> {};

TEST_P(Case6TopWallTest, OnlyFromOneFiveAndNotOnEasy) {
  ASSERT_FALSE(play(GetParam().difficulty, GetParam().keys));
  EXPECT_EQ(map_on(con).player(), GetParam().after);
  EXPECT_FALSE(shows_spike_line(con.screen()));
}

INSTANTIATE_TEST_SUITE_P(
    Case6, Case6TopWallTest,
    ::testing::Values(TopWallCase{kEasy, "DDD[DW]", {1, 5}},       // the wall holds on easy
                      TopWallCase{kNormal, "DDD[DW]", {0, 5}},     // into the wall
                      TopWallCase{kHard, "DDD[DW]", {0, 5}},       //
                      TopWallCase{kNormal, "DDW", {1, 3}},         // nowhere else
                      TopWallCase{kNormal, "DDD[DW]S", {1, 5}},    // and back down
                      TopWallCase{kNormal, "DDD[DW]W", {0, 5}},    // no higher
                      TopWallCase{kNormal, "DDD[DW]D", {6, 11}}),  // the door leads to (6, 11)
    [](const ::testing::TestParamInfo<TopWallCase>& info) { return std::to_string(info.index); });

TEST_F(Case6Test, HardTheTopDoorIsSpikedAsThePlayerReachesIt) {
  // The monster jumps to (0, 7) in the same turn and lays a spike left of it,
  // on the door, before the door is looked at.
  ASSERT_FALSE(play(kHard, "DDD[DW]D"));
  const std::string screen = con.screen();
  EXPECT_EQ(map_on(con).at(0, 6), "刺");
  EXPECT_EQ(map_on(con).at(0, 7), "怪");
  EXPECT_TRUE(ends_with(screen, kSpikeEnding));
  ASSERT_FALSE(play(kHard, "DDD[DW]D."));
  EXPECT_EQ(map_on(con).player(), (Pos{1, 1}));
}

struct MonsterCase {
  int turns;
  Pos monster;
  std::vector<Pos> spikes;
};

void PrintTo(const MonsterCase& jump, std::ostream* os) { *os << jump.turns << " turns"; }

class Case6MonsterTest : public Case6Test, public ::testing::WithParamInterface<MonsterCase> {};

TEST_P(Case6MonsterTest, NormalJumpsTwoCellsTowardsThePlayerAndLaysASpike) {
  // The player stays at (1, 1); the monster ignores walls.
  ASSERT_FALSE(
      play(kNormal, std::vector<std::string>(static_cast<std::size_t>(GetParam().turns), " ")));
  const std::string screen = con.screen();
  EXPECT_EQ(map_on(con).player(), (Pos{1, 1}));
  EXPECT_EQ(map_on(con).at(GetParam().monster.row, GetParam().monster.col), "怪");
  EXPECT_EQ(map_on(con).count("怪"), 1);
  for (const Pos& spike : GetParam().spikes) {
    EXPECT_EQ(map_on(con).at(spike.row, spike.col), "刺") << spike;
  }
  EXPECT_EQ(map_on(con).count("刺"), static_cast<int>(GetParam().spikes.size()));
}

// Each spike lies under the monster when it is laid; the fifth jump lands on
// the spike at (0, 3) again, and the monster is drawn over it.
INSTANTIATE_TEST_SUITE_P(Case6, Case6MonsterTest,
                         ::testing::Values(MonsterCase{0, {6, 9}, {}}, MonsterCase{1, {4, 7}, {}},
                                           MonsterCase{2, {2, 5}, {{4, 7}}},
                                           MonsterCase{3, {0, 3}, {{4, 7}, {2, 5}}},
                                           MonsterCase{4, {2, 1}, {{4, 7}, {2, 5}, {0, 3}}},
                                           MonsterCase{5, {0, 3}, {{4, 7}, {2, 5}, {2, 1}}}));

TEST_F(Case6Test, NormalTheMonsterLandsOnThePlayerAndItsSpikeSendsItBack) {
  // The player waits at (2, 1); the monster lands there and lays its spike
  // under both. The monster is drawn over the spike and the player.
  ASSERT_FALSE(play(kNormal, "S..."));
  EXPECT_EQ(con.screen(),
            "墙墙墙墙墙墙门墙墙墙墙墙墙墙墙\n"
            "墙                  墙      墙\n"
            "墙怪墙墙墙刺墙墙墙  墙墙墙  墙\n"
            "墙  墙  墙墙墙  墙          墙\n"
            "墙    刺      刺    墙      墙\n"
            "墙墙  墙    墙墙  墙    墙墙墙\n"
            "墙        墙        墙      墙\n"
            "墙  墙  墙      墙墙  墙墙  墙\n"
            "墙    墙  墙  墙墙          墙\n"
            "墙墙墙墙墙墙墙墙墙墙墙墙门墙墙\n"
            "                      墙  墙  \n"
            "                      墙  墙  \n"
            "                      墙墙墙  \n"
            "                              \n"
            "墙墙墙墙墙墙墙墙墙墙墙墙墙墙墙\n" +
                kSpikeEnding.substr(1));
}

TEST_F(Case6Test, HardLaysFourSpikesAroundTheMonsterAndNoneUnderIt) {
  ASSERT_FALSE(play(kHard, " "));
  std::string screen = con.screen();
  EXPECT_EQ(map_on(con).at(4, 7), "怪");
  for (Pos spike : {Pos{5, 7}, Pos{4, 8}, Pos{3, 7}, Pos{4, 6}})
    EXPECT_EQ(map_on(con).at(spike.row, spike.col), "刺");
  EXPECT_EQ(map_on(con).count("刺"), 4);
  ASSERT_FALSE(play(kHard, ".."));
  screen = con.screen();
  EXPECT_EQ(map_on(con).at(2, 5), "怪");
  EXPECT_EQ(map_on(con).at(4, 7), "  ");
  EXPECT_EQ(map_on(con).count("刺"), 8);

  // Standing where the monster lands is safe on hard.
  ASSERT_FALSE(play(kHard, "S..."));
  screen = con.screen();
  EXPECT_EQ(map_on(con).at(2, 1), "怪");
  EXPECT_EQ(map_on(con).count("我"), 0);
  EXPECT_FALSE(shows_spike_line(screen));
}

TEST_F(Case6Test, HardSpikesAboveTheTopRowAreNotLaid) {
  // The monster jumps from (2, 1) to (0, 3): its spikes left, right and
  // below are laid, the one above the grid is not (nothing else changes, the
  // bottom wall least of all). Its jump to (2, 1) spiked the start, where the
  // player steps with W.
  ASSERT_FALSE(play(kHard, "S...W"));
  EXPECT_EQ(con.screen(),
            "墙墙刺怪刺墙门墙墙墙墙墙墙墙墙\n"
            "墙刺  刺  刺        墙      墙\n"
            "刺墙刺墙刺  刺墙墙  墙墙墙  墙\n"
            "墙刺墙刺墙刺墙刺墙          墙\n"
            "墙  刺  刺  刺  刺  墙      墙\n"
            "墙墙  刺    墙刺  墙    墙墙墙\n"
            "墙        墙        墙      墙\n"
            "墙  墙  墙      墙墙  墙墙  墙\n"
            "墙    墙  墙  墙墙          墙\n"
            "墙墙墙墙墙墙墙墙墙墙墙墙门墙墙\n"
            "                      墙  墙  \n"
            "                      墙  墙  \n"
            "                      墙墙墙  \n"
            "                              \n"
            "墙墙墙墙墙墙墙墙墙墙墙墙墙墙墙\n" +
                kSpikeEnding.substr(1));
}

TEST_F(Case6Test, HardASpikeOnTheStartIsClearedWhenThePlayerIsSentBack) {
  // Sent back onto the spike at (1, 1), the player would meet it again at
  // every turn, none of which polls Ctrl+Z. The start is cleared instead:
  // the next turn is an ordinary one, and Ctrl+Z leaves.
  ASSERT_FALSE(play(kHard, "S...W."));
  const std::string screen = con.screen();
  EXPECT_EQ(map_on(con).player(), (Pos{1, 1}));
  EXPECT_FALSE(shows_spike_line(screen));
  EXPECT_EQ(map_on(con).at(0, 3), "怪");
  ASSERT_TRUE(play(kHard, "S...W^Z^Z"));
  EXPECT_EQ(con.waits_left(), 0);
  EXPECT_EQ(cs[1], 5);
  EXPECT_EQ(saved(), "");
}

TEST_F(Case6Test, AMonsterInColumnFifteenSpikesTheFirstCellOfTheNextRow) {
  // On the long way the monster jumps to (8, 15): past the right-hand edge,
  // so it is not drawn, and its spike lands on (9, 0).
  std::vector<std::string> waits = turns(kLongWay);
  waits.resize(21);
  ASSERT_FALSE(play(kNormal, waits));
  const std::string screen = con.screen();
  EXPECT_EQ(map_on(con).player(), (Pos{7, 13}));
  EXPECT_EQ(map_on(con).count("怪"), 0);
  EXPECT_EQ(map_on(con).at(9, 0), "刺");
}

struct MapChangeCase {
  int difficulty;
  std::string_view keys;  // to (6, 13), then S
  Pos after;
  std::string_view way_down;   // (7, 13)
  std::string_view row_eight;  // (8, 7) and (8, 8)
};

void PrintTo(const MapChangeCase& change, std::ostream* os) {
  *os << change.difficulty << " " << change.keys;
}

class Case6MapChangeTest : public Case6Test, public ::testing::WithParamInterface<MapChangeCase> {};

TEST_P(Case6MapChangeTest, StandingOnSixThirteen) {
  ASSERT_FALSE(play(GetParam().difficulty, GetParam().keys));
  const std::string screen = con.screen();
  EXPECT_EQ(map_on(con).player(), GetParam().after);
  EXPECT_EQ(map_on(con).at(7, 13), GetParam().way_down);
  EXPECT_EQ(map_on(con).at(8, 7), GetParam().row_eight);
  EXPECT_EQ(map_on(con).at(8, 8), GetParam().row_eight);
}

// On easy the way down closes and the false walls of row 8 show as floor.
INSTANTIATE_TEST_SUITE_P(
    Case6, Case6MapChangeTest,
    ::testing::Values(MapChangeCase{kEasy, "SSSDDDDDDDDWDDSSSDDS", {6, 13}, "墙", "  "},
                      MapChangeCase{kNormal, "DDD[DW]DDDS", {7, 13}, "我", "墙"}));

struct BounceCase {
  std::string_view keys;  // on easy, into row 7
  Pos after;
};

void PrintTo(const BounceCase& bounce, std::ostream* os) { *os << bounce.keys; }

class Case6BounceTest : public Case6Test, public ::testing::WithParamInterface<BounceCase> {};

TEST_P(Case6BounceTest, RowSevenThrowsThePlayerBackAndCloses) {
  ASSERT_FALSE(play(kEasy, GetParam().keys));
  std::string screen = con.screen();
  EXPECT_EQ(map_on(con).player(), GetParam().after);
  EXPECT_EQ(map_on(con).at(7, 5), "墙");
  EXPECT_EQ(map_on(con).at(7, 6), "墙");
  EXPECT_EQ(map_on(con).at(7, 7), "墙");
  EXPECT_NE(map_on(con).at(6, 5), "墙");
  // Closed for good: S no longer goes down.
  std::vector<std::string> waits = turns(GetParam().keys);
  waits.emplace_back("S");
  ASSERT_FALSE(play(kEasy, waits));
  EXPECT_EQ(map_on(con).player(), GetParam().after);
}

INSTANTIATE_TEST_SUITE_P(
    Case6, Case6BounceTest,
    ::testing::Values(BounceCase{"SSS[DS]S[DS]SDDW", {6, 5}},  // (7, 5) from below
                      BounceCase{"SSSDDDDDDDSSAAS", {6, 6}}, BounceCase{"SSSDDDDDDDSSAS", {6, 7}}));

struct LiftWallCase {
  std::string_view keys;  // on easy, to a cell beside the lift's door, then S
  Pos at;
};

void PrintTo(const LiftWallCase& beside, std::ostream* os) { *os << beside.keys; }

class Case6LiftWallTest : public Case6Test, public ::testing::WithParamInterface<LiftWallCase> {};

TEST_P(Case6LiftWallTest, TheCageRefusesAStepDown) {
  ASSERT_FALSE(play(kEasy, GetParam().keys));
  EXPECT_EQ(map_on(con).player(), GetParam().at);
  EXPECT_EQ(cs[1], 5);
}

INSTANTIATE_TEST_SUITE_P(Case6, Case6LiftWallTest,
                         ::testing::Values(LiftWallCase{"SSS[DS]S[DS]SDDDDDDDDS", {8, 11}},
                                           LiftWallCase{"SSSDDDDDDDDWDDSSSD[DS]SS", {8, 13}}));
}  // namespace
}  // namespace vqz::level_test
