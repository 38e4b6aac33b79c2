// What opening the announcements costs: a page of several megabytes read,
// decoded from GBK and shown through a console that keeps nothing.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "console/encoding.h"
#include "screens/notice.h"

namespace vqz {
namespace {

// Shows everything into the void; every key wait sees no key, so the viewer
// leaves after one page.
class NullConsole : public Console, public ConsoleWindow {
 public:
  void clear() override {}
  void set_color(int) override {}
  void write(std::string_view text) override { bytes += text.size(); }
  void end_line() override { ++bytes; }
  void flush() override {}
  void wait_key() override {}
  bool key_down(int) override { return false; }
  void consume_key(int) override {}
  std::int64_t now_ms() override { return 0; }
  void sleep_until(std::int64_t) override {}
  std::optional<std::string> read_line() override { return std::nullopt; }
  ConsoleWindow& window() override { return *this; }
  void message_box(std::string_view, std::string_view) override {}
  std::size_t bytes = 0;
};

void BM_NoticeLargePage(benchmark::State& state) {
  namespace fs = std::filesystem;
  fs::path home = fs::current_path();
  fs::path dir = fs::temp_directory_path() / ("vqz-bench-notice-" + std::to_string(::getpid()));
  fs::create_directories(dir / "strings");
  std::string row = utf8_to_gbk("矩阵探秘 第一章节D能量弹枪\n");
  std::string text = utf8_to_gbk("很长的公告12345678");
  while (text.size() < static_cast<std::size_t>(state.range(0)) << 20) text += row;
  std::ofstream(dir / "strings" / "notice1.vqz", std::ios::binary) << text;
  fs::current_path(dir);
  for (auto _ : state) {
    NullConsole con;
    notice(con);
    benchmark::DoNotOptimize(con.bytes);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
  fs::current_path(home);
  fs::remove_all(dir);
}
BENCHMARK(BM_NoticeLargePage)->Arg(4)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace vqz
