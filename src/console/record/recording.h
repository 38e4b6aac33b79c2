// A recorded game: everything the program took from outside, in order, as a
// text file of one event a line, so that it can be played again from it. The
// console's own events are these; the program around the console adds its
// own kinds (OuterKind), each a word with a flag or a text.
//
//   vqz-recording 2 v1.0.0-pre2     format version, game version
//   seed 1766671200                 the random generator's seed
//   T wait                          a key wait ended
//   T key VK 0|1                    a key poll: the key (virtual-key code), down or not
//   T now                           a clock reading; the game read T
//   T sleep DEADLINE                a sleep until DEADLINE ended
//   T line TEXT                     a typed line (escaped, see below)
//   T eof                           a line read met the end of input
//   T box                           a message box was dismissed
//   T WORD 0|1                      an outer event with a flag
//   T WORD TEXT                     an outer event with a text (escaped)
//
// T is the time in milliseconds since the game started when the event
// happened, never less than the one before, and a sleep's DEADLINE is on
// the same clock; neither goes past kLatestRecordedMs. In TEXT a backslash is written
// "\\" and a control byte (below 0x20, and 0x7f) as "\xHH"; every other byte
// stands for itself, so a save code or a Chinese line reads as typed. Lines
// end in "\n" (a "\r" before it is ignored, for a file that went through a
// Windows editor). Each line is written whole and flushed, so a game cut
// short leaves a file that plays up to where it stopped.
//
// The format version is the program's to raise as its outer kinds change;
// every format from 1 up to kRecordingFormat is read.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vqz {

inline constexpr int kRecordingFormat = 2;

// No game lasts ten years: a time or a deadline past this is no game's, and
// a recording that holds one is refused. Within it, the replay's pacing and
// the game's own deadlines have room to spare.
inline constexpr std::int64_t kLatestRecordedMs = 10 * 366 * 24 * 3600 * 1000LL;

// An event kind of the program around the console: its word in the file, its
// name in messages ("a save"), and whether it carries a text or a flag.
struct OuterKind {
  std::string_view word;
  std::string_view name;
  bool text = false;
};

struct RecordedEvent {
  enum class Kind { kWait, kKey, kNow, kSleep, kLine, kEof, kBox, kOuter };
  std::int64_t at = 0;  // ms since the start
  Kind kind = Kind::kWait;
  std::int64_t value = 0;            // kKey: the key; kSleep: the deadline; kOuter: its flag
  bool down = false;                 // kKey
  std::string text;                  // kLine, kOuter with a text
  const OuterKind* outer = nullptr;  // kOuter: which, in the table it was read with
  bool operator==(const RecordedEvent&) const = default;
};

struct Recording {
  int format = kRecordingFormat;
  std::string game_version;
  std::uint32_t seed = 0;
  std::vector<RecordedEvent> events;
  std::vector<int> line_numbers;  // of each event in the file, for messages
};

// The file's first two lines: the first (written as the file is made, so a
// file that cannot take it is known before the game starts) and the seed's.
std::string recording_first_line(std::string_view game_version);
std::string recording_seed_line(std::uint32_t seed);
inline std::string recording_header(std::string_view game_version, std::uint32_t seed) {
  return recording_first_line(game_version) + recording_seed_line(seed);
}

// One event as its line, with the line end.
std::string recording_line(const RecordedEvent& event);

// What kind of event a call met, for messages: "a key wait", "a typed line",
// an outer kind's name.
std::string_view event_name(RecordedEvent::Kind kind, const OuterKind* outer = nullptr);

// Reads a whole recording whose outer events are of the kinds `outer` (a
// table that outlives the recording). On a fault, std::nullopt and `error`
// says what and where in one line ("line 7: unknown event 'jump'"). A file
// that ends inside a line is truncated, as is one without its seed. The game
// version is read, not judged: the caller compares it with its own.
std::optional<Recording> parse_recording(std::string_view bytes, std::span<const OuterKind> outer,
                                         std::string& error);

}  // namespace vqz
