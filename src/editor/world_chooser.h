#pragma once
// The Windows world that test runs look at, chosen in the main window: a
// Wine prefix (the default one Wine itself would use, or a folder the author
// picks) and the registry exports that stand in for its registry. The choice
// is remembered in the settings and written into the editor's services, so
// every test run and every path field's conversions use it.

#include <QObject>
#include <QString>
#include <filesystem>
#include <optional>
#include <vector>

#include "editor/editor_settings.h"

class QMenu;
class QWidget;

namespace kestrel {

class EditorDialogs;
struct EditorServices;

class CTestWorldChooser : public QObject {
  Q_OBJECT

 public:
  // Takes the services' prefix as the default one and applies the remembered choice.
  CTestWorldChooser(QWidget* window, EditorServices& services, EditorDialogs& dialogs);

  // Adds the commands to `menu`.
  void AddTo(QMenu* menu);

  // Asks for a folder; a folder that is no Wine prefix is refused with a
  // message. True when a prefix was chosen.
  bool ChoosePrefix();
  // Back to the prefix Wine would use (WINEPREFIX, else ~/.wine).
  void UseDefaultPrefix();
  // Edits the list of registry exports; true when it was changed.
  bool ChooseRegistryExports();

  const WorldSetting& Setting() const { return setting_; }
  // One line for the status bar, and the whole of it for a tool tip.
  QString Summary() const;
  QString Details() const;

 signals:
  void Changed();

 private:
  void Apply();

  QWidget* window_;
  EditorServices& services_;
  EditorDialogs& dialogs_;
  std::filesystem::path default_prefix_;
  WorldSetting setting_;
};

}  // namespace kestrel
