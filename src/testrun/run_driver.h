#pragma once
// The dry run of a saved plug-in file: reads the file back from disk, evaluates
// the actions of every enabled group against the registry and the disk, and
// writes the test log with its frame and totals. Reads only.

#include <filesystem>
#include <string>

#include "platform/file_system.h"
#include "platform/registry.h"
#include "platform/system_info.h"
#include "testrun/run_options.h"
#include "testrun/run_results.h"
#include "testrun/run_stop.h"

namespace kestrel {

// Where a test run looks.
struct TestWorld {
  const Registry& registry;
  const FileSystem& files;
  const SystemInfo& system;
};

// How a run ended. A plug-in file too large for the memory left is not an
// empty plug-in: its log says the run failed, and its caller says why.
enum class RunOutcome { kRun, kPluginOutOfMemory };

// Resets `results`, adds the heading, everything EvaluatePlugin adds and the
// totals, then notifies the end of the run. Runs on the calling thread; a stop
// request ends the evaluation early with "Error: Test run stopped", and the log
// still gets its closing ruler and totals. A plug-in file that does not fit in
// memory ends it with "Error: Test run failed: not enough memory". Throws
// std::bad_alloc when memory runs out later. `options` choose how the walks
// work, never what they find.
RunOutcome RunTest(CTestResults& results, const std::filesystem::path& plugin_path, const TestWorld& world,
                   TestLogSink* sink, RunStop stop = {}, const RunOptions& options = {});

// Ends a run that failed part-way (its work threw): "Error: Test run failed: "
// and `problem`, then the closing ruler and the totals so far, as a stopped
// run ends, then the end notification. A log without lines gets its heading
// first, naming `logged_plugin_path`.
void EndFailedRun(CTestResults& results, std::u16string_view logged_plugin_path, std::u16string_view problem);

// Reads the plug-in file and evaluates its enabled actions, registry groups
// first, then file/folder groups. kPluginOutOfMemory, with nothing logged, when
// the plug-in file does not fit in memory; throws std::bad_alloc when memory
// runs out later.
RunOutcome EvaluatePlugin(CTestResults& results, const std::filesystem::path& plugin_path, const TestWorld& world,
                          RunStop stop = {}, const RunOptions& options = {});

// The totals entry of the log: five lines, an empty one before the registry counts.
std::u16string TotalsText(const CTestResults& results);

}  // namespace kestrel
