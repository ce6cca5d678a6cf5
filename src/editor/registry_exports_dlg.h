#pragma once
// The registry exports (.reg files) that stand in for the Wine prefix's
// registry in test runs, in the order they are applied: added, removed and
// moved up or down. An export that cannot be read is refused when added.

#include <QDialog>
#include <filesystem>
#include <vector>

class QListWidget;
class QPushButton;

namespace kestrel {

struct EditorServices;

class CRegistryExportsDlg : public QDialog {
  Q_OBJECT

 public:
  CRegistryExportsDlg(EditorServices& services, std::vector<std::filesystem::path> exports,
                      QWidget* parent = nullptr);

  // The list as it stands (after OK, the author's choice).
  std::vector<std::filesystem::path> Exports() const;

  // Asks for an export and appends it when it can be read.
  void AddExport();
  void RemoveSelected();
  // Moves the selected export by `step` places (-1 up, 1 down).
  void MoveSelected(int step);

 private:
  void UpdateButtons();

  EditorServices& services_;
  QListWidget* list_ = nullptr;
  QPushButton* remove_ = nullptr;
  QPushButton* up_ = nullptr;
  QPushButton* down_ = nullptr;
};

}  // namespace kestrel
