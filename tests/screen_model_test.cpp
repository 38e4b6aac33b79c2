// The screen model lays text out as a terminal window shows it: two columns
// for a Chinese glyph, a line wider than the window going on in the next
// row, and text too large for the window cut with a notice of the size it
// needs.
#include "console/screen_model.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "console/console.h"
#include "console/key_decoder.h"

namespace vqz {
namespace {

// A row as text: each glyph once, its right half left out.
std::string text_of(std::span<const Cell> row) {
  std::string s;
  for (const Cell& cell : row) {
    if (cell.width != 0) append_utf8(s, cell.glyph);
  }
  return s;
}

std::vector<std::string> rows_of(const ScreenModel& m) {
  std::vector<std::string> rows;
  for (int r = 0; r < m.window().rows; ++r) rows.push_back(text_of(m.row(r)));
  return rows;
}

using Rows = std::vector<std::string>;

TEST(ScreenModel, ChineseGlyphsTakeTwoColumns) {
  ScreenModel m({10, 3});
  m.write("墙a门");
  ASSERT_EQ(m.row(0).size(), 5u);
  EXPECT_EQ(m.row(0)[0].width, 2);
  EXPECT_EQ(m.row(0)[1].width, 0);  // the right half of 墙
  EXPECT_EQ(m.row(0)[2].glyph, U'a');
  EXPECT_EQ(m.row(0)[3].glyph, U'门');
  EXPECT_EQ(m.cursor().col, 5);
}

TEST(ScreenModel, GlyphsOfAmbiguousWidthTakeTheColumnsTheTerminalGivesThem) {
  struct Case {
    int ambiguous;
    const char* text;
    std::vector<int> widths;  // a cell each, right halves as 0
  };
  const Case cases[] = {
      {2, "新·啾", {2, 0, 2, 0, 2, 0}},
      {1, "新·啾", {2, 0, 1, 2, 0}},
      {1, "“矩”—×", {1, 2, 0, 1, 1, 1}},
      // Wide and full-width glyphs, and others past ASCII, keep two.
      {1, "墙，→", {2, 0, 2, 0, 1}},
      {1, "é€ÿ", {1, 1, 2, 0}},
      // On either side of the wide ranges: U+324F and U+FFFD are of
      // ambiguous width, U+3250 is wide.
      {1, "\u324F\u3250\uFFFD", {1, 2, 0, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.text << " with " << c.ambiguous);
    ScreenModel m({20, 2});
    m.set_ambiguous_width(c.ambiguous);
    m.write(c.text);
    std::vector<int> widths;
    for (const Cell& cell : m.row(0)) widths.push_back(cell.width);
    EXPECT_EQ(widths, c.widths);
  }
}

TEST(ScreenModel, LinesWiderThanTheWindowGoOnInTheNextRow) {
  ScreenModel m({6, 4});
  m.write("abcdefgh");
  m.end_line();
  m.write("xy");
  EXPECT_EQ(rows_of(m), (Rows{"abcdef", "gh", "xy", ""}));
  EXPECT_EQ(m.cursor().row, 2);
  EXPECT_EQ(m.cursor().col, 2);
  EXPECT_TRUE(m.fits());
}

TEST(ScreenModel, AGlyphThatWouldStandInTheLastColumnAloneGoesToTheNextRow) {
  ScreenModel m({5, 3});
  m.write("abcd中e");
  EXPECT_EQ(rows_of(m), (Rows{"abcd", "中e", ""}));
  EXPECT_EQ(m.row(0).size(), 4u);  // the last column stays blank
}

TEST(ScreenModel, ALineThatFillsTheRowEndsWithoutABlankRow) {
  ScreenModel m({4, 3});
  m.write("abcd");
  EXPECT_EQ(m.cursor().row, 0);
  EXPECT_EQ(m.cursor().col, 4);  // full: the next glyph goes to the next row
  m.end_line();
  m.write("e");
  EXPECT_EQ(rows_of(m), (Rows{"abcd", "e", ""}));
}

TEST(ScreenModel, ClearEmptiesTheWindowAndKeepsTheColour) {
  ScreenModel m({10, 3});
  m.set_color(kBrightGreen);
  m.write("墙墙");
  m.end_line();
  m.clear();
  EXPECT_EQ(rows_of(m), (Rows{"", "", ""}));
  EXPECT_EQ(m.cursor().row, 0);
  EXPECT_EQ(m.cursor().col, 0);
  m.write("门");
  EXPECT_EQ(m.row(0)[0].attr, kBrightGreen);
}

// Each glyph of a row with its colour, "墙10门12".
std::string colored(std::span<const Cell> row) {
  std::string s;
  for (const Cell& cell : row) {
    if (cell.width == 0) continue;
    append_utf8(s, cell.glyph);
    s += std::to_string(cell.attr);
  }
  return s;
}

TEST(ScreenModel, EveryFrameShowsWhatItWroteWhateverTheFrameBeforeWas) {
  // The game clears and writes every line again each frame, mostly as it
  // was: what the frame before showed must never stand in for what this one
  // wrote.
  struct Case {
    const char* what;
    std::function<void(ScreenModel&)> before, now;
    const char* row0;
  };
  const Case cases[] = {
      {"the same text in another colour",
       [](ScreenModel& m) { m.set_color(kBrightGreen), m.write("墙墙"); },
       [](ScreenModel& m) { m.set_color(kBrightRed), m.write("墙墙"); }, "墙12墙12"},
      {"the same text split into other colours",
       [](ScreenModel& m) { m.set_color(kPlain), m.write("a"), m.set_color(kGreen), m.write("b"); },
       [](ScreenModel& m) { m.set_color(kPlain), m.write("ab"); }, "a7b7"},
      {"the same glyph of ambiguous width, the terminal's width changed",
       [](ScreenModel& m) { m.set_ambiguous_width(1), m.write("·a"); },
       [](ScreenModel& m) { m.set_ambiguous_width(2), m.write("·a"); }, "·7a7"},
      {"a line cut short", [](ScreenModel& m) { m.write("墙墙墙"); },
       [](ScreenModel& m) { m.write("墙墙"); }, "墙7墙7"},
      {"a line made longer", [](ScreenModel& m) { m.write("墙"); },
       [](ScreenModel& m) { m.write("墙"), m.write("门"); }, "墙7门7"},
      {"a line as a frame never shown wrote it", [](ScreenModel& m) { m.write("门\nz"); },
       [](ScreenModel& m) {
         m.write("墙\nz");
         m.clear();
         m.write("墙\nz");
       },
       "墙7"},
      {"a line shown halfway, then written on in a colour of its own",
       [](ScreenModel& m) { m.write("墙"); },
       [](ScreenModel& m) {
         m.set_color(kGreen), m.write("墙");
         m.row(0);
         m.set_color(kBrightRed), m.write("门a");
         m.row(0);
         m.write("b");
       },
       "墙2门12a12b12"},
      {"a line as a frame wrote it that showed only its start",
       [](ScreenModel& m) { m.write("墙"); },
       [](ScreenModel& m) {
         m.write("墙");
         m.row(0);
         m.write("门\nz");
         m.clear();
         m.write("墙门\nz");
       },
       "墙7门7"},
      {"a line ended inside a write", [](ScreenModel& m) { m.write("ab"); },
       [](ScreenModel& m) { m.write("a\nb"); }, "a7"},
  };
  for (const Case& c : cases) {
    ScreenModel m({20, 3});
    c.before(m);
    m.row(0);
    m.clear();
    c.now(m);
    EXPECT_EQ(colored(m.row(0)), c.row0) << c.what;
  }
}

TEST(ScreenModel, BlanksWithoutFillAreOneBlank) {
  // A floor drawn in the wall's colour looks like any other floor.
  ScreenModel m({10, 2});
  m.set_color(kBrightGreen);
  m.write("a ");
  m.set_color(0x1f);  // a fill shows even behind a blank
  m.write(" b");
  std::span<const Cell> row = m.row(0);
  ASSERT_EQ(row.size(), 4u);
  EXPECT_EQ(row[1].attr, kPlain);
  EXPECT_EQ(row[2].attr, 0x1f);
  // Trailing blanks are no part of the row.
  m.set_color(kPlain);
  m.write("   ");
  EXPECT_EQ(m.row(0).size(), 4u);
}

TEST(ScreenModel, ControlBytesAndBrokenTextShowNoColumnsOfTheirOwn) {
  ScreenModel m({10, 2});
  m.write("a\x1b[2Jb\r\t");
  EXPECT_EQ(text_of(m.row(0)), "a[2Jb");
  m.clear();
  m.write("\xE6\x88");  // a cut-off glyph
  EXPECT_EQ(text_of(m.row(0)), "\xEF\xBF\xBD\xEF\xBF\xBD");
  m.clear();
  m.write("\xE6\x88z");  // a glyph broken off by a letter
  EXPECT_EQ(text_of(m.row(0)), "\xEF\xBF\xBD\xEF\xBF\xBDz");
}

TEST(ScreenModel, RunningTextTooLongShowsItsLastRowsAsAConsoleScrolls) {
  ScreenModel m({8, 4});
  for (const char* line : {"0123456789", "b", "c", "d"}) {
    m.write(line);
    m.end_line();
  }
  m.write("按键");
  // Six rows in a window of four: the last four, the prompt on the last row.
  EXPECT_FALSE(m.fits());
  EXPECT_FALSE(m.covered());
  EXPECT_EQ(rows_of(m), (Rows{"b", "c", "d", "按键"}));
  EXPECT_EQ(m.cursor().row, 3);
  EXPECT_EQ(m.cursor().col, 4);
  m.end_line();
  // The cursor's empty row is where the next line goes: the text above it
  // stays in sight.
  EXPECT_EQ(rows_of(m), (Rows{"b", "c", "d", "按键"}));
  EXPECT_EQ(m.cursor().row, 4);

  m.resize({10, 6});
  EXPECT_TRUE(m.fits());
  EXPECT_EQ(rows_of(m), (Rows{"0123456789", "b", "c", "d", "按键", ""}));
}

// A page of nine rows in a window of five, as the announcements draw it: a
// heading, the text, and a footer of two rows.
void tall_page(ScreenModel& m) {
  for (const char* line : {"标题", "1", "2", "3", "4", "5", "6"}) {
    m.write(line);
    m.end_line();
  }
  m.begin_footer();
  m.write("<- A");
  m.end_line();
  m.write("按键");
  m.end_line();
}

TEST(ScreenModel, RunningTextTallerThanTheWindowScrollsBackAndForthUnderItsFooter) {
  struct Case {
    const char* name;
    std::vector<int> scrolls;  // rows back; a window is the three above the footer
    Rows want;
    bool moved;  // whether the last scroll moved the text
  };
  const Case cases[] = {
      {"at the end", {}, {"4", "5", "6", "<- A", "按键"}, false},
      {"back by a row", {1}, {"3", "4", "5", "<- A", "按键"}, true},
      {"back by a window", {3}, {"1", "2", "3", "<- A", "按键"}, true},
      {"back as far as the heading", {3, 3}, {"标题", "1", "2", "<- A", "按键"}, true},
      {"no further than the heading", {4, 1}, {"标题", "1", "2", "<- A", "按键"}, false},
      {"back by a window, forward by a row", {3, -1}, {"2", "3", "4", "<- A", "按键"}, true},
      {"no further forward than the end", {1, -3}, {"4", "5", "6", "<- A", "按键"}, true},
      {"forward at the end", {-1}, {"4", "5", "6", "<- A", "按键"}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScreenModel m({8, 5});
    tall_page(m);
    EXPECT_TRUE(m.scrollable());
    EXPECT_EQ(m.page_rows(), 3);
    bool moved = false;
    for (int rows : c.scrolls) moved = m.scroll_back(rows);
    EXPECT_EQ(moved, c.moved);
    EXPECT_EQ(rows_of(m), c.want);
  }
}

TEST(ScreenModel, ThePageKeysMoveItByAWindowAndTheArrowsByARow) {
  struct Case {
    int vk;
    bool taken;
    Rows want;
  };
  const Case cases[] = {
      {vk::kPageUp, true, {"1", "2", "3", "<- A", "按键"}},
      {vk::kUp, true, {"3", "4", "5", "<- A", "按键"}},
      {vk::kPageDown, true, {"4", "5", "6", "<- A", "按键"}},  // at the end already
      {vk::kDown, true, {"4", "5", "6", "<- A", "按键"}},
      {'A', false, {"4", "5", "6", "<- A", "按键"}},
      {vk::kLeft, false, {"4", "5", "6", "<- A", "按键"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.vk);
    ScreenModel m({8, 5});
    tall_page(m);
    EXPECT_EQ(scroll_by_key(m, c.vk), c.taken);
    EXPECT_EQ(rows_of(m), c.want);
  }
  // Back, then forth.
  ScreenModel m({8, 5});
  tall_page(m);
  scroll_by_key(m, vk::kPageUp);
  scroll_by_key(m, vk::kPageUp);
  scroll_by_key(m, vk::kDown);
  EXPECT_EQ(rows_of(m), (Rows{"1", "2", "3", "<- A", "按键"}));
  scroll_by_key(m, vk::kPageDown);
  EXPECT_EQ(rows_of(m), (Rows{"4", "5", "6", "<- A", "按键"}));
}

TEST(ScreenModel, WhatIsWrittenShowsAtTheEndAgain) {
  ScreenModel m({8, 5});
  tall_page(m);
  m.scroll_back(2);
  m.write("x");
  EXPECT_EQ(rows_of(m), (Rows{"5", "6", "<- A", "按键", "x"}));
  m.scroll_back(2);
  m.clear();
  tall_page(m);
  EXPECT_EQ(rows_of(m), (Rows{"4", "5", "6", "<- A", "按键"}));
}

TEST(ScreenModel, TextThatFitsOrAFixedLayoutDoesNotScroll) {
  ScreenModel m({8, 9});
  tall_page(m);
  EXPECT_FALSE(m.scrollable());
  EXPECT_FALSE(m.scroll_back(1));
  // Every key is the game's then.
  for (int key : {vk::kPageUp, vk::kPageDown, vk::kUp, vk::kDown})
    EXPECT_FALSE(scroll_by_key(m, key)) << key;
  EXPECT_EQ(rows_of(m)[0], "标题");
  ScreenModel fixed({8, 5});
  fixed.set_layout(Layout::kFixed);
  tall_page(fixed);
  EXPECT_FALSE(fixed.scrollable());
  EXPECT_FALSE(fixed.scroll_back(1));
  EXPECT_FALSE(scroll_by_key(fixed, vk::kPageUp));
}

TEST(ScreenModel, WithoutAFooterOrWithOneAsTallAsTheWindowAllRowsScroll) {
  ScreenModel m({8, 3});
  for (const char* line : {"a", "b", "c", "d"}) {
    m.write(line);
    m.end_line();
  }
  EXPECT_EQ(m.page_rows(), 3);
  m.scroll_back(1);
  EXPECT_EQ(rows_of(m), (Rows{"a", "b", "c"}));
  ScreenModel all({8, 2});
  tall_page(all);
  EXPECT_EQ(all.page_rows(), 2);
  all.scroll_back(1);
  EXPECT_EQ(rows_of(all), (Rows{"6", "<- A"}));
}

// A fixed layout five lines high whose widest line is 24 columns.
void fixed_layout(ScreenModel& m) {
  m.set_layout(Layout::kFixed);
  for (const char* line : {"012345678901234567890123", "b", "c", "d", "e"}) {
    m.write(line);
    m.end_line();
  }
}

TEST(ScreenModel, AFixedLayoutTooLargeGivesWayToTheNoticeOfTheSizeItNeeds) {
  struct Case {
    WindowSize window;
    Rows rows;
  };
  const Case cases[] = {
      // Too short by one row, or too narrow by one column: a line that
      // went on in the next row would break the layout.
      {{24, 4}, {"窗口太小,请调整到至少", "24×5", "", ""}},
      {{23, 5}, {"窗口太小,请调整到至少", "24×5", "", "", ""}},
      {{10, 4}, {"窗口太小,", "请调整到至", "少 24×5", ""}},
      {{9, 5}, {"窗口太小,", "请调整到", "至少", "24×5", ""}},
      // The smallest window the notice is made for: the size whole.
      {{20, 5}, {"窗口太小,请调整到至", "少 24×5", "", "", ""}},
      {{40, 2}, {"窗口太小,请调整到至少 24×5", ""}},
      // Where the size would be cut at the edge it starts a row of its own.
      {{12, 3}, {"窗口太小,请", "调整到至少", "24×5"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.window.cols << "x" << c.window.rows);
    ScreenModel m(c.window);
    fixed_layout(m);
    EXPECT_TRUE(m.covered());
    EXPECT_EQ(m.needed(), (WindowSize{24, 5}));
    EXPECT_EQ(rows_of(m), c.rows);
    EXPECT_EQ(m.row(0)[0].attr, 0x4f);
  }
}

TEST(ScreenModel, TheNoticesSizeTakesTheColumnsTheTerminalGivesItsSign) {
  // 21 columns of text, then the size: 6 columns with a wide "×", 5 with a
  // narrow one.
  struct Case {
    int ambiguous;
    Rows rows;
  };
  const Case cases[] = {
      {2, {"窗口太小,请调整到至少", "24×5", "", ""}},
      {1, {"窗口太小,请调整到至少 24×5", "", "", ""}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ambiguous);
    ScreenModel m({26, 4});
    m.set_ambiguous_width(c.ambiguous);
    fixed_layout(m);
    EXPECT_EQ(rows_of(m), c.rows);
  }
}

TEST(ScreenModel, AFixedLayoutIsWholeAgainOnceTheWindowIsLargeEnough) {
  ScreenModel m({20, 5});
  fixed_layout(m);
  ASSERT_TRUE(m.covered());
  m.resize({24, 5});
  EXPECT_FALSE(m.covered());
  EXPECT_EQ(rows_of(m), (Rows{"012345678901234567890123", "b", "c", "d", "e"}));
  // The next screen is running text again until it says otherwise.
  m.clear();
  for (int i = 0; i < 9; ++i) m.end_line();
  m.write("0123456789abc");
  EXPECT_FALSE(m.covered());
}

TEST(ScreenModel, TheCursorsEmptyLastLineNeedsNoRow) {
  // Five lines, each ended, in five rows: they fit; the terminal would have
  // scrolled the first away.
  ScreenModel m({10, 5});
  for (const char* line : {"a", "b", "c", "d", "e"}) {
    m.write(line);
    m.end_line();
  }
  EXPECT_TRUE(m.fits());
  EXPECT_EQ(m.needed(), (WindowSize{1, 5}));
  EXPECT_EQ(text_of(m.row(0)), "a");
}

TEST(ScreenModel, TheLastTextIsTheLineBeingWrittenElseTheLastWithTextElseTheClearedOnes) {
  ScreenModel m({20, 5});
  EXPECT_EQ(m.last_text(), "");
  m.write("读入存档码错误");
  m.end_line();
  m.write("  ");
  m.end_line();
  EXPECT_EQ(m.last_text(), "读入存档码错误");  // blank lines say nothing
  m.write("代码:0x01  ");
  EXPECT_EQ(m.last_text(), "代码:0x01");
  // A clear keeps the last words; a clear of a screen without text keeps
  // the words of the one before.
  EXPECT_EQ(m.cleared_text(), "");
  m.clear();
  EXPECT_EQ(m.last_text(), "");
  EXPECT_EQ(m.cleared_text(), "代码:0x01");
  m.write("   ");
  m.end_line();
  m.clear();
  EXPECT_EQ(m.cleared_text(), "代码:0x01");
  m.write("按任意键");
  m.end_line();
  m.end_line();
  m.clear();
  EXPECT_EQ(m.cleared_text(), "按任意键");
}

TEST(ScreenModel, WrappedRowsCountTowardsTheHeight) {
  ScreenModel m({4, 2});
  m.write("abcdefghi");  // three rows in a window of two
  EXPECT_FALSE(m.fits());
  EXPECT_EQ(m.needed(), (WindowSize{9, 1}));
  m.resize({5, 2});
  EXPECT_TRUE(m.fits());
  EXPECT_EQ(rows_of(m), (Rows{"abcde", "fghi"}));
}

}  // namespace
}  // namespace vqz
