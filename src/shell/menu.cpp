#include "shell/menu.h"

#include <string>

#include "game/random.h"
#include "game/savecode.h"
#include "game/state.h"
#include "game/version.h"
#include "levels/level_select.h"
#include "screens/achievements.h"
#include "screens/notice.h"
#include "screens/settings.h"
#include "screens/shop.h"
#include "shell/login.h"
#include "ui/ops.h"

namespace vqz {

namespace {

// The version line at the menu's foot, a latest version's note after it.
constexpr std::string_view kVersionLine = "当前版本:v1.0.0-pre2 ";
static_assert(names_version(kVersionLine));

void draw(Console& con) {
  cls(con, Layout::kFixed);
  logo(con);
  line(con, kGrey, "请选择想要游玩的章节:");
  if (cs[1] >= kChapterLevels) {
    line(con, kBrightGreen, "第一章节:矩阵探秘(已通关)");
  } else {
    line(con, kBrightRed, "第一章节:矩阵探秘(冒险中)");
  }
  line(con, kGrey, "第二章节:暂未解锁(" + std::to_string(cs[1]) + "/9)");
  line(con, kPlain, "成就列表:按下数字9查看");
  line(con, kYellow, "按字母S进入喵呜的良心商店!");
  con.end_line();
  line(con, kBrightBlue, "想要查看游戏动态?按Ctrl+Z查看公告或按G进入官网!");
  line(con, kBrightYellow, "冷知识:按下Ctrl+E即可进入控制台!");
  line(con, kBrightMagenta,
       "按数字0对游戏进度进行存档\n温馨提示:存档码输错了怎么办?进入控制台进行调整!");
  con.end_line();
  con.set_color(kBrightYellow);
  con.write(kVersionLine);
  if (news == 1) line(con, kBrightRed, "最新版本:v1.0.0-cs1(请前往官网更新)");
  con.end_line();
  colorclear(con);
}

}  // namespace

void menu_pass(Console& con, World& world) {
  draw(con);
  pause(con);
  if (con.key_down('0')) {
    std::string code = out(coin, cs[1], ac, shop);
    if (world.save(code)) {
      line(con, kRed, "./file/userdata.txt修改已生效:" + code);
    } else {
      // The confirmation would be a lie: say so, and show the code, so the
      // player can still carry it to the next login.
      line(con, kBrightRed, "./file/userdata.txt存档失败,请记下存档码:" + code);
    }
    colorclear(con);
    wait(con, 1);
  }
  if (con.key_down('9')) {
    atimet(con);
  }
  if (Ctrl_E(con)) {
    cls(con, Layout::kText);
    ctrl(con, con.window(), world, read);
  }
  if (exit(con)) {
    cls(con, Layout::kText);
    notice(con);
  }
  if (con.key_down('1')) {
    cls(con, Layout::kText);
    ch_case1(con, world);
  }
  if (con.key_down('G')) {
    std::string page = endpoint() + "/vqz/down.html";
    if (!world.open_page(page, [&con] { con.sleep_ms(20); })) {
      // No browser here (none installed, no display): the address, so the
      // player can open it elsewhere.
      line(con, kGrey, "无法打开浏览器,请访问:" + page);
      colorclear(con);
      wait(con, 1);
    }
  }
  if (con.key_down('S')) {
    cls(con, Layout::kText);
    shop_list(con);
  }
}

void run_game(Console& con, World& world) {
  seed_random(world.seed());
  cs[0] = cs[1] = cs[2] = 0;
  read(con, world);
  for (;;) menu_pass(con, world);
}

}  // namespace vqz
