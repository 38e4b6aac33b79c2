#include <fcntl.h>
#include <pthread.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#ifdef __APPLE__
#include <mach-o/dyld.h>
#endif

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "game/files.h"

extern char** environ;

namespace vqz {

namespace {

// A save past the player's file-size limit (ulimit -f) is a failed save,
// reported as any other, not the end of the game: the write then fails with
// EFBIG instead of raising SIGXFSZ. Set before main, so that the terminal's
// handlers find it ignored and leave it so.
[[maybe_unused]] const bool g_size_limit_fails_writes = [] {
  std::signal(SIGXFSZ, SIG_IGN);
  return true;
}();

bool write_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

// Starts `argv` without a shell, its standard input, output and error on
// /dev/null unless `out_file` names a file for its output; -1 on failure.
pid_t spawn(const std::vector<std::string>& args, const char* out_file) {
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, out_file ? out_file : "/dev/null",
                                   O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  short flags = POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK;
  // No other descriptor goes with it: a browser that lives on would hold
  // open whatever the game had (one it was started with, a pipe a reader
  // waits to see closed).
#if defined(__APPLE__)
  flags |= POSIX_SPAWN_CLOEXEC_DEFAULT;
#elif defined(__GLIBC__) && (__GLIBC__ > 2 || (__GLIBC__ == 2 && __GLIBC_MINOR__ >= 34))
  posix_spawn_file_actions_addclosefrom_np(&actions, 3);
#endif
  // The child must not stop with the game's terminal signals handled our
  // way, nor a write past the file-size limit ignored as the game has it.
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  sigset_t defaults;
  sigemptyset(&defaults);
  for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGTSTP, SIGCONT, SIGWINCH, SIGPIPE, SIGXFSZ})
    sigaddset(&defaults, sig);
  posix_spawnattr_setsigdefault(&attr, &defaults);
  sigset_t none;
  sigemptyset(&none);
  posix_spawnattr_setsigmask(&attr, &none);
  posix_spawnattr_setflags(&attr, flags);
  pid_t pid = -1;
  if (posix_spawnp(&pid, argv[0], &actions, &attr, argv.data(), environ) != 0) pid = -1;
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attr);
  return pid;
}

// The game waits for its children itself. SIGCHLD ignored (as whoever
// started the game may have left it: it is inherited) has the system take
// them unseen: the page opener's verdict would be lost.
void keep_children_to_wait_for() {
  struct sigaction now {};
  if (sigaction(SIGCHLD, nullptr, &now) == 0 && now.sa_handler == SIG_IGN)
    std::signal(SIGCHLD, SIG_DFL);
}

void reap(pid_t pid) {
  int status;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
}

}  // namespace

bool replace_file(const std::string& dir, const std::string& path, std::string_view bytes) {
  if (::mkdir(dir.c_str(), 0755) != 0 && errno != EEXIST) return false;
  // A link is written through: the file it names is the one replaced.
  std::string target = path;
  struct stat st;
  if (::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
    char* real = ::realpath(path.c_str(), nullptr);
    if (real) {
      target = real;
      std::free(real);
    } else {
      // A link to a file not there yet: the file is made where it points.
      std::string to(static_cast<std::size_t>(st.st_size) + 1, '\0');
      ssize_t n = ::readlink(path.c_str(), to.data(), to.size());
      if (n <= 0 || static_cast<std::size_t>(n) >= to.size()) return false;
      to.resize(static_cast<std::size_t>(n));
      std::size_t slash = path.rfind('/');
      target =
          to.front() == '/' || slash == std::string::npos ? to : path.substr(0, slash + 1) + to;
    }
  }
  // The save keeps the permissions the player gave the old file; a first
  // one gets those of any new file (0644 less the umask).
  struct stat old;
  const bool replaces = ::stat(target.c_str(), &old) == 0 && S_ISREG(old.st_mode);
  // One fixed name: a save cut short (kill -9) leaves this one file, and the
  // next save takes its place. It is made anew, never opened where it is: a
  // link put there is not written through, a file left there passes on
  // none of its permissions.
  std::string tmp = target + ".tmp";
  ::unlink(tmp.c_str());
  int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  bool ok = write_all(fd, bytes) && (!replaces || ::fchmod(fd, old.st_mode & 0777) == 0) &&
            ::fsync(fd) == 0;
  ok = ::close(fd) == 0 && ok;
  if (ok) ok = ::rename(tmp.c_str(), target.c_str()) == 0;
  if (!ok) ::unlink(tmp.c_str());
  return ok;
}

std::optional<std::string> read_regular_file(const std::string& path, std::size_t limit) {
  // O_NONBLOCK: opening a FIFO must not wait for a writer. The type is
  // checked on what was opened, so nothing can be swapped in between.
  int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return std::nullopt;
  struct stat st;
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return std::nullopt;
  }
  std::string bytes;
  bytes.resize(std::min<std::size_t>(limit, static_cast<std::size_t>(st.st_size)));
  std::size_t got = 0;
  for (;;) {
    if (got == bytes.size()) {
      // The file may have grown since fstat.
      if (got >= limit) break;
      bytes.resize(std::min(limit, got + 65536));
    }
    ssize_t n = ::read(fd, bytes.data() + got, bytes.size() - got);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      ::close(fd);
      return std::nullopt;
    }
    if (n == 0) break;
    got += static_cast<std::size_t>(n);
  }
  ::close(fd);
  bytes.resize(got);
  return bytes;
}

std::vector<std::string> command_line(int argc, char** argv) {
  return std::vector<std::string>(argv + 1, argv + argc);
}

namespace {

// A file of create_new_file: writes go straight to the descriptor.
class PosixNewFile final : public NewFile {
 public:
  explicit PosixNewFile(int fd) : fd_(fd) {}
  ~PosixNewFile() override { ::close(fd_); }
  PosixNewFile(const PosixNewFile&) = delete;
  PosixNewFile& operator=(const PosixNewFile&) = delete;

  bool write(std::string_view bytes) override {
    if (failed_) return false;
    // A pipe whose reader has gone answers EPIPE and raises SIGPIPE, whose
    // handler would end the game: the signal is held back meanwhile, and
    // the one this write raised is taken before it is let through.
    sigset_t pipe, old, pending;
    sigemptyset(&pipe);
    sigaddset(&pipe, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipe, &old);
    sigemptyset(&pending);
    sigpending(&pending);
    const bool was_pending = sigismember(&pending, SIGPIPE) == 1;
    errno = 0;
    failed_ = !write_all(fd_, bytes);
    const int error = errno;
    if (failed_ && error == EPIPE && !was_pending) {
      sigemptyset(&pending);
      sigpending(&pending);
      int taken;
      if (sigismember(&pending, SIGPIPE) == 1) sigwait(&pipe, &taken);
    }
    pthread_sigmask(SIG_SETMASK, &old, nullptr);
    errno = error;
    return !failed_;
  }

 private:
  int fd_;
};

std::string reason(int error) { return std::strerror(error); }

}  // namespace

std::unique_ptr<NewFile> create_new_file(const std::string& path, std::string_view first,
                                         std::string& why) {
  constexpr int kFlags = O_WRONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK;
  bool made = true;
  int fd = ::open(path.c_str(), kFlags | O_CREAT | O_EXCL, 0600);
  if (fd < 0 && errno == EEXIST) {
    // Something is there: a FIFO or a device is written to, nothing else.
    // O_NONBLOCK: a FIFO nobody reads fails at once (ENXIO) rather than
    // wait for a reader.
    made = false;
    fd = ::open(path.c_str(), kFlags);
    if (fd < 0 && errno != ENXIO) {
      why = errno == EISDIR ? "is a folder; a recording goes into a new file"
                            : "exists; a recording never replaces a file";
      return nullptr;
    }
  }
  if (fd < 0) {
    why = errno == ENXIO ? "no program reads this pipe" : "cannot be made: " + reason(errno);
    return nullptr;
  }
  struct stat st;
  if (!made &&
      (::fstat(fd, &st) != 0 || !(S_ISFIFO(st.st_mode) || S_ISCHR(st.st_mode)) || ::isatty(fd))) {
    why = ::isatty(fd) ? "is a terminal; a recording goes into a file"
                       : "exists; a recording never replaces a file";
    ::close(fd);
    return nullptr;
  }
  // The writes wait for a slow reader, as any program's do.
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  auto file = std::make_unique<PosixNewFile>(fd);
  if (!file->write(first)) {
    why = "cannot be written: " + reason(errno ? errno : EIO);
    file.reset();
    if (made) ::unlink(path.c_str());
    return nullptr;
  }
  return file;
}

std::string executable_folder() {
  std::string path;
#ifdef __APPLE__
  std::uint32_t size = 0;
  _NSGetExecutablePath(nullptr, &size);
  path.resize(size);
  if (_NSGetExecutablePath(path.data(), &size) != 0) return "";
  path.resize(std::strlen(path.c_str()));
#else
  path.resize(4096);
  ssize_t n = ::readlink("/proc/self/exe", path.data(), path.size());
  if (n <= 0 || static_cast<std::size_t>(n) >= path.size()) return "";
  path.resize(static_cast<std::size_t>(n));
#endif
  std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? "" : path.substr(0, slash);
}

void download(const std::string& url, const std::string& file, const std::function<void()>& wait) {
  // Emptied first, as the shell's redirection would, even if curl is missing.
  int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (fd >= 0) ::close(fd);
  pid_t pid =
      spawn({"curl", "-s", "--connect-timeout", "3", "--max-time", "10", url}, file.c_str());
  if (pid <= 0) return;
  try {
    for (;;) {
      int status;
      pid_t done = ::waitpid(pid, &status, WNOHANG);
      if (done == pid || (done < 0 && errno != EINTR)) return;
      wait();
    }
  } catch (...) {
    // The game ends now (Ctrl+C): curl goes with it.
    ::kill(pid, SIGKILL);
    reap(pid);
    throw;
  }
}

bool open_in_browser(const std::string& url, const std::function<void()>& wait) {
#ifdef __APPLE__
  const char* opener = "open";
#else
  const char* opener = "xdg-open";
#endif
  keep_children_to_wait_for();
  // A child that starts the opener and waits a second at most for its
  // verdict, then goes: the browser is not waited for and leaves no zombie.
  // It runs none of the game's signal handlers (a Ctrl+C, a stop, a resize
  // meant for the game would have it restore or redraw the game's
  // terminal): they are put back to the defaults before a signal can reach
  // it, with nothing held back then.
  sigset_t all, old;
  sigfillset(&all);
  pthread_sigmask(SIG_BLOCK, &all, &old);
  pid_t child = ::fork();
  if (child == 0) {
    for (int sig = 1; sig < NSIG; ++sig) {
      struct sigaction now {};
      if (sigaction(sig, nullptr, &now) == 0 && now.sa_handler != SIG_IGN)
        std::signal(sig, SIG_DFL);
    }
    sigset_t none;
    sigemptyset(&none);
    pthread_sigmask(SIG_SETMASK, &none, nullptr);
    pid_t started = spawn({opener, url}, nullptr);
    if (started <= 0) ::_exit(1);
    for (int ms = 0; ms < 1000; ms += 10) {
      int status;
      if (::waitpid(started, &status, WNOHANG) == started)
        ::_exit(WIFEXITED(status) && WEXITSTATUS(status) == 0 ? 0 : 1);
      ::usleep(10'000);
    }
    ::_exit(0);
  }
  pthread_sigmask(SIG_SETMASK, &old, nullptr);
  if (child < 0) return false;
  try {
    for (;;) {
      int status;
      pid_t done = ::waitpid(child, &status, WNOHANG);
      if (done == child) return WIFEXITED(status) && WEXITSTATUS(status) == 0;
      if (done < 0 && errno != EINTR) return false;
      wait();
    }
  } catch (...) {
    ::kill(child, SIGKILL);
    reap(child);
    throw;
  }
}

}  // namespace vqz
