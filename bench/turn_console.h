// A console for measuring turns: every key wait ends a frame and answers the
// next key of a path; the polls after it see that key alone. Time is virtual,
// so sleeps cost nothing. Where the frame goes is the subclass's affair; the
// console keeps the picture the game draws, and for each frame the fewest
// bytes that could show it: the minimum a turn is measured against.
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "console/console.h"
#include "console/posix/sgr_posix.h"
#include "console/screen_model.h"
#include "cpu_counter.h"
#include "game/scripted/world_scripted.h"
#include "game/state.h"
#include "levels/case2.h"
#include "levels/case5.h"
#include "levels/case7.h"
#include "shell/menu.h"

namespace vqz::bench {

// Thrown by the key wait after the last key of the path.
struct PathEnd {};

// The fewest bytes that bring a terminal from one picture to the next: only
// the columns that changed, each stretch of them reached by the shortest
// move from where the last one ended (the rows taken from the cursor's own,
// then from the top), a colour code only where the colour changes and then
// the shortest, an erase (or blanks) for a row's tail. Equal columns between
// changes are moved over, never sent again.
class MinimumBytes {
 public:
  explicit MinimumBytes(bool gbk) : gbk_(gbk) {}

  std::int64_t update(const ScreenModel& m) {
    const WindowSize window = m.window();
    if (window != window_) {
      // A new window is drawn whole: no minimum to speak of.
      window_ = window;
      shown_.assign(static_cast<std::size_t>(window.rows), {});
      row_ = col_ = attr_ = -1;
    }
    std::int64_t bytes = 0;
    const int first = row_ >= 0 && col_ >= 0 ? row_ : -1;
    if (first >= 0) bytes += update_row(m, first);
    for (int r = 0; r < window.rows; ++r) {
      if (r != first) bytes += update_row(m, r);
    }
    return bytes;
  }

  void set_palette(Palette palette) { palette_ = palette; }

 private:
  // The bytes of row `r`, which is shown as the model has it from now on.
  std::int64_t update_row(const ScreenModel& m, int r) {
    const WindowSize window = m.window();
    std::int64_t bytes = 0;
    std::span<const Cell> want = m.row(r);
    std::vector<Cell>& have = shown_[static_cast<std::size_t>(r)];
    const std::size_t wide = std::max(want.size(), have.size());
    auto wanted = [&](std::size_t c) { return c < want.size() ? want[c] : Cell{}; };
    auto shown = [&](std::size_t c) { return c < have.size() ? have[c] : Cell{}; };
    for (std::size_t c = 0; c < wide;) {
      if (wanted(c) == shown(c)) {
        ++c;
        continue;
      }
      if (c > 0 && c < want.size() && want[c].width == 0) --c;
      bytes += move(r, static_cast<int>(c));
      if (c >= want.size()) {
        if ((attr_ & 0xf0) != 0 || attr_ < 0) bytes += color(kPlain);
        bytes += std::min<std::int64_t>(3, static_cast<std::int64_t>(have.size() - c));
        col_ = -1;
        break;
      }
      while (c < want.size() && (wanted(c) != shown(c) || want[c].width == 0)) {
        const Cell& cell = want[c];
        if (!(cell.blank() && attr_ >= 0 && (attr_ & 0xf0) == 0)) bytes += color(cell.attr);
        bytes += cell.glyph < 0x80 ? 1 : gbk_ ? 2 : cell.glyph < 0x800 ? 2 : 3;
        c += std::max<std::size_t>(cell.width, 1);
      }
      col_ = c >= static_cast<std::size_t>(window.cols) ? -1 : static_cast<int>(c);
    }
    have.assign(want.begin(), want.end());
    return bytes;
  }

  static int digits(int n) { return n < 10 ? 1 : n < 100 ? 2 : 3; }
  // ESC [ n X, with n left out where it is 1.
  static int csi(int n) { return 3 + (n == 1 ? 0 : digits(n)); }
  static int horizontal(int from, int to) {
    if (from == to) return 0;
    int best = std::min(csi(std::abs(to - from)), csi(to + 1));  // relative, or the column
    if (to < from) best = std::min(best, from - to);             // back-spaces
    return std::min(best, 1 + (to > 0 ? csi(to) : 0));           // CR, then on
  }
  std::int64_t move(int row, int col) {
    if (row == row_ && col == col_) return 0;
    int best = 3 + (row > 0 || col > 0 ? digits(row + 1) : 0) + (col > 0 ? 1 + digits(col + 1) : 0);
    if (row_ >= 0 && col_ >= 0) {
      if (row == row_) {
        best = std::min(best, horizontal(col_, col));
      } else if (row > row_) {
        best = std::min(best, 2 * (row - row_) + horizontal(0, col));  // CR LF each
        best = std::min(best, csi(row - row_) + horizontal(col_, col));
      } else {
        best = std::min(best, csi(row_ - row) + horizontal(col_, col));
      }
    }
    row_ = row;
    col_ = col;
    return best;
  }
  std::int64_t color(int attr) {
    auto n = static_cast<std::int64_t>(sgr_change_size(attr_, attr, palette_));
    attr_ = attr;
    return n;
  }

  bool gbk_;
  Palette palette_ = Palette::kTerminal;
  WindowSize window_{0, 0};
  std::vector<std::vector<Cell>> shown_;
  int row_ = -1, col_ = -1, attr_ = -1;
};

class TurnConsole : public Console, public ConsoleWindow {
 public:
  explicit TurnConsole(bool gbk = false, WindowSize window = {80, 24})
      : picture_(window), minimum_(gbk) {}

  // The game's drawing: into the picture, and to the subclass.
  void clear(Layout) final {
    picture_.clear();
    draw_clear();
  }
  void begin_footer() final {}
  void set_color(int attr) final {
    picture_.set_color(attr);
    draw_color(attr);
  }
  void write(std::string_view text) final {
    picture_.write(text);
    draw_text(text);
  }
  void end_line() final {
    picture_.end_line();
    draw_line_end();
  }
  void flush() override { frame(); }

  // Keys by letter, one a wait ("DDS": D, D, S).
  void set_path(std::string_view keys) {
    path_ = keys;
    next_ = 0;
  }

  // Frames before the wait of key `skip` of the path are drawn but not
  // counted.
  void count_from(std::size_t skip) { skip_ = skip; }

  void wait_key() override {
    frame();
    if (next_ >= skip_) ++frames;
    if (next_ >= path_.size()) throw PathEnd{};
    key_ = path_[next_++];
  }
  bool key_down(int vk) override { return vk == key_; }
  void drop_pending_keys() override {}
  std::int64_t now_ms() override { return clock_; }
  void sleep_until(std::int64_t deadline) override {
    frame();
    if (deadline > clock_) clock_ = deadline;
  }
  std::optional<std::string> read_line() override { return std::nullopt; }
  ConsoleWindow& window() override { return *this; }
  void message_box(std::string_view, std::string_view) override {}

  std::int64_t frames = 0;   // key waits counted so far
  std::int64_t bytes = 0;    // sent to the terminal in them
  std::int64_t minimum = 0;  // the fewest bytes that could have shown them
  double worst = 0;          // the largest ratio of a frame to its minimum

 protected:
  const ScreenModel& picture() const { return picture_; }
  void set_palette(Palette palette) { minimum_.set_palette(palette); }
  virtual void draw_clear() {}
  virtual void draw_color(int) {}
  virtual void draw_text(std::string_view) {}
  virtual void draw_line_end() {}
  // The frame is complete: show it; the bytes it took.
  virtual std::int64_t end_frame() = 0;

 private:
  void frame() {
    std::int64_t sent = end_frame();
    std::int64_t least = minimum_.update(picture_);
    if (next_ < skip_) return;
    bytes += sent;
    minimum += least;
    if (least > 0) worst = std::max(worst, static_cast<double>(sent) / static_cast<double>(least));
  }

  ScreenModel picture_;
  MinimumBytes minimum_;
  std::size_t skip_ = 0;
  std::string path_;
  std::size_t next_ = 0;
  int key_ = 0;
  std::int64_t clock_ = 0;
};

// The level 2 path: right along the top corridor, then down and up at its
// end; every key moves the player one cell.
inline std::string level2_path() {
  std::string path(9, 'D');
  for (int i = 0; i < 8; ++i) path += "SSWW";
  return path;
}

// A visit of level 2 along `path` on normal, stories off.
inline void play_level2(TurnConsole& con, std::string_view path) {
  reset_state();
  cs[1] = 1;
  c[2] = 1;
  con.set_path(path);
  try {
    ScriptedWorld world;
    case2(con, world);
  } catch (const PathEnd&) {
  }
}

// Level 5 on easy, stories off: down to the flashlight, on to the key and
// round towards the door, the view widening as the player goes.
inline void play_level5(TurnConsole& con) {
  reset_state();
  cs[1] = 4;
  c[1] = kEasy;
  c[2] = 1;
  con.set_path(
      "SSSSSSS"
      "WWDDWWDWDDDWWDDD"
      "AAASSDSDDWDWDWDDDDSSSSDDDWWWDDDDDSSSDDWWDD");
  try {
    ScriptedWorld world;
    case5(con, world);
  } catch (const PathEnd&) {
  }
}

// The keys of level 7 up to the waking of the boss, on normal with the gun
// bought; after them the player stands still while the spikes sweep the
// grid a column a turn.
inline constexpr std::string_view kLevel7ToBoss = "SSSDDDSDDDDSDSSDSDSDDSDSDSSDDDDDSSDSSS";

// Level 7 to the boss, and fifteen turns of the spike front (counted alone).
inline void play_level7_spikes(TurnConsole& con) {
  reset_state();
  cs[1] = 6;
  shop[0] = 1;
  c[1] = kNormal;
  c[2] = 1;
  con.set_path(std::string(kLevel7ToBoss) + std::string(15, '.'));
  con.count_from(kLevel7ToBoss.size() + 1);
  try {
    ScriptedWorld world;
    case7(con, world);
  } catch (const PathEnd&) {
  }
}

// `passes` passes of the main menu with a key that opens nothing.
inline void still_menu(TurnConsole& con, int passes) {
  reset_state();
  cs[1] = 3;
  con.set_path(std::string(static_cast<std::size_t>(passes), 'X'));
  try {
    ScriptedWorld world;
    for (;;) menu_pass(con, world);
  } catch (const PathEnd&) {
  }
}

// Runs `visit` once to draw the first, whole frame, then once an iteration,
// and reports the time, the instructions (or processor time) and the bytes a frame,
// against the minimum: on average and in the worst frame. The picture and
// the minimum are kept for every console alike, so their instructions weigh
// on all the same.
template <typename Visit>
void measure_frames(benchmark::State& state, TurnConsole& con, Visit visit) {
  visit();
  const std::int64_t bytes = con.bytes, frames = con.frames, minimum = con.minimum;
  con.worst = 0;
  CpuCounter cpu;
  const std::uint64_t start = cpu.now();
  for (auto _ : state) visit();
  const std::uint64_t spent = cpu.now() - start;
  auto counted = static_cast<double>(con.frames - frames);
  cpu.report(state, spent, counted, "frame");
  state.counters["frame"] =
      benchmark::Counter(counted, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  state.counters["bytes_per_frame"] = static_cast<double>(con.bytes - bytes) / counted;
  state.counters["minimum_per_frame"] = static_cast<double>(con.minimum - minimum) / counted;
  state.counters["vs_minimum"] =
      static_cast<double>(con.bytes - bytes) / static_cast<double>(con.minimum - minimum);
  state.counters["worst_vs_minimum"] = con.worst;
}

}  // namespace vqz::bench
