// A recording (console/record/recording.h): read, written back, and played
// to the game.
//
// Input: the bytes of a recording file.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "check.h"
#include "console/record/record_console.h"
#include "console/record/recording.h"
#include "console/scripted/console_scripted.h"
#include "game/state.h"
#include "shell/menu.h"
#include "shell/replay.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  std::string error;
  std::optional<vqz::Recording> recording = vqz::parse_recording(bytes, vqz::world_events(), error);
  if (!recording) {
    // One line that says what is wrong.
    FUZZ_CHECK(!error.empty() && error.find('\n') == std::string::npos);
    return 0;
  }
  FUZZ_CHECK(recording->events.size() == recording->line_numbers.size());

  // Written back, it reads as the same recording.
  std::string written = vqz::recording_header(recording->game_version, recording->seed);
  std::int64_t last = 0;
  for (const vqz::RecordedEvent& event : recording->events) {
    FUZZ_CHECK(event.at >= last);
    last = event.at;
    written += vqz::recording_line(event);
  }
  std::optional<vqz::Recording> again = vqz::parse_recording(written, vqz::world_events(), error);
  FUZZ_CHECK(again && again->events == recording->events && again->seed == recording->seed &&
             again->game_version == recording->game_version);

  // Played to the game, it ends: at its end (0), by the game (1), or where
  // the game leaves it (2, with the reason); never waiting for the player,
  // and touching nothing outside.
  vqz::reset_state();
  vqz::Played replay = vqz::replayed(std::make_unique<vqz::ScriptedConsole>(),
                                     std::move(*recording), {.speed = 0, .hold_at_end = false});
  int status = -1;
  try {
    vqz::run_game(*replay.console, *replay.world);
  } catch (const vqz::ProgramExit& end) {
    status = end.status;
  }
  FUZZ_CHECK(status == 0 || status == 1 || status == 2);
  FUZZ_CHECK((status == 2) ==
             replay.console->parting_line().starts_with("vqz: the replay stops: "));
  return 0;
}
