#include "screens/settings.h"

#include "game/state.h"
#include "ui/ops.h"

namespace vqz {

namespace {

const char* chosen(int difficulty) { return c[1] == difficulty ? "(已选择)" : ""; }

// Difficulty and the save code again.
void draw_first(Console& con) {
  line(con, kGrey, "控制台(第1页)");
  con.set_color(kBrightGreen);
  con.write("1.简单模式");
  con.write(chosen(kEasy));
  con.set_color(kBrightYellow);
  con.end_line();
  con.write("2.普通模式");
  con.write(chosen(kNormal));
  con.set_color(kBrightRed);
  con.end_line();
  con.write("3.困难模式");
  con.write(chosen(kHard));
  con.set_color(kMagenta);
  con.end_line();
  con.write("4.噩梦模式(未开发)");
  con.end_line();
  line(con, kGrey, "按下对应数字调整难度\n");
  line(con, kBrightMagenta, "温馨提示:如果想重新输入存档码,请按下字符T\n");
  line(con, kBrightBlue, "D->下一页\n单击B返回首页");
  colorclear(con);
}

// Stories and the level select's names.
void draw_second(Console& con) {
  line(con, kGrey, "控制台(第2页)");
  line(con, kBrightGreen, "游戏剧情设置:剧情显示调节(0/1)");
  line(con, kBrightRed, c[2] == 0 ? "目前状态:显示剧情" : "目前状态:不显示剧情");
  line(con, kBrightGreen, "游戏设置:关卡名显示调节(y/n)");
  line(con, kBrightRed, c[3] == 0 ? "目前状态:只显示已通过的关卡" : "目前状态:显示所有关卡");
  con.end_line();
  line(con, kBrightBlue, "A<-上一页\n单击B返回首页");
  colorclear(con);
}

}  // namespace

void ctrl(Console& con, ConsoleWindow& window, World& world, Relogin relogin) {
  // Every opening starts on page 1, wherever the last one was left.
  int page = 1;
  for (;;) {
    cls(con, Layout::kFixed);
    if (page == 1) {
      draw_first(con);
      pause(con);
      // The first key found down acts; the rest are not polled.
      if (con.key_down('1')) {
        c[1] = kEasy;
      } else if (con.key_down('2')) {
        c[1] = kNormal;
      } else if (con.key_down('3')) {
        c[1] = kHard;
      } else if (con.key_down('D')) {
        page = 2;
      } else if (con.key_down('B')) {
        return;
      } else if (con.key_down('T')) {
        // A rejected code ends the program inside the login; an accepted one
        // goes straight back to the main menu.
        relogin(con, world);
        return;
      } else {
        qd(window);
      }
    } else {
      draw_second(con);
      pause(con);
      if (con.key_down('0')) {
        c[2] = 0;
      } else if (con.key_down('1')) {
        c[2] = 1;
      } else if (con.key_down('Y')) {
        c[3] = 1;
      } else if (con.key_down('N')) {
        c[3] = 0;
      } else if (con.key_down('A')) {
        page = 1;
      } else if (con.key_down('B')) {
        return;
      }
    }
  }
}

}  // namespace vqz
