// The two consoles of a recorded game, both wrapped round the real backend
// and knowing nothing of the game. RecordingConsole passes every call on and
// writes what the input calls answered to a recording (recording.h);
// ReplayConsole draws through the backend but answers the input calls from a
// recording, at its pace or faster. What the program around the console
// takes from elsewhere goes into the same recording as outer events
// (note_outer, take_outer), in their place among the console's.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "console/console.h"
#include "console/record/recording.h"

namespace vqz {

// What the two have in common: they are wrapped round the real backend, and
// what the game draws goes there as it is.
class WrappedConsole : public Console, public ConsoleWindow {
 public:
  explicit WrappedConsole(Console& real) : real_(real) {}

  void clear(Layout layout) override { real_.clear(layout); }
  void begin_footer() override { real_.begin_footer(); }
  void set_color(int attr) override { real_.set_color(attr); }
  void write(std::string_view text) override { real_.write(text); }
  void end_line() override { real_.end_line(); }
  void flush() override { real_.flush(); }
  void drop_pending_keys() override { real_.drop_pending_keys(); }
  bool reads_keys() const override { return real_.reads_keys(); }
  ConsoleWindow& window() override { return *this; }

 protected:
  Console& real_;
};

class RecordingConsole : public WrappedConsole {
 public:
  // Where the recording's lines go, each whole: false once one could not
  // be written.
  using Out = std::function<bool(std::string_view)>;

  // Writes the seed's line at once and each event as it happens, to `out`,
  // whose first line (recording_first_line) is there already. The game's
  // clock starts at 0 now.
  RecordingConsole(Console& real, Out out, std::uint32_t seed);

  // An outer event of `kind`, now: its flag, or its text for a kind with one.
  void note_outer(const OuterKind& kind, bool flag, std::string_view text = {});

  void wait_key() override;
  bool key_down(int vk) override;
  std::int64_t now_ms() override;
  void sleep_until(std::int64_t deadline_ms) override;
  std::optional<std::string> read_line() override;
  std::string parting_line() override { return real_.parting_line(); }

  void message_box(std::string_view title, std::string_view text) override;

 private:
  void note(RecordedEvent event);
  std::int64_t since_start() { return real_.now_ms() - start_; }

  Out out_;
  std::int64_t start_;
  // False once a line could not be written (a full disk): the recording
  // stops there, rather than leave a gap the replay would stumble over.
  bool written_ = true;
};

class ReplayConsole : public WrappedConsole {
 public:
  struct Options {
    // 1 plays at the recorded pace, N N times as fast, 0 as fast as it can
    // (waits and sleeps skipped).
    int speed = 1;
    // At the end of the recording, `end_note` under the last screen and a
    // key wait before the replay ends (ProgramExit 0, however the wait
    // ends), so the player sees it; where no key can be read, the note
    // alone, with its line end.
    bool hold_at_end = true;
    std::string end_note;
  };

  // Plays `recording` to the game through `real`. The player's keys do
  // nothing but Space (pause, and again to go on) and Ctrl+C (the real
  // backend's way out).
  ReplayConsole(Console& real, Recording recording, Options options);

  // The next outer event, of `kind` (one of the recording's table). With a
  // `wait`, the recorded events before it are played first, `wait` called
  // for each (the waits the program made while it waited for the event);
  // those must be what `wait` asks of the console. Without, it must come
  // next. Ends the replay as the console's calls
  // do where the recording ends or holds something else.
  const RecordedEvent& take_outer(const OuterKind& kind, const std::function<void()>& wait);
  // The format the recording was written in.
  int format() const { return recording_.format; }

  void wait_key() override;
  bool key_down(int vk) override;
  std::int64_t now_ms() override;
  void sleep_until(std::int64_t deadline_ms) override;
  std::optional<std::string> read_line() override;
  // Why the replay stopped short, when it did (exit status 2).
  std::string parting_line() override;

  void message_box(std::string_view title, std::string_view text) override;

 private:
  // The next event, which must be of `kind` (and `outer`, for an outer
  // event); played once its time has come. Ends the replay at the
  // recording's end or where the game asks for something else than the
  // recording holds.
  const RecordedEvent& take(RecordedEvent::Kind kind, const OuterKind* outer = nullptr);
  void pace(std::int64_t at);
  void watch_player();
  [[noreturn]] void diverge(const std::string& what);

  Recording recording_;
  Options options_;
  std::size_t next_ = 0;
  std::int64_t start_;      // the real clock when the recording's 0 was played
  std::int64_t last_look_;  // the real clock when the player's keys were last read
  // The Space that went on is still held: it pauses nothing until let go.
  bool space_held_ = false;
  std::string parting_;
};

}  // namespace vqz
