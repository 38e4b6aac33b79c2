#include "console/posix/line_reader_posix.h"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <optional>
#include <string>

#include "console/encoding.h"
#include "console/posix/terminal_restore_posix.h"

namespace vqz {

std::optional<std::string> LineReader::read_line() {
  // The colour set for the answer shows on the text typed.
  output_.apply_color();
  if (session_.tty() >= 0 && isatty(in_)) return edit_line();
  output_.flush();
  std::optional<std::string> line = read_input_line();
  // A terminal read without a session (none could be had) is ended for this
  // read only; a pipe or a file that has ended stays ended.
  if (lines_.ended() && isatty(in_)) lines_.reopen();
  if (!line) return line;
  return plain_line(gbk_ ? gbk_to_utf8(*line) : *line);
}

// One line typed at the terminal, echoed and edited here.
std::optional<std::string> LineReader::edit_line() {
  // Line mode first, the prompt after: what the player types once the
  // prompt shows is already part of the line.
  enter_line_mode();
  output_.flush();
  std::optional<std::string> line;
  try {
    line = edit();
  } catch (...) {
    output_.show_typing("");
    leave_line_mode();
    throw;
  }
  leave_line_mode();
  return line;
}

std::optional<std::string> LineReader::edit() {
  LineEditor editor(session_.line_keys());
  for (;;) {
    LineEditor::Fed fed = editor.feed(pending_);
    pending_.erase(0, fed.used);
    std::string text = editor.text();
    if (fed.state != LineEditor::State::kTyping) {
      // The line stays on the screen as typed; what was typed after it
      // waits, unseen, for the next read.
      output_.show_typing("");
      output_.typed(fed.state == LineEditor::State::kLine ? text + "\n" : text);
      output_.flush();
      if (fed.state == LineEditor::State::kEnd && text.empty()) return std::nullopt;
      return text;
    }
    output_.show_typing(text);
    output_.flush();
    // A resize or a return from a suspension redraws the screen, the line
    // as typed so far with it, and the cursor goes back after the line.
    while (!wait_for_input()) {
      output_.show_typing(text);
      output_.flush();
    }
    if (!read_typed()) {
      // The terminal is gone: what was typed is the last line.
      output_.show_typing("");
      output_.typed(text);
      if (text.empty()) return std::nullopt;
      return text;
    }
  }
}

void LineReader::enter_line_mode() {
  session_.keys_off();
  // What was typed before the line read began, in raw mode: the start of the
  // line (Enter as CR), not key presses.
  // So are the keys typed since the last key wait (the password typed
  // while its story still plays out): their text starts the line, and they
  // end no later wait.
  std::string ahead = input_.take_typed_ahead();
  // Ctrl+C ends the game before a line read as during one.
  if (ahead.find('\x03') != std::string::npos) input_.interrupted();
  take_typed(ahead);
  input_.set_line_read(true);
  session_.line_mode();
}

void LineReader::leave_line_mode() {
  session_.raw_input();
  // What was typed after this line (a paste of two, or the start of the
  // next) is readable now: it is kept for the next line read, not decoded
  // as key presses.
  take_typed(input_.read_ready());
  session_.raw_screen();
  input_.set_line_read(false);
  session_.keys_on();
  handle_signals_();
}

// Typed bytes, in the player's encoding, for the line editor: UTF-8 but for
// a GBK character whose second byte has not come yet.
void LineReader::take_typed(std::string_view bytes) {
  if (!gbk_) {
    pending_ += bytes;
    return;
  }
  undecoded_ += bytes;
  std::size_t whole = 0;
  while (whole < undecoded_.size()) {
    std::size_t len = gbk_lead(static_cast<unsigned char>(undecoded_[whole])) ? 2 : 1;
    if (whole + len > undecoded_.size()) break;
    whole += len;
  }
  pending_ += gbk_to_utf8(std::string_view(undecoded_).substr(0, whole));
  undecoded_.erase(0, whole);
}

// Waits at the prompt until the player's line can be read; false when a
// resize or a return from a suspension came first, and the screen has been
// drawn again (a blocking read would leave it blank until the line ends).
bool LineReader::wait_for_input() {
  pollfd fds[2] = {{in_, POLLIN, 0}, {terminal_restore::wake_fd(), POLLIN, 0}};
  int rc = ::poll(fds, fds[1].fd >= 0 ? 2 : 1, -1);
  if (rc > 0 && (fds[1].revents & POLLIN)) terminal_restore::drain_wake();
  handle_signals_();
  return rc > 0 && fds[0].revents != 0;
}

namespace {

// One read of `fd`, again where a signal cut it short; nothing at its end or
// once it has failed.
std::optional<std::string> read_some(int fd) {
  char buf[4096];
  ssize_t n;
  do {
    n = ::read(fd, buf, sizeof buf);
  } while (n < 0 && errno == EINTR);
  if (n <= 0) return std::nullopt;
  return std::string(buf, static_cast<std::size_t>(n));
}

}  // namespace

// One read of what the player typed; false once the terminal is gone.
bool LineReader::read_typed() {
  std::optional<std::string> bytes = read_some(in_);
  if (!bytes) return false;
  take_typed(*bytes);
  return true;
}

// One read of standard input into the line buffer; false at its end.
bool LineReader::read_input() {
  std::optional<std::string> bytes = read_some(in_);
  if (!bytes) {
    lines_.end();
    return false;
  }
  lines_.append(*bytes);
  return true;
}

// One line from standard input (a pipe, a file), without its line end;
// nullopt at its end.
std::optional<std::string> LineReader::read_input_line() {
  while (!lines_.ready()) read_input();
  return lines_.take_line();
}

}  // namespace vqz
