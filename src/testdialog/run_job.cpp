/*
 * Makes the job a test dialog runs on its worker thread, and the texts that name what that job
 * tests. Each job gets a Windows world, either read fresh or taken from a SharedWorld. It hands
 * that world's problems to the notes for the dialog, then tests the plug-in path against the
 * world's registry, files and system.
 */
#include "testdialog/run_job.h"

#include <QStringList>
#include <string>
#include <system_error>
#include <utility>

#include "controls/qt_text.h"
#include "platform/text.h"
#include "platform/world.h"
#include "testrun/run_driver.h"

namespace kestrel {

// The world is loaded anew on every run, so each run reads the prefix's hives as they are at that
// moment.
TestRunJob MakeTestRunJob(std::filesystem::path plugin_path, TestWorldChoice world) {
  return [plugin_path = std::move(plugin_path), world = std::move(world)](CTestResults& results, TestLogSink* sink,
                                                                          RunStop stop, TestRunNotes& notes) {
    // The same problems kestrel-cli test reports, for the dialog to show.
    const auto [windows, problems] = LoadWorld(world);
    notes.WorldProblems(problems);
    RunTest(results, plugin_path, TestWorld{windows.registry(), windows.files(), windows.system()}, sink, stop);
  };
}

TestRunJob MakeTestRunJob(std::filesystem::path plugin_path, TestWorldChoice world, SharedWorld& shared) {
  return [plugin_path = std::move(plugin_path), world = std::move(world), &shared](
             CTestResults& results, TestLogSink* sink, RunStop stop, TestRunNotes& notes) {
    // Holding this pointer keeps the world alive for the whole run, whatever `shared` does with
    // its own copy meanwhile.
    const std::shared_ptr<const Loaded<WindowsWorld>> loaded = shared.Get(world).world;
    // Each run's log says what its world lacks, read now or before.
    notes.WorldProblems(loaded->problems);
    const WindowsWorld& windows = loaded->value;
    RunTest(results, plugin_path, TestWorld{windows.registry(), windows.files(), windows.system()}, sink, stop);
  };
}

TestRunJob MakeTestRunJob(std::filesystem::path plugin_path, std::optional<std::filesystem::path> prefix) {
  return MakeTestRunJob(std::move(plugin_path), TestWorldChoice{std::move(prefix), {}});
}

QString DescribeTestWorld(const TestWorldChoice& world) {
  QString text;
  const std::optional<std::filesystem::path>& prefix = world.prefix;
  std::error_code error;
  // This machine wins over any prefix. Then comes a missing or empty prefix, then a path that is
  // not a directory or cannot be checked; errors go to `error`, so nothing throws.
  if (WorldIsThisMachine()) {
    text = QStringLiteral("Tested on this machine");
  } else if (!prefix || prefix->empty()) {
    text = world.registry_exports.empty()
               ? QStringLiteral("No Wine prefix found: tested against an empty registry and no drives")
               : QStringLiteral("No Wine prefix found: tested with no drives");
  } else if (!std::filesystem::is_directory(*prefix, error)) {
    text = QStringLiteral("Wine prefix %1 not found: tested against %2")
               .arg(PathToQString(*prefix), world.registry_exports.empty()
                                                                  ? QStringLiteral("an empty registry and no drives")
                                                                  : QStringLiteral("no drives"));
  } else {
    text = QStringLiteral("Tested in the Wine prefix %1").arg(PathToQString(*prefix));
  }
  // The exports are named after whichever case applied. For example, a missing prefix /p with
  // exports a.reg gives "Wine prefix /p not found: tested against no drives, with the registry of
  // a.reg".
  if (!world.registry_exports.empty()) {
    QStringList names;
    for (const std::filesystem::path& file : world.registry_exports) names << PathToQString(file);
    text += QStringLiteral(", with the registry of %1").arg(names.join(QStringLiteral(", ")));
  }
  return text;
}

QString DescribeTestWorld(const std::optional<std::filesystem::path>& prefix) {
  return DescribeTestWorld(TestWorldChoice{prefix, {}});
}

QString LoggedPluginPath(const std::filesystem::path& plugin_path) {
  return ToQString(PathChars(plugin_path));
}

}  // namespace kestrel
