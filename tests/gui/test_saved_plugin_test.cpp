// The Test command: the questions before a test, saving through the Save
// command or the writer, and a run of the file on disk against a prefix.

#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QtTest>
#include <chrono>
#include <fstream>
#include <string>
#include <thread>

#include "editor/qt_message_sink.h"
#include "editor/saved_plugin_test.h"
#include "platform/text.h"
#include "platform/wine/prefix_world.h"
#include "support/prefix_builder.h"
#include "support/scripted_choosers.h"
#include "support/scripted_messages.h"
#include "support/temp_dir.h"
#include "support/test_dialog_driver.h"
#include "testdialog/run_job.h"

namespace kestrel {

namespace {

using testing::PrefixBuilder;

// Builds a minimal plug-in text with CRLF line ends: one registry group holding the caller's
// action, and one file/folder group whose single action always matches C:\Temp\*.tmp. Against the
// Fixture prefix, that disk action deletes Temp/a.tmp and leaves Temp/keep.txt alone.
std::string Plugin(const std::string& registry_action) {
  return "[Settings]\r\nDescription=test\r\n[REG_OPTION]\r\n0=Registry Actions<1>0\r\n"
         "[REGISTRY]\r\n0=" +
         registry_action +
         "\r\n[DISK_OPTION]\r\n0=File/Folder Actions<1>0\r\n"
         "[DISK]\r\n0=C:\\Temp\\*.tmp\r\n";
}

// The main window's side of the command, with a document that is "saved" by
// writing fixed plug-in texts.
struct FakeWindow {
  // Holds the plug-in files made by the fake Save and the fake writer. Both write the same name,
  // "saved plug-in.cln", so a write replaces whatever Save or the test put there before.
  testing::TempDir dir;
  testing::ScriptedMessages messages;
  testing::ScriptedChoosers choosers;
  // Filled by the command's run and kept here, so a test can read the run's lines after the dialog
  // is gone.
  CTestResults results;
  // Empty until Save writes a file or the test sets it. A path whose file does not exist is
  // treated by the command as never saved.
  std::u16string current_path;
  bool modified = false;
  // Empty makes the fake Save act as cancelled: no path is set and the modified mark stays.
  std::string saved_text;    // what Save writes (empty: the author cancels)
  std::string written_text;  // what the writer writes to the current path
  // Counts calls to Save and to the writer, so tests can check which one the command used and how
  // often.
  int saves = 0;
  int writes = 0;
  bool write_fails = false;  // the writer refuses or cannot write

  // Wires this fake into a TestCommandHost. Every lambda captures this, so the FakeWindow must
  // outlive any host it returns. The prefix becomes the test world; std::nullopt means no prefix
  // at all.
  TestCommandHost Host(std::optional<std::filesystem::path> prefix) {
    return TestCommandHost{nullptr,
                           messages,
                           choosers,
                           results,
                           [this] { return current_path; },
                           [this] { return modified; },
                           [this] {
                             // Counted before the cancel check, so a cancelled Save still shows as
                             // one call.
                             ++saves;
                             if (saved_text.empty()) return;
                             // The new file's UTF-8 path is converted to the UTF-16 current_path
                             // the command reads.
                             current_path = FromUtf8(dir.Write("saved plug-in.cln", saved_text).string());
                             modified = false;
                           },
                           [this] {
                             // With write_fails set, the writer returns false before touching the
                             // disk, so the older file stays as it was.
                             ++writes;
                             if (write_fails) return false;
                             // This overwrites the current path's file only because
                             // ModifiedDocument names its file "saved plug-in.cln" too.
                             dir.Write("saved plug-in.cln", written_text);
                             modified = false;
                             return true;
                           },
                           TestWorldChoice{std::move(prefix), {}},
                           {}};
  }
};

class Fixture {
 public:
  Fixture() {
    prefix.AddKey(PrefixBuilder::kUser, u"Software\\Old");
    prefix.AddKey(PrefixBuilder::kUser, u"Software\\New");
    prefix.AddFile("Temp/a.tmp", "aaaa");
    prefix.AddFile("Temp/keep.txt", "k");
  }
  PrefixBuilder prefix;
};

}  // namespace

class TestTestCommand : public QObject {
  Q_OBJECT

 private slots:
  // No answer is scripted here. The command must ask only the save-before-test question, call no
  // Save, open no test dialog and return false.
  void NeverSavedAnsweredNo() {
    FakeWindow window;
    testing::TestDialogDriver driver;
    QVERIFY(!TestSavedPlugin(window.Host(std::nullopt)));
    QCOMPARE(window.messages.questions, std::vector<std::u16string>{kSaveBeforeTestQuestion});
    QCOMPARE(window.saves, 0);
    QCOMPARE(driver.dialogs, 0);
  }

  // The author answers Yes, but Save writes nothing because saved_text is empty. The command must
  // end with one question, one Save, no warning, no dialog and a false result.
  void SaveCancelledEndsSilently() {
    FakeWindow window;
    window.messages.answers = {true};
    testing::TestDialogDriver driver;
    QVERIFY(!TestSavedPlugin(window.Host(std::nullopt)));
    QCOMPARE(window.saves, 1);
    QCOMPARE(window.messages.questions.size(), size_t{1});
    QVERIFY(window.messages.warnings.empty());
    QCOMPARE(driver.dialogs, 0);
  }

  // Yes, Save writes the plug-in, and the run in the prefix deletes the Old key and a.tmp only.
  // The log opens with a blank line, then "Testing: " and the saved path. The key is printed as
  // Hkey_Current_User, and the totals count 1 file and 1 key.
  void SavesThenTestsTheFileInThePrefix() {
    Fixture fixture;
    FakeWindow window;
    window.saved_text = Plugin("DELKEY=HKEY_CURRENT_USER\\Software\\Old");
    window.messages.answers = {true};
    testing::TestDialogDriver driver;
    QVERIFY(TestSavedPlugin(window.Host(fixture.prefix.Root())));
    QCOMPARE(window.messages.questions.size(), size_t{1});
    QCOMPARE(driver.dialogs, 1);

    // This is the path the fake Save set, so it also checks that the command tested the file Save
    // produced.
    const QString path = QString::fromStdU16String(window.current_path);
    QVERIFY(driver.text.startsWith(QStringLiteral("\nTesting: ") + path + u'\n'));
    QVERIFY(driver.text.contains(QStringLiteral("\n\tDeleted Key: Hkey_Current_User\\Software\\Old\n")));
    QVERIFY(driver.text.contains(QStringLiteral("\n\tDeleted File: C:\\Temp\\a.tmp\n")));
    QVERIFY(!driver.text.contains(QStringLiteral("keep.txt")));
    QVERIFY(driver.text.contains(QStringLiteral("Files Deleted\t: 1\nFolders Deleted\t: 0\n")));
    QVERIFY(driver.text.contains(QStringLiteral("Registry Values Deleted\t: 0\nRegistry Keys Deleted\t: 1")));
    QCOMPARE(driver.world,
             QStringLiteral("Tested in the Wine prefix ") + QString::fromStdString(fixture.prefix.Root().string()));
    // The run's lines stay with the window.
    QCOMPARE(QString::fromStdU16String(window.results.GetAt(0)), QStringLiteral("Testing: ") + path);
  }

  // A changed document: No tests the file as saved; Yes writes it first.
  void ModifiedDocument_data() {
    // Each row gives the answer to the save question and the key the run must name. Old is the
    // file on disk and New is what the writer writes, so the key tells which version ran.
    QTest::addColumn<bool>("save");
    QTest::addColumn<QString>("tested_key");
    QTest::newRow("no") << false << QStringLiteral("Old");
    QTest::newRow("yes") << true << QStringLiteral("New");
  }

  // The disk file deletes Old, while the writer would make it delete New. Exactly one "Deleted
  // Key" line shows that only one file was run.
  void ModifiedDocument() {
    QFETCH(bool, save);
    QFETCH(QString, tested_key);
    Fixture fixture;
    FakeWindow window;
    window.current_path =
        FromUtf8(window.dir.Write("saved plug-in.cln", Plugin("DELKEY=HKEY_CURRENT_USER\\Software\\Old")).string());
    window.modified = true;
    window.written_text = Plugin("DELKEY=HKEY_CURRENT_USER\\Software\\New");
    // save_answers feed the three-way Save/Don't Save/Cancel question; the plain answers list is
    // not used for it.
    window.messages.save_answers = {save ? SaveChoice::kSave : SaveChoice::kDiscard};
    testing::TestDialogDriver driver;
    QVERIFY(TestSavedPlugin(window.Host(fixture.prefix.Root())));
    QCOMPARE(window.messages.questions, std::vector<std::u16string>{kModifiedBeforeTestQuestion});
    QCOMPARE(window.writes, save ? 1 : 0);
    QCOMPARE(driver.dialogs, 1);
    QVERIFY(driver.text.contains(QStringLiteral("\tDeleted Key: Hkey_Current_User\\Software\\") + tested_key));
    QCOMPARE(driver.text.count(QStringLiteral("\tDeleted Key: ")), 1);
    // The file as saved, while the window holds changes: the log says so first.
    QCOMPARE(driver.text.startsWith(u'\n' + QString::fromStdU16String(kUnsavedChangesNote) + u'\n'), !save);
  }

  // The question as the author sees it: Save, Don't Save, Cancel, each with
  // its letter; Escape is Cancel.
  void EscapeAtTheQuestionIsCancel() {
    // AskSaveDiscardCancel shows its box modally, so a timer polling every 10 ms finds it as the
    // active modal widget, records its button texts and presses Escape.
    QtMessageSink sink;
    QStringList buttons;
    QTimer poll;
    poll.setInterval(10);
    QObject::connect(&poll, &QTimer::timeout, [&] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      if (!box || !box->isVisible()) return;
      // Stopped before the key press, so a later tick does not press Escape on another box.
      poll.stop();
      for (const QAbstractButton* button : box->buttons()) buttons << button->text();
      QTest::keyClick(box, Qt::Key_Escape);
    });
    poll.start();
    QCOMPARE(sink.AskSaveDiscardCancel(kModifiedBeforeTestQuestion), SaveChoice::kCancel);
    // Sorted so the comparison does not depend on the order in which the box lists its buttons.
    // The & in each text marks that button's letter.
    buttons.sort();
    QCOMPARE(buttons, QStringList({"&Cancel", "&Save", "Do&n't Save"}));
  }

  // Cancel at "save before testing?" tests nothing.
  void ModifiedDocumentCancelled() {
    // Cancel at the modified-document question: nothing is written, no dialog opens, and the
    // result is false.
    FakeWindow window;
    window.current_path =
        FromUtf8(window.dir.Write("saved plug-in.cln", Plugin("DELKEY=HKEY_CURRENT_USER\\Software\\Old")).string());
    window.modified = true;
    window.messages.save_answers = {SaveChoice::kCancel};
    testing::TestDialogDriver driver;
    QVERIFY(!TestSavedPlugin(window.Host(std::nullopt)));
    QCOMPARE(window.writes, 0);
    QCOMPARE(driver.dialogs, 0);
  }

  // Yes, but the write fails: the older file on disk is not tested.
  void FailedWriteTestsNothing() {
    // The author chooses Save, but the writer fails. The file on disk, which still deletes Old,
    // must not be run: no dialog opens and the results stay empty.
    FakeWindow window;
    window.current_path =
        FromUtf8(window.dir.Write("saved plug-in.cln", Plugin("DELKEY=HKEY_CURRENT_USER\\Software\\Old")).string());
    window.modified = true;
    window.write_fails = true;
    window.messages.save_answers = {SaveChoice::kSave};
    testing::TestDialogDriver driver;
    QVERIFY(!TestSavedPlugin(window.Host(std::nullopt)));
    QCOMPARE(window.writes, 1);
    QCOMPARE(driver.dialogs, 0);
    QCOMPARE(window.results.GetSize(), size_t{0});
  }

  // A saved, unmodified document is run at once. With no prefix the run finds nothing to delete.
  void SavedDocumentIsTestedWithoutAQuestion() {
    FakeWindow window;
    window.current_path =
        FromUtf8(window.dir.Write("p.cln", Plugin("DELKEY=HKEY_CURRENT_USER\\Software\\Old")).string());
    testing::TestDialogDriver driver;
    QVERIFY(TestSavedPlugin(window.Host(std::nullopt)));
    QVERIFY(window.messages.questions.empty());
    QCOMPARE(driver.dialogs, 1);
    // No prefix: nothing exists, and the label says so.
    QVERIFY(!driver.text.contains(QStringLiteral("\tDeleted")));
    // This is the label that WorldLabels pins for std::nullopt.
    QCOMPARE(driver.world, DescribeTestWorld(std::nullopt));
  }

  // A file that vanished since it was saved counts as never saved.
  void VanishedFileAsksToSave() {
    // The path sits in the temp dir but was never written. Although modified is false, the command
    // still asks the save-before-test question.
    FakeWindow window;
    window.current_path = FromUtf8((window.dir.path() / "gone.cln").string());
    window.modified = false;
    testing::TestDialogDriver driver;
    QVERIFY(!TestSavedPlugin(window.Host(std::nullopt)));
    QCOMPARE(window.messages.questions, std::vector<std::u16string>{kSaveBeforeTestQuestion});
  }

  // Stop during a real run: the run ends at the next item with the stop line,
  // and the frame and totals still close the log.
  void StopEndsTheRealRun() {
    Fixture fixture;
    testing::TempDir dir;
    const std::filesystem::path path = dir.Write("p.cln", Plugin("DELKEY=HKEY_CURRENT_USER\\Software\\Old"));
    // Holds the run after its first line until Stop is pressed, so the stop
    // lands before the first action whatever the machine's speed.
    TestRunJob real = MakeTestRunJob(path, fixture.prefix.Root());
    // Wraps the real job so that it stops after its first log line until Stop is requested. The
    // wait blocks the thread running the job, so the click on Stop below can only get through if
    // the dialog runs the job off the GUI thread.
    TestRunJob held = [real](CTestResults& results, TestLogSink* sink, RunStop stop, TestRunNotes& notes) {
      // Passes every event on to the dialog's sink. After the first kLine it spins in 1 ms sleeps
      // until the stop is requested.
      struct Gate : TestLogSink {
        TestLogSink* next = nullptr;
        RunStop stop;
        bool held = false;
        // Forwards the event before waiting, so the first line is already in the dialog's log when
        // the test looks for it.
        void Notify(TestLogEvent event, size_t index) override {
          next->Notify(event, index);
          // held makes the wait happen only once. Later lines, including the stop line, pass
          // straight through.
          if (held || event != TestLogEvent::kLine) return;
          held = true;
          while (!stop.Requested()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
      } gate;
      gate.next = sink;
      gate.stop = stop;
      // The real job runs with the gate as its sink but gets the same stop, so it sees the request
      // at its next item.
      real(results, &gate, stop, notes);
    };
    CTestResults results;
    testing::ScriptedChoosers choosers;
    testing::ScriptedMessages messages;
    CTestDlg dialog(nullptr, choosers, messages, results, LoggedPluginPath(path),
                    DescribeTestWorld(fixture.prefix.Root()), held);
    // Set up before show(), so a RunFinished emitted early is not missed.
    QSignalSpy finished(&dialog, &CTestDlg::RunFinished);
    dialog.show();
    // A non-empty log means the first line arrived and the gate is holding the run.
    QTRY_VERIFY_WITH_TIMEOUT(!dialog.LogView()->toPlainText().isEmpty(), 10000);
    QTest::mouseClick(dialog.StopButton(), Qt::LeftButton);
    QVERIFY(finished.wait(10000));

    // Lines in order: the heading, a 32-character '=' rule, the stop line, a 64-character '='
    // rule, a CRLF line, "[Results]", and the totals, of which only the start is pinned.
    const std::vector<std::u16string> expected = {
        u"Testing: " + FromUtf8(path.string()),
        std::u16string(32, u'='),
        u"Error: Test run stopped",
        std::u16string(64, u'='),
        u"\r\n",
        u"[Results]",
        u"Files Deleted\t: 0\r\nFolders Deleted\t: 0\r\nTotal Size in KB\t: ",
    };
    const auto& lines = results.Lines();
    QCOMPARE(lines.size(), size_t{8});
    for (size_t i = 0; i + 1 < expected.size(); ++i) QCOMPARE(lines[i], expected[i]);
    QVERIFY(lines[6].starts_with(expected[6]));
    QVERIFY(lines[6].ends_with(u"Registry Values Deleted\t: 0\r\nRegistry Keys Deleted\t: 0"));
    // The log view shows LF line ends where the results hold CRLF.
    QVERIFY(dialog.LogView()->toPlainText().contains(QStringLiteral("\nError: Test run stopped\n=====")));
  }

  // A prefix whose hives are broken: the run goes on with what could be
  // read, and the dialog shows below the log what kestrel-cli test warns of.
  void BrokenHivesAreShownBelowTheLog() {
    Fixture fixture;
    // The machine hive is not a hive at all. The user hive has a valid header and the Old key, but
    // its value is malformed, so the key can still be read and deleted.
    fixture.prefix.WriteRawHive(PrefixBuilder::kMachine, "not a hive\n");
    fixture.prefix.WriteRawHive(PrefixBuilder::kUser,
                                "WINE REGISTRY Version 2\n\n[Software\\\\Old] 1\n\"v\"=nonsense\n");
    // Reference text built straight from LoadWindowsWorld; it must name both hive files.
    const std::string problems = JoinProblems(LoadWindowsWorld(fixture.prefix.Root()).problems);
    QVERIFY(problems.find("system.reg") != std::string::npos);
    QVERIFY(problems.find("user.reg") != std::string::npos);

    FakeWindow window;
    window.current_path =
        FromUtf8(window.dir.Write("p.cln", Plugin("DELKEY=HKEY_CURRENT_USER\\Software\\Old")).string());
    testing::TestDialogDriver driver;
    QVERIFY(TestSavedPlugin(window.Host(fixture.prefix.Root())));
    QCOMPARE(driver.dialogs, 1);
    QCOMPARE(driver.world,
             QStringLiteral("Tested in the Wine prefix ") + QString::fromStdString(fixture.prefix.Root().string()));
    // JoinProblems ends with a newline that the dialog's text does not have, hence the added '\n'.
    QCOMPARE(driver.world_problems + u'\n', QString::fromStdString(problems));
    QVERIFY(driver.text.contains(QStringLiteral("\n\tDeleted Key: Hkey_Current_User\\Software\\Old\n")));

    // A sound prefix shows no problems.
    Fixture sound;
    // The same window is reused with a fresh prefix. The second dialog must show no problems.
    QVERIFY(TestSavedPlugin(window.Host(sound.prefix.Root())));
    QCOMPARE(driver.dialogs, 2);
    QCOMPARE(driver.world_problems, QString());
  }

  // The three labels: no prefix, a prefix path that does not exist, and an existing directory,
  // which is labelled as a prefix even though it is an empty temp dir.
  void WorldLabels() {
    testing::TempDir dir;
    QCOMPARE(DescribeTestWorld(std::nullopt),
             QStringLiteral("No Wine prefix found: tested against an empty registry and no drives"));
    QCOMPARE(DescribeTestWorld(dir.path() / "missing"),
             QStringLiteral("Wine prefix %1 not found: tested against an empty registry and no drives")
                 .arg(QString::fromStdString((dir.path() / "missing").string())));
    QCOMPARE(DescribeTestWorld(dir.path()),
             QStringLiteral("Tested in the Wine prefix ") + QString::fromStdString(dir.path().string()));
  }
};

}  // namespace kestrel

QTEST_MAIN(kestrel::TestTestCommand)
#include "test_saved_plugin_test.moc"
