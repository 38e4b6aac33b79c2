#include "console/record/record_console.h"

#include <algorithm>
#include <utility>

#include "console/line_buffer.h"

namespace vqz {

using Kind = RecordedEvent::Kind;

namespace {

RecordedEvent event_at(std::int64_t at, Kind kind, std::int64_t value = 0, bool down = false,
                       std::string_view text = {}) {
  RecordedEvent event;
  event.at = at;
  event.kind = kind;
  event.value = value;
  event.down = down;
  event.text = text;
  return event;
}

}  // namespace

RecordingConsole::RecordingConsole(Console& real, Out out, std::uint32_t seed)
    : WrappedConsole(real), out_(std::move(out)), start_(real.now_ms()) {
  written_ = out_(recording_seed_line(seed));
}

void RecordingConsole::note(RecordedEvent event) {
  if (!written_) return;
  std::string line = recording_line(event);
  // Written out line by line: a game that ends by a crash or a closed
  // terminal leaves every event up to there.
  written_ = out_(line);
}

void RecordingConsole::note_outer(const OuterKind& kind, bool flag, std::string_view text) {
  RecordedEvent event = event_at(since_start(), Kind::kOuter, kind.text ? 0 : flag, false,
                                 kind.text ? text : std::string_view());
  event.outer = &kind;
  note(std::move(event));
}

void RecordingConsole::wait_key() {
  real_.wait_key();
  note(event_at(since_start(), Kind::kWait));
}

bool RecordingConsole::key_down(int vk) {
  bool down = real_.key_down(vk);
  note(event_at(since_start(), Kind::kKey, vk, down));
  return down;
}

std::int64_t RecordingConsole::now_ms() {
  std::int64_t now = since_start();
  note(event_at(now, Kind::kNow));
  return now;
}

void RecordingConsole::sleep_until(std::int64_t deadline_ms) {
  real_.sleep_until(saturating_add(deadline_ms, start_));
  note(event_at(since_start(), Kind::kSleep, deadline_ms));
}

std::optional<std::string> RecordingConsole::read_line() {
  std::optional<std::string> typed = real_.read_line();
  if (typed) {
    note(event_at(since_start(), Kind::kLine, 0, false, *typed));
  } else {
    note(event_at(since_start(), Kind::kEof));
  }
  return typed;
}

void RecordingConsole::message_box(std::string_view title, std::string_view text) {
  real_.window().message_box(title, text);
  note(event_at(since_start(), Kind::kBox));
}

namespace {

// How often the player's keys are read while a replay runs on: often enough
// for Space and Ctrl+C to answer at once, seldom enough to cost nothing.
constexpr std::int64_t kLookMs = 20;

}  // namespace

ReplayConsole::ReplayConsole(Console& real, Recording recording, Options options)
    : WrappedConsole(real),
      recording_(std::move(recording)),
      options_(options),
      start_(real.now_ms()),
      last_look_(start_) {}

void ReplayConsole::diverge(const std::string& what) {
  parting_ = "vqz: the replay stops: " + what;
  throw ProgramExit{2};
}

const RecordedEvent& ReplayConsole::take(Kind kind, const OuterKind* outer) {
  if (next_ == recording_.events.size()) {
    if (options_.hold_at_end) {
      real_.end_line();
      real_.set_color(kGrey);
      real_.write(options_.end_note);
      real_.set_color(kPlain);
      if (!real_.reads_keys()) {
        // Nothing to wait for: the wait would only end the game with a
        // failure the replay does not have.
        real_.end_line();
        real_.flush();
        throw ProgramExit{0};
      }
      real_.drop_pending_keys();
      try {
        real_.wait_key();
      } catch (const ProgramExit&) {
        // The wait ended without a key (standard input at its end) or by
        // Ctrl+C: the replay is over either way, and it played to its end.
      }
    }
    throw ProgramExit{0};
  }
  const RecordedEvent& event = recording_.events[next_];
  if (event.kind != kind || event.outer != outer) {
    diverge("the game asked for " + std::string(event_name(kind, outer)) + " where line " +
            std::to_string(recording_.line_numbers[next_]) + " of the recording holds " +
            std::string(event_name(event.kind, event.outer)));
  }
  ++next_;
  pace(event.at);
  return event;
}

void ReplayConsole::pace(std::int64_t at) {
  if (options_.speed == 0) {
    if (real_.now_ms() - last_look_ >= kLookMs) watch_player();
    return;
  }
  real_.flush();
  for (;;) {
    std::int64_t now = real_.now_ms();
    std::int64_t due = saturating_add(start_, at / options_.speed);
    if (now >= due) break;
    real_.sleep_until(std::min(due, saturating_add(now, kLookMs)));
    watch_player();
  }
}

void ReplayConsole::watch_player() {
  last_look_ = real_.now_ms();
  bool space = real_.key_down(vk::kSpace);
  if (space && !space_held_) {
    // Paused until Space again; the time paused is not the game's.
    real_.flush();
    do {
      real_.wait_key();
    } while (!real_.key_down(vk::kSpace));
    start_ += real_.now_ms() - last_look_;
    last_look_ = real_.now_ms();
  }
  space_held_ = space;
  // Whatever else the player pressed plays no part in the game.
  real_.drop_pending_keys();
}

const RecordedEvent& ReplayConsole::take_outer(const OuterKind& kind,
                                               const std::function<void()>& wait) {
  while (wait && next_ < recording_.events.size() && recording_.events[next_].outer != &kind)
    wait();
  return take(Kind::kOuter, &kind);
}

void ReplayConsole::wait_key() {
  take(Kind::kWait);
  real_.flush();
}

bool ReplayConsole::key_down(int vk) {
  const RecordedEvent& event = take(Kind::kKey);
  if (event.value != vk) {
    diverge("the game polled key " + std::to_string(vk) + " where line " +
            std::to_string(recording_.line_numbers[next_ - 1]) + " of the recording polls key " +
            std::to_string(event.value));
  }
  return event.down;
}

std::int64_t ReplayConsole::now_ms() { return take(Kind::kNow).at; }

void ReplayConsole::sleep_until(std::int64_t deadline_ms) {
  const RecordedEvent& event = take(Kind::kSleep);
  if (event.value != deadline_ms) {
    diverge("the game slept until " + std::to_string(deadline_ms) + " where line " +
            std::to_string(recording_.line_numbers[next_ - 1]) + " of the recording sleeps until " +
            std::to_string(event.value));
  }
  real_.flush();
}

std::optional<std::string> ReplayConsole::read_line() {
  if (next_ < recording_.events.size() && recording_.events[next_].kind == Kind::kEof) {
    take(Kind::kEof);
    return std::nullopt;
  }
  // A recording is outside input: its line is read as a line typed on the
  // keyboard would be, and shows only what one could type.
  std::string typed = plain_line(take(Kind::kLine).text);
  // Shown as it was echoed when typed.
  real_.write(typed);
  real_.end_line();
  return typed;
}

void ReplayConsole::message_box(std::string_view, std::string_view) {
  // Not shown: the backend's box would wait for the watching player.
  take(Kind::kBox);
}

std::string ReplayConsole::parting_line() {
  return parting_.empty() ? real_.parting_line() : parting_;
}

}  // namespace vqz
