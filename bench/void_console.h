// A console for benchmarks: output is counted and thrown away, no key is
// ever down, and time is the real monotonic clock.
#pragma once

#include <chrono>
#include <thread>

#include "console/console.h"

namespace vqz {

class VoidConsole : public Console, public ConsoleWindow {
 public:
  void clear(Layout) override {}
  void begin_footer() override {}
  void set_color(int) override {}
  void write(std::string_view text) override { bytes += text.size(); }
  void end_line() override { ++bytes; }
  void flush() override {}
  void wait_key() override {}
  bool key_down(int) override { return false; }
  void drop_pending_keys() override {}
  std::int64_t now_ms() override {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
  }
  void sleep_until(std::int64_t deadline) override {
    std::this_thread::sleep_until(
        std::chrono::steady_clock::time_point(std::chrono::milliseconds(deadline)));
  }
  std::optional<std::string> read_line() override { return std::nullopt; }
  ConsoleWindow& window() override { return *this; }
  void message_box(std::string_view, std::string_view) override {}

  std::size_t bytes = 0;  // written so far
};

}  // namespace vqz
