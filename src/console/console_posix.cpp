// Placeholder terminal backend: plain standard streams, no raw mode. To be
// replaced by the full terminal backend.
#include <chrono>
#include <cstdio>
#include <iostream>
#include <thread>

#include "console/console.h"

namespace vqz {
namespace {
class StreamConsole : public Console, public ConsoleWindow {
 public:
  void clear() override { std::cout << "\x1b[H\x1b[2J"; }
  void set_color(int) override {}
  void write(std::string_view text) override { std::cout << text; }
  void end_line() override { std::cout << '\n'; }
  void flush() override { std::cout.flush(); }
  void wait_key() override {
    std::cout.flush();
    int ch = std::getchar();
    if (ch == EOF) throw ProgramExit{1};
    last_ = std::toupper(ch);
  }
  bool key_down(int vk) override { return vk == last_; }
  void consume_key(int) override {}
  std::int64_t now_ms() override {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
  }
  void sleep_until(std::int64_t deadline) override {
    std::cout.flush();
    std::int64_t left = deadline - now_ms();
    if (left > 0) std::this_thread::sleep_for(std::chrono::milliseconds(left));
  }
  std::optional<std::string> read_line() override {
    std::cout.flush();
    std::string line;
    if (!std::getline(std::cin, line)) return std::nullopt;
    return line;
  }
  ConsoleWindow& window() override { return *this; }
  void message_box(std::string_view title, std::string_view text) override {
    std::cout << title << ": " << text << '\n';
  }

 private:
  int last_ = 0;
};
}  // namespace

std::unique_ptr<Console> make_console() { return std::make_unique<StreamConsole>(); }

}  // namespace vqz
