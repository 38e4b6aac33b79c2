// What opening the announcements costs: a page of several megabytes read,
// decoded from GBK and shown through a console that keeps nothing.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "console/encoding.h"
#include "screens/notice.h"
#include "void_console.h"

namespace vqz {
namespace {

// Every key wait sees no key, so the viewer leaves after one page.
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
    VoidConsole con;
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
