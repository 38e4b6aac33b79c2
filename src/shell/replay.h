// A played game recorded and played again: `vqz --record FILE` plays as
// usual and writes FILE as it goes (console/record/recording.h says what it
// holds); `vqz --replay FILE [--speed N]` shows that game again. A replay
// writes no save file, reaches no network and opens no web page: its saves
// go nowhere, and its version check takes the recorded answer.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "console/console.h"
#include "console/record/recording.h"
#include "shell/args.h"

namespace vqz {

// A file larger than this is no recording of a game a player played.
inline constexpr std::size_t kRecordingLimit = 256u << 20;

class RecordedRun {
 public:
  RecordedRun() = default;
  RecordedRun(const RecordedRun&) = delete;
  RecordedRun& operator=(const RecordedRun&) = delete;
  // Closes the recording and gives the game its own saves, version check
  // and web page back.
  ~RecordedRun();

  // Takes --record FILE, --replay FILE and --speed N (0 to 1000, with
  // --replay) from the command line and readies the run: the recording
  // created, or read and checked. Before the console is set up, so a bad
  // file leaves the terminal untouched. The one line that says what is
  // wrong when it cannot (exit status 2). The game version a recording
  // names must be this game's (kGameVersion).
  std::optional<std::string> start(const Args& args);

  // The seed the game plays with.
  std::uint32_t seed() const { return seed_; }

  // The console the game plays on: `real` itself, or wrapped in the console
  // that records or replays; the save file, the version check and the web
  // page then follow suit.
  std::unique_ptr<Console> wrap(std::unique_ptr<Console> real);

  // What to say once the game has ended and the console is restored; empty
  // when all went well.
  std::string closing_line() const;

 private:
  enum class Mode { kPlay, kRecord, kReplay };
  Mode mode_ = Mode::kPlay;
  std::string file_;
  int speed_ = 1;
  std::uint32_t seed_ = 0;
  std::optional<Recording> recording_;
  std::FILE* out_ = nullptr;
};

}  // namespace vqz
