// The system helpers on POSIX: the version download and the page opener run
// their programs without a shell, found on PATH. Fake programs stand in.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <string>

#include "game/files.h"
#include "support.h"

namespace vqz {
namespace {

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
  download("https://example.org/a b;$(x)", "data.txt");
  EXPECT_EQ(file_bytes("data.txt"),
            "[-s][--connect-timeout][3][--max-time][10][https://example.org/a b;$(x)]");
}

TEST_F(SystemHelpers, DownloadWithoutCurlLeavesAnEmptyFile) {
  write_file("data.txt", "3\n");
  download("https://example.org/vqz/data.txt", "data.txt");  // no curl on PATH
  EXPECT_EQ(file_bytes("data.txt"), "");
}

TEST_F(SystemHelpers, PageOpenerStartsTheBrowserAndDoesNotWaitForIt) {
  // The fake browser reports the address on a pipe, then stays open: the
  // opener must have returned long before it ends.
  ASSERT_EQ(::mkfifo("seen", 0600), 0);
#ifdef __APPLE__
  const char* opener = "open";
#else
  const char* opener = "xdg-open";
#endif
  fake_program(opener, "printf '%s' \"$1\" > seen\nsleep 20\n");
  auto start = std::chrono::steady_clock::now();
  const std::string url = "https://example.org/vqz/down.html";
  open_in_browser(url);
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
}

}  // namespace
}  // namespace vqz
