// The command line: what the player asked for before anything is drawn.
//
// Parsed before the console is made, so that --help, --version and a
// mistyped argument leave the terminal as it was.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace vqz {

inline constexpr std::string_view kGameVersion = "v1.0.0-pre2";

struct Args {
  enum class Run { kGame, kHelp, kVersion, kBadArgument };
  Run run = Run::kGame;
  // With kBadArgument: the one line for standard error, without a line end.
  std::string error;
  // --record FILE, --replay FILE, --speed N, as given (checked by the run
  // that records or replays).
  std::optional<std::string> record, replay, speed;
};

// The arguments after the program's name. An option with a value takes it
// as `--name=value` or as the next argument.
Args parse_args(std::span<const char* const> args);

// What --help prints: how to start, the keys, the environment, the files.
std::string_view usage_text();

}  // namespace vqz
