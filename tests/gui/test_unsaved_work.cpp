// Unsaved work in the main window, offscreen: every way of replacing the
// document or ending the program asks Save / Discard / Cancel when there are
// changes (and only then), each answer does what it says, every field and
// every Groups change counts, and the title shows what is open.

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QMenu>

#include "editor/problems_list.h"
#include "editor/saved_plugin_test.h"
#include "support/example_plugin.h"
#include "support/test_dialog_driver.h"
#include "support/window_fixture.h"

namespace kestrel {

using testing::Child;
using testing::WindowFixture;

namespace {

// A second plug-in, told apart by its description.
const char kOtherPlugin[] =
    "[Settings]\r\nDescription=Other\r\nProvider=p\r\nVersion=2\r\n"
    "[REG_OPTION]\r\n0=Registry Actions<1>0\r\n[REGISTRY]\r\n0=DELKEY=HKEY_USERS\\b\r\n";

enum class Path { kExit, kCloseBox, kNew, kOpen, kDrop, kCommandLine };
enum class Answer { kNoChanges, kSave, kDiscard, kCancel, kSaveCancelled, kSaveFailed };

// Runs one way of leaving the document. The Open dialog, when it is shown,
// chooses other.cln.
void Leave(WindowFixture& f, Path path) {
  const QString other = f.Path("other.cln");
  switch (path) {
    case Path::kExit: Child<QAction>(f.window.get(), "exitItem")->trigger(); break;
    case Path::kCloseBox: f.window->close(); break;
    case Path::kNew: f.Button("newButton")->click(); break;
    case Path::kOpen:
      f.choosers.answers.push_back(other);
      f.Button("openButton")->click();
      break;
    case Path::kDrop: f.window->DropFiles({QUrl::fromLocalFile(other)}); break;
    case Path::kCommandLine: f.window->OpenFile(other); break;
  }
}

// Whether the command went on: the window closed, a new document, or the other file.
bool WentOn(WindowFixture& f, Path path) {
  switch (path) {
    case Path::kExit:
    case Path::kCloseBox: return !f.window->isVisible();
    case Path::kNew: return f.window->CurrentPath().isEmpty() && f.List().RowCount() == 0;
    default: return f.window->CurrentPath() == f.Path("other.cln");
  }
}

}  // namespace

class TestUnsavedWork : public QObject {
  Q_OBJECT

 private slots:
  void everyWayOfLeavingAsksFirst_data() {
    QTest::addColumn<int>("path_number");
    QTest::addColumn<int>("answer_number");
    const std::pair<const char*, Path> paths[] = {
        {"exit", Path::kExit}, {"close box", Path::kCloseBox},
        {"new", Path::kNew},   {"open", Path::kOpen},          {"drop", Path::kDrop},
        {"command line", Path::kCommandLine}};
    const std::pair<const char*, Answer> answers[] = {
        {"no changes", Answer::kNoChanges}, {"save", Answer::kSave},
        {"discard", Answer::kDiscard},      {"cancel", Answer::kCancel},
        {"save cancelled", Answer::kSaveCancelled}, {"save failed", Answer::kSaveFailed}};
    for (const auto& [path_name, path] : paths)
      for (const auto& [answer_name, answer] : answers)
        QTest::addRow("%s, %s", path_name, answer_name) << int(path) << int(answer);
  }

  void everyWayOfLeavingAsksFirst() {
    QFETCH(int, path_number);
    QFETCH(int, answer_number);
    const Path path = Path(path_number);
    const Answer answer = Answer(answer_number);
    WindowFixture f;
    f.Write("other.cln", kOtherPlugin);
    QVERIFY(f.window->ReadFile(f.Write("a.cln", testing::kExamplePlugin)));
    if (answer != Answer::kNoChanges) QTest::keyClicks(f.Edit("descriptionEdit"), " changed");

    // A save that asks for a name: the Filename box names another file.
    if (answer == Answer::kSaveCancelled || answer == Answer::kSaveFailed)
      QTest::keyClicks(f.Edit("filenameEdit"), "x");
    switch (answer) {
      case Answer::kSave:
        // Written back to a.cln, no dialog.
        f.messages.save_answers.push_back(SaveChoice::kSave);
        break;
      case Answer::kDiscard: f.messages.save_answers.push_back(SaveChoice::kDiscard); break;
      case Answer::kCancel: f.messages.save_answers.push_back(SaveChoice::kCancel); break;
      case Answer::kSaveCancelled:
        f.messages.save_answers.push_back(SaveChoice::kSave);
        f.choosers.answers.push_back(QString());
        break;
      case Answer::kSaveFailed:
        f.messages.save_answers.push_back(SaveChoice::kSave);
        QDir(f.dir.path()).mkdir("folder.cln");
        f.choosers.answers.push_back(f.Path("folder.cln"));
        break;
      case Answer::kNoChanges: break;
    }
    Leave(f, path);

    const std::vector<std::u16string> asked =
        answer == Answer::kNoChanges ? std::vector<std::u16string>{}
                                     : std::vector<std::u16string>{kSaveChangesQuestion};
    QCOMPARE(f.messages.questions, asked);
    const bool goes_on = answer == Answer::kNoChanges || answer == Answer::kSave || answer == Answer::kDiscard;
    QCOMPARE(WentOn(f, path), goes_on);
    if (!goes_on) {
      // Nothing was thrown away: the same file, the typing, still unsaved.
      QVERIFY(f.window->isVisible());
      QCOMPARE(f.window->CurrentPath(), f.Path("a.cln"));
      QVERIFY(f.Edit("descriptionEdit")->text().endsWith(" changed"));
      QVERIFY(f.window->HasUnsavedChanges());
    }
    QVERIFY(f.choosers.asked.size() == (path == Path::kOpen && goes_on ? 1u : 0u) +
                                           (answer == Answer::kSaveCancelled || answer == Answer::kSaveFailed));
    if (answer == Answer::kSave)
      QVERIFY(f.Read("a.cln").find("Description=Removes the recent file list of the example editor changed\r\n") !=
              std::string::npos);
    else
      QCOMPARE(f.Read("a.cln"), std::string(testing::kExamplePlugin));
    if (answer == Answer::kSaveFailed) QVERIFY(!f.messages.warnings.empty());
  }

  // A New document nobody touched, a document whose changes were undone and
  // a saved one have nothing to lose.
  void nothingToLoseAsksNothing() {
    WindowFixture f;
    f.Button("newButton")->click();
    QVERIFY(f.messages.questions.empty());

    REGACTION action;
    QVERIFY(ParseRegAction(u"DELKEY=HKEY_USERS\\a", action));
    f.dialogs.registry_answers.push_back(RegistryActionChoice{action, 0});
    f.Button("addRegistryButton")->click();
    QVERIFY(f.window->HasUnsavedChanges());
    f.window->UndoStack().undo();
    QVERIFY(!f.window->HasUnsavedChanges());
    f.window->UndoStack().redo();

    QTest::keyClicks(f.Edit("descriptionEdit"), "d");
    f.choosers.answers.push_back(f.Path("s.cln"));
    QVERIFY(f.window->Save());
    f.window->reject();
    QVERIFY(f.messages.questions.empty());
    QVERIFY(!f.window->isVisible());
  }

  // Typing in any field is a change to the document: it is asked about, and
  // Test offers to save it, so the run tests what the window shows.
  void everyFieldCounts_data() {
    QTest::addColumn<QString>("field");
    for (const char* field : {"filenameEdit", "providerEdit", "versionEdit", "descriptionEdit"})
      QTest::newRow(field) << QString::fromLatin1(field);
  }

  void everyFieldCounts() {
    QFETCH(QString, field);
    WindowFixture f;
    testing::TestDialogDriver driver;
    const QString path = f.Write("p.cln", testing::kExamplePlugin);
    f.window->ReadFile(path);
    QLineEdit* edit = f.Edit(field.toLatin1().constData());
    edit->setText(edit->text() + "!");  // the window's own setting is no change
    QVERIFY(!f.window->HasUnsavedChanges());
    QVERIFY(!f.window->Document().modified);

    QTest::keyClicks(edit, "7");
    QVERIFY(f.window->HasUnsavedChanges());
    QVERIFY(f.window->Document().modified);
    QVERIFY(f.window->isWindowModified());

    f.messages.save_answers.push_back(SaveChoice::kSave);
    f.Button("testButton")->click();
    QCOMPARE(f.messages.questions, std::vector<std::u16string>{kModifiedBeforeTestQuestion});
    QCOMPARE(driver.dialogs, 1);
    QVERIFY(!f.window->HasUnsavedChanges());
    if (field != "filenameEdit") QVERIFY(f.Read("p.cln").find("!7\r\n") != std::string::npos);
  }

  // Every change made in the Groups dialog counts, "Show groups" too (the
  // file keeps it); Cancel keeps none of them.
  void groupsChangesCount_data() {
    QTest::addColumn<int>("change");
    QTest::addColumn<bool>("show");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<bool>("counts");
    QTest::newRow("show groups only") << 0 << true << true << true;
    QTest::newRow("nothing") << 0 << false << true << false;
    QTest::newRow("group added") << 1 << false << true << true;
    QTest::newRow("group renamed") << 2 << false << true << true;
    QTest::newRow("empty group removed") << 3 << false << true << true;
    QTest::newRow("group unticked") << 4 << false << true << true;
    QTest::newRow("added and removed again") << 5 << false << true << false;
    QTest::newRow("renamed, then cancel") << 2 << false << false << false;
    QTest::newRow("added, then cancel") << 1 << false << false << false;
  }

  void groupsChangesCount() {
    QFETCH(int, change);
    QFETCH(bool, show);
    QFETCH(bool, ok);
    QFETCH(bool, counts);
    WindowFixture f;
    f.window->ReadFile(f.Write("p.cln", testing::kExamplePlugin));
    QVERIFY(!f.window->Document().show_groups);  // the file hides the groups
    f.dialogs.groups_answers.push_back(ok ? std::optional<bool>(show) : std::nullopt);
    f.dialogs.groups_changes.push_back([change](CGroupedList& groups) {
      switch (change) {
        case 1: groups.AddGroup(2, groups.GroupCount(), u"Browsers"); break;
        case 2: groups.SetGroupTitle(1, u"Files"); break;
        case 3: groups.AddGroup(2, groups.GroupCount(), u"Browsers"); break;
        case 4: groups.SetGroupChecked(0, false); break;
        case 5:
          groups.AddGroup(4, groups.GroupCount(), u"Gone");
          groups.RemoveGroup(4);
          break;
        default: break;
      }
    });
    if (change == 3) {
      // The empty group added and saved first (saved without it, as asked), then removed.
      f.dialogs.groups_answers.push_front(false);
      Child<QAction>(f.window.get(), "groupsItem")->trigger();
      f.choosers.answers.push_back(f.Path("p.cln"));
      f.messages.save_cancel_answers.push_back(true);
      QVERIFY(f.window->Save());
      f.dialogs.groups_changes.push_back([](CGroupedList& groups) { groups.RemoveGroup(2); });
    }
    const std::u16string files_title = f.List().GroupTitle(1);
    const int groups_before = f.List().GroupCount();
    Child<QAction>(f.window.get(), "groupsItem")->trigger();
    QCOMPARE(f.window->HasUnsavedChanges(), counts);
    QCOMPARE(f.window->Document().modified, counts);
    QCOMPARE(f.window->Document().show_groups, ok && show);
    if (!ok) {
      QCOMPARE(f.List().GroupTitle(1), files_title);
      QCOMPARE(f.List().GroupCount(), groups_before);
    }
    // Switched back, the plug-in is as saved again.
    if (change == 0 && show) {
      f.dialogs.groups_answers.push_back(false);
      Child<QAction>(f.window.get(), "groupsItem")->trigger();
      QVERIFY(f.window->Document().modified);
      f.window->UndoStack().undo();
      f.window->UndoStack().undo();
      QVERIFY(!f.window->HasUnsavedChanges());
      QVERIFY(!f.window->Document().show_groups);
    }
  }

  // A group without actions is not written, but never in silence: the
  // Problems list names it, and a save asks first.
  void emptyGroupsAreNamedAndAskedAbout_data() {
    QTest::addColumn<bool>("save");
    QTest::newRow("save") << true;
    QTest::newRow("cancel") << false;
  }

  void emptyGroupsAreNamedAndAskedAbout() {
    QFETCH(bool, save);
    WindowFixture f;
    QVERIFY(f.window->ReadFile(f.Write("p.cln", testing::kExamplePlugin)));
    f.dialogs.groups_answers.push_back(false);
    f.dialogs.groups_changes.push_back(
        [](CGroupedList& groups) { groups.AddGroup(4, groups.GroupCount(), u"Browsers"); });
    Child<QAction>(f.window.get(), "groupsItem")->trigger();
    f.window->UpdateProblems();
    QStringList entries;
    for (int i = 0; i < f.window->Problems().Entries()->count(); ++i)
      entries << f.window->Problems().Entries()->item(i)->text();
    QVERIFY2(entries.join(u'\n').contains(QStringLiteral("Group \"Browsers\" holds no actions and will not be saved")),
             qPrintable(entries.join(u'\n')));

    f.messages.save_cancel_answers.push_back(save);
    QCOMPARE(f.window->Save(), save);
    QCOMPARE(f.messages.questions.size(), size_t(1));
    QVERIFY(f.messages.questions[0].find(u"\"Browsers\"") != std::u16string::npos);
    QCOMPARE(f.window->HasUnsavedChanges(), !save);
    // Still not written: the file lists only groups with members.
    if (save) QVERIFY(f.Read("p.cln").find("Browsers") == std::string::npos);
    else QCOMPARE(f.Read("p.cln"), std::string(testing::kExamplePlugin));
  }

  // Test with changes asks Save / Don't Save / Cancel: Save writes the file
  // and tests it, Don't Save tests the file on disk and its log says so first,
  // Cancel tests nothing.
  void testAsksFirst_data() {
    QTest::addColumn<int>("choice");
    QTest::addColumn<bool>("tested");
    QTest::addColumn<bool>("written");
    QTest::newRow("save") << int(SaveChoice::kSave) << true << true;
    QTest::newRow("don't save") << int(SaveChoice::kDiscard) << true << false;
    QTest::newRow("cancel") << int(SaveChoice::kCancel) << false << false;
  }

  void testAsksFirst() {
    QFETCH(int, choice);
    QFETCH(bool, tested);
    QFETCH(bool, written);
    WindowFixture f;
    QVERIFY(f.window->ReadFile(f.Write("a.cln", testing::kExamplePlugin)));
    QTest::keyClicks(f.Edit("descriptionEdit"), " changed");
    f.messages.save_answers.push_back(SaveChoice(choice));
    testing::TestDialogDriver driver;
    f.Button("testButton")->click();
    QCOMPARE(f.messages.questions, std::vector<std::u16string>{kModifiedBeforeTestQuestion});
    QCOMPARE(driver.dialogs, tested ? 1 : 0);
    QCOMPARE(f.Read("a.cln") != testing::kExamplePlugin, written);
    QCOMPARE(f.window->HasUnsavedChanges(), !written);
    const QString note = u'\n' + QString::fromStdU16String(kUnsavedChangesNote) + u'\n';
    if (tested) QCOMPARE(driver.text.startsWith(note), !written);
  }

  // Another program changes the open file: a bar says so; Reload reads it,
  // Keep keeps the window's version as unsaved work. A removed file leaves
  // the window's plug-in as unsaved work: leaving asks, Save writes it again.
  // The window's own saves raise nothing.
  void fileChangedOnDisk() {
    WindowFixture f;
    QVERIFY(QTest::qWaitForWindowActive(f.window.get()));  // the window's keys
    QVERIFY(f.window->ReadFile(f.Write("a.cln", testing::kExamplePlugin)));
    QWidget* bar = Child<QWidget>(f.window.get(), "fileChangedBar");
    QVERIFY(!bar->isVisible());

    QTest::keyClicks(f.Edit("descriptionEdit"), " mine");
    QTest::keyClick(f.window.get(), Qt::Key_S, Qt::ControlModifier);
    QTest::qWait(300);
    QVERIFY(!bar->isVisible());

    f.Write("a.cln", kOtherPlugin);
    QTRY_VERIFY_WITH_TIMEOUT(bar->isVisible(), 5000);
    QVERIFY(Child<QLabel>(bar, "fileChangedText")->text().contains("\"a.cln\" was changed by another program"));
    QVERIFY(f.window->HasUnsavedChanges());
    Child<QPushButton>(bar, "reloadButton")->click();
    QVERIFY(!bar->isVisible());
    QCOMPARE(f.Edit("descriptionEdit")->text(), QString("Other"));
    QVERIFY(!f.window->HasUnsavedChanges());

    f.Write("a.cln", testing::kExamplePlugin);
    QTRY_VERIFY_WITH_TIMEOUT(bar->isVisible(), 5000);
    Child<QPushButton>(bar, "keepMineButton")->click();
    QVERIFY(!bar->isVisible());
    QCOMPARE(f.Edit("descriptionEdit")->text(), QString("Other"));
    QVERIFY(f.window->HasUnsavedChanges());
    QVERIFY(f.window->isWindowModified());

    QVERIFY(QFile::remove(f.Path("a.cln")));
    QTRY_VERIFY_WITH_TIMEOUT(bar->isVisible(), 5000);
    QVERIFY(Child<QLabel>(bar, "fileChangedText")->text().contains("removed"));
    QVERIFY(!Child<QPushButton>(bar, "reloadButton")->isVisible());
    f.messages.save_answers.push_back(SaveChoice::kCancel);
    f.window->reject();
    QCOMPARE(f.messages.questions, std::vector<std::u16string>{kSaveChangesQuestion});
    QVERIFY(f.window->isVisible());
    QTest::keyClick(f.window.get(), Qt::Key_S, Qt::ControlModifier);
    QVERIFY(f.Read("a.cln").find("Description=Other\r\n") != std::string::npos);
    QVERIFY(!f.window->HasUnsavedChanges());
    QVERIFY(!bar->isVisible());
  }

  void titleNamesTheFileAndItsState() {
    WindowFixture f;
    QCOMPARE(f.window->windowTitle(), QString("Untitled[*] - Kestrel"));
    QVERIFY(!f.window->isWindowModified());
    f.window->ReadFile(f.Write("p.cln", testing::kExamplePlugin));
    QCOMPARE(f.window->windowTitle(), QString("p.cln[*] - Kestrel"));
    QVERIFY(!f.window->isWindowModified());
    f.List().SetRowChecked(0, false);
    QVERIFY(f.window->isWindowModified());
    f.window->UndoStack().undo();  // back where the file was
    QVERIFY(!f.window->isWindowModified());
    f.window->UndoStack().redo();
    f.choosers.answers.push_back(f.Path("q.cln"));
    Child<QAction>(f.window.get(), "saveAsItem")->trigger();
    QCOMPARE(f.window->windowTitle(), QString("q.cln[*] - Kestrel"));
    QVERIFY(!f.window->isWindowModified());
    f.messages.save_answers.push_back(SaveChoice::kDiscard);
    f.List().SetRowChecked(0, true);
    f.Button("newButton")->click();
    QCOMPARE(f.window->windowTitle(), QString("Untitled[*] - Kestrel"));
    QVERIFY(!f.window->isWindowModified());
  }
};

}  // namespace kestrel

QTEST_MAIN(kestrel::TestUnsavedWork)
#include "test_unsaved_work.moc"
