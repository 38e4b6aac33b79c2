// Level 3: the candy, the press counter, the flowers, the trap door and the
// password, on each difficulty.
#include "levels/case3.h"

#include "game/random.h"
#include "game/savecode.h"
#include "level_fixture.h"
#include "levels/level_select.h"
#include "routes.h"
#include "screens/settings.h"
#include "shell/login.h"

namespace vqz::level_test {
namespace {

constexpr std::string_view kIntro =
    "密码游戏,都玩过吧? 特别是那种靠推理获取信息的游戏? "
    "你钻过那个洞后,眼前豁然开朗,眼前有一扇巨大的密码门 上面显示:请输入3位密码 "
    "继续探索这里,试着找找关于密码的线索吧!";
constexpr std::string_view kCandySong =
    "你发现了一颗糖果,你觉得应该挺好吃的, 你把糖果放进嘴里,甜滋滋的,你高兴极了, "
    "唱着《七里香》继续前进";
constexpr std::string_view kStoneScene =
    "你来到突然出现的石头前,原来它才是真正的大门! 你用手触碰上面的符文,一个显示屏凭空出现 "
    "请输入密码";
constexpr std::string_view kMonsterScene =
    "你来到突然出现的怪物前,怪物一口把你吞了,你来到了一个密室里! "
    "密室里有一块石头,你用手触碰上面的符文, "
    "一个显示屏凭空出现:请输入密码!";
constexpr std::string_view kPoisoned =
    "你发现了一颗糖果,你高兴极了, 觉得多吃这些糖果能让你变成超人 "
    "你一口吞下了糖果,不久就腹痛难忍,口吐白沫 "
    "你在闭上眼睛的最后一刻喊道:nm的这糖果有毒!!!";
constexpr std::string_view kSwallowed =
    "你来到门前,发现这个门的颜色有点不对! 你刚想离开,门自动打开了,里面漆黑一片 "
    "出于好奇,你往里面看去, "
    "你在门内发现了一具s体 你刚想跑,一股巨大的吸力把你吸了进去";
constexpr std::string_view kWrong =
    "你输完密码,却只听见一阵刺耳的警报声: 密码错误!密码错误! 地上突然裂开一个口子,你尖叫着掉了下去";
constexpr std::string_view kRight =
    "你输完密码,石头上突然出现一条裂痕,你掉了下去 再次睁开眼时,你发现自己身处一个温馨的房间 "
    "难道......你已经回到家了吗?";

constexpr std::string_view kNote = "你在起点处发现一张纸条:你只有1次机会输入密码";
constexpr std::string_view kThreeFlowers = "你在地上发现了三朵小花,十分漂亮";

// Ways around the map, one key a turn.
constexpr std::string_view kToPress = "DD";  // start to (1, 3)
// Easy: start to the candy, the candy to the stone around the poisoned one.
using routes::level3::kCandyToStone;
using routes::level3::kToCandy;
constexpr std::string_view kCandyToPoison = "SDDSSDSS";  // (3, 1) to (8, 4)
// Easy: through the open (2, 3) to the flowers (6, 10).
constexpr std::string_view kEasyToFlowers = "DDSSSSDDDSDDDD";
// Normal and hard: from the opened wall (1, 4) to the monster at (10, 1).
constexpr std::string_view kWallToMonster = "DDDSSAAAASSSDSSSAASA";
// From the opened wall past the flowers (6, 10), then on to the monster or
// up to the door (1, 10).
constexpr std::string_view kWallToFlowers = "DDDSSAAAASSDDDSDDDD";
constexpr std::string_view kFlowersToMonster = "AAAASSSAAAASA";
constexpr std::string_view kFlowersToDoor = "WWWWW";

// The draws of a hard game with flower count 4 and press target 6: a draw
// gives (draw mod 9) + 1.
constexpr int kFourFlowers = 12;
constexpr int kSixPresses = 23;

std::string event(std::string_view text) { return played(text) + "\n按任意键继续游戏\n"; }
std::string failed(std::string_view text) { return played(text) + "\n过关失败,按任意键返回主页\n"; }

constexpr MapSize kMap{12, 12};

std::string times(int n, char key) { return std::string(static_cast<std::size_t>(n), key); }

// From the start to the password scene by the intended way: the candy on
// easy, seven presses on normal, six (the press target of kSixPresses) and
// the flowers on hard.
std::vector<std::string> to_password(int difficulty) {
  switch (difficulty) {
    case kEasy:
      return turns({kToCandy, " ", kCandyToStone});
    case kNormal:
      return turns({kToPress, times(7, 'D'), kWallToMonster});
    default:
      return turns({kToPress, times(6, 'D'), kWallToFlowers, kFlowersToMonster});
  }
}

class Case3Test : public LevelTest {
 protected:
  void SetUp() override {
    LevelTest::SetUp();
    start_game();
  }

  // Level 2 cleared, 20 coins, stories off.
  static void start_game() {
    reset_state();
    cs[1] = 2;
    coin = 20;
    c[2] = 1;
  }

  bool play(int difficulty, const std::vector<std::string>& waits, std::string_view typed = "") {
    return play_level(case3, difficulty, waits, typed);
  }

  // The code a first win saves: 30 coins, three levels, nothing else.
  static std::string won_code() { return {C_O_I_N[3], CN1[3], ac_SET[0], shop_SET[0]}; }
};

TEST_F(Case3Test, FirstScreenOnEachDifficulty) {
  // Normal and hard wall up (2, 3) and poison the candy at (3, 1): dark red.
  struct Case {
    int difficulty;
    const char* row_2;
    int candy;
  };
  for (const Case& tc : {Case{kEasy, "墙  墙  墙墙墙    墙  墙\n", kBrightRed},
                         Case{kNormal, "墙  墙墙墙墙墙    墙  墙\n", kRed},
                         Case{kHard, "墙  墙墙墙墙墙    墙  墙\n", kRed}}) {
    SCOPED_TRACE(tc.difficulty);
    ASSERT_FALSE(play(tc.difficulty, {}));
    EXPECT_EQ(con.screen(), std::string("你在起点处发现一张纸条:你只有1次机会输入密码\n"
                                        "\n"
                                        "墙墙墙墙墙墙墙墙墙墙墙墙\n"
                                        "墙我    墙      墙墙门墙\n") +
                                tc.row_2 +
                                "墙糖墙          墙墙  墙\n"
                                "墙      墙墙墙  墙墙  墙\n"
                                "墙墙墙        墙  墙  墙\n"
                                "墙        墙        花墙\n"
                                "墙墙墙墙      墙墙墙  墙\n"
                                "墙    墙  墙  墙      墙\n"
                                "墙墙              墙墙墙\n"
                                "墙    墙墙  墙  墙墙墙墙\n"
                                "墙墙墙墙墙墙墙墙墙墙墙墙\n");
    EXPECT_EQ(con.screen_spans().front().color, kBrightMagenta);
    Grid grid(con, kMap);
    EXPECT_EQ(grid.color(0, 0), kBrightGreen);    // 墙
    EXPECT_EQ(grid.color(1, 10), kBlue);          // 门, darker than the usual door
    EXPECT_EQ(grid.color(3, 1), tc.candy);        // 糖
    EXPECT_EQ(grid.color(6, 10), kBrightYellow);  // 花
    EXPECT_EQ(con.color(), kPlain);
  }
}

TEST_F(Case3Test, IntroWithoutAPromptWhileInProgress) {
  c[2] = 0;
  ASSERT_FALSE(play(kNormal, {}));
  EXPECT_EQ(con.screen(), played(kIntro));
  ASSERT_FALSE(play(kNormal, {" "}));
  EXPECT_TRUE(con.screen().starts_with(std::string(kNote) + "\n\n墙"));

  // A passed level never shows it.
  cs[1] = 3;
  ASSERT_FALSE(play(kNormal, {}));
  EXPECT_TRUE(con.transcript().starts_with(kNote));
}

TEST_F(Case3Test, DrawsTheFlowerCountThenThePressTargetAtEveryEntry) {
  // Two draws a visit on every difficulty, also where they are not used.
  for (int difficulty : {kEasy, kNormal, kHard}) {
    SCOPED_TRACE(difficulty);
    start_game();
    queue_draws({1, 2, 3, 4, 99});
    ASSERT_TRUE(play(difficulty, {"^Z"}));
    ASSERT_TRUE(play(difficulty, {"^Z"}));
    EXPECT_EQ(draw_random(), 99);
  }
  // On hard the first draw is the flower count, the second the press target:
  // draws 5 and 0 give six flowers and one press.
  start_game();
  queue_draws({5, 0});
  ASSERT_FALSE(play(kHard, turns({kToPress, "D", kWallToFlowers})));
  EXPECT_TRUE(con.screen().starts_with(
      "你在地上发现了6朵小花,十分漂亮,小花旁边放着一张纸条:一人站杆顶\n\n"));
}

TEST_F(Case3Test, WaysThroughOnEachDifficulty) {
  struct Case {
    int difficulty;
    std::string_view scene;
    std::string typed;
  };
  const Case cases[] = {
      {kEasy, kStoneScene, "137"},
      {kNormal, kMonsterScene, "731"},
      {kHard, kMonsterScene, "164"},
  };
  for (const Case& tc : cases) {
    SCOPED_TRACE(tc.difficulty);
    start_game();
    queue_draws({kFourFlowers, kSixPresses});
    std::vector<std::string> waits = to_password(tc.difficulty);
    waits.emplace_back(" ");
    EXPECT_TRUE(play(tc.difficulty, waits, tc.typed));
    EXPECT_EQ(con.waits_left(), 0);
    std::vector<std::string> shown = con.screens();
    // The scene, the typed password echoed on the next line.
    ASSERT_GE(shown.size(), 2u);
    EXPECT_EQ(shown[shown.size() - 2], played(tc.scene) + tc.typed + "\n");
    EXPECT_EQ(con.screen(), played(kRight) + "\n恭喜获得:[金币]x10\n\n按任意键返回首页\n");
    EXPECT_EQ(con.color_of("恭喜获得:[金币]x10"), kYellow);
    EXPECT_EQ(con.color_of("按任意键返回首页"), kYellow);
    EXPECT_EQ(cs[1], 3);
    EXPECT_EQ(coin, 30);
    EXPECT_EQ(saved(), won_code());
  }
}

TEST_F(Case3Test, RepeatWinAwardsNothing) {
  cs[1] = 3;
  std::vector<std::string> waits = to_password(kNormal);
  waits.emplace_back(" ");
  EXPECT_TRUE(play(kNormal, waits, "137"));
  EXPECT_EQ(con.waits_left(), 0);
  EXPECT_EQ(con.screen(), played(kRight) + "\n按任意键返回首页\n");
  EXPECT_EQ(cs[1], 3);
  EXPECT_EQ(coin, 20);
  EXPECT_EQ(saved(), "");
}

TEST_F(Case3Test, Failures) {
  struct Case {
    const char* name;
    int difficulty;
    std::vector<std::string> waits;
    std::string typed;
    std::string_view text;
  };
  const Case cases[] = {
      {"poisoned candy at the start, normal", kNormal, turns({"SS"}), "", kPoisoned},
      {"poisoned candy at the start, hard", kHard, turns({"SS"}), "", kPoisoned},
      {"the candy placed by the song, easy", kEasy, turns({kToCandy, " ", kCandyToPoison}), "",
       kPoisoned},
      {"door, easy", kEasy, turns({kEasyToFlowers, kFlowersToDoor}), "", kSwallowed},
      {"door, normal", kNormal, turns({kToPress, times(7, 'D'), kWallToFlowers, kFlowersToDoor}),
       "", kSwallowed},
      {"door, hard", kHard, turns({kToPress, times(6, 'D'), kWallToFlowers, kFlowersToDoor}), "",
       kSwallowed},
      {"wrong password, easy", kEasy, to_password(kEasy), "100", kWrong},
      {"wrong password, normal", kNormal, to_password(kNormal), "100", kWrong},
      {"wrong password, hard", kHard, to_password(kHard), "100", kWrong},
      // Standard input has ended: no number, so wrong; the level still
      // shows its ending and waits for its key.
      {"end of input at the password", kNormal, to_password(kNormal), "", kWrong},
  };
  for (const Case& tc : cases) {
    SCOPED_TRACE(tc.name);
    start_game();
    queue_draws({kFourFlowers, kSixPresses});
    std::vector<std::string> waits = tc.waits;
    waits.emplace_back(" ");
    EXPECT_TRUE(play(tc.difficulty, waits, tc.typed));
    EXPECT_EQ(con.waits_left(), 0);
    EXPECT_EQ(con.screen(), failed(tc.text));
    EXPECT_EQ(cs[1], 2);
    EXPECT_EQ(coin, 20);
    EXPECT_EQ(saved(), "");
  }
}

TEST_F(Case3Test, EasyCandySongPlacesThePoisonedCandyAndTheStone) {
  ASSERT_FALSE(play(kEasy, turns({kToCandy})));
  EXPECT_EQ(con.screen(), event(kCandySong));
  ASSERT_FALSE(play(kEasy, turns({kToCandy, " "})));
  Grid grid(con, kMap);
  EXPECT_EQ(grid.player(), (Pos{3, 1}));
  EXPECT_EQ(grid.at(8, 4), "糖");
  EXPECT_EQ(grid.at(10, 1), "石");
  EXPECT_EQ(grid.color(8, 4), kRed);
  EXPECT_EQ(grid.color(10, 1), kBrightBlue);
  // The sweet candy is gone: leaving (3, 1) shows floor there.
  ASSERT_FALSE(play(kEasy, turns({kToCandy, " ", "S"})));
  EXPECT_EQ(Grid(con, kMap).at(3, 1), "  ");
}

TEST_F(Case3Test, EasyNeverArmsThePressCounter) {
  ASSERT_FALSE(play(kEasy, turns({kToPress, times(9, 'D')})));
  EXPECT_EQ(Grid(con, kMap).player(), (Pos{1, 3}));
  EXPECT_EQ(Grid(con, kMap).at(1, 4), "墙");
  EXPECT_EQ(Grid(con, kMap).at(10, 1), "  ");
}

TEST_F(Case3Test, SeventhPressOpensTheWallAndCarriesThePlayerIn) {
  // The D that arrives on (1, 3) is not counted: the counter is armed at
  // the end of that turn. Six presses against the wall leave it standing.
  ASSERT_FALSE(play(kNormal, turns({kToPress, times(6, 'D')})));
  EXPECT_EQ(Grid(con, kMap).player(), (Pos{1, 3}));
  EXPECT_EQ(Grid(con, kMap).at(1, 4), "墙");
  EXPECT_EQ(Grid(con, kMap).at(10, 1), "  ");
  ASSERT_FALSE(play(kNormal, turns({kToPress, times(7, 'D')})));
  EXPECT_EQ(Grid(con, kMap).player(), (Pos{1, 4}));
  EXPECT_EQ(Grid(con, kMap).at(10, 1), "怪");
  EXPECT_EQ(Grid(con, kMap).color(10, 1), kBrightBlue);  // 怪
  // Back on (1, 3) the wall stays open.
  ASSERT_FALSE(play(kNormal, turns({kToPress, times(7, 'D'), "A"})));
  EXPECT_EQ(Grid(con, kMap).at(1, 4), "  ");
}

TEST_F(Case3Test, PressesCountWhereverThePlayerStands) {
  // Armed on (1, 3), then three times left and right again (three presses
  // that move), then four against the wall: the seventh goes through.
  ASSERT_FALSE(play(kNormal, turns({kToPress, "ADADAD", "DDD"})));
  EXPECT_EQ(Grid(con, kMap).player(), (Pos{1, 3}));
  EXPECT_EQ(Grid(con, kMap).at(1, 4), "墙");
  ASSERT_FALSE(play(kNormal, turns({kToPress, "ADADAD", "DDDD"})));
  EXPECT_EQ(Grid(con, kMap).player(), (Pos{1, 4}));
  // D held with A counts too: the D of a turn that goes right and back.
  ASSERT_FALSE(play(kNormal, {"D", "D", "[DA]", "[DA]", "[DA]", "D", "D", "D", "D"}));
  EXPECT_EQ(Grid(con, kMap).player(), (Pos{1, 4}));
}

TEST_F(Case3Test, HardNeedsThePressTargetOfItsDraw) {
  for (int target : {1, 6, 9}) {
    SCOPED_TRACE(target);
    start_game();
    // A draw counts modulo 9.
    const int draw = 9 * 100 + target - 1;
    queue_draws({kFourFlowers, draw, kFourFlowers, draw});
    ASSERT_FALSE(play(kHard, turns({kToPress, times(target - 1, 'D')})));
    EXPECT_EQ(Grid(con, kMap).at(1, 4), "墙");
    ASSERT_FALSE(play(kHard, turns({kToPress, times(target, 'D')})));
    EXPECT_EQ(Grid(con, kMap).player(), (Pos{1, 4}));
    EXPECT_EQ(Grid(con, kMap).at(10, 1), "怪");
  }
}

TEST_F(Case3Test, FlowersChangeTheHintFromTheNextTurnOn) {
  struct Case {
    int difficulty;
    std::string hint;
  };
  const Case cases[] = {
      {kNormal, std::string(kThreeFlowers)},
      {kHard, "你在地上发现了4朵小花,十分漂亮,小花旁边放着一张纸条:一人站杆顶"},
  };
  for (const Case& tc : cases) {
    SCOPED_TRACE(tc.difficulty);
    start_game();
    int presses = tc.difficulty == kHard ? 6 : 7;
    std::string to_flowers =
        std::string(kToPress) + times(presses, 'D') + std::string(kWallToFlowers);
    // Up to the flowers, the note.
    queue_draws({kFourFlowers, kSixPresses});
    ASSERT_FALSE(play(tc.difficulty, turns({to_flowers.substr(0, to_flowers.size() - 1)})));
    EXPECT_TRUE(con.screen().starts_with(std::string(kNote) + "\n\n墙"));
    queue_draws({kFourFlowers, kSixPresses});
    ASSERT_FALSE(play(tc.difficulty, turns({to_flowers})));
    EXPECT_EQ(Grid(con, kMap).player(), (Pos{6, 10}));
    EXPECT_TRUE(con.screen().starts_with(tc.hint + "\n\n墙"));
    EXPECT_EQ(con.screen_spans().front().color, kBrightMagenta);
    // Leaving the flowers keeps it; the flowers stay.
    queue_draws({kFourFlowers, kSixPresses});
    ASSERT_FALSE(play(tc.difficulty, turns({to_flowers, "A"})));
    EXPECT_TRUE(con.screen().starts_with(tc.hint + "\n\n墙"));
    EXPECT_EQ(Grid(con, kMap).at(6, 10), "花");
  }
  // Easy shows three flowers too.
  start_game();
  ASSERT_FALSE(play(kEasy, turns({kEasyToFlowers})));
  EXPECT_EQ(Grid(con, kMap).player(), (Pos{6, 10}));
  EXPECT_TRUE(con.screen().starts_with(std::string(kThreeFlowers) + "\n\n墙"));
}

TEST_F(Case3Test, CtrlZLeavesAndTheNextEntryStartsAfresh) {
  // Three presses counted, then Ctrl+Z: nothing shown, nothing changed.
  ASSERT_TRUE(play(kNormal, turns({kToPress, "DDD", "^Z"})));
  EXPECT_EQ(con.waits_left(), 0);
  EXPECT_EQ(cs[1], 2);
  EXPECT_EQ(saved(), "");
  // Four more on the next entry do not reach seven: the counter starts
  // unarmed, and must be armed on (1, 3) again.
  ASSERT_FALSE(play(kNormal, turns({kToPress, "DDDD"})));
  EXPECT_EQ(Grid(con, kMap).player(), (Pos{1, 3}));
  EXPECT_EQ(Grid(con, kMap).at(1, 4), "墙");
  // On hard the next entry draws a new press target.
  queue_draws({kFourFlowers, kSixPresses, kFourFlowers, 1});
  ASSERT_TRUE(play(kHard, turns({kToPress, "^Z"})));
  ASSERT_FALSE(play(kHard, turns({kToPress, "DD"})));
  EXPECT_EQ(Grid(con, kMap).player(), (Pos{1, 4}));
}

TEST_F(Case3Test, CtrlZAfterTheMapChangedBringsBackTheInitialMap) {
  // Easy: the candy eaten (the poisoned one placed, the stone shown), then
  // Ctrl+Z. The next entry has the sweet candy back and neither of the two.
  ASSERT_TRUE(play(kEasy, turns({kToCandy, " ", "^Z"})));
  ASSERT_FALSE(play(kEasy, {}));
  EXPECT_EQ(Grid(con, kMap).player(), (Pos{1, 1}));
  EXPECT_EQ(Grid(con, kMap).at(3, 1), "糖");
  EXPECT_EQ(Grid(con, kMap).color(3, 1), kBrightRed);
  EXPECT_EQ(Grid(con, kMap).at(8, 4), "  ");
  EXPECT_EQ(Grid(con, kMap).at(10, 1), "  ");
  // Normal: the hidden wall opened and the monster shown, then Ctrl+Z. The
  // next entry has the wall standing and no monster.
  ASSERT_TRUE(play(kNormal, turns({kToPress, times(7, 'D'), "^Z"})));
  ASSERT_FALSE(play(kNormal, {}));
  EXPECT_EQ(Grid(con, kMap).at(1, 4), "墙");
  EXPECT_EQ(Grid(con, kMap).at(10, 1), "  ");
  EXPECT_EQ(cs[1], 2);
  EXPECT_EQ(saved(), "");
}

// One password entry and whether it opens the way.
struct Entry {
  int difficulty;
  const char* typed;  // lines, "\n" between them
  bool right;
};

void PrintTo(const Entry& entry, std::ostream* os) {
  *os << "difficulty " << entry.difficulty << " \"" << entry.typed << "\"";
}

class Case3Password : public Case3Test, public ::testing::WithParamInterface<Entry> {};

TEST_P(Case3Password, OneAttemptJudged) {
  const Entry& entry = GetParam();
  queue_draws({kFourFlowers, kSixPresses});
  std::vector<std::string> waits = to_password(entry.difficulty);
  waits.emplace_back(" ");
  EXPECT_TRUE(play(entry.difficulty, waits, entry.typed));
  EXPECT_EQ(con.waits_left(), 0);
  if (entry.right) {
    EXPECT_EQ(con.screen(), played(kRight) + "\n恭喜获得:[金币]x10\n\n按任意键返回首页\n");
    EXPECT_EQ(cs[1], 3);
    EXPECT_EQ(saved(), won_code());
  } else {
    EXPECT_EQ(con.screen(), failed(kWrong));
    EXPECT_EQ(cs[1], 2);
    EXPECT_EQ(saved(), "");
  }
}

// Hard with four flowers and a press target of six: 1, 6, 4.
INSTANTIATE_TEST_SUITE_P(Case3Hard, Case3Password,
                         ::testing::Values(Entry{kHard, "164", true}, Entry{kHard, "0164", true},
                                           Entry{kHard, "+164", true},
                                           // Enter alone keeps the read waiting; blanks before
                                           // the number and text after it do not matter.
                                           Entry{kHard, "\n  164", true},
                                           Entry{kHard, "164abc", true}, Entry{kHard, "146", false},
                                           Entry{kHard, "173", false}, Entry{kHard, "137", false},
                                           Entry{kHard, "264", false}, Entry{kHard, "1164", false},
                                           // The last two digits right, but no three-digit
                                           // number: a leading 0 is no digit of it.
                                           Entry{kHard, "64", false}, Entry{kHard, "064", false},
                                           Entry{kHard, "-164", false}, Entry{kHard, "abc", false},
                                           Entry{kHard, "abc 164", false},
                                           Entry{kHard, "99999999999", false},
                                           Entry{kHard, "4294967460", false}));

// Easy and normal: the digits 1, 3 and 7 in any order.
INSTANTIATE_TEST_SUITE_P(
    Case3EasyAndNormal, Case3Password,
    ::testing::Values(
        Entry{kEasy, "137", true}, Entry{kEasy, "173", true}, Entry{kEasy, "317", true},
        Entry{kEasy, "371", true}, Entry{kEasy, "713", true}, Entry{kEasy, "731", true},
        Entry{kEasy, "377", false}, Entry{kEasy, "1370", false}, Entry{kEasy, "13", false},
        Entry{kNormal, "137", true}, Entry{kNormal, "173", true}, Entry{kNormal, "317", true},
        Entry{kNormal, "371", true}, Entry{kNormal, "713", true}, Entry{kNormal, "731", true},
        Entry{kNormal, "377", false}, Entry{kNormal, "1370", false}, Entry{kNormal, "13", false},
        Entry{kNormal, "164", false}, Entry{kNormal, "177", false}));

// What is typed at the password, then a save code entered again in the
// settings console: the login reads the new code, not what was left of the
// password's line.
struct Relogin {
  const char* typed;
  bool right;
};

void PrintTo(const Relogin& entry, std::ostream* os) { *os << "\"" << entry.typed << "\""; }

class Case3Relogin : public Case3Test, public ::testing::WithParamInterface<Relogin> {};

TEST_P(Case3Relogin, SettingsReadTheNextCodeTyped) {
  const Relogin& entry = GetParam();
  // 60 coins, five levels, achievement 1, the gun.
  const std::string code = {C_O_I_N[6], CN1[5], ac_SET[1], shop_SET[1]};
  std::vector<std::string> waits = to_password(kNormal);
  waits.emplace_back(" ");
  waits.emplace_back("T");
  ASSERT_TRUE(play(kNormal, waits, std::string(entry.typed) + "\n" + code + "\n0"));
  EXPECT_EQ(con.screen(), entry.right
                              ? played(kRight) + "\n恭喜获得:[金币]x10\n\n按任意键返回首页\n"
                              : failed(kWrong));
  ctrl(con, con.window(), world, read);
  EXPECT_EQ(con.waits_left(), 0);
  EXPECT_EQ(coin, 60);
  EXPECT_EQ(cs[1], 5);
  EXPECT_EQ(ac[0], 1);
  EXPECT_EQ(shop[0], 1);
  EXPECT_EQ(ly, 0);
}

INSTANTIATE_TEST_SUITE_P(Case3AfterThePassword, Case3Relogin,
                         ::testing::Values(Relogin{"abc def", false}, Relogin{"13 7", false},
                                           Relogin{"99999999999 1", false}, Relogin{"-", false},
                                           Relogin{"137 Qa00", true}));

TEST_F(Case3Test, LevelSelectDigitSixOpensIt) {
  c[1] = kNormal;
  con.press({"6"});
  EXPECT_FALSE(run(ch_case1, con, world));  // at the level's first key wait
  EXPECT_TRUE(contains(con.transcript(), "新·啾啾迷阵记\n第三关:我的密码!\n当前难度:普通模式\n"));
  EXPECT_TRUE(con.screen().starts_with(std::string(kNote) + "\n\n墙"));
  EXPECT_EQ(Grid(con, kMap).player(), (Pos{1, 1}));
}

}  // namespace
}  // namespace vqz::level_test
