// A terminal for the terminal backend to run in: a pseudo-terminal pair whose
// backend side (the slave) the console is handed as its terminal, standard
// input and standard output, and whose player side (the master) the test
// types on and reads the screen's bytes from.
#pragma once

#include <errno.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/ioctl.h>

#include <algorithm>
#ifdef __linux__
#include <sys/prctl.h>
#endif
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <future>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

#include "console/posix/console_posix.h"

namespace vqz {

// How long the backend may take to answer before a test fails. Only a broken
// backend waits it out.
constexpr int kPatienceMs = 5000;

// The device attributes of a VT220: a terminal's answer to the backend's
// start-up query that says nothing more of it.
constexpr char kVt220Answer[] = "\x1b[?62;c";

class PtyTerminal {
 public:
  explicit PtyTerminal(int rows = 24, int cols = 80) {
    master_ = posix_openpt(O_RDWR | O_NOCTTY);
    grantpt(master_);
    unlockpt(master_);
    slave_ = ::open(ptsname(master_), O_RDWR | O_NOCTTY);
    set_size(rows, cols);
    tcgetattr(slave_, &player_settings_);
    reader_ = std::thread([this] { read_screen(); });
  }

  ~PtyTerminal() {
    stop_reading();
    if (master_ >= 0) ::close(master_);
    ::close(slave_);
  }

  PtyTerminal(const PtyTerminal&) = delete;
  PtyTerminal& operator=(const PtyTerminal&) = delete;

  int slave() const { return slave_; }

  // The backend over this terminal; keys in the legacy mode unless said.
  TerminalSetup setup(TerminalSetup::Keys keys = TerminalSetup::Keys::kLegacy) const {
    TerminalSetup s;
    s.tty = s.in = s.out = slave_;
    s.keys = keys;
    return s;
  }

  // Starts the backend and answers its start-up queries with `answer`, as the
  // terminal does once it has read them.
  std::unique_ptr<Console> start(TerminalSetup s, std::string_view answer = kVt220Answer) {
    auto made = std::async(std::launch::async, [s] { return make_terminal_console(s); });
    answer_start_up(answer);
    return made.get();
  }

  // Waits for the backend's start-up queries (the device attributes are
  // asked last) and answers them with `answer`, as the terminal does once it
  // has read them; false if none came. For a backend the test did not start
  // with start(): one in a game process, or a game of its own.
  bool answer_start_up(std::string_view answer = kVt220Answer) {
    if (!shows("\x1b[c")) return false;
    type(answer);
    return true;
  }

  // The player types `bytes`.
  void type(std::string_view bytes) {
    ssize_t ignored = ::write(master_, bytes.data(), bytes.size());
    (void)ignored;
  }

  // Waits until the backend has written `want` after what earlier calls
  // found; true if it came within `timeout_ms`. What it wrote up to there is
  // then `passed()`.
  bool shows(std::string_view want, int timeout_ms = kPatienceMs) {
    std::unique_lock<std::mutex> lock(mutex_);
    auto found = [&] { return seen_.find(want, pos_) != std::string::npos; };
    if (!changed_.wait_for(lock, std::chrono::milliseconds(timeout_ms), found)) return false;
    std::size_t at = seen_.find(want, pos_) + want.size();
    passed_ = seen_.substr(pos_, at - pos_);
    pos_ = at;
    return true;
  }
  const std::string& passed() const { return passed_; }

  // Everything the backend wrote so far, after what shows() found.
  std::string rest() {
    std::lock_guard<std::mutex> lock(mutex_);
    return seen_.substr(pos_);
  }

  // The window changes size; the kernel tells the terminal's foreground
  // programs, which here is the test itself.
  void resize(int rows, int cols) {
    set_size(rows, cols);
    raise(SIGWINCH);
  }

  termios settings() const {
    termios t{};
    tcgetattr(slave_, &t);
    return t;
  }
  const termios& player_settings() const { return player_settings_; }
  // Whether the terminal is set as the player had it before the game.
  bool has_player_settings() const {
    termios now = settings();
    return now.c_iflag == player_settings_.c_iflag && now.c_oflag == player_settings_.c_oflag &&
           now.c_lflag == player_settings_.c_lflag &&
           std::equal(std::begin(now.c_cc), std::end(now.c_cc), std::begin(player_settings_.c_cc));
  }

  // Waits until the terminal is in its line mode (or out of it).
  bool line_mode_is(bool on) {
    for (int i = 0; i < kPatienceMs; ++i) {
      if (((settings().c_lflag & ICANON) != 0) == on) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
  }

  // Bytes typed that no program has read.
  int unread_input() const {
    int n = 0;
    ioctl(slave_, FIONREAD, &n);
    return n;
  }

  // Waits until `n` bytes typed are unread: the keys have reached the
  // terminal's input (n of them), or the backend has read them all (0).
  // `meanwhile` runs once a millisecond until then (a poll that reads
  // them). True if it came within the patience.
  template <typename Meanwhile>
  bool unread_input_becomes(int n, Meanwhile meanwhile) {
    for (int i = 0; i < kPatienceMs && unread_input() != n; ++i) {
      meanwhile();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return unread_input() == n;
  }
  bool unread_input_becomes(int n) {
    return unread_input_becomes(n, [] {});
  }

  // What the player's shell reads once the game has stopped or ended: all
  // the bytes typed that no program has read, the last line unended too
  // (which unread_input() does not count in the line mode).
  std::string shell_would_read() {
    termios now = settings(), raw = now;
    raw.c_lflag &= ~static_cast<tcflag_t>(ICANON);
    raw.c_cc[VMIN] = 0;
    raw.c_cc[VTIME] = 0;
    tcsetattr(slave_, TCSANOW, &raw);
    std::string bytes;
    char buf[256];
    for (ssize_t n; (n = ::read(slave_, buf, sizeof buf)) > 0;)
      bytes.append(buf, static_cast<std::size_t>(n));
    tcsetattr(slave_, TCSANOW, &now);
    return bytes;
  }

  void close_player_side_in_child() { ::close(master_); }

  // The terminal stops taking the backend's output (a slow link, a window
  // scrolled back) until it is let go; the backend's writes then block.
  void hold_output(bool held) { held_ = held; }

  // The terminal goes away (its window closed).
  void hang_up() {
    stop_reading();
    if (master_ >= 0) ::close(master_);
    master_ = -1;
  }

 private:
  void set_size(int rows, int cols) {
    winsize ws{};
    ws.ws_row = static_cast<unsigned short>(rows);
    ws.ws_col = static_cast<unsigned short>(cols);
    ioctl(master_, TIOCSWINSZ, &ws);
  }

  void read_screen() {
    while (!stop_) {
      if (held_) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        continue;
      }
      pollfd p{master_, POLLIN, 0};
      if (::poll(&p, 1, 10) <= 0) continue;
      char buf[4096];
      ssize_t n = ::read(master_, buf, sizeof buf);
      if (n <= 0) return;
      std::lock_guard<std::mutex> lock(mutex_);
      seen_.append(buf, static_cast<std::size_t>(n));
      changed_.notify_all();
    }
  }

  void stop_reading() {
    stop_ = true;
    if (reader_.joinable()) reader_.join();
  }

  int master_ = -1;
  int slave_ = -1;
  termios player_settings_{};
  std::thread reader_;
  std::atomic<bool> stop_{false};
  std::atomic<bool> held_{false};
  std::mutex mutex_;
  std::condition_variable changed_;
  std::string seen_;
  std::size_t pos_ = 0;
  std::string passed_;
};

// Runs `game` in a process of its own over the terminal (which a test can
// then stop, continue, or hang up on); its result is the exit status.
//
// The game runs as it does from a player's shell: in a session of its own
// whose controlling terminal is this one, in the foreground. So /dev/tty is
// this terminal, a resize or a hang-up signals the game as the kernel does,
// and nothing reaches the terminal the tests were started from (a
// developer's window): the game never reads or writes it.
template <typename Game>
pid_t run_game_process(PtyTerminal& term, Game game) {
  pid_t pid = fork();
  if (pid != 0) return pid;
  // Only the test holds the player's side, so that closing it hangs up.
  term.close_player_side_in_child();
#ifdef __linux__
  // A test ended from outside (a time limit) takes its game with it.
  prctl(PR_SET_PDEATHSIG, SIGKILL);
#endif
  if (setsid() < 0 || ioctl(term.slave(), TIOCSCTTY, 0) != 0) _exit(125);
  // The test, the game's parent, is in another session, so the game's
  // process group would count as orphaned, where the kernel drops the stop
  // signals (Ctrl+Z, SIGTSTP) that a shell's job control lets through. A
  // shell is that link in the session: here a process of another group of
  // the session keeps a child in the game's group. Both wait for the game's
  // end: the pipe `alive`, whose writing end only the game holds, closing.
  int joined[2], alive[2];
  if (pipe(joined) != 0 || pipe(alive) != 0) _exit(125);
  fcntl(alive[1], F_SETFD, FD_CLOEXEC);  // not the game's children's
  const pid_t group = getpid();
  if (fork() == 0) {
    setpgid(0, 0);
    const bool member = fork() == 0;
    if (member) setpgid(0, group);
    if (member && ::write(joined[1], &group, 1) != 1) _exit(125);
    for (int fd = 0; fd < 1024; ++fd)
      if (fd != alive[0]) ::close(fd);
    char byte;
    for (ssize_t n; (n = ::read(alive[0], &byte, 1)) != 0;)
      if (n < 0 && errno != EINTR) break;
    _exit(0);
  }
  char byte;
  if (::read(joined[0], &byte, 1) != 1) _exit(125);
  ::close(joined[0]);
  ::close(joined[1]);
  ::close(alive[0]);
  _exit(game());
}

// The exit status of `pid` once it has ended, as a shell gives it (128 and
// the signal for one ended by a signal); -1 for one that does not end in
// time, which is killed.
inline int exit_status(pid_t pid) {
  for (int i = 0; i < kPatienceMs; ++i) {
    int status = 0;
    if (waitpid(pid, &status, WNOHANG) == pid)
      return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    usleep(1000);
  }
  kill(pid, SIGKILL);
  waitpid(pid, nullptr, 0);
  return -1;
}

// A blocking console call run beside the test, which plays the terminal
// meanwhile. A call that does not end in time is a failure; the terminal then
// hangs up, which ends it, so that a broken backend fails the test instead of
// hanging it.
template <typename T>
class Beside {
 public:
  template <typename Call>
  Beside(PtyTerminal& term, Call call)
      : term_(term), future_(std::async(std::launch::async, std::move(call))) {}
  ~Beside() {
    if (future_.valid() && !ends()) ADD_FAILURE() << "a console call did not end";
  }
  Beside(const Beside&) = delete;
  Beside& operator=(const Beside&) = delete;

  // Whether the call ends in time; hangs up when it does not.
  bool ends() {
    if (future_.wait_for(std::chrono::milliseconds(kPatienceMs)) == std::future_status::ready)
      return true;
    term_.hang_up();
    future_.wait();
    return false;
  }
  // Whether the call is still going after `ms` milliseconds.
  bool still_going_after(int ms) {
    return future_.wait_for(std::chrono::milliseconds(ms)) == std::future_status::timeout;
  }
  // The call's result (or its exception), once it has ended.
  T get() {
    ends();
    return future_.get();
  }

 private:
  PtyTerminal& term_;
  std::future<T> future_;
};

template <typename Call>
auto beside(PtyTerminal& term, Call call) {
  return Beside<decltype(call())>(term, std::move(call));
}

}  // namespace vqz
