#include "levels/case3.h"

#include <algorithm>
#include <array>
#include <optional>
#include <span>
#include <string>

#include "game/random.h"
#include "game/state.h"
#include "levels/frame.h"
#include "ui/ops.h"

namespace vqz {

namespace {

// clang-format off
constexpr int kMap[12][12] = {
    {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1},
    {1, 0, 0, 0, 1, 0, 0, 0, 1, 1, 2, 1},
    {1, 0, 1, 0, 1, 1, 1, 0, 0, 1, 0, 1},
    {1, 3, 1, 0, 0, 0, 0, 0, 1, 1, 0, 1},
    {1, 0, 0, 0, 1, 1, 1, 0, 1, 1, 0, 1},
    {1, 1, 1, 0, 0, 0, 0, 1, 0, 1, 0, 1},
    {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 5, 1},
    {1, 1, 1, 1, 0, 0, 0, 1, 1, 1, 0, 1},
    {1, 0, 0, 1, 0, 1, 0, 1, 0, 0, 0, 1},
    {1, 1, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1},
    {1, 0, 0, 1, 1, 0, 1, 0, 1, 1, 1, 1},
    {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1},
};
// clang-format on

constexpr int kFloor = 0;
constexpr int kWall = 1;
constexpr int kDoor = 2;      // the exit door: a trap
constexpr int kCandy = 3;     // sweet
constexpr int kPoisoned = 4;  // the same glyph, a darker red
constexpr int kFlowers = 5;
constexpr int kWayOut = 6;  // the stone of easy, the monster of normal and hard

// The door is a shade darker than the usual one.
constexpr Glyph kDarkDoorGlyph{kDoor, "门", kBlue};
constexpr Glyph kCandyGlyph{kCandy, "糖", kBrightRed};
constexpr Glyph kPoisonedGlyph{kPoisoned, "糖", kRed};
constexpr Glyph kFlowersGlyph{kFlowers, "花", kBrightYellow};

constexpr Glyph kEasyLegend[] = {
    kFloorGlyph,
    kWallGlyph,
    kDarkDoorGlyph,
    kCandyGlyph,
    kPoisonedGlyph,
    kFlowersGlyph,
    {kWayOut, "石", kBrightBlue},
};
constexpr Glyph kLegend[] = {
    kFloorGlyph,
    kWallGlyph,
    kDarkDoorGlyph,
    kCandyGlyph,
    kPoisonedGlyph,
    kFlowersGlyph,
    {kWayOut, "怪", kBrightBlue},
};
constexpr int kBlocking[] = {kWall};

// Easy and the other two differ only in what stands at the way out.
constexpr MazeData maze(std::span<const Glyph> legend) {
  return {
      .number = 3,
      .rows = 12,
      .cols = 12,
      .map = &kMap[0][0],
      .legend = legend,
      .last_row = 10,
      .last_col = 10,
      .blocking = kBlocking,
      .intro = {.text = "密码游戏,都玩过吧? 特别是那种靠推理获取信息的游戏? "
                        "你钻过那个洞后,眼前豁然开朗,眼前有一扇巨大的密码门 上面显示:请输入3位密码 "
                        "继续探索这里,试着找找关于密码的线索吧!",
                .empty_line = false,
                .prompt = {}},  // the key wait alone
  };
}
constexpr MazeData kEasyMaze = maze(kEasyLegend);
constexpr MazeData kMaze = maze(kLegend);

constexpr std::string_view kFailClosing = "过关失败,按任意键返回主页";

// The press counter before it is armed, and again once it has opened the wall.
constexpr int kNotArmed = -1;

class Level3 : public MazeLevel {
 public:
  Level3() : MazeLevel(c[1] == kEasy ? kEasyMaze : kMaze) {}

 private:
  void start() override {
    if (c[1] >= kNormal) {
      // The start area is sealed: the only ways out are the poisoned candy
      // and the wall the press counter opens.
      cell(3, 1) = kPoisoned;
      cell(2, 3) = kWall;
    }
    flowers_seen_ = false;
    presses_ = kNotArmed;
    // Both draws on every difficulty, in this order, also where a number is
    // not used: the generator moves on by two at every entry.
    flower_count_ = draw_random() % 9 + 1;
    press_target_ = draw_random() % 9 + 1;
    if (c[1] <= kNormal) press_target_ = 7;
  }

  void header(Console& con) override {
    if (!flowers_seen_) {
      line(con, kBrightMagenta, "你在起点处发现一张纸条:你只有1次机会输入密码");
    } else if (c[1] != kHard) {
      line(con, kBrightMagenta, "你在地上发现了三朵小花,十分漂亮");
    } else {
      line(con, kBrightMagenta,
           "你在地上发现了" + std::to_string(flower_count_) +
               "朵小花,十分漂亮,小花旁边放着一张纸条:一人站杆顶");
    }
    con.end_line();
  }

  Turn key_pressed(Console& con, int key) override {
    // Once armed, every press of D counts, whether or not it moves the
    // player and wherever the player stands; only the column bound comes
    // first. The press that opens (1, 4) also carries a player on (1, 3)
    // into it.
    if (key == 'D' && col_ + 1 <= data_.last_col && presses_ != kNotArmed) {
      if (++presses_ == press_target_) {
        cell(1, 4) = kFloor;
        cell(10, 1) = kWayOut;
        presses_ = kNotArmed;
      }
    }
    return MazeLevel::key_pressed(con, key);
  }

  Turn rules(Console& con) override {
    if (here() == kCandy) {
      event_story(con,
                  "你发现了一颗糖果,你觉得应该挺好吃的, 你把糖果放进嘴里,甜滋滋的,你高兴极了, "
                  "唱着《七里香》继续前进");
      cell(3, 1) = kFloor;
      cell(8, 4) = kPoisoned;
      cell(10, 1) = kWayOut;
    }
    if (here() == kPoisoned) {
      return lose(
          con,
          "你发现了一颗糖果,你高兴极了, 觉得多吃这些糖果能让你变成超人 "
          "你一口吞下了糖果,不久就腹痛难忍,口吐白沫 你在闭上眼睛的最后一刻喊道:nm的这糖果有毒!!!",
          kFailClosing);
    }
    // Armed at the end of the turn that arrives: a D of that same turn does
    // not count. Easy never arms it, so (1, 4) stays a wall there.
    if (at(1, 3) && presses_ == kNotArmed && c[1] >= kNormal) presses_ = 0;
    if (here() == kFlowers) flowers_seen_ = true;
    if (here() == kDoor) {
      return lose(
          con,
          "你来到门前,发现这个门的颜色有点不对! 你刚想离开,门自动打开了,里面漆黑一片 "
          "出于好奇,你往里面看去, 你在门内发现了一具s体 你刚想跑,一股巨大的吸力把你吸了进去",
          kFailClosing);
    }
    if (here() == kWayOut) return password(con);
    return Turn::kGoOn;
  }

  int here() { return cell(row_, col_); }

  // One attempt per visit.
  Turn password(Console& con) {
    story_screen(con,
                 c[1] == kEasy
                     ? "你来到突然出现的石头前,原来它才是真正的大门! "
                       "你用手触碰上面的符文,一个显示屏凭空出现 请输入密码"
                     : "你来到突然出现的怪物前,怪物一口把你吞了,你来到了一个密室里! "
                       "密室里有一块石头,你用手触碰上面的符文, 一个显示屏凭空出现:请输入密码!");
    // The number is read as a formatted read takes it (blank lines skipped,
    // a sign, the digits up to the first other character); what else the
    // player typed on that line is thrown away, so a later save-code entry
    // starts on a line of its own. The end of input is a wrong password: the
    // level still ends with its story and key wait.
    std::optional<int> entry = con.read_int();
    con.drop_line();
    if (!entry || !right(*entry)) {
      return lose(con,
                  "你输完密码,却只听见一阵刺耳的警报声: 密码错误!密码错误! "
                  "地上突然裂开一个口子,你尖叫着掉了下去",
                  kFailClosing);
    }
    return win(
        con,
        "你输完密码,石头上突然出现一条裂痕,你掉了下去 再次睁开眼时,你发现自己身处一个温馨的房间 "
        "难道......你已经回到家了吗?",
        "按任意键返回首页");
  }

  // Text that is no number, or a number out of an int's range, reads as 0,
  // which is wrong on every difficulty.
  bool right(int entry) const {
    if (c[1] == kHard) {
      // 1, then the press target, then the flower count.
      return entry >= 100 && entry <= 199 && entry % 10 == flower_count_ &&
             entry / 10 % 10 == press_target_;
    }
    // The one chance of the note, the three flowers and the seven presses,
    // in any order.
    if (entry < 100 || entry > 999) return false;
    std::array<int, 3> digits{entry / 100, entry / 10 % 10, entry % 10};
    std::ranges::sort(digits);
    return digits == std::array<int, 3>{1, 3, 7};
  }

  bool flowers_seen_ = false;
  int flower_count_ = 1;     // shown and asked only on hard
  int press_target_ = 7;     // 7 on easy and normal
  int presses_ = kNotArmed;  // presses of D since it was armed
};

}  // namespace

void case3(Console& con, World& world) {
  Level3 level;
  level.play(con, world);
}

}  // namespace vqz
