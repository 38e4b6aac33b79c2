// Colour attributes as terminal colour codes: the Windows bit order (blue 1,
// green 2, red 4) must come out as the ANSI colour of the same name, or as
// the classic console's colour in 24 bits; a change sends only what changes.
#include <gtest/gtest.h>

#include <string>

#include "console/console.h"
#include "console/posix/sgr_posix.h"

namespace vqz {
namespace {

TEST(Sgr, AttributesAsTerminalColours) {
  struct Case {
    int attr;
    const char* want;
  };
  const Case cases[] = {
      {kPlain, "\x1b[m"},     // the terminal's own colours
      {kBlue, "\x1b[0;34m"},  // blue is ANSI 4, not 1
      {kGreen, "\x1b[0;32m"},
      {kCyan, "\x1b[0;36m"},
      {kRed, "\x1b[0;31m"},  // red is ANSI 1, not 4
      {kMagenta, "\x1b[0;35m"},
      {kYellow, "\x1b[0;33m"},
      {kGrey, "\x1b[0;90m"},  // bright black
      {kBrightBlue, "\x1b[0;94m"},
      {kBrightGreen, "\x1b[0;92m"},
      {kBrightRed, "\x1b[0;91m"},
      {kBrightMagenta, "\x1b[0;95m"},
      {kBrightYellow, "\x1b[0;93m"},
      {kBrightCyan, "\x1b[0;96m"},
      {kBrightWhite, "\x1b[0;97m"},
      {0, "\x1b[0;30m"},                 // black letters
      {96, "\x1b[0;30;43m"},             // yellow fill, black letters
      {110, "\x1b[0;93;43m"},            // yellow fill, bright yellow letters
      {0x1f, "\x1b[0;97;44m"},           // blue fill, bright white letters
      {0x4f, "\x1b[0;97;41m"},           // red fill
      {0x70 | kPlain, "\x1b[0;37;47m"},  // plain letters on a grey fill
      {0xc0, "\x1b[0;30;101m"},          // bright red fill
  };
  for (const Case& c : cases) EXPECT_EQ(sgr(c.attr), c.want) << "attribute " << c.attr;
}

TEST(Sgr, AttributesAsTheClassicConsolesColours) {
  struct Case {
    int attr;
    const char* want;
  };
  // Every colour on the console's black, and the fills.
  const Case cases[] = {
      {kPlain, "\x1b[0;38;2;192;192;192;48;2;0;0;0m"},
      {kGreen, "\x1b[0;38;2;0;128;0;48;2;0;0;0m"},
      {kBrightGreen, "\x1b[0;38;2;0;255;0;48;2;0;0;0m"},
      {kGrey, "\x1b[0;38;2;128;128;128;48;2;0;0;0m"},
      {kBlue, "\x1b[0;38;2;0;0;128;48;2;0;0;0m"},
      {kBrightBlue, "\x1b[0;38;2;0;0;255;48;2;0;0;0m"},
      {kCyan, "\x1b[0;38;2;0;128;128;48;2;0;0;0m"},
      {kRed, "\x1b[0;38;2;128;0;0;48;2;0;0;0m"},
      {kMagenta, "\x1b[0;38;2;128;0;128;48;2;0;0;0m"},
      {kYellow, "\x1b[0;38;2;128;128;0;48;2;0;0;0m"},
      {kBrightYellow, "\x1b[0;38;2;255;255;0;48;2;0;0;0m"},
      {kBrightCyan, "\x1b[0;38;2;0;255;255;48;2;0;0;0m"},
      {kBrightRed, "\x1b[0;38;2;255;0;0;48;2;0;0;0m"},
      {kBrightMagenta, "\x1b[0;38;2;255;0;255;48;2;0;0;0m"},
      {kBrightWhite, "\x1b[0;38;2;255;255;255;48;2;0;0;0m"},
      {0x4f, "\x1b[0;38;2;255;255;255;48;2;128;0;0m"},
      {0xb0, "\x1b[0;38;2;0;0;0;48;2;0;255;255m"},
  };
  for (const Case& c : cases) EXPECT_EQ(sgr(c.attr, Palette::kClassic), c.want) << c.attr;
}

TEST(Sgr, AChangeSendsWhatChanges) {
  struct Case {
    Palette palette;
    int from, to;
    const char* want;
  };
  const Case cases[] = {
      {Palette::kTerminal, kPlain, kPlain, ""},
      {Palette::kTerminal, -1, kBrightGreen, "\x1b[0;92m"},  // nothing known
      {Palette::kTerminal, kPlain, kBrightGreen, "\x1b[92m"},
      {Palette::kTerminal, kBrightGreen, 0x1a, "\x1b[44m"},  // the fill alone
      {Palette::kTerminal, 0x1a, kBrightGreen, "\x1b[49m"},
      {Palette::kTerminal, 0x1a, kPlain, "\x1b[m"},  // shorter than both parts
      {Palette::kTerminal, 0x1a, 0x4f, "\x1b[97;41m"},
      {Palette::kClassic, kPlain, kBrightGreen, "\x1b[38;2;0;255;0m"},
      {Palette::kClassic, kBrightGreen, 0x4a, "\x1b[48;2;128;0;0m"},
      {Palette::kClassic, 0x4a, 0x1f, "\x1b[38;2;255;255;255;48;2;0;0;128m"},
  };
  for (const Case& c : cases) {
    std::string out;
    append_sgr_change(out, c.from, c.to, c.palette);
    EXPECT_EQ(out, c.want) << c.from << " to " << c.to;
    EXPECT_EQ(sgr_change_size(c.from, c.to, c.palette), out.size()) << c.from << " to " << c.to;
  }
}

TEST(Sgr, AttributesAsTheNearestOfTheFixed256Colours) {
  struct Case {
    int attr;
    const char* want;
  };
  // The cube's levels are 0, 95, 135, 175, 215, 255; the grey ramp's 8 to 238.
  const Case cases[] = {
      {kPlain, "\x1b[0;38;5;250;48;5;16m"},  // 192 grey: the ramp's 188, not the cube's 175
      {kGreen, "\x1b[0;38;5;28;48;5;16m"},   // 0, 128, 0: the cube's 0, 135, 0
      {kBrightGreen, "\x1b[0;38;5;46;48;5;16m"},
      {kGrey, "\x1b[0;38;5;244;48;5;16m"},  // 128 grey: the ramp's own
      {kBlue, "\x1b[0;38;5;18;48;5;16m"},
      {kBrightBlue, "\x1b[0;38;5;21;48;5;16m"},
      {kCyan, "\x1b[0;38;5;30;48;5;16m"},
      {kBrightCyan, "\x1b[0;38;5;51;48;5;16m"},
      {kRed, "\x1b[0;38;5;88;48;5;16m"},
      {kBrightRed, "\x1b[0;38;5;196;48;5;16m"},
      {kMagenta, "\x1b[0;38;5;90;48;5;16m"},
      {kBrightMagenta, "\x1b[0;38;5;201;48;5;16m"},
      {kYellow, "\x1b[0;38;5;100;48;5;16m"},
      {kBrightYellow, "\x1b[0;38;5;226;48;5;16m"},
      {kBrightWhite, "\x1b[0;38;5;231;48;5;16m"},
      {0x4f, "\x1b[0;38;5;231;48;5;88m"},
  };
  for (const Case& c : cases) EXPECT_EQ(sgr(c.attr, Palette::kClassic256), c.want) << c.attr;
}

TEST(Sgr, ThePaletteTheEnvironmentAsksFor) {
  struct Case {
    const char* colorterm;
    const char* term;
    const char* colors;
    PaletteChoice want;
  };
  const Case cases[] = {
      {"truecolor", "xterm-256color", nullptr, {Palette::kClassic, false}},
      {"24bit", "linux", nullptr, {Palette::kClassic, false}},
      {nullptr, nullptr, nullptr, {Palette::kTerminal, true}},
      {"yes", "linux", nullptr, {Palette::kTerminal, true}},
      {"rxvt-xpm", "rxvt-unicode-256color", nullptr, {Palette::kClassic256, true}},
      {nullptr, "st-256color", nullptr, {Palette::kClassic256, true}},
      {nullptr, "xterm", nullptr, {Palette::kClassic256, true}},  // the xterm family
      {nullptr, "xterm-kitty", nullptr, {Palette::kClassic256, true}},
      {nullptr, "xterm-16color", nullptr, {Palette::kTerminal, true}},  // says fewer
      {nullptr, "xterm-color", nullptr, {Palette::kTerminal, true}},
      {nullptr, "screen", nullptr, {Palette::kTerminal, true}},
      {nullptr, "256color", nullptr, {Palette::kTerminal, true}},
      {"truecolor", "xterm", "terminal", {Palette::kTerminal, false}},
      {nullptr, "linux", "classic", {Palette::kClassic, false}},
      {"truecolor", "xterm", "256", {Palette::kClassic256, false}},
      {nullptr, "linux", "256", {Palette::kClassic256, false}},
      {"truecolor", nullptr, "pink", {Palette::kClassic, false}},  // a bad value: as unset
      {nullptr, "xterm-256color", "pink", {Palette::kClassic256, true}},
  };
  for (const Case& c : cases) {
    PaletteChoice got = palette_from_env(c.colorterm, c.term, c.colors);
    EXPECT_EQ(got, c.want) << (c.colorterm ? c.colorterm : "-") << " " << (c.term ? c.term : "-")
                           << " " << (c.colors ? c.colors : "-");
  }
}

}  // namespace
}  // namespace vqz
