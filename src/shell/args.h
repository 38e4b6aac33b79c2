// The command line: what the player asked for before anything is drawn.
//
// Parsed before the console is made, so that --help, --version and a
// mistyped argument leave the terminal as it was.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "game/version.h"

namespace vqz {

struct Args {
  enum class Run { kGame, kHelp, kVersion, kBadArgument };
  Run run = Run::kGame;
  // With kBadArgument: the one line for standard error, without a line end.
  std::string error;
  // --record FILE, --replay FILE, --speed N, as given (check_values says
  // whether they will do).
  std::optional<std::string> record, replay, speed;
};

// The arguments after the program's name. An option with a value takes it
// as `--name=value` or as the next argument. Only the forms are checked
// here, so that --help and --version answer whatever else the line holds.
Args parse_args(std::span<const char* const> args);

// Whether the values of a game's options will do, each by the check of its
// option, in the order the options are listed: the one line that says what
// is wrong (exit status 2), or nothing. Whether the files named can be read
// or written is the run's to find out.
std::optional<std::string> check_values(const Args& args);

// The N of --speed N as a number: a whole number from 0 to 1000, written
// plainly; nothing for any other text.
std::optional<int> speed_value(std::string_view text);

// What --help prints: how to start, the keys, the environment, the files.
std::string_view usage_text();

}  // namespace vqz
