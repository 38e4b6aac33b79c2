// A recorded game: everything the game took from outside, in order, as a
// text file of one event a line, so that the game can be played again from
// it (vqz --record FILE, vqz --replay FILE).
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
//   T answer TEXT                   the version check's answer (escaped)
//   T save 0|1                      the save file was written (1) or not (0)
//   T page 0|1                      the web page was opened (1) or not (0)
//
// T is the time in milliseconds since the game started when the event
// happened, never less than the one before. In TEXT a backslash is written
// "\\" and a control byte (below 0x20, and 0x7f) as "\xHH"; every other byte
// stands for itself, so a save code or a Chinese line reads as typed. Lines
// end in "\n" (a "\r" before it is ignored, for a file that went through a
// Windows editor). Each line is written whole and flushed, so a game cut
// short leaves a file that plays up to where it stopped.
//
// Format 1 had no save and page events: a recording of that format is still
// read, and its saves and pages are taken as they were then, done.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vqz {

inline constexpr int kRecordingFormat = 2;

struct RecordedEvent {
  enum class Kind { kWait, kKey, kNow, kSleep, kLine, kEof, kBox, kAnswer, kSave, kPage };
  std::int64_t at = 0;  // ms since the start
  Kind kind = Kind::kWait;
  std::int64_t value = 0;  // kKey: the key; kSleep: the deadline; kSave, kPage: 1 done, 0 not
  bool down = false;       // kKey
  std::string text;        // kLine, kAnswer
  bool operator==(const RecordedEvent&) const = default;
};

struct Recording {
  int format = kRecordingFormat;
  std::string game_version;
  std::uint32_t seed = 0;
  std::vector<RecordedEvent> events;
  std::vector<int> line_numbers;  // of each event in the file, for messages
};

// The file's first two lines.
std::string recording_header(std::string_view game_version, std::uint32_t seed);

// One event as its line, with the line end.
std::string recording_line(const RecordedEvent& event);

// What kind of event a game's call met, for messages: "a key wait", "a typed line"...
std::string_view event_name(RecordedEvent::Kind kind);

// Reads a whole recording. On a fault, std::nullopt and `error` says what and
// where in one line ("line 7: unknown event 'jump'"). A file that ends inside
// a line is truncated, as is one without its seed. The game version is
// read, not judged: the caller compares it with its own.
std::optional<Recording> parse_recording(std::string_view bytes, std::string& error);

}  // namespace vqz
