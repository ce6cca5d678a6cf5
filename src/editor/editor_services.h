#pragma once
// What the editor's windows need from outside themselves, handed to each on
// construction: where messages go, the choosers, the starter of other
// programs, the Wine prefix whose drives give dropped and browsed paths
// their Windows form, and what the program reads from its environment (the
// user's name, the Documents folder) or starts there (test runs).

#include <QSettings>
#include <QString>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "controls/path_choosers.h"
#include "editor/program_starter.h"
#include "editor/qt_message_sink.h"
#include "platform/message_sink.h"
#include "platform/shared_world.h"
#include "testdialog/run_job.h"

namespace kestrel {

struct EditorServices {
  MessageSink& messages;
  PathChoosers& choosers;
  ProgramStarter& programs;
  // Empty when there is none (no WINEPREFIX and no ~/.wine). The main
  // window's choice replaces it.
  std::filesystem::path wine_prefix;
  // The Provider of a new plug-in; nullopt when the system cannot tell.
  std::optional<std::u16string> user_name = std::nullopt;
  // Where file dialogs start when no plug-in file gives a folder; empty: home.
  QString documents_folder = QString();
  // Makes the run of each test; empty: MakeTestRunJob.
  TestRunFactory test_runs = TestRunFactory();
  // Registry exports that stand in for the prefix's registry, in order;
  // empty: its own. Chosen in the main window.
  std::vector<std::filesystem::path> registry_exports = {};
  // What the editor remembers between runs; null: nothing is remembered.
  QSettings* settings = nullptr;
  // The prefix Wine would use, kept when the window's choice replaces
  // wine_prefix; unset: wine_prefix as the window first finds it.
  std::optional<std::filesystem::path> default_wine_prefix = std::nullopt;
  // The world is the machine the editor runs on (Windows): there is no
  // prefix to choose, and "regedit.exe" and "notepad.exe" are started as
  // they are.
  bool world_is_this_machine = false;
  // Why the settings file was left unread (the editor then starts with the
  // defaults, and `settings` is null); empty when it was read or is new.
  QString settings_problem = QString();
  // The one loaded world path fields and test runs share; null: each loads
  // its own.
  SharedWorld* world = nullptr;
};

// The program's own services: message boxes, Qt dialogs, real processes, the
// world of the system (this machine, else the prefix Wine would use), the
// login name, the desktop's Documents folder, real test runs and the settings
// file, read only when it is a regular file within kMaxSettingsBytes.
class QtEditorServices {
 public:
  QtEditorServices();
  EditorServices& Services() { return services_; }

 private:
  QtMessageSink messages_;
  QtPathChoosers choosers_;
  QtProgramStarter programs_;
  SharedWorld world_;
  std::optional<QSettings> settings_;
  EditorServices services_;
};

}  // namespace kestrel
