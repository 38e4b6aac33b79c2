// Typed lines: how the bytes of standard input become lines, and what of a
// typed line the game keeps.
#include "console/line_buffer.h"

#include <gtest/gtest.h>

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
      // Control keys: Ctrl+A, Ctrl+Z, Backspace as DEL, NUL, an ESC that
      // starts no sequence (Alt with a key, or Esc alone).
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
      {"\x1bq123", "?q123"},
      {"12\x1b", "12?"},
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

}  // namespace
}  // namespace vqz
