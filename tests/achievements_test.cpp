#include "screens/achievements.h"

#include "support.h"
#include "ui/ops.h"

namespace vqz {
namespace {

using Achievements = testing::GameTest;

TEST_F(Achievements, LockedAndUnlockedShowTheirOwnTextsInTheirColours) {
  ac[0] = 1;
  ac[2] = 1;
  con.press({"X"});
  atimet(con);
  // The list clears the screen itself, for a layout of its own.
  ASSERT_EQ(con.screens().size(), 2u);
  EXPECT_EQ(con.screens()[0], "");
  std::vector<ScriptedConsole::Span> expected = {
      {kBrightBlue, "成就列表(3)\n"},
      {kBrightGreen, "成就1:[数学天才!]\n"},
      {kPlain,
       "获得难度:简单\n获得条件:在第四关内使用电视收听钮哥的发言\n描述:谁教你这么计算的???\n"},
      {kGrey, "成就2:[极限拉扯I]\n"},
      {kPlain, "获得难度:中等\n获得条件:-\n描述:-\n该成就暂未解锁,快去冒险模式探险吧!\n"},
      {kBrightGreen, "成就3:['钞'能力的力量!]\n"},
      {kPlain,
       "获得难度:中等\n获得条件:通关1-6在商店购买到[能量弹枪]后,回头打败1-5的怪物\n描述:怪物:"
       "难道这就是钞能力的"
       "火力吗...\n\n按任意键返回首页\n"},
  };
  EXPECT_EQ(con.screen_spans(), expected);
  EXPECT_EQ(con.waits_left(), 0);
}

// The list must be seen whole: in a window too small for it the key pressed
// under the too-small notice is dropped, and the next one returns.
TEST_F(Achievements, AWindowTooSmallForTheListDropsTheKeysUnderTheNotice) {
  ScriptedConsole small(WindowSize{40, 10});
  small.press({"X"}).resize({80, 24}).press({"X"});
  atimet(small);
  EXPECT_EQ(small.dropped(), 1);
  EXPECT_EQ(small.waits_left(), 0);
}

// The row with a flag of 2 expects a grey title: the screen must compare with 1, not merely test
// for non-zero.
TEST_F(Achievements, OnlyAFlagOfOneUnlocks) {
  struct Case {
    int flags[3];
    int colours[3];  // of the three titles
    const char* third_body;
  };
  const Case cases[] = {
      {{0, 0, 0},
       {kGrey, kGrey, kGrey},
       "获得难度:中等\n获得条件:-\n描述:-\n该成就暂未解锁,快去自行探索吧!\n"},
      {{0, 1, 0},
       {kGrey, kBrightGreen, kGrey},
       "获得难度:中等\n获得条件:-\n描述:-\n该成就暂未解锁,快去自行探索吧!\n"},
      {{2, 0, 1},
       {kGrey, kGrey, kBrightGreen},
       "获得难度:中等\n获得条件:通关1-6在商店购买到[能量弹枪]后,回头打败1-5的怪物\n描述:怪物:"
       "难道这就是钞能力的"
       "火力吗...\n"},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(::testing::PrintToString(std::vector<int>(row.flags, row.flags + 3)));
    reset_state();
    ScriptedConsole con;
    std::copy(row.flags, row.flags + 3, ac);
    con.press({"X"});
    atimet(con);
    std::vector<ScriptedConsole::Span> shown = con.screen_spans();
    // One heading plus a title and a body for each of three entries makes 7 spans, with titles at
    // 1, 3 and 5. It is an ASSERT because the indexing below relies on it.
    ASSERT_EQ(shown.size(), 7u);
    EXPECT_EQ(shown[1].color, row.colours[0]);
    EXPECT_EQ(shown[3].color, row.colours[1]);
    EXPECT_EQ(shown[5].color, row.colours[2]);
    EXPECT_EQ(shown[6].text.substr(0, std::string(row.third_body).size()), row.third_body);
    EXPECT_EQ(ac[0], row.flags[0]);  // the screen changes nothing
  }
}

}  // namespace
}  // namespace vqz
