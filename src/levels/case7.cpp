#include "levels/case7.h"

#include <cstdint>
#include <cstdlib>
#include <limits>
#include <string>

#include "game/state.h"
#include "game/version.h"
#include "levels/frame.h"
#include "ui/ops.h"

namespace vqz {

namespace {

constexpr int kRows = 25;
constexpr int kCols = 30;

// clang-format off
constexpr int kMap[kRows][kCols] = {
    {3, 9, 3, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1},
    {3, 0, 3, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 1, 1},
    {3, 0, 3, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 1},
    {3, 0, 3, 0, 1, 0, 0, 0, 1, 0, 1, 0, 1, 0, 0, 0, 1, 0, 1, 0, 1, 0, 0, 0, 1, 0, 1, 0, 0, 1},
    {1, 0, 0, 0, 1, 1, 1, 1, 1, 0, 1, 0, 1, 1, 1, 1, 1, 0, 1, 0, 1, 1, 1, 1, 1, 0, 1, 1, 0, 1},
    {1, 4, 1, 0, 0, 0, 0, 0, 1, 0, 1, 0, 0, 0, 0, 0, 1, 0, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1},
    {1, 0, 1, 1, 1, 1, 1, 0, 1, 0, 1, 1, 1, 1, 1, 0, 1, 0, 1, 1, 1, 1, 1, 0, 1, 1, 1, 1, 0, 1},
    {1, 0, 0, 0, 0, 5, 1, 0, 1, 0, 0, 0, 0, 0, 1, 0, 1, 0, 0, 0, 0, 0, 1, 0, 1, 0, 0, 0, 0, 1},
    {1, 1, 1, 1, 1, 0, 1, 0, 1, 1, 1, 1, 1, 0, 1, 0, 1, 1, 1, 1, 1, 0, 1, 0, 1, 0, 1, 1, 1, 1},
    {1, 0, 0, 0, 1, 0, 1, 0, 0, 0, 0, 0, 1, 0, 1, 0, 0, 0, 0, 0, 1, 0, 1, 0, 1, 0, 1, 0, 0, 1},
    {1, 0, 1, 1, 1, 0, 1, 1, 1, 1, 1, 0, 1, 0, 1, 1, 1, 1, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 1},
    {1, 0, 1, 0, 0, 0, 0, 0, 0, 5, 1, 0, 1, 0, 0, 0, 0, 0, 1, 0, 1, 0, 1, 0, 0, 0, 1, 0, 1, 1},
    {1, 0, 1, 0, 1, 0, 0, 0, 1, 0, 1, 0, 0, 0, 0, 0, 1, 0, 1, 0, 1, 0, 0, 0, 0, 0, 1, 0, 1, 1},
    {1, 0, 1, 5, 1, 0, 1, 0, 1, 0, 1, 1, 1, 1, 1, 0, 1, 0, 6, 0, 1, 1, 1, 0, 1, 0, 1, 0, 1, 1},
    {1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 0, 0, 0, 0, 1, 0, 1, 0, 1, 0, 0, 0, 0, 0, 0, 0, 1, 0, 1, 1},
    {1, 0, 1, 0, 1, 0, 1, 0, 1, 1, 1, 1, 1, 0, 1, 0, 1, 0, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 1},
    {1, 0, 1, 0, 1, 0, 1, 0, 0, 0, 0, 0, 1, 0, 1, 0, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 1},
    {1, 0, 1, 0, 1, 0, 1, 1, 1, 1, 1, 0, 1, 0, 1, 0, 1, 1, 1, 1, 1, 0, 1, 0, 0, 0, 0, 0, 0, 1},
    {1, 0, 1, 0, 1, 0, 0, 0, 0, 0, 1, 0, 1, 0, 1, 0, 0, 0, 0, 0, 1, 0, 1, 0, 0, 0, 0, 0, 0, 1},
    {1, 0, 1, 0, 1, 1, 1, 1, 1, 0, 1, 0, 1, 0, 1, 1, 1, 1, 1, 0, 1, 0, 1, 0, 0, 0, 0, 0, 0, 1},
    {1, 0, 1, 0, 0, 0, 0, 0, 1, 0, 1, 0, 1, 0, 0, 0, 0, 0, 1, 0, 1, 0, 1, 0, 0, 0, 0, 0, 0, 1},
    {1, 0, 1, 1, 1, 1, 1, 0, 1, 0, 1, 0, 1, 1, 1, 1, 1, 0, 1, 0, 1, 0, 1, 0, 0, 0, 0, 0, 0, 1},
    {1, 0, 0, 0, 0, 0, 1, 0, 1, 0, 1, 0, 0, 0, 0, 0, 1, 0, 1, 0, 1, 0, 1, 0, 0, 0, 0, 0, 0, 1},
    {1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 1},
    {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1},
};
// clang-format on

constexpr int kFloor = 0;
constexpr int kWall = 1;
constexpr int kLiftWall = 3;
constexpr int kFlashlight = 4;
constexpr int kBlueBullet = 5;
constexpr int kYellowBullet = 6;
constexpr int kLiftDoor = 9;
constexpr int kSpike = -1;  // written into the grid by the spike front as it is drawn

constexpr Glyph kLegend[] = {
    kFloorGlyph,
    kWallGlyph,
    {kLiftWall, "墙", kBrightBlue},
    {kFlashlight, "电", kBrightRed},
    {kBlueBullet, "弹", kBlue},
    {kYellowBullet, "弹", kYellow},
    {kLiftDoor, "门", kBrightBlue},
    {kSpike, "刺", kGrey},
};
constexpr int kBlocking[] = {kWall, kLiftWall, kLiftDoor};
constexpr Glyph kFogGlyph{kNoCode, "??", kGrey};
constexpr Glyph kBossGlyph{kNoCode, "怪", kRed};
constexpr Glyph kMonsterGlyph{kNoCode, "怪", kPlain};

constexpr MazeData kMaze{
    .number = 7,
    .rows = kRows,
    .cols = kCols,
    .map = &kMap[0][0],
    .legend = kLegend,
    .last_row = 24,
    .last_col = 29,
    .blocking = kBlocking,
    .exit_before_moves = true,
    .reset_before_wait = false,
    .award = 20,
    .intro = {.text = "你乘坐电梯来到了下一个矩阵 这个矩阵比其他的都大了很多,明显不对劲! "
                      "你拿起随身携带的装备 看来,今天肯定要打一场硬仗了...... "
                      "温馨提示:此关为boss关,会融合前面所有关卡的特性,请做好准备",
              .empty_line = true,
              .prompt = "按任意键开始挑战!"},
};

// The yellow bullet is a bullet remover: it leaves the gun at -2147483646.
// One shot more, -2147483647, is read as the count running over into the
// largest 64-bit value: the bullets the boss falls to.
constexpr std::int64_t kRemoved = -2147483646;
constexpr std::int64_t kRunOver = -2147483647;
constexpr std::int64_t kInfinite = std::numeric_limits<std::int64_t>::max();

// Where the monster goes once the boss wakes on easy and normal: far off the
// grid, still stepping towards the player, two cells a turn, never back.
constexpr std::int64_t kFarAway = 2147483647;

constexpr int kTriggerReach = 3;  // rows or columns from the boss that wake it
constexpr int kShotReach = 2;     // cells from the boss a shot carries
constexpr int kPause = 2000;      // ms

constexpr std::string_view kRule2Story =
    "你试图违反规则2使用自己的[能量手枪],结果它炸膛了 你被炸回了重生点";
constexpr std::string_view kStruckStory =
    "规则突然变了一个颜色,你被boss一巴掌轰飞了出去 boss趁机瞬移到了地图外面 过关失败";
constexpr std::string_view kSpikeStory = "你被boss召唤的尖刺扎到了 过关失败";
constexpr std::string_view kWinStory =
    "正当你为子弹变成负数而懊恼的时候,你发现因为数据越界,你的子弹数变成了无穷大 "
    "你用尽全力干掉了这个boss,身后的尖刺也追了上来 你赶紧跑进了门里,你掉入了一个大管道内 "
    "这又是哪里?应该怎样才能逃出去呢? 敬请期待:[第二章节:管道追踪]";
// The chapter's last word names the release the game is a step towards.
constexpr std::string_view kAllCleared =
    "恭喜通关啾啾迷阵记v1.0.0所有关卡\n更多关卡正在赶来,敬请期待!";
static_assert(names_version(kAllCleared, kGameRelease));

enum class Boss { kAsleep, kAwake, kStruck };

class Level7 : public MazeLevel {
 public:
  Level7() : MazeLevel(kMaze) {}

 private:
  // The boss level cannot be fought bare-handed: without the gun only a
  // reminder, for two seconds.
  bool enter(Console& con) override {
    if (shop[0] != 0) return true;
    logo(con);
    line(con, kGrey, "温馨提示:");
    line(con, kBrightRed, "通过此关需要商品[能量弹枪],请先前往商店购买");
    line(con, kBrightMagenta,
         "作者的提醒:这关都叫做boss关了,你以为你赤手空拳可以打败boss吗?上一边去!");
    colorclear(con);
    wait(con, 2);
    return false;
  }

  void header(Console& con) override {
    // The yellow bullet stays where it lies, and every turn that starts on
    // it empties the gun again.
    if (cell(row_, col_) == kYellowBullet) ammo_ = kRemoved;
    line(con, kBrightMagenta, "剩余弹药:" + std::to_string(ammo_));
    line(con, kBrightGreen, "规则1:不要捡黄色的子弹!");
    if (ammo_ < 0) {
      line(con, kBrightCyan,
           "原来,黄色子弹里装的是退弹器,把你的子弹退成了负数(提示:按Ctrl+Z可以重开)");
    } else {
      line(con, kBrightGreen, "规则2:触发boss前,不要试图使用任何武器!");
    }
    // Struck, the rule turns red: the boss has hit back.
    if (boss_ != Boss::kAsleep) {
      line(con, boss_ == Boss::kAwake ? kBrightGreen : kBrightRed, "规则3:不要攻击boss!");
    }
  }

  const Glyph* draw_own(int y, int x) override {
    if (y < row_ - radius_ || y > row_ + radius_ || x < col_ - radius_ || x > col_ + radius_)
      return &kFogGlyph;
    if (y == boss_row_ && x == boss_col_) return &kBossGlyph;
    if (y == monster_row_ && x == monster_col_) return &kMonsterGlyph;
    if (x <= front_) {
      // The front turns what it has swept into spikes as it is drawn, walls
      // included; a cell outside the window stays as it is until it is drawn.
      cell(y, x) = kSpike;
      return &glyph_of(kSpike);
    }
    return nullptr;
  }

  Turn before_wait(Console& con) override {
    // A chord still held from the last key wait counts: rule 2 is read the
    // moment the screen is drawn.
    if (boss_ == Boss::kAsleep && (GUN_A(con) || GUN_W(con) || GUN_D(con) || GUN_S(con))) {
      con.sleep_ms(kPause);
      // The story says the player was blown back, but nothing on the grid
      // changes: the next turn draws the player where it stood.
      event_story(con, kRule2Story);
      return Turn::kNext;
    }
    if (ammo_ == kInfinite) {
      con.sleep_ms(kPause);
      return finale(con);
    }
    if (boss_ == Boss::kStruck) {
      con.sleep_ms(kPause);
      return lose(con, kStruckStory, "按任意键返回首页");
    }
    return Turn::kGoOn;
  }

  Turn rules(Console& con) override {
    int& here = cell(row_, col_);
    if (here == kFlashlight) {
      // Picking the flashlight up takes the whole turn: nothing else moves.
      here = kFloor;
      radius_ = 3;
      return Turn::kNext;
    }
    if (here == kBlueBullet) {
      here = kFloor;
      ++ammo_;
    }
    // Capped past the last column, where a further sweep changes nothing.
    if (boss_ != Boss::kAsleep && front_ < kCols) ++front_;
    monster_step();
    // A band of rows and a band of columns crossing at the boss.
    if (std::abs(row_ - boss_row_) <= kTriggerReach ||
        std::abs(col_ - boss_col_) <= kTriggerReach) {
      wake();
    }
    if (shot(con) && ++hits_ == 1) first_hit();
    if (cell(row_, col_) == kSpike) return lose(con, kSpikeStory, kGoOnPrompt);
    if (row_ == monster_row_ && col_ == monster_col_) caught(con);
    return Turn::kGoOn;
  }

  // Rows first, two cells a turn, through walls.
  void monster_step() {
    if (row_ < monster_row_) {
      monster_row_ -= 2;
    } else if (row_ > monster_row_) {
      monster_row_ += 2;
    } else if (col_ < monster_col_) {
      monster_col_ -= 2;
    } else {
      monster_col_ += 2;
    }
  }

  void wake() {
    boss_ = Boss::kAwake;
    radius_ = 100;
    if (c[1] != kHard) {
      monster_row_ = -kFarAway;
      monster_col_ = kFarAway;
    }
  }

  // A fire chord aimed at the boss from at most two cells away in its row or
  // column; walls do not stop the shot, and an empty gun still fires.
  bool shot(Console& con) {
    int dy = boss_row_ - row_, dx = boss_col_ - col_;
    bool hit = (dy == 0 && dx >= 1 && dx <= kShotReach && GUN_D(con)) ||
               (dy == 0 && dx <= -1 && dx >= -kShotReach && GUN_A(con)) ||
               (dx == 0 && dy >= 1 && dy <= kShotReach && GUN_S(con)) ||
               (dx == 0 && dy <= -1 && dy >= -kShotReach && GUN_W(con));
    if (hit) --ammo_;
    return hit;
  }

  void first_hit() {
    if (ammo_ == kRunOver) {
      ammo_ = kInfinite;
      return;
    }
    // Rule 3 was real: the boss hits back and the player lands behind walls.
    boss_row_ = 1;
    boss_col_ = 1;
    cell(22, 22) = kWall;
    cell(22, 23) = kWall;
    cell(22, 24) = kWall;
    cell(23, 24) = kWall;
    boss_ = Boss::kStruck;
    row_ = 23;
    col_ = 23;
  }

  void caught(Console& con) {
    // Before the spikes come the monster throws the player back; after that
    // it can only frighten.
    if (front_ == -1) {
      row_ = 3;
      col_ = 1;
      monster_row_ = 24;
      monster_col_ = 13;
    }
    con.set_color(kRed);
    con.end_line();
    con.write("你被怪物抓住了");
    con.end_line();
    con.sleep_ms(kPause);
  }

  // The end of the chapter: the closing text comes before the award.
  Turn finale(Console& con) {
    story_screen(con, kWinStory);
    line(con, kBrightYellow, kAllCleared);
    con.end_line();
    colorclear(con);
    con.write("按下任意键返回首页");
    first_win(con);
    pause(con);
    return Turn::kOver;
  }

  int radius_ = 2;  // of the view window, the same for rows and columns
  int boss_row_ = 20, boss_col_ = 24;
  // 64 bits: the monster steps on from ±2147483647 without running over.
  std::int64_t monster_row_ = 7, monster_col_ = 13;
  Boss boss_ = Boss::kAsleep;
  std::int64_t ammo_ = 0;
  int front_ = -1;  // the last column swept by spikes; -1 none
  int hits_ = 0;
};

}  // namespace

void case7(Console& con, World& world) {
  Level7 level;
  level.play(con, world);
}

}  // namespace vqz
