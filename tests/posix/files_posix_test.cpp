// The system helpers against what a POSIX system can put in their way: a
// save killed half-way, a save file that is a link, pages that are FIFOs or
// devices, Ctrl+C during the download; and the programs the version download
// and the page opener start, found on PATH (fake ones stand in).
#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#ifdef __linux__
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#endif

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <future>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "game/files.h"
#include "game/savecode.h"
#include "game/world.h"
#include "screens/notice.h"
#include "shell/menu.h"
#include "support.h"

namespace vqz {
namespace {

namespace fs = std::filesystem;

class PosixFiles : public testing::GameTest {
 protected:
  static std::vector<std::string> names_in(const std::string& dir) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir)) names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    return names;
  }
};

TEST_F(PosixFiles, SavesKilledHalfWayLeaveNoLitter) {
  // kill -9 at any moment of a save, many times over; then one more save.
  for (int trial = 0; trial < 100; ++trial) {
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      ::close(ready[0]);
      bool told = false;
      for (;;) {
        replace_file(kSaveDir, kSavePath, "Qaaa");
        if (!told && ::write(ready[1], "x", 1) == 1) told = true;
      }
    }
    ::close(ready[1]);
    char byte;
    ASSERT_EQ(::read(ready[0], &byte, 1), 1);
    ::close(ready[0]);
    // Killed somewhere inside one of its saves.
    for (int spin = 0; spin < trial * 50; ++spin) ::getppid();
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
  }
  ASSERT_TRUE(replace_file(kSaveDir, kSavePath, "Qbbb"));
  EXPECT_EQ(names_in("file"), std::vector<std::string>{"userdata.txt"});
  EXPECT_EQ(file_bytes(kSavePath), "Qbbb");
}

// A link where the temporary file goes (left there by someone else) is not
// written through: it is replaced, and the file it names stays as it was.
TEST_F(PosixFiles, ALinkInPlaceOfTheTemporaryFileIsNotFollowed) {
  write_file("elsewhere.txt", "keep");
  fs::create_directories("file");
  fs::create_symlink("../elsewhere.txt", std::string(kSavePath) + ".tmp");
  ASSERT_TRUE(replace_file(kSaveDir, kSavePath, "Qa0a"));
  EXPECT_EQ(file_bytes(kSavePath), "Qa0a");
  EXPECT_EQ(file_bytes("elsewhere.txt"), "keep");
  EXPECT_EQ(names_in("file"), std::vector<std::string>{"userdata.txt"});
}

TEST_F(PosixFiles, AWriteErrorFailsTheSaveAndKeepsTheOldFile) {
  write_file(kSavePath, "Qold");
  pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // A disk that takes two bytes and then refuses; a save that kept trying
    // would be ended by the alarm.
    ::alarm(10);
    ::signal(SIGXFSZ, SIG_IGN);
    rlimit two_bytes{2, 2};
    ::setrlimit(RLIMIT_FSIZE, &two_bytes);
    ::_exit(replace_file(kSaveDir, kSavePath, "Qnew") ? 0 : 3);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status)) << "the save never returned";
  EXPECT_EQ(WEXITSTATUS(status), 3) << "a failed save reported as done";
  EXPECT_EQ(file_bytes(kSavePath), "Qold");
  EXPECT_EQ(names_in("file"), std::vector<std::string>{"userdata.txt"});
}

// A save with nowhere to go is reported failed, and leaves nothing behind.
TEST_F(PosixFiles, ASaveThatCannotBeWrittenIsReportedFailed) {
  struct Case {
    const char* name;
    const char* dir;
    const char* path;
    void (*make)();
  } cases[] = {
      {"its folder cannot be made", "gone/file", "gone/file/userdata.txt", [] {}},
      {"a folder in the save file's place", kSaveDir, kSavePath,
       [] { fs::create_directories(kSavePath); }},
      {"a link into a folder that is not there", kSaveDir, kSavePath,
       [] {
         fs::create_directories(kSaveDir);
         fs::create_symlink("../nowhere/mine.txt", kSavePath);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all("file");
    c.make();
    EXPECT_FALSE(replace_file(c.dir, c.path, "Qa0a"));
    EXPECT_FALSE(fs::exists("gone"));
    EXPECT_FALSE(fs::exists("nowhere"));
    EXPECT_FALSE(fs::exists(std::string(kSavePath) + ".tmp"));
  }
}

TEST_F(PosixFiles, ASaveFileThatIsALinkIsWrittenThrough) {
  struct Case {
    const char* name;
    std::string link_to;  // as the link says it; "@" stands for the working folder
    const char* target;   // the file that must receive the code, from the working folder
    bool target_exists;
  } cases[] = {
      {"relative, to a file", "../saves/mine.txt", "saves/mine.txt", true},
      {"relative, not there yet", "../saves/new.txt", "saves/new.txt", false},
      {"to a file in the same folder", "real.txt", "file/real.txt", true},
      {"absolute, not there yet", "@/saves/new.txt", "saves/new.txt", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all("file");
    fs::remove_all("saves");
    fs::create_directories("file");
    fs::create_directories("saves");
    if (c.target_exists) write_file(c.target, "Qold");
    std::string link_to = c.link_to;
    if (link_to.starts_with('@')) link_to.replace(0, 1, fs::current_path().string());
    fs::create_symlink(link_to, kSavePath);
    ASSERT_TRUE(replace_file(kSaveDir, kSavePath, "Qa0a"));
    EXPECT_TRUE(fs::is_symlink(kSavePath));
    EXPECT_EQ(fs::read_symlink(kSavePath), link_to);
    EXPECT_EQ(file_bytes(c.target), "Qa0a");
    EXPECT_EQ(file_bytes(kSavePath), "Qa0a");
    EXPECT_FALSE(fs::exists(std::string(c.target) + ".tmp"));
  }
}

// A save's permissions: the old file's where there is one (the player may
// have made it private), else those of any new file under the player's
// umask; never those of a temporary file a cut save left.
TEST_F(PosixFiles, ASaveKeepsThePermissionsOfTheFileItReplaces) {
  struct Case {
    const char* name;
    mode_t umask;
    int old_mode;  // the save file's before, -1: none
    int tmp_mode;  // the temporary file's left by a cut save, -1: none
    fs::perms want;
  };
  using fs::perms;
  const perms kReadable =
      perms::owner_read | perms::owner_write | perms::group_read | perms::others_read;
  const perms kPrivate = perms::owner_read | perms::owner_write;
  const Case cases[] = {
      {"a first save", 022, -1, -1, kReadable},
      {"a first save, umask 077", 077, -1, -1, kPrivate},
      {"a private save", 022, 0600, -1, kPrivate},
      {"a readable save, umask 077", 077, 0644, -1, kReadable},
      {"a temporary file left open to all", 022, -1, 0666, kReadable},
      {"a temporary file left write-only", 077, 0644, 0200, kReadable},
  };
  const mode_t player_umask = ::umask(022);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all("file");
    fs::create_directories("file");
    ::umask(0);
    if (c.old_mode >= 0) {
      write_file(kSavePath, "Qold");
      ::chmod(kSavePath, static_cast<mode_t>(c.old_mode));
    }
    if (c.tmp_mode >= 0) {
      write_file(std::string(kSavePath) + ".tmp", "Qa");
      ::chmod((std::string(kSavePath) + ".tmp").c_str(), static_cast<mode_t>(c.tmp_mode));
    }
    ::umask(c.umask);
    EXPECT_TRUE(replace_file(kSaveDir, kSavePath, "Qa0a"));
    EXPECT_EQ(fs::status(kSavePath).permissions(), c.want);
    EXPECT_EQ(file_bytes(kSavePath), "Qa0a");
  }
  ::umask(player_umask);
}

TEST_F(PosixFiles, PagesThatAreNoRegularFilesShowNothingAndNeverBlock) {
  struct Case {
    const char* name;
    void (*make)(const char* path);
  } cases[] = {
      {"FIFO", [](const char* path) { ASSERT_EQ(::mkfifo(path, 0644), 0); }},
      {"link to /dev/zero", [](const char* path) { fs::create_symlink("/dev/zero", path); }},
      {"folder", [](const char* path) { fs::create_directory(path); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all("strings");
    fs::create_directory("strings");
    c.make("strings/notice1.vqz");
    EXPECT_EQ(notice_in(1), "");
  }
}

TEST_F(PosixFiles, APageThatIsALinkToAFileIsRead) {
  write_file("pages/one.vqz", "heading\r\nbody");
  fs::create_directory("strings");
  fs::create_symlink("../pages/one.vqz", "strings/notice1.vqz");
  EXPECT_EQ(notice_in(1), "heading\nbody\n");
}

// The lowest free descriptor: the same before and after a call that leaves
// no file open.
int next_free_fd() {
  int fd = ::open("/dev/null", O_RDONLY);
  ::close(fd);
  return fd;
}

// A page or save read leaves no file open: a long session reads them again
// and again, and would run out of files for its saves.
TEST_F(PosixFiles, ReadRegularFileStopsAtTheLimitAndLeavesNoFileOpen) {
  write_file("big", std::string(5000, 'x'));
  fs::create_directory("folder");
  int free_fd = next_free_fd();
  EXPECT_EQ(read_regular_file("big", 4096), std::string(4096, 'x'));
  EXPECT_EQ(read_regular_file("big", 1 << 20), std::string(5000, 'x'));
  EXPECT_EQ(read_regular_file("missing", 10), std::nullopt);
  EXPECT_EQ(read_regular_file("folder", 10), std::nullopt);
  EXPECT_EQ(next_free_fd(), free_fd);
}

#ifdef __linux__
// Files whose size the system gives as 0 are read to their end all the
// same, and one that fails at its first read is no file at all.
TEST_F(PosixFiles, ReadRegularFileReadsPastTheSizeItWasToldAndFailsOnAReadError) {
  int free_fd = next_free_fd();
  ASSERT_EQ(fs::file_size("/proc/self/cmdline"), 0u);
  std::string args = file_bytes("/proc/self/cmdline");
  ASSERT_GT(args.size(), 3u);
  EXPECT_EQ(read_regular_file("/proc/self/cmdline", 1 << 20), args);
  EXPECT_EQ(read_regular_file("/proc/self/cmdline", 3), args.substr(0, 3));
  // Address 0 of the process's own memory: the read answers EIO.
  EXPECT_EQ(read_regular_file("/proc/self/mem", 10), std::nullopt);
  EXPECT_EQ(next_free_fd(), free_fd);
}

TEST_F(PosixFiles, TheCommandLineIsTheArgumentsAfterTheProgramsName) {
  char name[] = "vqz", record[] = "--record", file[] = "a b.vqzr";
  char* argv[] = {name, record, file, nullptr};
  EXPECT_EQ(command_line(3, argv), (std::vector<std::string>{"--record", "a b.vqzr"}));
  EXPECT_EQ(command_line(1, argv), std::vector<std::string>{});
}

TEST_F(PosixFiles, ExecutableFolderIsTheFolderOfTheRunningProgram) {
  std::string folder = executable_folder();
  ASSERT_FALSE(folder.empty());
  EXPECT_EQ(folder.front(), '/');
  EXPECT_NE(folder.back(), '/');
  EXPECT_TRUE(fs::equivalent(folder + "/vqz_tests", "/proc/self/exe"));
}
#endif  // __linux__

TEST_F(PosixFiles, CtrlCDuringTheDownloadStopsCurlAtOnce) {
  // A curl that would hang for a minute, on the path ahead of the real one.
  fs::create_directory("bin");
  write_file("bin/curl", "#!/bin/sh\necho $$ > curl.pid\nexec sleep 60\n");
  fs::permissions("bin/curl", fs::perms::owner_all);
  const char* old_path = std::getenv("PATH");
  std::string saved = old_path ? old_path : "";
  testing::set_env("PATH", (fs::current_path() / "bin").string().append(":").append(saved).c_str());
  int waits = 0;
  pid_t curl = 0;
  try {
    // The console's short waits; Ctrl+C comes once curl is running.
    download("http://127.0.0.1:9/vqz/data.txt", "data.txt", [&] {
      ++waits;
      std::string pid = file_bytes("curl.pid");
      if (!pid.empty() && pid.back() == '\n') {
        curl = std::atoi(pid.c_str());
        throw ProgramExit{130};
      }
    });
    ADD_FAILURE() << "the download ended by itself";
  } catch (const ProgramExit& end) {
    EXPECT_EQ(end.status, 130);
  }
  testing::set_env("PATH", saved.c_str());
  EXPECT_GT(waits, 0);
  ASSERT_GT(curl, 0);
  // Stopped and reaped: no such process any more.
  EXPECT_EQ(::kill(curl, 0), -1);
  EXPECT_EQ(errno, ESRCH);
}

#ifdef __APPLE__
constexpr char kOpener[] = "open";
#else
constexpr char kOpener[] = "xdg-open";
#endif

class SystemHelpers : public testing::GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    old_path_ = std::getenv("PATH") ? std::getenv("PATH") : "";
    std::filesystem::create_directory("bin");
    testing::set_env("PATH", (std::filesystem::current_path() / "bin").c_str());
  }
  void TearDown() override {
    testing::set_env("PATH", old_path_.c_str());
    GameTest::TearDown();
  }
  // A program on PATH, the only one there: its script names the others by
  // their full paths.
  static void fake_program(const std::string& name, const std::string& script) {
    write_file("bin/" + name, "#!/bin/sh\n" + script);
    ::chmod(("bin/" + name).c_str(), 0755);
  }

 private:
  std::string old_path_;
};

TEST_F(SystemHelpers, DownloadRunsCurlBoundedInTimeIntoTheFile) {
  // The fake curl prints its arguments: they reach the file as they are,
  // with no shell to split or expand them.
  fake_program("curl", "for a in \"$@\"; do printf '[%s]' \"$a\"; done\n");
  write_file("data.txt", "old contents");
  download("https://example.org/a b;$(x)", "data.txt", [] {});
  EXPECT_EQ(file_bytes("data.txt"),
            "[-s][--connect-timeout][3][--max-time][10][https://example.org/a b;$(x)]");
  // A file made for it is as any new file (0644 less the umask).
  const mode_t player_umask = ::umask(022);
  download("https://example.org/vqz/data.txt", "new.txt", [] {});
  ::umask(player_umask);
  EXPECT_EQ(std::filesystem::status("new.txt").permissions(),
            std::filesystem::perms::owner_read | std::filesystem::perms::owner_write |
                std::filesystem::perms::group_read | std::filesystem::perms::others_read);
}

#ifdef __linux__
// Has every new process of this one refused (EAGAIN, as at the player's
// process limit): fork, vfork and clone, for this process and its threads.
bool refuse_new_processes() {
  sock_filter filter[] = {
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_clone, 4, 0),
#ifdef __NR_clone3
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_clone3, 3, 0),
#else
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_clone, 3, 0),
#endif
#ifdef __NR_fork
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_fork, 2, 0),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_vfork, 1, 0),
#else
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_clone, 2, 0),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_clone, 1, 0),
#endif
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | EAGAIN),
  };
  sock_fprog program{static_cast<unsigned short>(std::size(filter)), filter};
  return ::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 &&
         ::prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) == 0;
}
#endif  // __linux__

// Whether every child process of the test has been waited for: none is
// left running or as a zombie.
bool no_child_left() {
  int status;
  return ::waitpid(-1, &status, WNOHANG) == -1 && errno == ECHILD;
}

// A curl that takes its time: the download returns once it has finished,
// with what it wrote, calling the console's wait meanwhile, and reaps it.
TEST_F(SystemHelpers, DownloadWaitsForCurlAndReapsIt) {
  fake_program("curl", "/bin/sleep 0.1\nprintf '3\\n'\n");
  int waits = 0;
  download("https://example.org/vqz/data.txt", "data.txt", [&] {
    ++waits;
    ::usleep(1000);
  });
  EXPECT_EQ(file_bytes("data.txt"), "3\n");
  EXPECT_GT(waits, 0);
  EXPECT_TRUE(no_child_left());
}

TEST_F(SystemHelpers, VersionAnswerIsTheFirstLineOfTheDownloadedFile) {
  // The real world downloads into ./data.txt, as the game always did, and
  // answers with its first line.
  struct Case {
    std::string printed;  // by the fake curl, printf's format
    std::string file;
    std::string answer;
  };
  const Case cases[] = {
      {"3", "3", "3"},      {"3\\r\\nmore", "3\r\nmore", "3\r"},
      {"3\\n", "3\n", "3"}, {"\\n3", "\n3", ""},
      {"", "", ""},
  };
  std::unique_ptr<World> real = make_world();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    fake_program("curl", "printf '" + c.printed + "'\n");
    EXPECT_EQ(real->version_answer("https://example.org/vqz/data.txt", [] {}), c.answer);
    EXPECT_EQ(file_bytes("data.txt"), c.file);
  }
}

// Emptied and let go: each version check leaves no file open behind it.
TEST_F(SystemHelpers, DownloadWithoutCurlLeavesAnEmptyFile) {
  write_file("data.txt", "3\n");
  int free_fd = next_free_fd();
  download("https://example.org/vqz/data.txt", "data.txt", [] {});  // no curl on PATH
  EXPECT_EQ(file_bytes("data.txt"), "");
  EXPECT_EQ(next_free_fd(), free_fd);
}

#ifdef __linux__
// No process can be started (the player's limit reached): the page is not
// said to be open, the download leaves its file empty, and neither waits.
// Played in a child process whose system refuses every new process.
TEST_F(SystemHelpers, NoProcessToStartIsReportedAndNothingWaits) {
  fake_program(kOpener, "exit 0\n");
  fake_program("curl", "printf 3\n");
  write_file("data.txt", "3\n");
  pid_t game = ::fork();
  ASSERT_GE(game, 0);
  if (game == 0) {
    ::alarm(10);  // a game that waits for ever ends here
    if (!refuse_new_processes()) ::_exit(9);
    int wrong = 0;
    if (open_in_browser("https://example.org/vqz/down.html", [] {})) wrong |= 1;
    download("https://example.org/vqz/data.txt", "data.txt", [] {});
    if (file_bytes("data.txt") != "") wrong |= 2;
    ::_exit(wrong);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(game, &status, 0), game);
  ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
  // 1: the page said open; 2: the download's file not emptied; 9: the
  // system would not refuse.
  EXPECT_EQ(WEXITSTATUS(status), 0);
}
#endif  // __linux__

TEST_F(SystemHelpers, PageOpenerStartsTheBrowserAndDoesNotWaitForIt) {
  // The fake browser reports the address on a pipe, then stays open: the
  // opener must have returned long before it ends.
  ASSERT_EQ(::mkfifo("seen", 0600), 0);
  fake_program(kOpener, "printf '%s' \"$1\" > seen\n/bin/sleep 20\n");
  auto start = std::chrono::steady_clock::now();
  const std::string url = "https://example.org/vqz/down.html";
  EXPECT_TRUE(open_in_browser(url, [] {}));
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
  // Opened for reading and writing, so it neither blocks nor sees an end
  // before the fake browser has written.
  int fd = ::open("seen", O_RDWR);
  ASSERT_GE(fd, 0);
  pollfd p{fd, POLLIN, 0};
  std::string got;
  char buf[256];
  while (got.size() < url.size() && ::poll(&p, 1, 10000) > 0) {
    ssize_t n = ::read(fd, buf, sizeof buf);
    if (n <= 0) break;
    got.append(buf, static_cast<std::size_t>(n));
  }
  ::close(fd);
  EXPECT_EQ(got, url);
  // The browser belongs to the player now; the game keeps no process of it.
  EXPECT_TRUE(no_child_left());
}

// The helpers stay off the game's terminal: the keys typed meanwhile are
// left for the game, and what the helpers print never reaches its screen.
TEST_F(SystemHelpers, HelpersNeitherReadKeysNorWriteOnTheScreen) {
  fake_program("curl", "/bin/cat\necho curl says >&2\n");
  fake_program(kOpener, "/bin/cat > seen\necho opener says\necho opener warns >&2\n");
  // The game's input, output and error as files the test can look at.
  write_file("keys", "wasd");
  int saved[3];
  for (int fd = 0; fd < 3; ++fd) {
    saved[fd] = ::dup(fd);
    int file =
        fd == 0 ? ::open("keys", O_RDONLY) : ::open("screen", O_WRONLY | O_CREAT | O_APPEND, 0644);
    ASSERT_GE(file, 0);
    ::dup2(file, fd);
    ::close(file);
  }
  download("https://example.org/vqz/data.txt", "data.txt", [] {});
  bool opened = open_in_browser("https://example.org/vqz/down.html", [] {});
  char keys[8] = {};
  ssize_t left = ::read(0, keys, sizeof keys);
  for (int fd = 0; fd < 3; ++fd) {
    ::dup2(saved[fd], fd);
    ::close(saved[fd]);
  }
  EXPECT_TRUE(opened);
  EXPECT_EQ(std::string(keys, std::max<ssize_t>(left, 0)), "wasd");
  EXPECT_EQ(file_bytes("data.txt"), "");
  EXPECT_EQ(file_bytes("seen"), "");
  EXPECT_EQ(file_bytes("screen"), "");
}

TEST_F(SystemHelpers, PageOpenerWithoutAnOpenerDoesNothing) {
  // None on PATH: reported, and no process is left behind.
  EXPECT_FALSE(open_in_browser("https://example.org/vqz/down.html", [] {}));
  EXPECT_TRUE(no_child_left());
}

// Ctrl+C while the page opener has not given its verdict: the game ends at
// once, its helper process with it. The helper is held stopped here, where
// waiting for it would never end.
TEST_F(SystemHelpers, CtrlCDuringThePageOpenerEndsItsHelperAtOnce) {
  fake_program(kOpener, "echo $PPID > helper.pid\nexec /bin/sleep 20\n");
  std::atomic<pid_t> helper = 0;
  auto opened = std::async(std::launch::async, [&] {
    open_in_browser("https://example.org/vqz/down.html", [&] {
      std::string pid = file_bytes("helper.pid");
      if (pid.empty() || pid.back() != '\n') return;
      helper = std::atoi(pid.c_str());
      ::kill(helper.load(), SIGSTOP);
      throw ProgramExit{130};
    });
  });
  if (opened.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
    ADD_FAILURE() << "the game waited for its stopped helper";
    ::kill(helper.load(), SIGCONT);
  }
  EXPECT_THROW(opened.get(), ProgramExit);
  EXPECT_TRUE(no_child_left());
}

#ifdef __linux__
// A signal set of /proc's status lines ("SigBlk", "SigIgn", "SigCgt") as a
// fake program copied them into `file`; ~0 when the line is not there.
std::uint64_t signal_set(const std::string& lines, const std::string& name) {
  std::size_t at = lines.find(name + ":\t");
  if (at == std::string::npos) return ~std::uint64_t{0};
  return std::strtoull(lines.c_str() + at + name.size() + 2, nullptr, 16);
}

constexpr std::uint64_t bit(int sig) { return std::uint64_t{1} << (sig - 1); }

// The signals this thread holds back now.
std::uint64_t held_signals() {
  sigset_t mask;
  pthread_sigmask(SIG_SETMASK, nullptr, &mask);
  std::uint64_t held = 0;
  for (int sig = 1; sig < 64; ++sig)
    if (sigismember(&mask, sig) == 1) held |= bit(sig);
  return held;
}

// The signals as the game may have them when it starts a program: some
// ignored (by itself, or as it was started), some handled its way, some
// held back for a moment. Put back as they were at the end.
class GameSignals {
 public:
  GameSignals() {
    sigset_t held;
    sigemptyset(&held);
    for (int sig : {SIGINT, SIGTERM, SIGWINCH, SIGUSR1}) sigaddset(&held, sig);
    pthread_sigmask(SIG_BLOCK, &held, &mask_);
    held_ = held_signals();
  }
  ~GameSignals() {
    // Last set first: a signal set twice gets back what it had at the start.
    for (auto undo = saved_.rbegin(); undo != saved_.rend(); ++undo)
      sigaction(undo->first, &undo->second, nullptr);
    pthread_sigmask(SIG_SETMASK, &mask_, nullptr);
  }
  GameSignals(const GameSignals&) = delete;
  GameSignals& operator=(const GameSignals&) = delete;

  // The signals held back while it is in place.
  std::uint64_t held() const { return held_; }

  void set(std::initializer_list<int> sigs, void (*handler)(int)) {
    for (int sig : sigs) {
      struct sigaction sa {
      }, old{};
      sa.sa_handler = handler;
      sigemptyset(&sa.sa_mask);
      sigaction(sig, &sa, &old);
      saved_.emplace_back(sig, old);
    }
  }

 private:
  sigset_t mask_;
  std::uint64_t held_;
  std::vector<std::pair<int, struct sigaction>> saved_;
};

void handled_the_games_way(int) {}

constexpr std::initializer_list<int> kGameSignals = {SIGINT,  SIGTERM,  SIGHUP,  SIGQUIT, SIGTSTP,
                                                     SIGCONT, SIGWINCH, SIGPIPE, SIGXFSZ};

TEST_F(SystemHelpers, ProgramsStartWithTheSignalsAsAnyProgramDoes) {
  GameSignals game;
  // curl: none of the signals the game ignores is ignored, none held back.
  game.set(kGameSignals, SIG_IGN);
  fake_program("curl", "exec /bin/grep -E '^Sig(Blk|Ign|Cgt)' /proc/self/status\n");
  download("https://example.org/vqz/data.txt", "data.txt", [] {});
  std::string curl = file_bytes("data.txt");
  EXPECT_EQ(signal_set(curl, "SigBlk"), 0u) << curl;
  for (int sig : kGameSignals) EXPECT_EQ(signal_set(curl, "SigIgn") & bit(sig), 0u) << sig;

  // The page opener and the helper that waits for it: neither runs a
  // handler of the game's, nor has a signal held back.
  game.set({SIGINT, SIGTERM, SIGHUP, SIGTSTP, SIGCONT, SIGWINCH}, handled_the_games_way);
  fake_program(kOpener,
               "/bin/grep -E '^Sig(Blk|Ign|Cgt)' /proc/$PPID/status > helper\n"
               "exec /bin/grep -E '^Sig(Blk|Ign|Cgt)' /proc/self/status > opener\n");
  EXPECT_TRUE(open_in_browser("https://example.org/vqz/down.html", [] {}));
  // (The C library keeps a signal or two of its own, grep one of its.)
  std::uint64_t handled = 0;
  for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGTSTP, SIGCONT, SIGWINCH}) handled |= bit(sig);
  for (const char* who : {"helper", "opener"}) {
    SCOPED_TRACE(who);
    std::string lines = file_bytes(who);
    EXPECT_EQ(signal_set(lines, "SigBlk"), 0u) << lines;
    EXPECT_EQ(signal_set(lines, "SigCgt") & handled, 0u) << lines;
  }
  EXPECT_EQ(signal_set(file_bytes("opener"), "SigIgn") & bit(SIGPIPE), 0u);
  // What the game ignores, its helper ignores too (nohup's SIGHUP, say).
  const std::uint64_t ignored = bit(SIGQUIT) | bit(SIGPIPE) | bit(SIGXFSZ);
  EXPECT_EQ(signal_set(file_bytes("helper"), "SigIgn") & ignored, ignored);
  // And the game's own signals are held back as they were.
  EXPECT_EQ(held_signals(), game.held());
  EXPECT_TRUE(no_child_left());
}

// A descriptor the game holds without closing it on exec (one it was
// started with, say) stays the game's: the programs get the three of
// their standard streams and nothing more.
TEST_F(SystemHelpers, ProgramsGetNoDescriptorButTheirStandardOnes) {
  int kept = ::open("/dev/null", O_RDONLY);
  ASSERT_GE(kept, 3);
  fake_program("curl", "exec /bin/ls /proc/self/fd\n");
  fake_program(kOpener, "exec /bin/ls /proc/self/fd > opener\n");
  download("https://example.org/vqz/data.txt", "data.txt", [] {});
  EXPECT_TRUE(open_in_browser("https://example.org/vqz/down.html", [] {}));
  ::close(kept);
  // 3: ls's own, the folder it lists.
  EXPECT_EQ(file_bytes("data.txt"), "0\n1\n2\n3\n");
  EXPECT_EQ(file_bytes("opener"), "0\n1\n2\n3\n");
}
#endif  // __linux__

// A game started with SIGCHLD ignored (it is inherited) still sees its
// programs end: the page opener's verdict is the opener's, and no child
// is left. Played in a child process, as the setting is the process's.
TEST_F(SystemHelpers, ProgramsAreWaitedForWhereSigchldWasIgnored) {
  pid_t game = ::fork();
  ASSERT_GE(game, 0);
  if (game == 0) {
    ::alarm(10);  // a game that waits for ever ends here
    ::signal(SIGCHLD, SIG_IGN);
    int wrong = 0;
    fake_program("curl", "printf 3\n");
    download("https://example.org/vqz/data.txt", "data.txt", [] {});
    if (file_bytes("data.txt") != "3") wrong |= 4;
    fake_program(kOpener, "exit 0\n");
    if (!open_in_browser("https://example.org/vqz/down.html", [] {})) wrong |= 1;
    fake_program(kOpener, "exit 3\n");
    if (open_in_browser("https://example.org/vqz/down.html", [] {})) wrong |= 2;
    if (!no_child_left()) wrong |= 8;
    ::_exit(wrong);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(game, &status, 0), game);
  ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
  // 1: an opener that opened reported failed; 2: a failed one reported
  // opened; 4: the download lost; 8: a child left.
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

// Key G where no browser can be opened: the page's address under the menu
// in grey for a second, then the menu as before.
TEST_F(SystemHelpers, KeyGWithoutABrowserShowsTheAddressForASecond) {
  struct Case {
    const char* name;
    const char* script;  // the opener on PATH; none if null
  };
  const Case cases[] = {
      {"an opener that fails", "exit 3\n"},  // xdg-open's "no tool for it"
      {"an opener ended by a signal", "kill -KILL $$\n"},
      {"an opener that fails after a moment", "/bin/sleep 0.3\nexit 3\n"},
      {"no opener at all", nullptr},
  };
  testing::set_env("VQZ_ENDPOINT", "https://example.org/game");
  std::unique_ptr<World> real = make_world();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove("bin/" + std::string(kOpener));
    if (c.script) fake_program(kOpener, c.script);
    ScriptedConsole game;
    game.press({"G", "X"});
    menu_pass(game, *real);
    EXPECT_TRUE(game.screen().ends_with(
        "当前版本:v1.0.0-pre2 \n无法打开浏览器,请访问:https://example.org/game/vqz/down.html\n"))
        << game.screen();
    EXPECT_EQ(testing::color_on_screen(game, "无法打开浏览器"), kGrey);
    EXPECT_EQ(game.sleeps().back(), 1000);
    EXPECT_EQ(game.color(), kPlain);
    menu_pass(game, *real);  // X: the menu again, without the line
    EXPECT_TRUE(game.screen().ends_with("当前版本:v1.0.0-pre2 \n")) << game.screen();
  }
  testing::set_env("VQZ_ENDPOINT", nullptr);
}

}  // namespace
}  // namespace vqz
