/*
 * Implements the Qt choosers. Each one returns nullopt when the dialog is cancelled or gives back
 * no path, and otherwise returns the first selected path; the open and save choosers share one
 * dialog setup that differs only in accept mode and file mode.
 */
#include "controls/path_choosers.h"

#include <QFileDialog>

namespace kestrel {
namespace {

// Empty optional fields are left to the dialog: the default suffix and the proposed name are set
// only when given.
std::optional<QString> RunFileDialog(QWidget* owner, const FileDialogRequest& request, bool save) {
  QFileDialog dialog(owner, request.title, request.folder, request.filter);
  dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
  // ExistingFile keeps the open dialog from accepting a name that is not on disk; AnyFile lets the
  // save dialog take a new name.
  dialog.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
  if (!request.default_suffix.isEmpty()) dialog.setDefaultSuffix(request.default_suffix);
  if (!request.file_name.isEmpty()) dialog.selectFile(request.file_name);
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
  return dialog.selectedFiles().first();
}

}  // namespace

std::optional<QString> QtPathChoosers::ChooseFolder(QWidget* owner, const QString& folder) {
  // getExistingDirectory answers a cancel with an empty string, so emptiness is the cancel test
  // here.
  const QString chosen = QFileDialog::getExistingDirectory(owner, QString(), folder);
  if (chosen.isEmpty()) return std::nullopt;
  return chosen;
}

std::optional<QString> QtPathChoosers::ChooseHiddenFolder(QWidget* owner, const QString& folder,
                                                          const QString& title) {
  QFileDialog dialog(owner, title, folder);
  dialog.setObjectName(QStringLiteral("folderChooser"));
  dialog.setFileMode(QFileDialog::Directory);
  dialog.setOption(QFileDialog::ShowDirsOnly);
  // Qt's own dialog: the desktop's may not be told to show hidden folders.
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  // Hidden is added to the dialog's current filter rather than replacing it, so the folders it
  // already lists stay listed.
  dialog.setFilter(dialog.filter() | QDir::Hidden);
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
  return dialog.selectedFiles().first();
}

std::optional<QString> QtPathChoosers::ChooseOpenFile(QWidget* owner, const FileDialogRequest& request) {
  return RunFileDialog(owner, request, false);
}

std::optional<QString> QtPathChoosers::ChooseSaveFile(QWidget* owner, const FileDialogRequest& request) {
  return RunFileDialog(owner, request, true);
}

}  // namespace kestrel
