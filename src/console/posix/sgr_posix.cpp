/*
 * Turns a colour attribute, letters in the low four bits and fill in the next four, into terminal
 * escape sequences. Both palettes' codes are tabled on first use. One way out is a sequence that
 * holds from any state, the other the shorter step from a known attribute; the function that
 * appends a step and the one that measures it share one decision, so their sizes agree.
 */
#include "console/posix/sgr_posix.h"

#include <array>
#include <cstring>

#include "console/console.h"

namespace vqz {

namespace {

// The classic console's sixteen colours, by colour number.
constexpr unsigned kClassicRgb[16] = {
    0x000000, 0x000080, 0x008000, 0x008080, 0x800000, 0x800080, 0x808000, 0xC0C0C0,
    0x808080, 0x0000FF, 0x00FF00, 0x00FFFF, 0xFF0000, 0xFF00FF, 0xFFFF00, 0xFFFFFF,
};

// ANSI numbers the colour bits the other way round: red 1, green 2, blue 4.
int ansi(int bits) { return ((bits & 4) >> 2) | (bits & 2) | ((bits & 1) << 2); }

std::string rgb(int select, unsigned colour) {
  return std::to_string(select) + ";2;" + std::to_string(colour >> 16) + ";" +
         std::to_string((colour >> 8) & 0xff) + ";" + std::to_string(colour & 0xff);
}

// Each attribute's codes, made once a palette: the letters' and the fill's
// on their own, and the whole sequence from any state.
struct Codes {
  std::array<std::string, 256> letters, fill, full;
};

Codes make_codes(Palette palette) {
  Codes c;
  for (int attr = 0; attr < 256; ++attr) {
    auto a = static_cast<std::size_t>(attr);
    int fg = attr & 15;
    int bg = (attr >> 4) & 15;
    // Both halves are explicit here: fill 0 is sent as black, not as the terminal's own
    // background.
    if (palette == Palette::kClassic) {
      c.letters[a] = rgb(38, kClassicRgb[fg]);
      c.fill[a] = rgb(48, kClassicRgb[bg]);
      c.full[a] = "\x1b[0;" + c.letters[a] + ";" + c.fill[a] + "m";
      continue;
    }
    // Bit 8 picks the bright range: 0x1f gives letters 90 + 7 = 97 and fill 40 + 4 = 44, so `full`
    // is ESC[0;97;44m.
    c.letters[a] = attr == kPlain ? "39" : std::to_string((fg & 8 ? 90 : 30) + ansi(fg));
    c.fill[a] = bg == 0 ? "49" : std::to_string((bg & 8 ? 100 : 40) + ansi(bg));
    // The leading 0 resets everything, so a fill of 0 needs no code after it.
    c.full[a] = attr == kPlain ? "\x1b[0m"
                : bg == 0      ? "\x1b[0;" + c.letters[a] + "m"
                               : "\x1b[0;" + c.letters[a] + ";" + c.fill[a] + "m";
  }
  return c;
}

const Codes& codes(Palette palette) {
  static const Codes terminal = make_codes(Palette::kTerminal);
  static const Codes classic = make_codes(Palette::kClassic);
  return palette == Palette::kClassic ? classic : terminal;
}

// The shorter way from `from` (-1: not known) to `to`: the whole sequence,
// or (`relative`) only the parts that change, and its length.
struct Change {
  bool relative, letters, fill;
  std::size_t size;
};

Change change_of(const Codes& c, int from, std::size_t to) {
  const std::size_t full = c.full[to].size();
  // With no known state there is nothing to be relative to.
  if (from < 0) return {false, false, false, full};
  auto f = static_cast<std::size_t>(from & 0xff);
  bool letters = c.letters[f] != c.letters[to], fill = c.fill[f] != c.fill[to];
  // The 3 is ESC, [ and m; the last term is the semicolon. From 0x1f to 0x4f in the terminal
  // palette only the fill changes: 3 + 2 = 5 bytes against 10 for the whole sequence.
  std::size_t relative = 3 + (letters ? c.letters[to].size() : 0) + (fill ? c.fill[to].size() : 0) +
                         (letters && fill ? 1 : 0);
  // A tie goes to the whole sequence, which does not depend on `from` being right.
  if (relative >= full) return {false, false, false, full};
  return {true, letters, fill, relative};
}

}  // namespace

std::string sgr(int attr, Palette palette) {
  // The mask keeps any int inside the 256 entries.
  return codes(palette).full[static_cast<std::size_t>(attr & 0xff)];
}

void append_sgr_change(std::string& out, int from, int to, Palette palette) {
  if (from == to) return;
  const Codes& c = codes(palette);
  auto t = static_cast<std::size_t>(to & 0xff);
  Change ch = change_of(c, from, t);
  if (!ch.relative) {
    out += c.full[t];
    return;
  }
  out += "\x1b[";
  if (ch.letters) out += c.letters[t];
  if (ch.letters && ch.fill) out += ';';
  if (ch.fill) out += c.fill[t];
  out += 'm';
}

std::size_t sgr_change_size(int from, int to, Palette palette) {
  if (from == to) return 0;
  return change_of(codes(palette), from, static_cast<std::size_t>(to & 0xff)).size;
}

Palette palette_from_env(const char* colorterm, const char* colors) {
  // `colors` outranks `colorterm`; null or an unknown word falls through to it. Matches are exact,
  // case included.
  if (colors && std::strcmp(colors, "classic") == 0) return Palette::kClassic;
  if (colors && std::strcmp(colors, "terminal") == 0) return Palette::kTerminal;
  bool deep = colorterm &&
              (std::strcmp(colorterm, "truecolor") == 0 || std::strcmp(colorterm, "24bit") == 0);
  return deep ? Palette::kClassic : Palette::kTerminal;
}

}  // namespace vqz
