// Text attributes as the terminal's colour codes (SGR sequences).
#pragma once

#include <cstddef>
#include <string>

namespace vqz {

// The colours the sixteen colour numbers stand for: the terminal's own
// sixteen (its theme decides how they look), or the classic console's on the
// console's black, so that the puzzles' colours look as the levels mean them
// whatever the theme: sent as 24-bit colours, or as the nearest of the fixed
// colour cube and grey ramp of a 256-colour terminal (colours 16 to 255,
// which no theme changes).
enum class Palette { kTerminal, kClassic, kClassic256 };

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

// The palette the environment asks for, and whether the terminal is to be
// asked at start-up: the classic one in 24 bits where the terminal says it
// has 24-bit colour (`colorterm`, COLORTERM, is "truecolor" or "24bit");
// else the classic one in 256 colours where `term` (TERM) names a terminal
// of 256 colours (a name ending in "-256color", or the xterm family), or
// else the terminal's sixteen, either of them raised to 24 bits where the
// terminal answers that it shows them (`ask`). `colors` (VQZ_COLORS) decides
// instead, with nothing asked: "classic", "256" or "terminal". Null for an
// unset variable; a value of none of these kinds counts as unset.
struct PaletteChoice {
  Palette palette;
  bool ask;
  bool operator==(const PaletteChoice&) const = default;
};
PaletteChoice palette_from_env(const char* colorterm, const char* term, const char* colors);

// What asks the terminal whether it shows 24-bit colour: a 24-bit fill is
// set, the terminal is asked for the colours it has set (DECRQSS), and the
// plain colours are set again. A terminal that shows 24-bit colour reports
// the same fill (kDeepFill) back; one that does not reports another, or
// nothing at all.
inline constexpr char kDeepColourQuery[] = "\x1b[48;2;1;2;3m\x1bP$qm\x1b\\\x1b[0m";
inline constexpr unsigned kDeepFill = 0x010203;

}  // namespace vqz
