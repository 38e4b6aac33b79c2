// The level frame on a tiny maze of the tests' own: the turn, the drawing
// pass, the band and the blocking codes, the poll order, where Ctrl+Z is
// polled, every hook and the endings, without the rules of a real level.
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "level_fixture.h"
#include "levels/frame.h"
#include "ui/ops.h"

namespace vqz::level_test {
namespace {

// Runs a small level built of test-supplied hooks against a scripted console and checks what the
// frame drew, where the player stands and which hooks ran. A test fills the hooks, presses the
// keys of one or more waits and calls the fixture's play, which drives the level until it returns
// or the script runs dry. The hook log shows the order inside a turn, while the console's screens
// show the result of each drawing pass. Grid size, band and legend come from one constant data
// set, and tests vary its poll order, Ctrl+Z place and colour reset through parameters.
constexpr MapSize kMap{5, 6};

constexpr int kStone = 3;  // blocks
constexpr int kGrass = 4;  // does not block
// clang-format off
constexpr int kTinyMap[5][6] = {
    {1, 1, 1, 1, 1, 1},
    {1, 0, 4, 0, 0, 1},  // (1, 4): floor outside the band's columns
    {1, 0, 1, 3, 0, 1},
    {1, 0, 9, 0, 0, 1},  // row 3: outside the band's rows; 9 has no glyph
    {1, 1, 1, 1, 1, 2},
};
// clang-format on
constexpr Glyph kTinyLegend[] = {
    kFloorGlyph, kWallGlyph, kDoorGlyph, {kStone, "石", kRed}, {kGrass, "草", kGreen}};
// Membership here decides what stops a move, not whether the code has a glyph: grass has one and
// is walked on. The door's code 2 is not listed either, but the door lies outside the band.
constexpr int kTinyBlocking[] = {1, kStone};

// The band ends at row 2 and column 3 although open floor continues at (1, 4) and in row 3, so a
// move refused there can only come from the band's limits and not from a blocking code.
constexpr MazeData tiny(std::array<int, 4> polls = {'D', 'A', 'S', 'W'},
                        bool exit_before_moves = false, bool reset_before_wait = true) {
  return MazeData{
      .number = 1,
      .rows = 5,
      .cols = 6,
      .map = &kTinyMap[0][0],
      .legend = kTinyLegend,
      .last_row = 2,
      .last_col = 3,
      .blocking = kTinyBlocking,
      .polls = polls,
      .exit_before_moves = exit_before_moves,
      .reset_before_wait = reset_before_wait,
      .intro = {.text = "小小 迷宫", .empty_line = true, .prompt = kGoOnPrompt},
  };
}
// The data of levels built without an argument. Tests that need a variant build their own before
// the level, so that it outlives the level.
constexpr MazeData kTiny = tiny();

// A level made of hooks a test fills in; every hook call is logged.
class TinyLevel : public MazeLevel {
 public:
  explicit TinyLevel(const MazeData& data = kTiny) : MazeLevel(data) {}

  // Hook names in call order. The two draw hooks add no entry, so an expected log lists the steps
  // of a turn and not its cells.
  std::vector<std::string> log;
  bool enter_result = true;
  // An empty function is tested for before each call, since calling it would throw
  // std::bad_function_call. Left unset, these two go on with the turn, the draw hooks yield no
  // glyph and key_fn leaves the key to the frame.
  std::function<Turn(TinyLevel&, Console&)> before_wait_fn, rules_fn;
  std::function<const Glyph*(TinyLevel&, int, int)> draw_over_fn, draw_own_fn;
  std::function<Turn(TinyLevel&, Console&, int)> key_fn;
  std::function<void(TinyLevel&)> start_fn;

  // The frame's services, for the tests.
  using MazeLevel::at;
  using MazeLevel::cell;
  using MazeLevel::cell_at;
  using MazeLevel::Closing;
  using MazeLevel::event_story;
  using MazeLevel::lose;
  using MazeLevel::step;
  using MazeLevel::win;
  int row() const { return row_; }
  int col() const { return col_; }

 private:
  bool enter(Console&) override {
    log.push_back("enter");
    return enter_result;
  }
  // The position is logged before start_fn runs, which shows that the frame has already placed the
  // player by then.
  void start() override {
    log.push_back("start at " + std::to_string(row_) + "," + std::to_string(col_));
    if (start_fn) start_fn(*this);
  }
  void header(Console& con) override {
    log.push_back("header");
    line(con, kBrightMagenta, "提示");
  }
  const Glyph* draw_over(int y, int x) override {
    return draw_over_fn ? draw_over_fn(*this, y, x) : nullptr;
  }
  const Glyph* draw_own(int y, int x) override {
    return draw_own_fn ? draw_own_fn(*this, y, x) : nullptr;
  }
  Turn before_wait(Console& con) override {
    log.push_back("before_wait");
    return before_wait_fn ? before_wait_fn(*this, con) : Turn::kGoOn;
  }
  // A test's key_fn replaces the frame's own handling entirely: unless it moves the player itself,
  // the key moves nothing.
  Turn key_pressed(Console& con, int key) override {
    log.push_back(std::string("key ") + static_cast<char>(key));
    return key_fn ? key_fn(*this, con, key) : MazeLevel::key_pressed(con, key);
  }
  Turn rules(Console& con) override {
    log.push_back("rules");
    return rules_fn ? rules_fn(*this, con) : Turn::kGoOn;
  }
};

class MazeFrame : public LevelTest {
 protected:
  void SetUp() override {
    LevelTest::SetUp();
    // Marks the intro as seen, so the first wait is that of the first turn. Tests about what comes
    // before it set this back to 0.
    c[2] = 1;
  }
  // Plays `level` on the script; true when it returned by itself.
  bool play(TinyLevel& level) {
    // ScriptEnd is thrown when the level waits for a key and the script has none left. For a level
    // that would go on forever this is the normal way out, so false means "still running", not
    // failure.
    try {
      level.play(con, world);
      return true;
    } catch (const ScriptEnd&) {
      return false;
    }
  }
};

// Each cell is two columns wide, and one without a glyph is two blanks. Row 3 therefore shows
// eight blanks between its walls: three floor cells and the 9.
constexpr const char* kFirstScreen =
    "提示\n"
    "墙墙墙墙墙墙\n"
    "墙我草    墙\n"
    "墙  墙石  墙\n"
    "墙        墙\n"
    "墙墙墙墙墙门\n";

TEST_F(MazeFrame, TurnDrawsHeaderThenGridWithThePlayerOverItsCell) {
  TinyLevel level;
  EXPECT_FALSE(play(level));  // to the first key wait
  EXPECT_EQ(con.screen(), kFirstScreen);
  // Blank cells set no colour of their own and join the span before them: the two floor cells
  // after the grass are part of the green one, and the last line end belongs to the door's.
  std::vector<ScriptedConsole::Span> expected = {
      {kBrightMagenta, "提示\n"},
      {kBrightGreen, "墙墙墙墙墙墙\n墙"},
      {kPlain, "我"},
      {kGreen, "草    "},
      {kBrightGreen, "墙\n墙  墙"},
      {kRed, "石  "},
      {kBrightGreen, "墙\n墙        墙\n墙墙墙墙墙"},
      {kBrightBlue, "门\n"},
  };
  EXPECT_EQ(con.screen_spans(), expected);
  EXPECT_EQ(con.color(), kPlain);  // reset before the wait
  EXPECT_EQ(level.log,
            (std::vector<std::string>{"enter", "start at 1,1", "header", "before_wait"}));
}

TEST_F(MazeFrame, ALevelMayKeepItsColourThroughTheWait) {
  const MazeData data = tiny({'D', 'A', 'S', 'W'}, false, false);
  TinyLevel level(data);
  EXPECT_FALSE(play(level));
  EXPECT_EQ(con.color(), kBrightBlue);  // the door, drawn last
}

TEST_F(MazeFrame, MovesStayInTheBandAndOffBlockingCodes) {
  struct Case {
    const char* name;
    std::string keys;  // one key a turn
    Pos end;
  };
  const Case cases[] = {
      {"onto a code that does not block", "D", {1, 2}},
      {"a wall blocks", "DS", {1, 2}},
      {"a code of the blocking list blocks", "DDS", {1, 3}},
      {"floor right of the band's last column", "DDD", {1, 3}},
      {"floor below the band's last row", "SS", {2, 1}},
      {"the border above", "W", {1, 1}},
      {"the border to the left", "A", {1, 1}},
      {"back and forth", "DDAA", {1, 1}},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.name);
    TinyLevel level;
    con = ScriptedConsole();
    // One wait for each key, then one with no key down, which must leave the player where the keys
    // brought him.
    con.press(turns(row.keys)).press({"[]"});
    EXPECT_FALSE(play(level));
    // Checked twice, in the level's own fields and in the drawn grid, so that the two cannot drift
    // apart.
    EXPECT_EQ((Pos{level.row(), level.col()}), row.end);
    EXPECT_EQ(Grid(con, kMap).player(), row.end);
  }
}

// Each poll starts from where the key before it left the player. With D and A held, D goes to (1,
// 2) and A comes back to (1, 1) in the same turn.
TEST_F(MazeFrame, KeysHeldTogetherMoveInTheLevelsPollOrder) {
  struct Case {
    const char* name;
    std::array<int, 4> polls;
    std::string held;
    Pos end;
  };
  const Case cases[] = {
      // D then S: (1, 2), then the wall below it; S then D: (2, 1), then the wall right of it.
      {"D before S", {'D', 'A', 'S', 'W'}, "[DS]", {1, 2}},
      {"S before D", {'S', 'D', 'A', 'W'}, "[DS]", {2, 1}},
      {"each key once: D and A", {'D', 'A', 'S', 'W'}, "[DA]", {1, 1}},
      {"a key not polled moves nothing", {'D', 'A', 'S', 'W'}, "X", {1, 1}},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.name);
    MazeData data = tiny(row.polls);
    TinyLevel level(data);
    con = ScriptedConsole();
    con.press({row.held, "[]"});
    EXPECT_FALSE(play(level));
    EXPECT_EQ((Pos{level.row(), level.col()}), row.end);
  }
}

TEST_F(MazeFrame, CtrlZIsPolledWhereTheLevelSays) {
  struct Case {
    bool before_moves;
    std::vector<std::string> log_tail;
  };
  // Both keys are down in the one wait. Polled late, Ctrl+Z still lets D be handled but ends the
  // level before the rules; polled early, it leaves no key entry at all.
  for (Case row : {Case{false, {"before_wait", "key D"}}, Case{true, {"before_wait"}}}) {
    SCOPED_TRACE(row.before_moves ? "before the moves" : "after the moves");
    MazeData data = tiny({'D', 'A', 'S', 'W'}, row.before_moves);
    TinyLevel level(data);
    con = ScriptedConsole();
    con.press({"[^ZD]"});
    EXPECT_TRUE(play(level));
    std::vector<std::string> tail(
        level.log.end() - static_cast<std::ptrdiff_t>(row.log_tail.size()), level.log.end());
    EXPECT_EQ(tail, row.log_tail);
    EXPECT_EQ(con.waits_left(), 0);
  }
}

TEST_F(MazeFrame, EnterFalseLeavesBeforeTheIntro) {
  // The intro is due here, so an empty transcript proves that enter was asked first.
  c[2] = 0;
  TinyLevel level;
  level.enter_result = false;
  EXPECT_TRUE(play(level));
  EXPECT_EQ(level.log, std::vector<std::string>{"enter"});
  EXPECT_EQ(con.transcript(), "");
  EXPECT_TRUE(con.wait_times().empty());
}

TEST_F(MazeFrame, IntroWithItsEmptyLineAndPromptThenAFreshScreen) {
  c[2] = 0;
  TinyLevel level;
  // The space answers the intro's prompt and the empty press the first turn's wait. The blank in
  // the intro's text becomes a line break on the screen.
  con.press({" ", "[]"});
  EXPECT_FALSE(play(level));
  std::vector<std::string> shown = con.screens();
  ASSERT_GE(shown.size(), 3u);
  EXPECT_EQ(shown[1], "小小\n迷宫\n\n按任意键继续游戏\n");
  EXPECT_EQ(con.screen(), kFirstScreen);
}

TEST_F(MazeFrame, StartRunsOnTheFreshMapAndPlayer) {
  TinyLevel level;
  // Turns the grass at (1, 2) into a blocking code in the level's grid; the constant map stays as
  // it was.
  level.start_fn = [](TinyLevel& l) { l.cell(1, 2) = kStone; };
  con.press({"D", "[]"});
  EXPECT_FALSE(play(level));
  EXPECT_EQ(Grid(con, kMap).at(1, 2), "石");
  EXPECT_EQ(level.col(), 1);  // the stone blocks
  // The next visit starts from the map again, not from the changed grid.
  TinyLevel again;
  con = ScriptedConsole();
  con.press({"[]"});
  EXPECT_FALSE(play(again));
  EXPECT_EQ(Grid(con, kMap).at(1, 2), "草");
}

TEST_F(MazeFrame, DrawOverComesBeforeThePlayerAndDrawOwnAfterIt) {
  TinyLevel level;
  // Over: the whole first row of the band, the player's cell too.
  static constexpr Glyph kSpike{kNoCode, "刺", kGrey}, kFog{kNoCode, "??", kGrey};
  level.draw_over_fn = [](TinyLevel&, int y, int x) {
    return y != 1 || x == 0 || x == 5 ? nullptr : &kSpike;
  };
  // Own: every cell of row 2; it never hides the player.
  level.draw_own_fn = [](TinyLevel&, int y, int) { return y != 2 ? nullptr : &kFog; };
  con.press({"S"});
  EXPECT_FALSE(play(level));
  std::vector<std::string> shown = con.screens();
  // The frame drawn before S was pressed, with the player hidden under the spikes. The last screen
  // has him at (2, 1), where the row's own glyphs leave him visible.
  const std::string& first = shown[shown.size() - 2];
  EXPECT_TRUE(contains(first, "墙刺刺刺刺墙\n????????????\n")) << first;
  EXPECT_TRUE(contains(con.screen(), "墙刺刺刺刺墙\n??我????????\n")) << con.screen();
}

TEST_F(MazeFrame, BeforeWaitMayStartTheNextTurnOrEndTheLevel) {
  TinyLevel level;
  int calls = 0;
  // No key is scripted, so any wait would throw and make play return false.
  level.before_wait_fn = [&](TinyLevel&, Console&) {
    return ++calls == 1 ? Turn::kNext : Turn::kOver;
  };
  EXPECT_TRUE(play(level));
  EXPECT_EQ(level.log, (std::vector<std::string>{"enter", "start at 1,1", "header", "before_wait",
                                                 "header", "before_wait"}));
  EXPECT_TRUE(con.wait_times().empty());  // neither turn waited for a key
}

TEST_F(MazeFrame, AKeyHookEndingTheTurnSkipsLaterPollsCtrlZAndRules) {
  TinyLevel level;
  level.key_fn = [](TinyLevel&, Console&, int key) {
    return key == 'D' ? Turn::kNext : Turn::kGoOn;
  };
  // D is polled first, so its kNext drops S, Ctrl+Z and the rules together. Had Ctrl+Z still been
  // polled, play would have returned true.
  con.press({"[^ZDS]"});
  EXPECT_FALSE(play(level));
  EXPECT_EQ(level.log, (std::vector<std::string>{"enter", "start at 1,1", "header", "before_wait",
                                                 "key D", "header", "before_wait"}));
  EXPECT_EQ((Pos{level.row(), level.col()}), (Pos{1, 1}));  // the hook took D's move
}

TEST_F(MazeFrame, RulesComeLastAndMayEndTheLevel) {
  TinyLevel level;
  level.rules_fn = [](TinyLevel& l, Console&) { return l.at(1, 2) ? Turn::kOver : Turn::kGoOn; };
  // Down to (2, 1), back to (1, 1), then right to (1, 2), where the rules must see the move in the
  // same turn: no fourth wait is scripted.
  con.press({"S", "W", "D"});
  EXPECT_TRUE(play(level));
  EXPECT_EQ(level.log.back(), "rules");
  EXPECT_EQ(con.waits_left(), 0);
}

// One way to end a level: the progress it starts from, the call that ends it, and the screen,
// progress and save code it must leave. An empty code means that nothing was saved.
struct Ending {
  const char* name;
  int progress;
  std::function<Turn(TinyLevel&, Console&)> ending;
  int waits;  // key waits of the ending
  std::string screen;
  int progress_after;
  std::string saved;
  // GoogleTest finds this by argument-dependent lookup and prints the row's name in place of its
  // raw bytes.
  friend void PrintTo(const Ending& e, std::ostream* os) { *os << e.name; }
};

// Takes the parameter through the interface class because the fixture already derives from a test
// class.
class MazeEndings : public MazeFrame, public ::testing::WithParamInterface<Ending> {};

TEST_P(MazeEndings, ClosingLinesAndTheAwardInTheirPlace) {
  const Ending& row = GetParam();
  cs[1] = row.progress;
  TinyLevel level;
  level.rules_fn = row.ending;
  // The empty press brings the first turn to its rules, which run the ending. The spaces after it
  // match the ending's waits exactly: one too few would throw, one too many would stay in
  // waits_left.
  con.press({"[]"});
  for (int i = 0; i < row.waits; ++i) con.press({" "});
  EXPECT_TRUE(play(level));
  EXPECT_EQ(con.waits_left(), 0);
  EXPECT_EQ(con.screen(), row.screen);
  EXPECT_EQ(cs[1], row.progress_after);
  EXPECT_EQ(saved(), row.saved);
}

// The names become part of the test names, so they hold only letters, digits and underscores. The
// last row starts with the level already won: its closing lines show, but no award is given and
// nothing is saved.
INSTANTIATE_TEST_SUITE_P(
    Frame, MazeEndings,
    ::testing::Values(
        Ending{"lose", 0,
               [](TinyLevel& l, Console& con) { return l.lose(con, "输了", "按任意键返回首页"); },
               1, "输了\n\n按任意键返回首页\n", 0, ""},
        Ending{"win_award_then_closing", 0,
               [](TinyLevel& l, Console& con) { return l.win(con, "赢了", "按任意键返回首页"); }, 1,
               "赢了\n\n恭喜获得:[金币]x10\n\n按任意键返回首页\n", 1, "7a00"},
        Ending{"win_without_closing", 0,
               [](TinyLevel& l, Console& con) { return l.win(con, "赢了"); }, 1,
               "赢了\n\n恭喜获得:[金币]x10\n", 1, "7a00"},
        Ending{"win_closing_then_award", 0,
               [](TinyLevel& l, Console& con) {
                 // With the closing lines first there are two waits, one after them and one after
                 // the award, yet both texts stay on the same screen.
                 return l.win(con, "赢了", "通关成功", TinyLevel::Closing::kBeforeAward);
               },
               2, "赢了\n\n通关成功\n\n恭喜获得:[金币]x10\n", 1, "7a00"},
        Ending{"repeat_win", 1,
               [](TinyLevel& l, Console& con) { return l.win(con, "赢了", "按任意键返回首页"); }, 1,
               "赢了\n\n按任意键返回首页\n", 1, ""}),
    [](const ::testing::TestParamInfo<Ending>& info) { return std::string(info.param.name); });

TEST_F(MazeFrame, EventStoryThenTheLevelGoesOn) {
  TinyLevel level;
  int turns = 0;
  level.rules_fn = [&](TinyLevel& l, Console& con) {
    // Only the first turn tells the story; the second press answers its prompt, and the frame then
    // draws the unchanged grid again.
    if (++turns == 1) l.event_story(con, "发生 了");
    return Turn::kGoOn;
  };
  con.press({"[]", " "});
  EXPECT_FALSE(play(level));
  std::vector<std::string> shown = con.screens();
  EXPECT_EQ(shown[shown.size() - 2], "发生\n了\n\n按任意键继续游戏\n");
  EXPECT_EQ(con.screen(), kFirstScreen);
}

// The flat index is row * 6 + column: 8 is (1, 2), the grass, and 29 is (4, 5), the door. Row and
// column are each checked on their own, since (0, 6) would otherwise pass as flat index 6.
TEST_F(MazeFrame, CellsOffTheGridThrowAndTheFlatIndexRunsRowByRow) {
  TinyLevel level;
  level.start_fn = [](TinyLevel& l) {
    EXPECT_EQ(&l.cell_at(6), &l.cell(1, 0));  // past row 0's end lies row 1
    EXPECT_EQ(l.cell_at(8), kGrass);
    EXPECT_EQ(l.cell_at(29), 2);
    EXPECT_THROW(l.cell_at(30), std::out_of_range);
    EXPECT_THROW(l.cell_at(-1), std::out_of_range);
    EXPECT_THROW(l.cell(0, 6), std::out_of_range);  // not (1, 0)
    EXPECT_THROW(l.cell(1, -1), std::out_of_range);
    EXPECT_THROW(l.cell(5, 0), std::out_of_range);
    EXPECT_THROW(l.cell(-1, 0), std::out_of_range);
    EXPECT_EQ(l.cell(4, 5), 2);
  };
  con.press({"[]"});
  EXPECT_FALSE(play(level));
}

}  // namespace
}  // namespace vqz::level_test
