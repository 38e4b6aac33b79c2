// Typed lines: how the bytes of standard input become lines, and what of a
// typed line the game keeps.
#include "console/line_buffer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vqz {
namespace {

TEST(LineBuffer, APasteOfTwoLinesIsTwoLinesAndAHalfLineWaits) {
  LineBuffer in;
  in.append("Q000\n0\nab");
  EXPECT_EQ(in.take_line(), "Q000");
  EXPECT_TRUE(in.ready());
  EXPECT_EQ(in.take_line(), "0");
  EXPECT_FALSE(in.ready());
  EXPECT_EQ(in.take_line(), std::nullopt);  // "ab" is no line yet
  in.append("c\r\n");
  EXPECT_EQ(in.take_line(), "abc");
}

TEST(LineBuffer, TheLastLineCountsWithoutALineEnd) {
  LineBuffer in;
  in.append("Q000\n\nlast");
  in.end();
  EXPECT_EQ(in.take_line(), "Q000");
  EXPECT_EQ(in.take_line(), "");
  EXPECT_EQ(in.take_line(), "last");
  EXPECT_EQ(in.take_line(), std::nullopt);
  EXPECT_EQ(in.take_line(), std::nullopt);
}

// A terminal's late answers, cursor keys and pasted terminal commands never
// become part of a typed line; a control character keeps its place as a
// character of its own, never as itself.
TEST(TypedLine, TerminalSequencesLeftOutControlCharactersKeepTheirPlaces) {
  struct Case {
    std::string typed, kept;
  };
  const Case cases[] = {
      {"Q000", "Q000"},
      {"\x1b[?0u\x1b[?2026;2$y\x1b[?62;cQ000", "Q000"},
      {"Q0\x1b[D\x1b[C00", "Q000"},
      {"\x1bOA1", "1"},
      {"\x1b[", ""},
      {"中文 Q000", "中文 Q000"},
      // A window title set by a pasted command, ended by BEL or by ST.
      {"Q000\x1b]2;PWNED\a", "Q000"},
      {"Q0\x1b]0;x\x1b\\00", "Q000"},
      {"Q0\x1bP1$r\x1b\\00", "Q000"},  // DCS
      // Control keys: Ctrl+A, Ctrl+Z, Backspace as DEL, NUL.
      {"\x01"
       "f71",
       "?f71"},
      {"Q0\x1a"
       "00",
       "Q0?00"},
      {"Q000\x7f", "Q000?"},
      {std::string("Q\0"
                   "00",
                   4),
       "Q?00"},
      // Blanks to a formatted read: a tab, a vertical tab, a form feed, a CR.
      {"Q000\t0", "Q000 0"},
      {"Q000\v0\f1\r", "Q000 0 1 "},
      // C1 controls as UTF-8: CSI (U+009B) with its sequence, OSC (U+009D)
      // ended by ST (U+009C); NEL (U+0085) is a control of its own.
      {"Q\xc2\x9b"
       "31m000\xc2\x85",
       "Q000?"},
      {"Q0\xc2\x9d"
       "2;t\xc2\x9c"
       "00",
       "Q000"},
  };
  for (const Case& c : cases) EXPECT_EQ(plain_line(c.typed), c.kept) << c.typed;
}

// A line read as the game's console reads what is typed on it: Esc clears
// what was typed so far, cursor and function keys do nothing, whichever
// terminal sent them; a C1 control, which no key types, acts as nothing.
TEST(TypedLine, EscClearsTheLineAndCursorAndFunctionKeysDoNothing) {
  struct Case {
    std::string typed, kept;
  };
  const Case cases[] = {
      // Esc, then Up, then the code.
      {"\x1b\x1b[AQ000", "Q000"},
      {"Q7\x1bQ000", "Q000"},  // Esc, or Alt with Q: the Q stays
      {"Q000\x1b", ""},
      {"Q0\x1b\x1b", ""},
      // Arrows (normal and application mode), Home, Delete, F1 (SS3 and the
      // Linux console's), F5, F12 with Shift.
      {"Q\x1b[D\x1b[C\x1bOA\x1bOB000", "Q000"},
      {"Q0\x1b[H\x1b[3~00", "Q000"},
      {"\x1bOPQ0\x1b[[A00", "Q000"},
      {"Q\x1b[15~000\x1b[24;2~", "Q000"},
      // C1 CSI (U+009B) with a command after it, as a recording could hold
      // it; C1 OSC (U+009D) to BEL; CSI cut short at the line's end.
      {"\xc2\x9b"
       "2JQ000",
       "Q000"},
      {"Q000\xc2\x9d"
       "0;T\a",
       "Q000"},
      {"Q000\xc2\x9b", "Q000"},
      // ESC [ [ with no letter after it: the C1 CSI after it stays whole,
      // and its command goes with it (no lone byte of it is kept).
      {"Q0\x1b[[\xc2\x9b"
       "2J00",
       "Q000"},
  };
  for (const Case& c : cases) EXPECT_EQ(plain_line(c.typed), c.kept) << c.typed;
}

// Editing a line at a terminal: each row is what the player typed, in the
// reads it came in, and what the line shows then and how it ended.
TEST(LineEditor, TheGameEditsTheLineAsTypedAndTheLineEndEndsIt) {
  using State = LineEditor::State;
  struct Case {
    std::vector<std::string> reads;
    std::string shown;
    State state;
    std::size_t left;  // bytes of the last read left for the next line
  };
  const Case cases[] = {
      {{"Q0", "\x7f", "000\n"}, "Q000", State::kLine, 0},
      {{"Q0\b000"}, "Q000", State::kTyping, 0},  // Ctrl+H
      // A wide glyph goes whole; on an empty line Backspace does nothing.
      {{"中文\x7f"}, "中", State::kTyping, 0},
      {{"\x7f\x7fQ"}, "Q", State::kTyping, 0},
      // Esc clears, and what it cleared stays gone for Backspace.
      {{"Q7", "\x1b", "\x7fQ000\n"}, "Q000", State::kLine, 0},
      // An arrow key split over two reads does nothing once whole.
      {{"Q0\x1b", "[A00"}, "Q000", State::kTyping, 0},
      // A terminal command typed in and erased: nothing of it is left.
      {{"Q\x1b]2;T\a\x7f"}, "", State::kTyping, 0},
      {{"Q0 12\x17"}, "Q0 ", State::kTyping, 0},       // Ctrl+W
      {{"Q0 12  \x17"}, "Q0 ", State::kTyping, 0},     // blanks first
      {{"Q0 12\x15Q000"}, "Q000", State::kTyping, 0},  // Ctrl+U
      // A paste of two lines: the second waits for the next read.
      {{"Q000\n0\n"}, "Q000", State::kLine, 2},
      {{"Q000\r0"}, "Q000", State::kLine, 1},
      // Ctrl+D hands out the line; twice, or on an empty line, ends it.
      {{"Q000\x04"}, "Q000", State::kTyping, 0},
      {{"Q000\x04", "\x04"}, "Q000", State::kEnd, 0},
      {{"\x04"}, "", State::kEnd, 0},
      {{"Q0\x04"
        "00\x04"},
       "Q000",
       State::kTyping,
       0},
  };
  for (const Case& c : cases) {
    LineEditor editor;
    LineEditor::Fed fed{0, State::kTyping};
    std::size_t last_size = 0;
    for (const std::string& read : c.reads) {
      fed = editor.feed(read);
      last_size = read.size();
    }
    std::string all;
    for (const std::string& read : c.reads) all += read;
    EXPECT_EQ(editor.text(), c.shown) << all;
    EXPECT_EQ(fed.state, c.state) << all;
    EXPECT_EQ(last_size - fed.used, c.left) << all;
  }
}

// The player's own editing keys, as the terminal's settings name them.
TEST(LineEditor, ThePlayersEditingKeysEdit) {
  LineKeys keys;
  keys.erase = '\b';
  keys.kill = '\x18';  // Ctrl+X
  keys.eof = '\x1a';
  LineEditor editor(keys);
  EXPECT_EQ(editor.feed("Q7\x18Q0\b\x7f").state, LineEditor::State::kTyping);
  EXPECT_EQ(editor.text(), "");  // Ctrl+X cleared, Ctrl+H and DEL erased
  EXPECT_EQ(editor.feed("\x04Q000\x1a\x1a").state, LineEditor::State::kEnd);
  EXPECT_EQ(editor.text(), "?Q000");  // Ctrl+D is a control like any other
}

}  // namespace
}  // namespace vqz
