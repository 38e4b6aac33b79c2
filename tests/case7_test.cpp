// Level 7: the boss in the dark, the rules to break and the ammunition that
// runs over, on each difficulty.
#include "levels/case7.h"

#include <algorithm>
#include <filesystem>

#include "game/savecode.h"
#include "level_fixture.h"
#include "levels/level_select.h"
#include "shell/menu.h"

namespace vqz::level_test {
namespace {

// Routes through the maze, one turn a key ("^A" is Ctrl+A in one turn, "."
// a key nobody polls: the player stands still while the monster moves). The
// monster never lands on the player on any of them.
constexpr std::string_view kToYellow =
    "SSSDDDSDDDDSDSSDSDSDDSDSDSSDDDDWDSDSDSD";                  // (1, 1) to (13, 18)
constexpr std::string_view kYellowAbove = "SDSDDDDDSSS";        // on to (18, 24)
constexpr std::string_view kYellowRight = "SDSDDDDDDSDDSSSSS";  // on to (20, 27)
// From the yellow bullet to the blue one at (7, 5), and back onto the yellow.
constexpr std::string_view kYellowBlueYellow =
    "AWDWASASAAAAWWDWAAAAWDWWDWASAASAWAASSSDDDSDASAASAWDWWDDDSDSDDSDSDSSDSDSDDSDSDSSDDDDWDSDSDSD";
constexpr std::string_view kToRow16 =
    "SSSDDDSDDDDSDSSDSDSDDSDSDSSDDDDDSSDSS";  // (1, 1) to (16, 15)
constexpr std::string_view kToColumn20 =
    "SSSDDDSDDDDSDSSDSDSDDSDSDSSDDDDWDSDSDSSDSSDDD";  // to (16, 20)
constexpr std::string_view kToFlashlight = "SSSS";    // (5, 1)
// To the boss; the last turn Ctrl+W steps from (23, 24) to (22, 24) and shoots up.
constexpr std::string_view kEmptyHanded =
    "SSSDDDSDDDDSDSSDSDSDDSDSDSSDDDDWDSDSDSSDSSDDDDSSSSSSSDDD^W";
// The blue bullets at (7, 5), (11, 9) and (13, 3), then the same shot.
constexpr std::string_view kThreeBlues =
    "SSSSSSDDDDSDSSDSDWDDSDASAAWAASASDSWDWDSDWDWWDWASAASAWDWWDDDSDSDDSDSDSSDSDSDDSDSDSSDDDDWDSDSDSS"
    "DSSDDDDSSSSSSSDDD^W";
// The yellow bullet, back for the blue one at (7, 5), then the same shot.
constexpr std::string_view kBlueThenYellow =
    "SSSDDDSDDDDSDSSDSDSDDSDSDSSDDDDWDSDSDSDAWDWASASAAAAWWDWAAAAWDWWDWASAASAWAASSSDDDSDASAASAWDWWDD"
    "DSDSDDSDSDSSDSDSDDSDSDSSDDDDWDSDSDSSDSSDDDDSSSSSSSDDD^W";

constexpr std::string_view kIntro =
    "你乘坐电梯来到了下一个矩阵 这个矩阵比其他的都大了很多,明显不对劲! 你拿起随身携带的装备 "
    "看来,今天肯定要打一场硬仗了...... 温馨提示:此关为boss关,会融合前面所有关卡的特性,请做好准备";
constexpr std::string_view kRule2Story =
    "你试图违反规则2使用自己的[能量手枪],结果它炸膛了 你被炸回了重生点";
constexpr std::string_view kStruckStory =
    "规则突然变了一个颜色,你被boss一巴掌轰飞了出去 boss趁机瞬移到了地图外面 过关失败";
constexpr std::string_view kSpikeStory = "你被boss召唤的尖刺扎到了 过关失败";
constexpr std::string_view kWinStory =
    "正当你为子弹变成负数而懊恼的时候,你发现因为数据越界,你的子弹数变成了无穷大 "
    "你用尽全力干掉了这个boss,身后的尖刺也追了上来 你赶紧跑进了门里,你掉入了一个大管道内 "
    "这又是哪里?应该怎样才能逃出去呢? 敬请期待:[第二章节:管道追踪]";
constexpr std::string_view kEndOfGame =
    "恭喜通关啾啾迷阵记v1.0.0所有关卡\n更多关卡正在赶来,敬请期待!\n\n按下任意键返回首页";

constexpr std::string_view kRule1 = "规则1:不要捡黄色的子弹!";
constexpr std::string_view kRule2 = "规则2:触发boss前,不要试图使用任何武器!";
constexpr std::string_view kRule3 = "规则3:不要攻击boss!";
constexpr std::string_view kNegative =
    "原来,黄色子弹里装的是退弹器,把你的子弹退成了负数(提示:按Ctrl+Z可以重开)";
constexpr std::string_view kCaught = "你被怪物抓住了";

// The whole grid as it stands before anything has changed, the player at
// (17, 15) and the boss at (20, 24).
constexpr std::string_view kWholeGrid =
    "墙门墙墙墙墙墙墙墙墙墙墙墙墙墙墙墙墙墙墙墙墙墙墙墙墙墙墙墙墙\n"
    "墙  墙      墙      墙      墙      墙      墙      墙  墙墙\n"
    "墙  墙  墙  墙  墙  墙  墙  墙  墙  墙  墙  墙  墙  墙  墙墙\n"
    "墙  墙  墙      墙  墙  墙      墙  墙  墙      墙  墙    墙\n"
    "墙      墙墙墙墙墙  墙  墙墙墙墙墙  墙  墙墙墙墙墙  墙墙  墙\n"
    "墙电墙          墙  墙          墙  墙          墙        墙\n"
    "墙  墙墙墙墙墙  墙  墙墙墙墙墙  墙  墙墙墙墙墙  墙墙墙墙  墙\n"
    "墙        弹墙  墙          墙  墙          墙  墙        墙\n"
    "墙墙墙墙墙  墙  墙墙墙墙墙  墙  墙墙墙墙墙  墙  墙  墙墙墙墙\n"
    "墙      墙  墙          墙  墙          墙  墙  墙  墙    墙\n"
    "墙  墙墙墙  墙墙墙墙墙  墙  墙墙墙墙墙  墙  墙  墙  墙  墙墙\n"
    "墙  墙            弹墙  墙          墙  墙  墙      墙  墙墙\n"
    "墙  墙  墙      墙  墙          墙  墙  墙          墙  墙墙\n"
    "墙  墙弹墙  墙  墙  墙墙墙墙墙  墙  弹  墙墙墙  墙  墙  墙墙\n"
    "墙  墙  墙  墙  墙          墙  墙  墙              墙  墙墙\n"
    "墙  墙  墙  墙  墙墙墙墙墙  墙  墙  墙墙墙墙墙            墙\n"
    "墙  墙  墙  墙          墙  墙  墙          墙            墙\n"
    "墙  墙  墙  墙墙墙墙墙  墙  墙我墙墙墙墙墙  墙            墙\n"
    "墙  墙  墙          墙  墙  墙          墙  墙            墙\n"
    "墙  墙  墙墙墙墙墙  墙  墙  墙墙墙墙墙  墙  墙            墙\n"
    "墙  墙          墙  墙  墙          墙  墙  墙  怪        墙\n"
    "墙  墙墙墙墙墙  墙  墙  墙墙墙墙墙  墙  墙  墙            墙\n"
    "墙          墙  墙  墙          墙  墙  墙  墙            墙\n"
    "墙          墙          墙  墙  墙  墙  墙                墙\n"
    "墙墙墙墙墙墙墙墙墙墙墙墙墙墙墙墙墙墙墙墙墙墙墙墙墙墙墙墙墙墙\n";

// `n` cells of fog.
std::string fog(int n) {
  std::string cells;
  for (int i = 0; i < n; ++i) cells += "??";
  return cells;
}

constexpr MapSize kMap{25, 30};

// The scripted console that keeps the colours of every screen, not only of
// the current one.
class Recorder : public ScriptedConsole {
 public:
  void clear(Layout layout) override {
    done_.push_back(screen_spans());
    ScriptedConsole::clear(layout);
  }
  // The spans of every screen, oldest first, as screens() gives the texts.
  std::vector<std::vector<Span>> all_spans() const {
    std::vector<std::vector<Span>> all = done_;
    all.push_back(screen_spans());
    return all;
  }

 private:
  std::vector<std::vector<Span>> done_;
};

// One screen as the player saw it: its text, its colours and its map.
struct Shown {
  std::string text;
  std::vector<ScriptedConsole::Span> spans;
  Grid grid;
};

// The screens that show the maze, oldest first.
std::vector<Shown> maze_screens(const Recorder& game) {
  std::vector<std::string> texts = game.screens();
  std::vector<std::vector<ScriptedConsole::Span>> spans = game.all_spans();
  std::vector<ScriptedConsole::Picture> pictures = game.pictures();
  std::vector<Shown> shown;
  for (std::size_t i = 0; i < texts.size(); ++i) {
    if (texts[i].rfind("剩余弹药:", 0) != 0) continue;
    // The monster's catch stands below the map, after an empty line.
    int below = texts[i].ends_with("\n\n" + std::string(kCaught) + "\n") ? 2 : 0;
    shown.push_back({texts[i], spans[i], Grid(pictures[i], kMap, below)});
  }
  return shown;
}

// How often `glyph` is drawn in `color` on a screen's map.
int count_drawn(const Shown& screen, std::string_view glyph, int color) {
  int count = 0;
  for (Pos at : screen.grid.all(glyph)) count += screen.grid.color(at.row, at.col) == color;
  return count;
}

// The colour of the first stretch of a screen that contains `text`, or -1.
int color_in(const Shown& screen, std::string_view text) {
  for (const auto& span : screen.spans) {
    if (span.text.find(text) != std::string::npos) return span.color;
  }
  return -1;
}

// The line "剩余弹药:..." of a maze screen.
std::string ammo_line(const std::string& screen) { return screen.substr(0, screen.find('\n')); }

class Case7Test : public LevelTest {
 protected:
  void SetUp() override {
    LevelTest::SetUp();
    // Levels 1 to 6 won (60 coins) and the energy gun bought with them.
    cs[1] = 6;
    coin = 0;
    shop[0] = 1;
    c[2] = 1;
  }

  // Plays the script on a fresh console at `difficulty`; true when the
  // level returned by itself.
  bool play(int difficulty, const std::vector<std::string>& waits) {
    c[1] = difficulty;
    game = Recorder();
    game.press(waits);
    return run(case7, game, world);
  }

  Recorder game;
};

TEST_F(Case7Test, WithoutTheGunOnlyTheReminderForTwoSeconds) {
  shop[0] = 0;
  c[2] = 0;  // the intro would be due: it is not shown either
  EXPECT_TRUE(play(kNormal, {}));
  EXPECT_EQ(game.screen(),
            "新·啾啾迷阵记\n"
            "温馨提示:\n"
            "通过此关需要商品[能量弹枪],请先前往商店购买\n"
            "作者的提醒:这关都叫做boss关了,你以为你赤手空拳可以打败boss吗?上一边去!\n");
  EXPECT_EQ(game.color_of("温馨提示:"), kGrey);
  EXPECT_EQ(game.color_of("通过此关"), kBrightRed);
  EXPECT_EQ(game.color_of("作者的提醒"), kBrightMagenta);
  EXPECT_EQ(game.color(), kPlain);
  EXPECT_EQ(game.sleeps(), std::vector<std::int64_t>{2000});
  EXPECT_TRUE(game.wait_times().empty());  // no key wait
  EXPECT_EQ(cs[1], 6);
  EXPECT_EQ(coin, 0);
  EXPECT_EQ(saved(), "");
}

TEST_F(Case7Test, IntroWhileInProgressWithStoriesOn) {
  c[2] = 0;
  ASSERT_FALSE(play(kNormal, {}));
  EXPECT_EQ(game.screen(), played(kIntro) + "\n按任意键开始挑战!\n");
  // A passed level starts with the maze.
  cs[1] = 7;
  ASSERT_FALSE(play(kNormal, {}));
  EXPECT_EQ(game.transcript().rfind("剩余弹药:0\n", 0), 0u);
}

TEST_F(Case7Test, FirstScreenIsDarkButForTheLift) {
  ASSERT_FALSE(play(kNormal, {}));
  std::string dark;
  for (int row = 4; row < 25; ++row) dark += fog(30) + "\n";
  EXPECT_EQ(game.screen(), "剩余弹药:0\n" + std::string(kRule1) + "\n" + std::string(kRule2) +
                               "\n" +                         //
                               "墙门墙墙" + fog(26) + "\n" +  //
                               "墙我墙  " + fog(26) + "\n" +  //
                               "墙  墙  " + fog(26) + "\n" +  //
                               "墙  墙  " + fog(26) + "\n" + dark);
  Shown first = maze_screens(game).back();
  EXPECT_EQ(color_in(first, "剩余弹药"), kBrightMagenta);
  EXPECT_EQ(color_in(first, kRule1), kBrightGreen);
  EXPECT_EQ(color_in(first, kRule2), kBrightGreen);
  // Lift walls and door in bright blue, the maze wall at (0, 3) bright green.
  EXPECT_EQ(count_drawn(first, "墙", kBrightBlue), 8);
  EXPECT_EQ(count_drawn(first, "门", kBrightBlue), 1);
  EXPECT_EQ(count_drawn(first, "墙", kBrightGreen), 1);
  EXPECT_EQ(count_drawn(first, "??", kGrey), 26 * 4 + 30 * 21);
  // The colour is not reset before the key wait: the fog's grey stays.
  EXPECT_EQ(game.color(), kGrey);
}

TEST_F(Case7Test, FlashlightTakesTheWholeTurnAndTheMonsterCatches) {
  // Down onto the flashlight at (5, 1), then stand still while the monster
  // comes along row 5, two cells a turn.
  ASSERT_FALSE(play(kNormal, turns({kToFlashlight, "......"})));
  std::vector<Shown> shown = maze_screens(game);
  ASSERT_EQ(shown.size(), 11u);
  // The window widens to rows 2 to 8 and columns 0 to 4.
  const Grid& lit = shown[4].grid;
  EXPECT_EQ(lit.player(), (Pos{5, 1}));
  ASSERT_TRUE(lit.shown());
  for (int row = 0; row < 25; ++row) {
    for (int col = 0; col < 30; ++col) {
      bool inside = row >= 2 && row <= 8 && col <= 4;
      EXPECT_EQ(lit.at(row, col) == "??", !inside) << Pos{row, col};
    }
  }
  EXPECT_EQ(shown[5].grid.at(5, 1), "我");
  // The monster did not move in the pick-up turn: it stood at (5, 13) and
  // reaches (5, 3) five turns later, not four.
  EXPECT_FALSE(contains(shown[8].text, "怪"));
  EXPECT_EQ(shown[9].grid.at(5, 3), "怪");
  EXPECT_EQ(count_drawn(shown[9], "怪", kPlain), 1);
  // The sixth turn it lands on the player: the red line stays two seconds,
  // and the player is thrown back to (3, 1).
  EXPECT_TRUE(shown[9].text.ends_with(fog(30) + "\n\n" + std::string(kCaught) + "\n"));
  EXPECT_EQ(color_in(shown[9], kCaught), kRed);
  EXPECT_EQ(game.sleeps(), std::vector<std::int64_t>{2000});
  const std::vector<std::int64_t>& at = game.wait_times();
  EXPECT_EQ(at[at.size() - 1] - at[at.size() - 2], 2000);
  EXPECT_EQ(shown[10].grid.player(), (Pos{3, 1}));
  EXPECT_FALSE(contains(shown[10].text, "怪"));
}

TEST_F(Case7Test, CaughtMonsterComesBackFromTheBottomRow) {
  // Caught on the flashlight's cell as above, thrown back to (3, 1); one step
  // down to (4, 1), then standing still. The monster starts again at
  // (24, 13): ten turns up column 13 to row 4, then along row 4; it is
  // first drawn at (4, 3), at the edge of the light, and catches that turn.
  ASSERT_FALSE(play(kNormal, turns({kToFlashlight, "......", "S", std::string(15, '.')})));
  std::vector<Shown> shown = maze_screens(game);
  ASSERT_EQ(shown.size(), 27u);
  EXPECT_EQ(shown[10].grid.player(), (Pos{3, 1}));
  for (std::size_t i = 10; i < 25; ++i) ASSERT_FALSE(contains(shown[i].text, "怪")) << i;
  EXPECT_EQ(shown[25].grid.player(), (Pos{4, 1}));
  EXPECT_EQ(shown[25].grid.at(4, 3), "怪");
  EXPECT_TRUE(shown[25].text.ends_with("\n\n" + std::string(kCaught) + "\n"));
  EXPECT_EQ(game.sleeps(), (std::vector<std::int64_t>{2000, 2000}));
  EXPECT_EQ(shown[26].grid.player(), (Pos{3, 1}));
}

TEST_F(Case7Test, BlueBulletAddsOneAndLeavesFloor) {
  // Past the flashlight to the blue bullet at (7, 5), one step back and onto
  // its cell again.
  ASSERT_FALSE(play(kNormal, turns({"SSSSSSDDDD", "AD"})));
  std::vector<Shown> shown = maze_screens(game);
  ASSERT_EQ(shown.size(), 13u);
  EXPECT_EQ(shown[8].grid.at(7, 5), "弹");
  EXPECT_EQ(count_drawn(shown[8], "弹", kBlue), 1);
  EXPECT_EQ(ammo_line(shown[9].text), "剩余弹药:0");
  EXPECT_EQ(shown[10].grid.player(), (Pos{7, 5}));
  EXPECT_EQ(ammo_line(shown[10].text), "剩余弹药:1");
  EXPECT_TRUE(contains(shown[10].text, kRule2));
  EXPECT_EQ(ammo_line(shown[12].text), "剩余弹药:1");  // nothing left to pick up
}

TEST_F(Case7Test, YellowBulletEmptiesTheGunEveryTurnOnIt) {
  ASSERT_FALSE(play(kNormal, turns({kToYellow, "."})));
  std::vector<Shown> shown = maze_screens(game);
  const Shown& before = shown[shown.size() - 3];
  EXPECT_EQ(count_drawn(before, "弹", kYellow), 1);
  const Shown& on_it = shown[shown.size() - 2];
  EXPECT_EQ(on_it.grid.player(), (Pos{13, 18}));
  EXPECT_TRUE(on_it.text.starts_with("剩余弹药:-2147483646\n" + std::string(kRule1) + "\n" +
                                     std::string(kNegative) + "\n??"));
  EXPECT_FALSE(contains(on_it.text, kRule2));
  EXPECT_EQ(color_in(on_it, kNegative), kBrightCyan);
  EXPECT_EQ(ammo_line(shown.back().text), "剩余弹药:-2147483646");

  // Left, it stays where it lies; the blue bullet at (7, 5) adds one, and
  // stepping on the yellow one again takes the gun back to -2147483646.
  ASSERT_FALSE(play(kNormal, turns({kToYellow, kYellowBlueYellow, "."})));
  shown = maze_screens(game);
  const Shown& off_it = shown[kToYellow.size() + 1];
  EXPECT_EQ(off_it.grid.at(13, 18), "弹");
  EXPECT_EQ(count_drawn(off_it, "弹", kYellow), 1);
  const Shown& back = shown[shown.size() - 3];
  EXPECT_EQ(back.grid.player(), (Pos{13, 17}));
  EXPECT_EQ(ammo_line(back.text), "剩余弹药:-2147483645");
  const Shown& on_again = shown[shown.size() - 2];
  EXPECT_EQ(on_again.grid.player(), (Pos{13, 18}));
  EXPECT_EQ(ammo_line(on_again.text), "剩余弹药:-2147483646");
  EXPECT_EQ(ammo_line(shown.back().text), "剩余弹药:-2147483646");
}

TEST_F(Case7Test, Rule2ChordHeldAfterTheDrawingBlowsUpTheGun) {
  // Ctrl+S at the first wait moves the player down; the chord is still held
  // when the next screen has been drawn.
  ASSERT_FALSE(play(kNormal, {"^S", " "}));
  std::vector<std::string> shown = game.screens();
  ASSERT_EQ(shown.size(), 6u);
  EXPECT_EQ(Grid(game.pictures()[3], kMap).player(), (Pos{2, 1}));
  EXPECT_EQ(shown[4], played(kRule2Story) + "\n按任意键继续游戏\n");
  // Two seconds between the drawing and the story, which then types itself.
  ASSERT_FALSE(game.sleeps().empty());
  EXPECT_EQ(game.sleeps()[0], 2000);
  EXPECT_TRUE(std::all_of(game.sleeps().begin() + 1, game.sleeps().end(),
                          [](std::int64_t ms) { return ms == 30; }));
  // Blown back "to the respawn point" in the story only: the player stands
  // where it stood, and nothing else changed.
  EXPECT_EQ(Grid(game.pictures()[5], kMap).player(), (Pos{2, 1}));
  EXPECT_EQ(ammo_line(shown[5]), "剩余弹药:0");
  EXPECT_EQ(game.wait_times().size(), 3u);
}

// Rule 2 holds for each of the four fire chords; each still moves the player
// first where the move is allowed.
struct ChordCase {
  const char* name;
  std::vector<std::string> keys;  // the last holds the chord
  Pos after;                      // where the chord's own step left the player
};
void PrintTo(const ChordCase& tc, std::ostream* os) { *os << tc.name; }

class Rule2Chord : public Case7Test, public ::testing::WithParamInterface<ChordCase> {};

TEST_P(Rule2Chord, AnyFireChordBeforeTheBossBlowsUpTheGun) {
  const ChordCase& tc = GetParam();
  std::vector<std::string> waits = tc.keys;
  waits.emplace_back(" ");
  ASSERT_FALSE(play(kNormal, waits));
  std::vector<std::string> shown = game.screens();
  ASSERT_EQ(shown.size(), waits.size() + 4);
  EXPECT_EQ(Grid(game.pictures()[shown.size() - 3], kMap).player(), tc.after);
  EXPECT_EQ(shown[shown.size() - 2], played(kRule2Story) + "\n按任意键继续游戏\n");
  EXPECT_EQ(Grid(game.pictures().back(), kMap).player(), tc.after);
  EXPECT_EQ(game.sleeps()[0], 2000);
}

INSTANTIATE_TEST_SUITE_P(Case7, Rule2Chord,
                         ::testing::Values(
                             // At the start the lift walls, the lift door and
                             // the edge of the band hold the player in place.
                             ChordCase{"CtrlD", {"^D"}, {1, 1}}, ChordCase{"CtrlA", {"^A"}, {1, 1}},
                             ChordCase{"CtrlW", {"^W"}, {1, 1}},
                             // One cell down, Ctrl+W steps back up.
                             ChordCase{"CtrlWUp", {"S", "^W"}, {1, 1}},
                             ChordCase{"CtrlS", {"^S"}, {2, 1}}),
                         [](const auto& info) { return std::string(info.param.name); });

// The boss wakes in the first turn that ends within three rows or three
// columns of it: rows 17 to 23 or columns 21 to 27.
struct BandCase {
  const char* name;
  std::string keys;
  Pos end;
  bool wakes;
};
void PrintTo(const BandCase& tc, std::ostream* os) { *os << tc.name; }

class TriggerBand : public Case7Test, public ::testing::WithParamInterface<BandCase> {};

TEST_P(TriggerBand, WakesTheBossOnlyInsideTheBand) {
  const BandCase& tc = GetParam();
  ASSERT_FALSE(play(kNormal, turns({tc.keys})));
  std::vector<Shown> shown = maze_screens(game);
  // Every turn before the last ended outside the band.
  for (std::size_t i = 0; i + 1 < shown.size(); ++i)
    ASSERT_FALSE(contains(shown[i].text, kRule3)) << i;
  const Shown& last = shown.back();
  EXPECT_EQ(last.grid.player(), tc.end);
  EXPECT_EQ(contains(last.text, kRule3), tc.wakes);
  EXPECT_EQ(contains(last.text, "??"), !tc.wakes);
  if (tc.wakes) {
    EXPECT_EQ(color_in(last, kRule3), kBrightGreen);
    EXPECT_EQ(last.grid.at(20, 24), "怪");
    EXPECT_EQ(count_drawn(last, "怪", kRed), 1);
    EXPECT_EQ(count_drawn(last, "怪", kPlain), 0);  // on normal the monster is gone
  } else {
    EXPECT_EQ(count_drawn(last, "怪", kRed), 0);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Case7, TriggerBand,
    ::testing::Values(BandCase{"Row16", std::string(kToRow16), {16, 15}, false},
                      BandCase{"Row17", std::string(kToRow16) + "S", {17, 15}, true},
                      BandCase{"Column20", std::string(kToColumn20), {16, 20}, false},
                      BandCase{"Column21", std::string(kToColumn20) + "D", {16, 21}, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Case7Test, AwakeBossShowsTheWholeGrid) {
  ASSERT_FALSE(play(kNormal, turns({kToRow16, "S"})));
  EXPECT_EQ(game.screen(), "剩余弹药:0\n" + std::string(kRule1) + "\n" + std::string(kRule2) +
                               "\n" + std::string(kRule3) + "\n" + std::string(kWholeGrid));
  // Every code in its colour: the maze walls, the lift's walls and door, the
  // flashlight, the three blue bullets and the yellow one.
  Shown whole = maze_screens(game).back();
  EXPECT_EQ(count_drawn(whole, "墙", kBrightGreen), 365);
  EXPECT_EQ(count_drawn(whole, "墙", kBrightBlue), 8);
  EXPECT_EQ(count_drawn(whole, "门", kBrightBlue), 1);
  EXPECT_EQ(count_drawn(whole, "电", kBrightRed), 1);
  EXPECT_EQ(count_drawn(whole, "弹", kBlue), 3);
  EXPECT_EQ(count_drawn(whole, "弹", kYellow), 1);
  EXPECT_EQ(count_drawn(whole, "怪", kRed), 1);
}

TEST_F(Case7Test, SpikeFrontSweepsAColumnATurnAndKillsOnTheStep) {
  // The boss wakes at (17, 15); the player then stands still, and at last
  // steps up onto a spike.
  ASSERT_TRUE(play(kNormal, turns({kToRow16, "S", "................", "W", " "})));
  std::vector<Shown> shown = maze_screens(game);
  ASSERT_EQ(shown.size(), 55u);
  auto spikes = [](const Shown& screen) {
    int count = screen.grid.count("刺");
    EXPECT_EQ(count_drawn(screen, "刺", kGrey), count);
    return count;
  };
  // The turn after the waking one still shows no spikes; the next one turns
  // column 0 (walls, lift walls and all) into spikes, then one column a turn.
  EXPECT_EQ(spikes(shown[38]), 0);
  EXPECT_EQ(spikes(shown[39]), 25);
  for (int row = 0; row < 25; ++row) EXPECT_EQ(shown[39].grid.at(row, 0), "刺") << row;
  EXPECT_EQ(shown[39].grid.at(0, 1), "门");
  EXPECT_EQ(spikes(shown[40]), 50);
  // Columns 0 to 15 swept, but not the cell the player stands on.
  EXPECT_EQ(spikes(shown[54]), 16 * 25 - 1);
  EXPECT_EQ(shown[54].grid.player(), (Pos{17, 15}));
  EXPECT_EQ(shown[54].grid.at(16, 15), "刺");
  EXPECT_EQ(shown[54].grid.at(17, 16), "墙");
  EXPECT_EQ(game.screen(), played(kSpikeStory) + "\n按任意键继续游戏\n");
  EXPECT_EQ(game.waits_left(), 0);
  EXPECT_EQ(cs[1], 6);
  EXPECT_EQ(coin, 0);
  EXPECT_EQ(saved(), "");
}

// The first hit on the boss, with the ammunition the player brought.
struct HitCase {
  const char* name;
  std::string keys;  // ends with the shot
  std::string ammo_after;
  bool negative_line;
  bool wins;
};
void PrintTo(const HitCase& tc, std::ostream* os) { *os << tc.name; }

class FirstHit : public Case7Test, public ::testing::WithParamInterface<HitCase> {};

TEST_P(FirstHit, OnlyTheLastBulletBelowZeroWins) {
  const HitCase& tc = GetParam();
  std::vector<std::string> waits = turns({tc.keys});
  waits.emplace_back(" ");
  ASSERT_TRUE(play(kNormal, waits));
  EXPECT_EQ(game.waits_left(), 0);
  std::vector<Shown> shown = maze_screens(game);
  ASSERT_EQ(shown.size(), waits.size());  // the last maze screen has no key wait
  const Shown& after = shown.back();
  EXPECT_EQ(ammo_line(after.text), "剩余弹药:" + tc.ammo_after);
  EXPECT_EQ(contains(after.text, kNegative), tc.negative_line);
  EXPECT_EQ(contains(after.text, kRule2), !tc.negative_line);
  // Two seconds on that screen, then the ending types itself.
  ASSERT_FALSE(game.sleeps().empty());
  EXPECT_EQ(game.sleeps()[0], 2000);
  EXPECT_TRUE(std::all_of(game.sleeps().begin() + 1, game.sleeps().end(),
                          [](std::int64_t ms) { return ms == 30; }));
  if (tc.wins) {
    EXPECT_EQ(color_in(after, kRule3), kBrightGreen);
    EXPECT_EQ(game.screen(),
              played(kWinStory) + std::string(kEndOfGame) + "\n恭喜获得:[金币]x20\n");
    EXPECT_EQ(cs[1], 7);
    EXPECT_EQ(coin, 20);
    EXPECT_EQ(saved(), "xg01");
  } else {
    // Rule 3 turns red, the boss jumps to (1, 1), the player lands at
    // (23, 23) behind four new walls.
    EXPECT_EQ(color_in(after, kRule3), kBrightRed);
    EXPECT_EQ(after.grid.player(), (Pos{23, 23}));
    EXPECT_EQ(after.grid.at(1, 1), "怪");
    EXPECT_EQ(count_drawn(after, "怪", kRed), 1);
    for (Pos wall : {Pos{22, 22}, Pos{22, 23}, Pos{22, 24}, Pos{23, 24}}) {
      EXPECT_EQ(after.grid.at(wall.row, wall.col), "墙") << wall;
    }
    EXPECT_EQ(game.screen(), played(kStruckStory) + "\n按任意键返回首页\n");
    EXPECT_EQ(cs[1], 6);
    EXPECT_EQ(coin, 0);
    EXPECT_EQ(saved(), "");
  }
}

INSTANTIATE_TEST_SUITE_P(
    Case7, FirstHit,
    ::testing::Values(
        // The yellow bullet's -2147483646, one shot from two rows above.
        HitCase{"Removed", std::string(kToYellow) + std::string(kYellowAbove) + "^S",
                "9223372036854775807", false, true},
        // All three blue bullets.
        HitCase{"Three", std::string(kThreeBlues), "2", false, false},
        // None at all: the gun still fires.
        HitCase{"Zero", std::string(kEmptyHanded), "-1", true, false},
        // The yellow bullet, then a blue one: one short of running over.
        HitCase{"RemovedPlusOne", std::string(kBlueThenYellow), "-2147483646", true, false}),
    [](const auto& info) { return std::string(info.param.name); });

// Key sets of whole turns, then one more that holds several keys together.
std::vector<std::string> then(std::vector<std::string> waits, std::string last) {
  waits.push_back(std::move(last));
  return waits;
}

// Where a shot carries: the fire chord of the boss's side, from one or two
// cells away in its row or column, after the chord's own step. The gun is
// empty, so a hit shows -1 and the struck boss; a miss leaves 0 and the game
// goes on.
struct ShotCase {
  const char* name;
  std::vector<std::string> keys;  // from (23, 24) in the hall; the last is the shot
  Pos from;                       // where the player stands at the shot's key wait
  bool hits;
};
void PrintTo(const ShotCase& tc, std::ostream* os) { *os << tc.name; }

class ShotReach : public Case7Test, public ::testing::WithParamInterface<ShotCase> {};

TEST_P(ShotReach, OneOrTwoCellsWithTheChordOfTheBossSide) {
  const ShotCase& tc = GetParam();
  // The boss wakes at (16, 21) on the way into the hall; on normal the
  // monster is gone.
  std::vector<std::string> waits = turns({kToColumn20, "DSSSSSSSDDD"});
  waits.insert(waits.end(), tc.keys.begin(), tc.keys.end());
  const std::size_t shot = waits.size();
  waits.emplace_back(" ");
  ASSERT_EQ(play(kNormal, waits), tc.hits);
  std::vector<Shown> shown = maze_screens(game);
  ASSERT_GT(shown.size(), shot);
  EXPECT_EQ(shown[shot - 1].grid.player(), tc.from);
  const Shown& next = shown[shot];
  if (tc.hits) {
    EXPECT_EQ(ammo_line(next.text), "剩余弹药:-1");
    EXPECT_EQ(color_in(next, kRule3), kBrightRed);
    EXPECT_EQ(next.grid.player(), (Pos{23, 23}));
    EXPECT_EQ(game.screen(), played(kStruckStory) + "\n按任意键返回首页\n");
  } else {
    EXPECT_EQ(ammo_line(next.text), "剩余弹药:0");
    EXPECT_EQ(color_in(next, kRule3), kBrightGreen);
    EXPECT_EQ(next.grid.at(20, 24), "怪");
    EXPECT_TRUE(game.sleeps().empty());
  }
}

INSTANTIATE_TEST_SUITE_P(
    Case7, ShotReach,
    ::testing::Values(
        // From below: Ctrl+W steps up, then fires.
        ShotCase{"BelowTwo", {"^W"}, {23, 24}, true},
        ShotCase{"BelowOne", {"W", "^W"}, {22, 24}, true},
        // From above, down column 24 from (16, 24).
        ShotCase{"AboveThree", turns({"DWWWWWWWA^S"}), {16, 24}, false},
        ShotCase{"AboveTwo", turns({"DWWWWWWWAS^S"}), {17, 24}, true},
        ShotCase{"AboveOne", turns({"DWWWWWWWASS^S"}), {18, 24}, true},
        // From the right, along row 20 from (20, 28).
        ShotCase{"RightThree", turns({"DDDDWWW^A"}), {20, 28}, false},
        ShotCase{"RightTwo", turns({"DDDDWWWA^A"}), {20, 27}, true},
        ShotCase{"RightOne", turns({"DDDDWWWAA^A"}), {20, 26}, true},
        // Two cells right of the boss, but Ctrl+S and W: down and back up,
        // and no chord that points at it.
        ShotCase{"RightWrongChord", then(turns({"DDDDWWWAA"}), "[^SW]"), {20, 26}, false},
        // From the left at (20, 23): Ctrl+D steps onto the boss and A back,
        // then Ctrl+D fires at it one cell right.
        ShotCase{"LeftOne", then(turns({"AWWW"}), "[^DA]"), {20, 23}, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Case7Test, WinsOnEachDifficulty) {
  // The yellow bullet, then one shot: on easy and normal from (20, 27),
  // where Ctrl+A steps to (20, 26) and hits; on hard, with the monster still
  // about, from above.
  struct Case {
    int difficulty;
    std::string keys;
    Pos shot_from;
  };
  const Case cases[] = {
      {kEasy, std::string(kToYellow) + std::string(kYellowRight) + "^A", {20, 26}},
      {kNormal, std::string(kToYellow) + std::string(kYellowRight) + "^A", {20, 26}},
      {kHard, std::string(kToYellow) + std::string(kYellowAbove) + "^S", {18, 24}},
  };
  for (const Case& tc : cases) {
    SCOPED_TRACE("difficulty " + std::to_string(tc.difficulty));
    reset_state();
    cs[1] = 6;
    shop[0] = 1;
    c[2] = 1;
    std::filesystem::remove_all("file");
    std::vector<std::string> waits = turns({tc.keys});
    waits.emplace_back(" ");
    ASSERT_TRUE(play(tc.difficulty, waits));
    EXPECT_EQ(game.waits_left(), 0);
    std::vector<Shown> shown = maze_screens(game);
    // Once the boss is awake the monster is gone, except on hard.
    const Shown& woken = *std::find_if(shown.begin(), shown.end(),
                                       [](const Shown& s) { return contains(s.text, kRule3); });
    EXPECT_EQ(count_drawn(woken, "怪", kPlain), tc.difficulty == kHard ? 1 : 0);
    const Shown& after = shown.back();
    EXPECT_EQ(ammo_line(after.text), "剩余弹药:9223372036854775807");
    EXPECT_EQ(after.grid.player(), tc.shot_from);
    EXPECT_EQ(game.sleeps()[0], 2000);
    EXPECT_EQ(game.screen(),
              played(kWinStory) + std::string(kEndOfGame) + "\n恭喜获得:[金币]x20\n");
    EXPECT_EQ(game.color_of("恭喜通关"), kBrightYellow);
    EXPECT_EQ(game.color_of("按下任意键返回首页"), kPlain);
    EXPECT_EQ(game.color_of("恭喜获得"), kYellow);
    EXPECT_EQ(cs[1], 7);
    EXPECT_EQ(coin, 20);
    EXPECT_EQ(ac[0] + ac[1] + ac[2], 0);
    EXPECT_EQ(saved(), "xg01");
  }
}

TEST_F(Case7Test, RepeatWinAwardsNothing) {
  cs[1] = 7;
  coin = 40;
  ac[0] = 1;
  std::vector<std::string> waits = turns({kToYellow, kYellowAbove, "^S"});
  waits.emplace_back(" ");
  ASSERT_TRUE(play(kNormal, waits));
  EXPECT_EQ(game.waits_left(), 0);
  EXPECT_EQ(game.screen(), played(kWinStory) + std::string(kEndOfGame));
  EXPECT_EQ(cs[1], 7);
  EXPECT_EQ(coin, 40);
  EXPECT_EQ(ac[0], 1);
  EXPECT_EQ(saved(), "");
}

TEST_F(Case7Test, BossDoesNotBlockAndIsNotHitFromItsOwnCell) {
  // From (20, 27) three steps left onto the boss, then Ctrl+D, which steps
  // off it again with the boss behind.
  ASSERT_FALSE(play(kEasy, turns({kToYellow, kYellowRight, "AAA", "^D"})));
  std::vector<Shown> shown = maze_screens(game);
  const Shown& on_boss = shown[shown.size() - 2];
  EXPECT_EQ(on_boss.grid.player(), (Pos{20, 24}));
  EXPECT_EQ(count_drawn(on_boss, "怪", kRed), 0);
  const Shown& off = shown.back();
  EXPECT_EQ(off.grid.player(), (Pos{20, 25}));
  EXPECT_EQ(off.grid.at(20, 24), "怪");
  EXPECT_EQ(ammo_line(off.text), "剩余弹药:-2147483646");
  EXPECT_EQ(color_in(off, kRule3), kBrightGreen);
}

TEST_F(Case7Test, WinningShotOntoASpikeStillKills) {
  // At (20, 27) with the yellow bullet's ammunition, wait until the front
  // has swept (20, 26), then shoot with Ctrl+A, which steps onto it.
  ASSERT_TRUE(play(kEasy, turns({kToYellow, kYellowRight, "....................", "^A", " "})));
  std::vector<Shown> shown = maze_screens(game);
  EXPECT_EQ(shown.back().grid.player(), (Pos{20, 27}));
  EXPECT_EQ(shown.back().grid.at(20, 26), "刺");
  EXPECT_EQ(shown.back().grid.at(20, 24), "怪");  // the boss's cell is never swept
  EXPECT_EQ(game.screen(), played(kSpikeStory) + "\n按任意键继续游戏\n");
  EXPECT_EQ(cs[1], 6);
  EXPECT_EQ(coin, 0);
  EXPECT_EQ(saved(), "");
}

TEST_F(Case7Test, HardMonsterKeepsChasingAndOnlyFrightensOnceTheSpikesCome) {
  // On hard the boss wakes at (17, 5), the monster follows, and lands on the
  // player after the front has started.
  ASSERT_FALSE(play(kHard, turns({"SSSSSSDDDDSDSSDSSASSDSSDSD"})));
  std::vector<Shown> shown = maze_screens(game);
  ASSERT_EQ(shown.size(), 27u);
  EXPECT_TRUE(contains(shown[25].text, kRule3));
  EXPECT_EQ(count_drawn(shown[25], "怪", kPlain), 1);
  EXPECT_TRUE(shown[25].text.ends_with("\n\n" + std::string(kCaught) + "\n"));
  EXPECT_EQ(game.sleeps(), std::vector<std::int64_t>{2000});
  // Nobody was moved: the monster stands under the player.
  EXPECT_EQ(shown[26].grid.player(), (Pos{17, 5}));
  EXPECT_EQ(count_drawn(shown[26], "怪", kPlain), 0);
}

TEST_F(Case7Test, SpikeKillsBeforeTheMonsterCatches) {
  // On hard, after the catch at (17, 5) and two more while standing there,
  // one step down and back up onto (17, 5), swept by then, as the monster
  // lands on it too: the spike ends the level, and no catch is shown.
  ASSERT_TRUE(play(kHard, turns({"SSSSSSDDDDSDSSDSSASSDSSDSD", "DDDDSW", " "})));
  std::vector<Shown> shown = maze_screens(game);
  ASSERT_EQ(shown.size(), 32u);
  EXPECT_EQ(shown.back().grid.player(), (Pos{18, 5}));
  EXPECT_EQ(shown.back().grid.at(17, 5), "刺");
  EXPECT_EQ(shown.back().grid.at(19, 5), "怪");
  EXPECT_FALSE(contains(shown.back().text, kCaught));
  EXPECT_EQ(std::count(game.sleeps().begin(), game.sleeps().end(), 2000), 3);
  EXPECT_EQ(game.screen(), played(kSpikeStory) + "\n按任意键继续游戏\n");
  EXPECT_EQ(game.waits_left(), 0);
}

TEST_F(Case7Test, MonsterSentAwayNeverComesBack) {
  // On easy and normal the waking boss sends the monster to
  // (-2147483647, 2147483647); forty turns of its steps later it is still
  // nowhere on the grid and has caught nobody.
  for (int difficulty : {kEasy, kNormal}) {
    SCOPED_TRACE("difficulty " + std::to_string(difficulty));
    ASSERT_FALSE(play(difficulty, turns({kToRow16, "S", std::string(40, '.')})));
    std::vector<Shown> shown = maze_screens(game);
    ASSERT_EQ(shown.size(), 79u);
    for (std::size_t i = 38; i < shown.size(); ++i) {
      ASSERT_EQ(count_drawn(shown[i], "怪", kPlain), 0) << i;
      ASSERT_EQ(count_drawn(shown[i], "怪", kRed), 1) << i;
    }
    EXPECT_FALSE(contains(game.transcript(), kCaught));
    EXPECT_TRUE(game.sleeps().empty());
  }
}

TEST_F(Case7Test, CtrlZLeavesAndEveryVisitStartsAfresh) {
  // Ctrl+Z leaves at once, with the gun emptied by the yellow bullet: no
  // text, nothing saved.
  ASSERT_TRUE(play(kNormal, turns({kToYellow, ".", "^Z"})));
  std::vector<Shown> shown = maze_screens(game);
  EXPECT_EQ(ammo_line(shown.back().text), "剩余弹药:-2147483646");
  EXPECT_EQ(game.screens().back(), shown.back().text);  // no text after it
  EXPECT_EQ(cs[1], 6);
  EXPECT_EQ(saved(), "");
  ASSERT_FALSE(play(kNormal, {}));
  EXPECT_TRUE(game.screen().starts_with("剩余弹药:0\n" + std::string(kRule1) + "\n" +
                                        std::string(kRule2) + "\n"));
  EXPECT_EQ(Grid(game, kMap).player(), (Pos{1, 1}));
}

TEST_F(Case7Test, DigitZeroOpensItAndTheMenuThenShowsTheChapterPassed) {
  std::vector<std::string> waits = {"1", "0"};
  for (const std::string& keys : turns({kToYellow, kYellowAbove, "^S"})) waits.push_back(keys);
  waits.emplace_back(" ");
  con.press(waits);
  menu_pass(con, world);
  EXPECT_EQ(con.waits_left(), 0);
  EXPECT_TRUE(contains(con.transcript(), "新·啾啾迷阵记\n第七关:千万别手欠2(boss!)\n当前难度:"));
  EXPECT_EQ(cs[1], 7);
  EXPECT_EQ(saved(), "xg01");
  con.press({"X"});
  menu_pass(con, world);
  EXPECT_TRUE(contains(con.screen(), "\n第一章节:矩阵探秘(已通关)\n第二章节:暂未解锁(7/9)\n"));
  EXPECT_EQ(testing::color_on_screen(con, "第一章节"), kBrightGreen);
}

}  // namespace
}  // namespace vqz::level_test
