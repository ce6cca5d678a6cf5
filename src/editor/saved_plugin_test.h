#pragma once
// The Test command of the main window: makes sure the plug-in is saved (asking
// first), offers to save changes, then tests the file on disk in the test
// dialog. The document in memory is never what is tested.

#include <QString>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "platform/message_sink.h"
#include "testdialog/run_job.h"
#include "testrun/run_results.h"

class QWidget;

namespace kestrel {

class PathChoosers;
class TestRunHistory;

inline constexpr char16_t kSaveBeforeTestQuestion[] = u"Plug-in has to be saved before it can be tested.\n\nSave it?";
inline constexpr char16_t kModifiedBeforeTestQuestion[] =
    u"Plug-in has been modified.\n\nDo you want to save it before testing?";
// Heads the log of a run of the saved file while the window holds changes.
inline constexpr char16_t kUnsavedChangesNote[] =
    u"Note: the changes in the window are not saved; this run tests the file as it was last saved.";

// What the command needs from the main window.
struct TestCommandHost {
  QWidget* window;                                      // parent of the test dialog
  MessageSink& messages;                                // the two questions, the test dialog's messages
  PathChoosers& choosers;                               // the test dialog's Save Log
  CTestResults& results;                                // filled by the run
  std::function<std::filesystem::path()> current_path;  // the document's current path (the system's bytes)
  std::function<bool()> is_modified;
  std::function<void()> save;   // the Save command, with its file dialog
  std::function<bool()> write;  // the writer to the current path, no dialog; true when written
  TestWorldChoice world;        // the Wine prefix and registry exports to test in
  TestRunFactory make_job;      // the run; empty: MakeTestRunJob
  TestRunHistory* history = nullptr;  // the previous run of each plug-in to compare with; null: none
};

// Runs the command; true when the test dialog was shown.
bool TestSavedPlugin(const TestCommandHost& host);

// Whether a plug-in file exists at `path` (empty: no).
bool PluginFileExists(const std::filesystem::path& path);

}  // namespace kestrel
