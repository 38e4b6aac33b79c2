// The terminal backend for Linux and macOS: the terminal's input and its
// modes.
//
// Keys come from the terminal in raw mode, decoded by KeyDecoder and counted
// by KeyModel; lines come from standard input in the terminal's own line mode.
// The game runs on the alternate screen with the cursor hidden, and with the
// kitty keyboard protocol where the terminal speaks it, so that keys held
// down and chords are seen as they really are. Output is ScreenOutput's; what
// puts the terminal back on every way out is terminal_restore's.
#include "console/posix/console_posix.h"

#include <fcntl.h>
#include <langinfo.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "console/encoding.h"
#include "console/key_decoder.h"
#include "console/key_model.h"
#include "console/line_buffer.h"
#include "console/posix/message_box_posix.h"
#include "console/posix/screen_output_posix.h"

namespace vqz {

namespace {

constexpr int kKittyFlags = 1 | 2 | 8;  // disambiguate, report repeat/release, all keys
constexpr char kKeysOff[] = "\x1b[?1004l\x1b[<u";
constexpr char kAsk[] = "\x1b[c";  // the device attributes, which every terminal answers last
constexpr char kProbe[] = "\x1b[2H\xc2\xb7\x1b[6n";
// The game's own screen, with the cursor hidden (keys) or shown (a line read),
// and the player's screen as it was: plain colours, the cursor shown.
constexpr char kScreenOn[] = "\x1b[?1049h\x1b[?25l";
constexpr char kScreenOnForLine[] = "\x1b[?1049h\x1b[?25h";
constexpr char kScreenOff[] = "\x1b[?2026l\x1b[0m\x1b[?25h\x1b[?1049l";

bool is_gbk_codeset(std::string name) {
  for (char& ch : name) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
  return name == "GBK" || name == "GB2312" || name == "GB18030" || name == "CP936" ||
         name == "EUC-CN";
}

// Whether the locale the player runs in writes Chinese as GBK.
bool locale_wants_gbk() {
  const char* old = std::setlocale(LC_ALL, nullptr);
  std::string previous = old ? old : "C";
  bool gbk = false;
  if (std::setlocale(LC_ALL, "")) gbk = is_gbk_codeset(nl_langinfo(CODESET));
  // The game's own formatting stays in the C locale.
  std::setlocale(LC_ALL, previous.c_str());
  return gbk;
}

TerminalSetup::Keys keys_from_env() {
  const char* env = std::getenv("VQZ_KEYS");
  std::string mode = env ? env : "";
  if (mode == "legacy") return TerminalSetup::Keys::kLegacy;
  if (mode == "kitty") return TerminalSetup::Keys::kKitty;
  return TerminalSetup::Keys::kAuto;
}

// Whether `fd` has something to read now.
bool readable(int fd) {
  pollfd p{fd, POLLIN, 0};
  return fd >= 0 && ::poll(&p, 1, 0) > 0 && (p.revents & POLLIN);
}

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

class TerminalConsole : public Console, public ConsoleWindow {
 public:
  explicit TerminalConsole(const TerminalSetup& setup)
      : tty_(setup.tty),
        in_(setup.in),
        out_(setup.out),
        gbk_(setup.gbk),
        key_mode_(setup.keys),
        reply_timeout_ms_(setup.reply_timeout_ms),
        settle_ms_(setup.settle_ms),
        palette_(setup.palette),
        output_(setup.out, setup.gbk) {
    output_.set_palette(palette_);
    try {
      if (setup.owns_tty && tty_ >= 0) undo_.push([fd = tty_] { ::close(fd); });
      set_up();
      output_.set_window(window_size());
    } catch (...) {
      // Ctrl+C during the start-up queries: undo while the members still live.
      undo_.run();
      throw;
    }
  }

  ~TerminalConsole() override {
    try {
      output_.flush();
    } catch (...) {
    }
    undo_.run();
  }

  // --- output ----------------------------------------------------------------

  void clear(Layout layout) override { output_.clear(layout); }
  void set_color(int attr) override { output_.set_color(attr); }
  void write(std::string_view text) override { output_.write(text); }
  void end_line() override { output_.end_line(); }
  void flush() override { output_.flush(); }
  std::string parting_line() override { return output_.last_line(); }

  // --- keys ------------------------------------------------------------------

  void wait_key() override {
    output_.flush();
    if (tty_ < 0) no_terminal();
    wait_press();
    while (output_.covered()) {
      // Under the too-small notice no key acts unseen: it is dropped, and
      // the wait goes on until a key is pressed over the screen itself.
      keys_.drop_pending();
      wait_press();
    }
    typed_after_wait_.clear();
  }

  bool key_down(int vk) override {
    // A screen polls its keys right after its wait: what the terminal sent
    // has been read then, and the polls ask the key model alone.
    if (monotonic_us() - read_at_us_ > kFreshUs) pump_ready();
    return keys_.down(vk, now_ms());
  }

  void drop_pending_keys() override {
    pump_ready();
    keys_.drop_pending();
    typed_after_wait_.clear();
  }

  std::int64_t now_ms() override { return monotonic_us() / 1000; }

  void sleep_until(std::int64_t deadline_ms) override {
    output_.flush();
    handle_signals();
    while (now_ms() < deadline_ms) pump(deadline_ms);
  }

  // --- line input ------------------------------------------------------------

  std::optional<std::string> read_line() override {
    // The colour set for the answer shows on the text the terminal echoes.
    output_.apply_color();
    bool line_mode = !lines_.ready() && tty_ >= 0 && isatty(in_);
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

  ConsoleWindow& window() override { return *this; }

  // --- message box -------------------------------------------------------------

  void message_box(std::string_view title, std::string_view text) override {
    box_ = Box{std::string(title), std::string(text)};
    output_.overlay(box_frame());
    // Modal: the key that dismisses the box is the box's own, not the
    // screen's under it.
    KeyModel::Saved polls = keys_.save();
    try {
      wait_key();
    } catch (...) {
      box_.reset();
      throw;
    }
    keys_.restore(std::move(polls));
    box_.reset();
    redraw();
  }

 private:
  // The key wait itself: until a press, and the keys that count with it.
  void wait_press() {
    std::optional<std::int64_t> first = keys_.begin_wait(now_ms());
    while (!first) {
      handle_signals();
      pump(std::nullopt);
      first = keys_.first_press();
    }
    if (pushed_) {
      // Releases are reported: the polls see what is held, so the wait ends
      // with the press, with what the terminal wrote along with it. A key
      // pressed a moment later acts in the next turn, with this one held.
      keys_.end_wait(now_ms() + 1);
    } else {
      // Otherwise keys that come within the settle window act together with
      // the first: a burst is all there is to go on. (A window of 0 still
      // takes the presses of the same millisecond.) A press from before the
      // wait opens the window at the wait's start: a key still held repeats
      // within it.
      std::int64_t settle_end = *first + std::max<std::int64_t>(settle_ms_, 1);
      while (now_ms() < settle_end) pump(settle_end);
      keys_.end_wait(settle_end);
    }
  }

  // --- set-up ----------------------------------------------------------------

  void set_up() {
    if (tty_ < 0) return;
    termios saved;
    if (tcgetattr(tty_, &saved) != 0) {
      undo_.run();
      tty_ = -1;
      return;
    }
    raw_ = saved;
    // Keys one by one as they are typed, nothing echoed, and the control
    // bytes as keys: Ctrl+C, Ctrl+Z, Ctrl+\ raise no signal (ISIG), Ctrl+S and
    // Ctrl+Q do not stop the output (IXON), Ctrl+V and Ctrl+O are not taken by
    // the line discipline (IEXTEN), and Enter stays CR (ICRNL, INLCR, IGNCR).
    raw_.c_lflag &= ~static_cast<tcflag_t>(ECHO | ICANON | ISIG | IEXTEN);
    raw_.c_iflag &= ~static_cast<tcflag_t>(IXON | ICRNL | INLCR | IGNCR | ISTRIP | BRKINT);
    // Output keeps turning '\n' into a line end.
    raw_.c_oflag |= OPOST | ONLCR;
    raw_.c_cc[VMIN] = 1;
    raw_.c_cc[VTIME] = 0;
    // A line read is the terminal's own, with the player's settings: echo,
    // editing, and Ctrl+C and Ctrl+Z as in any program (end, suspend).
    line_ = saved;
    line_.c_lflag |= ICANON | ECHO | ISIG;
    line_.c_iflag |= ICRNL;

    terminal_restore::arm(tty_, out_, &saved);
    terminal_restore::set_active(raw_);
    undo_.push([] { terminal_restore::disarm(); });
    terminal_restore::install_handlers(undo_);
    tcsetattr(tty_, TCSANOW, &raw_);
    undo_.push([] { terminal_restore::restore_termios(); });

    // The game's own screen, without a cursor. Entered before the queries:
    // a terminal that shows a query it does not know as text shows it there,
    // and the game's first clear wipes it.
    terminal_restore::set_screen(kScreenOn, kScreenOff);
    safe_write(out_, kScreenOn);
    undo_.push([] { terminal_restore::restore_screen(); });

    query_terminal();
    if (kitty_) {
      // The flags belong to the alternate screen: pushed after entering it,
      // popped before leaving it.
      push_keys();
      undo_.push([this] {
        try {
          pop_keys();
        } catch (...) {
          // Leaving anyway (Ctrl+C among the leftovers): drop the rest.
        }
      });
    }
    ready_ = true;
  }

  // One round of queries: the kitty keyboard flags, synchronized output, how
  // wide this terminal draws "·", and the device attributes, which every
  // terminal answers last.
  void query_terminal() {
    std::string query = key_mode_ == TerminalSetup::Keys::kAuto ? "\x1b[?u" : "";
    query += "\x1b[?2026$p";
    // "·" at the start of row 2 (a report of row 1 reads like Shift+F3),
    // then where the cursor stands. In GBK it takes two columns, as in GBK
    // itself; the game's first clear wipes it.
    if (!gbk_) query += kProbe;
    query += kAsk;
    safe_write(tty_, query);
    replies_ = {};
    da1_ = await_reply();
    output_.set_sync(replies_.sync_mode && isatty(out_));
    // A terminal that reports no position keeps the two columns, each such
    // glyph put into two erased ones; so does GBK.
    output_.set_ambiguous_width(gbk_ ? 0 : replies_.probe_cols);
    kitty_ = key_mode_ == TerminalSetup::Keys::kKitty ||
             (key_mode_ == TerminalSetup::Keys::kAuto && replies_.kitty_flags);
  }

  // Decodes what the terminal sends until it has answered the device
  // attributes query; what came after the answer stays unread.
  bool await_reply() {
    auto take = [](void* self, std::string_view bytes) {
      static_cast<TerminalConsole*>(self)->decode(bytes);
    };
    auto rest = [](void* self, std::string_view bytes) {
      static_cast<TerminalConsole*>(self)->unread_.append(bytes);
    };
    return await_device_attributes(tty_, reply_timeout_ms_, take, rest, this);
  }

  void push_keys() {
    std::string on = "\x1b[>" + std::to_string(kKittyFlags) + "u\x1b[?1004h";
    terminal_restore::set_keys(on, kKeysOff, da1_);
    safe_write(tty_, on);
    keys_.track_held(true);
    pushed_ = true;
  }

  // Back to plain key bytes; whatever the terminal sent before it took the
  // pop in is read here and decoded (into the queue), so none of it is left
  // over for a line read or for the shell.
  void pop_keys() {
    if (!pushed_) return;
    terminal_restore::set_keys("", "", da1_);
    safe_write(tty_, kKeysOff);
    pushed_ = false;
    keys_.track_held(false);
    if (da1_) {
      safe_write(tty_, kAsk);
      await_reply();
    }
  }

  // --- input pump --------------------------------------------------------------

  struct Replies {
    bool kitty_flags = false;
    bool device_attributes = false;
    bool sync_mode = false;
    int probe_cols = 0;  // the columns "·" took; 0: no report
  };

  [[noreturn]] void no_terminal() {
    output_.flush();
    std::fprintf(stderr,
                 "vqz: no terminal to read keys from (standard input is not a terminal and "
                 "/dev/tty cannot be opened); start the game in a terminal\n");
    output_.forget_last_line();
    throw ProgramExit{1};
  }

  // Reads what the terminal has sent without waiting.
  void pump_ready() {
    if (!take_unread() && readable(tty_)) read_tty();
    expire_escape();
    read_at_us_ = monotonic_us();
  }

  // Blocks until input comes or `deadline_ms` passes (never if none), and
  // decodes what came. Signals that want a redraw are handled on the way.
  void pump(std::optional<std::int64_t> deadline_ms) {
    if (!take_unread()) wait_and_read(deadline_ms);
    expire_escape();
    read_at_us_ = monotonic_us();
    if (!in_line_read_) handle_signals();
  }

  void wait_and_read(std::optional<std::int64_t> deadline_ms) {
    std::optional<std::int64_t> until = deadline_ms;
    if (std::optional<std::int64_t> esc = decoder_.deadline())
      until = until ? std::min(*until, *esc) : *esc;
    int timeout = -1;
    if (until) {
      std::int64_t left_us = *until * 1000 - monotonic_us();
      timeout = left_us <= 0
                    ? 0
                    : static_cast<int>(std::min<std::int64_t>((left_us + 999) / 1000, 1 << 30));
    }
    pollfd fds[2] = {{tty_, POLLIN, 0}, {terminal_restore::wake_fd(), POLLIN, 0}};
    int n = tty_ >= 0 ? 1 : 0;
    if (fds[1].fd >= 0) {
      if (n == 0) fds[0] = fds[1];
      ++n;
    }
    if (::poll(fds, static_cast<nfds_t>(n), timeout) <= 0) return;
    for (int i = 0; i < n; ++i) {
      if (fds[i].fd == terminal_restore::wake_fd() && (fds[i].revents & POLLIN)) {
        terminal_restore::drain_wake();
      } else if (fds[i].fd == tty_ && fds[i].revents) {
        read_tty();
      }
    }
  }

  // Decodes what an answer to a query left unread; false if there was none.
  bool take_unread() {
    if (unread_.empty()) return false;
    std::string bytes = std::move(unread_);
    unread_.clear();
    decode(bytes);
    return true;
  }

  void read_tty() {
    char buf[512];
    ssize_t n = ::read(tty_, buf, sizeof buf);
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) return;
    if (n <= 0) {
      // The terminal is gone (hang-up): nobody is left to play.
      output_.forget_last_line();
      throw ProgramExit{1};
    }
    decode(std::string_view(buf, static_cast<std::size_t>(n)));
  }

  void decode(std::string_view bytes) {
    if (!in_line_read_) typed_after_wait_.append(bytes);
    events_.clear();
    decoder_.feed(bytes, now_ms(), events_);
    take_events();
  }

  void expire_escape() {
    std::optional<std::int64_t> esc = decoder_.deadline();
    if (!esc || now_ms() < *esc) return;
    events_.clear();
    decoder_.expire(now_ms(), events_);
    take_events();
  }

  [[noreturn]] void interrupted() {
    output_.forget_last_line();
    throw ProgramExit{130};
  }

  void take_events() {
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
        case KeyEvent::Type::kCursorReport:
          // The probe stood at column 1 of row 2.
          if (!replies_.device_attributes && e.code == 2 && (e.value == 2 || e.value == 3))
            replies_.probe_cols = e.value - 1;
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
          keys_.take(e, now);
          break;
        case KeyEvent::Type::kPress:
        case KeyEvent::Type::kRepeat:
          // The terminal's way of closing the game.
          if (e.vk == 'C' && e.ctrl) interrupted();
          keys_.take(e, now);
          break;
      }
    }
  }

  void handle_signals() {
    bool resumed = terminal_restore::take_resumed();
    bool resized = terminal_restore::take_resized();
    // Back from a suspension: what was held then may have gone up since.
    if (resumed) keys_.focus_lost();
    if ((resumed || resized) && ready_) redraw();
  }

  // Shows the current screen again: everything written since the last clear,
  // in its colours, and the message box over it if one shows.
  void redraw() {
    output_.set_window(window_size());
    output_.redraw(box_ ? box_frame() : "");
  }

  // The window's size now; 80 × 24 where the terminal does not say.
  WindowSize window_size() const {
    winsize ws{};
    if (ioctl(tty_ >= 0 ? tty_ : out_, TIOCGWINSZ, &ws) == 0 && ws.ws_row > 0 && ws.ws_col > 0)
      return {ws.ws_col, ws.ws_row};
    return {80, 24};
  }

  // The message box as large as the window is now.
  std::string box_frame() {
    WindowSize window = window_size();
    return message_box_frame(window.rows, window.cols, box_->title, box_->text,
                             output_.shown_attr(), palette_);
  }

  // --- line mode -------------------------------------------------------------

  void enter_line_mode() {
    pop_keys();
    // What was typed before the line read began, in raw mode: the start of the
    // line (never echoed yet, Enter as CR), not key presses.
    // So are the keys typed since the last key wait (the password typed
    // while its story still plays out): their text starts the line, and they
    // end no later wait.
    std::string ahead = typed_text(typed_after_wait_ + unread_) + read_ready();
    unread_.clear();
    typed_after_wait_.clear();
    keys_.drop_pending();
    // Ctrl+C ends the game before a line read as during one.
    if (ahead.find('\x03') != std::string::npos) interrupted();
    std::replace(ahead.begin(), ahead.end(), '\r', '\n');
    lines_.append(ahead);
    output_.typed(plain_lines(gbk_ ? gbk_to_utf8(ahead) : ahead), true);

    in_line_read_ = true;
    terminal_restore::set_active(line_);
    terminal_restore::set_screen(kScreenOnForLine, kScreenOff);
    tcsetattr(tty_, TCSANOW, &line_);
    safe_write(out_, "\x1b[?25h");
  }

  void leave_line_mode() {
    tcsetattr(tty_, TCSANOW, &raw_);
    // What was typed after this line (a paste of two, or the start of the
    // next) has been echoed as text already, and is readable now: it is kept
    // for the next line read, not decoded as key presses.
    took_echoed(read_ready());
    terminal_restore::set_active(raw_);
    terminal_restore::set_screen(kScreenOn, kScreenOff);
    safe_write(out_, "\x1b[?25l");
    in_line_read_ = false;
    if (kitty_) push_keys();
    handle_signals();
  }

  // All the terminal has sent that can be read without waiting, undecoded.
  std::string read_ready() {
    std::string bytes;
    while (readable(tty_)) {
      char buf[512];
      ssize_t n = ::read(tty_, buf, sizeof buf);
      if (n <= 0) break;
      bytes.append(buf, static_cast<std::size_t>(n));
    }
    return bytes;
  }

  // Typed text the terminal has echoed: kept for the line reads, and part of
  // the screen.
  void took_echoed(std::string_view bytes) {
    lines_.append(bytes);
    output_.typed(plain_lines(gbk_ ? gbk_to_utf8(bytes) : std::string(bytes)), false);
  }

  // Waits at the prompt until the player's line can be read; false when a
  // resize or a return from a suspension came first, and the screen has been
  // drawn again (a blocking read would leave it blank until the line ends).
  bool wait_for_input() {
    pollfd fds[2] = {{in_, POLLIN, 0}, {terminal_restore::wake_fd(), POLLIN, 0}};
    int rc = ::poll(fds, fds[1].fd >= 0 ? 2 : 1, -1);
    if (rc > 0 && (fds[1].revents & POLLIN)) terminal_restore::drain_wake();
    handle_signals();
    return rc > 0 && fds[0].revents != 0;
  }

  // One read of standard input into the line buffer; false at its end.
  bool read_input() {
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
    if (in_line_read_) {
      took_echoed(got);
    } else {
      lines_.append(got);
    }
    return true;
  }

  // One line from standard input, without its line end; nullopt at its end.
  std::optional<std::string> read_input_line() {
    while (!lines_.ready()) {
      if (in_line_read_ && !wait_for_input()) continue;
      read_input();
    }
    return lines_.take_line();
  }

  UndoStack undo_;
  int tty_;
  int in_;
  int out_;
  bool gbk_;
  TerminalSetup::Keys key_mode_;
  int reply_timeout_ms_;
  std::int64_t settle_ms_;
  Palette palette_;
  // When the terminal's input was last read; polls within kFreshUs of it
  // make no system call.
  std::int64_t read_at_us_ = 0;
  static constexpr std::int64_t kFreshUs = 1000;
  termios raw_{};
  termios line_{};
  bool kitty_ = false;   // the kitty keyboard protocol is in use
  bool pushed_ = false;  // its flags are pushed now
  bool da1_ = false;
  bool in_line_read_ = false;
  struct Box {
    std::string title, text;
  };
  std::optional<Box> box_;  // the message box showing now
  bool ready_ = false;      // set up: the game's screen is showing
  Replies replies_;

  ScreenOutput output_;

  std::string unread_;            // read from the terminal after an answer, not decoded yet
  std::string typed_after_wait_;  // bytes decoded since the last key wait
  KeyDecoder decoder_;
  std::vector<KeyEvent> events_;
  KeyModel keys_;

  LineBuffer lines_;
};

}  // namespace

std::unique_ptr<Console> make_terminal_console(const TerminalSetup& setup) {
  return std::make_unique<TerminalConsole>(setup);
}

std::unique_ptr<Console> make_terminal_console() {
  // A screen the game cannot draw on, or output going to a file: said once,
  // plainly, before anything is drawn.
  const char* term = std::getenv("TERM");
  if (!isatty(STDOUT_FILENO)) {
    std::fprintf(stderr, "vqz: standard output is not a terminal; start the game in a terminal\n");
    throw ProgramExit{1};
  }
  if (term && std::strcmp(term, "dumb") == 0) {
    std::fprintf(stderr,
                 "vqz: this terminal (TERM=dumb) cannot show the game's screen; start the game in "
                 "a terminal that can\n");
    throw ProgramExit{1};
  }
  TerminalSetup setup;
  setup.tty = ::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
  setup.owns_tty = true;
  setup.in = STDIN_FILENO;
  setup.out = STDOUT_FILENO;
  setup.gbk = locale_wants_gbk();
  setup.keys = keys_from_env();
  setup.settle_ms = KeyModel::settle_ms(std::getenv("VQZ_SETTLE_MS"));
  setup.palette = palette_from_env(std::getenv("COLORTERM"), std::getenv("VQZ_COLORS"));
  return make_terminal_console(setup);
}

}  // namespace vqz
