#include "console/posix/line_reader_posix.h"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "console/encoding.h"
#include "console/posix/terminal_restore_posix.h"

namespace vqz {

namespace {

// Typed text as it may show: each line plain, the line ends kept.
std::string plain_lines(std::string_view utf8) {
  std::string shown;
  for (std::size_t start = 0; start <= utf8.size();) {
    std::size_t end = std::min(utf8.find('\n', start), utf8.size());
    shown += plain_line(utf8.substr(start, end - start));
    if (end == utf8.size()) break;
    shown += '\n';
    start = end + 1;
  }
  return shown;
}

}  // namespace

std::optional<std::string> LineReader::read_line() {
  // The colour set for the answer shows on the text the terminal echoes.
  output_.apply_color();
  bool line_mode = !lines_.ready() && session_.tty() >= 0 && isatty(in_);
  // Line mode first, the prompt after: what the player types once the
  // prompt shows is already part of the line.
  if (line_mode) enter_line_mode();
  output_.flush();
  std::optional<std::string> line;
  try {
    line = read_input_line();
  } catch (...) {
    if (line_mode) leave_line_mode();
    throw;
  }
  if (line_mode) leave_line_mode();
  // Ctrl+D at a terminal ends this read only: the player is still there,
  // and a later read (a new save code in the settings) waits for a line
  // of its own. A pipe or a file that has ended stays ended.
  if (lines_.ended() && isatty(in_)) lines_.reopen();
  if (!line) return line;
  return plain_line(gbk_ ? gbk_to_utf8(*line) : *line);
}

void LineReader::enter_line_mode() {
  session_.keys_off();
  // What was typed before the line read began, in raw mode: the start of the
  // line (never echoed yet, Enter as CR), not key presses.
  // So are the keys typed since the last key wait (the password typed
  // while its story still plays out): their text starts the line, and they
  // end no later wait.
  std::string ahead = input_.take_typed_ahead();
  // Ctrl+C ends the game before a line read as during one.
  if (ahead.find('\x03') != std::string::npos) input_.interrupted();
  std::replace(ahead.begin(), ahead.end(), '\r', '\n');
  lines_.append(ahead);
  output_.typed(plain_lines(gbk_ ? gbk_to_utf8(ahead) : ahead), true);

  input_.set_line_read(true);
  session_.line_mode();
}

void LineReader::leave_line_mode() {
  session_.raw_input();
  // What was typed after this line (a paste of two, or the start of the
  // next) has been echoed as text already, and is readable now: it is kept
  // for the next line read, not decoded as key presses.
  took_echoed(input_.read_ready());
  session_.raw_screen();
  input_.set_line_read(false);
  session_.keys_on();
  handle_signals_();
}

// Typed text the terminal has echoed: kept for the line reads, and part of
// the screen.
void LineReader::took_echoed(std::string_view bytes) {
  lines_.append(bytes);
  output_.typed(plain_lines(gbk_ ? gbk_to_utf8(bytes) : std::string(bytes)), false);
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

// One read of standard input into the line buffer; false at its end.
bool LineReader::read_input() {
  char buf[4096];
  ssize_t n;
  do {
    n = ::read(in_, buf, sizeof buf);
  } while (n < 0 && errno == EINTR);
  if (n <= 0) {
    lines_.end();
    return false;
  }
  std::string_view got(buf, static_cast<std::size_t>(n));
  if (input_.in_line_read()) {
    took_echoed(got);
  } else {
    lines_.append(got);
  }
  return true;
}

// One line from standard input, without its line end; nullopt at its end.
std::optional<std::string> LineReader::read_input_line() {
  while (!lines_.ready()) {
    if (input_.in_line_read() && !wait_for_input()) continue;
    read_input();
  }
  return lines_.take_line();
}

}  // namespace vqz
