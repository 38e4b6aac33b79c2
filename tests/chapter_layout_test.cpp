// The seven levels in windows of their own size: each turn's screen is a
// layout that must be seen whole, so it needs exactly the columns of its
// widest line and the rows of its hint lines and map, and a smaller window
// shows the too-small notice instead, with no key acting under it.
#include "game/state.h"
#include "level_fixture.h"
#include "levels/case1.h"
#include "levels/case2.h"
#include "levels/case3.h"
#include "levels/case4.h"
#include "levels/case5.h"
#include "levels/case6.h"
#include "levels/case7.h"

namespace vqz::level_test {
namespace {

struct LayoutCase {
  const char* name;
  void (*level)(Console&, World&);
  int number;
  bool gun;          // the energy gun bought
  const char* keys;  // turns played before the screen looked at
  WindowSize size;   // what the screen needs
  const char* first_row;
  const char* last_row;
  const char* at_80x24;  // the notice in the most common window; "" when it fits
};
void PrintTo(const LayoutCase& tc, std::ostream* os) { *os << tc.name; }

class ChapterLayout : public LevelTest, public ::testing::WithParamInterface<LayoutCase> {
 protected:
  // The level in progress on normal with stories off, played on a window of
  // `played_on`; after the script's turns the window turns to `seen_on`.
  ScriptedConsole play(WindowSize played_on, WindowSize seen_on) {
    const LayoutCase& tc = GetParam();
    reset_state();
    cs[1] = tc.number - 1;
    c[1] = kNormal;
    c[2] = 1;
    shop[0] = tc.gun ? 1 : 0;
    ScriptedConsole game(played_on);
    game.press(turns(tc.keys)).resize(seen_on);
    EXPECT_FALSE(run(tc.level, game, world));
    return game;
  }
};

TEST_P(ChapterLayout, NeedsItsOwnSizeAndShowsTheNoticeInSmallerWindows) {
  const LayoutCase& tc = GetParam();
  ScriptedConsole whole = play(tc.size, tc.size);
  EXPECT_FALSE(whole.covered());
  EXPECT_EQ(whole.row_text(0), tc.first_row);
  EXPECT_EQ(whole.row_text(tc.size.rows - 1), tc.last_row);

  // One column or one row less, and the screen cannot be seen whole.
  EXPECT_TRUE(play(tc.size, {tc.size.cols - 1, tc.size.rows}).covered());
  EXPECT_TRUE(play(tc.size, {tc.size.cols, tc.size.rows - 1}).covered());

  ScriptedConsole common = play(tc.size, {80, 24});
  EXPECT_EQ(common.covered(), *tc.at_80x24 != '\0');
  EXPECT_EQ(common.row_text(0), common.covered() ? tc.at_80x24 : tc.first_row);
}

// Level 7's screen grows as it is played: the boss's rule once it wakes,
// and the long line of the yellow bullet once the gun is emptied by it.
constexpr const char* kToRow17 = "SSSDDDSDDDDSDSSDSDSDDSDSDSSDDDDDSSDSSS";    // wakes the boss
constexpr const char* kToYellow = "SSSDDDSDDDDSDSSDSDSDDSDSDSSDDDDWDSDSDSD";  // (13, 18)
constexpr const char* kYellowToBoss =
    "SSSDDDSDDDDSDSSDSDSDDSDSDSSDDDDWDSDSDSDSDSDDDDDSSS";  // (18, 24)
constexpr const char* kFog30 = "????????????????????????????????????????????????????????????";

INSTANTIATE_TEST_SUITE_P(
    Levels, ChapterLayout,
    ::testing::Values(
        LayoutCase{"Level1",
                   case1,
                   1,
                   false,
                   "",
                   {36, 12},
                   "尝试着使用W,A,S,D控制角色进入大门吧!",
                   "墙墙墙墙墙墙墙墙墙墙",
                   ""},
        LayoutCase{"Level2",
                   case2,
                   2,
                   false,
                   "",
                   {24, 14},
                   "任务1:不要向左走!",
                   "墙墙墙墙墙墙墙墙墙墙墙墙",
                   ""},
        LayoutCase{"Level3",
                   case3,
                   3,
                   false,
                   "",
                   {44, 14},
                   "你在起点处发现一张纸条:你只有1次机会输入密码",
                   "墙墙墙墙墙墙墙墙墙墙墙墙",
                   ""},
        LayoutCase{
            "Level4", case4, 4, false, "", {30, 16}, "", "刺刺刺刺刺刺刺刺刺刺刺刺刺刺刺", ""},
        LayoutCase{"Level5",
                   case5,
                   5,
                   false,
                   "",
                   {60, 10},
                   "墙墙墙??????????????????????????????????????????????????????",
                   kFog30,
                   ""},
        LayoutCase{"Level5WithTheGun",
                   case5,
                   5,
                   true,
                   "",
                   {67, 11},
                   "看来你也不是第一次玩了,既然你已经买下了枪械,就快去和怪物决一死战吧!",
                   kFog30,
                   ""},
        LayoutCase{"Level6",
                   case6,
                   6,
                   false,
                   "",
                   {30, 15},
                   "墙墙墙墙墙墙门墙墙墙墙墙墙墙墙",
                   "墙墙墙墙墙墙墙墙墙墙墙墙墙墙墙",
                   ""},
        LayoutCase{"Level7",
                   case7,
                   7,
                   true,
                   "",
                   {60, 28},
                   "剩余弹药:0",
                   kFog30,
                   "窗口太小,请调整到至少 60×28"},
        LayoutCase{"Level7BossAwake",
                   case7,
                   7,
                   true,
                   kToRow17,
                   {60, 29},
                   "剩余弹药:0",
                   "墙墙墙墙墙墙墙墙墙墙墙墙墙墙墙墙墙墙墙墙墙墙墙墙墙墙墙墙墙墙",
                   "窗口太小,请调整到至少 60×29"},
        LayoutCase{"Level7YellowBullet",
                   case7,
                   7,
                   true,
                   kToYellow,
                   {71, 28},
                   "剩余弹药:-2147483646",
                   kFog30,
                   "窗口太小,请调整到至少 71×28"},
        LayoutCase{"Level7YellowBulletBossAwake",
                   case7,
                   7,
                   true,
                   kYellowToBoss,
                   {71, 29},
                   "剩余弹药:-2147483646",
                   "刺刺刺刺刺刺墙墙墙墙墙墙墙墙墙墙墙墙墙墙墙墙墙墙墙墙墙墙墙墙",
                   "窗口太小,请调整到至少 71×29"}),
    [](const auto& info) { return std::string(info.param.name); });

using ChapterNotice = LevelTest;

// Under the notice the keys pressed are dropped, however many, and once the
// window is large enough the next key plays the turn: S, one step down from
// the start. Had a move acted, the player would stand elsewhere; had Ctrl+Z,
// the level would be left; had a fire chord, the gun would have fired.
TEST_F(ChapterNotice, KeysUnderItAreDroppedUntilTheWindowIsLargeEnough) {
  struct Case {
    const char* name;
    std::vector<std::string> under;
  } cases[] = {
      {"two moves", {"S", "S"}},
      {"moves, chords and the way out", {"D", "[DS]", "^D", "W", "^Z", "S", "A", "^"}},
  };
  for (const Case& tc : cases) {
    SCOPED_TRACE(tc.name);
    reset_state();
    cs[1] = 6;
    c[1] = kNormal;
    c[2] = 1;
    shop[0] = 1;
    ScriptedConsole game(WindowSize{80, 24});
    game.press(tc.under).resize({60, 28}).press({"S"});
    EXPECT_FALSE(run(case7, game, world));
    EXPECT_EQ(game.dropped(), static_cast<int>(tc.under.size()));
    EXPECT_FALSE(game.covered());
    EXPECT_EQ(Grid(game, {25, 30}).player(), (Pos{2, 1}));
  }
}

}  // namespace
}  // namespace vqz::level_test
