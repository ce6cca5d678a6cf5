// Comparing two saved test logs of 1,000,000 lines each, as `kestrel-cli
// compare` does (read both files, parse, compare by hashing, the changes as
// text), against `diff` of the same two files. The later log has 1% of the
// entries removed and 1% added; with the argument 1 its entries also come in
// another order within each action, as a walk over a changed disk gives them.
// `diff` of those reordered files takes over a minute, so it runs only when
// asked for: bench_log_compare --with-reordered-diff.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/file_io.h"
#include "testrun/log_compare.h"
#include "support/temp_folder.h"

namespace {

namespace fs = std::filesystem;

constexpr int kActions = 200;
constexpr int kEntriesPerAction = 5000;  // with the frame, just over 1,000,000 lines

using kestrel::bench::TempFolder;

std::string Heading(int action) {
  return "[File/Folder Action: Delete Path and subdirs matching pattern (%APPDATA%\\Vendor" + std::to_string(action) +
         "\\*.*)]";
}

std::string Entry(int action, int n) {
  return "\tDeleted File: C:\\users\\someone\\AppData\\Roaming\\Vendor" + std::to_string(action) + "\\cache\\" +
         std::to_string(n % 97) + "\\item" + std::to_string(n) + ".dat";
}

// A log as the test dialog saves it (CR LF). `later` drops every 100th entry
// and adds one in its place; `shuffled` mixes each action's entries.
void WriteLog(const fs::path& path, bool later, bool shuffled) {
  std::ofstream out(path, std::ios::binary);
  out << "Testing: C:\\plugins\\generated.cln\r\n" << std::string(32, '=') << "\r\n";
  std::mt19937 random(7);
  std::vector<std::string> entries;
  size_t files = 0;
  for (int a = 0; a < kActions; ++a) {
    out << "\r\n\r\n" << Heading(a) << "\r\n";
    entries.clear();
    for (int n = 0; n < kEntriesPerAction; ++n)
      entries.push_back(later && n % 100 == 50 ? Entry(a, n + 1000000) : Entry(a, n));
    if (shuffled) std::shuffle(entries.begin(), entries.end(), random);
    for (const std::string& entry : entries) out << entry << "\r\n";
    files += entries.size();
  }
  out << std::string(64, '=') << "\r\n\r\n\r\n[Results]\r\nFiles Deleted\t: " << files
      << "\r\nFolders Deleted\t: 0\r\nTotal Size in KB\t: 1,000,000 KB\r\n\r\nRegistry Values Deleted\t: 0\r\n"
         "Registry Keys Deleted\t: 0\r\n\r\n\r\n";
}

struct Logs {
  TempFolder folder;
  fs::path earlier, later;
  explicit Logs(bool shuffled) : earlier(folder.path() / "earlier.log"), later(folder.path() / "later.log") {
    WriteLog(earlier, false, false);
    WriteLog(later, true, shuffled);
  }
};

Logs& LogsFor(bool shuffled) {
  static Logs same_order(false), other_order(true);
  return shuffled ? other_order : same_order;
}

void BM_CompareLogs(benchmark::State& state) {
  const Logs& logs = LogsFor(state.range(0) != 0);
  size_t changes = 0;
  for (auto _ : state) {
    kestrel::FileBytes earlier_bytes, later_bytes;
    std::string why;
    if (kestrel::ReadWholeFile(logs.earlier, UINT64_MAX, earlier_bytes, why) != kestrel::ReadResult::kRead ||
        kestrel::ReadWholeFile(logs.later, UINT64_MAX, later_bytes, why) != kestrel::ReadResult::kRead)
      throw std::runtime_error("cannot read the logs");
    const auto earlier = kestrel::ParseTestLog(earlier_bytes.View());
    const auto later = kestrel::ParseTestLog(later_bytes.View());
    if (!earlier || !later) throw std::runtime_error("not a log");
    const kestrel::LogComparison comparison = kestrel::CompareTestLogs(earlier.Value(), later.Value());
    const std::string text = kestrel::ComparisonText(comparison);
    benchmark::DoNotOptimize(text.data());
    changes = comparison.added + comparison.removed;
  }
  state.counters["changes"] = static_cast<double>(changes);
}
BENCHMARK(BM_CompareLogs)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Diff(benchmark::State& state) {
  const Logs& logs = LogsFor(state.range(0) != 0);
  const std::string command = "diff '" + logs.earlier.string() + "' '" + logs.later.string() + "' >/dev/null";
  for (auto _ : state) {
    const int status = std::system(command.c_str());
    if (status == -1) throw std::runtime_error("diff did not start");
  }
}
BENCHMARK(BM_Diff)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  bool reordered_diff = false;
  int kept = 1;
  for (int i = 1; i < argc; ++i) {
    if (std::string(argv[i]) == "--with-reordered-diff")
      reordered_diff = true;
    else
      argv[kept++] = argv[i];
  }
  argc = kept;
  if (reordered_diff)
    benchmark::RegisterBenchmark("BM_Diff", BM_Diff)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
