/*
 * Turns bytes read from the terminal into key events for the key model, and notes the terminal's
 * answers to queries. A pump first decodes what an answer left in unread_, and turns to the
 * terminal only if there was nothing; then it lets an overdue Esc expire. Bytes pass through
 * decode, which fills events_ from the decoder, and take_events deals them out. Ctrl+C and a lost
 * terminal leave through a ProgramExit exception, thrown after leaving_ has run.
 */
#include "console/posix/terminal_input_posix.h"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "console/console.h"
#include "console/posix/sgr_posix.h"
#include "console/posix/terminal_restore_posix.h"

namespace vqz {

namespace {

std::int64_t now_ms() { return monotonic_us() / 1000; }

// Whether `fd` has something to read now.
bool readable(int fd) {
  pollfd p{fd, POLLIN, 0};
  return fd >= 0 && ::poll(&p, 1, 0) > 0 && (p.revents & POLLIN);
}

}  // namespace

void TerminalInput::pump_ready() {
  if (!take_unread() && readable(tty_)) read_tty();
  expire_escape();
  // Stamped even when nothing came: what counts is when the terminal was last checked, so
  // pump_if_stale skips polls that follow closely.
  read_at_us_ = monotonic_us();
}

void TerminalInput::pump(std::optional<std::int64_t> deadline_ms) {
  if (!take_unread()) wait_and_read(deadline_ms);
  // After the read, so that bytes already here can complete a sequence begun by Esc before the Esc
  // is taken as a key.
  expire_escape();
  read_at_us_ = monotonic_us();
}

void TerminalInput::pump_if_stale() {
  if (monotonic_us() - read_at_us_ > kFreshUs) pump_ready();
}

void TerminalInput::wait_and_read(std::optional<std::int64_t> deadline_ms) {
  std::optional<std::int64_t> until = deadline_ms;
  if (std::optional<std::int64_t> esc = decoder_.deadline())
    until = until ? std::min(*until, *esc) : *esc;
  int timeout = -1;
  if (until) {
    // The milliseconds left, rounded up; a deadline however far off
    // overflows nothing.
    std::int64_t left_ms = saturating_add(*until, -(monotonic_us() / 1000));
    // With 5000.4 ms on the clock and a deadline of 5001, 1 ms is waited, not 0, which would have
    // a caller spin until the deadline.
    timeout = left_ms <= 0 ? 0 : static_cast<int>(std::min<std::int64_t>(left_ms, 1 << 30));
  }
  pollfd fds[2] = {{tty_, POLLIN, 0}, {terminal_restore::wake_fd(), POLLIN, 0}};
  int n = tty_ >= 0 ? 1 : 0;
  if (fds[1].fd >= 0) {
    // With no terminal the wake-up pipe moves to the first slot, as poll looks at the first n
    // entries.
    if (n == 0) fds[0] = fds[1];
    ++n;
  }
  // A timeout or an interrupting signal returns with nothing read; the caller looks at the clock
  // itself.
  if (::poll(fds, static_cast<nfds_t>(n), timeout) <= 0) return;
  for (int i = 0; i < n; ++i) {
    if (fds[i].fd == terminal_restore::wake_fd() && (fds[i].revents & POLLIN)) {
      terminal_restore::drain_wake();
    } else if (fds[i].fd == tty_ && fds[i].revents) {
      read_tty();
    }
  }
}

bool TerminalInput::await_reply() {
  auto take = [](void* self, std::string_view bytes) {
    static_cast<TerminalInput*>(self)->decode(bytes);
  };
  auto rest = [](void* self, std::string_view bytes) {
    static_cast<TerminalInput*>(self)->unread_.append(bytes);
  };
  return await_device_attributes(tty_, reply_timeout_ms_, take, rest, this);
}

// Decodes what an answer to a query left unread; false if there was none.
bool TerminalInput::take_unread() {
  if (unread_.empty()) return false;
  std::string bytes = std::move(unread_);
  // Emptied before decoding, since a moved-from string has no set content and decode may throw.
  unread_.clear();
  decode(bytes);
  return true;
}

void TerminalInput::read_tty() {
  char buf[512];
  ssize_t n = ::read(tty_, buf, sizeof buf);
  if (n < 0 && (errno == EINTR || errno == EAGAIN)) return;
  if (n <= 0) {
    // The terminal is gone (hang-up): nobody is left to play.
    leaving_();
    throw ProgramExit{1};
  }
  decode(std::string_view(buf, static_cast<std::size_t>(n)));
}

void TerminalInput::decode(std::string_view bytes) {
  if (!in_line_read_) typed_after_wait_.append(bytes);
  events_.clear();
  decoder_.feed(bytes, now_ms(), events_);
  take_events();
}

void TerminalInput::expire_escape() {
  std::optional<std::int64_t> esc = decoder_.deadline();
  if (!esc || now_ms() < *esc) return;
  events_.clear();
  decoder_.expire(now_ms(), events_);
  take_events();
}

void TerminalInput::interrupted() {
  leaving_();
  throw ProgramExit{130};
}

void TerminalInput::take_events() {
  std::int64_t now = now_ms();
  for (const KeyEvent& e : events_) {
    switch (e.type) {
      case KeyEvent::Type::kKittyFlags:
        // Counts only when it comes before the device attributes.
        if (!replies_.device_attributes) replies_.kitty_flags = true;
        break;
      case KeyEvent::Type::kDeviceAttributes:
        replies_.device_attributes = true;
        break;
      // A report of column 2 means the probe took 1 column, of column 3 that it took 2; anything
      // else leaves probe_cols as it was.
      case KeyEvent::Type::kCursorReport:
        // The probe stood at column 1 of row 2.
        if (!replies_.device_attributes && e.code == 2 && (e.value == 2 || e.value == 3))
          replies_.probe_cols = e.value - 1;
        break;
      case KeyEvent::Type::kSgrReport:
        if (!replies_.device_attributes && e.code == static_cast<int>(kDeepFill))
          replies_.deep_colour = true;
        break;
      case KeyEvent::Type::kModeReport:
        if (e.code == 2026 && (e.value == 1 || e.value == 2)) replies_.sync_mode = true;
        break;
      case KeyEvent::Type::kFocusIn:
        break;
      case KeyEvent::Type::kFocusOut:
        keys_.focus_lost();
        break;
      case KeyEvent::Type::kRelease:
        // A release follows its press: erase returns 1 for a key the screen took, and the key
        // model hears nothing of it.
        if (screen_held_.erase(e.vk) == 0) keys_.take(e, now);
        break;
      case KeyEvent::Type::kPress:
      case KeyEvent::Type::kRepeat:
        // The terminal's way of closing the game.
        if (e.vk == 'C' && e.ctrl) interrupted();
        if (!in_line_read_ && screen_keys_ && screen_keys_(e.vk)) {
          screen_held_.insert(e.vk);
          break;
        }
        keys_.take(e, now);
        break;
    }
  }
}

std::string TerminalInput::take_typed_ahead() {
  std::string ahead = typed_text(typed_after_wait_ + unread_) + read_ready();
  unread_.clear();
  typed_after_wait_.clear();
  keys_.drop_pending();
  return ahead;
}

std::string TerminalInput::read_ready() {
  std::string bytes;
  while (readable(tty_)) {
    char buf[512];
    ssize_t n = ::read(tty_, buf, sizeof buf);
    // An error or end of input just ends the collecting; read_tty is what ends the game over it.
    if (n <= 0) break;
    bytes.append(buf, static_cast<std::size_t>(n));
  }
  return bytes;
}

}  // namespace vqz
