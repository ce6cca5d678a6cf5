// Renders the editor's windows offscreen into PNG files, so that a reviewer
// can look at them without running the program:
//   kestrel_screenshots OUTPUT_FOLDER
// Each window is shown with typical content and grabbed (client area); the
// test dialog after a real run of a plug-in in a small prefix built for it.

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFont>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdio>
#include <fstream>
#include <functional>
#include <memory>

#include "controls/list_ctrl_category_groups.h"
#include "document/disk_action.h"
#include "document/grouped_list.h"
#include "document/registry_action.h"
#include "editor/add_disk_action_dlg.h"
#include "editor/add_reg_action_dlg.h"
#include "editor/editor_services.h"
#include "editor/groups_dlg.h"
#include "editor/kestrel_dlg.h"
#include "editor/problems_list.h"
#include "platform/text.h"
#include "support/recording_starter.h"
#include "support/sample_plugin.h"
#include "support/scripted_choosers.h"
#include "support/scripted_dialogs.h"
#include "support/scripted_messages.h"
#include "testdialog/run_dialog.h"

namespace kestrel {
namespace {

// Holds the scripted message, chooser, starter and dialog doubles, the editor services built from
// them, a grouped list and a temporary folder. main builds a fresh World for each shot, so groups
// appended by AddGroups never pile up from one shot to the next.
struct World {
  World() {
    // Enters "wine" at /usr/bin/wine in the recording starter's installed map before any window is
    // built from these services.
    starter.installed.insert(QStringLiteral("wine"), QStringLiteral("/usr/bin/wine"));
    }
  // Switches on group view, then appends four groups with ids 0 to 3, each at position
  // GroupCount() at the time it is added. The dialogs below rely on ids 2 and 3 existing.
  static void AddGroups(CGroupedList& groups) {
    groups.EnableGroupView(true);
    groups.AddGroup(0, groups.GroupCount(), u"Registry Actions");
    groups.AddGroup(1, groups.GroupCount(), u"File/Folder Actions");
    groups.AddGroup(2, groups.GroupCount(), u"Browser history");
    groups.AddGroup(3, groups.GroupCount(), u"Log files");
  }
  testing::ScriptedMessages messages;
  testing::ScriptedChoosers choosers;
  testing::RecordingStarter starter;
  testing::ScriptedDialogs dialogs;
  // Members are initialised in declaration order, so messages, choosers and starter must stay
  // declared above services, which is built from them. TestDialogShot replaces the prefix path
  // given here.
  EditorServices services{messages, choosers, starter, "/home/user/.wine"};
  CGroupedList list;
  QTemporaryDir folder;
};

// A plug-in as an author keeps it: groups of both kinds, some of them off,
// ticked and unticked actions.
constexpr char kLoadedPlugin[] =
    "[Settings]\r\nDescription=Removes the traces of the example editor and its browser\r\n"
    "Provider=someone\r\nVersion=2.1\r\nEncrypted=0\r\nHIDEOPTION=0\r\n"
    "[REG_OPTION]\r\n0=Registry Actions<1>0,1\r\n1=Browser history<0>2\r\n"
    "[DISK_OPTION]\r\n0=File/Folder Actions<1>0\r\n1=Log files<1>1\r\n"
    "[DISK]\r\n0=%APPDATA%\\Example\\Cache /E /R\r\n"
    "1=%APPDATA%\\Example\\Logs\\*.log|*.tmp /X:keep.log /S /C\r\n"
    "2=INIFILE=%APPDATA%\\Example\\settings.ini|Recent|File1\r\n"
    "[REGISTRY]\r\n0=DELVAL=HKEY_CURRENT_USER\\Software\\Example\\Recent,LastFile\r\n"
    "1=DELKEY=HKEY_CURRENT_USER\\Software\\Example\\Cache\r\n"
    "2=DELLIST=HKEY_CURRENT_USER\\Software\\Browser\\TypedURLs,url\r\n"
    "3=EMPTYKEY=HKEY_CURRENT_USER\\Software\\Example\\MRU\r\n";

// With loaded false the editor stays empty. With true it reads kLoadedPlugin from example.cln in
// the World's temporary folder and selects row 1 of its actions list.
std::unique_ptr<QWidget> MainWindow(World& world, bool loaded) {
  auto window = std::make_unique<CKestrelDlg>(world.services, world.dialogs);
  if (loaded) {
    const QString path = world.folder.filePath(QStringLiteral("example.cln"));
    QFile file(path);
    if (file.open(QIODevice::WriteOnly)) file.write(kLoadedPlugin);
    file.close();
    window->ReadFile(path);
    window->ListCtrl().List().SelectRow(1);
  }
  return window;
}

// A plug-in with a few of the problems the checker knows, the mistyped verb
// and its suggested replacement chosen.
constexpr char kProblemsPlugin[] =
    "[Settings]\r\nDescription=Removes the traces of the example editor\r\nProvider=someone\r\nVersion=1.0\r\n"
    "[REG_OPTION]\r\n0=Registry Actions<1>0,1,2\r\n"
    "[DISK_OPTION]\r\n0=File/Folder Actions<1>0,1\r\n"
    "[DISK]\r\n0=C:\\Users\\bob\\AppData\\Roaming\\Example\\Logs\\*.log /S\r\n"
    "1=%APPDTA%\\Example\\Cache /E /R\r\n2=%APPDATA%\\Example\\*.tmp\r\n"
    "[REGISTRY]\r\n0=DELVAL=HKCU\\Software\\Example\\Recent,LastFile\r\n"
    "1=DELKEY=HKEY_CURRENT_USER\\Software\r\n2=DELKY=HKEY_CURRENT_USER\\Software\\Example\\Cache\r\n";

// Loads kProblemsPlugin the same way, and UpdateProblems fills the problems list before an entry
// is chosen.
std::unique_ptr<QWidget> ProblemsWindow(World& world) {
  auto window = std::make_unique<CKestrelDlg>(world.services, world.dialogs);
  const QString path = world.folder.filePath(QStringLiteral("example.cln"));
  QFile file(path);
  if (file.open(QIODevice::WriteOnly)) file.write(kProblemsPlugin);
  file.close();
  window->ReadFile(path);
  window->UpdateProblems();
  const auto& problems = window->Problems().Problems();
  // Row i of Entries() is taken to be problem i of Problems(). If several problems were
  // unknown-verb, the last one would stay current.
  for (size_t i = 0; i < problems.size(); ++i)
    if (problems[i].problem.check == "unknown-verb") window->Problems().Entries()->setCurrentRow(int(i));
  return window;
}

// Group 2, "Browser history", is unticked, so the picture shows both a ticked and an unticked
// group. The dialog keeps a pointer to world.list, so the World must outlive the dialog.
std::unique_ptr<QWidget> GroupsDialog(World& world) {
  World::AddGroups(world.list);
  world.list.SetGroupChecked(2, false);
  auto dialog = std::make_unique<CGroupsDlg>(world.messages);
  dialog->SetGroupedList(&world.list);
  dialog->SetShowGroups(true);
  return dialog;
}

// Widens the text with U and lets the parser fill a default-constructed T; the action returned is
// whatever the parser left in it.
template <typename T>
T Parsed(const char* text, bool (*parse)(std::u16string_view, T&)) {
  T action;
  parse(U(text), action);
  return action;
}

// A null action shows the dialog for a new registry action. Otherwise the dialog opens on the
// parsed action with group 2, one of the ids AddGroups creates.
std::unique_ptr<QWidget> RegistryDialog(World& world, const char* action) {
  World::AddGroups(world.list);
  auto dialog = std::make_unique<CAddRegActionDlg>(world.services);
  dialog->SetActionsList(&world.list);
  if (action) {
    dialog->SetAction(Parsed<REGACTION>(action, ParseRegAction));
    dialog->SetGroupId(2);
  }
  return dialog;
}

// Works like RegistryDialog for file/folder actions, and uses group 3 for an edited action.
std::unique_ptr<QWidget> DiskDialog(World& world, const char* action) {
  World::AddGroups(world.list);
  auto dialog = std::make_unique<CAddDiskActionDlg>(world.services);
  dialog->SetActionsList(&world.list);
  if (action) {
    dialog->SetAction(Parsed<DISKACTION>(action, ParseDiskAction));
    dialog->SetGroupId(3);
  }
  return dialog;
}

// Fills the list control by hand and takes no data from the World; the parameter is there only to
// match Shot's signature. Image 1 marks registry rows and 0 marks file/folder rows, and each Row's
// three texts fill three columns.
std::unique_ptr<QWidget> ActionsListControl(World&) {
  auto control = std::make_unique<CListCtrl_Category_Groups>();
  CGroupedList& list = control->List();
  World::AddGroups(list);
  struct Row {
    int group;
    int image;
    const char16_t* texts[3];
    bool checked;
  };
  const Row rows[] = {
      {0, 1, {u"HKEY_CURRENT_USER\\Software\\Example\\Recent,LastFile", u"Delete Value", u"LastFile"}, true},
      {0, 1, {u"HKEY_CURRENT_USER\\Software\\Example\\Cache", u"Delete Key", u""}, true},
      {2,
       1,
       {u"HKEY_CURRENT_USER\\Software\\Browser\\TypedURLs,url", u"Delete Value list with Pattern", u"url"},
       false},
      {1, 0, {u"%APPDATA%\\Example\\Cache", u"Empty the Folder", u""}, true},
      {3, 0, {u"%APPDATA%\\Example\\Logs", u"Delete Files", u"*.log|*.tmp, But exclude: keep.log"}, true},
      {3, 0, {u"%APPDATA%\\Example\\settings.ini", u"Delete INI Key", u""}, false},
  };
  for (const Row& r : rows) {
    ListRow row;
    row.group_id = r.group;
    row.image = r.image;
    row.checked = r.checked;
    for (int c = 0; c < 3; ++c) row.texts[size_t(c)] = r.texts[c];
    list.AppendRow(std::move(row));
  }
  // Subtitles are set by group id, looked up from each position. Groups 0 and 3 get "Actions: 2",
  // and groups 1 and 2 get "Actions: 1".
  for (int p = 0; p < list.GroupCount(); ++p) {
    const int id = list.GroupIdAt(p);
    list.SetSubtitle(id, u"Actions: " + FormatDecimal(list.CountGroupItems(id)));
  }
  list.SelectRow(1);
  // main calls adjustSize only for dialogs, so this fixed size is what gets grabbed for the
  // control.
  control->resize(700, 300);
  return control;
}

// The main window reads the sample plug-in, Test runs it in a prefix that
// holds what it names, and the test dialog is grabbed once its log is styled.
// Returns the number of failures.
int TestDialogShot(const QDir& out) {
  // The prefix holds the sample content, and wine_prefix is pointed at its root, so the test run
  // finds what the sample plug-in names.
  testing::PrefixBuilder prefix;
  testing::AddSampleContent(prefix);
  World world;
  world.services.wine_prefix = prefix.Root();
  const QString plugin = world.folder.filePath(QStringLiteral("Example Editor.cln"));
  // The temporary ofstream is closed at the end of this statement, so the plug-in is complete on
  // disk before ReadFile opens it.
  std::ofstream(plugin.toStdString(), std::ios::binary) << testing::kSamplePlugin;
  CKestrelDlg window(world.services, world.dialogs);
  window.show();
  // A plug-in the editor refuses counts as one failure and produces no picture.
  if (!window.ReadFile(plugin)) return 1;

  // Stays 1 unless the lambda saves the picture. A test dialog that never completes, or whose
  // picture cannot be written, therefore counts as a failure.
  int failures = 1;
  QTimer poll;
  // Fires every 20 ms while Test() runs. It ignores ticks until the active modal widget is a
  // CTestDlg reporting IsComplete, then lets pending events run so the styled log is painted
  // before the grab.
  QObject::connect(&poll, &QTimer::timeout, [&] {
    auto* dialog = qobject_cast<CTestDlg*>(QApplication::activeModalWidget());
    if (dialog == nullptr || !dialog->IsComplete()) return;
    QApplication::processEvents();
    const QString file = out.filePath(QStringLiteral("test_dialog.png"));
    if (dialog->grab().save(file)) {
      std::printf("%s\n", qPrintable(file));
      failures = 0;
    } else {
      std::fprintf(stderr, "cannot write %s\n", qPrintable(file));
    }
    // Accepting closes the modal dialog so Test() can return. The timer fires at all only because
    // an event loop keeps running while that dialog is open.
    dialog->accept();
  });
  poll.start(20);
  window.Test();
  return failures;
}

// name becomes the PNG file name in the output folder, and make builds the widget from that
// iteration's World.
struct Shot {
  const char* name;
  std::function<std::unique_ptr<QWidget>(World&)> make;
};

}  // namespace
}  // namespace kestrel

int main(int argc, char** argv) {
  using namespace kestrel;
  QApplication app(argc, argv);
  // A usage error exits with 2. A folder that cannot be created exits with 1, as does any failed
  // picture.
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s OUTPUT_FOLDER\n", argv[0]);
    return 2;
  }
  QDir out(QString::fromLocal8Bit(argv[1]));
  if (!out.mkpath(QStringLiteral("."))) {
    std::fprintf(stderr, "cannot create %s\n", argv[1]);
    return 1;
  }
  // Sets the font family and size before any widget exists, so the pictures do not depend on the
  // desktop's default font.
  QFont font(QStringLiteral("DejaVu Sans"));
  font.setPointSize(9);
  QApplication::setFont(font);

  const Shot shots[] = {
      {"registry_action_new", [](World& w) { return RegistryDialog(w, nullptr); }},
      {"registry_action_edit",
       [](World& w) { return RegistryDialog(w, "DELLIST=HKEY_CURRENT_USER\\Software\\Browser\\TypedURLs,url"); }},
      {"file_folder_action_new", [](World& w) { return DiskDialog(w, nullptr); }},
      {"file_folder_action_files",
       [](World& w) { return DiskDialog(w, "%APPDATA%\\Example\\Logs\\*.log|*.tmp /X:keep.log /S /C"); }},
      {"file_folder_action_ini",
       [](World& w) { return DiskDialog(w, "INIFILE=%APPDATA%\\Example\\settings.ini|Recent|File1"); }},
      {"actions_list", ActionsListControl},
      {"main_window_new", [](World& w) { return MainWindow(w, false); }},
      {"main_window_loaded", [](World& w) { return MainWindow(w, true); }},
      {"main_window_problems", ProblemsWindow},
      {"groups", GroupsDialog},
  };
  int failures = 0;
  for (const Shot& shot : shots) {
    // world is declared before window, so the window is destroyed first at the end of each
    // iteration, while the list and services it points to still exist.
    World world;
    std::unique_ptr<QWidget> window = shot.make(world);
    window->show();
    // Dialogs at their natural size; the main window opens at its own.
    if (qobject_cast<QDialog*>(window.get()) && !qobject_cast<CKestrelDlg*>(window.get())) window->adjustSize();
    // Lets the show and resize events run, so layout and painting are done before grab().
    QApplication::processEvents();
    const QString file = out.filePath(QString::fromLatin1(shot.name) + QStringLiteral(".png"));
    if (!window->grab().save(file)) {
      std::fprintf(stderr, "cannot write %s\n", qPrintable(file));
      ++failures;
    } else {
      std::printf("%s\n", qPrintable(file));
    }
  }
  // The test-dialog picture comes last and uses its own World. Any failure in either part makes
  // the exit status 1.
  failures += TestDialogShot(out);
  return failures ? 1 : 0;
}
