// Text attributes as the terminal's colour codes (SGR sequences).
#pragma once

#include <cstddef>
#include <string>

namespace vqz {

// The colours the sixteen colour numbers stand for: the terminal's own
// sixteen (its theme decides how they look), or the classic console's, sent
// as 24-bit colours on the console's black, so that the puzzles' colours
// look as the levels mean them whatever the theme.
enum class Palette { kTerminal, kClassic };

// The SGR sequence that shows text in attribute `attr`, whatever was shown
// before: letters in bits 0-3, fill in bits 4-7, each with the Windows bit
// order (blue 1, green 2, red 4, bright 8). With the terminal's palette,
// plain (7 on no fill) is the terminal's own default colours.
std::string sgr(int attr, Palette palette = Palette::kTerminal);

// The shortest SGR sequence from attribute `from` (shown now; -1: not
// known) to `to`: only the letters or the fill where one of them stays.
// Empty where nothing changes.
void append_sgr_change(std::string& out, int from, int to, Palette palette);
std::size_t sgr_change_size(int from, int to, Palette palette);

// The palette the environment asks for: the classic one where the terminal
// says it has 24-bit colour (`colorterm` is "truecolor" or "24bit"), unless
// `colors` (VQZ_COLORS) says "terminal"; "classic" forces it. Null for an
// unset variable; a value of neither kind counts as unset.
Palette palette_from_env(const char* colorterm, const char* colors);

}  // namespace vqz
