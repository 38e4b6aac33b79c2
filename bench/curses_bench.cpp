// The peer to measure the screen model against: ncurses, given the same
// frames by the same game code (level 2 along the same path, the still main
// menu), drawing into a pseudo-terminal of the same size. Built only where
// ncurses (with wide characters) is installed.
#include <benchmark/benchmark.h>
#include <curses.h>
#include <fcntl.h>
#include <pty.h>
#include <unistd.h>

#include <array>
#include <clocale>
#include <cstdio>
#include <stdexcept>
#include <string>

#include "turn_console.h"

namespace vqz::bench {
namespace {

class CursesConsole : public TurnConsole {
 public:
  explicit CursesConsole(WindowSize window = {80, 24}) : TurnConsole(false, window) {
    winsize size{};
    size.ws_col = static_cast<unsigned short>(window.cols);
    size.ws_row = static_cast<unsigned short>(window.rows);
    if (openpty(&master_, &slave_, nullptr, nullptr, &size) != 0)
      throw std::runtime_error("openpty");
    fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
    // ncurses takes multibyte text in the locale's encoding.
    old_locale_ = std::setlocale(LC_CTYPE, nullptr);
    std::setlocale(LC_CTYPE, "C.UTF-8");
    out_ = fdopen(slave_, "w");
    in_ = fdopen(dup(slave_), "r");
    screen_ = newterm("xterm-256color", out_, in_);
    set_term(screen_);
    start_color();
    // Without it the plain colour would be black on black.
    use_default_colors();
    cbreak();
    noecho();
    curs_set(0);
    pairs_.fill(-1);
    drain();
  }

  ~CursesConsole() override {
    endwin();
    delscreen(screen_);
    std::fclose(out_);
    std::fclose(in_);
    close(master_);
    std::setlocale(LC_CTYPE, old_locale_.c_str());
  }

  void draw_clear() override { erase(); }
  void draw_color(int attr) override { attrset(COLOR_PAIR(pair_of(attr & 0xff))); }
  void draw_text(std::string_view text) override {
    addnstr(text.data(), static_cast<int>(text.size()));
  }
  void draw_line_end() override { addch('\n'); }

 protected:
  std::int64_t end_frame() override {
    refresh();
    return drain();
  }

 private:
  // Letters and fill as curses colours (ANSI order, bright ones from 8);
  // plain is the terminal's own colours, as the game's backend sends it.
  int pair_of(int attr) {
    if (attr == 7) return 0;
    int& pair = pairs_[static_cast<std::size_t>(attr)];
    if (pair < 0) {
      auto ansi = [](int bits) {
        return ((bits & 4) >> 2) | (bits & 2) | ((bits & 1) << 2) | (bits & 8);
      };
      int bg = attr >> 4;
      pair = ++used_pairs_;
      init_pair(static_cast<short>(pair), static_cast<short>(ansi(attr & 15)),
                static_cast<short>(bg == 0 ? -1 : ansi(bg)));
    }
    return pair;
  }

  std::int64_t drain() {
    std::int64_t got = 0;
    char buf[4096];
    for (;;) {
      ssize_t n = read(master_, buf, sizeof buf);
      if (n <= 0) break;
      got += n;
    }
    return got;
  }

  int master_ = -1, slave_ = -1;
  std::FILE* out_ = nullptr;
  std::FILE* in_ = nullptr;
  SCREEN* screen_ = nullptr;
  std::string old_locale_;
  std::array<int, 256> pairs_;
  int used_pairs_ = 0;
};

void BM_CursesLevel2Turn(benchmark::State& state) {
  CursesConsole con;
  const std::string path = level2_path();
  measure_frames(state, con, [&] { play_level2(con, path); });
}
BENCHMARK(BM_CursesLevel2Turn);

void BM_CursesLevel5Turn(benchmark::State& state) {
  CursesConsole con;
  measure_frames(state, con, [&] { play_level5(con); });
}
BENCHMARK(BM_CursesLevel5Turn);

void BM_CursesLevel7SpikeFront(benchmark::State& state) {
  CursesConsole con({80, 30});
  measure_frames(state, con, [&] { play_level7_spikes(con); });
}
BENCHMARK(BM_CursesLevel7SpikeFront);

void BM_CursesStillMenu(benchmark::State& state) {
  CursesConsole con;
  measure_frames(state, con, [&] { still_menu(con, 10); });
}
BENCHMARK(BM_CursesStillMenu);

}  // namespace
}  // namespace vqz::bench
