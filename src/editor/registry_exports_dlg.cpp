/*
 * Dialog that edits an ordered list of registry export paths, held only as the texts of list_'s
 * items; Exports reads them back in row order. Add asks for a file, trial-loads it and appends it
 * only when loading reports no problems. Remove and the two Move buttons rearrange items.
 * UpdateButtons sets Remove, Up and Down from the current row after each change. The caller reads
 * Exports after exec returns.
 */
#include "editor/registry_exports_dlg.h"

#include <QDialogButtonBox>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>
#include <string>

#include "controls/alt_keys.h"
#include "controls/busy_cursor.h"
#include "controls/dialog_units.h"
#include "controls/qt_text.h"
#include "editor/editor_services.h"
#include "platform/reg_export.h"

namespace kestrel {

CRegistryExportsDlg::CRegistryExportsDlg(EditorServices& services, std::vector<std::filesystem::path> exports,
                                         QWidget* parent)
    : QDialog(parent), services_(services) {
  setWindowTitle(QStringLiteral("Registry Exports"));
  auto* label = new QLabel(
      QStringLiteral("Test runs read the registry from these &exports, applied in this order, instead of the "
                     "Wine prefix's registry. With none, the prefix's registry is read."),
      this);
  label->setWordWrap(true);
  list_ = new QListWidget(this);
  list_->setObjectName(QStringLiteral("exportsList"));
  // The label's "&exports" mnemonic then moves focus to the list.
  label->setBuddy(list_);
  // Each path becomes text here and is converted back by PathFromQString in Exports, so the item
  // text is the only store of a path.
  for (const std::filesystem::path& file : exports) list_->addItem(PathToQString(file));

  auto button = [this](const char* text, const char* name) {
    auto* made = new QPushButton(QString::fromLatin1(text), this);
    made->setObjectName(QString::fromLatin1(name));
    // With autoDefault off, Enter does not press whichever side button has focus.
    made->setAutoDefault(false);
    return made;
  };
  QPushButton* add = button("&Add...", "addExportButton");
  remove_ = button("&Remove", "removeExportButton");
  up_ = button("Move &Up", "upButton");
  down_ = button("Move &Down", "downButton");
  add->setToolTip(QStringLiteral("Adds a registry export (.reg file) to the list"));
  remove_->setToolTip(QStringLiteral("Removes the selected export from the list; the file stays"));
  up_->setToolTip(QStringLiteral("Moves the selected export up; exports are applied in list order"));
  down_->setToolTip(QStringLiteral("Moves the selected export down"));
  auto* side = new QVBoxLayout;
  for (QPushButton* each : {add, remove_, up_, down_}) side->addWidget(each);
  side->addStretch();
  auto* middle = new QHBoxLayout;
  // Stretch 1 gives the list all width the side buttons do not need.
  middle->addWidget(list_, 1);
  middle->addLayout(side);

  auto* box = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  box->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("okButton"));
  box->button(QDialogButtonBox::Ok)->setText(QStringLiteral("&OK"));
  box->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("cancelButton"));
  box->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("&Cancel"));
  box->button(QDialogButtonBox::Ok)->setToolTip(QStringLiteral("Tests against these exports from now on"));
  box->button(QDialogButtonBox::Cancel)->setToolTip(QStringLiteral("Keeps the exports as they were"));
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(label);
  layout->addLayout(middle, 1);
  layout->addWidget(box);
  resize(DialogUnitsX(this, 320), DialogUnitsY(this, 160));

  connect(add, &QPushButton::clicked, this, &CRegistryExportsDlg::AddExport);
  connect(remove_, &QPushButton::clicked, this, &CRegistryExportsDlg::RemoveSelected);
  connect(up_, &QPushButton::clicked, this, [this] { MoveSelected(-1); });
  connect(down_, &QPushButton::clicked, this, [this] { MoveSelected(1); });
  // Selection changes, including those made by setCurrentRow in AddExport and MoveSelected,
  // refresh the buttons through this signal.
  connect(list_, &QListWidget::currentRowChanged, this, &CRegistryExportsDlg::UpdateButtons);
  connect(box, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(box, &QDialogButtonBox::rejected, this, &QDialog::reject);
  KeepAltKeysOutOfFields(this);
  // Sets the initial state: with no current row, Remove, Up and Down start disabled.
  UpdateButtons();
}

std::vector<std::filesystem::path> CRegistryExportsDlg::Exports() const {
  std::vector<std::filesystem::path> out;
  for (int i = 0; i < list_->count(); ++i) out.push_back(PathFromQString(list_->item(i)->text()));
  return out;
}

void CRegistryExportsDlg::AddExport() {
  FileDialogRequest request;
  request.title = QStringLiteral("Add Registry Export");
  request.filter = QStringLiteral("Registry Exports (*.reg);;All Files (*)");
  // The chooser opens in the folder of the last export in the list. An empty list leaves the
  // request's folder as it is.
  if (list_->count() > 0) request.folder = QFileInfo(list_->item(list_->count() - 1)->text()).absolutePath();
  const std::optional<QString> chosen = services_.choosers.ChooseOpenFile(this, request);
  // A cancelled chooser leaves the list untouched.
  if (!chosen) return;
  Problems problems;
  {
    // A large export takes a moment to read.
    BusyCursor busy;
    // Loads only the chosen file to test it. Its problems are kept and the loaded data is
    // discarded.
    problems = LoadRegistryExports({PathFromQString(*chosen)}).problems;
  }
  if (!problems.empty()) {
    services_.messages.Warning(QStringLiteral("The registry export %1 cannot be used:\n\n%2")
                                   .arg(*chosen, QString::fromStdString(JoinProblems(problems)).trimmed())
                                   .toStdU16String());
    return;
  }
  list_->addItem(*chosen);
  // Selecting the new row makes the buttons follow through currentRowChanged.
  list_->setCurrentRow(list_->count() - 1);
}

void CRegistryExportsDlg::RemoveSelected() {
  const int row = list_->currentRow();
  if (row < 0) return;
  // takeItem only detaches the item; deleting it frees it.
  delete list_->takeItem(row);
  // Called directly as well: removing row 1 of 3 can leave the current row at 1 while the count
  // drops to 2, which must turn Move Down off.
  UpdateButtons();
}

void CRegistryExportsDlg::MoveSelected(int step) {
  const int row = list_->currentRow();
  const int to = row + step;
  // Nothing happens with no selection, on Up at the first row (to is -1) or on Down at the last
  // row.
  if (row < 0 || to < 0 || to >= list_->count()) return;
  // `to` is an index in the list after the take. With rows [A,B,C], row 1 and step 1, the take
  // leaves [A,C] and inserting at 2 gives [A,C,B].
  list_->insertItem(to, list_->takeItem(row));
  // The moved item stays current, so repeated clicks keep moving it.
  list_->setCurrentRow(to);
}

void CRegistryExportsDlg::UpdateButtons() {
  const int row = list_->currentRow();
  remove_->setEnabled(row >= 0);
  up_->setEnabled(row > 0);
  // Move Down needs a row below the current one.
  down_->setEnabled(row >= 0 && row + 1 < list_->count());
}

}  // namespace kestrel
