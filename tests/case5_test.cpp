// Level 5: the dark maze, its monster and the energy gun, on each difficulty.
#include "levels/case5.h"

#include <algorithm>

#include "level_fixture.h"
#include "levels/level_select.h"
#include "routes.h"

namespace vqz::level_test {
namespace {

// Ways through the maze, one key a turn.
constexpr std::string_view kToColumn10 = "DDDDDDSSDSDD";  // (1, 1) to (4, 10), above the monster
constexpr std::string_view kWake = "S";                   // onto (5, 10): the monster wakes
using routes::level5::kFlashlightToKey;                   // (8, 1) to (1, 10)
using routes::level5::kKeyToDoor;                         // (1, 10) round to (3, 28) and up
using routes::level5::kToFlashlight;                      // down column 1, through the false wall
constexpr std::string_view kToTrap = "SSSDDSSDSSA";       // (1, 1) to (8, 3), from the east
constexpr std::string_view kTrapToFlashlight =
    "DWWAAASS";  // (8, 3) round by the false wall to (8, 1)
// Chased, from (5, 10) with the monster just awake at (8, 10): the player
// ends on (8, 10), the monster on (8, 12), the wall (8, 11) between them.
constexpr std::string_view kWallBetween = "DSSDS";
// Chased from (5, 10): the player leads the monster east, by row 5 and then
// row 2, to (3, 28), the monster on (4, 28) below.
constexpr std::string_view kMonsterBelowDoor = "DSDSDWDDDDDDDWWDWDDDDSDDSDSDD";

constexpr std::string_view kDoorStory =
    "在你的不懈努力下,终于找到了这个矩阵的出口 "
    "你赶紧推开大门,耀眼的阳光瞬间穿透了整个矩阵 你赶紧大步迈了出去...";
constexpr std::string_view kGunStory =
    "你用能量弹枪发射的能量光束炸毁了整个矩阵,怪物也随之被打飞 "
    "恭喜该名二周目玩家获得成就:['钞'能力的力量!] 已对玩家发送金币奖励";
constexpr std::string_view kCaughtStory = "你被怪物抓住了 过关失败";
constexpr std::string_view kMonsterLine = "你发现了一只怪物,怪物也发现了你...";
constexpr std::string_view kFlashlightLine =
    "你拾取了道具:手电筒x1,你可以看到更大范围内的物品了...";
constexpr std::string_view kKeyLines = "你拾取了道具:钥匙x1\n快去寻找通关的大门吧!";
constexpr std::string_view kGunLine =
    "看来你也不是第一次玩了,既然你已经买下了枪械,就快去和怪物决一死战吧!";
constexpr std::string_view kAchievementLine = "恭喜解锁成就:[极限拉扯I]";

// The hard way out, from (5, 10) with the monster just awake: east by rows 3
// and 4, then along row 2, where the monster breaks the walls, to (2, 27) beside the broken wall
// below the door; D and W held together then take the player to (2, 28) and
// on to the door in one turn, ahead of the monster.
const std::vector<std::string> kHardWay = turns(
    {"DDW", "[DW]", "D", "[DS]", "D", "[DW]", "[DW]", "[DW]", "D", "[DS]", "DDSDDSDDSDD", "[DW]"});

std::string repeat(std::string_view text, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += text;
  return out;
}
std::string fog(int cells) { return repeat("??", cells); }

std::vector<std::string> lines_of(const std::string& screen) {
  std::vector<std::string> lines;
  std::istringstream in(screen);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

constexpr MapSize kMap{10, 30};

// A turn's screen ends with the grid: its last ten rows.
Grid grid_of(const ScriptedConsole::Picture& shown) { return Grid(shown, kMap); }
// The lines above the grid.
std::string header_of(const std::string& screen) {
  std::vector<std::string> lines = lines_of(screen);
  std::string header;
  for (std::size_t i = 0; i + 10 < lines.size(); ++i) header += lines[i] + "\n";
  return header;
}
std::string at(const ScriptedConsole::Picture& shown, int row, int col) {
  return grid_of(shown).at(row, col);
}
std::vector<Pos> all_of(const ScriptedConsole::Picture& shown, std::string_view glyph) {
  return grid_of(shown).all(glyph);
}
Pos one_of(const ScriptedConsole::Picture& shown, std::string_view glyph) {
  std::vector<Pos> found = all_of(shown, glyph);
  return found.size() == 1 ? found[0] : Pos{-1, -1};
}
Pos player(const ScriptedConsole::Picture& shown) { return one_of(shown, "我"); }
Pos monster(const ScriptedConsole::Picture& shown) { return one_of(shown, "怪"); }

// The cells drawn, not fogged, are exactly rows top..bottom, columns
// left..right, on a grid drawn whole.
::testing::AssertionResult window_is(const ScriptedConsole::Picture& shown, int top, int bottom,
                                     int left, int right) {
  Grid grid = grid_of(shown);
  if (!grid.shown()) return ::testing::AssertionFailure() << "no grid of ten rows";
  for (int r = 0; r < 10; ++r) {
    if (grid.columns(r) != 60)
      return ::testing::AssertionFailure()
             << "row " << r << " has " << grid.columns(r) << " columns";
    for (int c = 0; c < 30; ++c) {
      bool inside = r >= top && r <= bottom && c >= left && c <= right;
      if (inside == (grid.at(r, c) == "??")) {
        return ::testing::AssertionFailure() << "(" << r << ", " << c << ") is " << grid.at(r, c);
      }
    }
  }
  return ::testing::AssertionSuccess();
}

class Case5Test : public LevelTest {
 protected:
  void SetUp() override {
    LevelTest::SetUp();
    cs[1] = 4;
    coin = 40;
    c[2] = 1;
  }

  bool play(int difficulty, const std::vector<std::string>& waits) {
    return play_level(case5, difficulty, waits);
  }
  bool play(int difficulty, std::initializer_list<std::string_view> parts) {
    return play(difficulty, turns(parts));
  }
  std::string screen() const { return con.screen(); }
};

std::vector<std::string> operator+(std::vector<std::string> a, const std::vector<std::string>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

TEST_F(Case5Test, IntroWhileInProgressWithStoriesOn) {
  c[2] = 0;
  ASSERT_FALSE(play(kNormal, {}));
  EXPECT_EQ(screen(), played("你来到了一个黑暗的空间,你根本看不清前面有什么东西, "
                             "回去的路也被阻断了,你只能在黑暗中继续探索 "
                             "你只能看到以自己为中心一定范围内的路况 你只能尽可能快地离开了...") +
                          "\n按任意键继续游戏\n");
  ASSERT_FALSE(play(kNormal, {"."}));
  EXPECT_EQ(player(con.picture()), (Pos{1, 1}));

  // A passed level never shows it.
  cs[1] = 5;
  ASSERT_FALSE(play(kNormal, {}));
  EXPECT_EQ(con.screens().size(), 3u);  // the console's first, the entry's clear, the first turn
  EXPECT_EQ(player(con.picture()), (Pos{1, 1}));
}

TEST_F(Case5Test, FirstScreenShowsOnlyTheBlockAroundTheStart) {
  ASSERT_FALSE(play(kEasy, {}));
  std::string expected =
      "墙墙墙" + fog(27) + "\n" + "墙我  " + fog(27) + "\n" + "墙  墙" + fog(27) + "\n";
  for (int r = 3; r < 10; ++r) expected += fog(30) + "\n";
  EXPECT_EQ(screen(), expected);
  Grid grid(con, kMap);
  EXPECT_EQ(grid.color(0, 3), kGrey);         // ??
  EXPECT_EQ(grid.color(0, 0), kBrightGreen);  // 墙
  EXPECT_EQ(grid.color(1, 1), kPlain);        // 我
  // No colour reset before the key wait: the last fog cell's grey stays.
  EXPECT_EQ(con.color(), kGrey);
}

TEST_F(Case5Test, ReturningPlayerLineEveryTurnOnceTheGunIsBought) {
  shop[0] = 1;
  ASSERT_FALSE(play(kNormal, {"DD"}));
  // Screens 0 and 1 are the console's first and the entry's clear.
  for (std::size_t i = 2; i < con.screens().size(); ++i) {
    EXPECT_EQ(header_of(con.screens()[i]), std::string(kGunLine) + "\n") << i;
  }
  EXPECT_EQ(con.color_of(kGunLine), kBrightCyan);
  shop[0] = 0;
  ASSERT_FALSE(play(kNormal, {"DD"}));
  EXPECT_EQ(header_of(screen()), "");
}

TEST_F(Case5Test, FlashlightWidensTheViewAndPlacesTheKey) {
  // Easy: down column 1; the false wall at (7, 1) looks like a wall.
  ASSERT_FALSE(play(kEasy, {"SSSSS"}));
  EXPECT_EQ(at(con.picture(), 7, 1), "墙");
  EXPECT_EQ(player(con.picture()), (Pos{6, 1}));
  ASSERT_FALSE(play(kEasy, {"SSSSSS"}));
  EXPECT_EQ(player(con.picture()), (Pos{7, 1}));
  EXPECT_EQ(at(con.picture(), 8, 1), "电");
  EXPECT_EQ(Grid(con, kMap).color(8, 1), kBrightRed);  // 电
  EXPECT_TRUE(window_is(con.picture(), 6, 8, 0, 2));

  // Taking it: the next drawing shows a 7 × 7 window and the flashlight line.
  ASSERT_FALSE(play(kEasy, {kToFlashlight}));
  EXPECT_EQ(header_of(screen()), std::string(kFlashlightLine) + "\n");
  EXPECT_EQ(con.screen_spans().front().color, kBrightMagenta);
  EXPECT_TRUE(window_is(con.picture(), 5, 9, 0, 4));

  // The key now lies at (1, 10).
  ASSERT_FALSE(play(kEasy, {kToFlashlight, kFlashlightToKey.substr(0, 13)}));
  EXPECT_EQ(player(con.picture()), (Pos{1, 7}));
  EXPECT_EQ(at(con.picture(), 1, 10), "钥");
  EXPECT_EQ(Grid(con, kMap).color(1, 10), kYellow);  // 钥
  EXPECT_TRUE(window_is(con.picture(), 0, 4, 4, 10));

  // Taking the key: the key lines in yellow from the next turn on, and the
  // view stays at 7 × 7.
  ASSERT_FALSE(play(kEasy, {kToFlashlight, kFlashlightToKey}));
  EXPECT_EQ(header_of(screen()), std::string(kKeyLines) + "\n");
  EXPECT_EQ(con.screen_spans().front().color, kYellow);
  EXPECT_TRUE(window_is(con.picture(), 0, 4, 7, 13));
  ASSERT_FALSE(play(kEasy, {kToFlashlight, kFlashlightToKey, "AAA"}));
  EXPECT_EQ(header_of(screen()), std::string(kKeyLines) + "\n");
  EXPECT_EQ(at(con.picture(), 1, 10), "  ");
}

TEST_F(Case5Test, KeyOpensTheWallBelowTheDoorOnEasyAndNormal) {
  // (2, 28) seen from (3, 26): the key has opened the wall below the door.
  std::string_view to_26 = kKeyToDoor.substr(0, kKeyToDoor.size() - 4);
  for (int difficulty : {kEasy, kNormal}) {
    SCOPED_TRACE(difficulty);
    ASSERT_FALSE(play(difficulty, {kToFlashlight, kFlashlightToKey, to_26}));
    EXPECT_EQ(player(con.picture()), (Pos{3, 26}));
    EXPECT_EQ(at(con.picture(), 2, 28), "  ");
    EXPECT_EQ(at(con.picture(), 1, 28), "门");
    EXPECT_EQ(Grid(con, kMap).color(1, 28), kBrightBlue);  // 门
  }
  // Without the key it stands: the same way from (4, 10), no flashlight, to
  // (3, 27).
  ASSERT_FALSE(play(kEasy, {kToColumn10, to_26.substr(9), "D"}));
  EXPECT_EQ(player(con.picture()), (Pos{3, 27}));
  EXPECT_EQ(at(con.picture(), 2, 28), "墙");
}

TEST_F(Case5Test, NormalTrapClosesThePassageBackToTheFlashlight) {
  // Normal: (8, 3) turns (8, 2) into a wall; A there no longer moves.
  ASSERT_FALSE(play(kNormal, {kToTrap}));
  EXPECT_EQ(player(con.picture()), (Pos{8, 3}));
  EXPECT_EQ(at(con.picture(), 8, 2), "墙");
  ASSERT_FALSE(play(kNormal, {kToTrap, "A"}));
  EXPECT_EQ(player(con.picture()), (Pos{8, 3}));
  // The false wall is then the way to the flashlight.
  ASSERT_FALSE(play(kNormal, {kToTrap, "A", kTrapToFlashlight}));
  EXPECT_EQ(header_of(screen()), std::string(kFlashlightLine) + "\n");
  EXPECT_EQ(player(con.picture()), (Pos{8, 1}));
  EXPECT_EQ(at(con.picture(), 8, 2), "墙");

  // Easy and hard have no trap.
  for (int difficulty : {kEasy, kHard}) {
    SCOPED_TRACE(difficulty);
    ASSERT_FALSE(play(difficulty, {kToTrap, "A"}));
    EXPECT_EQ(player(con.picture()), (Pos{8, 2}));
  }
}

TEST_F(Case5Test, HardHasNoFlashlightAndTheKeyInTheWakeUpZone) {
  ASSERT_FALSE(play(kHard, {"SSSSSS"}));
  EXPECT_EQ(at(con.picture(), 8, 1), "  ");
  ASSERT_FALSE(play(kHard, {kToFlashlight}));
  EXPECT_EQ(header_of(screen()), "");
  EXPECT_TRUE(window_is(con.picture(), 7, 9, 0, 2));
  ASSERT_FALSE(play(kHard, {kToColumn10}));
  EXPECT_EQ(at(con.picture(), 5, 10), "钥");
  // Taking the key wakes the monster: its line comes first, the view is
  // 11 × 11, and the key opened nothing.
  ASSERT_FALSE(play(kHard, {kToColumn10, kWake}));
  EXPECT_EQ(header_of(screen()), std::string(kMonsterLine) + "\n");
  EXPECT_TRUE(window_is(con.picture(), 0, 9, 5, 15));
  ASSERT_FALSE(play(kHard, {kToColumn10, kWake, kMonsterBelowDoor.substr(0, 22)}));
  EXPECT_EQ(player(con.picture()), (Pos{2, 23}));
  EXPECT_EQ(at(con.picture(), 2, 28), "墙");
}

TEST_F(Case5Test, WakeUpZoneIsColumn10FromRow5Down) {
  // (4, 10) is outside the zone: the monster sleeps on.
  ASSERT_FALSE(play(kEasy, {kToColumn10, "W"}));
  EXPECT_EQ(player(con.picture()), (Pos{3, 10}));
  EXPECT_EQ(header_of(screen()), "");
  ASSERT_FALSE(play(kEasy, {kToColumn10, "."}));
  EXPECT_EQ(header_of(screen()), "");
  // (5, 10) wakes it: the next turn shows the monster line and an 11 × 11
  // window, the monster still on (8, 10); it moves from then on.
  ASSERT_FALSE(play(kEasy, {kToColumn10, kWake}));
  EXPECT_EQ(header_of(screen()), std::string(kMonsterLine) + "\n");
  EXPECT_EQ(con.screen_spans().front().color, kBrightMagenta);
  EXPECT_TRUE(window_is(con.picture(), 0, 9, 5, 15));
  EXPECT_EQ(monster(con.picture()), (Pos{8, 10}));
  EXPECT_EQ(Grid(con, kMap).color(8, 10), kPlain);  // 怪
  ASSERT_FALSE(play(kEasy, {kToColumn10, kWake, "."}));
  EXPECT_EQ(monster(con.picture()), (Pos{6, 10}));
  // It went straight up and left floor behind.
  EXPECT_EQ(at(con.picture(), 7, 10), "  ");
  EXPECT_EQ(at(con.picture(), 8, 10), "  ");
}

// The monster's moves: two cells a turn, rows first, through walls, the
// cells it passes left as floor; it lands on the wall (6, 11)'s far side.
TEST_F(Case5Test, MonsterGoesThroughWallsRowsFirst) {
  ASSERT_FALSE(play(kEasy, {kToColumn10, kWake, "DS"}));
  // The player (6, 10) is on the monster's row: it turned right, through
  // the wall (6, 11), onto (6, 12).
  EXPECT_EQ(player(con.picture()), (Pos{6, 10}));
  EXPECT_EQ(monster(con.picture()), (Pos{6, 12}));
  EXPECT_EQ(at(con.picture(), 6, 11), "  ");
  // A player who steps onto the monster is not caught; it goes on to the
  // right from there, through the wall (4, 11).
  ASSERT_FALSE(play(kEasy, {kToColumn10, kWake, "WAD"}));
  EXPECT_EQ(player(con.picture()), (Pos{4, 10}));
  EXPECT_EQ(monster(con.picture()), (Pos{4, 12}));
  EXPECT_EQ(at(con.picture(), 4, 11), "  ");
}

TEST_F(Case5Test, LeavingWithCtrlZAndComingBackStartsAfresh) {
  ASSERT_TRUE(play(kEasy, {kToColumn10, kWake, "DS", "[^Z]"}));
  EXPECT_EQ(con.waits_left(), 0);
  EXPECT_EQ(cs[1], 4);
  EXPECT_EQ(saved(), "");
  ASSERT_FALSE(play(kEasy, {kToColumn10}));
  EXPECT_EQ(header_of(screen()), "");
  EXPECT_EQ(at(con.picture(), 5, 10), "  ");
  ASSERT_FALSE(play(kEasy, {kToColumn10, kWake}));
  EXPECT_EQ(monster(con.picture()), (Pos{8, 10}));
  EXPECT_EQ(at(con.picture(), 6, 11), "墙");
  EXPECT_EQ(at(con.picture(), 8, 1), "??");
  ASSERT_FALSE(play(kEasy, {"SSSSSS"}));
  EXPECT_EQ(at(con.picture(), 8, 1), "电");
}

struct Walkthrough {
  const char* name;
  int difficulty;
  std::vector<std::string> waits;  // to the door
  std::string ending;              // the last screen
  int ac1;                         // the second achievement afterwards
  std::string code;                // the save file afterwards
};
void PrintTo(const Walkthrough& tc, std::ostream* os) { *os << tc.name; }

class Case5Walkthrough : public Case5Test, public ::testing::WithParamInterface<Walkthrough> {};

TEST_P(Case5Walkthrough, DoorWinIsTheFirstWin) {
  const Walkthrough& tc = GetParam();
  EXPECT_TRUE(play(tc.difficulty, tc.waits + turns({"."})));
  EXPECT_EQ(con.waits_left(), 0);
  EXPECT_EQ(screen(), tc.ending);
  EXPECT_EQ(con.color_of("恭喜获得:[金币]x10"), kYellow);
  EXPECT_EQ(cs[1], 5);
  EXPECT_EQ(coin, 50);
  EXPECT_EQ(ac[0], 0);
  EXPECT_EQ(ac[1], tc.ac1);
  EXPECT_EQ(ac[2], 0);
  EXPECT_EQ(saved(), tc.code);

  // A second win of the passed level awards nothing and saves nothing.
  ac[1] = 0;
  world.saved.clear();
  EXPECT_TRUE(play(tc.difficulty, tc.waits + turns({"."})));
  EXPECT_EQ(cs[1], 5);
  EXPECT_EQ(coin, 50);
  EXPECT_EQ(saved(), "");
  EXPECT_EQ(contains(screen(), "恭喜获得"), false);
}

INSTANTIATE_TEST_SUITE_P(
    Case5, Case5Walkthrough,
    ::testing::Values(
        // Easy: flashlight through the false wall, the key, the opened wall.
        Walkthrough{"Easy", kEasy, turns({kToFlashlight, kFlashlightToKey, kKeyToDoor}),
                    played(kDoorStory) + "\n恭喜获得:[金币]x10\n", 0, "2e00"},
        // Normal: the trap first, then round by the false wall.
        Walkthrough{"Normal", kNormal,
                    turns({kToTrap, "A", kTrapToFlashlight, kFlashlightToKey, kKeyToDoor}),
                    played(kDoorStory) + "\n恭喜获得:[金币]x10\n", 0, "2e00"},
        // Hard: the key wakes the monster, which breaks the way to the door;
        // reaching it chased is the second achievement.
        Walkthrough{
            "Hard", kHard, turns({kToColumn10, kWake}) + kHardWay,
            played(kDoorStory) + "\n" + std::string(kAchievementLine) + "\n\n恭喜获得:[金币]x10\n",
            1, "2e20"}),
    [](const ::testing::TestParamInfo<Walkthrough>& info) { return std::string(info.param.name); });

TEST_F(Case5Test, ReachingTheDoorChasedIsTheSecondAchievement) {
  // Easy, with the flashlight and the key, the monster woken on the way:
  // the hard way works here too.
  std::vector<std::string> chased = turns({kToColumn10, kWake}) + kHardWay + turns({"."});
  EXPECT_TRUE(play(kEasy, chased));
  EXPECT_EQ(screen(),
            played(kDoorStory) + "\n" + std::string(kAchievementLine) + "\n\n恭喜获得:[金币]x10\n");
  EXPECT_EQ(con.color_of(kAchievementLine), kBrightMagenta);
  EXPECT_EQ(ac[1], 1);
  EXPECT_EQ(saved(), "2e20");

  // Already unlocked: no line again.
  cs[1] = 4;
  EXPECT_TRUE(play(kEasy, chased));
  EXPECT_EQ(screen(), played(kDoorStory) + "\n恭喜获得:[金币]x10\n");
  EXPECT_EQ(ac[1], 1);
  EXPECT_EQ(saved(), "me20");
}

TEST_F(Case5Test, CaughtOnEachDifficulty) {
  // Down column 10 into the monster's arms: it comes up two rows onto
  // (6, 10), where the player has just stepped.
  for (int difficulty : {kEasy, kNormal, kHard}) {
    SCOPED_TRACE(difficulty);
    reset_state();
    cs[1] = 4;
    coin = 40;
    c[2] = 1;
    EXPECT_TRUE(play(difficulty, {kToColumn10, kWake, "S."}));
    EXPECT_EQ(con.waits_left(), 0);
    EXPECT_EQ(screen(), played(kCaughtStory) + "\n按下任意键返回首页\n");
    EXPECT_EQ(cs[1], 4);
    EXPECT_EQ(coin, 40);
    EXPECT_EQ(ac[1], 0);
    EXPECT_EQ(saved(), "");
  }
}

std::string blast_screen() { return repeat(repeat("炸", 30) + "\n", 10); }

TEST_F(Case5Test, GunEndingOnEachDifficultyPaysEveryTime) {
  for (int difficulty : {kEasy, kNormal, kHard}) {
    SCOPED_TRACE(difficulty);
    reset_state();
    cs[1] = 4;
    coin = 40;
    c[2] = 1;
    shop[0] = 1;
    // The shot; the next turn draws the blast; its key, a second, the
    // blast screen, a second, the story.
    std::vector<std::string> waits = turns({kToColumn10, kWake, kWallBetween, "[^D]", ".", "."});
    for (int round = 1; round <= 2; ++round) {
      EXPECT_TRUE(play(difficulty, waits));
      EXPECT_EQ(con.waits_left(), 0);
      EXPECT_EQ(screen(), played(kGunStory) + "\n恭喜获得:[金币]x10\n");
      EXPECT_EQ(coin, 40 + 10 * round);
      EXPECT_EQ(ac[2], 1);
      EXPECT_EQ(cs[1], 4);
      EXPECT_EQ(saved(), "");

      std::vector<std::string> shown = con.screens();
      ASSERT_GE(shown.size(), 3u);
      EXPECT_EQ(shown[shown.size() - 2], blast_screen());
      ScriptedConsole::Picture light = con.pictures()[shown.size() - 3];
      EXPECT_EQ(monster(light), (Pos{8, 12}));
      EXPECT_EQ(all_of(light, "光"),
                (std::vector<Pos>{
                    {7, 11}, {7, 12}, {7, 13}, {8, 11}, {8, 13}, {9, 11}, {9, 12}, {9, 13}}));

      // One second before the blast screen, one after, then the story at
      // 30 ms a byte: nothing else sleeps.
      const std::vector<std::int64_t>& sleeps = con.sleeps();
      ASSERT_GE(sleeps.size(), 3u);
      EXPECT_EQ(sleeps[0], 1000);
      EXPECT_EQ(sleeps[1], 1000);
      EXPECT_TRUE(
          std::all_of(sleeps.begin() + 2, sleeps.end(), [](std::int64_t ms) { return ms == 30; }));
      const std::vector<std::int64_t>& waited = con.wait_times();
      ASSERT_GE(waited.size(), 2u);
      EXPECT_EQ(waited[waited.size() - 1] - waited[waited.size() - 2],
                2000 + 30 * static_cast<std::int64_t>(sleeps.size() - 2));
    }
  }
  EXPECT_EQ(con.color_of("炸炸炸"), kBrightCyan);
}

TEST_F(Case5Test, CtrlZAfterTheShotComesTooLateToStopTheBlast) {
  // Ctrl+Z held at the key wait of the turn that shows the blast light: the
  // blast follows the moves before Ctrl+Z is looked at. (Still held, it cuts
  // the story short, as it does any story.)
  shop[0] = 1;
  EXPECT_TRUE(play(kEasy, {kToColumn10, kWake, kWallBetween, "[^D]", "[^Z]", "."}));
  EXPECT_EQ(con.waits_left(), 0);
  std::vector<std::string> shown = con.screens();
  ASSERT_GE(shown.size(), 2u);
  EXPECT_EQ(shown[shown.size() - 2], blast_screen());
  EXPECT_TRUE(contains(screen(), "恭喜获得:[金币]x10\n"));
  EXPECT_EQ(coin, 50);
  EXPECT_EQ(ac[2], 1);
  EXPECT_EQ(cs[1], 4);
  EXPECT_EQ(saved(), "");
}

TEST_F(Case5Test, WithoutTheGunAChordOnlyMoves) {
  // Two cells left of the monster behind free floor: with the gun Ctrl+D
  // fires; without it D steps right, and the monster, on the player's row,
  // comes left past the player onto (6, 10).
  shop[0] = 0;
  ASSERT_FALSE(play(kEasy, {kToColumn10, kWake, "DS", "[^D]"}));
  EXPECT_EQ(player(con.picture()), (Pos{6, 11}));
  EXPECT_EQ(monster(con.picture()), (Pos{6, 10}));
  EXPECT_TRUE(all_of(con.picture(), "光").empty());
  shop[0] = 1;
  ASSERT_FALSE(play(kEasy, {kToColumn10, kWake, "DS", "[^D]"}));
  EXPECT_EQ(player(con.picture()), (Pos{6, 11}));
  EXPECT_EQ(monster(con.picture()), (Pos{6, 12}));
  EXPECT_EQ(all_of(con.picture(), "光").size(), 7u);  // the eighth is under the player
}

struct ShotCase {
  const char* name;
  std::string route;  // from (4, 10), just above the wake-up zone
  std::string_view chord;
  Pos player;   // after the chord's turn
  Pos monster;  // after the chord's turn
  bool fires;
};
void PrintTo(const ShotCase& tc, std::ostream* os) { *os << tc.name; }

class Case5Shot : public Case5Test, public ::testing::WithParamInterface<ShotCase> {};

TEST_P(Case5Shot, ReachesTwoCellsAfterTheStep) {
  const ShotCase& tc = GetParam();
  shop[0] = 1;
  ASSERT_FALSE(play(kEasy, {kToColumn10, tc.route, tc.chord}));
  EXPECT_EQ(player(con.picture()), tc.player);
  EXPECT_EQ(monster(con.picture()), tc.monster);
  std::vector<Pos> light = all_of(con.picture(), "光");
  if (!tc.fires) {
    EXPECT_TRUE(light.empty());
    return;
  }
  // The eight cells around the monster, but the one under the player.
  std::vector<Pos> around;
  for (int dr = -1; dr <= 1; ++dr) {
    for (int dc = -1; dc <= 1; ++dc) {
      Pos p{tc.monster.row + dr, tc.monster.col + dc};
      if ((dr != 0 || dc != 0) && !(p == tc.player)) around.push_back(p);
    }
  }
  EXPECT_EQ(light, around);
  // The blast follows after the next key and a second.
  ASSERT_TRUE(play(kEasy, {kToColumn10, tc.route, tc.chord, ".", "."}));
  EXPECT_EQ(con.sleeps().at(0), 1000);
  EXPECT_EQ(ac[2], 1);
}

INSTANTIATE_TEST_SUITE_P(
    Case5, Case5Shot,
    ::testing::Values(
        // From (5, 10), the monster just awake at (8, 10).
        // Right next to it the step lands on the monster: distance 0.
        ShotCase{"AdjacentRight", "SWA", "[^D]", {4, 10}, {4, 12}, false},
        ShotCase{"AdjacentAbove", "SDD", "[^W]", {4, 10}, {4, 12}, false},
        ShotCase{"AdjacentLeft", "SDSD", "[^A]", {6, 10}, {6, 12}, false},
        // Two away behind free floor: the step brings it to one.
        ShotCase{"TwoAwayFree", "SDS", "[^D]", {6, 11}, {6, 12}, true},
        // A wall between blocks the step and not the shot.
        ShotCase{
            "WallBetweenRight", "S" + std::string(kWallBetween), "[^D]", {8, 10}, {8, 12}, true},
        ShotCase{"WallBetweenLeft", "SDSSDASSWDW", "[^A]", {6, 10}, {6, 8}, true},
        // Three away behind free floor: the step brings it to two.
        ShotCase{"ThreeAwayBelow", "S", "[^S]", {6, 10}, {8, 10}, true},
        // Four away: the step brings it to three, out of reach (the monster,
        // still asleep, wakes as the player reaches (5, 10)).
        ShotCase{"FourAwayBelow", "", "[^S]", {5, 10}, {8, 10}, false},
        ShotCase{"ThreeAwayLeft", "SWWDWDDWDDS", "[^A]", {2, 14}, {2, 12}, true}),
    [](const ::testing::TestParamInfo<ShotCase>& info) { return std::string(info.param.name); });

struct LightCase {
  const char* name;
  std::string_view route;  // from (5, 10), the monster just awake
  std::string_view chord;  // its step is blocked by the border of the band
  Pos monster;
  std::vector<Pos> light;  // the cells of the blast that lie on the grid
};
void PrintTo(const LightCase& tc, std::ostream* os) { *os << tc.name; }

class Case5Light : public Case5Test, public ::testing::WithParamInterface<LightCase> {};

TEST_P(Case5Light, BlastOffTheGridIsLeftOut) {
  const LightCase& tc = GetParam();
  shop[0] = 1;
  ASSERT_FALSE(play(kEasy, {kToColumn10, kWake, tc.route, tc.chord}));
  EXPECT_EQ(monster(con.picture()), tc.monster);
  EXPECT_EQ(all_of(con.picture(), "光"), tc.light);
  ASSERT_TRUE(play(kEasy, {kToColumn10, kWake, tc.route, tc.chord, ".", "."}));
  EXPECT_EQ(screen(), played(kGunStory) + "\n恭喜获得:[金币]x10\n");
}

INSTANTIATE_TEST_SUITE_P(
    Case5, Case5Light,
    ::testing::Values(
        // The monster on the top row, the player below it on (1, 14).
        LightCase{"TopRow", "WWDWDWDD", "[^W]", {0, 14}, {{0, 13}, {0, 15}, {1, 13}, {1, 15}}},
        // The monster in the left column, the player beside it on (4, 1).
        LightCase{
            "LeftColumn", "WASAAAAWAAASAAA", "[^A]", {4, 0}, {{3, 0}, {3, 1}, {5, 0}, {5, 1}}}),
    [](const ::testing::TestParamInfo<LightCase>& info) { return std::string(info.param.name); });

struct StandStill {
  const char* name;
  std::string_view route;  // from (5, 10), the monster just awake
  Pos player;
  std::vector<Pos> monster;  // after each of four still turns
};
void PrintTo(const StandStill& tc, std::ostream* os) { *os << tc.name; }

class Case5Even : public Case5Test, public ::testing::WithParamInterface<StandStill> {};

TEST_P(Case5Even, MonsterNeverLandsOnAnOddRowOrColumn) {
  const StandStill& tc = GetParam();
  ASSERT_FALSE(play(kEasy, {kToColumn10, kWake, tc.route, "...."}));
  std::vector<std::string> shown = con.screens();
  ASSERT_GE(shown.size(), 4u);
  std::vector<Pos> seen;
  std::vector<ScriptedConsole::Picture> pictures = con.pictures();
  for (std::size_t i = shown.size() - 4; i < shown.size(); ++i) {
    EXPECT_EQ(player(pictures[i]), tc.player);
    seen.push_back(monster(pictures[i]));
  }
  EXPECT_EQ(seen, tc.monster);
}

INSTANTIATE_TEST_SUITE_P(
    Case5, Case5Even,
    ::testing::Values(
        // On an odd row it swings between the even rows around the player.
        StandStill{"OddRow", "", {5, 10}, {{6, 10}, {4, 10}, {6, 10}, {4, 10}}},
        // On an odd column, between the even columns around the player.
        StandStill{"OddColumn", "WA", {4, 9}, {{4, 8}, {4, 10}, {4, 8}, {4, 10}}},
        StandStill{"OddColumnEast", "DSD", {6, 11}, {{6, 12}, {6, 10}, {6, 12}, {6, 10}}},
        // Below the door: it breaks (2, 28) and leaves it floor each time.
        StandStill{
            "BelowTheDoor", kMonsterBelowDoor, {3, 28}, {{2, 28}, {4, 28}, {2, 28}, {4, 28}}}),
    [](const ::testing::TestParamInfo<StandStill>& info) { return std::string(info.param.name); });

struct Break {
  const char* name;
  std::string_view route;  // from (5, 10), the monster just awake
  Pos monster;
  Pos cell;
  std::string glyph;  // what the cell shows
};
void PrintTo(const Break& tc, std::ostream* os) { *os << tc.name; }

class Case5Break : public Case5Test, public ::testing::WithParamInterface<Break> {};

TEST_P(Case5Break, MonsterBreaksTheWayToTheDoor) {
  const Break& tc = GetParam();
  ASSERT_FALSE(play(kEasy, {kToColumn10, kWake, tc.route}));
  EXPECT_EQ(monster(con.picture()), tc.monster);
  EXPECT_EQ(at(con.picture(), tc.cell.row, tc.cell.col), tc.glyph);
}

INSTANTIATE_TEST_SUITE_P(
    Case5, Case5Break,
    ::testing::Values(
        // Along row 2 it lands on the wall below the door...
        Break{"LandsBelowTheDoor", "DSDSDWDDDDDDDWWDWDDDDSDDSD", {2, 28}, {2, 28}, "怪"},
        // ...and leaves floor there when it goes on.
        Break{"LeavesFloorBelowTheDoor", "DSDSDWDDDDDDDWWDWDDDDSDDSDS", {4, 28}, {2, 28}, "  "},
        // From (2, 28), with the player in row 1, it goes up through the door.
        Break{"ErasesTheDoor", "DSDSDWDDDDDDDWWDWDDDDSDDSDW", {0, 28}, {1, 28}, "  "}),
    [](const ::testing::TestParamInfo<Break>& info) { return std::string(info.param.name); });

TEST_F(Case5Test, MonsterThatWouldLeaveTheGridTurnsBack) {
  // The player steps onto the monster on (4, 28): the equal-column move
  // would take it to column 30; it goes two columns left instead, through
  // (4, 27), and the border wall stands.
  constexpr std::string_view kOntoTheMonster = "DSDSDWDDDDDDWDDDDWDDSDDWDD.D";
  ASSERT_FALSE(
      play(kEasy, {kToColumn10, kWake, kOntoTheMonster.substr(0, kOntoTheMonster.size() - 1)}));
  EXPECT_EQ(player(con.picture()), (Pos{4, 27}));
  EXPECT_EQ(monster(con.picture()), (Pos{4, 28}));
  ASSERT_FALSE(play(kEasy, {kToColumn10, kWake, kOntoTheMonster}));
  EXPECT_EQ(player(con.picture()), (Pos{4, 28}));
  EXPECT_EQ(monster(con.picture()), (Pos{4, 26}));
  EXPECT_EQ(at(con.picture(), 4, 27), "  ");
  EXPECT_EQ(at(con.picture(), 4, 29), "墙");
  // And the chase goes on: back right onto the player.
  EXPECT_TRUE(play(kEasy, {kToColumn10, kWake, kOntoTheMonster, ".", "."}));
  EXPECT_EQ(screen(), played(kCaughtStory) + "\n按下任意键返回首页\n");
}

TEST_F(Case5Test, LevelSelectKey8OpensIt) {
  con.press({"8"});
  EXPECT_FALSE(run(ch_case1, con, world));
  EXPECT_TRUE(contains(con.transcript(), "新·啾啾迷阵记\n第五关:天黑请闭眼\n当前难度:"));
  EXPECT_EQ(player(con.picture()), (Pos{1, 1}));
  EXPECT_TRUE(window_is(con.picture(), 0, 2, 0, 2));
}

}  // namespace
}  // namespace vqz::level_test
