// A save under a file-size limit too small for it (ulimit -f): the write
// fails, the save says so as any failed save does, and the game goes on.
// Played in a child process, as the limit and its signal are the process's.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <memory>

#include "game/savecode.h"
#include "game/world.h"
#include "levels/case1.h"
#include "routes.h"
#include "shell/menu.h"
#include "support.h"

namespace vqz {
namespace {

class SaveLimit : public testing::GameTest {
 protected:
  // The real world: its save meets the limit.
  std::unique_ptr<World> real_ = make_world();

  // Runs `play` in a child under a limit of 2 bytes; what it returns is
  // handed back, and a child ended by a signal fails the test.
  template <typename Play>
  std::string under_limit(Play play) {
    int pipe_fds[2];
    if (::pipe(pipe_fds) != 0) return "no pipe";
    pid_t child = ::fork();
    if (child == 0) {
      ::close(pipe_fds[0]);
      rlimit two{2, 2};
      ::setrlimit(RLIMIT_FSIZE, &two);
      std::string seen;
      try {
        seen = play();
      } catch (...) {
        seen = "the game ended";  // not the test's runner: the child ends here
      }
      ssize_t ignored = ::write(pipe_fds[1], seen.data(), seen.size());
      (void)ignored;
      ::_exit(0);
    }
    ::close(pipe_fds[1]);
    std::string seen;
    char buf[4096];
    for (ssize_t n; (n = ::read(pipe_fds[0], buf, sizeof buf)) > 0;)
      seen.append(buf, static_cast<std::size_t>(n));
    ::close(pipe_fds[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
    return seen;
  }

  // The save folder's files, by name.
  static std::string save_folder() {
    std::string names;
    for (const auto& entry : std::filesystem::directory_iterator("file"))
      names += entry.path().filename().string() + " ";
    return names;
  }
};

TEST_F(SaveLimit, KeyZeroShowsTheFailedSaveAndTheMenuGoesOn) {
  std::string seen = under_limit([this] {
    coin = 60;
    con.press({"0", "X"});
    menu_pass(con, *real_);
    std::string after_save = con.screen();
    menu_pass(con, *real_);  // the next pass: the menu again, waiting for X
    return after_save.substr(after_save.rfind("./file")) + save_folder() + "|" +
           std::to_string(con.waits_left());
  });
  EXPECT_EQ(seen, "./file/userdata.txt存档失败,请记下存档码:m000\n|0");
}

TEST_F(SaveLimit, AFirstWinSavesSilentlyAndTheGameGoesOn) {
  std::string seen = under_limit([this] {
    c[1] = 2;
    c[2] = 1;  // no stories
    // Level 1 on normal: to the door, then the kick that wins it; a key
    // after the award, and X at the menu.
    std::vector<std::string> keys;
    for (auto way : {routes::level1::kToDoor, routes::level1::kKick})
      for (char key : way) keys.emplace_back(1, key);
    keys.insert(keys.end(), {" ", "X"});
    con.press(keys);
    case1(con, *real_);
    std::string won = con.screen();
    menu_pass(con, *real_);
    return won.substr(won.rfind('\n', won.size() - 2) + 1) + save_folder() + "|" +
           std::to_string(cs[1]) + "|" + std::to_string(con.waits_left());
  });
  EXPECT_EQ(seen, "恭喜获得:[金币]x10\n|1|0");
}

}  // namespace
}  // namespace vqz
