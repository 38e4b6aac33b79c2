// What a frame costs through the screen model: the game draws the whole
// screen again every turn, and only the difference goes out. Reported per
// frame: the time, and the bytes the terminal would receive, in UTF-8 and in
// GBK. Compare with the ncurses peer (curses_bench.cpp) drawing the same.
#include <benchmark/benchmark.h>

#include "console/posix/terminal_screen_posix.h"
#include "console/screen_model.h"
#include "turn_console.h"

namespace vqz::bench {
namespace {

class ModelConsole : public TurnConsole {
 public:
  explicit ModelConsole(bool gbk) : screen_(gbk) {}

  void clear() override { model_.clear(); }
  void set_color(int attr) override { model_.set_color(attr); }
  void write(std::string_view text) override { model_.write(text); }
  void end_line() override { model_.end_line(); }
  void flush() override { end_frame(); }

 protected:
  void end_frame() override {
    out_.clear();
    screen_.update(model_, out_, false);
    bytes += static_cast<std::int64_t>(out_.size());
    benchmark::DoNotOptimize(out_.data());
  }

 private:
  ScreenModel model_{{80, 24}};
  TerminalScreen screen_;
  std::string out_;
};

void BM_ModelLevel2Turn(benchmark::State& state) {
  ModelConsole con(state.range(0) != 0);
  const std::string path = level2_path();
  measure_frames(state, con, [&] { play_level2(con, path); });
}
BENCHMARK(BM_ModelLevel2Turn)->ArgName("gbk")->Arg(0)->Arg(1);

void BM_ModelStillMenu(benchmark::State& state) {
  ModelConsole con(state.range(0) != 0);
  measure_frames(state, con, [&] { still_menu(con, 10); });
}
BENCHMARK(BM_ModelStillMenu)->ArgName("gbk")->Arg(0)->Arg(1);

}  // namespace
}  // namespace vqz::bench
