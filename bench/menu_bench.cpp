// What the game costs: building one main-menu frame, and how closely the
// story player keeps its 30 ms a byte on a real clock.
#include <benchmark/benchmark.h>

#include <algorithm>

#include "console/scripted/console_scripted.h"
#include "game/scripted/world_scripted.h"
#include "game/state.h"
#include "shell/menu.h"
#include "ui/story.h"
#include "void_console.h"

namespace vqz {
namespace {

void BM_MenuFrame(benchmark::State& state) {
  reset_state();
  cs[1] = 3;
  news = 1;
  ScriptedWorld world;
  for (auto _ : state) {
    ScriptedConsole con;
    con.press({"X"});
    menu_pass(con, world);
    benchmark::DoNotOptimize(con.screen_spans());
  }
}
BENCHMARK(BM_MenuFrame);

// Reports how far a story of `bytes` GBK bytes ends from bytes × 30 ms.
void BM_StoryTimingError(benchmark::State& state) {
  const int chars = static_cast<int>(state.range(0));
  std::string text;
  for (int i = 0; i < chars; ++i) text += "阵";
  VoidConsole con;
  double worst = 0;
  for (auto _ : state) {
    std::int64_t start = con.now_ms();
    print(text, con);
    double error = static_cast<double>(con.now_ms() - start - chars * 60);
    worst = std::max(worst, error < 0 ? -error : error);
  }
  state.counters["error_ms"] = worst;
}
BENCHMARK(BM_StoryTimingError)->Arg(50)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace vqz
