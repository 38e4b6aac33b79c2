// What a frame costs through the screen model: the game draws the whole
// screen again every turn, and only the difference goes out. Reported per
// frame: the time, and the bytes the terminal would receive, in UTF-8 and in
// GBK, against the fewest that could show the frame; with the classic
// palette in 24 bits for level 2 too. Compare with the ncurses peer
// (curses_bench.cpp) drawing the same.
#include <benchmark/benchmark.h>

#include "console/posix/terminal_screen_posix.h"
#include "console/screen_model.h"
#include "turn_console.h"

namespace vqz::bench {
namespace {

class ModelConsole : public TurnConsole {
 public:
  explicit ModelConsole(bool gbk, WindowSize window = {80, 24},
                        Palette palette = Palette::kTerminal)
      : TurnConsole(gbk, window), screen_(gbk) {
    screen_.set_palette(palette);
    set_palette(palette);
  }

 protected:
  std::int64_t end_frame() override {
    out_.clear();
    screen_.update(picture(), out_, true);
    benchmark::DoNotOptimize(out_.data());
    return static_cast<std::int64_t>(out_.size());
  }

 private:
  TerminalScreen screen_;
  std::string out_;
};

void BM_ModelLevel2Turn(benchmark::State& state) {
  ModelConsole con(state.range(0) != 0, {80, 24},
                   state.range(1) != 0 ? Palette::kClassic : Palette::kTerminal);
  const std::string path = level2_path();
  measure_frames(state, con, [&] { play_level2(con, path); });
}
BENCHMARK(BM_ModelLevel2Turn)
    ->ArgNames({"gbk", "classic"})
    ->Args({0, 0})
    ->Args({1, 0})
    ->Args({0, 1});

void BM_ModelLevel5Turn(benchmark::State& state) {
  ModelConsole con(false);
  measure_frames(state, con, [&] { play_level5(con); });
}
BENCHMARK(BM_ModelLevel5Turn);

// Level 7 wants a window of 71 × 29 once the boss is awake.
void BM_ModelLevel7SpikeFront(benchmark::State& state) {
  ModelConsole con(false, {80, 30});
  measure_frames(state, con, [&] { play_level7_spikes(con); });
}
BENCHMARK(BM_ModelLevel7SpikeFront);

void BM_ModelStillMenu(benchmark::State& state) {
  ModelConsole con(state.range(0) != 0);
  measure_frames(state, con, [&] { still_menu(con, 10); });
}
BENCHMARK(BM_ModelStillMenu)->ArgName("gbk")->Arg(0)->Arg(1);

}  // namespace
}  // namespace vqz::bench
