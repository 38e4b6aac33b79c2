// What --help says of the options: each option's lines come from its row of
// the option table, and must read as the help has always read.
#include <gtest/gtest.h>

#include <string>

#include "shell/args.h"

namespace vqz {
namespace {

TEST(Usage, EachOptionHasItsLinesUnderOptions) {
  const std::string text(usage_text());
  EXPECT_TRUE(text.starts_with(
      "Usage: vqz [--help | --version | --record FILE | --replay FILE [--speed N]]\n\n"))
      << text;
  EXPECT_TRUE(text.ends_with(R"(
Options
  --help           this text
  --version        the game's version
  --record FILE    play as usual and write the game to FILE as it goes, a
                   new file of yours alone (it holds the save code typed at
                   the login)
  --replay FILE    show a recorded game again; Space pauses, Ctrl+C stops
  --speed N        with --replay: N times as fast (0: as fast as it goes)
)")) << text;
}

}  // namespace
}  // namespace vqz
