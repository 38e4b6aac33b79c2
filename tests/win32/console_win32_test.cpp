// The Windows console backend against a recording stand-in for Windows: the
// values it hands to each service and the order of the calls.
#include <gtest/gtest.h>

#include "console/record/record_console.h"
#include "fake_win32.h"
#include "ui/ops.h"
#include "ui/story.h"

namespace vqz {
namespace {

using testing::FakeWin32;

// GBK bytes of the title, worked out with iconv.
constexpr const char* kLogoGbk = "\xD0\xC2\xA1\xA4\xE0\xB1\xE0\xB1\xC3\xD4\xD5\xF3\xBC\xC7";

TEST(Win32Console, AsksForTheHandlesAndTheWindowOnceAtStart) {
  FakeWin32 win;
  {
    std::unique_ptr<Console> con = make_win32_console(win);
    EXPECT_EQ(win.std_handle_calls, 2);  // output and input
    EXPECT_EQ(win.window_calls, 1);
    logo(*con);
    con->clear(Layout::kText);
    con->key_down('A');
    con->sleep_ms(30);
    qd(con->window());
  }
  EXPECT_EQ(win.std_handle_calls, 2);
  EXPECT_EQ(win.window_calls, 1);
}

TEST(Win32Console, ColourValuesReachTheConsoleUnchanged) {
  const std::vector<WORD> values = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 96, 110};
  // To a console as the cells' attributes; the console's own colour is left
  // alone.
  FakeWin32 console;
  std::unique_ptr<Console> con = make_win32_console(console);
  for (WORD v : values) {
    con->set_color(v);
    con->write("x");
  }
  con->flush();
  for (std::size_t i = 0; i < values.size(); ++i)
    EXPECT_EQ(console.cell(static_cast<int>(i), 0).Attributes, values[i]) << i;
  EXPECT_TRUE(console.attrs.empty());
  // To a file or a pipe as SetConsoleTextAttribute, as ever.
  FakeWin32 pipe;
  pipe.out_is_console = false;
  std::unique_ptr<Console> piped = make_win32_console(pipe);
  for (WORD v : values) piped->set_color(v);
  EXPECT_EQ(pipe.attrs, values);
}

TEST(Win32Console, AFrameIsOneWriteOfCellsInTheirColoursAndAChineseGlyphTakesTwo) {
  FakeWin32 win;
  std::unique_ptr<Console> con = make_win32_console(win);
  logo(*con);
  con->write("ab");
  EXPECT_TRUE(win.regions.empty());  // held until the frame is shown
  con->flush();
  ASSERT_EQ(win.positions("WriteConsoleOutputW").size(), 1u);
  EXPECT_EQ(win.text(0), L"新·啾啾迷阵记");
  EXPECT_EQ(win.text(1), L"ab");
  // 新 in 14, · in 7, 啾 in 4, ...: each glyph two cells, the same glyph in
  // both, the left one marked leading, the right one trailing.
  const std::vector<WORD> colours = {14, 7, 4, 6, 2, 1, 5};
  for (int i = 0; i < 7; ++i) {
    SCOPED_TRACE(i);
    const CHAR_INFO& left = win.cell(2 * i, 0);
    const CHAR_INFO& right = win.cell(2 * i + 1, 0);
    EXPECT_EQ(left.Attributes, colours[static_cast<std::size_t>(i)] | COMMON_LVB_LEADING_BYTE);
    EXPECT_EQ(right.Attributes, colours[static_cast<std::size_t>(i)] | COMMON_LVB_TRAILING_BYTE);
    EXPECT_EQ(left.Char.UnicodeChar, right.Char.UnicodeChar);
  }
  EXPECT_EQ(win.cell(14, 0).Attributes, 7);
  // The cursor where the next glyph lands.
  ASSERT_FALSE(win.cursor.empty());
  EXPECT_EQ(win.cursor.back().X, 2);
  EXPECT_EQ(win.cursor.back().Y, 1);
}

// Key records as the console reports them: a press or a release.
INPUT_RECORD down(WORD vk) { return FakeWin32::key_event(vk, true); }
INPUT_RECORD up(WORD vk) { return FakeWin32::key_event(vk, false); }

TEST(Win32Console, KeyPollsSeeWhatTheConsolesKeyRecordsSay) {
  // No wait: the polls of a story, or after a sleep. What the console has
  // reported by the poll counts, its releases too; a key typed into
  // another program is no record of this console's and never reaches the
  // game.
  struct Case {
    const char* name;
    std::vector<INPUT_RECORD> records;
    bool down;
  } cases[] = {
      {"nothing pressed", {}, false},
      {"held", {down('W')}, true},
      {"held and repeating", {down('W'), down('W'), down('W')}, true},
      {"let go", {down('W'), up('W')}, false},
      {"pressed again", {down('W'), up('W'), down('W')}, true},
      {"another key let go", {down('W'), down('A'), up('A')}, true},
      {"the window lost the focus", {down('W'), FakeWin32::focus_event(false)}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakeWin32 win;
    std::unique_ptr<Console> con = make_win32_console(win);
    win.events.assign(c.records.begin(), c.records.end());
    EXPECT_EQ(con->key_down('W'), c.down);
    EXPECT_EQ(con->key_down('W'), c.down);  // a poll uses up no held key
  }
}

TEST(Win32Console, ChordPollsNeedCtrlAndTheLetterHeld) {
  struct Chord {
    bool (*poll)(Console&);
    WORD letter;
  } chords[] = {{Ctrl_E, 'E'}, {exit, 'Z'}, {GUN_W, 'W'}, {GUN_A, 'A'}, {GUN_S, 'S'}, {GUN_D, 'D'}};
  struct Case {
    bool ctrl, letter, result;
  } cases[] = {
      {false, false, false},
      {false, true, false},  // Z without Ctrl is no Ctrl+Z
      {true, false, false},  // Ctrl alone makes no chord
      {true, true, true},
  };
  for (const Chord& chord : chords) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(1, static_cast<char>(chord.letter)) + (c.ctrl ? " ctrl" : "") +
                   (c.letter ? " letter" : ""));
      FakeWin32 win;
      if (c.ctrl) win.events.push_back(down(VK_CONTROL));
      if (c.letter) win.events.push_back(down(chord.letter));
      std::unique_ptr<Console> con = make_win32_console(win);
      EXPECT_EQ(chord.poll(*con), c.result);
      // The chord does not hide its letter from a plain poll.
      EXPECT_EQ(con->key_down(chord.letter), c.letter);
    }
  }
}

TEST(Win32Console, TextToAConsoleIsUtf16WhateverItsCodePage) {
  FakeWin32 win;
  std::unique_ptr<Console> con = make_win32_console(win);
  con->write("请输入读档码(./file/userdata.txt)");
  con->end_line();
  con->write("按数字0对游戏进度进行存档\n温馨提示");
  con->flush();
  EXPECT_EQ(win.screen(), (std::vector<std::wstring>{L"请输入读档码(./file/userdata.txt)",
                                                     L"按数字0对游戏进度进行存档", L"温馨提示"}));
  EXPECT_TRUE(win.positions("WriteFile").empty());
}

TEST(Win32Console, TextToAFileOrPipeIsGbkBytesWithWindowsLineEnds) {
  FakeWin32 win;
  win.out_is_console = false;
  std::unique_ptr<Console> con = make_win32_console(win);
  logo(*con);
  con->write("a\nb");
  con->clear(Layout::kText);  // as "cls" to a file: a form feed
  con->write("存档");
  con->flush();
  EXPECT_EQ(win.file_bytes, std::string(kLogoGbk) + "\r\na\r\nb\f\xB4\xE6\xB5\xB5");
  EXPECT_TRUE(win.regions.empty());
}

// A menu of the game's shape: the logo, then its choices, one of them marked.
void draw_menu(Console& con, int marked) {
  cls(con, Layout::kFixed);
  logo(con);
  for (int i = 0; i < 3; ++i) line(con, i == marked ? kBrightYellow : kPlain, "选项 一二三");
}

TEST(Win32Console, ATurnWritesOnlyTheChangedCellsAndAStillScreenNothing) {
  FakeWin32 win;
  win.later = {{100, FakeWin32::key_event('S', true)},
               {200, FakeWin32::key_event('X', true)},
               {300, FakeWin32::key_event('W', true)}};
  std::unique_ptr<Console> con = make_win32_console(win);
  draw_menu(*con, 0);
  con->wait_key();
  // The first frame covers the whole window: what it showed before is gone.
  ASSERT_EQ(win.regions.size(), 1u);
  EXPECT_EQ(win.regions[0].Left, 0);
  EXPECT_EQ(win.regions[0].Top, 0);
  EXPECT_EQ(win.regions[0].Right, 79);
  EXPECT_EQ(win.regions[0].Bottom, 24);

  // The mark moves from the second row to the third: those two rows'
  // glyphs, in one write, and nothing cleared.
  draw_menu(*con, 1);
  con->wait_key();
  ASSERT_EQ(win.regions.size(), 2u);
  EXPECT_EQ(win.regions[1].Left, 0);
  EXPECT_EQ(win.regions[1].Top, 1);
  EXPECT_EQ(win.regions[1].Right, 10);
  EXPECT_EQ(win.regions[1].Bottom, 2);
  EXPECT_EQ(win.cell(0, 1).Attributes, kPlain | COMMON_LVB_LEADING_BYTE);
  EXPECT_EQ(win.cell(10, 2).Attributes, kBrightYellow | COMMON_LVB_TRAILING_BYTE);
  EXPECT_EQ(win.screen(), (std::vector<std::wstring>{L"新·啾啾迷阵记", L"选项 一二三",
                                                     L"选项 一二三", L"选项 一二三"}));

  // The same menu again: nothing is written, the cursor stays.
  const std::size_t moves = win.cursor.size();
  draw_menu(*con, 1);
  con->wait_key();
  EXPECT_EQ(win.regions.size(), 2u);
  EXPECT_EQ(win.cursor.size(), moves);
}

TEST(Win32Console, AChangedRectangleNeverCutsAChineseGlyphInTwo) {
  FakeWin32 win;
  std::unique_ptr<Console> con = make_win32_console(win);
  con->write("ab\n中c\nx啾\nab");
  con->flush();
  // Only column 1 changes, in the first and the last row; 中 in columns 0
  // and 1 and 啾 in columns 1 and 2 of the rows between go whole with it.
  cls(*con, Layout::kText);
  con->write("aB\n中c\nx啾\naB");
  con->flush();
  ASSERT_EQ(win.regions.size(), 2u);
  EXPECT_EQ(win.regions[1].Left, 0);
  EXPECT_EQ(win.regions[1].Top, 0);
  EXPECT_EQ(win.regions[1].Right, 2);
  EXPECT_EQ(win.regions[1].Bottom, 3);
  EXPECT_EQ(win.screen(), (std::vector<std::wstring>{L"aB", L"中c", L"x啾", L"aB"}));
}

TEST(Win32Console, TheScreenIsDrawnInTheRowsTheWindowShows) {
  // A buffer taller than the window, scrolled down to row 40.
  FakeWin32 win;
  win.window = {0, 40, 59, 49};
  std::unique_ptr<Console> con = make_win32_console(win);
  for (int i = 1; i <= 12; ++i) con->write("line " + std::to_string(i) + "\n");
  con->write("> ");
  con->flush();
  // Running text too long for the window's 10 rows: its last ones.
  ASSERT_EQ(win.regions.size(), 1u);
  EXPECT_EQ(win.regions[0].Top, 40);
  EXPECT_EQ(win.regions[0].Right, 59);
  EXPECT_EQ(win.regions[0].Bottom, 49);
  EXPECT_EQ(win.screen(),
            (std::vector<std::wstring>{L"line 4", L"line 5", L"line 6", L"line 7", L"line 8",
                                       L"line 9", L"line 10", L"line 11", L"line 12", L">"}));
  EXPECT_EQ(win.cursor.back().X, 2);
  EXPECT_EQ(win.cursor.back().Y, 49);
}

TEST(Win32Console, SleepUntilSleepsOnlyTheTimeLeft) {
  FakeWin32 win;
  // A counter at 3 GHz, a year after boot: ticks × 1000 would not fit.
  win.frequency = 3'000'000'000;
  win.ticks = 100'000'000'000'000'001;
  std::unique_ptr<Console> con = make_win32_console(win);
  std::int64_t start = con->now_ms();
  EXPECT_EQ(start, 33'333'333'333);

  con->write("x");
  wait(*con, 0.03);
  EXPECT_EQ(win.sleeps, std::vector<DWORD>{30});
  EXPECT_EQ(con->now_ms(), start + 30);
  // What was written shows before the game sleeps.
  EXPECT_LT(win.positions("WriteConsoleOutputW").at(0), win.positions("Sleep").at(0));

  con->sleep_until(start + 10);  // already past
  EXPECT_EQ(win.sleeps.size(), 1u);

  // A Sleep that ends early is followed by one for the rest.
  win.sleep_short_by_ms = 4;
  con->sleep_ms(1000);
  EXPECT_EQ(win.sleeps, (std::vector<DWORD>{30, 1000, 4}));
  EXPECT_EQ(con->now_ms(), start + 1030);
}

TEST(Win32Console, StoryPaceComesFromTheClockNotFromCountingSleeps) {
  FakeWin32 win;
  std::unique_ptr<Console> con = make_win32_console(win);
  std::int64_t start = con->now_ms();
  win.sleep_short_by_ms = 7;  // one Sleep ends early; the deadlines absorb it
  print("ab*c", *con);
  EXPECT_EQ(con->now_ms() - start, 30 * 4 + 2000);
}

TEST(Win32Console, AStoryPollsZOnlyWithCtrlDown) {
  // Z held during a story, without Ctrl: the story plays on, and as no poll
  // asked for Z, the press ends the next wait at once.
  FakeWin32 win;
  win.later = {{40, down('Z')}, {5000, down('X')}};
  std::unique_ptr<Console> con = make_win32_console(win);
  print("ab*c", *con);
  con->wait_key();
  EXPECT_EQ(win.later.size(), 1u);
}

TEST(Win32Console, KeyWaitEndsAtAKeyPressNotAtAModifierOrARelease) {
  FakeWin32 win;
  win.later = {{10, up('A')},        {20, down(VK_CONTROL)}, {30, FakeWin32::mouse_event()},
               {40, down(VK_SHIFT)}, {50, down('E')},        {100, down('X')}};
  std::unique_ptr<Console> con = make_win32_console(win);
  EXPECT_TRUE(con->reads_keys());
  con->write("menu");
  con->wait_key();
  EXPECT_EQ(win.ms(), 50);
  EXPECT_EQ(win.later.size(), 1u);  // X is left for the next wait
  EXPECT_TRUE(Ctrl_E(*con));
  // Drawn first, then the keys are read.
  EXPECT_LT(win.positions("WriteConsoleOutputW").at(0), win.positions("ReadConsoleInputW").at(0));
}

TEST(Win32Console, APressAPollActedOnAfterTheWaitEndsNoLaterWait) {
  // The menu: 0 ends its wait, the save line shows for a second, and 9,
  // pressed meanwhile and still held, opens the achievements list. Its
  // auto-repeat must not close the list: only a press of the player's own does.
  FakeWin32 win;
  win.later = {{0, down('0')},    {10, up('0')},   {500, down('9')},  {1100, down('9')},
               {1133, down('9')}, {1200, up('9')}, {1300, down('9')}, {1400, down('X')}};
  std::unique_ptr<Console> con = make_win32_console(win);
  con->wait_key();
  con->sleep_ms(1000);
  ASSERT_TRUE(con->key_down('9'));
  con->wait_key();
  EXPECT_EQ(win.ms(), 1300);  // ended by 9 pressed anew, after it went up
  EXPECT_EQ(win.later.size(), 1u);
  // Pressed during a sleep, seen by a poll and let go before the next wait:
  // its next press counts at once.
  win.later = {
      {1350, up('9')}, {1500, down('S')}, {2400, up('S')}, {2500, down('S')}, {2600, down('X')}};
  con->sleep_ms(1000);
  ASSERT_TRUE(con->key_down('S'));
  con->wait_key();
  EXPECT_EQ(win.ms(), 2500);
  EXPECT_EQ(win.later.size(), 1u);
}

TEST(Win32Console, AKeyHeldFromTheWaitStillRepeats) {
  // D held in a level: its auto-repeat ends every turn's wait, even when the
  // poll comes after a sleep.
  FakeWin32 win;
  win.later = {{100, down('D')}, {650, down('D')}};
  std::unique_ptr<Console> con = make_win32_console(win);
  con->wait_key();
  con->sleep_ms(500);
  ASSERT_TRUE(con->key_down('D'));
  con->wait_key();
  EXPECT_TRUE(win.later.empty());
  EXPECT_EQ(win.ms(), 650);
  EXPECT_TRUE(con->key_down('D'));
}

TEST(Win32Console, AKeyWaitReturnsOnThePressAndAKeyPressedAMomentLaterActsInTheNextTurn) {
  // D, then S as a hand presses two keys together: S read with D (in the
  // console's input when D is read) acts with it; S a moment later acts in
  // the next turn, with D still held. The turn's frame goes out with the
  // press.
  struct Case {
    std::int64_t s_after_ms;
    bool same_turn;
  } cases[] = {{0, true}, {5, false}, {10, false}, {30, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.s_after_ms);
    FakeWin32 win;
    win.later = {{1000, down('D')}, {1000 + c.s_after_ms, down('S')}};
    std::unique_ptr<Console> con = make_win32_console(win);
    con->wait_key();
    EXPECT_EQ(win.ms(), 1000);
    EXPECT_TRUE(con->key_down('D'));
    EXPECT_EQ(con->key_down('S'), c.same_turn);
    const std::size_t frames = win.positions("WriteConsoleOutputW").size();
    con->write("turn");
    con->flush();
    EXPECT_EQ(win.positions("WriteConsoleOutputW").size(), frames + 1);
    EXPECT_EQ(win.ms(), 1000);
    if (c.same_turn) continue;
    con->wait_key();
    EXPECT_EQ(win.ms(), 1000 + c.s_after_ms);
    EXPECT_TRUE(con->key_down('S'));
    EXPECT_TRUE(con->key_down('D'));  // held all the while
  }
}

TEST(Win32Console, AKeyLetGoBeforeThePollIsUp) {
  // D ends the wait; W is tapped during the turn's sleep, and D let go.
  // W, which no poll saw down, ends the next wait with nothing down; then S
  // ends the one after.
  FakeWin32 win;
  win.later = {
      {1000, down('D')}, {1020, down('W')}, {1040, up('W')}, {1050, up('D')}, {1200, down('S')}};
  std::unique_ptr<Console> con = make_win32_console(win);
  con->wait_key();
  con->sleep_ms(100);
  EXPECT_FALSE(con->key_down('W'));
  EXPECT_TRUE(con->key_down('D'));  // the wait's own key, for every poll until the next
  con->wait_key();
  EXPECT_EQ(win.ms(), 1100);
  EXPECT_FALSE(con->key_down('W'));
  EXPECT_FALSE(con->key_down('D'));
  con->wait_key();
  EXPECT_EQ(win.ms(), 1200);
  EXPECT_TRUE(con->key_down('S'));
  EXPECT_FALSE(con->key_down('D'));
  EXPECT_FALSE(con->key_down('W'));
}

TEST(Win32Console, ACtrlChordTappedQuicklyCountsAsOne) {
  // xdotool's ctrl+e: every key down and up within a few milliseconds, Ctrl
  // let go just after E (a modifier tapped with its letter counts with it),
  // or just before it; read as they come, or all at once when the game was
  // busy (Ctrl is up again by the poll).
  struct Case {
    const char* name;
    bool ctrl_up_first;
    std::int64_t step_ms;  // between two key records
    bool chord;
  } cases[] = {{"ctrl held with E", false, 4, true},
               {"ctrl held with E, read at once", false, 0, true},
               {"ctrl let go before E", true, 4, false},
               {"ctrl let go before E, read at once", true, 0, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakeWin32 win;
    std::vector<INPUT_RECORD> records = {down(VK_CONTROL), down('E'), up('E'), up(VK_CONTROL)};
    if (c.ctrl_up_first) records = {down(VK_CONTROL), up(VK_CONTROL), down('E'), up('E')};
    for (std::size_t i = 0; i < records.size(); ++i) {
      win.later.push_back({100 + c.step_ms * static_cast<std::int64_t>(i), records[i]});
    }
    std::unique_ptr<Console> con = make_win32_console(win);
    con->wait_key();
    EXPECT_EQ(Ctrl_E(*con), c.chord);
    EXPECT_TRUE(con->key_down('E'));
  }
}

TEST(Win32Console, AFixedLayoutTooLargeForTheWindowGivesWayToTheNoticeAndNoKeyActsUnderIt) {
  FakeWin32 win;
  win.window = {0, 0, 19, 4};  // 20 × 5
  // Under the notice: A pressed and held, C tapped, D pressed and held.
  win.events = {down('A')};
  SMALL_RECT large = {0, 0, 79, 24};
  win.later = {{50, down('C')},  {60, up('C')},
               {70, down('D')},  {100, FakeWin32::resize_event(), large},
               {150, down('A')},  // still held: its auto-repeat
               {170, down('D')}, {200, down('B')}};
  std::unique_ptr<Console> con = make_win32_console(win);
  con->clear(Layout::kFixed);
  for (int i = 0; i < 3; ++i) line(*con, kPlain, std::string(30, '#'));
  con->flush();
  EXPECT_EQ(win.screen(), (std::vector<std::wstring>{L"窗口太小,请调整到至", L"少 30×3"}));
  EXPECT_EQ(win.cell(0, 0).Attributes, 0x4F | COMMON_LVB_LEADING_BYTE);

  con->wait_key();
  // Every key pressed under the notice was dropped, and so was the
  // auto-repeat of those held once the window was large enough; B ended
  // the wait.
  EXPECT_TRUE(win.later.empty());
  EXPECT_EQ(win.ms(), 200);
  EXPECT_TRUE(con->key_down('B'));
  for (int vk : {'A', 'C', 'D'}) EXPECT_FALSE(con->key_down(vk)) << static_cast<char>(vk);
  // The resize drew the screen whole, at once.
  ASSERT_EQ(win.regions.size(), 2u);
  EXPECT_EQ(win.regions[1].Right, 79);
  EXPECT_EQ(win.regions[1].Bottom, 24);
  EXPECT_EQ(win.screen(), std::vector<std::wstring>(3, std::wstring(30, L'#')));
}

// A page of eight lines, its footer the last two.
void tall_page(Console& con) {
  for (const char* text : {"标题", "1", "2", "3", "4", "5"}) line(con, kPlain, text);
  con.begin_footer();
  line(con, kPlain, "<- A");
  line(con, kPlain, "按键");
}

TEST(Win32Console, RunningTextTallerThanTheWindowScrollsBackUnderItsFooterWithThePageKeys) {
  FakeWin32 win;
  win.window = {0, 0, 19, 4};  // 20 × 5
  win.events = {FakeWin32::key_event(VK_PRIOR, true), FakeWin32::key_event(VK_PRIOR, false),
                FakeWin32::key_event(VK_DOWN, true), FakeWin32::key_event('X', true)};
  std::unique_ptr<Console> con = make_win32_console(win);
  tall_page(*con);
  con->flush();
  EXPECT_EQ(win.screen(), (std::vector<std::wstring>{L"3", L"4", L"5", L"<- A", L"按键"}));
  con->wait_key();
  // Back by a window, forth by a row; X, no key of the scrolling's, ended
  // the wait.
  EXPECT_EQ(win.screen(), (std::vector<std::wstring>{L"1", L"2", L"3", L"<- A", L"按键"}));
  EXPECT_TRUE(con->key_down('X'));
  EXPECT_FALSE(con->key_down(VK_PRIOR));
}

TEST(Win32Console, WhereTheTextFitsThePageKeysAreTheGames) {
  FakeWin32 win;
  win.events = {FakeWin32::key_event(VK_PRIOR, true)};
  std::unique_ptr<Console> con = make_win32_console(win);
  tall_page(*con);
  con->wait_key();
  EXPECT_TRUE(con->key_down(VK_PRIOR));
}

TEST(Win32Console, ALineIsEchoedWhereTheNextGlyphLandsInTheAnswersColour) {
  FakeWin32 win;
  win.typed = {L"abc\r\n"};
  std::unique_ptr<Console> con = make_win32_console(win);
  con->write("请输入:");
  con->set_color(kBrightGreen);
  EXPECT_EQ(con->read_line(), "abc");
  const std::size_t read = win.positions("ReadConsoleW").at(0);
  EXPECT_LT(win.positions("SetConsoleCursorPosition").back(), read);
  EXPECT_EQ(win.cursor.back().X, 7);
  EXPECT_EQ(win.cursor.back().Y, 0);
  EXPECT_LT(win.positions("SetConsoleTextAttribute").at(0), read);
  EXPECT_EQ(win.attrs, std::vector<WORD>{kBrightGreen});

  // The echoed line is the screen's: the next frame draws it whole.
  con->flush();
  ASSERT_EQ(win.regions.size(), 2u);
  EXPECT_EQ(win.regions[1].Bottom, 24);
  EXPECT_EQ(win.text(0), L"请输入:abc");
  EXPECT_EQ(win.cell(7, 0).Attributes, kBrightGreen);
  EXPECT_EQ(win.cursor.back().X, 0);
  EXPECT_EQ(win.cursor.back().Y, 1);

  // A prompt in the window's last row, ended: the echo goes to the row
  // below it, and the console scrolls as it does for its own echo.
  win.typed = {L"x\r\n"};
  cls(*con, Layout::kText);
  for (int i = 0; i < 25; ++i) line(*con, kPlain, "row");
  con->read_line();
  EXPECT_EQ(win.cursor.back().X, 0);
  EXPECT_EQ(win.cursor.back().Y, 25);
}

TEST(Win32Console, AReplayPausesOnTheConsolesOwnSpace) {
  // A replay of one key wait, a second into the game, at the recorded pace.
  // Space read from the console pauses it until Space again: the time
  // paused is added to the replay's. Other keys do nothing. The console's
  // key records are the only keys the game reads, so a Space typed into
  // another program never reaches it.
  struct Case {
    const char* name;
    std::deque<FakeWin32::Later> keys;
    std::int64_t ends_at;
  } cases[] = {
      {"no key", {}, 1000},
      {"another key", {{300, down('X')}, {350, up('X')}}, 1000},
      // Each Space held for a while: the one that goes on pauses nothing.
      {"Space, and Space again",
       {{300, down(VK_SPACE)}, {400, up(VK_SPACE)}, {2300, down(VK_SPACE)}, {2400, up(VK_SPACE)}},
       3000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakeWin32 win;
    win.later = c.keys;
    std::unique_ptr<Console> con = make_win32_console(win);
    Recording recording;
    RecordedEvent wait;
    wait.at = 1000;
    wait.kind = RecordedEvent::Kind::kWait;
    recording.events = {wait};
    recording.line_numbers = {3};
    ReplayConsole::Options options;
    options.hold_at_end = false;
    ReplayConsole replay(*con, recording, options);
    replay.wait_key();
    EXPECT_EQ(win.ms(), c.ends_at);
  }
}

TEST(Win32Console, KeyWaitWithoutAConsoleEndsTheGame) {
  FakeWin32 win;
  win.in_is_console = false;
  win.out_is_console = false;
  std::unique_ptr<Console> con = make_win32_console(win);
  EXPECT_FALSE(con->reads_keys());  // said before the wait, so a replay can skip it
  try {
    con->wait_key();
    FAIL() << "wait_key returned";
  } catch (const ProgramExit& end) {
    EXPECT_EQ(end.status, 1);
  }
  EXPECT_TRUE(win.positions("ReadConsoleInputW").empty());
  EXPECT_TRUE(win.positions("ReadFile").empty());
  EXPECT_NE(win.file_bytes.find("\r\n"), std::string::npos);  // one line, shown
  EXPECT_EQ(win.attrs, (std::vector<WORD>{kBrightRed, kPlain}));
}

TEST(Win32Console, AKeyHeldBeforeALineReadOrANoticeIsUpAfterIt) {
  // T at the settings console runs the login: its release goes to the
  // console's own line editing, and a key let go over the notice box goes to
  // the box. Neither is a key record the game reads, so the key would seem
  // held for ever, and the next screen's poll of T would act on it.
  for (bool line_read : {true, false}) {
    SCOPED_TRACE(line_read ? "line read" : "notice");
    FakeWin32 win;
    win.later = {{100, down('T')}};
    win.typed = {L"Q000\r\n"};
    std::unique_ptr<Console> con = make_win32_console(win);
    con->wait_key();
    ASSERT_TRUE(con->key_down('T'));
    if (line_read) {
      con->read_line();
    } else {
      qd(con->window());
    }
    win.later = {{200, down('X')}};
    con->wait_key();
    EXPECT_FALSE(con->key_down('T'));
  }
}

TEST(Win32Console, LinesFromTheConsoleArriveAsUtf8) {
  FakeWin32 win;
  win.typed = {L"ab", L"12\r\n", L"存档码 1\r\n", L"\x1a\r\n"};
  std::unique_ptr<Console> con = make_win32_console(win);
  EXPECT_EQ(con->read_line(), "ab12");
  EXPECT_EQ(con->read_word(), "存档码");
  EXPECT_EQ(con->read_int(), 1);
  // Ctrl+Z and Enter: the console's end of input.
  EXPECT_EQ(con->read_line(), std::nullopt);
  EXPECT_EQ(con->read_line(), std::nullopt);  // and nothing more to read
  EXPECT_TRUE(win.positions("ReadFile").empty());
}

TEST(Win32Console, LinesFromAFileOrPipeAreGbk) {
  FakeWin32 win;
  win.in_is_console = false;
  // "你好" in GBK, a Windows line end, and a last line without one.
  win.piped = "a0bc\r\n\xC4\xE3\xBA\xC3\n\nlast";
  std::unique_ptr<Console> con = make_win32_console(win);
  con->write("prompt");
  EXPECT_EQ(con->read_line(), "a0bc");
  // The prompt shows on the console before the read blocks.
  EXPECT_LT(win.positions("WriteConsoleOutputW").at(0), win.positions("ReadFile").at(0));
  EXPECT_EQ(con->read_line(), "你好");
  EXPECT_EQ(con->read_line(), "");
  EXPECT_EQ(con->read_line(), "last");
  EXPECT_EQ(con->read_line(), std::nullopt);
  EXPECT_EQ(con->read_line(), std::nullopt);
  EXPECT_TRUE(win.positions("ReadConsoleW").empty());
}

TEST(Win32Console, NoticeIsAMessageBoxOwnedByTheConsoleWindow) {
  FakeWin32 win;
  std::unique_ptr<Console> con = make_win32_console(win);
  con->write("screen");
  qd(con->window());
  ASSERT_EQ(win.boxes.size(), 1u);
  EXPECT_EQ(win.boxes[0].owner, FakeWin32::kWindow);
  EXPECT_EQ(win.boxes[0].type, static_cast<UINT>(MB_ICONERROR | MB_OK));
  // UTF-16, so the text shows right whatever the ANSI code page (MessageBoxA
  // with GBK bytes garbles it everywhere but code page 936).
  EXPECT_EQ(win.boxes[0].text, L"该功能暂未实现,敬请期待!");
  EXPECT_EQ(win.boxes[0].title, L"敬请期待");
  EXPECT_TRUE(win.positions("MessageBoxA").empty());
  EXPECT_LT(win.positions("WriteConsoleOutputW").at(0), win.positions("MessageBoxW").at(0));
}

TEST(Win32Console, LeavesTheConsoleInTheColoursItFoundAndShowsWhatIsLeft) {
  FakeWin32 win;
  {
    std::unique_ptr<Console> con = make_win32_console(win);
    con->set_color(kBrightRed);
    con->write("bye");
  }
  EXPECT_EQ(win.screen(), std::vector<std::wstring>{L"bye"});
  EXPECT_EQ(win.cell(0, 0).Attributes, kBrightRed);
  EXPECT_EQ(win.attrs, std::vector<WORD>{0x1F});
  EXPECT_TRUE(win.handlers.empty());
  // Window events were asked for while the game ran, and no longer.
  EXPECT_EQ(win.input_modes, (std::vector<DWORD>{ENABLE_WINDOW_INPUT, 0}));
}

TEST(Win32Console, CtrlCPutsTheColoursBackAndStillEndsTheGame) {
  FakeWin32 win;
  std::unique_ptr<Console> con = make_win32_console(win);
  // The console's own colour is the game's while a line is read.
  con->set_color(kBrightMagenta);
  win.typed = {L"x\r\n"};
  con->read_line();
  ASSERT_EQ(win.handlers.size(), 1u);
  PHANDLER_ROUTINE handler = win.handlers[0];
  EXPECT_FALSE(handler(CTRL_CLOSE_EVENT));  // the window closing: nothing to show it on
  EXPECT_EQ(win.attrs, std::vector<WORD>{kBrightMagenta});
  // FALSE: the default handling, which ends the process, follows.
  EXPECT_FALSE(handler(CTRL_C_EVENT));
  EXPECT_EQ(win.attrs, (std::vector<WORD>{kBrightMagenta, 0x1F}));
}

}  // namespace
}  // namespace vqz
