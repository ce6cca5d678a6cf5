/*
 * Runs each dialog modally as a local object: it sets the dialog's inputs, calls exec and reads
 * its results only when it was accepted, so nothing leaves a cancelled dialog. The two action
 * dialogs go through the same steps, list then action then group, and differ only in the action
 * type. The Groups dialog gets `groups` by non-const pointer and changes it directly. Only the
 * message sink goes to it, not all the services.
 */
#include "editor/editor_dialogs.h"

#include "editor/about_dlg.h"
#include "editor/help_dlg.h"
#include "editor/add_disk_action_dlg.h"
#include "editor/add_reg_action_dlg.h"
#include "editor/editor_services.h"
#include "editor/groups_dlg.h"
#include "editor/registry_exports_dlg.h"

namespace kestrel {

std::optional<RegistryActionChoice> QtEditorDialogs::RunRegistryActionDialog(QWidget* parent,
                                                                             const CGroupedList& groups,
                                                                             const REGACTION& action, int group_id) {
  CAddRegActionDlg dialog(services_, parent);
  // The dialog keeps a pointer to `groups`. That is sound here because the dialog is a local that
  // is destroyed before this function returns.
  dialog.SetActionsList(&groups);
  dialog.SetAction(action);
  dialog.SetGroupId(group_id);
  // Any result but Accepted (Cancel, Escape, closing the window) gives nullopt, and Action() and
  // GroupId() are never read.
  if (dialog.exec() != QDialog::Accepted) return std::nullopt;
  return RegistryActionChoice{dialog.Action(), dialog.GroupId()};
}

std::optional<FileFolderActionChoice> QtEditorDialogs::RunFileFolderActionDialog(QWidget* parent,
                                                                                const CGroupedList& groups,
                                                                                const DISKACTION& action,
                                                                                int group_id) {
  CAddDiskActionDlg dialog(services_, parent);
  dialog.SetActionsList(&groups);
  dialog.SetAction(action);
  dialog.SetGroupId(group_id);
  if (dialog.exec() != QDialog::Accepted) return std::nullopt;
  return FileFolderActionChoice{dialog.Action(), dialog.GroupId()};
}

std::optional<bool> QtEditorDialogs::RunGroupsDialog(QWidget* parent, CGroupedList& groups, bool show_groups) {
  CGroupsDlg dialog(services_.messages, parent);
  dialog.SetGroupedList(&groups);
  dialog.SetShowGroups(show_groups);
  if (dialog.exec() != QDialog::Accepted) return std::nullopt;
  // Only the box's state travels back. The group list was already changed through the pointer set
  // above, whatever exec returned.
  return dialog.ShowGroups();
}

void QtEditorDialogs::RunAboutDialog(QWidget* parent) {
  CAboutDlg dialog(parent);
  // The result of exec is dropped, as this dialog gives nothing back.
  dialog.exec();
}

void QtEditorDialogs::RunHelpDialog(QWidget* parent) {
  CHelpDlg dialog(parent);
  dialog.exec();
}

std::optional<std::vector<std::filesystem::path>> QtEditorDialogs::RunRegistryExportsDialog(
    QWidget* parent, const std::vector<std::filesystem::path>& exports) {
  // The starting list goes in at construction. `exports` is const, so the edited list comes only
  // from Exports() after OK.
  CRegistryExportsDlg dialog(services_, exports, parent);
  if (dialog.exec() != QDialog::Accepted) return std::nullopt;
  return dialog.Exports();
}

}  // namespace kestrel
