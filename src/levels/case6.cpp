#include "levels/case6.h"

#include <span>

#include "game/state.h"
#include "levels/frame.h"
#include "ui/ops.h"

namespace vqz {

namespace {

// Rows 10 to 13 lie below the maze floor: the lift shaft, which no key
// reaches; the lift goes down it when the player walks in at (9, 12).
// clang-format off
constexpr int kMap[15][15] = {
    {1, 1, 1, 1, 1, 1, 2, 1, 1, 1, 1, 1, 1, 1, 1},
    {1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 1},
    {1, 4, 1, 1, 1, 0, 1, 1, 1, 0, 1, 1, 1, 0, 1},
    {1, 0, 1, 0, 1, 1, 1, 0, 1, 0, 0, 0, 0, 0, 1},
    {1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 1},
    {1, 1, 0, 1, 0, 0, 1, 1, 0, 1, 0, 0, 1, 1, 1},
    {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 1},
    {1, 0, 1, 0, 1, 0, 0, 0, 1, 1, 0, 1, 1, 0, 1},
    {1, 0, 0, 9, 0, 9, 0, 9, 9, 0, 0, 0, 0, 0, 1},
    {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 3, 2, 3, 1},
    {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 3, 0, 3, 0},
    {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 3, 0, 3, 0},
    {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 3, 3, 3, 0},
    {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
    {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1},
};
// clang-format on

constexpr int kFloor = 0;
constexpr int kWall = 1;
constexpr int kDoor = 2;
constexpr int kLiftWall = 3;   // the lift's cage: it keeps the player from stepping down only
constexpr int kLooseWall = 4;  // a shade too dark, and walkable
constexpr int kSpike = 6;      // never in the map: laid by the trap and the monster
constexpr int kFalseWall = 9;  // looks like a wall, and is walkable

constexpr Glyph kLegend[] = {
    kFloorGlyph,
    kWallGlyph,
    kDoorGlyph,
    {kLiftWall, "墙", kBrightBlue},
    {kLooseWall, "墙", kGreen},
    {kFalseWall, "墙", kBrightGreen},
};
constexpr Glyph kSpikeGlyph{kSpike, "刺", kGrey};
constexpr Glyph kMonsterGlyph{kNoCode, "怪", kBrightRed};
constexpr int kBlocking[] = {kWall};

constexpr MazeData kMaze{
    .number = 6,
    .rows = 15,
    .cols = 15,
    .map = &kMap[0][0],
    .legend = kLegend,
    .last_row = 9,
    .last_col = 14,
    .blocking = kBlocking,
    .exit_before_moves = true,
    .reset_before_wait = false,
    .intro = {.text =
                  "你从黑暗里冲了出来,来到了另一个矩阵里 你发现矩阵对面有一个电梯,你想赶紧跑过去 "
                  "不知为什么,你有一种不好的预感...",
              .empty_line = true,
              .prompt = kGoOnPrompt},
};

constexpr int kMonsterRow = 6, kMonsterCol = 9;
// Where the top door leads.
constexpr int kDoorRow = 6, kDoorCol = 11;

// The lift going down: each frame moves the player and redraws the cage one
// row lower.
struct CellChange {
  int y, x, code;
};
constexpr CellChange kLiftFrame1[] = {
    {9, 11, kWall},      {9, 12, kWall},      {9, 13, kWall},   {10, 11, kLiftWall},
    {10, 12, kDoor},     {10, 13, kLiftWall}, {12, 12, kFloor}, {13, 11, kLiftWall},
    {13, 12, kLiftWall}, {13, 13, kLiftWall},
};
constexpr CellChange kLiftFrame2[] = {
    {10, 11, kFloor}, {10, 12, kFloor},    {10, 13, kFloor}, {11, 11, kLiftWall},
    {11, 12, kDoor},  {11, 13, kLiftWall}, {12, 12, kFloor}, {13, 12, kFloor},
};
constexpr CellChange kLiftFrame3[] = {
    {11, 11, kFloor},
    {11, 12, kFloor},
    {11, 13, kFloor},
    {12, 12, kDoor},
};
struct LiftFrame {
  int down;  // rows the player goes down
  std::span<const CellChange> cells;
};
constexpr LiftFrame kLift[] = {{2, kLiftFrame1}, {1, kLiftFrame2}, {1, kLiftFrame3}};
constexpr int kLiftFrameMs = 1000;

class Level6 : public MazeLevel {
 public:
  Level6() : MazeLevel(kMaze) {}

 private:
  // The monster is drawn over a spike, and both over the player.
  const Glyph* draw_over(int y, int x) override {
    if (c[1] > kEasy && y == monster_row_ && x == monster_col_) return &kMonsterGlyph;
    if (cell(y, x) == kSpike) return &kSpikeGlyph;
    return nullptr;
  }

  // A spike under the player sends it back to the start. That turn ends at
  // its key wait: no Ctrl+Z, no moves, no events.
  Turn before_wait(Console& con) override {
    if (cell(row_, col_) != kSpike) return Turn::kGoOn;
    con.set_color(kBrightMagenta);
    con.end_line();
    con.write("你被突然出现的尖刺扎成了刺猬");
    con.end_line();
    row_ = kMaze.start_row;
    col_ = kMaze.start_col;
    // A spike on the start itself would send the player back onto it at
    // every turn, and these turns never poll Ctrl+Z: the level would show
    // the spike line for ever. The start is cleared instead.
    if (cell(row_, col_) == kSpike) cell(row_, col_) = kMap[row_][col_];
    pause(con);
    return Turn::kNext;
  }

  // Each key tests only its own bound, so a player inside the top wall
  // (row 0) can still walk right, onto the door.
  bool allowed(int key, int y, int x) override {
    switch (key) {
      case 'D':
        return x <= kMaze.last_col && cell(y, x) != kWall;
      case 'A':
        return x >= 1 && cell(y, x) != kWall;
      case 'S':
        return y <= kMaze.last_row && cell(y, x) != kWall && cell(y, x) != kLiftWall;
      case 'W':
        // On normal and hard the wall above (1, 5) lets the player in: the
        // way along the wall to the top door.
        if (c[1] > kEasy && at(1, 5)) return true;
        return y >= 1 && cell(y, x) != kWall;
      default:
        return false;
    }
  }

  Turn rules(Console& con) override {
    // On easy the way down the right-hand side closes behind the player, and
    // the false walls of row 8 show as the floor they are.
    if (c[1] == kEasy && at(6, 13)) {
      cell(7, 13) = kWall;
      cell(8, 7) = kFloor;
      cell(8, 8) = kFloor;
    }
    // The floor of row 7 under (6, 5) to (6, 7) throws the player back up and
    // closes; the wall at (6, 5) opens.
    if (row_ == 7 && col_ >= 5 && col_ <= 7) {
      --row_;
      cell(6, 5) = kFloor;
      cell(7, 5) = kWall;
      cell(7, 6) = kWall;
      cell(7, 7) = kWall;
    }
    move_monster();
    // The trap under the top door: the next turn finds the player on a spike.
    if (at(1, 6)) cell(1, 6) = kSpike;
    if (cell(row_, col_) == kDoor) {
      if (row_ == 0) {
        row_ = kDoorRow;
        col_ = kDoorCol;
        return Turn::kGoOn;
      }
      return lift(con);
    }
    return Turn::kGoOn;
  }

  // Two cells towards the player on each axis, through walls; it jumps past
  // the player when they are level, so its row stays even and its column odd.
  void move_monster() {
    if (c[1] == kEasy) {
      monster_row_ = 0;
      monster_col_ = 0;
      return;
    }
    monster_row_ += row_ >= monster_row_ ? 2 : -2;
    monster_col_ += col_ >= monster_col_ ? 2 : -2;
    if (c[1] == kNormal) {
      lay_spike(monster_row_, monster_col_);
    } else {
      lay_spike(monster_row_ + 1, monster_col_);
      lay_spike(monster_row_, monster_col_ + 1);
      lay_spike(monster_row_ - 1, monster_col_);
      lay_spike(monster_row_, monster_col_ - 1);
    }
  }

  // The monster's spikes address the grid as one run of 225 cells: its
  // column reaches 15 and a spike right of it 16, which are the first cells
  // of the next row, so these (and only these) are laid through cell_at. A
  // spike outside the run is not laid: on hard, the one above a monster in
  // row 0 would fall before the first cell.
  void lay_spike(int y, int x) {
    int index = y * kMaze.cols + x;
    if (index >= 0 && index < kMaze.rows * kMaze.cols) cell_at(index) = kSpike;
  }

  // The win: the cage goes down the shaft with the player in it, a frame a
  // second; then the first-win bookkeeping and a key wait, with no text.
  Turn lift(Console& con) {
    cls(con, Layout::kText);
    for (const LiftFrame& frame : kLift) {
      cls(con, Layout::kFixed);
      row_ += frame.down;
      for (const CellChange& change : frame.cells) cell(change.y, change.x) = change.code;
      draw_lift(con);
      con.sleep_ms(kLiftFrameMs);
    }
    first_win(con);
    pause(con);
    return Turn::kOver;
  }

  // The lift's frames show only the player and codes 0 to 4: no monster, and
  // spikes and false walls are floor.
  void draw_lift(Console& con) {
    GlyphRows rows(con);
    for (int y = 0; y < kMaze.rows; ++y) {
      for (int x = 0; x < kMaze.cols; ++x) {
        int code = cell(y, x);
        rows.put(at(y, x) ? kPlayerGlyph : code <= kLooseWall ? glyph_of(code) : kFloorGlyph);
      }
      rows.end_line();
    }
  }

  int monster_row_ = kMonsterRow, monster_col_ = kMonsterCol;
};

}  // namespace

void case6(Console& con, World& world) {
  Level6 level;
  level.play(con, world);
}

}  // namespace vqz
