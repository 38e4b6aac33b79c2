#include "levels/case5.h"

#include <cstdint>
#include <cstdlib>
#include <string>

#include "game/savecode.h"
#include "game/state.h"
#include "levels/frame.h"
#include "ui/ops.h"

namespace vqz {

namespace {

// clang-format off
constexpr int kMap[10][30] = {
    {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1},
    {1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 1, 0, 1, 1, 1, 1, 0, 1, 0, 1, 2, 1},
    {1, 0, 1, 1, 1, 1, 1, 0, 1, 1, 1, 0, 0, 1, 1, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 1, 0, 1, 1, 1},
    {1, 0, 1, 0, 0, 0, 0, 0, 0, 1, 0, 0, 1, 0, 1, 0, 0, 1, 1, 0, 1, 1, 1, 1, 0, 1, 0, 0, 0, 1},
    {1, 0, 0, 0, 0, 1, 1, 0, 0, 0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 1, 1, 1, 1, 0, 1, 0, 1, 0, 1},
    {1, 0, 1, 0, 1, 1, 1, 0, 1, 1, 0, 1, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 1, 1, 0, 0, 0, 0, 1, 1},
    {1, 0, 0, 0, 0, 1, 1, 0, 0, 1, 0, 1, 0, 1, 1, 0, 0, 0, 0, 0, 1, 0, 1, 1, 0, 0, 0, 0, 1, 1},
    {1, 6, 1, 1, 0, 1, 1, 1, 1, 0, 0, 1, 1, 1, 1, 1, 1, 0, 1, 0, 1, 0, 1, 1, 0, 1, 0, 0, 0, 1},
    {1, 3, 0, 0, 0, 1, 1, 0, 0, 0, 5, 1, 0, 0, 1, 0, 0, 0, 0, 0, 1, 1, 1, 1, 0, 0, 0, 1, 1, 1},
    {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1},
};
// clang-format on

constexpr int kFloor = 0;
constexpr int kWall = 1;
constexpr int kDoor = 2;
constexpr int kFlashlight = 3;
constexpr int kKey = 4;
constexpr int kMonster = 5;
constexpr int kFalseWall = 6;  // drawn as a wall, walked through as floor
constexpr int kLight = 7;      // the blast of the energy gun

constexpr Glyph kLegend[] = {
    kFloorGlyph,
    kWallGlyph,
    kDoorGlyph,
    {kFlashlight, "电", kBrightRed},
    {kKey, "钥", kYellow},
    {kMonster, "怪", kPlain},
    {kFalseWall, "墙", kBrightGreen},
    {kLight, "光", kBrightCyan},
};
constexpr int kBlocking[] = {kWall};

// Whatever a cell outside the light around the player holds.
constexpr Glyph kFog{kNoCode, "??", kGrey};

constexpr MazeData kMaze{
    .number = 5,
    .rows = 10,
    .cols = 30,
    .map = &kMap[0][0],
    .legend = kLegend,
    .last_row = 9,
    .last_col = 29,
    .blocking = kBlocking,
    .reset_before_wait = false,
    .intro = {.text = "你来到了一个黑暗的空间,你根本看不清前面有什么东西, "
                      "回去的路也被阻断了,你只能在黑暗中继续探索 "
                      "你只能看到以自己为中心一定范围内的路况 你只能尽可能快地离开了...",
              .empty_line = true,
              .prompt = kGoOnPrompt},
};

// Where things lie on the map.
constexpr int kMonsterRow = 8, kMonsterCol = 10;
constexpr int kWakeRow = 5, kWakeCol = 10;  // column 10 from row 5 down wakes the monster
constexpr int kPlacedKeyRow = 1, kPlacedKeyCol = 10;
constexpr int kHardKeyRow = 5, kHardKeyCol = 10;
constexpr int kFlashlightRow = 8, kFlashlightCol = 1;
constexpr int kBelowDoorRow = 2, kBelowDoorCol = 28;
constexpr int kTrapRow = 8, kTrapCol = 3;      // normal: stepping here closes
constexpr int kClosedRow = 8, kClosedCol = 2;  // this passage

// View radii: around the player, with the flashlight, while chased.
constexpr int kDark = 1, kFlashlightRadius = 3, kChasedRadius = 5;

constexpr int kGunAward = 10;
constexpr std::int64_t kBlastPauseMs = 1000;

constexpr std::string_view kGunStory =
    "你用能量弹枪发射的能量光束炸毁了整个矩阵,怪物也随之被打飞 "
    "恭喜该名二周目玩家获得成就:['钞'能力的力量!] 已对玩家发送金币奖励";
constexpr std::string_view kDoorStory =
    "在你的不懈努力下,终于找到了这个矩阵的出口 "
    "你赶紧推开大门,耀眼的阳光瞬间穿透了整个矩阵 你赶紧大步迈了出去...";

enum class Chase { kAsleep, kChasing, kCaught };
enum class Shot {
  kNone,
  kFired,  // this turn: the next drawing shows the blast
  kShown,  // the blast has been drawn: the gun ending follows the moves
};

class Level5 : public MazeLevel {
 public:
  Level5() : MazeLevel(kMaze) {}

 private:
  void start() override {
    if (c[1] == kHard) {
      cell(kFlashlightRow, kFlashlightCol) = kFloor;
      cell(kHardKeyRow, kHardKeyCol) = kKey;
    }
  }

  void header(Console& con) override {
    // The view widens only here, so a new radius shows in this very drawing.
    if (chase_ == Chase::kChasing) {
      radius_ = kChasedRadius;
      line(con, kBrightMagenta, "你发现了一只怪物,怪物也发现了你...");
    } else if (flashlight_ && !key_) {
      radius_ = kFlashlightRadius;
      line(con, kBrightMagenta, "你拾取了道具:手电筒x1,你可以看到更大范围内的物品了...");
    } else if (key_) {
      line(con, kYellow, "你拾取了道具:钥匙x1\n快去寻找通关的大门吧!");
    }
    if (shop[0] == 1) {
      line(con, kBrightCyan, "看来你也不是第一次玩了,既然你已经买下了枪械,就快去和怪物决一死战吧!");
    }
    if (shot_ == Shot::kFired) {
      shot_ = Shot::kShown;
      // A monster on the border has part of its blast off the grid; that
      // part is not drawn.
      for (int dy = -1; dy <= 1; ++dy) {
        for (int dx = -1; dx <= 1; ++dx) {
          int y = monster_row_ + dy, x = monster_col_ + dx;
          if ((dy != 0 || dx != 0) && on_grid(y, x)) cell(y, x) = kLight;
        }
      }
    }
  }

  const Glyph* draw_own(int y, int x) override {
    if (std::abs(y - row_) <= radius_ && std::abs(x - col_) <= radius_) return nullptr;
    return &kFog;
  }

  // The moves, then the blast of last turn's shot or a new shot. A fire
  // chord holds its letter down too, so the player has already stepped
  // toward the monster when the shot is aimed.
  Turn moves(Console& con) override {
    MazeLevel::moves(con);
    if (shot_ == Shot::kShown) {
      con.sleep_ms(kBlastPauseMs);
      return gun_ending(con);
    }
    if (fires(con)) shot_ = Shot::kFired;
    return Turn::kGoOn;
  }

  // The gun reaches two cells, through walls, at a monster awake or asleep;
  // only a player who bought it can fire.
  bool fires(Console& con) const {
    if (shop[0] != 1) return false;
    int dy = monster_row_ - row_, dx = monster_col_ - col_;
    auto in_range = [](int d) { return d == 1 || d == 2; };
    return (dy == 0 && in_range(dx) && GUN_D(con)) || (dy == 0 && in_range(-dx) && GUN_A(con)) ||
           (dx == 0 && in_range(dy) && GUN_S(con)) || (dx == 0 && in_range(-dy) && GUN_W(con));
  }

  Turn rules(Console& con) override {
    pick_up();
    if (c[1] == kNormal && at(kTrapRow, kTrapCol)) cell(kClosedRow, kClosedCol) = kWall;
    if (chase_ == Chase::kChasing && shot_ == Shot::kNone && chase(con) == Turn::kOver)
      return Turn::kOver;
    if (row_ >= kWakeRow && col_ == kWakeCol) chase_ = Chase::kChasing;
    if (cell(row_, col_) == kDoor) return door(con);
    return Turn::kGoOn;
  }

  void pick_up() {
    int& here = cell(row_, col_);
    if (here == kFlashlight) {
      here = kFloor;
      flashlight_ = true;
      cell(kPlacedKeyRow, kPlacedKeyCol) = kKey;
    } else if (here == kKey) {
      here = kFloor;
      key_ = true;
      // On hard the key opens nothing: only the monster can break through.
      if (c[1] != kHard) cell(kBelowDoorRow, kBelowDoorCol) = kFloor;
    }
  }

  // Two cells toward the player, rows first, through whatever lies there;
  // the cells passed become floor.
  Turn chase(Console& con) {
    cell(monster_row_, monster_col_) = kFloor;
    int dy = 0, dx = 0;
    if (row_ != monster_row_) {
      dy = row_ < monster_row_ ? -1 : 1;
    } else {
      dx = col_ < monster_col_ ? -1 : 1;
    }
    // Only a player on the monster's own cell in column 28 sends it past the
    // last column; it turns back instead, so it stays on the grid, on an
    // even row and column.
    if (!on_grid(monster_row_ + 2 * dy, monster_col_ + 2 * dx)) {
      dy = -dy;
      dx = -dx;
    }
    cell(monster_row_ + dy, monster_col_ + dx) = kFloor;
    monster_row_ += 2 * dy;
    monster_col_ += 2 * dx;
    cell(monster_row_, monster_col_) = kMonster;
    if (!at(monster_row_, monster_col_)) return Turn::kGoOn;
    chase_ = Chase::kCaught;
    return lose(con, "你被怪物抓住了 过关失败", "按下任意键返回首页");
  }

  // Every blast pays, also a second one: the level stays in progress and
  // nothing is saved.
  Turn gun_ending(Console& con) {
    cls(con, Layout::kText);
    std::string row;
    for (int x = 0; x < kMaze.cols; ++x) row += "炸";
    con.set_color(kBrightCyan);
    for (int y = 0; y < kMaze.rows; ++y) {
      con.write(row);
      con.end_line();
    }
    con.sleep_ms(kBlastPauseMs);
    story_screen(con, kGunStory);
    get_coin(con, kGunAward);
    ac[2] = 1;
    pause(con);
    return Turn::kOver;
  }

  // Reaching the door with the monster at one's heels is the second
  // achievement.
  Turn door(Console& con) {
    story_screen(con, kDoorStory);
    if (chase_ == Chase::kChasing && ac[1] == 0) {
      con.end_line();
      line(con, kBrightMagenta, "恭喜解锁成就:[极限拉扯I]");
      ac[1] = 1;
    }
    first_win(con);
    pause(con);
    return Turn::kOver;
  }

  int radius_ = kDark;
  bool flashlight_ = false, key_ = false;
  int monster_row_ = kMonsterRow, monster_col_ = kMonsterCol;
  Chase chase_ = Chase::kAsleep;
  Shot shot_ = Shot::kNone;
};

}  // namespace

void case5(Console& con, World& world) {
  Level5 level;
  level.play(con, world);
}

}  // namespace vqz
