// What the calling thread has spent: instructions, where the kernel lets a
// process count its own (perf events), else its processor time in
// nanoseconds. Instructions are the figure to compare across runs and
// machines: time changes with the load beside; a thread's processor time
// leaves out its waits, where the wall clock would not.
#pragma once

#include <benchmark/benchmark.h>
#include <time.h>

#include <cstdint>
#include <string>

#if defined(__linux__)
#include <linux/perf_event.h>
#include <sys/syscall.h>
#include <unistd.h>
#endif

namespace vqz::bench {

class CpuCounter {
 public:
  CpuCounter() {
#if defined(__linux__)
    perf_event_attr attr{};
    attr.size = sizeof attr;
    attr.type = PERF_TYPE_HARDWARE;
    attr.config = PERF_COUNT_HW_INSTRUCTIONS;
    attr.exclude_kernel = 1;
    attr.exclude_hv = 1;
    fd_ = static_cast<int>(syscall(SYS_perf_event_open, &attr, 0, -1, -1, 0));
#endif
  }
  ~CpuCounter() {
#if defined(__linux__)
    if (fd_ >= 0) close(fd_);
#endif
  }
  CpuCounter(const CpuCounter&) = delete;
  CpuCounter& operator=(const CpuCounter&) = delete;

  const char* unit() const { return fd_ >= 0 ? "instructions" : "cpu_ns"; }

  // The count so far, from some fixed start.
  std::uint64_t now() const {
#if defined(__linux__)
    if (fd_ >= 0) {
      std::uint64_t n = 0;
      return read(fd_, &n, sizeof n) == static_cast<ssize_t>(sizeof n) ? n : 0;
    }
#endif
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<std::uint64_t>(t.tv_sec) * 1000000000u +
           static_cast<std::uint64_t>(t.tv_nsec);
  }

  // Reports `spent` over `per` as "<unit>_per_<what>".
  void report(benchmark::State& state, std::uint64_t spent, double per,
              const std::string& what) const {
    if (per > 0) state.counters[unit() + ("_per_" + what)] = static_cast<double>(spent) / per;
  }

 private:
  int fd_ = -1;
};

}  // namespace vqz::bench
