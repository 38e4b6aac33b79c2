#include "levels/case4.h"

#include "game/state.h"
#include "levels/frame.h"
#include "ui/ops.h"

namespace vqz {

namespace {

// clang-format off
constexpr int kMap[15][15] = {
    {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1},
    {1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1},
    {1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1},
    {1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1},
    {1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1},
    {1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1},
    {1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1},
    {1, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 3, 0, 0, 1},
    {1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1},
    {1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1},
    {1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1},
    {1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1},
    {1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1},
    {1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1},
    {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1},
};
// clang-format on

constexpr int kDoor = 2;
constexpr int kTelevision = 3;
constexpr int kNiuge = 9;  // 钮哥, out of the television
constexpr int kTvColumn = 11;
constexpr int kNiugeRow = 7, kNiugeColumn = 10;

constexpr Glyph kLegend[] = {
    kFloorGlyph,
    {1, "墙", kBrightMagenta},
    kDoorGlyph,
    {kTelevision, "电", kBrightGreen},
    {kNiuge, "钮", kGreen},
};

constexpr Glyph kSpikeGlyph{kNoCode, "刺", kGrey};

constexpr MazeData kMaze{
    .number = 4,
    .rows = 15,
    .cols = 15,
    .map = &kMap[0][0],
    .legend = kLegend,
    .last_row = 13,  // not a limit here: see allowed()
    .last_col = 13,
    .blocking = {},  // no code blocks a move
    .start_row = 7,
    .start_col = 9,
    .polls = {'A', 'D', 'W', 'S'},
    // No reset: the grey of the bottom spikes, drawn last, stays set
    // through the key wait.
    .reset_before_wait = false,
    .intro = {},  // the text depends on the difficulty: intro()
};

class Level4 : public MazeLevel {
 public:
  Level4() : MazeLevel(kMaze) {}

 private:
  Intro intro() const override {
    // The time the player is told he has: a step more on easy.
    return {.text = c[1] == kEasy ? "你发现自己居然回到了自己的房间里 "
                                    "你还没高兴0.145秒钟,你两边的墙壁就突然向你压了过来 "
                                    "作为数学天才的你一下子就计算出你还有走6步的时间逃离这里 "
                                    "请动动你聪明的脑袋,尽快离开这里吧!"
                                  : "你发现自己居然回到了自己的房间里 "
                                    "你还没高兴0.145秒钟,你两边的墙壁就突然向你压了过来 "
                                    "作为数学天才的你一下子就计算出你还有走5步的时间逃离这里 "
                                    "请动动你聪明的脑袋,尽快离开这里吧!",
            .empty_line = true,
            .prompt = kGoOnPrompt};
  }

  void start() override {
    top_ = c[1] == kNormal ? 1 : 0;
    bottom_ = kMaze.rows - 1 - top_;
  }

  bool spiked(int y) const { return y <= top_ || y >= bottom_; }

  void header(Console& con) override {
    if (phone_ == 1) {
      line(con, kBrightGreen, "听了钮哥的离谱发言,你十分生气,1+1=2才对!你掏出手机打算投诉");
    } else if (phone_ == 2) {
      line(con, kBrightGreen, "你掏出手机,却发现电视里的钮哥凭空出现了!");
    } else if (code_ == 3 && row_ != top_ && row_ != bottom_) {
      line(con, kBrightGreen, "慢慢靠近的墙壁似乎停下了......");
    } else if (!tv_found_) {
      con.end_line();
    } else if (tv_on_) {
      line(con, kBrightGreen,
           "电视里正在播放一段知名哲学家钮哥的名言:一加一等于三\n(提示:得数是一条关键线索)");
      // Granted, and announced, the first time the statement is seen.
      if (ac[0] == 0) line(con, kBrightGreen, "恭喜解锁成就:[数学天才!]");
      ac[0] = 1;
    } else {
      line(con, kBrightGreen, "你发现了一台电视,按E键和电视交互");
    }
  }

  // A spike row covers everything in it, the player included.
  const Glyph* draw_over(int y, int) override { return spiked(y) ? &kSpikeGlyph : nullptr; }

  // The spikes catch the player before he can move again; in hard the
  // spikes in the television's column let him through.
  Turn before_wait(Console& con) override {
    if (!spiked(row_)) return Turn::kGoOn;
    if (c[1] == kHard && col_ == kTvColumn) return won(con);
    cls(con, Layout::kText);
    line(con, kBrightYellow, "你被尖刺扎成了刺猬,通关失败\n按任意键返回首页");
    colorclear(con);
    pause(con);
    return Turn::kOver;
  }

  // No cell stops the player; only the columns are bounded, and the spikes
  // end the level before a row can leave the grid.
  bool allowed(int, int, int x) override { return x >= 1 && x <= kMaze.last_col; }

  Turn rules(Console& con) override {
    if (c[1] == kEasy) {
      // 1, 1, 3 in that order; a digit out of order is ignored.
      if (con.key_down('1') && code_ <= 1) ++code_;
      if (con.key_down('3') && code_ == 2) ++code_;
    }
    if (con.key_down('2') && tv_on_ && c[1] == kNormal) {
      phone_ = 1;
      cell(kNiugeRow, kNiugeColumn) = kNiuge;
    }
    if (cell(row_, col_) == kNiuge) phone_ = 2;
    if (con.key_down('K') && cell(row_, col_) == kNiuge) return won(con);
    if (cell(row_, col_) == kTelevision) tv_found_ = true;
    if (con.key_down('E') && tv_found_) tv_on_ = true;
    if (cell(row_, col_) == kDoor) return won(con);
    if (code_ <= 2) {
      ++top_;
      --bottom_;
    }
    return Turn::kGoOn;
  }

  Turn won(Console& con) {
    std::string_view text;
    switch (c[1]) {
      case kEasy:
        text = "你赶紧抓住机会向大门跑去,你进入了一片黑暗中......";
        break;
      case kNormal:
        text =
            "你开始和发表离谱言论的钮哥争论,但他坚持不听 你气愤地输入了/kill指令 "
            "趁着钮哥倒下,尖刺都在为他悲伤,你趁机溜了出去, 进入了一片黑暗中......";
        break;
      default:
        text = "你发现了一面可以穿过去的刺墙,你用尽全身力气向它撞去 你进入了一片黑暗中......";
        break;
    }
    return win(con, text, "按任意键返回首页");
  }

  int top_ = 0, bottom_ = 0;  // the spike rows: every row <= top_ or >= bottom_
  int code_ = 0;              // digits of 1, 1, 3 typed in order (easy)
  bool tv_found_ = false, tv_on_ = false;
  int phone_ = 0;  // 1: the complaint; 2: the player has stood on 钮哥's cell
};

}  // namespace

void case4(Console& con, World& world) {
  Level4 level;
  level.play(con, world);
}

}  // namespace vqz
