#include "shell/login.h"

#include <cstdlib>
#include <string>

#include "game/savecode.h"
#include "game/state.h"
#include "game/version.h"
#include "ui/ops.h"

namespace vqz {

namespace {

bool plain_web_address(std::string_view url) {
  if (!url.starts_with("http://") && !url.starts_with("https://")) return false;
  for (unsigned char ch : url) {
    if (ch <= ' ' || ch == 0x7f) return false;
  }
  return true;
}

// Ends the program when standard input has run dry: there is no one left to
// answer, and asking again would only spin.
[[noreturn]] void end_of_input(Console& con) {
  line(con, kBrightRed, "标准输入已结束,游戏退出");
  colorclear(con);
  throw ProgramExit{1};
}

// The version line under the logo.
constexpr std::string_view kVersionLine = "当前版本:v1.0.0-pre2";
static_assert(names_version(kVersionLine));

}  // namespace

std::string endpoint() {
  const char* env = std::getenv("VQZ_ENDPOINT");
  if (env && plain_web_address(env)) return env;
  return VQZ_DEFAULT_ENDPOINT;
}

void read(Console& con, World& world) {
  cls(con, Layout::kText);
  logo(con);
  con.write(kVersionLine);
  con.end_line();
  line(con, kGrey, "离线登录");
  line(con, kBrightGreen, "请输入读档码(./file/userdata.txt)");
  line(con, kBrightBlue, "初始存档码:" + fresh_code());
  colorclear(con);

  std::optional<std::string> code = con.read_word();
  if (!code) end_of_input(con);
  // A missing position reads as a character that no alphabet holds.
  auto at = [&](std::size_t i) { return i < code->size() ? (*code)[i] : '\0'; };
  coin = in_coin(*code);
  char_change(at(2), ac, con);
  char_change(at(3), shop, con);
  if (int progress = in_progress_char(at(1)); progress >= 0) {
    cs[1] = progress;
  } else {
    line(con, kBrightRed, "读入存档码错误,代码:0x01");
    wait(con, 1);
    colorclear(con);
    throw ProgramExit{1};
  }

  line(con, kBrightGreen, "是否允许游戏访问您的网络?(0否/1是)");
  colorclear(con);
  std::optional<int> answer = con.read_int();
  if (!answer) end_of_input(con);
  ly = *answer;
  cls(con, Layout::kText);
  line(con, kBrightGreen, "资源加载中,请稍候...");

  if (ly == 1) {
    // The download blocks; show the loading line before it starts.
    con.flush();
    // Waited for in short sleeps of the console, so Ctrl+C ends the game at
    // once rather than when the download gives up.
    std::string answer =
        world.version_answer(endpoint() + "/vqz/data.txt", [&con] { con.sleep_ms(20); });
    // A version file written on Windows ends its line in "\r\n".
    if (answer.ends_with('\r')) answer.pop_back();
    if (answer == "3") news = 1;
  }
  cls(con, Layout::kText);
}

}  // namespace vqz
