// Loading a large Wine hive, timed against `wc -l` over the same file in the
// same run: the loader reads the file once and should stay within a small
// multiple of merely counting its lines. The two are run in turn
// (KESTREL_BENCH_RUNS times, 9 unless set) and the medians compared.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/bulk_memory.h"
#include "platform/reg_tree.h"
#include "platform/wine_hive.h"

namespace {

namespace fs = std::filesystem;

// Writes a hive in the shape wineserver gives system.reg, scaled up: class
// registrations with string values, expandable strings, dwords, binary data
// wrapped over continuation lines, escaped and non-ASCII text, links.
fs::path GenerateHive(size_t target_bytes) {
  fs::path dir = fs::temp_directory_path() / ("kestrel-bench-hive-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  fs::path file = dir / "system.reg";
  std::string out = "WINE REGISTRY Version 2\n;; All keys relative to \\\\Registry\\\\Machine\n\n#arch=win64\n";
  char buf[512];
  for (unsigned i = 0; out.size() < target_bytes; ++i) {
    std::snprintf(buf, sizeof buf,
                  "\n[Software\\\\Classes\\\\CLSID\\\\{%08X-1234-5678-9ABC-DEF0%08X}] 1700000000\n"
                  "#time=1d9f0a1b2c3d4e5\n@=\"Example component %u\"\n",
                  i, i * 7919u, i);
    out += buf;
    std::snprintf(buf, sizeof buf,
                  "\n[Software\\\\Classes\\\\CLSID\\\\{%08X-1234-5678-9ABC-DEF0%08X}\\\\InprocServer32] 1700000000\n"
                  "#time=1d9f0a1b2c3d4e5\n@=str(2):\"%%SystemRoot%%\\\\system32\\\\component%u.dll\"\n"
                  "\"ThreadingModel\"=\"Both\"\n",
                  i, i * 7919u, i);
    out += buf;
    if (i % 4 == 0) {
      std::snprintf(buf, sizeof buf,
                    "\n[Software\\\\Vendor%u\\\\Product\\\\Settings] 1700000000\n#time=1d9f0a1b2c3d4e5\n"
                    "\"Count\"=dword:%08x\n\"Title\"=\"Caf\xc3\xa9 \\\"quoted\\\" \\x20ac %u\"\n"
                    "\"Paths\"=str(7):\"C:\\\\a\\0C:\\\\b\\0\"\n\"Blob\"=hex:",
                    i % 97, i, i);
      out += buf;
      for (int b = 0; b < 96; ++b) {
        std::snprintf(buf, sizeof buf, b == 95 ? "%02x\n" : (b % 24 == 23 ? "%02x,\\\n  " : "%02x,"), (i + b) & 0xFF);
        out += buf;
      }
    }
    if (i % 1000 == 0) {
      std::snprintf(buf, sizeof buf,
                    "\n[System\\\\Link%u] 1700000000\n#time=1d9f0a1b2c3d4e5\n#link\n"
                    "\"SymbolicLinkValue\"=hex(6):5c,00,52,00,65,00,67,00,69,00,73,00,74,00,72,00,79,00\n",
                    i);
      out += buf;
    }
  }
  std::ofstream(file, std::ios::binary) << out;
  return file;
}

size_t CountLines(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  size_t lines = 0;
  std::string line;
  while (std::getline(in, line)) ++lines;
  return lines;
}

const fs::path& HiveFile() {
  static const fs::path file = GenerateHive(size_t(std::getenv("KESTREL_BENCH_HIVE_MB")
                                                       ? std::atoi(std::getenv("KESTREL_BENCH_HIVE_MB"))
                                                       : 40) << 20);
  return file;
}

// Wall-clock and CPU seconds of one piece of work. The CPU figure counts this
// process and its finished children (wc), so it holds up on a busy machine.
struct Timing {
  double wall = 0, cpu = 0;
};

double CpuSeconds() {
  rusage self{}, children{};
  ::getrusage(RUSAGE_SELF, &self);
  ::getrusage(RUSAGE_CHILDREN, &children);
  auto secs = [](const timeval& t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; };
  return secs(self.ru_utime) + secs(self.ru_stime) + secs(children.ru_utime) + secs(children.ru_stime);
}

Timing Measure(const std::function<void()>& work) {
  double cpu = CpuSeconds();
  auto start = std::chrono::steady_clock::now();
  work();
  Timing t;
  t.wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  t.cpu = CpuSeconds() - cpu;
  return t;
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

// Medians of each, wall and CPU apart, over runs that alternate.
std::pair<Timing, Timing> Interleaved(Timing (*a)(), Timing (*b)(), int runs) {
  std::vector<double> a_wall, a_cpu, b_wall, b_cpu;
  for (int r = 0; r < runs; ++r) {
    Timing ta = a(), tb = b();
    a_wall.push_back(ta.wall);
    a_cpu.push_back(ta.cpu);
    b_wall.push_back(tb.wall);
    b_cpu.push_back(tb.cpu);
  }
  return {{Median(a_wall), Median(a_cpu)}, {Median(b_wall), Median(b_cpu)}};
}

// `wc -l FILE`, started directly (no shell) with its output discarded.
Timing RunWc() {
  return Measure([] {
    std::string path = HiveFile().string();
    char wc[] = "wc", lines[] = "-l";
    char* argv[] = {wc, lines, path.data(), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    int status = 0;
    if (posix_spawnp(&pid, "wc", &actions, nullptr, argv, environ) != 0 || ::waitpid(pid, &status, 0) != pid ||
        status != 0)
      std::fprintf(stderr, "wc -l failed\n");
    posix_spawn_file_actions_destroy(&actions);
  });
}

// Time to load; freeing the tree afterwards is not part of it.
Timing LoadOnce() {
  kestrel::RegNode root;
  Timing t = Measure([&] {
    kestrel::HiveLoadReport report;
    if (!kestrel::LoadWineHiveFile(HiveFile(), root, &report)) std::fprintf(stderr, "load failed\n");
  });
  benchmark::DoNotOptimize(root);
  return t;
}

// The least any loader that keeps the text pays: the file read into fresh
// memory (as the loader reads it) and its lines found, no tree built.
Timing ReadAndCountOnce() {
  kestrel::BulkFile bytes;
  size_t lines = 0;
  Timing t = Measure([&] {
    if (!kestrel::ReadBulkFile(HiveFile(), uint64_t(1) << 30, bytes)) std::fprintf(stderr, "read failed\n");
    std::string_view text = bytes.View();
    for (size_t at = 0; (at = text.find('\n', at)) != std::string_view::npos; ++at) ++lines;
  });
  benchmark::DoNotOptimize(lines);
  return t;
}

void BM_LoadLargeHive(benchmark::State& state) {
  Timing wc = RunWc();
  for (auto _ : state) state.SetIterationTime(LoadOnce().wall);
  state.counters["wc_l_ms"] = wc.wall * 1e3;
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(fs::file_size(HiveFile())));
}
BENCHMARK(BM_LoadLargeHive)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  const auto& file = HiveFile();
  // The figure that matters: each load against a `wc -l` run right before
  // it. Every load builds its tree in fresh memory, as a test run does.
  RunWc();  // bring the file into the page cache for both
  const char* runs_text = std::getenv("KESTREL_BENCH_RUNS");
  const int runs = std::max(1, runs_text ? std::atoi(runs_text) : 9);
  auto [wc, load] = Interleaved(RunWc, LoadOnce, runs);
  std::printf(
      "hive %.1f MB, %zu lines, medians of %d interleaved runs: load %.1f ms wall / %.1f ms CPU,"
      " wc -l %.1f ms wall / %.1f ms CPU; ratio %.1fx wall, %.1fx CPU\n",
      double(fs::file_size(file)) / (1 << 20), CountLines(file), runs, load.wall * 1e3, load.cpu * 1e3, wc.wall * 1e3,
      wc.cpu * 1e3, load.wall / wc.wall, load.cpu / wc.cpu);
  // The floor under that ratio: reading the text into memory and finding
  // its lines, against `wc -l` again.
  auto [wc2, floor] = Interleaved(RunWc, ReadAndCountOnce, runs);
  std::printf("read into memory and lines found, no tree: %.1f ms wall / %.1f ms CPU; ratio %.1fx wall, %.1fx CPU\n",
              floor.wall * 1e3, floor.cpu * 1e3, floor.wall / wc2.wall, floor.cpu / wc2.cpu);
  std::fflush(stdout);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  fs::remove_all(file.parent_path());
  return 0;
}
