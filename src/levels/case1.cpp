#include "levels/case1.h"

#include "game/state.h"
#include "levels/frame.h"
#include "ui/ops.h"

namespace vqz {

namespace {

// clang-format off
constexpr int kMap[10][10] = {
    {1, 1, 1, 1, 1, 1, 1, 1, 1, 1},
    {1, 0, 0, 0, 0, 0, 0, 0, 0, 1},
    {1, 0, 1, 1, 1, 1, 1, 1, 0, 1},
    {1, 0, 1, 1, 1, 1, 1, 1, 0, 1},
    {1, 0, 0, 0, 0, 0, 0, 1, 0, 1},
    {1, 1, 1, 1, 1, 1, 0, 0, 0, 1},
    {1, 0, 0, 0, 0, 0, 1, 1, 0, 1},
    {1, 1, 1, 1, 1, 0, 0, 0, 0, 1},
    {1, 2, 0, 0, 0, 0, 1, 1, 1, 1},
    {1, 1, 1, 1, 1, 1, 1, 1, 1, 1},
};
// clang-format on

constexpr int kKey = 3;  // the runaway key, placed only by the chase

constexpr Glyph kLegend[] = {
    kFloorGlyph,
    kWallGlyph,
    kDoorGlyph,
    {kKey, "钥", kBrightYellow},
};
constexpr int kBlocking[] = {1};

constexpr MazeData kMaze{
    .number = 1,
    .rows = 10,
    .cols = 10,
    .map = &kMap[0][0],
    .legend = kLegend,
    .last_row = 8,
    .last_col = 8,
    .blocking = kBlocking,
    .intro = {.text = "你重重摔落在地上,你环顾四周,发现自己身处在一个黑暗且潮湿的通道中 "
                      "你不禁联想到这几天电视播报的人口失踪案件,警方目前没有找到任何线索 "
                      "你根本记不清你是怎么来到这里的,不管如何,你打算先从这里出去 "
                      "殊不知,你将会在这个亿--点都不坑的矩阵里找到一个惊天的秘密...... ",
              .empty_line = false,
              .prompt = kGoOnPrompt},
};

constexpr std::string_view kClosing = "按任意键返回首页";

class Level1 : public MazeLevel {
 public:
  Level1() : MazeLevel(kMaze) {}

 private:
  // The chase only moves forward, one state per event: the key shows at
  // (1, 8), flees to (6, 1), then to (1, 2), where it can be caught.
  enum class Key { kNone, kShown, kFled, kFledAgain, kCaught };
  // The kick window opens at the first door visit on normal and hard, and
  // closes for good when the player sets foot on row 6 or column 6.
  enum class Kick { kNotOpened, kOpen, kClosed };

  void header(Console& con) override {
    // One hint a state of the chase, in its order.
    static constexpr std::string_view kHints[] = {
        "尝试着使用W,A,S,D控制角色进入大门吧!",
        "你没有钥匙打不开门,钥匙就在地图的某个角落,加油!",
        "钥匙:我先溜了,再见~~~",
        "钥匙:还想抓住我?没门!!!!!",
        "你把钥匙成功制服了,快去开门吧!\n钥匙:嘤嘤嘤,为我花生~",
    };
    line(con, kBrightMagenta, kHints[static_cast<int>(key_)]);
    con.end_line();
  }

  // Events look only at the position reached after all moves of the turn,
  // and each sees what the ones before it changed.
  Turn rules(Console& con) override {
    bool kick_allowed = c[1] != kEasy;
    if (key_ == Key::kNone && on_door()) {
      key_ = Key::kShown;
      cell(1, 8) = kKey;
      if (kick_allowed) {
        // The door throws the player back: the kick is for a quick return.
        kick_ = Kick::kOpen;
        row_ = 7;
        col_ = 5;
      }
    }
    if (kick_ == Kick::kOpen && (row_ == 6 || col_ == 6)) kick_ = Kick::kClosed;
    if (key_ == Key::kShown && on_door() && kick_allowed && kick_ == Kick::kOpen) {
      return win(con,
                 "你生气极了,觉得自己被门戏弄了,你一脚向门踹去 "
                 "哐当一声,可怜的门被你踹飞了出去,在天空中划出了一道完美的曲线...... "
                 "你赶紧走出去,却发现自己来到了一个新的迷宫中 "
                 "原来这是一个巨大的矩阵,你必须通过好几个迷宫才能逃出生天 "
                 "恭喜解锁第二关:千万别手欠!");
    }
    if (key_ == Key::kShown && at(1, 8)) {
      key_ = Key::kFled;
      cell(1, 8) = 0;
      cell(6, 1) = kKey;
    }
    if (key_ == Key::kFled && at(6, 1)) {
      key_ = Key::kFledAgain;
      cell(6, 1) = 0;
      cell(1, 2) = kKey;
    }
    if (key_ == Key::kFledAgain && at(1, 2)) {
      key_ = Key::kCaught;
      cell(1, 2) = 0;
    }
    if (key_ == Key::kFledAgain && on_door()) {
      if (c[1] == kEasy) {
        return win(con,
                   "你虽然没有带来钥匙,但门看在你很努力的份上,就勉为其难地帮你指引了出口的方向 "
                   "你赶紧走出门,却发现自己来到了一个新的迷宫中 "
                   "原来这是一个巨大的矩阵,你必须通过好几个迷宫才能逃出生天 "
                   "恭喜解锁第二关:千万别手欠!");
      }
      return lose(con, "你没有带来钥匙,门十分生气, 你还想辩解几句,但门根本不听,把你秒杀了 通关失败",
                  kClosing);
    }
    if (key_ == Key::kCaught && on_door()) {
      return lose(con,
                  "你带着制服了的钥匙来到门前,门却生气地把你秒杀了 "
                  "原来这把钥匙是门失散多年的哥哥,他以为是你绑架了他 通关失败",
                  kClosing);
    }
    con.end_line();
    return Turn::kGoOn;
  }

  bool on_door() const { return at(8, 1); }

  Key key_ = Key::kNone;
  Kick kick_ = Kick::kNotOpened;
};

}  // namespace

void case1(Console& con, World& world) {
  Level1 level;
  level.play(con, world);
}

}  // namespace vqz
