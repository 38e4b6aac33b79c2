// What puts the player's terminal back as it was, however the game ends.
//
// Each set-up step of the terminal backend pushes its undo onto an UndoStack,
// run newest first when the backend goes. The same restore, from bytes and
// settings recorded beforehand, is what the signal handlers run (with
// async-signal-safe calls only) before a signal ends the process or stops it:
// the restore record. The game thread changes the record only with the handled
// signals blocked, through the calls below.
#pragma once

#include <signal.h>
#include <termios.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

namespace vqz {

// Set-up steps and their undos, undone newest first.
class UndoStack {
 public:
  UndoStack() = default;
  UndoStack(const UndoStack&) = delete;
  UndoStack& operator=(const UndoStack&) = delete;
  ~UndoStack() { run(); }
  void push(std::function<void()> undo) { steps_.push_back(std::move(undo)); }
  void run() noexcept;

 private:
  std::vector<std::function<void()>> steps_;
};

// Blocks the handled signals while it lives.
class SignalBlock {
 public:
  SignalBlock();
  ~SignalBlock();
  SignalBlock(const SignalBlock&) = delete;
  SignalBlock& operator=(const SignalBlock&) = delete;

 private:
  sigset_t old_;
};

// Writes all of `bytes` to `fd`, waiting while a non-blocking `fd` is full;
// gives up on an error. Async-signal-safe.
void safe_write(int fd, std::string_view bytes);

// Microseconds on the monotonic clock. Async-signal-safe.
std::int64_t monotonic_us();

// How long to wait for the terminal's answer to the device attributes query,
// which every common terminal gives, and gives after any other answer. Only a
// terminal that never answers waits it out; one that answers late (a busy
// machine, a slow link) must not have its answer land in a typed line.
constexpr int kReplyTimeoutMs = 2000;

// Reads `fd` until the terminal's reply to the device attributes query
// (ESC [ ? ... c) has come, or `timeout_ms` has passed; true if it came.
// `take` gets every byte read up to the end of the reply, `rest` what came
// after it in the same read. Async-signal-safe when they are.
using ByteSink = void (*)(void* context, std::string_view bytes);
bool await_device_attributes(int fd, int timeout_ms, ByteSink take, ByteSink rest, void* context);

namespace terminal_restore {

// The record is in use: `tty_fd` takes the terminal settings and the keyboard
// sequences, `out_fd` the screen's. `saved` (null: the terminal's settings are
// not touched) goes back on exit; the game's settings are `saved` until set.
void arm(int tty_fd, int out_fd, const termios* saved);
// Nothing left to restore; the handlers only end or stop the process.
void disarm();
// The settings the game has in place now (raw or line mode): set again after
// a suspension.
void set_active(const termios& active);
// The sequences that leave the game's screen and come back to it.
void set_screen(std::string_view on, std::string_view off);
// The sequences that pop and push the keyboard flags (empty: not pushed);
// `answers` says that the terminal answers the device attributes query, so
// that the key events still on their way after the pop can be waited out.
void set_keys(std::string_view on, std::string_view off, bool answers);

// The restore steps, for the backend's own undos.
void restore_keys();
void restore_termios();  // drops input not read yet, then the saved settings
void restore_screen();

// Handlers for the signals that end the process (restore, then the signal's
// own end; one the game was started with ignored stays ignored), Ctrl+C
// (restore, status 130), suspension and return (restore, stop, set up again,
// redraw) and resizes; their undos go onto `undo`. Also the pipe through
// which the handlers wake a blocked poll.
void install_handlers(UndoStack& undo);
// The end of the wake pipe to poll (-1 if none), and emptying it.
int wake_fd();
void drain_wake();
// Whether the window changed size, or the game came back from a suspension,
// since the last ask.
bool take_resized();
bool take_resumed();

}  // namespace terminal_restore

}  // namespace vqz
