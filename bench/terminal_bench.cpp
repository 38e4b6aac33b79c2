// The real terminal backend, writing into a pseudo-terminal: what a level 2
// turn and a still main-menu pass cost through it (time, instructions and
// bytes a frame, in UTF-8 and GBK), and how long after a key press its new
// frame arrives, with kitty-style press and release events and with legacy
// key bytes.
//
// The game runs in a thread of its own; this one is the terminal: it answers
// the backend's queries, types the keys and reads the screen.
#include <benchmark/benchmark.h>
#include <poll.h>
#include <pty.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "console/posix/console_posix.h"
#include "cpu_counter.h"
#include "game/scripted/world_scripted.h"
#include "game/state.h"
#include "levels/case2.h"
#include "shell/menu.h"
#include "turn_console.h"

namespace vqz::bench {
namespace {

using Keys = TerminalSetup::Keys;

// A game on the other side of a pseudo-terminal of 80 × 24.
class PtyGame {
 public:
  // Starts the backend in a thread of its own and runs `game` there, once
  // a round, until the game is ended.
  PtyGame(Keys keys, bool gbk, std::function<void(Console&)> game) : kitty_(keys == Keys::kKitty) {
    winsize size{};
    size.ws_col = 80;
    size.ws_row = 24;
    openpty(&master_, &slave_, nullptr, nullptr, &size);
    TerminalSetup setup;
    setup.tty = setup.in = setup.out = slave_;
    setup.keys = keys;
    setup.gbk = gbk;
    thread_ = std::thread([this, setup, game] {
      // What the game's thread spends, counted from its start.
      CpuCounter cpu;
      unit = cpu.unit();
      const std::uint64_t start = cpu.now();
      try {
        std::unique_ptr<Console> con = make_terminal_console(setup);
        for (;;) {
          game(*con);
          spent = cpu.now() - start;
          ++rounds;
        }
      } catch (const ProgramExit&) {
      }
      ended_ = true;
    });
    // Keys typed before the backend is set up would be taken for leftovers
    // of its queries: the game's first frame comes first.
    while (!answered_) read(10);
    while (read(100) > 0) {
    }
  }

  ~PtyGame() {
    // Ctrl+C ends it; its farewell query is answered meanwhile.
    type(kitty_ ? "\x1b[57442u\x1b[99;5u" : "\x03");
    while (!ended_) read(10);
    thread_.join();
    close(master_);
    close(slave_);
  }

  void type(std::string_view bytes) {
    ssize_t ignored = ::write(master_, bytes.data(), bytes.size());
    (void)ignored;
  }

  // What the terminal sends for a key going down, and up.
  std::string press(char letter) const {
    return kitty_ ? "\x1b[" + std::to_string(letter) + "u" : std::string(1, letter);
  }
  std::string release(char letter) const {
    return kitty_ ? "\x1b[" + std::to_string(letter) + ";1:3u" : "";
  }
  std::string ctrl_z() const {
    return kitty_ ? "\x1b[57442u\x1b[122;5u\x1b[122;5:3u\x1b[57442;5:3u" : "\x1a";
  }

  // Reads what the game wrote within `timeout_ms`, answering its queries;
  // the bytes read.
  std::size_t read(int timeout_ms) {
    pollfd p{master_, POLLIN, 0};
    if (poll(&p, 1, timeout_ms) <= 0) return 0;
    char buf[8192];
    ssize_t n = ::read(master_, buf, sizeof buf);
    if (n <= 0) return 0;
    std::string_view got(buf, static_cast<std::size_t>(n));
    // As most terminals do, "·" takes one column: the probe at the start of
    // row 2 leaves the cursor in column 2.
    if (got.find("\x1b[6n") != std::string_view::npos) type("\x1b[2;2R");
    if (got.find("\x1b[c") != std::string_view::npos) {
      type("\x1b[?62;c");
      answered_ = true;
    }
    bytes += static_cast<std::size_t>(n);
    return static_cast<std::size_t>(n);
  }

  // Whether the game writes something by `deadline` (read, answering its
  // queries); waits to the microsecond.
  bool wrote_by(std::chrono::steady_clock::time_point deadline) {
    auto left = deadline - std::chrono::steady_clock::now();
    if (left < std::chrono::nanoseconds(0)) left = std::chrono::nanoseconds(0);
    timespec wait{};
    wait.tv_sec =
        static_cast<time_t>(std::chrono::duration_cast<std::chrono::seconds>(left).count());
    wait.tv_nsec = static_cast<long>((left - std::chrono::seconds(wait.tv_sec)).count());
    pollfd p{master_, POLLIN, 0};
    return ppoll(&p, 1, &wait, nullptr) > 0 && read(0) > 0;
  }

  // Reads until the game has run `round` rounds.
  void until_round(std::int64_t round) {
    while (rounds < round) read(1);
    while (read(0) > 0) {
    }
  }

  std::atomic<std::int64_t> rounds{0};
  std::size_t bytes = 0;
  // The game thread's instructions (or processor time) by the end of its
  // last round.
  std::atomic<std::uint64_t> spent{0};
  std::string unit;  // written before the first round

 private:
  bool kitty_;
  int master_ = -1, slave_ = -1;
  std::thread thread_;
  std::atomic<bool> ended_{false};
  bool answered_ = false;
};

// Level 2 on normal with stories off, until the player leaves with Ctrl+Z.
void level2(Console& con) {
  reset_state();
  cs[1] = 1;
  c[2] = 1;
  ScriptedWorld world;
  case2(con, world);
}

// The path of the turn benchmarks: right along the top corridor, then down
// and up at its end; every key moves the player.
std::string path_keys() {
  std::string path(9, 'd');
  for (int i = 0; i < 8; ++i) path += "ssww";
  return path;
}

void report(benchmark::State& state, const PtyGame& game, std::size_t bytes, std::uint64_t spent,
            double frames) {
  state.counters[game.unit + "_per_frame"] = static_cast<double>(game.spent - spent) / frames;
  state.counters["frame"] =
      benchmark::Counter(frames, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  state.counters["bytes_per_frame"] = static_cast<double>(game.bytes - bytes) / frames;
}

// Only the minimum of each frame: the game's frames, sent nowhere.
class MinimumConsole : public TurnConsole {
 public:
  explicit MinimumConsole(bool gbk) : TurnConsole(gbk) {}

 protected:
  std::int64_t end_frame() override { return 0; }
};

// The fewest bytes a turn of the level 2 path could take (a visit's first,
// whole frame left out).
double level2_minimum(bool gbk) {
  MinimumConsole con(gbk);
  std::string path = path_keys();
  std::transform(path.begin(), path.end(), path.begin(), [](char ch) { return ch - 'a' + 'A'; });
  play_level2(con, path);
  const std::int64_t before = con.minimum, frames = con.frames;
  play_level2(con, path);
  return static_cast<double>(con.minimum - before) / static_cast<double>(con.frames - frames);
}

// A visit of level 2 along the path, every key pressed and let go once the
// frame of the key before has come (the key model keeps no more than a few
// dozen keys typed ahead).
void BM_TerminalLevel2Turn(benchmark::State& state) {
  PtyGame game(Keys::kKitty, state.range(0) != 0, level2);
  const std::string path = path_keys();
  auto round = [&] {
    std::int64_t next = game.rounds + 1;
    for (char key : path) {
      game.type(game.press(key) + game.release(key));
      while (game.read(1000) == 0) {
      }
    }
    game.type(game.ctrl_z());
    game.until_round(next);
  };
  round();
  const std::size_t bytes = game.bytes;
  const std::uint64_t spent = game.spent;
  for (auto _ : state) round();
  // A key wait a key of the path, and one for Ctrl+Z.
  const double frames = static_cast<double>(state.iterations() * (path.size() + 1));
  report(state, game, bytes, spent, frames);
  const double minimum = level2_minimum(state.range(0) != 0);
  state.counters["minimum_per_frame"] = minimum;
  state.counters["vs_minimum"] = static_cast<double>(game.bytes - bytes) / frames / minimum;
}
BENCHMARK(BM_TerminalLevel2Turn)->ArgName("gbk")->Arg(0)->Arg(1)->UseRealTime();

// Passes of the main menu with a key that opens nothing.
void BM_TerminalStillMenu(benchmark::State& state) {
  reset_state();
  cs[1] = 3;
  PtyGame game(Keys::kKitty, state.range(0) != 0, [](Console& con) {
    ScriptedWorld world;
    menu_pass(con, world);
  });
  const std::string key = game.press('x') + game.release('x');
  auto pass = [&] {
    std::int64_t next = game.rounds + 1;
    game.type(key);
    game.until_round(next);
  };
  pass();
  const std::size_t bytes = game.bytes;
  const std::uint64_t spent = game.spent;
  for (auto _ : state) pass();
  report(state, game, bytes, spent, static_cast<double>(state.iterations()));
}
BENCHMARK(BM_TerminalStillMenu)->ArgName("gbk")->Arg(0)->Arg(1)->UseRealTime();

// From a key going down to the first byte of the new frame: one step down or
// up in level 2, median, 99th percentile and worst of the steps. With kitty
// events the wait ends with the press, whatever follows it (the key let go
// at once, a modifier tapped meanwhile); legacy bytes wait out the settle
// window.
void BM_KeyToFrame(benchmark::State& state) {
  struct Case {
    const char* label;
    bool kitty;
    // Typed this long after the press, while the frame is awaited.
    std::vector<std::pair<std::chrono::microseconds, std::string>> after;
  };
  using us = std::chrono::microseconds;
  const Case cases[] = {
      {"kitty", true, {}},
      {"kitty, let go 1 ms after", true, {{us(1000), "release"}}},
      {"kitty, Shift tapped 1-3 ms after",
       true,
       {{us(1000), "\x1b[57441u"}, {us(3000), "\x1b[57441;2:3u"}}},
      {"legacy (settle window)", false, {}},
  };
  const Case& c = cases[state.range(0)];
  state.SetLabel(c.label);
  PtyGame game(c.kitty ? Keys::kKitty : Keys::kLegacy, false, level2);
  char key = 's';
  std::vector<double> waits;
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    game.type(game.press(key));
    bool released = false;
    bool shown = false;
    for (const auto& [delay, bytes] : c.after) {
      if ((shown = game.wrote_by(start + delay))) break;
      released = released || bytes == "release";
      game.type(bytes == "release" ? game.release(key) : bytes);
    }
    while (!shown)
      shown = game.wrote_by(std::chrono::steady_clock::now() + std::chrono::seconds(1));
    auto end = std::chrono::steady_clock::now();
    double seconds = std::chrono::duration<double>(end - start).count();
    state.SetIterationTime(seconds);
    waits.push_back(seconds * 1e6);
    if (!released) game.type(game.release(key));
    // The rest of the frame, and quiet before the next press.
    while (game.read(5) > 0) {
    }
    key = key == 's' ? 'w' : 's';
  }
  std::sort(waits.begin(), waits.end());
  auto at = [&](double q) { return waits[static_cast<std::size_t>(q * (waits.size() - 1))]; };
  state.counters["median_us"] = at(0.5);
  state.counters["p99_us"] = at(0.99);
  state.counters["max_us"] = waits.back();
  // Back to the menu's caller: the level ends with Ctrl+Z.
  game.type(game.ctrl_z());
}
BENCHMARK(BM_KeyToFrame)
    ->ArgName("case")
    ->DenseRange(0, 3)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace vqz::bench
