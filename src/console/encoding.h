// Conversions between the game's texts (UTF-8 in the program) and GBK, the
// code page the game's console and its announcement files use.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace vqz {

// The GBK bytes of UTF-8 text. A character GBK lacks becomes "?".
std::string utf8_to_gbk(std::string_view utf8);

// UTF-8 text of GBK bytes. Each byte sequence that is not valid GBK becomes
// one U+FFFD replacement glyph, and the rest still converts: a lead byte
// (0x81..0xFE) with a byte of the trail range (0x40..0xFE but 0x7F) is one
// sequence, assigned or not; any other bad byte is one on its own.
std::string gbk_to_utf8(std::string_view gbk);

// The byte rules of GBK: a character is one byte below 0x80, or a lead byte
// followed by a trail byte.
constexpr bool gbk_lead(unsigned char b) { return b >= 0x81 && b <= 0xFE; }
constexpr bool gbk_trail(unsigned char b) { return b >= 0x40 && b <= 0xFE && b != 0x7F; }

// How many GBK bytes the UTF-8 character starting at `utf8[0]` takes (1 for
// ASCII, 2 otherwise), and how many UTF-8 bytes it spans.
struct CharSize {
  int gbk;
  int utf8;
};
CharSize char_size(std::string_view utf8);

// How many characters of a file name, an argument or a recorded text a
// message shows before it cuts the rest off with "…".
inline constexpr std::size_t kShownChars = 100;

// `text` as a message may show it on the player's terminal: one line, and
// no byte that would drive the terminal. Every control (below 0x20, 0x7f,
// and the C1 controls U+0080..U+009F) and every byte that is not part of a
// UTF-8 character is written "\xNN", one escape a byte; a text longer than
// `max_chars` characters (an escape counting as one) is cut there, "…"
// after it.
std::string shown_text(std::string_view text, std::size_t max_chars = kShownChars);

}  // namespace vqz
