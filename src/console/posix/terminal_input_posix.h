// What the terminal sends, as the game takes it: bytes read from the terminal
// in raw mode, decoded by KeyDecoder into key events for the key model, and
// the terminal's answers to the start-up queries, which arrive among the keys.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "console/key_decoder.h"
#include "console/key_model.h"

namespace vqz {

// What the terminal answered to the start-up queries.
struct TerminalReplies {
  bool kitty_flags = false;  // it reported kitty keyboard flags before the device attributes
  bool device_attributes = false;
  bool sync_mode = false;    // it knows synchronized output (mode 2026)
  int probe_cols = 0;        // the columns "·" took; 0: no report
  bool deep_colour = false;  // the 24-bit fill asked about was kept
};

class TerminalInput {
 public:
  // Reads `tty` (-1: none; then only the wake-up of a signal ends a wait),
  // and feeds the presses and releases to `keys`, which must outlive it. An
  // answer is awaited `reply_timeout_ms` at most. `leaving` is called just
  // before the reader ends the game (Ctrl+C, a terminal gone).
  TerminalInput(int tty, int reply_timeout_ms, KeyModel& keys, std::function<void()> leaving)
      : tty_(tty), reply_timeout_ms_(reply_timeout_ms), keys_(keys), leaving_(std::move(leaving)) {}

  // Reads what the terminal has sent without waiting, and decodes it.
  void pump_ready();
  // Blocks until input comes, a signal wakes the game, or `deadline_ms`
  // passes (never if none), and decodes what came. A lone Esc still waiting
  // for what may follow it is taken as Esc once its time is up.
  void pump(std::optional<std::int64_t> deadline_ms);
  // As pump_ready, unless the terminal was read within the last
  // millisecond: a screen polls its keys right after its wait, and those
  // polls then make no system call.
  void pump_if_stale();

  // Decodes what the terminal sends until it has answered the device
  // attributes query (or the reply time is up; then false); what came after
  // the answer stays unread, for the next pump.
  bool await_reply();
  // The answers decoded since the last forget_replies.
  const TerminalReplies& replies() const { return replies_; }
  void forget_replies() { replies_ = {}; }

  // The bytes decoded since the last key wait (forget_typed) and those not
  // decoded yet, as typed text, with all the terminal has sent that can be
  // read now; afterwards none of it ends a key wait. For a line read: what
  // the player typed ahead starts the line.
  std::string take_typed_ahead();
  // A key wait has ended: what was typed so far is no text typed ahead.
  void forget_typed() { typed_after_wait_.clear(); }
  // All the terminal has sent that can be read without waiting, undecoded.
  std::string read_ready();

  // `taken` is asked of every key pressed outside a line read, and a key it
  // takes for the screen (to scroll it) is no key of the game's: the key
  // model sees neither its press nor its release.
  void set_screen_keys(std::function<bool(int vk)> taken) { screen_keys_ = std::move(taken); }

  // While a line read runs, what the reader decodes is no text typed ahead.
  void set_line_read(bool on) { in_line_read_ = on; }
  bool in_line_read() const { return in_line_read_; }

  // Ends the game as Ctrl+C does (status 130).
  [[noreturn]] void interrupted();

 private:
  void wait_and_read(std::optional<std::int64_t> deadline_ms);
  bool take_unread();
  void read_tty();
  void decode(std::string_view bytes);
  void expire_escape();
  void take_events();

  int tty_;
  int reply_timeout_ms_;
  KeyModel& keys_;
  std::function<void()> leaving_;
  std::function<bool(int)> screen_keys_;
  std::set<int> screen_held_;  // keys the screen took, held down
  // When the terminal's input was last read; polls within kFreshUs of it
  // make no system call.
  std::int64_t read_at_us_ = 0;
  static constexpr std::int64_t kFreshUs = 1000;
  bool in_line_read_ = false;
  TerminalReplies replies_;
  std::string unread_;            // read from the terminal after an answer, not decoded yet
  std::string typed_after_wait_;  // bytes decoded since the last key wait
  KeyDecoder decoder_;
  std::vector<KeyEvent> events_;
};

}  // namespace vqz
