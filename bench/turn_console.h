// A console for measuring turns: every key wait ends a frame and answers the
// next key of a path; the polls after it see that key alone. Time is virtual,
// so sleeps cost nothing. Where the frame goes is the subclass's affair.
#pragma once

#include <benchmark/benchmark.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "console/console.h"
#include "game/state.h"
#include "levels/case2.h"
#include "shell/menu.h"

namespace vqz::bench {

// Thrown by the key wait after the last key of the path.
struct PathEnd {};

class TurnConsole : public Console, public ConsoleWindow {
 public:
  // Keys by letter, one a wait ("DDS": D, D, S).
  void set_path(std::string_view keys) {
    path_ = keys;
    next_ = 0;
  }

  void wait_key() override {
    end_frame();
    ++frames;
    if (next_ >= path_.size()) throw PathEnd{};
    key_ = path_[next_++];
  }
  bool key_down(int vk) override { return vk == key_; }
  void set_layout(Layout) override {}
  void drop_pending_keys() override {}
  std::int64_t now_ms() override { return clock_; }
  void sleep_until(std::int64_t deadline) override {
    end_frame();
    if (deadline > clock_) clock_ = deadline;
  }
  std::optional<std::string> read_line() override { return std::nullopt; }
  ConsoleWindow& window() override { return *this; }
  void message_box(std::string_view, std::string_view) override {}

  std::int64_t frames = 0;  // key waits so far
  std::int64_t bytes = 0;   // sent to the terminal so far

 protected:
  // The frame is complete: show it.
  virtual void end_frame() = 0;

 private:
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
    case2(con);
  } catch (const PathEnd&) {
  }
}

// `passes` passes of the main menu with a key that opens nothing.
inline void still_menu(TurnConsole& con, int passes) {
  reset_state();
  cs[1] = 3;
  con.set_path(std::string(static_cast<std::size_t>(passes), 'X'));
  try {
    for (;;) menu_pass(con);
  } catch (const PathEnd&) {
  }
}

// Runs `visit` once to draw the first, whole frame, then once an iteration,
// and reports the time and the bytes a frame.
template <typename Visit>
void measure_frames(benchmark::State& state, TurnConsole& con, Visit visit) {
  visit();
  const std::int64_t bytes = con.bytes, frames = con.frames;
  for (auto _ : state) visit();
  auto counted = static_cast<double>(con.frames - frames);
  state.counters["frame"] =
      benchmark::Counter(counted, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  state.counters["bytes_per_frame"] = static_cast<double>(con.bytes - bytes) / counted;
}

}  // namespace vqz::bench
