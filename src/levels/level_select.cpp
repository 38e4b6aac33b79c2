#include "levels/level_select.h"

#include <iterator>
#include <string_view>

#include "game/state.h"
#include "levels/case1.h"
#include "levels/case2.h"
#include "levels/case3.h"
#include "levels/case4.h"
#include "levels/case5.h"
#include "levels/case6.h"
#include "levels/case7.h"
#include "ui/ops.h"

namespace vqz {

namespace {

using Screen = void (*)(Console&, World&);

// The seven levels of chapter 1. Level N takes the digit N + 3 (level 7
// takes 0) and opens once N - 1 levels are cleared. A level whose screen is
// not there yet opens nothing, as if it were locked.
struct Level {
  int key;
  std::string_view title;        // passed, and locked while all names are shown
  std::string_view in_progress;  // the level being played
  std::string_view locked;       // locked
  std::string_view rating[3];    // easy, normal, hard
  Screen screen;
};

constexpr Level kLevels[] = {
    {'4',
     "第一关:初探矩阵",
     "第一关:初探矩阵(冒险中)",
     "",
     {"综合难度:1.0 坑人指数:0.5", "综合难度:1.0 坑人指数:0.6", "综合难度:1.0 坑人指数:0.6"},
     case1},
    {'5',
     "第二关:千万别手欠!",
     "第二关:千万别手欠!(冒险中)",
     "第二关:暂未解锁",
     {"综合难度:1.1 坑人指数:0.6", "综合难度:1.1 坑人指数:0.7", "综合难度:1.1 坑人指数:0.8"},
     case2},
    {'6',
     "第三关:我的密码!",
     "第三关:我的密码!(冒险中)",
     "第三关:暂未解锁",
     {"综合难度:1.0 坑人指数:0.9", "综合难度:1.0 坑人指数:1.0", "综合难度:1.1 坑人指数:1.0"},
     case3},
    {'7',
     "第四关:两面夹击",
     "第四关:两面夹击(冒险中)",
     "第四关:暂未解锁",
     {"综合难度:1.0 坑人指数:0.9", "综合难度:1.1 坑人指数:1.0", "综合难度:1.2 坑人指数:1.0"},
     case4},
    {'8',
     "第五关:天黑请闭眼",
     "第五关:天黑请闭眼(冒险中)",
     "第五关:暂未解锁",
     {"综合难度:1.1 坑人指数:0.9", "综合难度:1.1 坑人指数:0.9", "综合难度:1.2 坑人指数:1.0"},
     case5},
    {'9',
     "第六关:防不胜防!",
     "第六关:防不胜防!(冒险中)",
     "第六关:暂未解锁",
     {"综合难度:1.1 坑人指数:1.1", "综合难度:1.2 坑人指数:1.2", "综合难度:1.2 坑人指数:1.2"},
     case6},
    {'0',
     "第七关:千万别手欠2(boss!)",
     "第七关:千万别手欠2(boss挑战中!)",
     "第七关:暂未解锁",
     {"综合难度:????? 坑人指数:?????", "综合难度:????? 坑人指数:?????",
      "综合难度:????? 坑人指数:?????"},
     case7},
};

static_assert(std::size(kLevels) == kChapterLevels);

struct Mode {
  std::string_view name;
  int color;
};
constexpr Mode kModes[] = {
    {"简单模式", kBrightGreen},
    {"普通模式", kBrightYellow},
    {"困难模式", kBrightRed},
};

void draw_list(Console& con) {
  cls(con, Layout::kFixed);
  line(con, kGrey, "开始冒险吧!");
  colorclear(con);
  for (int n = 1; n <= kChapterLevels; ++n) {
    const Level& level = kLevels[n - 1];
    if (cs[1] >= n) {
      line(con, kBrightGreen, level.title);
    } else if (cs[1] == n - 1) {
      line(con, kBrightRed, level.in_progress);
    } else {
      line(con, kGrey, c[3] != 0 ? level.title : level.locked);
    }
  }
  line(con, kGrey, c[3] != 0 ? "挑战关卡I:拼手速大战!(敬请期待)" : "挑战关卡I:暂未制作,敬请期待!");
  con.end_line();
  line(con, kBrightMagenta, "温馨提示:关卡内按Ctrl+Z可退出关卡,播放剧情时按Ctrl+Z优先跳过剧情!");
  line(con, kBrightBlue,
       "如果想游玩关卡,请按下关卡编号+3对应的数字按键\n小贴士:单击按键B即可返回首页!");
  con.end_line();
  colorclear(con);
}

// The title, the difficulty and the rating, then three seconds that no key
// can cut short.
void detail(Console& con, int n) {
  const Level& level = kLevels[n - 1];
  // The settings offer only 1 to 3; anything else reads as normal, the
  // difficulty a game starts with, rather than past the tables.
  std::size_t difficulty = c[1] >= kEasy && c[1] <= kHard ? static_cast<std::size_t>(c[1] - 1) : 1;
  cls(con, Layout::kFixed);
  logo(con);
  line(con, kPlain, level.title);
  con.set_color(kGrey);
  con.write("当前难度:");
  line(con, kModes[difficulty].color, kModes[difficulty].name);
  line(con, kBrightMagenta, level.rating[difficulty]);
  line(con, kCyan,
       n == kChapterLevels
           ? "游戏将在3秒后开始\n提示:如果你的Windows版本在win10以下,全屏游戏体验更佳!"
           : "游戏将在3秒后开始");
  wait(con, 3);
}

}  // namespace

void ch_case1(Console& con, World& world) {
  for (;;) {
    draw_list(con);
    pause(con);
    // The first open level whose key is down wins; B comes last.
    for (int n = 1; n <= kChapterLevels; ++n) {
      const Level& level = kLevels[n - 1];
      if (con.key_down(level.key) && cs[1] >= n - 1 && level.screen != nullptr) {
        detail(con, n);
        level.screen(con, world);
        return;
      }
    }
    if (con.key_down('B')) return;
  }
}

}  // namespace vqz
