/*
 * Each Run… override first appends what it was given to its matching runs record, then takes its
 * answer from the front of its own answers deque through Next. A test queues the answers before
 * the command it drives and reads the runs afterwards. About and Help only count their runs. The
 * Groups dialog also applies a queued change to the list it was handed before it answers.
 */
#pragma once
// EditorDialogs for widget tests: each dialog answers from its own script (an
// exhausted script cancels) and every run is remembered with what it was given.

#include <QString>
#include <deque>
#include <functional>
#include <optional>
#include <vector>

#include "document/grouped_list.h"
#include "editor/editor_dialogs.h"

namespace kestrel::testing {

class ScriptedDialogs : public EditorDialogs {
 public:
  // One recorded run: the action the dialog was opened on and the group id passed along with it.
  template <typename Record>
  struct Run {
    Record action;
    int group_id = 0;
  };

  std::optional<RegistryActionChoice> RunRegistryActionDialog(QWidget*, const CGroupedList&, const REGACTION& action,
                                                              int group_id) override {
    registry_runs.push_back({action, group_id});
    return Next(registry_answers);
  }
  std::optional<FileFolderActionChoice> RunFileFolderActionDialog(QWidget*, const CGroupedList&,
                                                                  const DISKACTION& action, int group_id) override {
    file_folder_runs.push_back({action, group_id});
    return Next(file_folder_answers);
  }
  // The change is popped and applied before the answer is taken, so a test can alter the groups
  // even when the queued answer is a cancel; an empty function still uses up its slot but changes
  // nothing.
  std::optional<bool> RunGroupsDialog(QWidget*, CGroupedList& groups, bool show_groups) override {
    groups_runs.push_back(show_groups);
    if (!groups_changes.empty()) {
      const std::function<void(CGroupedList&)> change = groups_changes.front();
      groups_changes.pop_front();
      if (change) change(groups);
    }
    return Next(groups_answers);
  }
  void RunAboutDialog(QWidget*) override { ++about_runs; }
  void RunHelpDialog(QWidget*) override { ++help_runs; }
  std::optional<std::vector<std::filesystem::path>> RunRegistryExportsDialog(
      QWidget*, const std::vector<std::filesystem::path>& exports) override {
    exports_runs.push_back(exports);
    return Next(exports_answers);
  }

  std::deque<std::optional<RegistryActionChoice>> registry_answers;
  std::deque<std::optional<FileFolderActionChoice>> file_folder_answers;
  std::deque<std::optional<bool>> groups_answers;
  // What the author does to the groups in each run of the Groups dialog.
  std::deque<std::function<void(CGroupedList&)>> groups_changes;
  std::deque<std::optional<std::vector<std::filesystem::path>>> exports_answers;

  std::vector<Run<REGACTION>> registry_runs;
  std::vector<Run<DISKACTION>> file_folder_runs;
  std::vector<bool> groups_runs;
  int about_runs = 0;
  int help_runs = 0;
  std::vector<std::vector<std::filesystem::path>> exports_runs;

 private:
  // An empty deque gives nullopt, so an unscripted run reads as a cancel; a queued nullopt also
  // cancels, and each call uses exactly one entry.
  template <typename T>
  static std::optional<T> Next(std::deque<std::optional<T>>& answers) {
    if (answers.empty()) return std::nullopt;
    std::optional<T> answer = answers.front();
    answers.pop_front();
    return answer;
  }
};

}  // namespace kestrel::testing
