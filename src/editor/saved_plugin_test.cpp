#include "editor/saved_plugin_test.h"

#include <system_error>

#include "editor/test_run_history.h"
#include "platform/text.h"
#include "testdialog/log_compare_pane.h"
#include "testdialog/run_dialog.h"
#include "testdialog/run_job.h"

namespace kestrel {

bool PluginFileExists(const std::filesystem::path& path) {
  if (path.empty()) return false;
  std::error_code error;
  return std::filesystem::is_regular_file(path, error);
}

bool TestSavedPlugin(const TestCommandHost& host) {
  if (!PluginFileExists(host.current_path())) {
    if (!host.messages.AskYesNo(kSaveBeforeTestQuestion)) return false;
    host.save();
    if (!PluginFileExists(host.current_path())) return false;
  }
  // A write that fails ends the command: testing the older file on disk would
  // show results for what the author asked to replace. The writer has said
  // what went wrong.
  bool changes_left = false;
  if (host.is_modified()) {
    switch (host.messages.AskSaveDiscardCancel(kModifiedBeforeTestQuestion)) {
      case SaveChoice::kSave:
        if (!host.write()) return false;
        break;
      case SaveChoice::kDiscard:
        // Nothing is thrown away: the run reads the file on disk, and its
        // log says so.
        changes_left = true;
        break;
      case SaveChoice::kCancel:
        return false;
    }
  }

  const std::filesystem::path plugin_path = host.current_path();
  TestRunJob job = host.make_job ? host.make_job(plugin_path, host.world) : MakeTestRunJob(plugin_path, host.world);
  CTestDlg dialog(host.window, host.choosers, host.messages, host.results, LoggedPluginPath(plugin_path),
                  DescribeTestWorld(host.world), std::move(job));
  if (host.history) dialog.ComparePane()->SetPreviousRunLog(host.history->Last(plugin_path));
  if (changes_left) dialog.SetNote({QString::fromStdU16String(kUnsavedChangesNote)});
  dialog.exec();
  if (host.history && dialog.IsComplete()) host.history->Remember(plugin_path, dialog.LogFileText());
  return true;
}

}  // namespace kestrel
