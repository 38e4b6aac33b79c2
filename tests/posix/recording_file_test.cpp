// The recording file against the places --record may point to: a new file
// is made, a FIFO being read or a device is written to, anything else is
// refused with its reason and stays as it was; and a reader that leaves
// ends the writing, never the game.
#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "game/files.h"
#include "support.h"

namespace vqz {
namespace {

namespace fs = std::filesystem;

constexpr char kFirst[] = "vqz-recording 2 v1.0.0-pre2\n";

class RecordingFile : public testing::GameTest {};

TEST_F(RecordingFile, RefusedPlacesSayWhyAndStayAsTheyWere) {
  int terminal = ::posix_openpt(O_RDWR | O_NOCTTY);
  ASSERT_GE(terminal, 0);
  ASSERT_EQ(::grantpt(terminal), 0);
  ASSERT_EQ(::unlockpt(terminal), 0);
  const std::string terminal_path = ::ptsname(terminal);
  struct Case {
    const char* name;
    std::string path;
    std::function<void()> make;
    std::string why;
    std::function<bool()> as_it_was;
  };
  const Case cases[] = {
      {"a file", "kept", [] { write_file("kept", "xg01"); },
       "exists; a recording never replaces a file", [] { return file_bytes("kept") == "xg01"; }},
      {"a link to a file", "link",
       [] {
         write_file("kept", "xg01");
         fs::create_symlink("kept", "link");
       },
       "exists; a recording never replaces a file",
       [] { return fs::is_symlink("link") && file_bytes("kept") == "xg01"; }},
      {"a link to nothing", "link", [] { fs::create_symlink("nowhere", "link"); },
       "exists; a recording never replaces a file",
       [] { return fs::is_symlink("link") && !fs::exists("nowhere"); }},
      {"a folder", "folder", [] { fs::create_directory("folder"); },
       "is a folder; a recording goes into a new file",
       [] { return fs::is_directory("folder") && fs::is_empty("folder"); }},
      {"a folder not there", "none/game.vqzr", [] {}, "cannot be made: No such file or directory",
       [] { return !fs::exists("none"); }},
      {"a FIFO nobody reads", "fifo", [] { ASSERT_EQ(::mkfifo("fifo", 0600), 0); },
       "no program reads this pipe", [] { return fs::is_fifo("fifo"); }},
      {"a terminal", terminal_path, [] {}, "is a terminal; a recording goes into a file",
       [] { return true; }},
      {"a device that takes nothing", "/dev/full", [] {},
       "cannot be written: No space left on device",
       [] { return fs::is_character_file("/dev/full"); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (const char* name : {"kept", "link", "folder", "fifo"}) fs::remove(name);
    c.make();
    std::string why = "unsaid";
    EXPECT_EQ(create_new_file(c.path, kFirst, why), nullptr);
    EXPECT_EQ(why, c.why);
    EXPECT_TRUE(c.as_it_was());
  }
  ::close(terminal);
}

TEST_F(RecordingFile, ANewFileIsTheOwnersAloneAndADeviceOrAReadFifoIsWrittenTo) {
  {
    // 0600 whatever the umask lets through.
    const mode_t player_umask = ::umask(0);
    std::string why;
    std::unique_ptr<NewFile> file = create_new_file("game.vqzr", kFirst, why);
    ::umask(player_umask);
    ASSERT_NE(file, nullptr) << why;
    EXPECT_TRUE(file->write("seed 1\n"));
    EXPECT_FALSE(file->failed());
    EXPECT_EQ(file_bytes("game.vqzr"), std::string(kFirst) + "seed 1\n");
    EXPECT_EQ(fs::status("game.vqzr").permissions(),
              fs::perms::owner_read | fs::perms::owner_write);
  }
  {
    std::string why;
    std::unique_ptr<NewFile> file = create_new_file("/dev/null", kFirst, why);
    ASSERT_NE(file, nullptr) << why;
    EXPECT_TRUE(file->write("seed 1\n"));
  }
  ASSERT_EQ(::mkfifo("fifo", 0600), 0);
  int reader = ::open("fifo", O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  std::string why;
  std::unique_ptr<NewFile> file = create_new_file("fifo", kFirst, why);
  ASSERT_NE(file, nullptr) << why;
  // More than the pipe holds: the writes wait for the reader, as slow as
  // it may be, and a full pipe is no failure.
  // Closed with the recording: the reader sees its end.
  std::string got;
  bool ended = false;
  std::thread reading([&] {
    char buf[4096];
    pollfd p{reader, POLLIN, 0};
    while (::poll(&p, 1, 10000) > 0) {
      ssize_t n = ::read(reader, buf, sizeof buf);
      if (n < 0 && errno == EAGAIN) continue;
      if (n <= 0) {
        ended = n == 0;
        break;
      }
      got.append(buf, static_cast<std::size_t>(n));
    }
  });
  const std::string lines(1 << 18, 'k');
  EXPECT_TRUE(file->write(lines));
  file.reset();
  reading.join();
  ::close(reader);
  EXPECT_TRUE(got == kFirst + lines)
      << got.size() << " bytes of " << sizeof kFirst - 1 + lines.size();
  EXPECT_TRUE(ended);
}

// Runs `play` in a child process, as a limit or a signal's disposition is
// the process's; its exit status, or 100 + the signal that ended it.
template <typename Play>
int in_child(Play play) {
  pid_t child = ::fork();
  if (child == 0) {
    ::alarm(20);  // a child that waits for ever ends here
    ::_exit(play());
  }
  int status = 0;
  if (child < 0 || ::waitpid(child, &status, 0) != child) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : 100 + WTERMSIG(status);
}

TEST_F(RecordingFile, ANewFileWhoseFirstLineCannotBeWrittenIsRemoved) {
  EXPECT_EQ(in_child([] {
              rlimit two{2, 2};
              ::setrlimit(RLIMIT_FSIZE, &two);
              std::string why;
              if (create_new_file("game.vqzr", kFirst, why)) return 1;
              if (why != "cannot be written: File too large") return 2;
              return fs::exists("game.vqzr") ? 3 : 0;
            }),
            0);
}

bool pipe_signal_pending() {
  sigset_t pending;
  sigemptyset(&pending);
  sigpending(&pending);
  return sigismember(&pending, SIGPIPE) == 1;
}

bool pipe_signal_held() {
  sigset_t mask;
  pthread_sigmask(SIG_SETMASK, nullptr, &mask);
  return sigismember(&mask, SIGPIPE) == 1;
}

// A FIFO's reader that leaves: the write fails, and so does every one
// after it; no SIGPIPE reaches the game (its default would end it), and
// the signals are held back as they were. A SIGPIPE the game had waiting
// already is still there for it.
TEST_F(RecordingFile, AReaderThatLeavesEndsTheWritingAndNoSignalReachesTheGame) {
  ASSERT_EQ(::mkfifo("fifo", 0600), 0);
  EXPECT_EQ(in_child([] {
              ::signal(SIGPIPE, SIG_DFL);
              int reader = ::open("fifo", O_RDONLY | O_NONBLOCK);
              std::string why;
              std::unique_ptr<NewFile> file = create_new_file("fifo", kFirst, why);
              if (!file) return 1;
              ::close(reader);
              if (file->write("seed 1\n")) return 2;
              if (pipe_signal_pending() || pipe_signal_held()) return 4;
              // A reader again: the recording that stopped short stays
              // stopped, with no hole in it.
              reader = ::open("fifo", O_RDONLY | O_NONBLOCK);
              if (!file->failed() || file->write("0 wait\n")) return 3;
              char left[256];
              ssize_t n = ::read(reader, left, sizeof left);  // the first line, unread
              if (std::string(left, n > 0 ? n : 0).find("wait") != std::string::npos) return 3;
              ::close(reader);

              // Held back and waiting when the write meets the gone reader.
              reader = ::open("fifo", O_RDONLY | O_NONBLOCK);
              file = create_new_file("fifo", kFirst, why);
              if (!file) return 5;
              ::close(reader);
              sigset_t pipe;
              sigemptyset(&pipe);
              sigaddset(&pipe, SIGPIPE);
              pthread_sigmask(SIG_BLOCK, &pipe, nullptr);
              ::raise(SIGPIPE);
              if (file->write("seed 1\n")) return 6;
              if (!pipe_signal_pending() || !pipe_signal_held()) return 7;
              int taken;
              sigwait(&pipe, &taken);
              return 0;
            }),
            0);
}

}  // namespace
}  // namespace vqz
