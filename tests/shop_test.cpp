#include "screens/shop.h"

#include <algorithm>

#include "support.h"
#include "ui/ops.h"

namespace vqz {
namespace {

using Shop = testing::GameTest;

TEST_F(Shop, PageShowsBothItemsInTheirColours) {
  coin = 30;
  con.press({"X"});
  shop_list(con);

  EXPECT_EQ(con.screen(),
            "新·啾啾迷阵记\n"
            "喵呜的良心商店-童叟无欺\n"
            "温馨提示:喵呜的商店绝对非常非常良心且便宜,不骗人\n"
            "ps:你购买的商品只有在标注的适用关卡中才能使用!\n"
            "剩余金币:30\n\n"
            "商品1:[能量弹枪]\n"
            "能力值:C\n"
            "描述:新手必备远程武器,价格便宜,子弹还能化为能量体穿墙攻击,买到就是赚到!\n"
            "使用方法:按下Ctrl+想要发射子弹的方向(如Ctrl+W,Ctrl+D)即可直接击中对应方向的敌人\n"
            "射程:很近(2格)\n"
            "价格:60金币\n"
            "适用关卡:1-5,1-7\n\n"
            "商品2:[能量护盾]\n"
            "能力值:B\n"
            "描述:新手必备的防御器具,让你进可攻,退可守!\n"
            "价格:60金币\n"
            "适用关卡:暂无\n\n");
  // Every piece in its own colour, from the line under the logo on.
  std::vector<ScriptedConsole::Span> expected = {
      {kBrightBlue, "喵呜的良心商店-童叟无欺\n"},
      {kPlain, "温馨提示:喵呜的商店绝对"},
      {kBrightMagenta, "非常非常良心且便宜"},
      {kPlain, ",不骗人\nps:你购买的商品只有在标注的适用关卡中才能使用!\n"},
      {kYellow, "剩余金币:30\n\n"},
      {kGrey, "商品1:[能量弹枪]\n"},
      {kPlain, "能力值:"},
      {kRed, "C\n"},
      {kPlain,
       "描述:新手必备远程武器,价格便宜,子弹还能化为能量体穿墙攻击,买到就是赚到!\n"
       "使用方法:按下Ctrl+想要发射子弹的方向(如Ctrl+W,Ctrl+D)即可直接击中对应方向的敌人\n"
       "射程:"},
      {kRed, "很近(2格)\n"},
      {kPlain, "价格:"},
      {kBrightGreen, "60金币\n"},
      {kPlain, "适用关卡:1-5,1-7\n\n"},
      {kGrey, "商品2:[能量护盾]\n"},
      {kPlain, "能力值:"},
      {kYellow, "B\n"},
      {kPlain, "描述:新手必备的防御器具,让你进可攻,退可守!\n价格:"},
      {kBrightGreen, "60金币\n"},
      {kPlain, "适用关卡:暂无\n\n"},
  };
  std::vector<ScriptedConsole::Span> spans = con.screen_spans();
  // Skips the logo's spans. If no span starts with this text, the range is empty and the
  // comparison below fails.
  auto first = std::find_if(spans.begin(), spans.end(),
                            [](const auto& span) { return span.text.starts_with("喵呜"); });
  EXPECT_EQ(std::vector<ScriptedConsole::Span>(first, spans.end()), expected);
  // Any other key leaves at once, without a message or a sleep.
  EXPECT_EQ(con.screens().size(), 2u);
  EXPECT_TRUE(con.sleeps().empty());
}

TEST_F(Shop, EachTitleFollowsItsOwnFlag) {
  struct Case {
    int gun, shield;
    int gun_title, shield_title;
  };
  // Neither item owned is covered by the page test above, where both titles are grey.
  for (Case row : {Case{1, 0, kBrightCyan, kGrey}, Case{0, 1, kGrey, kBrightCyan},
                   Case{1, 1, kBrightCyan, kBrightCyan}}) {
    SCOPED_TRACE(std::to_string(row.gun) + std::to_string(row.shield));
    // SetUp runs once per test, not once per row, so the flags of the previous row are cleared
    // here.
    reset_state();
    // Hides the fixture's console, so each row starts with no screens or keys left from the one
    // before.
    ScriptedConsole con;
    shop[0] = row.gun;
    shop[1] = row.shield;
    con.press({"X"});
    shop_list(con);
    EXPECT_EQ(testing::color_on_screen(con, "商品1:[能量弹枪]"), row.gun_title);
    EXPECT_EQ(testing::color_on_screen(con, "商品2:[能量护盾]"), row.shield_title);
  }
}

struct Purchase {
  // Also becomes part of the gtest test name, so it must be unique and hold only letters, digits
  // or underscores.
  const char* name;
  int coins;
  int gun;
  // Keys that are down together in a single wait: "12" is one press of both, not two turns.
  const char* keys;
  const char* message;
  int color;
  int coins_after;
  int gun_after;
};
// Names the case in test listings instead of dumping its bytes.
void PrintTo(const Purchase& p, std::ostream* os) { *os << p.name; }

// The leading :: is needed: inside vqz, plain testing finds the project's own namespace, not
// gtest's.
class Purchases : public Shop, public ::testing::WithParamInterface<Purchase> {};

TEST_P(Purchases, ShowOneMessageForOneSecondAndDrawThePageAgain) {
  const Purchase& p = GetParam();
  coin = p.coins;
  shop[0] = p.gun;
  con.press({p.keys, "X"});
  shop_list(con);

  EXPECT_EQ(coin, p.coins_after);
  EXPECT_EQ(shop[0], p.gun_after);
  // Holds for every row, even those that press 2: no purchase here sets the shield's flag.
  EXPECT_EQ(shop[1], 0);
  std::vector<std::string> shown = con.screens();
  ASSERT_EQ(shown.size(), 3u);  // before the first page, the page with the message, the next page
  EXPECT_TRUE(shown[1].ends_with(std::string("适用关卡:暂无\n\n") + p.message + "\n")) << shown[1];
  EXPECT_EQ(con.color_of(p.message), p.color);
  EXPECT_EQ(con.sleeps(), std::vector<std::int64_t>{1000});
  // The first wait starts at once, the second only after the message's 1000 ms, so the page takes
  // no key while the message shows.
  EXPECT_EQ(con.wait_times(), (std::vector<std::int64_t>{0, 1000}));
  EXPECT_NE(shown[2].find("剩余金币:" + std::to_string(p.coins_after) + "\n"), std::string::npos);
  EXPECT_EQ(testing::color_on_screen(con, "商品1:[能量弹枪]"), p.gun_after ? kBrightCyan : kGrey);
}

constexpr const char* kBought = "你成功买下了商品[能量弹枪]!";
constexpr const char* kOwned = "你已经购买过这件商品了";
constexpr const char* kPoor = "金币不足,购买失败!";

INSTANTIATE_TEST_SUITE_P(
    Shop, Purchases,
    ::testing::Values(Purchase{"GunAt59", 59, 0, "1", kPoor, kRed, 59, 0},
                      Purchase{"GunAt60", 60, 0, "1", kBought, kBrightGreen, 0, 1},
                      Purchase{"GunAt250", 250, 0, "1", kBought, kBrightGreen, 190, 1},
                      Purchase{"GunOwnedAt60", 60, 1, "1", kOwned, kRed, 60, 1},
                      Purchase{"GunOwnedAt50", 50, 1, "1", kPoor, kRed, 50, 1},
                      Purchase{"ShieldAt1000", 1000, 0, "2", kPoor, kRed, 1000, 0},
                      Purchase{"KeysOneAndTwoActAsOne", 60, 0, "[12]", kBought, kBrightGreen, 0,
                               1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Shop, SecondPurchaseOfTheGunIsRefused) {
  // Enough for two guns: after the first, 60 coins remain, so the second is refused for ownership
  // and not for lack of money.
  coin = 120;
  con.press({"1", "1", "Q"});
  shop_list(con);
  EXPECT_EQ(coin, 60);
  EXPECT_EQ(shop[0], 1);
  EXPECT_EQ(con.color_of(kBought), kBrightGreen);
  EXPECT_EQ(con.color_of(kOwned), kRed);
  EXPECT_EQ(con.sleeps(), (std::vector<std::int64_t>{1000, 1000}));
}

}  // namespace
}  // namespace vqz
