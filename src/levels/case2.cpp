#include "levels/case2.h"

#include "game/state.h"
#include "levels/frame.h"
#include "ui/ops.h"

namespace vqz {

namespace {

// clang-format off
constexpr int kMap[12][12] = {
    {1, 3, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1},
    {1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1},
    {1, 9, 1, 1, 1, 1, 1, 1, 1, 1, 0, 1},
    {1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1},
    {1, 0, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1},
    {1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1},
    {1, 9, 1, 1, 1, 1, 1, 1, 1, 1, 0, 1},
    {1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1},
    {1, 0, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1},
    {1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 3},
    {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 2, 1},
    {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1},
};
// clang-format on

constexpr int kWall = 1;
constexpr int kFakeWall = 3;       // a look-alike glyph in the wall colour
constexpr int kHiddenPassage = 9;  // the wall glyph, a shade too dark

constexpr Glyph kLegend[] = {
    kFloorGlyph,
    kWallGlyph,
    kDoorGlyph,
    {kFakeWall, "樯", kBrightGreen},
    {kHiddenPassage, "墙", kGreen},
};
constexpr int kBlocking[] = {kWall};

constexpr MazeData kMaze{
    .number = 2,
    .rows = 12,
    .cols = 12,
    .map = &kMap[0][0],
    .legend = kLegend,
    .last_row = 10,
    .last_col = 10,
    .blocking = kBlocking,
    .intro = {.text = "你的头上出现了一个提示:千万别手欠! "
                      "你瞬间回想起在一款名为啾啾迷阵记v2.5.0的游戏里的惨痛经历...... "
                      "好在你积攒了足够的经验,继续努力吧!",
              .empty_line = true,
              .prompt = kGoOnPrompt},
};

constexpr std::string_view kClosing = "按任意键回到首页";
constexpr std::string_view kBumpStory =
    "因为第一次的成功,你得意极了,以为自己学会了穿墙术 "
    "你猛地撞向矩阵的墙壁,墙壁质量巨好,你疼的呜哇乱叫";

class Level2 : public MazeLevel {
 public:
  Level2() : MazeLevel(kMaze) {}

 private:
  void start() override {
    if (c[1] == kEasy) {
      // On easy the hidden passages are solid: the way down is the illusion.
      cell(2, 1) = kWall;
      cell(6, 1) = kWall;
    } else if (c[1] == kHard) {
      cell(9, 11) = kWall;
    }
  }

  void header(Console& con) override {
    switch (task_) {
      case 1:
        line(con, kBrightMagenta, "任务1:不要向左走!");
        break;
      case 2:
        line(con, kBrightMagenta, "任务2:不要向右走!(提示:和MC指令有关)");
        break;
      default:
        // On hard the rule is written in the wrong colour: the clue that
        // this rule may be broken.
        line(con, c[1] == kHard ? kRed : kBrightMagenta, "任务3:不要进门!");
        break;
    }
    con.end_line();
  }

  // Each task turns one of the movement keys into a trap; the door lies
  // between the polls of S and W.
  Turn moves(Console& con) override {
    if (con.key_down('D')) {
      if (task_ == 3 && c[1] != kHard && at(9, 10)) {
        return win(con, "你发现墙上有一个洞,你钻了过去,眼前豁然开朗 已解锁第三关:我的密码!");
      }
      if (task_ == 2) {
        return lose(con,
                    "你因为通过了规则1感到得意,你试图打破规则向右走,你认为规则很菜, "
                    "却发现你的面前出现了一个弹簧,你被弹飞了起来,变成了一只自由的小鸟 过关失败",
                    kClosing);
      }
      step('D');
    }
    if (con.key_down('A')) {
      if (task_ == 1) {
        return lose(con,
                    "你试图打破规则向左走,你认为规则很菜, "
                    "却忘记了在啾啾迷阵记v2.5.0里的惨痛经历 你被突然出现的尖刺扎成了刺猬 过关失败",
                    kClosing);
      }
      if (task_ == 2) {
        event_story(con, kBumpStory);
      } else {
        step('A');
      }
    }
    if (con.key_down('S')) {
      if (task_ == 2) {
        // Task 2 never lets the player down; a wall below hurts.
        if (row_ + 1 > kMaze.last_row || cell(row_ + 1, col_) == kWall)
          event_story(con, kBumpStory);
      } else {
        step('S');
      }
    }
    if (task_ == 3 && at(10, 10)) return door(con);
    if (con.key_down('W')) {
      if (at(1, 1) && c[1] == kEasy) {
        if (task_ == 1) task_ = 2;
        row_ = 9;
        cell(8, 1) = kWall;
        event_story(con,
                    "你想起了在家里打游戏玩坑图时的情景,每次都被幻象方块坑到 "
                    "你试图穿越方块,你成功了, 你在地图的另一个地方出现......");
      } else if (at(1, 1)) {
        event_story(con,
                    "你自以为发现了一面假墙,你十分兴奋,一头撞了上去 "
                    "你的头上鼓起了一个大包,你仔细一看, 发现这面墙上只是涂了一层荧光涂料......");
      } else {
        step('W');
      }
    }
    return Turn::kGoOn;
  }

  Turn door(Console& con) {
    if (c[1] != kHard) {
      return lose(con,
                  "作为一个勇士,你用尽全身力气朝门撞去,但门的弹性很好 "
                  "你以图博士不能理解的角度在矩阵中风车回旋 过关失败",
                  kClosing);
    }
    // The hard win shows its closing line before the award.
    return win(con,
               "作为一个细心的小盆友,你发现规则的颜色不对! 你用尽全身力气朝门撞去,果然, "
               "门以图博士不能理解的角度在矩阵中风车回旋 你赶紧跑了出去 已解锁第三关:我的密码!",
               "通关成功,按任意键回到首页", Closing::kBeforeAward);
  }

  Turn rules(Console& con) override {
    if (task_ == 2 && con.key_down('T')) {
      if (c[1] != kHard) {
        task_ = 3;
        col_ = 10;
        event_story(con,
                    "因为一直被坑,你非常气恼,打算开指令过关,没想到真成功了 "
                    "你输入了/tp指令来到了门前 但新的规则却给了你1000点暴击......");
      } else {
        event_story(con,
                    "你试图开指令过关,没想到作者开了防作弊系统 "
                    "看来这个办法是行不通了,你只能另寻他路...... 作者:哈哈,没想到吧!");
      }
    }
    if (task_ == 2 && c[1] == kHard) {
      if (con.key_down('K')) ++k_;
      if (con.key_down('I')) ++i_;
      if (con.key_down('L')) ++l_;
    }
    if (at(9, 1) && c[1] != kEasy && task_ == 1) {
      event_story(con,
                  "你发现了有几堵墙的颜色不正常! 你试着用手触摸它们,果然是空心的!"
                  "你赶紧顺着他们钻了进去 你成功了,你来到了地图的另一个地方......");
      task_ = 2;
    }
    // /kill, typed one letter a turn; the counters only grow, so one key too
    // many spoils it for this visit.
    if (k_ == 1 && i_ == 1 && l_ == 2 && c[1] == kHard && task_ == 2) {
      task_ = 3;
      col_ = 10;
      event_story(
          con,
          "你觉得作者太玩不起了,干脆输入了/kill,没想到这个指令生效了 "
          "你赶紧在门前面设置了重生点,你被瞬间传送到门前 但新的规则却给了你1000点暴击......");
    }
    return Turn::kGoOn;
  }

  int task_ = 1;
  int k_ = 0, i_ = 0, l_ = 0;  // presses of K, I and L in task 2 on hard
};

}  // namespace

void case2(Console& con, World& world) {
  Level2 level;
  level.play(con, world);
}

}  // namespace vqz
