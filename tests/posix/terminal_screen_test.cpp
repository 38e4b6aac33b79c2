// The bytes that bring a terminal from one screen to the next: only the
// columns that changed, the shortest cursor move to them, a colour code only
// where the colour changes and only for what changes, one erase for the rows
// that went blank, and nothing at all for a still screen.
#include <gtest/gtest.h>

#include <string>

#include "console/console.h"
#include "console/posix/terminal_screen_posix.h"
#include "console/screen_model.h"

namespace vqz {
namespace {

// Bytes with the escape character shown as "ESC", for readable failures.
std::string shown(const std::string& bytes) {
  std::string s;
  for (char ch : bytes) {
    if (ch == '\x1b') {
      s += "ESC";
    } else if (ch == '\r') {
      s += "\\r";
    } else if (ch == '\n') {
      s += "\\n";
    } else {
      s += ch;
    }
  }
  return s;
}

using Draw = void (*)(ScreenModel&);

struct Case {
  const char* name;
  Draw before;
  Draw after;
  const char* want;  // the update from `before` to `after`
  int drawn = 0;     // the columns the terminal draws "·" in; 0: not known
  // Drawn between the two where the cursor must stand where a turn of the
  // game leaves it, not at the end of the whole first draw.
  Draw between = nullptr;
};
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

// The screens the cases are made of, each drawn after a clear as the game
// draws: colour, text, line ends.
// A small room: walls round a row with the player, and in its bottom wall a
// door or none.
void room(ScreenModel& m, std::string_view middle, bool door) {
  m.set_color(kBrightGreen);
  m.write("墙墙墙墙");
  m.end_line();
  m.write("墙");
  m.set_color(kPlain);
  m.write(middle);
  m.set_color(kBrightGreen);
  m.write("墙");
  m.end_line();
  if (door) {
    m.write("墙墙");
    m.set_color(kBrightBlue);
    m.write("门");
    m.set_color(kBrightGreen);
    m.write("墙");
  } else {
    m.write("墙墙墙墙");
  }
  m.end_line();
  m.set_color(kPlain);
}
void walls(ScreenModel& m) { room(m, "我    ", false); }
void walls_moved_right(ScreenModel& m) { room(m, "  我  ", false); }
void walls_door(ScreenModel& m) { room(m, "我    ", true); }

void wide(ScreenModel& m) { m.write("x中y"); }
void narrow(ScreenModel& m) { m.write("xaby"); }
void letters(ScreenModel& m) { m.write("abcdefgh"); }
void letters_ends_changed(ScreenModel& m) { m.write("XbcdYfgh"); }
void letters_far_apart(ScreenModel& m) { m.write("XbcdefgY"); }
void letters_short(ScreenModel& m) { m.write("ab"); }
void letters_short_in_black(ScreenModel& m) {
  m.set_color(0);
  m.write("ab");
}
void first_in_black(ScreenModel& m) {
  m.set_color(0);
  m.write("first");
}
void eleven_letters(ScreenModel& m) { m.write("abcdefghijk"); }
void eleven_letters_second_changed(ScreenModel& m) { m.write("aXcdefghijk"); }
void glyphs(ScreenModel& m) { m.write("a中中中中b"); }
void glyphs_ends_changed(ScreenModel& m) { m.write("X中中中中Y"); }
void letters_one_less(ScreenModel& m) { m.write("abcdefg"); }
void two_lines(ScreenModel& m) {
  m.write("first");
  m.end_line();
  m.write("second");
}
void two_lines_green(ScreenModel& m) {
  m.write("first");
  m.end_line();
  m.set_color(kBrightGreen);
  m.write("second");
}
void two_lines_half_green(ScreenModel& m) {
  m.write("first");
  m.end_line();
  m.write("sec");
  m.set_color(kBrightGreen);
  m.write("ond");
}
void row_of_twelve(ScreenModel& m) { m.write("abcdefghijkl"); }
void row_of_thirteen(ScreenModel& m) { m.write("abcdefghijklm"); }
void three_lines(ScreenModel& m) {
  m.write("first");
  m.end_line();
  m.write("second");
  m.end_line();
  m.write("third");
}
void three_lines_ends_changed(ScreenModel& m) {
  m.write("firsT");
  m.end_line();
  m.write("Second");
  m.end_line();
  m.write("third");
}
void two_lines_in_blue(ScreenModel& m) {
  m.write("first");
  m.end_line();
  m.set_color(kBrightBlue);
  m.write("second");
}
void two_lines_on_blue(ScreenModel& m) {
  m.write("first");
  m.end_line();
  m.set_color(kBrightBlue | 0x10);
  m.write("second");
}
void dot(ScreenModel& m) { m.write("新·啾"); }
void dot_gone(ScreenModel& m) { m.write("新  啾"); }
void nothing(ScreenModel&) {}
// Two rows with one between them.
void rows_apart(ScreenModel& m, std::string_view top, std::string_view bottom) {
  m.write(top);
  m.end_line();
  m.end_line();
  m.write(bottom);
}
void rows_apart(ScreenModel& m) { rows_apart(m, "abc", "ab"); }
void rows_apart_top_changed(ScreenModel& m) { rows_apart(m, "abX", "ab"); }
void rows_apart_both_changed(ScreenModel& m) { rows_apart(m, "aXc", "abX"); }
// The same over a last row that stays as it is.
void rows_apart_over(ScreenModel& m) {
  rows_apart(m);
  m.end_line();
  m.write("z");
}
void rows_apart_both_changed_over(ScreenModel& m) {
  rows_apart_both_changed(m);
  m.end_line();
  m.write("z");
}
// A passage down between walls, the player in row `row`.
void shaft(ScreenModel& m, int row) {
  m.set_color(kBrightGreen);
  for (int r = 0; r < 4; ++r) {
    m.write("墙");
    m.set_color(kPlain);
    m.write(r == row ? "我" : "  ");
    m.set_color(kBrightGreen);
    m.write("墙");
    m.end_line();
  }
  m.set_color(kPlain);
}
void shaft_top(ScreenModel& m) { shaft(m, 0); }
void shaft_upper(ScreenModel& m) { shaft(m, 1); }
void shaft_lower(ScreenModel& m) { shaft(m, 2); }

const Case kCases[] = {
    {"StillScreenSendsNothing", walls, walls, ""},
    // The player steps right: the two changed cells are one stretch; the
    // blanks need no colour of their own.
    {"StepRight", walls, walls_moved_right, "\x1b[2;3H  \x1b[m我"},
    {"StepBack", walls_moved_right, walls, "\x1b[2;3H\x1b[m我  "},
    // A new glyph in its own colour, and back to the wall colour after it:
    // the colour is sent where it changes, not per glyph.
    // Only the letters' colour changes: the fill is not sent again.
    {"NewGlyphInItsColour", walls, walls_door, "\x1b[4D\x1b[94m门"},
    // A wide glyph overwritten by two narrow ones, and back: back-spaces
    // are shorter than ESC [ 3 D.
    {"WideToNarrow", wide, narrow, "\b\b\bab"},
    {"NarrowToWide", narrow, wide, "\b\b\b中"},
    // Three equal columns between two changes are sent again (3 bytes),
    // being shorter than a move over them (ESC [ 3 C, 4 bytes).
    {"ShortGapSentAgain", letters, letters_ends_changed, "\rXbcdY"},
    // Six equal columns are moved over.
    {"LongGapMovedOver", letters, letters_far_apart, "\rX\x1b[6CY"},
    // So are four glyphs (12 bytes) between two changes.
    {"GlyphsMovedOver", glyphs, glyphs_ends_changed, "\rX\x1b[8CY"},
    // A shorter line: what is left of the old one is erased.
    {"LineShortened", letters, letters_short, "\x1b[6D\x1b[K"},
    {"LastColumnBlanked", letters, letters_one_less, "\b "},
    // Black letters have no fill: the rest of the row is erased in them.
    {"ShortenedInBlackLetters", letters, letters_short_in_black, "\r\x1b[30mab\x1b[K"},
    // Back to the second column from far: CR and one step right.
    {"BackToTheSecondColumn", eleven_letters, eleven_letters_second_changed, "\r\x1b[CX"},
    {"LineLengthened", letters_short, letters, "cdefgh"},
    // Only the second row changed colour.
    {"ColourOnlyWhereItChanges", two_lines, two_lines_green, "\r\x1b[92msecond"},
    {"ColourChangeMidRow", two_lines, two_lines_half_green, "\b\b\b\x1b[92mond"},
    // From one colour to another the part that changes (the fill), and to
    // plain the reset, shorter than both parts.
    {"FillOnly", two_lines_in_blue, two_lines_on_blue, "\r\x1b[44msecond"},
    {"BackToPlain", two_lines_on_blue, two_lines, "\r\x1b[msecond"},
    // Up two rows and back a column, then a line feed to the next row's
    // start (CR LF on the way: 2 bytes against ESC [ 2 H's 4).
    {"LineFeedAndBackspaces", three_lines, three_lines_ends_changed, "\x1b[2A\bT\nS"},
    // Wrapped at the last column: the thirteenth letter goes on in row 2.
    {"WrapAtTheLastColumn", row_of_twelve, row_of_thirteen, "\x1b[2Hm"},
    // A glyph the terminal may show in one column is put in two erased
    // columns, and the cursor after them.
    {"NarrowInSomeTerminals", dot_gone, dot, "\x1b[4D\x1b[2X·\x1b[5G"},
    // A terminal that draws it in two columns may keep the old pixels of
    // the second (xterm -cjk_width): both are erased first, and the
    // terminal's own cursor is right after them.
    {"TwoColumnsWhereTheTerminalDrawsTwo", dot_gone, dot, "\x1b[4D\x1b[2X·", 2},
    // Rows gone blank: one erase below, not an erase a row.
    {"ClearedScreen", walls, nothing, "\x1b[H\x1b[J"},
    {"LastRowsBlanked", walls, letters_short, "\x1b[H\x1b[mab\x1b[J"},
    {"RowsBlankedBelowBlackLetters", three_lines, first_in_black, "\x1b[H\x1b[30mfirst\n\x1b[J"},
    // Straight up or down from where the cursor stands.
    {"UpInTheSameColumn", rows_apart, rows_apart_top_changed, "\x1b[2AX"},
    {"DownInTheSameColumn", rows_apart_over, rows_apart_both_changed_over, "\x1b[3AX\x1b[2BX"},
    // The row the cursor stands on first, then the others from the top:
    // no way back down (ESC [ 2 A \b X ESC [ 2 B X, 11 bytes).
    {"CursorsRowFirst", rows_apart, rows_apart_both_changed, "X\x1b[1;2HX"},
    // The player's steps, the cursor after the player where the step down
    // before left it: the old cell blanked, the new one drawn, and the cursor
    // after the player again. 12 bytes either way.
    {"StepDown", shaft_top, shaft_lower, "\b\b  \x1b[B\b\b我", 0, shaft_upper},
    {"StepUp", shaft_top, shaft_top, "\b\b  \x1b[A\b\b我", 0, shaft_upper},
};

class TerminalUpdate : public testing::TestWithParam<Case> {};

TEST_P(TerminalUpdate, SendsOnlyWhatChanged) {
  const Case& c = GetParam();
  ScreenModel model({12, 4});
  TerminalScreen screen(false);
  screen.set_ambiguous_drawn(c.drawn);
  std::string first;
  c.before(model);
  screen.update(model, first, false);
  if (c.between) {
    model.clear();
    model.set_color(kPlain);
    c.between(model);
    screen.update(model, first, false);
  }
  model.clear();
  model.set_color(kPlain);
  c.after(model);
  std::string out;
  screen.update(model, out, false);
  EXPECT_EQ(shown(out), shown(c.want));
  // And the terminal shows the model now: nothing more to send.
  std::string again;
  screen.update(model, again, false);
  EXPECT_EQ(shown(again), "");
}

INSTANTIATE_TEST_SUITE_P(Screens, TerminalUpdate, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<Case>& info) { return info.param.name; });

TEST(TerminalScreen, FirstDrawClearsAndDrawsWhole) {
  ScreenModel model({12, 4});
  walls(model);
  TerminalScreen screen(false);
  std::string out;
  screen.update(model, out, false);
  EXPECT_EQ(shown(out), shown("\x1b[H\x1b[m\x1b[2J"
                              "\x1b[92m墙墙墙墙\n"
                              "墙\x1b[m我    \x1b[92m墙\n"
                              "墙墙墙墙"));
}

// The classic console's colours: the screen erased on its black, every
// colour in 24 bits, and a change of letters alone sends the letters alone.
TEST(TerminalScreen, TheClassicPaletteSendsTheConsolesColoursOnItsBlack) {
  ScreenModel model({12, 4});
  TerminalScreen screen(false);
  screen.set_palette(Palette::kClassic);
  std::string out;
  walls(model);
  screen.update(model, out, false);
  EXPECT_EQ(shown(out), shown("\x1b[H\x1b[0;38;2;192;192;192;48;2;0;0;0m\x1b[2J"
                              "\x1b[38;2;0;255;0m墙墙墙墙\n"
                              "墙\x1b[38;2;192;192;192m我    \x1b[38;2;0;255;0m墙\n"
                              "墙墙墙墙"));
  model.clear();
  walls_door(model);
  out.clear();
  screen.update(model, out, false);
  EXPECT_EQ(shown(out), shown("\x1b[4D\x1b[38;2;0;0;255m门"));
  // Rows gone blank are erased on black.
  model.clear();
  model.set_color(0x1f);
  model.write("墙墙墙墙");
  out.clear();
  screen.update(model, out, false);
  EXPECT_EQ(shown(out), shown("\x1b[H\x1b[38;2;255;255;255;48;2;0;0;128m墙墙墙墙\n"
                              "\x1b[38;2;192;192;192;48;2;0;0;0m\x1b[J"));
}

// A terminal that said it draws "·" in one column: the glyph goes out as it
// is, in the one column the model gives it.
TEST(TerminalScreen, AGlyphOfAmbiguousWidthGoesOutAsItIsWhereItIsDrawnNarrow) {
  ScreenModel model({12, 4});
  model.set_ambiguous_width(1);
  TerminalScreen screen(false);
  screen.set_ambiguous_drawn(1);
  std::string out;
  screen.update(model, out, false);
  dot(model);
  out.clear();
  screen.update(model, out, false);
  EXPECT_EQ(shown(out), shown("新·啾"));
}

TEST(TerminalScreen, GbkOutputIsConvertedOnce) {
  ScreenModel model({12, 4});
  TerminalScreen screen(true);
  std::string out;
  screen.update(model, out, false);
  model.write("a我·");
  out.clear();
  screen.update(model, out, false);
  EXPECT_EQ(shown(out), shown("a\xCE\xD2\x1b[2X\xA1\xA4\x1b[6G"));
  // A glyph GBK lacks keeps its two columns.
  model.clear();
  model.write("a\xF0\x9F\x98\x80z");
  out.clear();
  screen.update(model, out, false);
  EXPECT_EQ(shown(out), shown("\x1b[4D\x1b[2X? \x1b[4Gz "));
  // Two glyphs between changes go out again: 4 bytes in GBK, as many as a
  // move over them.
  model.clear();
  model.write("a中中b");
  screen.update(model, out, false);
  model.clear();
  model.write("X中中Y");
  out.clear();
  screen.update(model, out, false);
  EXPECT_EQ(shown(out), shown("\rX\xD6\xD0\xD6\xD0Y"));
}

TEST(TerminalScreen, SynchronizedOnlyWhereAnUpdateCouldTear) {
  ScreenModel model({80, 24});
  TerminalScreen screen(false);
  std::string out;
  auto bracketed = [&] { return out.starts_with("\x1b[?2026h") && out.ends_with("\x1b[?2026l"); };
  // The first draw clears the screen.
  walls(model);
  screen.update(model, out, true);
  EXPECT_TRUE(bracketed()) << shown(out);
  // A step, and a change on two rows: too small to come in pieces, and the
  // brackets' 16 bytes would outweigh them.
  model.clear();
  walls_moved_right(model);
  out.clear();
  screen.update(model, out, true);
  EXPECT_EQ(shown(out), shown("\x1b[2;3H  \x1b[m我"));
  model.clear();
  walls_door(model);
  out.clear();
  screen.update(model, out, true);
  EXPECT_EQ(shown(out), shown("\x1b[4D我  \x1b[B\b\b\x1b[94m门"));
  // A page of text.
  model.clear();
  for (int r = 0; r < 20; ++r) {
    model.write(std::string(70, static_cast<char>('a' + r)));
    model.end_line();
  }
  out.clear();
  screen.update(model, out, true);
  EXPECT_GT(out.size(), 1024u);
  EXPECT_TRUE(bracketed()) << shown(out);
}

TEST(TerminalScreen, TooSmallNoticeShowsAndGoesAfterAResize) {
  ScreenModel model({12, 3});
  model.set_layout(Layout::kFixed);
  for (const char* line : {"one", "two", "three", "four"}) {
    model.write(line);
    model.end_line();
  }
  TerminalScreen screen(false);
  std::string out;
  screen.update(model, out, false);
  // The notice over the whole window, the size on a row of its own.
  EXPECT_EQ(shown(out), shown("\x1b[H\x1b[m\x1b[2J"
                              "\x1b[97;41m窗口太小,请\n调整到至少\n5\x1b[2X×\x1b[4G4"));
  model.resize({12, 4});
  out.clear();
  screen.update(model, out, false);
  EXPECT_EQ(shown(out), shown("\x1b[H\x1b[m\x1b[2J"
                              "one\ntwo\nthree\nfour"));
}

TEST(TerminalScreen, ForgottenRowsAreErasedAndDrawnAgain) {
  ScreenModel model({12, 4});
  two_lines(model);
  TerminalScreen screen(false);
  std::string out;
  screen.update(model, out, false);
  // The terminal echoed a typed line on row 2; the model has it too.
  model.end_line();
  model.write("typed");
  screen.forget_below(2);
  out.clear();
  screen.update(model, out, false);
  EXPECT_EQ(shown(out), shown("\x1b[3H\x1b[m\x1b[Jtyped"));
}

TEST(TerminalScreen, CursorGoesWhereTheNextGlyphLandsInItsColour) {
  ScreenModel model({12, 4});
  two_lines(model);
  model.set_color(kBrightYellow);
  TerminalScreen screen(false);
  std::string out;
  screen.update(model, out, false);
  out.clear();
  screen.place_cursor(model, out);
  EXPECT_EQ(shown(out), shown("\x1b[93m"));  // already there
  model.end_line();
  out.clear();
  screen.place_cursor(model, out);
  EXPECT_EQ(shown(out), shown("\n"));
  // A prompt that fills its row: the typed text starts the next row.
  model.write("abcdefghijkl");
  out.clear();
  screen.update(model, out, false);
  out.clear();
  screen.place_cursor(model, out);
  EXPECT_EQ(shown(out), shown("\x1b[4H"));
  // The full row changed at its start: from there a line feed is the way.
  model.clear();
  model.set_color(kPlain);
  two_lines(model);
  model.set_color(kBrightYellow);
  model.end_line();
  model.write("Abcdefghijkl");
  out.clear();
  screen.update(model, out, false);
  EXPECT_EQ(shown(out), shown("\x1b[AA"));
  out.clear();
  screen.place_cursor(model, out);
  EXPECT_EQ(shown(out), shown("\n"));
}

}  // namespace
}  // namespace vqz
