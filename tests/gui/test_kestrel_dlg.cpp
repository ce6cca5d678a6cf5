// The main window, offscreen: start-up state, the enabled rules, New, Open,
// Save and its failures, Test's questions, dropped files, View in Notepad,
// the action commands through their (scripted) dialogs, and where the focus
// and the selection go after them.

#include <QDir>
#include <QMenu>
#include <QMimeData>
#include <QTextBrowser>
#include <filesystem>
#include <fstream>

#include "controls/hint.h"
#include "editor/help_dlg.h"
#include "editor/problems_list.h"
#include "editor/saved_plugin_test.h"
#include "platform/text.h"
#include "support/example_plugin.h"
#include "support/test_dialog_driver.h"
#include "support/window_fixture.h"

namespace kestrel {

using testing::Child;
using testing::WindowFixture;

namespace {

REGACTION Reg(const char16_t* text) {
  REGACTION r;
  ParseRegAction(text, r);
  return r;
}

DISKACTION Disk(const char16_t* text) {
  DISKACTION d;
  ParseDiskAction(text, d);
  return d;
}

// Adds a registry action through the Add button and a scripted dialog.
void AddRegistry(WindowFixture& f, const char16_t* text, int group_id = 0) {
  f.dialogs.registry_answers.push_back(RegistryActionChoice{Reg(text), group_id});
  f.Button("addRegistryButton")->click();
}

QStringList Enabled(WindowFixture& f) {
  QStringList out;
  for (const char* name : {"saveButton", "testButton", "editButton", "removeButton"})
    if (f.Button(name)->isEnabled()) out << QString::fromLatin1(name);
  return out;
}

QString Warnings(const testing::ScriptedMessages& messages) {
  QStringList out;
  for (const auto& w : messages.warnings) out << QString::fromStdU16String(w);
  return out.join(QStringLiteral(" | "));
}

}  // namespace

class TestKestrelDlg : public QObject {
  Q_OBJECT

 private slots:
  void startsWithAnEmptyUntitledDocument() {
    WindowFixture f;
    QCOMPARE(f.window->windowTitle(), QString("Untitled[*] - Kestrel"));
    QCOMPARE(f.List().GroupCount(), 2);
    QCOMPARE(f.List().GroupTitle(0), std::u16string(u"Registry Actions"));
    QCOMPARE(f.List().GroupTitle(1), std::u16string(u"File/Folder Actions"));
    QCOMPARE(f.List().RowCount(), 0);
    QCOMPARE(Enabled(f), QStringList());
    QCOMPARE(f.Edit("filenameEdit")->text(), QString("Untitled"));
    QCOMPARE(f.Edit("versionEdit")->text(), QString("1.0"));
    QCOMPARE(HintOf(f.Edit("filenameEdit")), QString(" New plug-in"));
    QCOMPARE(HintOf(f.Edit("descriptionEdit")), QString(" Enter a short description about what this plug-in does"));
    QVERIFY(f.window->Document().modified);
    QVERIFY(!f.window->HasUnsavedChanges());  // nothing to lose yet
    // Every button is a plain button: Enter presses none of them.
    for (QPushButton* button : f.window->findChildren<QPushButton*>()) QVERIFY(!button->autoDefault());
  }

  void saveWithoutActionsRefuses() {
    WindowFixture f;
    Child<QAction>(f.window.get(), "saveItem")->trigger();
    QCOMPARE(Warnings(f.messages), QString("Please add action(s)"));
    QVERIFY(f.choosers.asked.empty());
  }

  void buttonsFollowRowsAndSelection() {
    WindowFixture f;
    AddRegistry(f, u"DELKEY=HKEY_USERS\\a");
    QCOMPARE(f.dialogs.registry_runs.size(), size_t(1));
    QCOMPARE(f.dialogs.registry_runs[0].group_id, 0);
    QCOMPARE(f.dialogs.registry_runs[0].action.verb, std::u16string());
    // The new action is selected.
    QCOMPARE(Enabled(f), QStringList({"saveButton", "testButton", "editButton", "removeButton"}));
    f.List().SelectRow(-1);
    QCOMPARE(Enabled(f), QStringList({"saveButton", "testButton"}));

    f.List().SelectRow(0);
    QCOMPARE(Enabled(f), QStringList({"saveButton", "testButton", "editButton", "removeButton"}));
    emit f.window->ActionMenu()->aboutToShow();
    QVERIFY(f.window->EditMenuItem()->isEnabled());
    f.List().SelectRow(-1);
    emit f.window->ActionMenu()->aboutToShow();
    QVERIFY(!f.window->RemoveMenuItem()->isEnabled());
    QVERIFY(Child<QAction>(f.window.get(), "saveItem")->isEnabled());

    f.Button("removeButton")->setEnabled(true);  // the rule, not the button, decides
    f.List().SelectRow(0);
    f.Button("removeButton")->click();
    QCOMPARE(f.List().RowCount(), 0);
    QCOMPARE(Enabled(f), QStringList());
  }

  void tickingARowInTheViewSetsModified() {
    WindowFixture f;
    f.window->ReadFile(f.Write("p.cln", testing::kExamplePlugin));
    QVERIFY(!f.window->Document().modified);
    auto& model = f.window->ListCtrl().Model();
    const QModelIndex index = model.IndexOfRow(0);
    QVERIFY(index.isValid());
    f.window->ListCtrl().setCurrentIndex(index);
    QVERIFY(!f.window->Document().modified);  // selecting is no change
    QVERIFY(model.setData(index, Qt::Unchecked, Qt::CheckStateRole));
    QVERIFY(f.window->Document().modified);
  }

  void openStartsInTheCurrentFilesFolderAndReads() {
    WindowFixture f;
    f.choosers.answers.push_back(f.Write("a.cln", testing::kExamplePlugin));
    f.Button("openButton")->click();
    QCOMPARE(f.choosers.requests.at(0).title, QString("Load Plug-in File"));
    QCOMPARE(f.choosers.requests.at(0).filter, QString("Plug-in Files (*.cln)"));
    QCOMPARE(f.choosers.requests.at(0).default_suffix, QString("cln"));
    // The fixture gives no Documents folder.
    QCOMPARE(f.choosers.requests.at(0).folder, QDir::homePath());
    QCOMPARE(f.Edit("filenameEdit")->text(), f.Path("a.cln"));
    QCOMPARE(f.Edit("descriptionEdit")->text(), QString("Removes the recent file list of the example editor"));
    QCOMPARE(f.List().RowCount(), 3);
    QVERIFY(!f.window->Document().modified);

    f.choosers.answers.push_back({});  // cancelled: nothing happens
    f.Button("openButton")->click();
    QCOMPARE(f.choosers.requests.at(1).folder, f.dir.path());
    QCOMPARE(f.List().RowCount(), 3);
  }

  void failedReadLeavesANewDocument() {
    WindowFixture f;
    const QString bad = f.Write("bad.cln", "[Settings]\r\nEncrypted=1\r\n");
    QVERIFY(!f.window->ReadFile(bad));
    // The reader's message first, then the file and why.
    QVERIFY(Warnings(f.messages).startsWith("Cannot edit encrypted plug-ins\n\n" + bad + "\n"));
    QVERIFY(Warnings(f.messages).contains("\nLine 2: Encrypted reads as 1"));
    QCOMPARE(f.Edit("filenameEdit")->text(), QString("Untitled"));
    QVERIFY(f.window->CurrentPath().isEmpty());
  }

  void saveProposesUntitledAndShowsTheSavedPath() {
    WindowFixture f;
    AddRegistry(f, u"DELKEY=HKEY_USERS\\a");
    f.Edit("descriptionEdit")->setText("typed");
    f.choosers.answers.push_back(f.Path("new.cln"));
    f.Button("saveButton")->click();
    const FileDialogRequest& request = f.choosers.requests.at(0);
    QCOMPARE(request.file_name, QString("Untitled"));
    QCOMPARE(request.filter, QString("Plug-in Files (*.cln)"));
    QCOMPARE(request.default_suffix, QString("cln"));
    QCOMPARE(f.Edit("filenameEdit")->text(), f.Path("new.cln"));
    QCOMPARE(f.window->CurrentPath(), f.Path("new.cln"));
    QVERIFY(!f.window->Document().modified);
    QVERIFY(f.Read("new.cln").find("Description=typed\r\n") != std::string::npos);

    // Saved: Test asks nothing and opens the test dialog on the file.
    testing::TestDialogDriver driver;
    f.Button("testButton")->click();
    QVERIFY(f.messages.questions.empty());
    QCOMPARE(driver.dialogs, 1);
    QVERIFY2(driver.text.contains("HKEY_USERS\\a"), qPrintable(driver.text));

    // Save As proposes the file's own name in its folder.
    f.choosers.answers.push_back({});
    Child<QAction>(f.window.get(), "saveAsItem")->trigger();
    QCOMPARE(f.choosers.requests.at(1).folder, f.dir.path());
    QCOMPARE(f.choosers.requests.at(1).file_name, QString("new"));
  }

  void failedSaveKeepsPathFieldFlagAndOldFile() {
    WindowFixture f;
    f.window->ReadFile(f.Write("p.cln", testing::kExamplePlugin));
    f.List().SetRowChecked(0, false);
    QDir(f.dir.path()).mkdir("folder.cln");
    f.choosers.answers.push_back(f.Path("folder.cln"));
    Child<QAction>(f.window.get(), "saveAsItem")->trigger();
    QVERIFY(Warnings(f.messages).startsWith("Unable to save the plug-in file.\n\n"));
    QCOMPARE(f.window->CurrentPath(), f.Path("p.cln"));
    QCOMPARE(f.Edit("filenameEdit")->text(), f.Path("p.cln"));
    QVERIFY(f.window->Document().modified);
    QCOMPARE(f.Read("p.cln"), std::string(testing::kExamplePlugin));
  }

  // The reader would refuse an empty Description, Provider or Version, and a
  // blank one tells the plug-in's user nothing: Save names the field and asks
  // for no file name; the window keeps the document.
  void saveRefusesAnEmptyOrBlankHeaderField_data() {
    QTest::addColumn<QString>("edit");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("message");
    QTest::newRow("empty description") << "descriptionEdit" << "" << "Description cannot be empty";
    QTest::newRow("blank provider") << "providerEdit" << "   " << "Provider cannot be empty";
    QTest::newRow("empty version") << "versionEdit" << "" << "Version cannot be empty";
    QTest::newRow("long description") << "descriptionEdit" << QString(511, 'd')
                                      << "Description cannot be longer than 510 characters: a longer one makes the "
                                         "plug-in file unreadable";
  }

  void saveRefusesAnEmptyOrBlankHeaderField() {
    QFETCH(QString, edit);
    QFETCH(QString, text);
    QFETCH(QString, message);
    WindowFixture f;
    f.window->ReadFile(f.Write("p.cln", testing::kExamplePlugin));
    f.Edit(edit.toLatin1().constData())->setText(text);
    f.choosers.answers.push_back(f.Path("p.cln"));
    f.Button("saveButton")->click();
    QCOMPARE(Warnings(f.messages), message);
    QVERIFY(f.choosers.asked.empty());
    QCOMPARE(f.Edit(edit.toLatin1().constData())->text(), text);
    QCOMPARE(f.window->CurrentPath(), f.Path("p.cln"));
    QCOMPARE(f.List().RowCount(), 3);
    QCOMPARE(f.Read("p.cln"), std::string(testing::kExamplePlugin));
  }

  // Blanks at the ends of header values are kept through Save and Open.
  void headerBlanksReadBackAsShown() {
    WindowFixture f;
    AddRegistry(f, u"DELKEY=HKEY_USERS\\a");
    f.Edit("descriptionEdit")->setText(" spaced ");
    f.Edit("providerEdit")->setText("  lead ");
    f.Edit("versionEdit")->setText("1.0 ");
    f.choosers.answers.push_back(f.Path("blanks.cln"));
    f.Button("saveButton")->click();
    QVERIFY(f.messages.warnings.empty());
    QVERIFY(f.Read("blanks.cln").find("Description=\" spaced \"\r\nProvider=\"  lead \"\r\nVersion=\"1.0 \"\r\n") !=
            std::string::npos);
    QVERIFY(f.window->ReadFile(f.Path("blanks.cln")));
    QCOMPARE(f.Edit("descriptionEdit")->text(), QString(" spaced "));
    QCOMPARE(f.Edit("providerEdit")->text(), QString("  lead "));
    QCOMPARE(f.Edit("versionEdit")->text(), QString("1.0 "));
  }

  void testOnANewDocumentAnsweredNoDoesNothing() {
    WindowFixture f;
    testing::TestDialogDriver driver;
    AddRegistry(f, u"DELKEY=HKEY_USERS\\a");
    f.Button("testButton")->click();
    QCOMPARE(f.messages.questions,
             std::vector<std::u16string>{u"Plug-in has to be saved before it can be tested.\n\nSave it?"});
    QVERIFY(f.choosers.asked.empty());
    QCOMPARE(driver.dialogs, 0);

    // Yes, then the save dialog cancelled: no file, no test.
    f.Edit("descriptionEdit")->setText("d");
    f.messages.answers.push_back(true);
    f.Button("testButton")->click();
    QCOMPARE(f.choosers.asked.size(), size_t(1));
    QCOMPARE(driver.dialogs, 0);
  }

  void testAfterAChangeAsksToSave() {
    WindowFixture f;
    testing::TestDialogDriver driver;
    const QString path = f.Write("p.cln", testing::kExamplePlugin);
    f.window->ReadFile(path);
    f.Button("testButton")->click();  // just read: no question
    QVERIFY(f.messages.questions.empty());
    QCOMPARE(driver.dialogs, 1);
    const QString logs_action = QStringLiteral("Example\\Logs");
    QVERIFY2(driver.text.contains(logs_action), qPrintable(driver.text));

    f.List().SetRowChecked(0, false);
    f.messages.save_answers.push_back(SaveChoice::kDiscard);
    f.Button("testButton")->click();  // Don't Save: tests the file as saved
    QCOMPARE(f.messages.questions,
             std::vector<std::u16string>{u"Plug-in has been modified.\n\nDo you want to save it before testing?"});
    QCOMPARE(driver.dialogs, 2);
    QCOMPARE(f.Read("p.cln"), std::string(testing::kExamplePlugin));
    QVERIFY(driver.text.contains(logs_action));

    f.messages.save_answers.push_back(SaveChoice::kSave);  // written to the current path, no dialog
    f.Button("testButton")->click();
    QVERIFY(f.choosers.asked.empty());
    QCOMPARE(driver.dialogs, 3);
    QVERIFY(f.Read("p.cln").find("0=File/Folder Actions<1>1\r\n") != std::string::npos);
    QVERIFY(!driver.text.contains(logs_action));
    QVERIFY(!f.window->Document().modified);
  }

  void dropOpensOnlyAFirstClnFile() {
    WindowFixture f;
    f.Write("a.txt", testing::kExamplePlugin);
    const QString cln = f.Write("b.cln", testing::kExamplePlugin);
    f.window->DropFiles({QUrl::fromLocalFile(f.Path("a.txt")), QUrl::fromLocalFile(cln)});
    QCOMPARE(f.List().RowCount(), 0);
    f.window->DropFiles({QUrl("https://example.org/b.cln")});
    QCOMPARE(f.List().RowCount(), 0);

    // Through real drag events on the Filename box, which leaves files to the
    // window; upper-case extension.
    const QString upper = f.Write("B.CLN", testing::kExamplePlugin);
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(upper)});
    QLineEdit* target = f.Edit("filenameEdit");
    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &enter);
    QVERIFY(enter.isAccepted());
    QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &drop);
    QCOMPARE(f.List().RowCount(), 3);
    QCOMPARE(f.Edit("filenameEdit")->text(), upper);
  }

  void viewInNotepadNeedsASavedFile() {
    WindowFixture f;
    Child<QAction>(f.window.get(), "viewItem")->trigger();
    QCOMPARE(Warnings(f.messages), QString("Plug-in has to be saved before it can be viewed."));
    QVERIFY(f.starter.started.empty());

    f.starter.installed["xdg-open"] = "/usr/bin/xdg-open";
    const QString path = f.Write("with space.cln", testing::kExamplePlugin);
    f.window->ReadFile(path);
    Child<QAction>(f.window.get(), "viewItem")->trigger();
    QCOMPARE(f.starter.started.size(), size_t(1));
    QCOMPARE(f.starter.started[0].program, QString("/usr/bin/xdg-open"));
    QCOMPARE(f.starter.started[0].arguments, QStringList{path});
  }

  // Nothing silent: when no text editor starts, the author hears what was tried.
  void viewInNotepadSaysWhenNothingStarts() {
    WindowFixture f;
    f.window->ReadFile(f.Write("p.cln", testing::kExamplePlugin));
    Child<QAction>(f.window.get(), "viewItem")->trigger();
    QVERIFY(f.starter.started.empty());
    QVERIFY(Warnings(f.messages).startsWith("No text editor could be started to view the plug-in."));
    QVERIFY(Warnings(f.messages).contains("xdg-open: not found in PATH"));
  }

  // Where the world is this machine (Windows) there is no prefix to choose,
  // and the saved file opens in the system's own text editor.
  void onThisMachineNoPrefixAndNotepadShowsTheFile() {
    WindowFixture f(true);
    QVERIFY(!f.window->findChild<QAction*>("choosePrefixItem"));
    QVERIFY(!f.window->findChild<QAction*>("defaultPrefixItem"));
    QVERIFY(f.window->findChild<QAction*>("registryExportsItem"));
    QCOMPARE(f.window->WorldStatus()->text(), QString("This machine's registry and drives"));
    QVERIFY(f.services.wine_prefix.empty());

    const QString path = f.Write("p.cln", testing::kExamplePlugin);
    f.window->ReadFile(path);
    Child<QAction>(f.window.get(), "viewItem")->trigger();
    QCOMPARE(f.starter.started.size(), size_t(1));
    QCOMPARE(f.starter.started[0].program, QString("notepad.exe"));
    QCOMPARE(f.starter.started[0].arguments, QStringList{QDir::toNativeSeparators(path)});
    QVERIFY(f.messages.warnings.empty());

    f.starter.failing.insert("notepad.exe");
    Child<QAction>(f.window.get(), "viewItem")->trigger();
    QVERIFY(Warnings(f.messages).startsWith("No text editor could be started to view the plug-in."));
    QVERIFY(Warnings(f.messages).contains("notepad.exe: did not start"));
  }

  // What the window would read from the environment comes through its
  // services: the Provider of a new plug-in, the Documents folder, the runs.
  void environmentComesThroughTheServices() {
    WindowFixture f;
    f.services.user_name = u"ann";
    f.services.documents_folder = f.dir.path();
    int runs = 0;
    f.services.test_runs = [&runs](const std::filesystem::path& plugin, const TestWorldChoice& world) -> TestRunJob {
      ++runs;
      return [plugin, world](CTestResults& results, TestLogSink* sink, RunStop, TestRunNotes&) {
        results.Reset(sink);
        results.AddLine(u"ran " + FromUtf8(plugin.filename().string()) + u" in " +
                        FromUtf8(world.prefix.value_or("none").string()));
        results.NotifyComplete();
      };
    };
    f.window = std::make_unique<CKestrelDlg>(f.services, f.dialogs);
    f.window->show();
    QCOMPARE(f.Edit("providerEdit")->text(), QString("ann"));
    f.choosers.answers = {QString()};
    f.window->Open();
    QCOMPARE(f.choosers.requests.back().folder, f.dir.path());

    f.window->ReadFile(f.Write("p.cln", testing::kExamplePlugin));
    testing::TestDialogDriver driver;
    f.window->Test();
    QCOMPARE(runs, 1);
    QCOMPARE(driver.text, QString("\nran p.cln in /nonexistent-prefix"));
  }

  // After Remove the row shown next (or, at the end, the one before) is
  // selected and the list keeps the focus; the Remove button never takes it.
  void removeLeavesTheAuthorInTheList_data() {
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("selected");  // the action of the row selected afterwards
    // Shown in this order: the registry action (row 2) under "Registry
    // Actions", then rows 0 and 1 under "File/Folder Actions".
    QTest::newRow("first shown") << 2 << "%APPDATA%\\Example\\Logs\\*.log /S";
    QTest::newRow("middle") << 0 << "%APPDATA%\\Example\\Cache /E /R";
    QTest::newRow("last shown") << 1 << "%APPDATA%\\Example\\Logs\\*.log /S";
  }

  void removeLeavesTheAuthorInTheList() {
    QFETCH(int, row);
    QFETCH(QString, selected);
    WindowFixture f;
    f.window->ReadFile(f.Write("p.cln", testing::kExamplePlugin));
    f.List().SelectRow(row);
    QTest::mouseClick(f.Button("removeButton"), Qt::LeftButton);
    QCOMPARE(f.List().RowCount(), 2);
    QVERIFY(f.List().SelectedRow() >= 0);
    const int action = f.List().GetItemData(f.List().SelectedRow());
    QCOMPARE(QString::fromStdU16String(f.window->Document().actions[action].text), selected);
    QCOMPARE(f.window->focusWidget(), &f.window->ListCtrl());
    QVERIFY(f.Button("removeButton")->isEnabled());
  }

  // A new action is where the author looks next: selected, and scrolled to
  // when the list is longer than the window, in whichever group it went to.
  void addedActionIsSelectedAndInView_data() {
    QTest::addColumn<int>("group_id");
    QTest::newRow("last group") << 0;
    QTest::newRow("first group") << 2;
  }

  void addedActionIsSelectedAndInView() {
    QFETCH(int, group_id);
    WindowFixture f;
    f.window->resize(500, 300);
    f.dialogs.groups_answers.push_back(false);
    f.dialogs.groups_changes.push_back([](CGroupedList& groups) { groups.AddGroup(2, 0, u"Top"); });
    Child<QAction>(f.window.get(), "groupsItem")->trigger();
    for (int i = 0; i < 40; ++i) AddRegistry(f, u"DELKEY=HKEY_USERS\\many", i % 2 ? 0 : 2);
    f.List().SelectRow(0);
    f.window->ListCtrl().scrollToTop();
    AddRegistry(f, u"DELKEY=HKEY_USERS\\new", group_id);
    const int row = f.List().SelectedRow();
    QCOMPARE(row, f.List().RowCount() - 1);
    QCOMPARE(f.List().GetItemGroup(row), group_id);
    QApplication::processEvents();
    CListCtrl_Category_Groups& view = f.window->ListCtrl();
    const QRect shown = view.visualRect(view.Model().IndexOfRow(row));
    QVERIFY(shown.isValid());
    QVERIFY2(view.viewport()->rect().contains(shown.center()), "the new action is out of sight");
  }

  void removingTheLastRowLeavesNoSelection() {
    WindowFixture f;
    AddRegistry(f, u"DELKEY=HKEY_USERS\\a");
    f.List().SelectRow(0);
    QTest::mouseClick(f.Button("removeButton"), Qt::LeftButton);
    QCOMPARE(f.List().RowCount(), 0);
    QCOMPARE(f.List().SelectedRow(), -1);
    QCOMPARE(f.window->focusWidget(), &f.window->ListCtrl());
  }

  // Buttons whose command replaces or removes work do not keep the focus a
  // click gave them: Space or Enter would run them again.
  void discardingButtonsTakeNoFocusOnClick() {
    WindowFixture f;
    f.Edit("descriptionEdit")->setFocus();
    for (const char* name : {"newButton", "openButton", "removeButton"})
      QCOMPARE(f.Button(name)->focusPolicy(), Qt::TabFocus);
    QTest::mouseClick(f.Button("openButton"), Qt::LeftButton);  // the dialog is cancelled
    QCOMPARE(f.window->focusWidget(), f.Edit("descriptionEdit"));
  }

  // In the list Delete removes the selected action, Enter and a double click
  // edit it; in a text field Delete is the field's.
  void listKeysAndDoubleClick() {
    WindowFixture f;
    f.window->ReadFile(f.Write("p.cln", testing::kExamplePlugin));
    CListCtrl_Category_Groups& view = f.window->ListCtrl();
    f.List().SelectRow(1);
    QTest::keyClick(&view, Qt::Key_Return);
    QCOMPARE(f.dialogs.file_folder_runs.size(), size_t(1));
    QCOMPARE(f.dialogs.file_folder_runs[0].action.empty_path, 1);
    QTest::keyClick(&view, Qt::Key_Enter, Qt::KeypadModifier);
    QCOMPARE(f.dialogs.file_folder_runs.size(), size_t(2));

    const QModelIndex registry = view.Model().IndexOfRow(2).siblingAtColumn(kActionColumn);
    // A double click as the system delivers it: press, release, then the
    // double-click event and its release.
    const QPoint at = view.visualRect(registry).center();
    QTest::mouseClick(view.viewport(), Qt::LeftButton, Qt::NoModifier, at);
    QMouseEvent twice(QEvent::MouseButtonDblClick, at, view.viewport()->mapToGlobal(at), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(view.viewport(), &twice);
    QTest::mouseRelease(view.viewport(), Qt::LeftButton, Qt::NoModifier, at);
    QCOMPARE(f.dialogs.registry_runs.size(), size_t(1));
    QCOMPARE(f.dialogs.registry_runs[0].action.value_name, std::u16string(u"LastFile"));

    QTest::keyClick(f.Edit("descriptionEdit"), Qt::Key_Delete);
    QCOMPARE(f.List().RowCount(), 3);
    f.List().SelectRow(2);
    QTest::keyClick(&view, Qt::Key_Delete);
    QCOMPARE(f.List().RowCount(), 2);
    QCOMPARE(f.window->UndoMenuItem()->text().remove(u'&'), QString("Undo Remove Action"));
  }

  void editAndRemoveThroughTheDialogs() {
    WindowFixture f;
    f.dialogs.file_folder_answers.push_back(FileFolderActionChoice{Disk(u"C:\\T\\*.tmp"), 1});
    Child<QAction>(f.window.get(), "addFileFolderItem")->trigger();
    QCOMPARE(f.dialogs.file_folder_runs.at(0).group_id, 1);
    QCOMPARE(f.List().RowCount(), 1);

    f.List().SelectRow(0);
    f.window->Document().modified = false;
    f.Button("editButton")->click();  // cancelled: nothing changes
    QCOMPARE(f.dialogs.file_folder_runs.at(1).action.pattern, std::u16string(u"*.tmp"));
    QVERIFY(!f.window->Document().modified);

    f.dialogs.file_folder_answers.push_back(FileFolderActionChoice{Disk(u"C:\\T\\*.log /X:a.log"), 1});
    f.Button("editButton")->click();
    QCOMPARE(f.List().RowText(0, kPatternColumn), std::u16string(u"*.log, But exclude: a.log"));
    QVERIFY(f.window->Document().modified);
    QVERIFY(f.dialogs.registry_runs.empty());
  }

  void groupsKeepsTheShowGroupsSettingOfOk() {
    WindowFixture f;
    f.dialogs.groups_answers.push_back(true);
    Child<QAction>(f.window.get(), "groupsItem")->trigger();
    QVERIFY(f.window->Document().show_groups);
    Child<QAction>(f.window.get(), "groupsItem")->trigger();  // cancelled
    QCOMPARE(f.dialogs.groups_runs, (std::vector<bool>{false, true}));
    QVERIFY(f.window->Document().show_groups);
  }

  // A refused file: the reader's message first, then the file and why, as
  // the checker finds it.
  void refusalSaysWhyAndNamesTheFile_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("bytes");  // empty: no file; "/": a folder
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("reason");
    QTest::newRow("no provider") << "p.cln"
                                 << QByteArray("[Settings]\r\nDescription=d\r\nVersion=1\r\n[REGISTRY]\r\n"
                                               "0=DELKEY=HKEY_USERS\\a\r\n")
                                 << "Error reading file" << "Line 1: no Provider";
    QTest::newRow("empty version") << "v.cln"
                                   << QByteArray("[Settings]\r\nDescription=d\r\nProvider=p\r\nVersion=\r\n")
                                   << "Error reading file" << "Line 4: Version is empty";
    QTest::newRow("missing") << "gone.cln" << QByteArray() << "Invalid file" << "cannot read the file: ";
    // Named once: the path's line, and the reason in the words after a name.
    QTest::newRow("folder") << "folder.cln" << QByteArray("/") << "Error reading file"
                            << "cannot read the file: is a folder";
  }

  void refusalSaysWhyAndNamesTheFile() {
    QFETCH(QString, name);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, first);
    QFETCH(QString, reason);
    WindowFixture f;
    QString path = f.Path(name);
    if (bytes == "/") {
      QVERIFY(QDir().mkpath(path));
    } else if (!bytes.isEmpty()) {
      path = f.Write(name, bytes.toStdString());
    }
    f.choosers.answers.push_back(path);
    f.Button("openButton")->click();
    QCOMPARE(f.messages.warnings.size(), size_t(1));
    const QString message = QString::fromStdU16String(f.messages.warnings[0]);
    const QStringList lines = message.split(u'\n');
    QCOMPARE(lines.value(0), first);
    QCOMPARE(lines.value(1), QString());
    QCOMPARE(lines.value(2), path);
    QVERIFY2(lines.mid(3).join(u'\n').contains(reason), qPrintable(lines.join(" | ")));
    QCOMPARE(message.count(path), 1);
  }

  // A name that is not UTF-8 is read and written back under its own bytes,
  // as the command line gives it.
  void nonUtf8NameOpensAndSavesInPlace() {
    WindowFixture f;
    QVERIFY(QTest::qWaitForWindowActive(f.window.get()));  // the window's keys
    const std::filesystem::path path = std::filesystem::path(f.dir.path().toStdString()) / "caf\xe9.cln";
    std::ofstream(path, std::ios::binary) << testing::kExamplePlugin;
    QVERIFY(f.window->OpenHostFile(path));
    QVERIFY(f.messages.warnings.empty());
    QTest::keyClicks(f.Edit("descriptionEdit"), " again");
    QTest::keyClick(f.window.get(), Qt::Key_S, Qt::ControlModifier);
    QVERIFY(f.choosers.asked.empty());
    std::ifstream in(path, std::ios::binary);
    const std::string saved((std::istreambuf_iterator<char>(in)), {});
    QVERIFY(saved.find(" again\r\n") != std::string::npos);
    QVERIFY(!f.window->HasUnsavedChanges());
  }

  // F1 opens the guide, not About; Test is in the Test menu too.
  void helpAndTestMenu() {
    WindowFixture f;
    QVERIFY(QTest::qWaitForWindowActive(f.window.get()));  // the window's keys
    QTest::keyClick(f.window.get(), Qt::Key_F1);
    QCOMPARE(f.dialogs.help_runs, 1);
    QCOMPARE(f.dialogs.about_runs, 0);
    auto* test_menu = Child<QMenu>(f.window.get(), "testMenu");
    QAction* test = Child<QAction>(test_menu, "testMenuTestItem");
    QVERIFY(test_menu->actions().contains(test));
    test->trigger();  // never saved: asks to save first
    QCOMPARE(f.messages.questions, std::vector<std::u16string>{kSaveBeforeTestQuestion});
    CHelpDlg help(f.window.get());
    QVERIFY(Child<QTextBrowser>(&help, "helpText")->toPlainText().contains("Ctrl+S"));
  }

  // Enter and Escape never end the program, wherever the focus is: Escape
  // is Cancel in dialogs, not Exit here.
  void enterAndEscapeKeepTheWindow() {
    WindowFixture f;
    f.window->ReadFile(f.Write("p.cln", testing::kExamplePlugin));
    for (const char* name : {"descriptionEdit", "filenameEdit", "actionsList"}) {
      QWidget* widget = Child<QWidget>(f.window.get(), name);
      widget->setFocus();
      QTest::keyClick(widget, Qt::Key_Return);
      QTest::keyClick(widget, Qt::Key_Escape);
      QVERIFY2(f.window->isVisible(), name);
    }
    f.window->UpdateProblems();
    f.window->Problems().setFocus();
    QTest::keyClick(&f.window->Problems(), Qt::Key_Escape);
    QTest::keyClick(f.window.get(), Qt::Key_Escape);
    QVERIFY(f.window->isVisible());
    QVERIFY(f.messages.questions.empty());
    QCOMPARE(f.window->CurrentPath(), f.Path("p.cln"));
  }
};

}  // namespace kestrel

QTEST_MAIN(kestrel::TestKestrelDlg)
#include "test_kestrel_dlg.moc"
