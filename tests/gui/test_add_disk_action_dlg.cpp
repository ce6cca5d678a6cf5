// The file/folder action dialog, run offscreen: opening states, enabled
// states, browse results and drops on each path field, the checks on OK with
// their focus moves, OK and Cancel results.

#include <QCheckBox>
#include <QPushButton>
#include <QRadioButton>
#include <QtTest>

#include "controls/hint.h"
#include "controls/qt_text.h"
#include "editor/add_disk_action_dlg.h"
#include "platform/text.h"
#include "platform/user_name.h"
#include "platform/wine/prefix_system_info.h"
#include "support/dialog_fixture.h"
#include "support/temp_prefix.h"

namespace kestrel {

using testing::Child;
using testing::DialogFixture;
using testing::EnabledOf;
using testing::Entries;
using testing::TempPrefix;

namespace {

// The order matters: editedActionsOpenWithTheirKind builds its disabled list by walking this list,
// so the expected disabled names in its rows must follow this order.
const QStringList kControls = {"pathEdit",      "removeFolderCheck", "emptyFolderRadio", "matchingFilesRadio",
                               "patternEdit",   "excludeCheck",      "exclusionEdit",    "subfoldersCheck",
                               "cleanSubfoldersCheck", "iniRadio",   "iniFileEdit",      "sectionEdit",
                               "keyEdit",       "groupChoice",       "okButton",         "cancelButton"};

// qFatal stops the whole run when the parser refuses the text, so a mistyped action in a row fails
// loudly instead of giving an empty action.
DISKACTION Parsed(const QString& text) {
  DISKACTION action;
  if (!ParseDiskAction(FromQString(text), action)) qFatal("not a file/folder action");
  return action;
}

// Actions are compared as their composed text, so two actions match when they write the same
// plug-in line.
QString Composed(DISKACTION action) { return ToQString(ComposeDiskAction(action)); }

// The radios are checked in this order and the first checked one wins; "none" comes back when none
// is checked.
QString SelectedKind(QWidget* dialog) {
  for (const char* name : {"emptyFolderRadio", "matchingFilesRadio", "iniRadio"})
    if (Child<QRadioButton>(dialog, name)->isChecked()) return QString::fromLatin1(name);
  return QStringLiteral("none");
}

// Names come back in this fixed order, not in click order, so the ticked lists in the rows must
// follow it: for example excludeCheck, subfoldersCheck, cleanSubfoldersCheck.
QStringList Ticked(QWidget* dialog) {
  QStringList out;
  for (const char* name : {"removeFolderCheck", "excludeCheck", "subfoldersCheck", "cleanSubfoldersCheck"})
    if (Child<QCheckBox>(dialog, name)->isChecked()) out << QString::fromLatin1(name);
  return out;
}

// Child stops the run with qFatal when no line edit of that name exists, so a misspelt field name
// fails at once.
QString TextOf(QWidget* dialog, const char* name) { return Child<QLineEdit>(dialog, name)->text(); }

// A dialog on a temporary prefix, so that dropped and browsed paths below
// drive_c come out as C:\ paths.
struct DiskFixture : DialogFixture {
  // prefix is a member, so it is built before this body runs and its Root() is already valid here.
  DiskFixture() { services.wine_prefix = prefix.Root(); }
  // Relative paths use "/" and land under drive_c, so C("Logs/app.log") gives a file that the
  // dialog shows as C:\Logs\app.log.
  QString C(const char* relative) const { return prefix.AddFile(std::string("drive_c/") + relative); }
  QString CFolder(const char* relative) const { return prefix.AddFolder(std::string("drive_c/") + relative); }
  TempPrefix prefix;
};

}  // namespace

// QTEST_MAIN runs each private slot as a test; a slot ending in _data supplies the rows for the
// slot of the same name without that suffix.
class TestAddDiskActionDlg : public QObject {
  Q_OBJECT

 private slots:
  // Without SetAction the dialog opens as a new action; SetActionsList fills the group choice from
  // the fixture's list and selects its first entry.
  void newActionOpensOnMatchingFiles() {
    DialogFixture f;
    CAddDiskActionDlg dialog(f.services);
    dialog.SetActionsList(&f.list);
    dialog.show();
    QCOMPARE(dialog.windowTitle(), QString("File/Folder Action"));
    QCOMPARE(SelectedKind(&dialog), QString("matchingFilesRadio"));
    QCOMPARE(Ticked(&dialog), QStringList());
    for (const char* name : {"pathEdit", "patternEdit", "exclusionEdit", "iniFileEdit", "sectionEdit", "keyEdit"})
      QCOMPARE(TextOf(&dialog, name), QString());
    auto* groups = Child<QComboBox>(&dialog, "groupChoice");
    QCOMPARE(Entries(groups), QStringList({"File/Folder Actions", "Logs"}));
    QCOMPARE(groups->currentText(), QString("File/Folder Actions"));
    // okButton is missing because the path is empty; exclusionEdit follows the unticked
    // excludeCheck, and the INI fields are only enabled for the INI kind.
    QCOMPARE(EnabledOf(&dialog, kControls),
             QStringList({"pathEdit", "removeFolderCheck", "emptyFolderRadio", "matchingFilesRadio", "patternEdit",
                          "excludeCheck", "subfoldersCheck", "cleanSubfoldersCheck", "iniRadio", "groupChoice",
                          "cancelButton"}));

    // The browse mode of each file edit is pinned to its exact value; the pattern and exclusion
    // fields share one mode.
    QCOMPARE(Child<CFileEditCtrl>(&dialog, "pathEdit")->Mode(), 0x4u);
    QCOMPARE(Child<CFileEditCtrl>(&dialog, "patternEdit")->Mode(), 0x3u);
    QCOMPARE(Child<CFileEditCtrl>(&dialog, "exclusionEdit")->Mode(), 0x3u);
    QCOMPARE(Child<CFileEditCtrl>(&dialog, "iniFileEdit")->Mode(), 0x1u);
    const QStringList hints = {HintOf(Child<QLineEdit>(&dialog, "pathEdit")),
                               HintOf(Child<QLineEdit>(&dialog, "patternEdit")),
                               HintOf(Child<QLineEdit>(&dialog, "exclusionEdit")),
                               HintOf(Child<QLineEdit>(&dialog, "iniFileEdit")),
                               HintOf(Child<QLineEdit>(&dialog, "sectionEdit")),
                               HintOf(Child<QLineEdit>(&dialog, "keyEdit"))};
    // The comparison is exact, so the leading blank of each hint is part of the expected text.
    QCOMPARE(hints, QStringList({" Enter path to folder. You can also drag and drop a folder from explorer",
                                 " You can use wildcards(?,*)", " You can use wildcards(?,*)", " Ini filename",
                                 " Ini section to delete", " Key to delete (optional)"}));
  }

  // The disabled column lists the controls that are off after opening, in kControls order.
  void editedActionsOpenWithTheirKind_data() {
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QStringList>("ticked");
    QTest::addColumn<QStringList>("texts");  // path, pattern, exclusion, INI file name, section, key
    QTest::addColumn<QStringList>("disabled");
    // The /E switch selects emptyFolderRadio and /R ticks removeFolderCheck; okButton is not
    // disabled because the path is filled.
    QTest::newRow("empty folder") << "C:\\Temp\\Cache /E /R" << "emptyFolderRadio"
                                  << QStringList({"removeFolderCheck"})
                                  << QStringList({"C:\\Temp\\Cache", "", "", "", "", ""})
                                  << QStringList({"patternEdit", "excludeCheck", "exclusionEdit", "subfoldersCheck",
                                                  "cleanSubfoldersCheck", "iniFileEdit", "sectionEdit", "keyEdit"});
    // The path is split at the last backslash before the pattern, so "%APPDATA%\Example\Logs" goes
    // to pathEdit and "*.log|*.tmp" to patternEdit; /X: fills the exclusions and ticks
    // excludeCheck, /S ticks subfolders and /C ticks clean subfolders.
    QTest::newRow("matching files") << "%APPDATA%\\Example\\Logs\\*.log|*.tmp /X:keep.log /S /C"
                                    << "matchingFilesRadio"
                                    << QStringList({"excludeCheck", "subfoldersCheck", "cleanSubfoldersCheck"})
                                    << QStringList({"%APPDATA%\\Example\\Logs", "*.log|*.tmp", "keep.log", "", "", ""})
                                    << QStringList({"iniFileEdit", "sectionEdit", "keyEdit"});
    // The INI file's folder goes to pathEdit and only its name goes to iniFileEdit, so
    // "%APPDATA%\Example\settings.ini" becomes "%APPDATA%\Example" plus "settings.ini".
    QTest::newRow("INI key") << "INIFILE=%APPDATA%\\Example\\settings.ini|Recent|File1" << "iniRadio"
                             << QStringList()
                             << QStringList({"%APPDATA%\\Example", "", "", "settings.ini", "Recent", "File1"})
                             << QStringList({"removeFolderCheck", "patternEdit", "excludeCheck", "exclusionEdit",
                                             "subfoldersCheck", "cleanSubfoldersCheck"});
  }

  // Group id 3 is expected to show as "Logs" in the fixture's list; okGivesTheEditedAction checks
  // the same mapping in reverse, where choosing "Logs" gives id 3.
  void editedActionsOpenWithTheirKind() {
    QFETCH(QString, action);
    QFETCH(QString, kind);
    QFETCH(QStringList, ticked);
    QFETCH(QStringList, texts);
    QFETCH(QStringList, disabled);
    DialogFixture f;
    CAddDiskActionDlg dialog(f.services);
    dialog.SetAction(Parsed(action));
    dialog.SetGroupId(3);
    dialog.SetActionsList(&f.list);
    dialog.show();
    QCOMPARE(SelectedKind(&dialog), kind);
    QCOMPARE(Ticked(&dialog), ticked);
    QCOMPARE(QStringList({TextOf(&dialog, "pathEdit"), TextOf(&dialog, "patternEdit"),
                          TextOf(&dialog, "exclusionEdit"), TextOf(&dialog, "iniFileEdit"),
                          TextOf(&dialog, "sectionEdit"), TextOf(&dialog, "keyEdit")}),
             texts);
    // The controls that EnabledOf leaves out are collected one at a time, in kControls order,
    // which gives the actual disabled set.
    QStringList expected_disabled;
    for (const QString& name : kControls)
      if (!EnabledOf(&dialog, {name}).size()) expected_disabled << name;
    QCOMPARE(expected_disabled, disabled);
    QCOMPARE(Child<QComboBox>(&dialog, "groupChoice")->currentText(), QString("Logs"));
  }

  // No actions list is set here; only the enabled states are under test.
  void enabledStatesFollowKindAndExclusionBox() {
    DialogFixture f;
    CAddDiskActionDlg dialog(f.services);
    dialog.show();
    QVERIFY(!Child<QPushButton>(&dialog, "okButton")->isEnabled());
    Child<QLineEdit>(&dialog, "pathEdit")->setText("C:\\Temp");
    QVERIFY(Child<QPushButton>(&dialog, "okButton")->isEnabled());
    auto* exclude = Child<QCheckBox>(&dialog, "excludeCheck");
    QTest::mouseClick(exclude, Qt::LeftButton);
    QVERIFY(exclude->isChecked());
    QVERIFY(Child<QLineEdit>(&dialog, "exclusionEdit")->isEnabled());
    // The empty-folder kind turns off the pattern and exclusion controls and keeps
    // removeFolderCheck.
    Child<QRadioButton>(&dialog, "emptyFolderRadio")->click();
    QCOMPARE(EnabledOf(&dialog, {"removeFolderCheck", "excludeCheck", "exclusionEdit", "patternEdit"}),
             QStringList({"removeFolderCheck"}));
    // Ticking the exclusion box is impossible now.
    QTest::mouseClick(exclude, Qt::LeftButton);
    // The click went to a disabled box and did nothing, so the tick set earlier remains;
    // exclusionEdit still stays off, because its state follows the kind as well as the box.
    QVERIFY(exclude->isChecked());
    QVERIFY(!Child<QLineEdit>(&dialog, "exclusionEdit")->isEnabled());
    // The INI kind turns off removeFolderCheck and turns on its three fields.
    Child<QRadioButton>(&dialog, "iniRadio")->click();
    QCOMPARE(EnabledOf(&dialog, {"removeFolderCheck", "iniFileEdit", "sectionEdit", "keyEdit"}),
             QStringList({"iniFileEdit", "sectionEdit", "keyEdit"}));
    // Clearing the path turns OK off again, whatever the kind.
    Child<QLineEdit>(&dialog, "pathEdit")->clear();
    QVERIFY(!Child<QPushButton>(&dialog, "okButton")->isEnabled());
  }

  // An empty action means a new one, and an empty group leaves the choice as it opened; new
  // actions then get group id 1 and edited ones keep 3.
  void okGivesTheEditedAction_data() {
    QTest::addColumn<QString>("action");  // empty: a new action
    QTest::addColumn<QString>("kind");    // radio to click; empty: as opened
    QTest::addColumn<QStringList>("edits");  // name=text pairs typed into the edits
    QTest::addColumn<QStringList>("toggle");  // check boxes clicked
    QTest::addColumn<QString>("group");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<int>("group_id");
    QTest::newRow("trailing backslashes and blank")
        << ""
        << "" << QStringList({"pathEdit=C:\\Temp\\\\ ", "patternEdit= *.tmp "}) << QStringList() << ""
        << "C:\\Temp\\*.tmp" << 1;
    // The switches are written in the fixed order /X /S /R /C, whatever order the boxes were
    // clicked in; removeFolderCheck gives /R here.
    QTest::newRow("matching files with options")
        << "" << "" << QStringList({"pathEdit=C:\\T", "patternEdit=*.log", "exclusionEdit=keep.log"})
        << QStringList({"subfoldersCheck", "cleanSubfoldersCheck", "removeFolderCheck", "excludeCheck"}) << "Logs"
        << "C:\\T\\*.log /X:keep.log /S /R /C" << 3;
    // The trailing backslash of "C:\Data\" is dropped, and a ticked removeFolderCheck adds /R
    // after /E.
    QTest::newRow("empty folder") << "" << "emptyFolderRadio" << QStringList({"pathEdit=C:\\Data\\"})
                                  << QStringList({"removeFolderCheck"}) << "" << "C:\\Data /E /R" << 1;
    // The leading backslash of "\settings.ini" does not double the separator; with no key, the
    // action has only two "|" parts.
    QTest::newRow("INI section") << ""
                                 << "iniRadio"
                                 << QStringList(
                                        {"pathEdit=C:\\App", "iniFileEdit=\\settings.ini", "sectionEdit=General"})
                                 << QStringList() << ""
                                 << "INIFILE=C:\\App\\settings.ini|General" << 1;
    // Only the last component of "sub\app.ini" is kept, and the section is trimmed to "Options".
    QTest::newRow("INI name keeps its last component")
        << "" << "iniRadio"
        << QStringList({"pathEdit=C:\\App", "iniFileEdit= sub\\app.ini", "sectionEdit= Options ", "keyEdit=Last"})
        << QStringList() << "" << "INIFILE=C:\\App\\app.ini|Options|Last" << 1;
    // Unticking excludeCheck drops the stored /X:keep.tmp, even though the exclusion text is still
    // in its field.
    QTest::newRow("unticked exclusions are dropped") << "C:\\Temp\\*.tmp /X:keep.tmp" << "" << QStringList()
                                                     << QStringList({"excludeCheck"}) << "" << "C:\\Temp\\*.tmp" << 3;
    // Switching an /E /R action to matching files keeps removeFolderCheck ticked, so /R stays, now
    // after the pattern.
    QTest::newRow("empty folder edited into matching files")
        << "C:\\Temp\\Cache /E /R" << "matchingFilesRadio" << QStringList({"patternEdit=*.bak"}) << QStringList()
        << "" << "C:\\Temp\\Cache\\*.bak /R" << 3;
    // The path field holds the INI file's folder, so the empty-folder action is written for
    // C:\App; /R is absent because the box was never ticked.
    QTest::newRow("INI action edited into empty folder")
        << "INIFILE=C:\\App\\app.ini|Options" << "emptyFolderRadio" << QStringList() << QStringList() << ""
        << "C:\\App /E" << 3;
    // Blanks at the ends of the excluded names and of an INI key mean nothing.
    QTest::newRow("exclusions trimmed") << "C:\\Temp\\*.tmp /X:keep.tmp" << "" << QStringList({"exclusionEdit= a|b "})
                                        << QStringList() << "" << "C:\\Temp\\*.tmp /X:a|b" << 3;
    // The key is trimmed like the section and the exclusions.
    QTest::newRow("INI key trimmed") << "" << "iniRadio"
                                     << QStringList({"pathEdit=C:\\App", "iniFileEdit=a.ini", "sectionEdit=S",
                                                     "keyEdit= Last "})
                                     << QStringList() << "" << "INIFILE=C:\\App\\a.ini|S|Last" << 1;
    // Longer than a line edit holds by default: opened and kept whole.
    const QString long_folder = "C:\\" + QString(40000, 'f');
    // 40000 characters is more than QLineEdit's default maximum length of 32767, so this row fails
    // unless the fields take longer text.
    QTest::newRow("long texts are not cut") << long_folder + "\\*.tmp /X:" + QString(40000, 'x') << ""
                                            << QStringList() << QStringList() << ""
                                            << long_folder + "\\*.tmp /X:" + QString(40000, 'x') << 3;
  }

  // The steps run in a fixed order: kind, then check boxes, then texts, then group. Clicking a
  // kind first matters, because a click on a box the kind has disabled is ignored.
  void okGivesTheEditedAction() {
    QFETCH(QString, action);
    QFETCH(QString, kind);
    QFETCH(QStringList, edits);
    QFETCH(QStringList, toggle);
    QFETCH(QString, group);
    QFETCH(QString, expected);
    QFETCH(int, group_id);
    DialogFixture f;
    CAddDiskActionDlg dialog(f.services);
    if (!action.isEmpty()) {
      dialog.SetAction(Parsed(action));
      dialog.SetGroupId(3);
    }
    dialog.SetActionsList(&f.list);
    dialog.show();
    if (!kind.isEmpty()) Child<QRadioButton>(&dialog, kind.toLatin1().constData())->click();
    for (const QString& name : toggle) Child<QCheckBox>(&dialog, name.toLatin1().constData())->click();
    for (const QString& pair : edits) {
      // The row is split at its first "=", so a text may itself hold "=": "keyEdit=EmptyKey=1"
      // types "EmptyKey=1".
      const qsizetype equals = pair.indexOf('=');
      Child<QLineEdit>(&dialog, pair.left(equals).toLatin1().constData())->setText(pair.mid(equals + 1));
    }
    if (!group.isEmpty()) Child<QComboBox>(&dialog, "groupChoice")->setCurrentText(group);
    Child<QPushButton>(&dialog, "okButton")->click();
    // No warning may appear: the OK was accepted on the first try.
    QVERIFY(f.messages.warnings.empty());
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QCOMPARE(Composed(dialog.Action()), expected);
    QCOMPARE(dialog.GroupId(), group_id);
  }

  // Each row names the single message expected and the field that must get the focus.
  void refusalsMoveTheFocusAndKeepTheInput_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QStringList>("edits");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("focus");
    QTest::newRow("blank path") << "matchingFilesRadio" << QStringList({"pathEdit=  ", "patternEdit=*.tmp"})
                                << "Path cannot be empty" << "pathEdit";
    // A path of only backslashes and blanks counts as empty after trimming.
    QTest::newRow("only backslashes") << "emptyFolderRadio" << QStringList({"pathEdit=\\\\ \\"})
                                      << "Path cannot be empty" << "pathEdit";
    // With both fields blank, only the path is reported: the path is checked before the pattern.
    QTest::newRow("path first") << "matchingFilesRadio" << QStringList({"pathEdit= ", "patternEdit= "})
                                << "Path cannot be empty" << "pathEdit";
    QTest::newRow("blank pattern") << "matchingFilesRadio" << QStringList({"pathEdit=C:\\T", "patternEdit=  "})
                                   << "Pattern cannot be empty" << "patternEdit";
    QTest::newRow("blank section") << "iniRadio"
                                   << QStringList({"pathEdit=C:\\App", "iniFileEdit=a.ini", "sectionEdit=  "})
                                   << "Ini filename or section cannot be empty" << "sectionEdit";
    // A file name made only of backslashes is empty once trimmed; the row expects the shared
    // filename-or-section message with the focus on sectionEdit.
    QTest::newRow("name of backslashes") << "iniRadio"
                                         << QStringList({"pathEdit=C:\\App", "iniFileEdit=\\\\", "sectionEdit=S"})
                                         << "Ini filename or section cannot be empty" << "sectionEdit";
  }

  // A refused OK must show exactly one warning and leave the dialog open with result 0, the focus
  // on the named field and the typed texts intact.
  void refusalsMoveTheFocusAndKeepTheInput() {
    QFETCH(QString, kind);
    QFETCH(QStringList, edits);
    QFETCH(QString, message);
    QFETCH(QString, focus);
    DialogFixture f;
    CAddDiskActionDlg dialog(f.services);
    // The original is composed again at the end: a refused OK must not write anything back into
    // the dialog's action.
    const DISKACTION original = Parsed("C:\\Old\\*.old /S");
    dialog.SetAction(original);
    dialog.show();
    Child<QRadioButton>(&dialog, kind.toLatin1().constData())->click();
    for (const QString& pair : edits) {
      const qsizetype equals = pair.indexOf('=');
      Child<QLineEdit>(&dialog, pair.left(equals).toLatin1().constData())->setText(pair.mid(equals + 1));
    }
    Child<QPushButton>(&dialog, "okButton")->click();
    QCOMPARE(f.messages.warnings, std::vector<std::u16string>({FromQString(message)}));
    QVERIFY(dialog.isVisible());
    QCOMPARE(dialog.result(), 0);
    QCOMPARE(dialog.focusWidget(), Child<QWidget>(&dialog, focus.toLatin1().constData()));
    for (const QString& pair : edits) {
      const qsizetype equals = pair.indexOf('=');
      QCOMPARE(TextOf(&dialog, pair.left(equals).toLatin1().constData()), pair.mid(equals + 1));
    }
    // Action() still composes to the original line, so no part of the refused input was stored.
    QCOMPARE(Composed(dialog.Action()), Composed(original));
  }

  // Inputs the file could not hold as shown: OK refuses them with a message
  // that names the field, and the focus moves there.
  void inputsThatWouldNotReadBackAreRefused_data() {
    // These rows share the layout of refusalsMoveTheFocusAndKeepTheInput's rows.
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QStringList>("edits");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("focus");
    // The message quotes only the slash and the letter after it, in upper case, so
    // "Options/Colors" is reported as /C and "*.tmp/X:a" as /X.
    const QString as_switch = "\": the plug-in file would read it as a switch of the action.";
    QTest::newRow("blank in the exclusions")
        << "matchingFilesRadio" << QStringList({"pathEdit=C:\\T", "patternEdit=*.tmp", "exclusionEdit=my file.txt"})
        << "\"But exclude files whose names match\" field cannot hold blanks: the plug-in file ends the list at the "
           "first blank."
        << "exclusionEdit";
    QTest::newRow("backslash in the pattern")
        << "matchingFilesRadio" << QStringList({"pathEdit=C:\\T", "patternEdit=sub\\*.tmp"})
        << "Pattern cannot hold \"\\\": the plug-in file would read the text before it as part of the path."
        << "patternEdit";
    QTest::newRow("switch in the path") << "matchingFilesRadio" << QStringList({"pathEdit=C:\\a /S", "patternEdit=*"})
                                        << "Path cannot hold \"/S" + as_switch << "pathEdit";
    QTest::newRow("switch in the pattern") << "matchingFilesRadio"
                                           << QStringList({"pathEdit=C:\\a", "patternEdit=*.tmp/X:a"})
                                           << "Pattern cannot hold \"/X" + as_switch << "patternEdit";
    // Once its trailing backslash is cut, "C:\" is "C:", which holds no backslash.
    QTest::newRow("drive to empty") << "emptyFolderRadio" << QStringList({"pathEdit=C:\\"})
                                    << "Path needs a \"\\\" (such as C:\\Temp): without one the plug-in file would "
                                       "hold no action."
                                    << "pathEdit";
    // The prefix is matched regardless of case: "IniFile" is refused and quoted as INIFILE.
    QTest::newRow("path read as INI action")
        << "emptyFolderRadio" << QStringList({"pathEdit=IniFile\\x"})
        << "Path cannot begin with \"INIFILE\": the plug-in file would read an INI action." << "pathEdit";
    // The verb is found anywhere in the path regardless of case, and is quoted in upper case.
    QTest::newRow("registry verb in the path")
        << "matchingFilesRadio" << QStringList({"pathEdit=C:\\delkey=1", "patternEdit=*"})
        << "Path cannot hold \"DELKEY\" with a \"=\" after it: the plug-in file would read a registry action."
        << "pathEdit";
    QTest::newRow("switch in the INI section")
        << "iniRadio" << QStringList({"pathEdit=C:\\App", "iniFileEdit=a.ini", "sectionEdit=Options/Colors"})
        << "Section cannot hold \"/C" + as_switch << "sectionEdit";
    QTest::newRow("bar in the INI file name")
        << "iniRadio" << QStringList({"pathEdit=C:\\App", "iniFileEdit=a|b.ini", "sectionEdit=S"})
        << "Ini filename cannot hold \"|\": the plug-in file separates INI file, section and key with it."
        << "iniFileEdit";
    QTest::newRow("bar in the INI folder")
        << "iniRadio" << QStringList({"pathEdit=C:\\A|B", "iniFileEdit=a.ini", "sectionEdit=S"})
        << "Path cannot hold \"|\": the plug-in file separates INI file, section and key with it." << "pathEdit";
    QTest::newRow("registry verb in the INI key")
        << "iniRadio" << QStringList({"pathEdit=C:\\App", "iniFileEdit=a.ini", "sectionEdit=S", "keyEdit=EmptyKey=1"})
        << "Key cannot hold \"EMPTYKEY\" with a \"=\" after it: the plug-in file would read a registry action."
        << "keyEdit";
    // The "\n" is a real line break in the typed text, not a backslash followed by n.
    QTest::newRow("line break in the section")
        << "iniRadio" << QStringList({"pathEdit=C:\\App", "iniFileEdit=a.ini", "sectionEdit=S\nT"})
        << "Section cannot hold line breaks or NUL characters: a plug-in file keeps each action on one line."
        << "sectionEdit";
  }

  // Unlike the plain refusal test, this one also checks that the group id is still 3 after the
  // refusal.
  void inputsThatWouldNotReadBackAreRefused() {
    QFETCH(QString, kind);
    QFETCH(QStringList, edits);
    QFETCH(QString, message);
    QFETCH(QString, focus);
    DialogFixture f;
    CAddDiskActionDlg dialog(f.services);
    // Opening with exclusions ticked keeps exclusionEdit enabled, so the "blank in the exclusions"
    // row reaches the check on OK.
    const DISKACTION original = Parsed("C:\\Old\\*.old /X:keep.old /S");  // exclusions ticked
    dialog.SetAction(original);
    dialog.SetGroupId(3);
    dialog.SetActionsList(&f.list);
    dialog.show();
    Child<QRadioButton>(&dialog, kind.toLatin1().constData())->click();
    for (const QString& pair : edits) {
      const qsizetype equals = pair.indexOf('=');
      Child<QLineEdit>(&dialog, pair.left(equals).toLatin1().constData())->setText(pair.mid(equals + 1));
    }
    Child<QPushButton>(&dialog, "okButton")->click();
    QCOMPARE(f.messages.warnings, std::vector<std::u16string>({FromQString(message)}));
    QVERIFY(dialog.isVisible());
    QCOMPARE(dialog.result(), 0);
    QCOMPARE(dialog.focusWidget(), Child<QWidget>(&dialog, focus.toLatin1().constData()));
    for (const QString& pair : edits) {
      const qsizetype equals = pair.indexOf('=');
      QCOMPARE(TextOf(&dialog, pair.left(equals).toLatin1().constData()), pair.mid(equals + 1));
    }
    QCOMPARE(Composed(dialog.Action()), Composed(original));
    QCOMPARE(dialog.GroupId(), 3);
  }

  // A folder dropped on the path field keeps a trailing backslash. A file dropped on a name field
  // puts its name there and moves the path to the file's folder, without a trailing backslash.
  void dropsAndBrowseResultsFillPathAndNames() {
    DiskFixture f;
    CAddDiskActionDlg dialog(f.services);
    dialog.show();
    auto* path = Child<CFileEditCtrl>(&dialog, "pathEdit");
    auto* pattern = Child<CFileEditCtrl>(&dialog, "patternEdit");
    auto* exclusion = Child<CFileEditCtrl>(&dialog, "exclusionEdit");
    auto* ini_file = Child<CFileEditCtrl>(&dialog, "iniFileEdit");

    path->DropPaths({f.CFolder("Data")});
    QCOMPARE(path->text(), QString("C:\\Data\\"));
    pattern->DropPaths({f.C("Logs/app.log")});
    QCOMPARE(pattern->text(), QString("app.log"));
    QCOMPARE(path->text(), QString("C:\\Logs"));
    exclusion->DropPaths({f.C("Other/keep.log")});
    QCOMPARE(exclusion->text(), QString("keep.log"));
    QCOMPARE(path->text(), QString("C:\\Logs"));
    // Several files from one folder are joined with "|" into a single name field.
    pattern->DropPaths({f.C("Temp/a.txt"), f.C("Temp/b.txt")});
    QCOMPARE(pattern->text(), QString("a.txt|b.txt"));
    QCOMPARE(path->text(), QString("C:\\Temp"));
    // An item from another folder cannot be named in this one.
    pattern->DropPaths({f.C("Temp/a.txt"), f.C("Logs/app.log"), f.C("Temp/b.txt")});
    // The mixed drop is refused as a whole, so both fields keep their previous texts.
    QCOMPARE(pattern->text(), QString("a.txt|b.txt"));
    QCOMPARE(path->text(), QString("C:\\Temp"));

    // The answers are used in order: a null QString cancels the first browse, then the INI file is
    // chosen, then the folder.
    f.choosers.answers = {QString(), f.C("Program Data/tool.ini"), f.CFolder("Temp")};
    pattern->StartBrowse();  // cancelled
    QCOMPARE(pattern->text(), QString("a.txt|b.txt"));
    QCOMPARE(path->text(), QString("C:\\Temp"));
    // iniFileEdit is only enabled for the INI kind, so the kind is switched before browsing it.
    Child<QRadioButton>(&dialog, "iniRadio")->click();
    ini_file->StartBrowse();
    QCOMPARE(ini_file->text(), QString("tool.ini"));
    QCOMPARE(path->text(), QString("C:\\Program Data"));
    path->StartBrowse();  // the path edit places its folder itself
    QCOMPARE(path->text(), QString("C:\\Temp\\"));
  }

  // The browse dialogs open in the folder of the typed path, found through
  // the prefix's drives with its variables expanded, else in drive C:; the
  // fields of names browse where the path field points.
  void browseOpensWhereTheTypedPathIs() {
    // The cases are: a trailing backslash; a case-insensitive match whose missing tail falls back
    // to the nearest existing folder; a variable expanded through the prefix; and an empty path,
    // another drive, a relative path and a host file path, where the last gives its own folder and
    // the others fall back to drive_c.
    DiskFixture f;
    f.CFolder("Logs/App");
    const std::string user = ToUtf8(CurrentUserName().value_or(u""));
    f.CFolder(("users/" + user + "/AppData/Roaming/Example").c_str());
    CAddDiskActionDlg dialog(f.services);
    dialog.show();
    auto* path = Child<CFileEditCtrl>(&dialog, "pathEdit");
    auto* pattern = Child<CFileEditCtrl>(&dialog, "patternEdit");
    // canonicalFilePath resolves symbolic links, so both sides match even when the temporary
    // prefix is reached through a link.
    const auto canonical = [](const QString& folder) { return QFileInfo(folder).canonicalFilePath(); };
    const QString drive_c = canonical(QString::fromStdString(f.prefix.DriveC().string()));
    const QList<std::pair<QString, QString>> cases = {
        {"C:\\Logs\\App\\", drive_c + "/Logs/App"},
        {"c:\\logs\\APP\\missing\\deeper", drive_c + "/Logs/App"},
        {"%APPDATA%\\Example\\Cache", drive_c + "/users/" + QString::fromStdString(user) + "/AppData/Roaming/Example"},
        {"", drive_c},
        {"D:\\nowhere", drive_c},
        {"relative\\folder", drive_c},
        {drive_c + "/Logs/App/x.log", drive_c + "/Logs/App"},
    };
    for (const auto& [typed, folder] : cases) {
      path->setText(typed);
      path->StartBrowse();
      QCOMPARE(f.choosers.asked.back(), testing::ScriptedChoosers::kFolder);
      QVERIFY2(canonical(f.choosers.requests.back().folder) == folder,
               qPrintable(typed + " -> " + f.choosers.requests.back().folder));
    }
    // A name field browses for a file (kOpenFile) in the folder that the path field points to.
    path->setText("C:\\Logs\\App");
    pattern->setText("*.log");
    pattern->StartBrowse();
    QCOMPARE(f.choosers.asked.back(), testing::ScriptedChoosers::kOpenFile);
    QCOMPARE(canonical(f.choosers.requests.back().folder), drive_c + "/Logs/App");
  }

  // A folder or file browsed below a typed path with variables keeps the
  // variables as typed (one user's expanded path would be user-specific);
  // one elsewhere is written as it is.
  void browseKeepsTypedVariables_data() {
    // The folders and files these rows choose are created by browseKeepsTypedVariables before the
    // dialog opens.
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("chosen");  // below drive_c/users/<user>/AppData/Roaming
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("text");
    QTest::newRow("folder below") << "%APPDATA%\\Example" << "Example/Logs" << "pathEdit" << "%APPDATA%\\Example\\Logs\\";
    // The typed text is kept with its own case when the chosen folder is the typed one.
    QTest::newRow("the same folder") << "%appdata%\\example\\" << "Example" << "pathEdit" << "%appdata%\\example\\";
    // The variable is kept even when the typed folder does not exist, because the chosen folder
    // still lies below the variable's folder.
    QTest::newRow("typed folder missing") << "%APPDATA%\\Gone\\Deeper" << "Example" << "pathEdit"
                                          << "%APPDATA%\\Example\\";
    QTest::newRow("file below") << "%APPDATA%\\Example" << "Example/Logs/a.log" << "patternEdit"
                                << "%APPDATA%\\Example\\Logs\\a.log";
    // Four levels up from drive_c/users/<user>/AppData/Roaming is drive_c itself, so the chosen
    // folder is drive_c/Temp; it lies outside %APPDATA% and is written as "C:\Temp\".
    QTest::newRow("elsewhere") << "%APPDATA%\\Example" << "../../../../Temp" << "pathEdit" << "C:\\Temp\\";
  }

  // For a name field, the path text and the pattern are joined with a backslash before comparing:
  // "%APPDATA%\Example\Logs" and "a.log".
  void browseKeepsTypedVariables() {
    QFETCH(QString, typed);
    QFETCH(QString, chosen);
    QFETCH(QString, field);
    QFETCH(QString, text);
    DiskFixture f;
    const std::string user = ToUtf8(CurrentUserName().value_or(u""));
    const QString roaming = f.CFolder(("users/" + user + "/AppData/Roaming").c_str());
    f.CFolder("Temp");
    f.CFolder(("users/" + user + "/AppData/Roaming/Example/Logs").c_str());
    f.C(("users/" + user + "/AppData/Roaming/Example/Logs/a.log").c_str());
    CAddDiskActionDlg dialog(f.services);
    dialog.show();
    auto* path = Child<CFileEditCtrl>(&dialog, "pathEdit");
    path->setText(typed);
    // QDir::cleanPath collapses the ".." parts, so the chooser answers with a plain absolute path.
    f.choosers.answers.push_back(QDir::cleanPath(roaming + u'/' + chosen));
    Child<CFileEditCtrl>(&dialog, field.toLatin1().constData())->StartBrowse();
    QCOMPARE(path->text() + (field == "pathEdit" ? QString() : u'\\' + TextOf(&dialog, "patternEdit")), text);
  }

  // A registry export that cannot be read is said when a typed path first
  // needs the world for its variables, once, naming the file; browsing still
  // opens.
  void browseSaysWhyTheWorldIsIncomplete() {
    // The export file is listed but never created, so reading it must fail.
    DiskFixture f;
    const std::filesystem::path missing = f.prefix.Root() / "missing-export.reg";
    f.services.registry_exports = {missing};
    CAddDiskActionDlg dialog(f.services);
    dialog.show();
    auto* path = Child<CFileEditCtrl>(&dialog, "pathEdit");
    path->setText("C:\\Logs");
    path->StartBrowse();
    QCOMPARE(f.messages.warnings.size(), size_t(0));  // no variable: no registry read
    path->setText("%APPDATA%\\Example");
    path->StartBrowse();
    // Expanding %APPDATA% needs the registry, so the unreadable export is reported here, naming
    // the file.
    QCOMPARE(f.messages.warnings.size(), size_t(1));
    QVERIFY2(QString::fromStdU16String(f.messages.warnings[0]).contains("missing-export.reg"),
             qPrintable(QString::fromStdU16String(f.messages.warnings[0])));
    QCOMPARE(f.choosers.asked.back(), testing::ScriptedChoosers::kFolder);
    // A second browse that again needs the world adds no warning: the problem is reported only
    // once.
    path->StartBrowse();
    QCOMPARE(f.messages.warnings.size(), size_t(1));
  }

  // Without a prefix there is no drive C: the home folder, not the working folder.
  void browseWithoutPrefixOpensAtHome() {
    // The folder must equal QDir::homePath() exactly, with no fallback to the working folder.
    DialogFixture f;
    CAddDiskActionDlg dialog(f.services);
    dialog.show();
    Child<CFileEditCtrl>(&dialog, "pathEdit")->StartBrowse();
    QCOMPARE(f.choosers.requests.back().folder, QDir::homePath());
  }

  // The dropped folder shows as "C:\Data\" in the field but is written without the backslash;
  // removeFolderCheck is unticked, so there is no /R.
  void droppedFolderIsStoredWithoutBackslash() {
    DiskFixture f;
    CAddDiskActionDlg dialog(f.services);
    dialog.show();
    Child<QRadioButton>(&dialog, "emptyFolderRadio")->click();
    Child<CFileEditCtrl>(&dialog, "pathEdit")->DropPaths({f.CFolder("Data")});
    Child<QPushButton>(&dialog, "okButton")->click();
    QCOMPARE(Composed(dialog.Action()), QString("C:\\Data /E"));
  }

  // Every change made before Cancel (path, pattern, subfolders box, group) is discarded; Action()
  // and GroupId() keep what SetAction and SetGroupId gave.
  void cancelReturnsNothing() {
    DialogFixture f;
    CAddDiskActionDlg dialog(f.services);
    const DISKACTION original = Parsed("C:\\Temp\\*.tmp /X:keep.tmp /S");
    dialog.SetAction(original);
    dialog.SetGroupId(3);
    dialog.SetActionsList(&f.list);
    dialog.show();
    Child<QLineEdit>(&dialog, "pathEdit")->setText("D:\\Else");
    Child<QLineEdit>(&dialog, "patternEdit")->setText("*.x");
    Child<QCheckBox>(&dialog, "subfoldersCheck")->click();
    Child<QComboBox>(&dialog, "groupChoice")->setCurrentIndex(0);
    Child<QPushButton>(&dialog, "cancelButton")->click();
    QCOMPARE(dialog.result(), int(QDialog::Rejected));
    QCOMPARE(Composed(dialog.Action()), Composed(original));
    QCOMPARE(dialog.GroupId(), 3);
  }
};

}  // namespace kestrel

// QTEST_MAIN creates the application object and runs every private slot; the .moc include provides
// the meta-object that Q_OBJECT needs for a class declared in a .cpp file.
QTEST_MAIN(kestrel::TestAddDiskActionDlg)
#include "test_add_disk_action_dlg.moc"
