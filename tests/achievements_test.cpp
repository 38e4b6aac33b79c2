#include "screens/achievements.h"

#include "console/ops.h"
#include "support.h"

namespace vqz {
namespace {

using Achievements = testing::GameTest;

constexpr const char* kTitles[] = {"成就1:[数学天才!]", "成就2:[极限拉扯I]",
                                   "成就3:['钞'能力的力量!]"};
constexpr const char* kUnlocked[] = {
    "获得难度:简单\n获得条件:在第四关内使用电视收听钮哥的发言\n描述:谁教你这么计算的???",
    "获得难度:中等\n获得条件:在第五关触发机制怪并在追逐中成功抵达终点\n描述:都说怪物很厉害,原来不过"
    "如此!",
    "获得难度:中等\n获得条件:通关1-6在商店购买到[能量弹枪]后,回头打败1-5的怪物\n描述:怪物:难道这就"
    "是钞能力的火力吗...",
};
constexpr const char* kLocked[] = {
    "获得难度:简单\n获得条件:-\n描述:-\n该成就暂未解锁,快去冒险模式探险吧!",
    "获得难度:中等\n获得条件:-\n描述:-\n该成就暂未解锁,快去冒险模式探险吧!",
    "获得难度:中等\n获得条件:-\n描述:-\n该成就暂未解锁,快去自行探索吧!",
};

TEST_F(Achievements, EachFlagChoosesColourAndText) {
  // Only a flag equal to 1 unlocks.
  const int cases[][3] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 1, 1}, {2, 0, 1}};
  for (const auto& flags : cases) {
    reset_state();
    ScriptedConsole con;
    std::copy(flags, flags + 3, ac);
    con.press({"X"});
    atimet(con);

    std::string expected = "成就列表(3)\n";
    std::vector<ScriptedConsole::Span> spans = {{kBrightBlue, "成就列表(3)\n"}};
    for (int k = 0; k < 3; ++k) {
      bool on = flags[k] == 1;
      std::string body = std::string(on ? kUnlocked[k] : kLocked[k]) + "\n";
      spans.push_back({on ? kBrightGreen : kGrey, std::string(kTitles[k]) + "\n"});
      spans.push_back({kPlain, body});
      expected += std::string(kTitles[k]) + "\n" + body;
    }
    expected += "\n按任意键返回首页\n";
    SCOPED_TRACE(::testing::PrintToString(std::vector<int>(flags, flags + 3)));
    EXPECT_EQ(con.screen(), expected);
    // The list does not clear the screen itself: the main menu has.
    EXPECT_EQ(con.screens().size(), 1u);
    std::vector<ScriptedConsole::Span> shown = con.screen_spans();
    ASSERT_EQ(shown.size(), 7u);
    for (int i = 0; i < 6; ++i) {
      EXPECT_EQ(shown[i].color, spans[i].color) << i;
      EXPECT_EQ(shown[i].text, spans[i].text) << i;
    }
    EXPECT_EQ(con.waits_left(), 0);
  }
  EXPECT_EQ(ac[0], 2);  // the screen changes nothing
}

}  // namespace
}  // namespace vqz
