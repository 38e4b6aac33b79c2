#include "screens/shop.h"

#include <string>

#include "game/state.h"
#include "ui/ops.h"

namespace vqz {

namespace {

constexpr int kGunPrice = 60;

// The title line of an item: bright cyan once owned, grey before.
void title(Console& con, bool owned, std::string_view text) {
  line(con, owned ? kBrightCyan : kGrey, text);
}

void draw(Console& con) {
  cls(con, Layout::kFixed);
  logo(con);
  line(con, kBrightBlue, "喵呜的良心商店-童叟无欺");
  colorclear(con);
  con.write("温馨提示:喵呜的商店绝对");
  con.set_color(kBrightMagenta);
  con.write("非常非常良心且便宜");
  colorclear(con);
  con.write(",不骗人\nps:你购买的商品只有在标注的适用关卡中才能使用!");
  con.end_line();
  line(con, kYellow, "剩余金币:" + std::to_string(coin));
  con.end_line();

  title(con, shop[0] != 0, "商品1:[能量弹枪]");
  colorclear(con);
  con.write("能力值:");
  line(con, kRed, "C");
  colorclear(con);
  con.write(
      "描述:新手必备远程武器,价格便宜,子弹还能化为能量体穿墙攻击,买到就是赚到!\n"
      "使用方法:按下Ctrl+想要发射子弹的方向(如Ctrl+W,Ctrl+D)即可直接击中对应方向的敌人\n"
      "射程:");
  line(con, kRed, "很近(2格)");
  colorclear(con);
  con.write("价格:");
  line(con, kBrightGreen, "60金币");
  colorclear(con);
  con.write("适用关卡:1-5,1-7");
  con.end_line();
  con.end_line();

  title(con, shop[1] != 0, "商品2:[能量护盾]");
  colorclear(con);
  con.write("能力值:");
  line(con, kYellow, "B");
  colorclear(con);
  con.write("描述:新手必备的防御器具,让你进可攻,退可守!");
  con.end_line();
  // The shield's price label stays in the plain colour the line before left.
  con.write("价格:");
  line(con, kBrightGreen, "60金币");
  colorclear(con);
  con.write("适用关卡:暂无");
  con.end_line();
  con.end_line();
}

}  // namespace

void shop_list(Console& con) {
  for (;;) {
    draw(con);
    pause(con);
    if (con.key_down('1')) {
      if (coin >= kGunPrice && shop[0] == 0) {
        line(con, kBrightGreen, "你成功买下了商品[能量弹枪]!");
        coin -= kGunPrice;
        shop[0] = 1;
      } else if (coin >= kGunPrice) {
        line(con, kRed, "你已经购买过这件商品了");
      } else {
        line(con, kRed, "金币不足,购买失败!");
      }
    } else if (con.key_down('2')) {
      // The shield is on show only: it never sells, whatever the balance.
      line(con, kRed, "金币不足,购买失败!");
    } else {
      return;
    }
    // The message stays under the page for a second; its colour is left
    // for the next page's logo to replace.
    con.sleep_ms(1000);
  }
}

}  // namespace vqz
