#include "console/posix/sgr_posix.h"

#include <array>
#include <cstring>
#include <mutex>
#include <string_view>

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

// The colour of the 256-colour terminal's fixed cube (16 to 231: six levels
// a part) or grey ramp (232 to 255) nearest to `colour`.
constexpr int nearest_of_256(unsigned colour) {
  constexpr int kLevels[6] = {0, 95, 135, 175, 215, 255};
  const int part[3] = {static_cast<int>(colour >> 16), static_cast<int>((colour >> 8) & 0xff),
                       static_cast<int>(colour & 0xff)};
  auto distance = [&](int r, int g, int b) {
    return (r - part[0]) * (r - part[0]) + (g - part[1]) * (g - part[1]) +
           (b - part[2]) * (b - part[2]);
  };
  int best = 16, best_distance = 1 << 30;
  for (int i = 0; i < 216; ++i) {
    int d = distance(kLevels[i / 36], kLevels[i / 6 % 6], kLevels[i % 6]);
    if (d < best_distance) best = 16 + i, best_distance = d;
  }
  for (int i = 0; i < 24; ++i) {
    int grey = 8 + 10 * i;
    if (distance(grey, grey, grey) < best_distance)
      best = 232 + i, best_distance = distance(grey, grey, grey);
  }
  return best;
}

// Each classic colour's nearest, worked out by the compiler: a start-up
// searches none.
constexpr std::array<int, 16> kNearestOf256 = [] {
  std::array<int, 16> nearest{};
  for (std::size_t i = 0; i < nearest.size(); ++i) nearest[i] = nearest_of_256(kClassicRgb[i]);
  return nearest;
}();

std::string rgb(int select, unsigned colour) {
  return std::to_string(select) + ";2;" + std::to_string(colour >> 16) + ";" +
         std::to_string((colour >> 8) & 0xff) + ";" + std::to_string(colour & 0xff);
}

// An attribute's codes: the letters' and the fill's on their own, and the
// whole sequence from any state.
struct Codes {
  std::string letters, fill, full;
};

Codes make_codes(Palette palette, int attr) {
  const int fg = attr & 15;
  const int bg = (attr >> 4) & 15;
  Codes c;
  if (palette != Palette::kTerminal) {
    c.letters = palette == Palette::kClassic
                    ? rgb(38, kClassicRgb[fg])
                    : "38;5;" + std::to_string(kNearestOf256[static_cast<std::size_t>(fg)]);
    c.fill = palette == Palette::kClassic
                 ? rgb(48, kClassicRgb[bg])
                 : "48;5;" + std::to_string(kNearestOf256[static_cast<std::size_t>(bg)]);
    c.full = "\x1b[0;" + c.letters + ";" + c.fill + "m";
    return c;
  }
  c.letters = attr == kPlain ? "39" : std::to_string((fg & 8 ? 90 : 30) + ansi(fg));
  c.fill = bg == 0 ? "49" : std::to_string((bg & 8 ? 100 : 40) + ansi(bg));
  // A reset needs no number: ESC [ m is ESC [ 0 m.
  c.full = attr == kPlain ? "\x1b[m"
           : bg == 0      ? "\x1b[0;" + c.letters + "m"
                          : "\x1b[0;" + c.letters + ";" + c.fill + "m";
  return c;
}

// The codes of attribute `attr` in `palette`, made at their first use: a
// game shows a dozen attributes of the 256, in one palette, and making them
// all would cost its start-up more than its drawing of many frames.
const Codes& codes(Palette palette, int attr) {
  struct Table {
    std::array<Codes, 256> codes;
    std::array<std::once_flag, 256> made;
  };
  static Table terminal, classic, classic256;
  Table& table = palette == Palette::kClassic      ? classic
                 : palette == Palette::kClassic256 ? classic256
                                                   : terminal;
  const auto a = static_cast<std::size_t>(attr & 0xff);
  std::call_once(table.made[a], [&] { table.codes[a] = make_codes(palette, attr & 0xff); });
  return table.codes[a];
}

// The shorter way from `from` (-1: not known) to `to`: the whole sequence,
// or (`relative`) only the parts that change, and its length.
struct Change {
  bool relative, letters, fill;
  std::size_t size;
};

Change change_of(Palette palette, int from, int to) {
  const Codes& t = codes(palette, to);
  const std::size_t full = t.full.size();
  if (from < 0) return {false, false, false, full};
  const Codes& f = codes(palette, from);
  bool letters = f.letters != t.letters, fill = f.fill != t.fill;
  std::size_t relative =
      3 + (letters ? t.letters.size() : 0) + (fill ? t.fill.size() : 0) + (letters && fill ? 1 : 0);
  if (relative >= full) return {false, false, false, full};
  return {true, letters, fill, relative};
}

}  // namespace

std::string sgr(int attr, Palette palette) { return codes(palette, attr).full; }

void append_sgr_change(std::string& out, int from, int to, Palette palette) {
  if (from == to) return;
  const Codes& t = codes(palette, to);
  Change ch = change_of(palette, from, to);
  if (!ch.relative) {
    out += t.full;
    return;
  }
  out += "\x1b[";
  if (ch.letters) out += t.letters;
  if (ch.letters && ch.fill) out += ';';
  if (ch.fill) out += t.fill;
  out += 'm';
}

std::size_t sgr_change_size(int from, int to, Palette palette) {
  if (from == to) return 0;
  return change_of(palette, from, to).size;
}

PaletteChoice palette_from_env(const char* colorterm, const char* term, const char* colors) {
  auto is = [](const char* value, const char* name) {
    return value && std::strcmp(value, name) == 0;
  };
  if (is(colors, "classic")) return {Palette::kClassic, false};
  if (is(colors, "256")) return {Palette::kClassic256, false};
  if (is(colors, "terminal")) return {Palette::kTerminal, false};
  if (is(colorterm, "truecolor") || is(colorterm, "24bit")) return {Palette::kClassic, false};
  std::string_view name = term ? term : "";
  // The xterm family has 256 colours, but for the names that say fewer.
  bool xterm = name == "xterm" || (name.starts_with("xterm-") && !name.ends_with("-color") &&
                                   !name.ends_with("-16color") && !name.ends_with("-88color") &&
                                   !name.ends_with("-8color") && !name.ends_with("-mono"));
  bool many = xterm || name.ends_with("-256color");
  return {many ? Palette::kClassic256 : Palette::kTerminal, true};
}

}  // namespace vqz
