#include "console/posix/terminal_restore_posix.h"

#include <fcntl.h>
#include <poll.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>

namespace vqz {

namespace {

struct Bytes {
  char data[96];
  std::size_t size;
};

// Written by the game thread only with the handled signals blocked; read by
// the handlers.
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
volatile sig_atomic_t g_winch = 0;    // the window changed size
volatile sig_atomic_t g_resumed = 0;  // the game came back from a suspension

// Every signal whose default action ends the process, SIGINT aside (it has
// a handler of its own): the terminal is put back before it does.
constexpr int kFatalSignals[] = {
    SIGTERM,   SIGHUP, SIGQUIT, SIGPIPE, SIGSEGV,   SIGBUS,  SIGFPE,  SIGILL,  SIGABRT,
    SIGTRAP,   SIGSYS, SIGXCPU, SIGXFSZ, SIGVTALRM, SIGPROF, SIGALRM, SIGUSR1, SIGUSR2,
#ifdef SIGPOLL
    SIGPOLL,
#endif
#ifdef SIGPWR
    SIGPWR,
#endif
#ifdef SIGSTKFLT
    SIGSTKFLT,
#endif
#ifdef SIGEMT
    SIGEMT,
#endif
};

template <typename Each>
void for_each_fatal_signal(Each each) {
  for (int sig : kFatalSignals) each(sig);
#ifdef SIGRTMIN
  // Not constants: the C library keeps the first few for itself.
  for (int sig = SIGRTMIN; sig <= SIGRTMAX; ++sig) each(sig);
#endif
}

void set_bytes(Bytes& b, std::string_view text) {
  b.size = std::min(text.size(), sizeof b.data);
  std::memcpy(b.data, text.data(), b.size);
}

void write_bytes(int fd, const Bytes& b) { safe_write(fd, std::string_view(b.data, b.size)); }

void discard(void*, std::string_view) {}

// Everything back as the player had it; safe inside a signal handler.
void emergency_restore() {
  if (!g_restore.armed) return;
  g_restore.armed = 0;
  terminal_restore::restore_keys();
  // The settings before the screen: should writing fail (a closed output),
  // the terminal's settings are back already.
  terminal_restore::restore_termios();
  terminal_restore::restore_screen();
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
    terminal_restore::restore_keys();
    terminal_restore::restore_screen();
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
    write_bytes(g_restore.out_fd, g_restore.screen_on);
    write_bytes(g_restore.tty_fd, g_restore.keys_on);
  }
  g_resumed = 1;
  wake();
  errno = saved_errno;
}

void on_continue(int) {
  int saved_errno = errno;
  // After a SIGSTOP the shell may have put its own settings in place.
  if (g_restore.armed && g_restore.have_termios)
    tcsetattr(g_restore.tty_fd, TCSANOW, &g_restore.active);
  g_resumed = 1;
  wake();
  errno = saved_errno;
}

void on_winch(int) {
  int saved_errno = errno;
  g_winch = 1;
  wake();
  errno = saved_errno;
}

}  // namespace

void UndoStack::run() noexcept {
  while (!steps_.empty()) {
    std::function<void()> undo = std::move(steps_.back());
    steps_.pop_back();
    undo();
  }
}

SignalBlock::SignalBlock() {
  sigset_t all;
  sigemptyset(&all);
  for_each_fatal_signal([&all](int sig) { sigaddset(&all, sig); });
  for (int sig : {SIGINT, SIGTSTP, SIGCONT, SIGWINCH}) sigaddset(&all, sig);
  sigprocmask(SIG_BLOCK, &all, &old_);
}

SignalBlock::~SignalBlock() { sigprocmask(SIG_SETMASK, &old_, nullptr); }

void safe_write(int fd, std::string_view bytes) {
  const char* data = bytes.data();
  std::size_t size = bytes.size();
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

std::int64_t monotonic_us() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<std::int64_t>(ts.tv_sec) * 1'000'000 + ts.tv_nsec / 1000;
}

bool await_device_attributes(int fd, int timeout_ms, ByteSink take, ByteSink rest, void* context) {
  std::int64_t end = monotonic_us() + timeout_ms * 1000LL;
  // Scans for ESC [ ? (digits and ;) c across reads.
  int state = 0;
  for (;;) {
    std::int64_t left = end - monotonic_us();
    if (left <= 0) return false;
    pollfd p{fd, POLLIN, 0};
    int rc = ::poll(&p, 1, static_cast<int>((left + 999) / 1000));
    if (rc < 0 && errno == EINTR) continue;
    if (rc <= 0 || !(p.revents & POLLIN)) return false;
    char buf[256];
    ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    if (n <= 0) return false;
    std::string_view got(buf, static_cast<std::size_t>(n));
    for (std::size_t i = 0; i < got.size(); ++i) {
      char ch = got[i];
      if (ch == '\x1b') {
        state = 1;
      } else if (state == 1) {
        state = ch == '[' ? 2 : 0;
      } else if (state == 2) {
        state = ch == '?' ? 3 : 0;
      } else if (state == 3) {
        if (ch == 'c') {
          take(context, got.substr(0, i + 1));
          if (i + 1 < got.size()) rest(context, got.substr(i + 1));
          return true;
        }
        if (!((ch >= '0' && ch <= '9') || ch == ';')) state = 0;
      }
    }
    take(context, got);
  }
}

namespace terminal_restore {

void arm(int tty_fd, int out_fd, const termios* saved) {
  SignalBlock block;
  g_restore = Restore{};
  g_restore.tty_fd = tty_fd;
  g_restore.out_fd = out_fd;
  if (saved) {
    g_restore.have_termios = true;
    g_restore.saved = *saved;
    g_restore.active = *saved;
  }
  g_restore.armed = 1;
  static bool at_exit = false;
  if (!at_exit) {
    // A call to exit() past the destructors still leaves the terminal sound.
    std::atexit([] { emergency_restore(); });
    at_exit = true;
  }
}

void disarm() {
  SignalBlock block;
  g_restore.armed = 0;
}

void set_active(const termios& active) {
  SignalBlock block;
  g_restore.active = active;
}

void set_screen(std::string_view on, std::string_view off) {
  SignalBlock block;
  set_bytes(g_restore.screen_on, on);
  set_bytes(g_restore.screen_off, off);
}

void set_keys(std::string_view on, std::string_view off, bool answers) {
  SignalBlock block;
  set_bytes(g_restore.keys_on, on);
  set_bytes(g_restore.keys_off, off);
  g_restore.da1 = answers;
}

void restore_keys() {
  if (g_restore.keys_off.size == 0) return;
  write_bytes(g_restore.tty_fd, g_restore.keys_off);
  if (!g_restore.da1) return;
  // Key events still on their way when the flags were popped must not
  // reach the player's shell: everything before the reply is thrown away.
  safe_write(g_restore.tty_fd, "\x1b[c");
  await_device_attributes(g_restore.tty_fd, kReplyTimeoutMs, discard, discard, nullptr);
}

void restore_screen() { write_bytes(g_restore.out_fd, g_restore.screen_off); }

void restore_termios() {
  if (!g_restore.have_termios) return;
  tcflush(g_restore.tty_fd, TCIFLUSH);
  tcsetattr(g_restore.tty_fd, TCSANOW, &g_restore.saved);
}

void install_handlers(UndoStack& undo) {
  if (::pipe(g_wake_pipe) == 0) {
    for (int fd : g_wake_pipe) {
      fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
      fcntl(fd, F_SETFD, FD_CLOEXEC);
    }
    undo.push([] {
      ::close(g_wake_pipe[0]);
      ::close(g_wake_pipe[1]);
      g_wake_pipe[0] = g_wake_pipe[1] = -1;
    });
  }
  g_winch = 0;
  g_resumed = 0;
  auto install = [&undo](int sig, void (*handler)(int), int flags) {
    struct sigaction sa {
    }, old{};
    sa.sa_handler = handler;
    sigemptyset(&sa.sa_mask);
    for (int s : {SIGTSTP, SIGCONT, SIGWINCH}) sigaddset(&sa.sa_mask, s);
    sa.sa_flags = flags;
    if (sigaction(sig, &sa, &old) == 0) undo.push([sig, old] { sigaction(sig, &old, nullptr); });
  };
  for_each_fatal_signal([&install](int sig) {
    // One the game was started with ignored (nohup's SIGHUP, a SIGPIPE the
    // parent ignores, the save's SIGXFSZ) ends nothing: it stays ignored.
    struct sigaction now {};
    if (sigaction(sig, nullptr, &now) == 0 && now.sa_handler != SIG_IGN)
      install(sig, on_fatal, SA_NODEFER);
  });
  install(SIGINT, on_interrupt, 0);
  install(SIGTSTP, on_stop, SA_RESTART);
  install(SIGCONT, on_continue, SA_RESTART);
  install(SIGWINCH, on_winch, SA_RESTART);
}

int wake_fd() { return g_wake_pipe[0]; }

void drain_wake() {
  char buf[64];
  while (g_wake_pipe[0] >= 0 && ::read(g_wake_pipe[0], buf, sizeof buf) > 0) {
  }
}

bool take_resized() {
  bool was = g_winch != 0;
  g_winch = 0;
  return was;
}

bool take_resumed() {
  bool was = g_resumed != 0;
  g_resumed = 0;
  return was;
}

}  // namespace terminal_restore

}  // namespace vqz
