// The terminal backend for Linux and macOS.
//
// Keys come from the controlling terminal (/dev/tty) in raw mode, decoded by
// KeyDecoder; line input comes from standard input in the terminal's own line
// mode; output goes to standard output, buffered and written once a frame.
// The game runs on the alternate screen with the cursor hidden, and with the
// kitty keyboard protocol where the terminal speaks it, so that keys held
// down and chords are seen as they really are.
//
// Every set-up step pushes its undo onto a stack that the destructor runs.
// The same restore, from bytes and settings prepared beforehand, is what the
// signal handlers run (async-signal-safe calls only) before the process ends
// by a signal, so the player's terminal is never left broken.
#include <fcntl.h>
#include <langinfo.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <clocale>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "console/console.h"
#include "console/encoding.h"
#include "console/key_decoder.h"
#include "console/key_model.h"
#include "console/sgr_posix.h"

namespace vqz {

namespace {

// ---------------------------------------------------------------------------
// Restore state shared with the signal handlers. Written by the game thread
// only with the handled signals blocked; read by the handlers.

struct Bytes {
  char data[96];
  std::size_t size;
};

struct Restore {
  volatile sig_atomic_t armed;  // there is something to restore
  int tty_fd;                   // the terminal keys come from, or -1
  int out_fd;                   // where the screen sequences go
  bool have_termios;
  termios saved;     // the player's settings, put back on exit
  termios active;    // what the game has set now (raw or line mode)
  bool da1;          // the terminal answers CSI c
  Bytes keys_off;    // pops the kitty flags, focus reports off; empty if not pushed
  Bytes keys_on;     // pushes them again after a suspension
  Bytes screen_off;  // plain colours, cursor shown, main screen
  Bytes screen_on;   // alternate screen, cursor as the game has it
};

Restore g_restore{};
int g_wake_pipe[2] = {-1, -1};
volatile sig_atomic_t g_winch = 0;   // the window changed size
volatile sig_atomic_t g_redraw = 0;  // the game came back from a suspension

// How long to wait for the terminal's answer to the device attributes query,
// which every common terminal gives, and gives after any other answer. Only a
// terminal that never answers waits it out; one that answers late (a busy
// machine, a slow link) must not have its answer land in a typed line.
constexpr int kReplyTimeoutMs = 2000;

constexpr int kFatalSignals[] = {SIGTERM, SIGHUP, SIGQUIT, SIGPIPE, SIGSEGV, SIGBUS,
                                 SIGFPE,  SIGILL, SIGABRT, SIGTRAP, SIGSYS};

void set_bytes(Bytes& b, std::string_view text) {
  b.size = std::min(text.size(), sizeof b.data);
  std::memcpy(b.data, text.data(), b.size);
}

// Blocks the handled signals while the restore state changes.
class SignalBlock {
 public:
  SignalBlock() {
    sigset_t all;
    sigemptyset(&all);
    for (int sig : kFatalSignals) sigaddset(&all, sig);
    for (int sig : {SIGINT, SIGTSTP, SIGCONT, SIGWINCH}) sigaddset(&all, sig);
    sigprocmask(SIG_BLOCK, &all, &old_);
  }
  ~SignalBlock() { sigprocmask(SIG_SETMASK, &old_, nullptr); }
  SignalBlock(const SignalBlock&) = delete;
  SignalBlock& operator=(const SignalBlock&) = delete;

 private:
  sigset_t old_;
};

// --- async-signal-safe helpers -----------------------------------------------

void safe_write(int fd, const char* data, std::size_t size) {
  while (size > 0 && fd >= 0) {
    ssize_t n = ::write(fd, data, size);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno == EAGAIN) {
      // Output left non-blocking by someone else: wait until it takes more.
      pollfd p{fd, POLLOUT, 0};
      if (::poll(&p, 1, 1000) > 0) continue;
    }
    if (n <= 0) return;
    data += n;
    size -= static_cast<std::size_t>(n);
  }
}

void safe_write(int fd, const Bytes& b) { safe_write(fd, b.data, b.size); }

std::int64_t monotonic_us() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<std::int64_t>(ts.tv_sec) * 1'000'000 + ts.tv_nsec / 1000;
}

// Asks for the device attributes and throws away everything the terminal
// sends before their reply: key events still on their way when the keyboard
// flags were popped must not reach the player's shell.
void drain_until_reply(int fd, int timeout_ms) {
  static const char kQuery[] = "\x1b[c";
  safe_write(fd, kQuery, sizeof kQuery - 1);
  std::int64_t end = monotonic_us() + timeout_ms * 1000LL;
  // Scans for ESC [ ? ... c across reads.
  int state = 0;
  for (;;) {
    std::int64_t left = end - monotonic_us();
    if (left <= 0) return;
    pollfd p{fd, POLLIN, 0};
    int rc = ::poll(&p, 1, static_cast<int>((left + 999) / 1000));
    if (rc < 0 && errno == EINTR) continue;
    if (rc <= 0 || !(p.revents & POLLIN)) return;
    char buf[256];
    ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    for (ssize_t i = 0; i < n; ++i) {
      char ch = buf[i];
      if (ch == '\x1b') {
        state = 1;
      } else if (state == 1) {
        state = ch == '[' ? 2 : 0;
      } else if (state == 2) {
        state = ch == '?' ? 3 : 0;
      } else if (state == 3) {
        if (ch == 'c') return;
        if (!((ch >= '0' && ch <= '9') || ch == ';')) state = 0;
      }
    }
  }
}

void restore_keys() {
  if (g_restore.keys_off.size == 0) return;
  safe_write(g_restore.tty_fd, g_restore.keys_off);
  if (g_restore.da1) drain_until_reply(g_restore.tty_fd, kReplyTimeoutMs);
}

void restore_screen() { safe_write(g_restore.out_fd, g_restore.screen_off); }

void restore_termios() {
  if (!g_restore.have_termios) return;
  tcflush(g_restore.tty_fd, TCIFLUSH);
  tcsetattr(g_restore.tty_fd, TCSANOW, &g_restore.saved);
}

// Everything back as the player had it; safe inside a signal handler.
void emergency_restore() {
  if (!g_restore.armed) return;
  g_restore.armed = 0;
  restore_keys();
  // The settings before the screen: should writing fail (a closed output),
  // the terminal's settings are back already.
  restore_termios();
  restore_screen();
}

void wake() {
  char one = 1;
  if (g_wake_pipe[1] >= 0) {
    ssize_t ignored = ::write(g_wake_pipe[1], &one, 1);
    (void)ignored;
  }
}

// Lets `sig` take its default action (end or stop the process) right now.
void raise_default(int sig) {
  signal(sig, SIG_DFL);
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, sig);
  sigprocmask(SIG_UNBLOCK, &set, nullptr);
  raise(sig);
}

void on_fatal(int sig) {
  int saved_errno = errno;
  emergency_restore();
  raise_default(sig);
  errno = saved_errno;
}

// Ctrl+C while the terminal generates signals (during a line read), or an
// interrupt from outside: the game ends with the status of an interrupt.
void on_interrupt(int) {
  emergency_restore();
  _exit(130);
}

void on_stop(int) {
  int saved_errno = errno;
  bool was_armed = g_restore.armed;
  if (was_armed) {
    restore_keys();
    restore_screen();
    if (g_restore.have_termios) tcsetattr(g_restore.tty_fd, TCSANOW, &g_restore.saved);
  }
  raise_default(SIGTSTP);
  // Here again after SIGCONT: set the terminal up as it was.
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGTSTP);
  sigprocmask(SIG_BLOCK, &set, nullptr);
  struct sigaction sa {};
  sa.sa_handler = on_stop;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = SA_RESTART;
  sigaction(SIGTSTP, &sa, nullptr);
  if (was_armed) {
    if (g_restore.have_termios) tcsetattr(g_restore.tty_fd, TCSANOW, &g_restore.active);
    safe_write(g_restore.out_fd, g_restore.screen_on);
    safe_write(g_restore.tty_fd, g_restore.keys_on);
  }
  g_redraw = 1;
  wake();
  errno = saved_errno;
}

void on_continue(int) {
  int saved_errno = errno;
  // After a SIGSTOP the shell may have put its own settings in place.
  if (g_restore.armed && g_restore.have_termios)
    tcsetattr(g_restore.tty_fd, TCSANOW, &g_restore.active);
  g_redraw = 1;
  wake();
  errno = saved_errno;
}

void on_winch(int) {
  int saved_errno = errno;
  g_winch = 1;
  wake();
  errno = saved_errno;
}

// ---------------------------------------------------------------------------

// Set-up steps and their undos, undone newest first.
class UndoStack {
 public:
  ~UndoStack() { run(); }
  void push(std::function<void()> undo) { steps_.push_back(std::move(undo)); }
  void run() noexcept {
    while (!steps_.empty()) {
      std::function<void()> undo = std::move(steps_.back());
      steps_.pop_back();
      undo();
    }
  }

 private:
  std::vector<std::function<void()>> steps_;
};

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

// Columns a UTF-8 text takes: one for ASCII, two for anything else (the
// game's texts are Chinese).
int columns(std::string_view text) {
  int cols = 0;
  for (std::size_t i = 0; i < text.size();) {
    CharSize size = char_size(text.substr(i));
    cols += size.gbk;
    i += static_cast<std::size_t>(std::max(size.utf8, 1));
  }
  return cols;
}

constexpr int kKittyFlags = 1 | 2 | 8;  // disambiguate, report repeat/release, all keys

enum class KeyMode { kAuto, kLegacy, kKitty };

KeyMode key_mode_from_env() {
  const char* env = std::getenv("VQZ_KEYS");
  if (!env) return KeyMode::kAuto;
  std::string mode = env;
  if (mode == "legacy") return KeyMode::kLegacy;
  if (mode == "kitty") return KeyMode::kKitty;
  return KeyMode::kAuto;
}

class TerminalConsole : public Console, public ConsoleWindow {
 public:
  TerminalConsole() {
    gbk_ = locale_wants_gbk();
    try {
      setup();
    } catch (...) {
      // Ctrl+C during the start-up queries: undo while the members still live.
      undo_.run();
      throw;
    }
  }

  ~TerminalConsole() override {
    try {
      flush();
    } catch (...) {
    }
    undo_.run();
  }

  // --- output ----------------------------------------------------------------

  void clear() override {
    out_ += "\x1b[H\x1b[2J";
    frame_has_clear_ = true;
    screen_log_ = sgr(shown_attr_);
  }

  void set_color(int attr) override { attr_ = attr & 0xff; }

  void write(std::string_view text) override {
    if (text.empty()) return;
    apply_color();
    std::string bytes = gbk_ ? utf8_to_gbk(text) : std::string(text);
    // In raw mode the terminal still turns '\n' into a line end (OPOST stays on).
    emit(bytes);
  }

  void end_line() override {
    apply_color();
    emit("\n");
  }

  void flush() override {
    if (out_.empty()) return;
    std::string frame;
    // A whole new screen shows at once; typewriter text is never held back.
    if (sync_ && frame_has_clear_) {
      frame = "\x1b[?2026h" + out_ + "\x1b[?2026l";
    } else {
      frame = std::move(out_);
    }
    out_.clear();
    frame_has_clear_ = false;
    safe_write(STDOUT_FILENO, frame.data(), frame.size());
  }

  // --- keys ------------------------------------------------------------------

  void wait_key() override {
    flush();
    if (tty_ < 0) no_terminal();
    std::optional<std::int64_t> first = keys_.begin_wait();
    while (!first) {
      handle_signals();
      pump(std::nullopt);
      first = keys_.first_press();
    }
    // Keys that come within the settle window act together with the first.
    std::int64_t settle_end = *first + KeyModel::kSettleMs;
    while (now_ms() < settle_end) pump(settle_end);
    keys_.end_wait(settle_end);
  }

  bool key_down(int vk) override {
    pump_ready();
    return keys_.down(vk);
  }

  void drop_pending_keys() override {
    pump_ready();
    keys_.drop_pending();
  }

  std::int64_t now_ms() override { return monotonic_us() / 1000; }

  void sleep_until(std::int64_t deadline_ms) override {
    flush();
    handle_signals();
    while (now_ms() < deadline_ms) pump(deadline_ms);
  }

  // --- line input ------------------------------------------------------------

  std::optional<std::string> read_line() override {
    bool line_mode = tty_ >= 0 && isatty(STDIN_FILENO);
    // Line mode first, the prompt after: what the player types once the
    // prompt shows is already part of the line.
    if (line_mode) enter_line_mode();
    flush();
    std::optional<std::string> line;
    try {
      line = read_stdin_line();
    } catch (...) {
      if (line_mode) leave_line_mode(std::nullopt);
      throw;
    }
    if (line_mode) leave_line_mode(line);
    if (line) line = strip_escape_sequences(*line);
    if (line && gbk_) line = gbk_to_utf8(*line);
    return line;
  }

  ConsoleWindow& window() override { return *this; }

  // --- message box -------------------------------------------------------------

  void message_box(std::string_view title, std::string_view text) override {
    flush();
    box_ = Box{std::string(title), std::string(text)};
    std::string frame = box_bytes();
    if (sync_) frame = "\x1b[?2026h" + frame + "\x1b[?2026l";
    safe_write(STDOUT_FILENO, frame.data(), frame.size());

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
  // --- set-up ----------------------------------------------------------------

  void setup() {
    tty_ = ::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (tty_ < 0) return;
    undo_.push([fd = tty_] { ::close(fd); });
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
    line_ = saved;
    line_.c_lflag |= ICANON | ECHO | ISIG;
    line_.c_iflag |= ICRNL;
    // Ctrl+Z is one of the game's keys: at a prompt it must not stop the game.
    line_.c_cc[VSUSP] = _POSIX_VDISABLE;
#ifdef VDSUSP
    line_.c_cc[VDSUSP] = _POSIX_VDISABLE;
#endif

    if (::pipe(g_wake_pipe) == 0) {
      for (int fd : g_wake_pipe) {
        fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
        fcntl(fd, F_SETFD, FD_CLOEXEC);
      }
      undo_.push([] {
        ::close(g_wake_pipe[0]);
        ::close(g_wake_pipe[1]);
        g_wake_pipe[0] = g_wake_pipe[1] = -1;
      });
    }

    {
      SignalBlock block;
      g_restore = Restore{};
      g_restore.tty_fd = tty_;
      g_restore.out_fd = STDOUT_FILENO;
      g_restore.saved = saved;
      g_restore.active = raw_;
      g_restore.have_termios = true;
      set_bytes(g_restore.screen_off, "");
      set_bytes(g_restore.screen_on, "");
      set_bytes(g_restore.keys_off, "");
      set_bytes(g_restore.keys_on, "");
      g_restore.armed = 1;
    }
    undo_.push([] { g_restore.armed = 0; });
    install_handlers();
    tcsetattr(tty_, TCSANOW, &raw_);
    undo_.push([] { restore_termios(); });

    // The game's own screen, without a cursor. Entered before the queries:
    // a terminal that shows a query it does not know as text shows it there,
    // and the game's first clear wipes it.
    std::string on = "\x1b[?1049h\x1b[?25l";
    std::string off = "\x1b[?2026l\x1b[0m\x1b[?25h\x1b[?1049l";
    {
      SignalBlock block;
      set_bytes(g_restore.screen_on, on);
      set_bytes(g_restore.screen_off, off);
    }
    safe_write(STDOUT_FILENO, on.data(), on.size());
    undo_.push([] { restore_screen(); });

    query_terminal();

    if (kitty_) {
      // The flags belong to the alternate screen: pushed after entering it,
      // popped before leaving it.
      push_keys();
      undo_.push([this] { pop_keys(); });
    }
    std::atexit([] { emergency_restore(); });
    ready_ = true;
  }

  void install_handlers() {
    auto install = [this](int sig, void (*handler)(int), int flags) {
      struct sigaction sa {
      }, old{};
      sa.sa_handler = handler;
      sigemptyset(&sa.sa_mask);
      for (int s : {SIGTSTP, SIGCONT, SIGWINCH}) sigaddset(&sa.sa_mask, s);
      sa.sa_flags = flags;
      if (sigaction(sig, &sa, &old) == 0) undo_.push([sig, old] { sigaction(sig, &old, nullptr); });
    };
    for (int sig : kFatalSignals) install(sig, on_fatal, SA_NODEFER);
    install(SIGINT, on_interrupt, 0);
    install(SIGTSTP, on_stop, SA_RESTART);
    install(SIGCONT, on_continue, SA_RESTART);
    install(SIGWINCH, on_winch, SA_RESTART);
  }

  // One round of queries: the kitty keyboard flags, synchronized output, and
  // the device attributes, which every terminal answers last.
  void query_terminal() {
    KeyMode mode = key_mode_from_env();
    std::string query = mode == KeyMode::kAuto ? "\x1b[?u" : "";
    query += "\x1b[?2026$p\x1b[c";
    safe_write(tty_, query.data(), query.size());
    std::int64_t deadline = now_ms() + kReplyTimeoutMs;
    replies_ = {};
    while (!replies_.device_attributes && now_ms() < deadline) {
      pump(deadline);
    }
    bool kitty_reply = replies_.kitty_flags;
    da1_ = replies_.device_attributes;
    sync_ = replies_.sync_mode && isatty(STDOUT_FILENO);
    kitty_ = mode == KeyMode::kKitty || (mode == KeyMode::kAuto && kitty_reply);
    SignalBlock block;
    g_restore.da1 = da1_;
  }

  void push_keys() {
    std::string on = "\x1b[>" + std::to_string(kKittyFlags) + "u\x1b[?1004h";
    {
      SignalBlock block;
      set_bytes(g_restore.keys_on, on);
      set_bytes(g_restore.keys_off, "\x1b[?1004l\x1b[<u");
    }
    safe_write(tty_, on.data(), on.size());
    keys_.track_held(true);
    pushed_ = true;
  }

  // Back to plain key bytes; whatever the terminal sent before it took the
  // pop in is read here and decoded (into the queue), so none of it is left
  // over for a line read or for the shell.
  void pop_keys() {
    if (!pushed_) return;
    {
      SignalBlock block;
      set_bytes(g_restore.keys_off, "");
      set_bytes(g_restore.keys_on, "");
    }
    static const char kOff[] = "\x1b[?1004l\x1b[<u";
    safe_write(tty_, kOff, sizeof kOff - 1);
    pushed_ = false;
    keys_.track_held(false);
    if (da1_) {
      static const char kQuery[] = "\x1b[c";
      safe_write(tty_, kQuery, sizeof kQuery - 1);
      replies_.device_attributes = false;
      std::int64_t deadline = now_ms() + kReplyTimeoutMs;
      try {
        while (!replies_.device_attributes && now_ms() < deadline) pump(deadline);
      } catch (...) {
        // Leaving anyway (Ctrl+C among the leftovers): drop the rest.
      }
    }
  }

  // --- input pump --------------------------------------------------------------

  struct Replies {
    bool kitty_flags = false;
    bool device_attributes = false;
    bool sync_mode = false;
  };

  [[noreturn]] void no_terminal() {
    flush();
    std::fprintf(stderr,
                 "vqz: no terminal to read keys from (standard input is not a terminal and "
                 "/dev/tty cannot be opened); start the game in a terminal\n");
    throw ProgramExit{1};
  }

  // Reads what the terminal has sent without waiting.
  void pump_ready() {
    if (tty_ < 0) return;
    pollfd p{tty_, POLLIN, 0};
    if (::poll(&p, 1, 0) > 0) read_tty();
    expire_escape();
  }

  // Blocks until input comes or `deadline_ms` passes (never if none), and
  // decodes what came. Signals that want a redraw are handled on the way.
  void pump(std::optional<std::int64_t> deadline_ms) {
    std::int64_t now_us = monotonic_us();
    std::optional<std::int64_t> until = deadline_ms;
    if (std::optional<std::int64_t> esc = decoder_.deadline())
      until = until ? std::min(*until, *esc) : *esc;
    int timeout = -1;
    if (until) {
      std::int64_t left_us = *until * 1000 - now_us;
      timeout = left_us <= 0
                    ? 0
                    : static_cast<int>(std::min<std::int64_t>((left_us + 999) / 1000, 1 << 30));
    }
    pollfd fds[2] = {{tty_, POLLIN, 0}, {g_wake_pipe[0], POLLIN, 0}};
    int n = tty_ >= 0 ? 1 : 0;
    if (g_wake_pipe[0] >= 0) {
      if (n == 0) fds[0] = fds[1];
      ++n;
    }
    int rc = ::poll(fds, static_cast<nfds_t>(n), timeout);
    if (rc > 0) {
      for (int i = 0; i < n; ++i) {
        if (fds[i].fd == g_wake_pipe[0] && (fds[i].revents & POLLIN)) {
          char buf[64];
          while (::read(g_wake_pipe[0], buf, sizeof buf) > 0) {
          }
        } else if (fds[i].fd == tty_ && fds[i].revents) {
          read_tty();
        }
      }
    }
    expire_escape();
    if (!in_line_read_) handle_signals();
  }

  void read_tty() {
    char buf[512];
    ssize_t n = ::read(tty_, buf, sizeof buf);
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) return;
    if (n <= 0) {
      // The terminal is gone (hang-up): nobody is left to play.
      throw ProgramExit{1};
    }
    events_.clear();
    decoder_.feed(std::string_view(buf, static_cast<std::size_t>(n)), now_ms(), events_);
    take_events();
  }

  void expire_escape() {
    std::optional<std::int64_t> esc = decoder_.deadline();
    if (!esc || now_ms() < *esc) return;
    events_.clear();
    decoder_.expire(now_ms(), events_);
    take_events();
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
          if (e.vk == 'C' && e.ctrl) throw ProgramExit{130};
          keys_.take(e, now);
          break;
      }
    }
  }

  void handle_signals() {
    if (g_redraw) {
      // Back from a suspension: what was held then may have gone up since.
      keys_.focus_lost();
    }
    if (g_redraw || g_winch) {
      g_redraw = 0;
      g_winch = 0;
      if (ready_ && g_restore.armed) redraw();
    }
  }

  // Shows the current screen again: everything written since the last clear,
  // in its colours.
  void redraw() {
    flush();
    std::string frame = std::string(sync_ ? "\x1b[?2026h" : "") + "\x1b[0m\x1b[H\x1b[2J" +
                        screen_log_ + sgr(shown_attr_) + (box_ ? box_bytes() : "") +
                        (sync_ ? "\x1b[?2026l" : "");
    safe_write(STDOUT_FILENO, frame.data(), frame.size());
  }

  // The message box, drawn over the middle of the screen as large as the
  // window is now: a title bar, the error mark with the text, one OK button.
  std::string box_bytes() {
    std::string body = "(X) " + box_->text;
    std::string button = "[ 确定 ]";
    int inner = std::max({columns(box_->title), columns(body), columns(button)}) + 4;
    int rows = 24, cols = 80;
    winsize ws{};
    if (ioctl(tty_ >= 0 ? tty_ : STDOUT_FILENO, TIOCGWINSZ, &ws) == 0 && ws.ws_row > 0) {
      rows = ws.ws_row;
      cols = ws.ws_col;
    }
    int top = std::max(1, (rows - 7) / 2 + 1);
    int left = std::max(1, (cols - inner - 2) / 2 + 1);
    auto at = [&](int row) {
      return "\x1b[" + std::to_string(top + row) + ";" + std::to_string(left) + "H";
    };
    auto padded = [&](std::string_view s, int col) {
      std::string line(static_cast<std::size_t>(col), ' ');
      line += s;
      line.append(static_cast<std::size_t>(std::max(0, inner - col - columns(s))), ' ');
      return gbk_ ? utf8_to_gbk(line) : line;
    };
    std::string edge = "+" + std::string(static_cast<std::size_t>(inner), '-') + "+";
    const std::string frame = sgr(0x1f);  // bright white on blue
    std::string box;
    box += at(0) + frame + edge;
    box += at(1) + "|" + sgr(0x4f) + padded(box_->title, 1) + frame + "|";
    box += at(2) + edge;
    box += at(3) + "|" + padded("", 0) + "|";
    box += at(4) + "|" + padded(body, 2) + "|";
    box += at(5) + "|" + padded(button, (inner - columns(button)) / 2) + "|";
    box += at(6) + edge + sgr(shown_attr_);
    return box;
  }

  // --- output helpers --------------------------------------------------------

  void apply_color() {
    if (attr_ == shown_attr_) return;
    shown_attr_ = attr_;
    emit(sgr(attr_));
  }

  void emit(std::string_view bytes) {
    out_ += bytes;
    screen_log_ += bytes;
  }

  // --- line mode -------------------------------------------------------------

  void enter_line_mode() {
    pump_ready();
    pop_keys();
    in_line_read_ = true;
    {
      SignalBlock block;
      g_restore.active = line_;
      set_bytes(g_restore.screen_on, "\x1b[?1049h\x1b[?25h");
    }
    static const char kShow[] = "\x1b[?25h";
    safe_write(STDOUT_FILENO, kShow, sizeof kShow - 1);
    tcsetattr(tty_, TCSANOW, &line_);
  }

  void leave_line_mode(const std::optional<std::string>& line) {
    // The echoed line is part of the screen now.
    if (line) screen_log_ += *line + "\n";
    tcsetattr(tty_, TCSANOW, &raw_);
    {
      SignalBlock block;
      g_restore.active = raw_;
      set_bytes(g_restore.screen_on, "\x1b[?1049h\x1b[?25l");
    }
    static const char kHide[] = "\x1b[?25l";
    safe_write(STDOUT_FILENO, kHide, sizeof kHide - 1);
    in_line_read_ = false;
    if (kitty_) push_keys();
    handle_signals();
  }

  // Waits at the prompt until the player's line can be read; false when a
  // resize or a return from a suspension came first, and the screen has been
  // drawn again (a blocking read would leave it blank until the line ends).
  bool wait_for_stdin() {
    pollfd fds[2] = {{STDIN_FILENO, POLLIN, 0}, {g_wake_pipe[0], POLLIN, 0}};
    int rc = ::poll(fds, g_wake_pipe[0] >= 0 ? 2 : 1, -1);
    if (rc > 0 && (fds[1].revents & POLLIN)) {
      char buf[64];
      while (::read(g_wake_pipe[0], buf, sizeof buf) > 0) {
      }
    }
    handle_signals();
    return rc > 0 && fds[0].revents != 0;
  }

  // One line from standard input, without its line end; nullopt at its end.
  std::optional<std::string> read_stdin_line() {
    for (;;) {
      std::size_t end = stdin_buf_.find('\n');
      if (end != std::string::npos) {
        std::string line = stdin_buf_.substr(0, end);
        stdin_buf_.erase(0, end + 1);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        return line;
      }
      if (stdin_eof_) {
        if (stdin_buf_.empty()) return std::nullopt;
        std::string line = std::move(stdin_buf_);
        stdin_buf_.clear();
        return line;
      }
      if (in_line_read_ && !wait_for_stdin()) continue;
      char buf[4096];
      ssize_t n = ::read(STDIN_FILENO, buf, sizeof buf);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) {
        stdin_eof_ = true;
        continue;
      }
      stdin_buf_.append(buf, static_cast<std::size_t>(n));
    }
  }

  UndoStack undo_;
  int tty_ = -1;
  termios raw_{};
  termios line_{};
  bool gbk_ = false;
  bool sync_ = false;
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

  std::string out_;  // not yet written
  bool frame_has_clear_ = false;
  std::string screen_log_;  // everything shown since the last clear, for redraws
  int attr_ = kPlain;
  int shown_attr_ = kPlain;

  KeyDecoder decoder_;
  std::vector<KeyEvent> events_;
  KeyModel keys_;

  std::string stdin_buf_;
  bool stdin_eof_ = false;
};

}  // namespace

std::unique_ptr<Console> make_console() { return std::make_unique<TerminalConsole>(); }

}  // namespace vqz
