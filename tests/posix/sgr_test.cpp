// Colour attributes as terminal colour codes: the Windows bit order (blue 1,
// green 2, red 4) must come out as the ANSI colour of the same name.
#include <gtest/gtest.h>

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
      {kPlain, "\x1b[0m"},    // the terminal's own colours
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

}  // namespace
}  // namespace vqz
