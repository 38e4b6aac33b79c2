// The terminal backend for Linux and macOS, made of its parts: the session
// (raw mode, the game's screen, the start-up queries, the kitty keyboard
// protocol where the terminal speaks it; terminal_session), the input reader
// (the terminal's bytes as key events and query answers; terminal_input), the
// line reader (typed lines, echoed and edited by the game; line_reader) and
// the output (ScreenOutput). The console itself is the key wait, the clock,
// the message box and what a signal asks for (a redraw after a resize or a
// return from a suspension). Keys are counted by KeyModel; what puts the
// terminal back on every way out is terminal_restore's.
#include "console/posix/console_posix.h"

#include <fcntl.h>
#include <langinfo.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>

#include "console/key_model.h"
#include "console/posix/line_reader_posix.h"
#include "console/posix/message_box_posix.h"
#include "console/posix/screen_output_posix.h"
#include "console/posix/terminal_input_posix.h"
#include "console/posix/terminal_session_posix.h"

namespace vqz {

namespace {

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

class TerminalConsole : public Console, public ConsoleWindow {
 public:
  explicit TerminalConsole(const TerminalSetup& setup)
      : out_(setup.out),
        settle_ms_(setup.settle_ms),
        output_(setup.out, setup.gbk),
        session_(setup),
        input_(session_.tty(), setup.reply_timeout_ms, keys_,
               [this] { output_.forget_last_line(); }),
        lines_(setup.in, setup.gbk, session_, input_, output_, [this] { handle_signals(); }) {
    output_.set_palette(setup.palette);
    input_.set_screen_keys([this](int vk) { return output_.scroll_key(vk); });
    try {
      session_.start(input_, output_, keys_);
      output_.set_window(window_size());
    } catch (...) {
      // Ctrl+C during the start-up queries: undo while the members still live.
      session_.end();
      throw;
    }
  }

  ~TerminalConsole() override {
    try {
      output_.flush();
    } catch (...) {
    }
    session_.end();
  }

  // --- output ----------------------------------------------------------------

  void clear(Layout layout) override { output_.clear(layout); }
  void begin_footer() override { output_.begin_footer(); }
  void set_color(int attr) override { output_.set_color(attr); }
  void write(std::string_view text) override { output_.write(text); }
  void end_line() override { output_.end_line(); }
  void flush() override { output_.flush(); }
  std::string parting_line() override { return output_.last_line(); }

  // --- keys ------------------------------------------------------------------

  void wait_key() override {
    output_.flush();
    if (session_.tty() < 0) no_terminal();
    wait_past_notice(
        keys_, [this] { return output_.covered(); }, [this] { wait_press(); });
    input_.forget_typed();
  }

  bool key_down(int vk) override {
    // A screen polls its keys right after its wait: what the terminal sent
    // has been read then, and the polls ask the key model alone.
    input_.pump_if_stale();
    return keys_.down(vk, now_ms());
  }

  void drop_pending_keys() override {
    input_.pump_ready();
    keys_.drop_pending();
    input_.forget_typed();
  }

  std::int64_t now_ms() override { return monotonic_us() / 1000; }

  void sleep_until(std::int64_t deadline_ms) override {
    output_.flush();
    handle_signals();
    while (now_ms() < deadline_ms) pump(deadline_ms);
  }

  // --- line input ------------------------------------------------------------

  std::optional<std::string> read_line() override { return lines_.read_line(); }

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
    if (session_.releases_reported()) {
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

  [[noreturn]] void no_terminal() {
    output_.flush();
    std::fprintf(stderr,
                 "vqz: no terminal to read keys from (standard input is not a terminal and "
                 "/dev/tty cannot be opened); start the game in a terminal\n");
    output_.forget_last_line();
    throw ProgramExit{1};
  }

  // Blocks until input comes or `deadline_ms` passes (never if none), and
  // decodes what came. Signals that want a redraw are handled on the way.
  void pump(std::optional<std::int64_t> deadline_ms) {
    input_.pump(deadline_ms);
    if (!input_.in_line_read()) handle_signals();
  }

  void handle_signals() {
    bool resumed = terminal_restore::take_resumed();
    bool resized = terminal_restore::take_resized();
    // Back from a suspension: what was held then may have gone up since.
    if (resumed) keys_.focus_lost();
    if ((resumed || resized) && session_.ready()) redraw();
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
    int tty = session_.tty();
    if (ioctl(tty >= 0 ? tty : out_, TIOCGWINSZ, &ws) == 0 && ws.ws_row > 0 && ws.ws_col > 0)
      return {ws.ws_col, ws.ws_row};
    return {80, 24};
  }

  // The message box as large as the window is now.
  std::string box_frame() {
    WindowSize window = window_size();
    return message_box_frame(window.rows, window.cols, box_->title, box_->text,
                             output_.shown_attr(), output_.palette());
  }

  int out_;
  std::int64_t settle_ms_;
  struct Box {
    std::string title, text;
  };
  std::optional<Box> box_;  // the message box showing now

  KeyModel keys_;
  ScreenOutput output_;
  TerminalSession session_;
  TerminalInput input_;
  LineReader lines_;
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
  PaletteChoice colours =
      palette_from_env(std::getenv("COLORTERM"), std::getenv("TERM"), std::getenv("VQZ_COLORS"));
  setup.palette = colours.palette;
  setup.ask_colours = colours.ask;
  return make_terminal_console(setup);
}

}  // namespace vqz
