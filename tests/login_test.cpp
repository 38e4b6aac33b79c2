#include "shell/login.h"

#include <cstdlib>

#include "game/files.h"
#include "game/savecode.h"
#include "support.h"

namespace vqz {
namespace {

class Login : public testing::GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    testing::set_env("VQZ_ENDPOINT", nullptr);
  }
  // Runs the login; the exit status if it ended the program, else -1.
  int login(std::string_view typed) {
    con.type(typed);
    try {
      read(con, world);
    } catch (const ProgramExit& end) {
      return end.status;
    }
    return -1;
  }
};

TEST_F(Login, FreshCodeGoesStraightToTheNetworkQuestion) {
  coin = 90;
  ac[1] = shop[0] = cs[1] = 1;
  EXPECT_EQ(login(fresh_code() + "\n0"), -1);
  EXPECT_EQ(coin, 0);
  EXPECT_EQ(cs[1], 0);
  EXPECT_EQ(ac[0] + ac[1] + ac[2] + shop[0] + shop[1], 0);
  EXPECT_EQ(ly, 0);
  EXPECT_TRUE(con.sleeps().empty());

  std::vector<std::string> shown = con.screens();
  ASSERT_EQ(shown.size(), 4u);  // the login, the loading line, then a clear
  EXPECT_EQ(shown[1],
            "新·啾啾迷阵记\n当前版本:v1.0.0-pre2\n离线登录\n请输入读档码(./file/userdata.txt)\n"
            "初始存档码:" +
                fresh_code() + "\n" + fresh_code() + "\n是否允许游戏访问您的网络?(0否/1是)\n0\n");
  EXPECT_EQ(shown[2], "资源加载中,请稍候...\n");
  EXPECT_EQ(shown[3], "");
  EXPECT_EQ(con.color_of("离线登录"), kGrey);
  EXPECT_EQ(con.color_of("请输入读档码"), kBrightGreen);
  EXPECT_EQ(con.color_of("初始存档码:"), kBrightBlue);
  EXPECT_EQ(con.color_of("是否允许"), kBrightGreen);
  EXPECT_EQ(con.color_of("资源加载中"), kBrightGreen);
  EXPECT_EQ(con.color(), kBrightGreen);  // the next screen sets its own colours
  EXPECT_TRUE(world.asked.empty());
}

TEST_F(Login, DecodesEveryPositionAndIgnoresTheRest) {
  std::string code = std::string(1, C_O_I_N[12]) + "e53xyz";
  EXPECT_EQ(login(code + "\n0"), -1);
  EXPECT_EQ(coin, 120);
  EXPECT_EQ(cs[1], 5);
  EXPECT_EQ(std::to_array(ac), (std::array<int, 3>{1, 0, 1}));
  EXPECT_EQ(std::to_array(shop), (std::array<int, 2>{1, 1}));
}

TEST_F(Login, CodeAndAnswerOnOneLine) {
  EXPECT_EQ(login("  Qc00 1 rest"), -1);
  EXPECT_EQ(cs[1], 3);
  EXPECT_EQ(ly, 1);
  EXPECT_EQ(world.asked, std::vector<std::string>{endpoint() + "/vqz/data.txt"});
  // The question is shown, but nothing more was read.
  EXPECT_NE(con.transcript().find("是否允许游戏访问您的网络?(0否/1是)\n资源加载中"),
            std::string::npos);
}

TEST_F(Login, OnlyAnAnswerOfOneProbes) {
  for (std::string answer : {"0", "2", "yes", "-1", "99999999999"}) {
    EXPECT_EQ(login("Q000 " + answer), -1);
    EXPECT_TRUE(world.asked.empty()) << answer;
  }
  EXPECT_EQ(login("Q000 1"), -1);
  EXPECT_EQ(world.asked.size(), 1u);
}

TEST_F(Login, TheDownloadIsWaitedForInShortSleepsOfTheConsole) {
  // Each a sleep of the console, which sees Ctrl+C: the game ends during a
  // slow download, not when it gives up.
  world.busy_waits = 3;
  EXPECT_EQ(login("Q000 1"), -1);
  EXPECT_EQ(con.sleeps(), (std::vector<std::int64_t>{20, 20, 20}));
}

TEST_F(Login, VersionAnswerAnnouncingANewerVersion) {
  // The answer is the version file's first line (the real world's cut is
  // tested with the download, in files_posix_test).
  struct Case {
    std::string answer;
    int news;
  };
  const Case cases[] = {{"3", 1}, {"3\r", 1}, {"3 ", 0}, {"03", 0}, {"", 0}, {"4", 0}, {"\r", 0}};
  for (const Case& c : cases) {
    news = 0;
    world.answer = c.answer;
    EXPECT_EQ(login("Q000 1"), -1);
    EXPECT_EQ(news, c.news) << c.answer;
  }
  // A later failed probe or a refused one never lowers it.
  world.answer = "";
  EXPECT_EQ(login("Q000 1"), -1);
  EXPECT_EQ(login("Q000 0"), -1);
  EXPECT_EQ(news, 0);
  news = 1;
  EXPECT_EQ(login("Q000 1"), -1);
  EXPECT_EQ(news, 1);
}

TEST_F(Login, EndpointFromTheEnvironmentOnlyWhenPlainWeb) {
  struct Case {
    const char* env;
    std::string used;
  };
  const std::string built = endpoint();
  const Case cases[] = {
      {"http://127.0.0.1:8080", "http://127.0.0.1:8080"},
      {"https://example.org/game", "https://example.org/game"},
      {"file:///etc/passwd", built},
      {"https://x.org; rm -rf ~", built},
      {"https://x.org/\x1b[2J", built},
      {"-o/tmp/x https://x.org", built},
  };
  for (const Case& c : cases) {
    testing::set_env("VQZ_ENDPOINT", c.env);
    EXPECT_EQ(endpoint(), c.used) << c.env;
  }
}

TEST_F(Login, InvalidFlagsThenInvalidProgressEndTheProgram) {
  EXPECT_EQ(login("Qxx# 0"), 1);
  EXPECT_EQ(con.screen().substr(con.screen().find("Qxx# 0\n")),
            "Qxx# 0\n"
            "读入数据错误,请检查你的输入\n"
            "读入数据错误,请检查你的输入\n"
            "读入存档码错误,代码:0x01\n");
  EXPECT_EQ(con.color_of("读入存档码错误"), kBrightRed);
  EXPECT_EQ(con.sleeps(), (std::vector<std::int64_t>{1000, 1000, 1000}));
  EXPECT_EQ(con.color(), kPlain);
  EXPECT_EQ(con.transcript().find("是否允许"), std::string::npos);
}

TEST_F(Login, ShortCodes) {
  // Missing third and fourth characters count as invalid flags.
  EXPECT_EQ(login("Qa 0"), -1);
  EXPECT_EQ(cs[1], 1);
  EXPECT_EQ(con.sleeps().size(), 2u);
  // A missing second character is a rejected code.
  EXPECT_EQ(login("Q 0"), 1);
}

// A control character typed inside the code (Ctrl+A, Backspace as DEL, NUL)
// is a character that no alphabet holds, in its own place: the characters
// after it keep theirs. From "Hf71" (240 coins, six levels, all
// achievements, the gun), one byte at each position. Esc is no such
// character: it clears what was typed before it.
TEST_F(Login, AControlCharacterInTheCodeKeepsItsPlace) {
  struct Case {
    std::string typed;
    int status;         // -1: the login went on
    std::string saved;  // the code of the state it decoded
    int error_lines;    // "读入数据错误" lines
  };
  const Case cases[] = {
      {"\x01"
       "f71",
       -1, "Qf71", 0},
      {"\x7f"
       "f71",
       -1, "Qf71", 0},
      {"zz\x1b"
       "Hf71",
       -1, "Hf71", 0},
      {"H\x01"
       "71",
       1, "", 0},
      {std::string("H\0"
                   "71",
                   4),
       1, "", 0},
      {"Hf\x01"
       "1",
       -1, "Hf01", 1},
      {"Hf\x1b"
       "1",
       1, "", 2},  // "1": no third and fourth, and no second
      {"Hf7\x01", -1, "Hf70", 1},
      {"Hf7\x7f", -1, "Hf70", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.typed));
    reset_state();
    con = ScriptedConsole();
    EXPECT_EQ(login(c.typed + " 0"), c.status);
    if (c.status == -1) {
      EXPECT_EQ(out(coin, cs[1], ac, shop), c.saved);
    }
    std::string shown = con.transcript();
    int errors = 0;
    for (std::size_t at = 0; (at = shown.find("读入数据错误", at)) != std::string::npos; ++at)
      ++errors;
    EXPECT_EQ(errors, c.error_lines);
    // Shown, as the terminal would echo it, as the character it stands for.
    EXPECT_EQ(shown.find_first_of(std::string("\x01\x1b\x7f\0", 4)), std::string::npos);
  }
}

TEST_F(Login, EndOfInputEndsTheProgramWithOneRedLine) {
  EXPECT_EQ(login(" \n\n"), 1);
  EXPECT_EQ(con.color_of("标准输入已结束,游戏退出"), kBrightRed);
  EXPECT_EQ(con.transcript().find("是否允许"), std::string::npos);
  con = ScriptedConsole();
  EXPECT_EQ(login("Q000\n  "), 1);
  EXPECT_NE(con.screen().find("是否允许"), std::string::npos);
  EXPECT_NE(con.screen().find("标准输入已结束,游戏退出\n"), std::string::npos);
}

}  // namespace
}  // namespace vqz
