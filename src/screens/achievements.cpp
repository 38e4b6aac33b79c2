/*
 * Draws one screen from a fixed table and the ac flags, then returns to its caller after a pause.
 */
#include "screens/achievements.h"

#include "game/state.h"
#include "ui/ops.h"

namespace vqz {

namespace {

struct Achievement {
  const char* title;
  const char* unlocked;
  // Still gives the difficulty, but the condition reads "-".
  const char* locked;
};

// In the order of their flags ac[0], ac[1], ac[2].
constexpr Achievement kAchievements[] = {
    {"成就1:[数学天才!]",
     "获得难度:简单\n获得条件:在第四关内使用电视收听钮哥的发言\n描述:谁教你这么计算的???",
     "获得难度:简单\n获得条件:-\n描述:-\n该成就暂未解锁,快去冒险模式探险吧!"},
    {"成就2:[极限拉扯I]",
     "获得难度:中等\n获得条件:在第五关触发机制怪并在追逐中成功抵达终点\n描述:都说怪物很厉害,"
     "原来不过如此!",
     "获得难度:中等\n获得条件:-\n描述:-\n该成就暂未解锁,快去冒险模式探险吧!"},
    {"成就3:['钞'能力的力量!]",
     "获得难度:中等\n获得条件:通关1-6在商店购买到[能量弹枪]后,回头打败1-5的怪物\n描述:怪物:"
     "难道这就是钞能力的火力吗...",
     "获得难度:中等\n获得条件:-\n描述:-\n该成就暂未解锁,快去自行探索吧!"},
};

}  // namespace

void atimet(Console& con) {
  cls(con, Layout::kFixed);
  line(con, kBrightBlue, "成就列表(3)");
  // This bound, the heading's (3) and the table's rows must agree; a larger bound would read past
  // kAchievements.
  for (int k = 0; k < 3; ++k) {
    const Achievement& a = kAchievements[k];
    // Exactly 1 unlocks; any other value shows the locked text.
    bool unlocked = ac[k] == 1;
    line(con, unlocked ? kBrightGreen : kGrey, a.title);
    colorclear(con);
    con.write(unlocked ? a.unlocked : a.locked);
    con.end_line();
  }
  con.end_line();
  con.write("按任意键返回首页");
  con.end_line();
  // No key is polled afterwards, so none has a meaning of its own here.
  pause(con);
}

}  // namespace vqz
