#pragma once
// The test run a test dialog starts: the chosen world (a Wine prefix, or this
// machine on Windows), loaded on the dialog's worker thread (a real prefix's
// hives take a while to read), then the run of the saved plug-in file
// against it.

#include <QString>
#include <filesystem>
#include <functional>
#include <optional>
#include <vector>

#include "platform/shared_world.h"
#include "platform/world.h"
#include "testdialog/run_dialog.h"

namespace kestrel {

// The Windows world a run looks at (platform/world.h).
using TestWorldChoice = WorldChoice;

// Makes the job that tests `plugin_path` in `world`.
using TestRunFactory =
    std::function<TestRunJob(const std::filesystem::path& plugin_path, const TestWorldChoice& world)>;

TestRunJob MakeTestRunJob(std::filesystem::path plugin_path, TestWorldChoice world);
// The same run in the world `shared` holds for `world`, read on the worker
// thread only when it holds none for that choice yet; `shared` outlives the
// job.
TestRunJob MakeTestRunJob(std::filesystem::path plugin_path, TestWorldChoice world, SharedWorld& shared);
// No prefix: the empty world, where no key and no drive exists.
TestRunJob MakeTestRunJob(std::filesystem::path plugin_path, std::optional<std::filesystem::path> prefix);

// The line below the log that says which world the run looks at.
QString DescribeTestWorld(const TestWorldChoice& world);
QString DescribeTestWorld(const std::optional<std::filesystem::path>& prefix);

// The plug-in path as the first line of the log names it.
QString LoggedPluginPath(const std::filesystem::path& plugin_path);

}  // namespace kestrel
