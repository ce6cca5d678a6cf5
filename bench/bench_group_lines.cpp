// What `kestrel-cli format` does with a plug-in of very many group lines:
// the reader (group lines, the list, the subtitles) and the writer. The
// number of group lines is KESTREL_BENCH_GROUP_LINES (100,000 unless set;
// the README's figures are for 1,000,000). Once with as many actions as
// groups, so every group holds a row, and once with one action, so all groups
// but the first are empty.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "document/actions_list.h"
#include "document/plugin_reader.h"
#include "document/plugin_writer.h"
#include "large_plugin.h"
#include "platform/text.h"

namespace {

using namespace kestrel;

class NoMessages : public MessageSink {
 public:
  void Warning(std::u16string_view) override {}
  bool AskYesNo(std::u16string_view) override { return false; }
};

int GroupLines() {
  const char* lines = std::getenv("KESTREL_BENCH_GROUP_LINES");
  return lines && *lines ? std::atoi(lines) : 100000;
}

void BM_FormatGroupLines(benchmark::State& state) {
  const auto folder =
      std::filesystem::temp_directory_path() / ("kestrel-bench-groups-" + std::to_string(getpid()));
  std::filesystem::create_directories(folder);
  std::ofstream(folder / "in.cln", std::ios::binary)
      << GenerateGroupLinesPlugin(GroupLines(), state.range(0) ? GroupLines() : 1);
  const std::u16string in = FromUtf8((folder / "in.cln").string());
  const std::u16string out = FromUtf8((folder / "out.cln").string());
  int groups = 0;
  for (auto _ : state) {
    PluginDocument doc;
    CGroupedList list;
    NoMessages messages;
    ActionsList actions(doc, list, messages);
    if (!ReadPlugin(actions, in, u"bench")) state.SkipWithError("not read");
    if (WritePlugin(doc, list, out, messages) != WriteResult::kWritten) state.SkipWithError("not written");
    groups = list.GroupCount();
  }
  state.counters["groups"] = groups;
  std::error_code error;
  std::filesystem::remove_all(folder, error);
}
// Argument 1: a row in every group; 0: one action in all.
BENCHMARK(BM_FormatGroupLines)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
