// A played game recorded and played again: `vqz --record FILE` plays as
// usual and writes FILE as it goes (console/record/recording.h says what it
// holds); `vqz --replay FILE [--speed N]` shows that game again. The console
// and the world are wrapped together, here: the recording holds what the
// console's input calls answered and what the world answered (whether a save
// was written, whether the page opened, the version answer). A replay writes
// nothing at all: no save, no version file, no page opened, no download; the
// world's answers come from the recording.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "console/console.h"
#include "console/record/record_console.h"
#include "console/record/recording.h"
#include "game/files.h"
#include "game/world.h"
#include "shell/args.h"

namespace vqz {

// A file larger than this is no recording of a game a player played.
inline constexpr std::size_t kRecordingLimit = 256u << 20;

// The world's events in a recording: "answer TEXT", "save 0|1", "page 0|1".
// Format 1 had no save and page events: its saves and pages replay as done.
std::span<const OuterKind> world_events();

// The note under the last screen of a replay.
inline constexpr std::string_view kReplayEndNote = "回放结束,按任意键退出";

// The console and the world a game is played with, the world (which may
// lean on the console) going first.
struct Played {
  std::unique_ptr<Console> console;
  std::unique_ptr<World> world;
};

// A replay of `recording` through `real`; its world answers from the
// recording and touches nothing. The seed is the recording's.
Played replayed(std::unique_ptr<Console> real, Recording recording, ReplayConsole::Options options);

class RecordedRun {
 public:
  RecordedRun() = default;
  RecordedRun(const RecordedRun&) = delete;
  RecordedRun& operator=(const RecordedRun&) = delete;
  // Closes the recording.
  ~RecordedRun();

  // Takes --record FILE, --replay FILE and --speed N (0 to 1000, with
  // --replay) from the command line and readies the run: the recording
  // made (a new file, its first line written; create_new_file), or read
  // and checked. Before the console is set up, so a bad
  // file leaves the terminal untouched. The one line that says what is
  // wrong when it cannot (exit status 2). The game version a recording
  // names must be this game's (kGameVersion).
  std::optional<std::string> start(const Args& args);

  // The console and world the game plays with: `console` and `world`
  // themselves, or both wrapped in those that record or replay. Once.
  Played wrap(std::unique_ptr<Console> console, std::unique_ptr<World> world);

  // What to say once the game has ended and the console is restored; empty
  // when all went well.
  std::string closing_line() const;

 private:
  enum class Mode { kPlay, kRecord, kReplay };
  Mode mode_ = Mode::kPlay;
  std::string file_;
  int speed_ = 1;
  std::optional<Recording> recording_;
  std::unique_ptr<NewFile> out_;
};

}  // namespace vqz
