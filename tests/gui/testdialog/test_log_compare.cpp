// The test dialog's comparison with an earlier run, through the window: a
// saved log picked with "Compare with...", the previous run of the same
// plug-in through the Test command, the marks and colours of the view, what a
// screen reader reads, the filter and the totals.

#include <QAccessible>
#include <QComboBox>
#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QTimer>
#include <QtTest>
#include <functional>

#include "editor/saved_plugin_test.h"
#include "editor/test_run_history.h"
#include "platform/text.h"
#include "support/prefix_builder.h"
#include "support/scripted_choosers.h"
#include "support/scripted_messages.h"
#include "support/temp_dir.h"
#include "testdialog/log_compare_pane.h"
#include "testdialog/run_dialog.h"

namespace kestrel {

namespace {

// The action heading shared by the saved log and the scripted run; the changes view puts it as its
// first row in bold, so both sides must carry it exactly alike.
const QString kHeading = QStringLiteral("[File/Folder Action: Delete Path's files matching pattern (C:\\Temp\\*.tmp)]");

// A run's lines, as the engine adds them.
QStringList RunLines(const QStringList& entries, int files) {
  // Mirrors the engine's layout: heading, 32-character ruler, a line holding only CR LF, then the
  // action heading. Save Log ends that CR LF line with another CR LF, which is why the saved file
  // has three CR LF after its ruler.
  QStringList lines{QStringLiteral("Testing: /p/sample.cln"), QString(32, u'='), QStringLiteral("\r\n"), kHeading};
  lines += entries;
  // The totals are one line with CR LF inside it. Only the files figure varies, so a run with 3
  // against a log with 2 gives "2 -> 3 (+1)".
  lines += {QString(64, u'='), QStringLiteral("\r\n"), QStringLiteral("[Results]"),
            QStringLiteral("Files Deleted\t: %1\r\nFolders Deleted\t: 0\r\nTotal Size in KB\t: 1 KB\r\n\r\n"
                           "Registry Values Deleted\t: 0\r\nRegistry Keys Deleted\t: 0")
                .arg(files),
            QStringLiteral("\r\n")};
  return lines;
}

// The lines are captured by value so the job outlives the caller's list. The job ignores the stop
// request and notes, so every run adds all its lines and then completes.
TestRunJob Job(QStringList lines) {
  return [lines](CTestResults& results, TestLogSink* sink, RunStop, TestRunNotes&) {
    results.Reset(sink);
    for (const QString& line : lines) results.AddLine(line.toStdU16String());
    results.NotifyComplete();
  };
}

// Reads the display text in model order, so the result is what the view shows under the current
// filter.
QStringList Rows(const QListView* view) {
  QStringList rows;
  for (int i = 0; i < view->model()->rowCount(); ++i) rows << view->model()->index(i, 0).data().toString();
  return rows;
}

QVariant RowData(const QListView* view, int row, int role) { return view->model()->index(row, 0).data(role); }

// What assistive technology reads for each row of the view.
QStringList AccessibleRows(QListView* view) {
  QStringList rows;
  QAccessibleInterface* list = QAccessible::queryAccessibleInterface(view);
  // Without an accessible interface the list stays empty, so the comparison fails instead of
  // dereferencing null.
  for (int i = 0; list && i < list->childCount(); ++i) rows << list->child(i)->text(QAccessible::Name);
  return rows;
}

}  // namespace

class TestLogCompare : public QObject {
  Q_OBJECT

  testing::ScriptedChoosers choosers;
  // UnreadableEarlierLog uses its own ScriptedMessages, so each of its data rows starts counting
  // warnings from zero.
  testing::ScriptedMessages messages;

 private slots:
  // The saved log lists gone and same, and the run lists same, new and new2: one removed, one
  // unchanged, two added.
  void ComparesWithASavedLog() {
    testing::TempDir dir;
    // Saved by the dialog's Save Log: CR LF.
    const QString earlier = QString::fromStdString(
        dir.Write("earlier.log",
                  "Testing: /p/sample.cln\r\n" + std::string(32, '=') + "\r\n\r\n\r\n" + kHeading.toStdString() +
                      "\r\n\tDeleted File: C:\\Temp\\gone.tmp\r\n\tDeleted File: C:\\Temp\\same.tmp\r\n" +
                      std::string(64, '=') +
                      "\r\n\r\n\r\n[Results]\r\nFiles Deleted\t: 2\r\nFolders Deleted\t: 0\r\nTotal Size in KB\t: 1 "
                      "KB\r\n\r\nRegistry Values Deleted\t: 0\r\nRegistry Keys Deleted\t: 0\r\n\r\n\r\n")
            .string());
    CTestResults results;
    CTestDlg dialog(nullptr, choosers, messages, results, QStringLiteral("/p/sample.cln"), QString(),
                    Job(RunLines({QStringLiteral("\tDeleted File: C:\\Temp\\same.tmp"),
                                  QStringLiteral("\tDeleted File: C:\\Temp\\new.tmp"),
                                  QStringLiteral("\tDeleted File: C:\\Temp\\new2.tmp")},
                                 3)));
    CLogComparePane* pane = dialog.ComparePane();
    QVERIFY(!pane->CompareButton()->isEnabled());  // nothing to compare before the run is done
    QSignalSpy finished(&dialog, &CTestDlg::RunFinished);
    dialog.show();
    // The run starts after the dialog is shown; this waits up to ten seconds for it to end.
    QVERIFY(finished.wait(10000));
    QVERIFY(pane->CompareButton()->isEnabled());
    QVERIFY(!pane->PreviousRunButton()->isEnabled());  // no earlier run given
    QVERIFY(!pane->ChangesView()->isVisible());

    // The chooser hands out this answer. Its recorded request must open in the plug-in's own
    // folder, taken from "/p/sample.cln".
    choosers.answers = {earlier};
    QTest::mouseClick(pane->CompareButton(), Qt::LeftButton);
    QVERIFY(messages.warnings.empty());
    QCOMPARE(choosers.requests.back().folder, QStringLiteral("/p"));
    QListView* view = pane->ChangesView();
    QVERIFY(view->isVisible());
    // By default only changes show, under their heading: same.tmp is left out, and the removed
    // line comes before the added ones.
    const QStringList changes{kHeading, QStringLiteral("- Deleted File: C:\\Temp\\gone.tmp"),
                              QStringLiteral("+ Deleted File: C:\\Temp\\new.tmp"),
                              QStringLiteral("+ Deleted File: C:\\Temp\\new2.tmp")};
    QCOMPARE(Rows(view), changes);
    QCOMPARE(AccessibleRows(view), changes);
    // Besides the colours, each row carries a text description, so the change does not rest on
    // colour alone.
    QVERIFY(RowData(view, 0, Qt::FontRole).value<QFont>().bold());
    QCOMPARE(RowData(view, 1, Qt::ForegroundRole).value<QColor>(), CLogComparePane::RemovedColor());
    QCOMPARE(RowData(view, 2, Qt::ForegroundRole).value<QColor>(), CLogComparePane::AddedColor());
    QCOMPARE(RowData(view, 2, Qt::AccessibleDescriptionRole).toString(), QStringLiteral("added"));
    // 2 added are new.tmp and new2.tmp; 1 removed is gone.tmp.
    QCOMPARE(pane->SummaryLabel()->text(), QStringLiteral("Compared with earlier.log: 2 added, 1 removed"));
    // Each total reads earlier -> later. A difference in brackets follows only where the numbers
    // differ, so the unchanged "1 KB -> 1 KB" has none.
    QCOMPARE(pane->TotalsLabel()->text(),
             QStringLiteral("Files Deleted: 2 -> 3 (+1)\nFolders Deleted: 0 -> 0\nTotal Size in KB: 1 KB -> 1 "
                            "KB\nRegistry Values Deleted: 0 -> 0\nRegistry Keys Deleted: 0 -> 0"));

    // The combo index is cast from the enum, so the enum's order must match the order of the
    // combo's items.
    pane->FilterBox()->setCurrentIndex(static_cast<int>(CLogComparePane::Filter::kAll));
    // All: the later run's entries in its order, after what it no longer finds.
    QCOMPARE(Rows(view), (QStringList{kHeading, QStringLiteral("- Deleted File: C:\\Temp\\gone.tmp"),
                                      QStringLiteral("  Deleted File: C:\\Temp\\same.tmp"),
                                      QStringLiteral("+ Deleted File: C:\\Temp\\new.tmp"),
                                      QStringLiteral("+ Deleted File: C:\\Temp\\new2.tmp")}));
    // Switching back must give exactly the earlier changes-only rows.
    pane->FilterBox()->setCurrentIndex(static_cast<int>(CLogComparePane::Filter::kChangesOnly));
    QCOMPARE(Rows(view), changes);
    // An optional screenshot, taken only when the variable is set; it does not affect the result.
    if (qEnvironmentVariableIsSet("KESTREL_SCREENSHOT")) dialog.grab().save(qEnvironmentVariable("KESTREL_SCREENSHOT"));
  }

  // Three ways a chosen file fails: it is absent, it is a plug-in instead of a log, or it is a log
  // cut off before its closing ruler and results.
  void UnreadableEarlierLog_data() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("bytes");  // null: no such file
    QTest::addColumn<QString>("why");
    QTest::newRow("missing") << QStringLiteral("missing.log") << QString()
                             << QStringLiteral("The log missing.log could not be read: ");
    QTest::newRow("plug-in") << QStringLiteral("sample.cln") << QStringLiteral("[Settings]\r\nDescription=x\r\n")
                             << QStringLiteral("sample.cln cannot be compared: it is not a test log");
    QTest::newRow("cut short") << QStringLiteral("cut.log")
                               << QStringLiteral(
                                      "Testing: x\r\n================================\r\n\tDeleted File: a\r\n")
                               << QStringLiteral("cut.log cannot be compared: it is not a complete test log");
  }

  void UnreadableEarlierLog() {
    QFETCH(QString, file);
    QFETCH(QString, bytes);
    QFETCH(QString, why);
    testing::TempDir dir;
    // The path is built even for the missing row, so the chooser can hand back a file that does
    // not exist.
    const QString path = QString::fromStdString((dir.path() / file.toStdString()).string());
    // A null string means "write nothing". An empty but non-null string would create an empty
    // file.
    if (!bytes.isNull()) dir.Write(file.toStdString(), bytes.toStdString());
    CTestResults results;
    testing::ScriptedMessages told;
    // A run with no entries and zero files, enough to enable comparison.
    CTestDlg dialog(nullptr, choosers, told, results, QStringLiteral("/p/sample.cln"), QString(), Job(RunLines({}, 0)));
    QSignalSpy finished(&dialog, &CTestDlg::RunFinished);
    dialog.show();
    QVERIFY(finished.wait(10000));
    choosers.answers = {path};
    // Called directly, the comparison reports failure by returning false, gives exactly one
    // warning and leaves the changes view hidden.
    QVERIFY(!dialog.ComparePane()->CompareWithFile());
    QCOMPARE(told.warnings.size(), size_t{1});
    // A prefix match, since the missing-file warning continues with the reason the read failed. On
    // failure the full warning is printed.
    QVERIFY2(QString::fromStdU16String(told.warnings[0]).startsWith(why),
             qPrintable(QString::fromStdU16String(told.warnings[0])));
    QVERIFY(!dialog.ComparePane()->ChangesView()->isVisible());
  }

  // The Test command offers the last run of the same plug-in since the editor
  // started, and only that plug-in's.
  void ComparesWithThePreviousRunOfThePlugin() {
    // The plug-in deletes C:\Temp\*.tmp inside this prefix. Adding b.tmp before the third run
    // makes that run differ from the first by b.tmp alone.
    testing::PrefixBuilder prefix;
    prefix.AddFile("Temp/a.tmp", "aaaa");
    testing::TempDir dir;
    const std::filesystem::path plugin =
        dir.Write("sample.cln",
                  "[Settings]\r\nDescription=t\r\n[DISK_OPTION]\r\n0=File/Folder Actions<1>0\r\n[DISK]\r\n"
                  "0=C:\\Temp\\*.tmp\r\n");
    const std::filesystem::path other = dir.Write("other.cln", "[Settings]\r\nDescription=t\r\n");
    CTestResults results;
    // One history shared by all three runs. It is what lets the third run offer the first as its
    // previous run.
    TestRunHistory history;
    std::filesystem::path current = plugin;
    // A fresh host per run. `current` is read by reference, so reassigning it between runs changes
    // which plug-in is tested.
    auto host = [&] {
      return TestCommandHost{nullptr,
                             messages,
                             choosers,
                             results,
                             [&] { return current; },
                             [] { return false; },
                             [] {},
                             [] { return true; },
                             TestWorldChoice{prefix.Root(), {}},
                             {},
                             &history};
    };
    // Looks at each test dialog once its run is done, then closes it.
    std::function<void(CTestDlg&)> look;
    // The test dialog is modal, so it is reached through the event loop: every 10 ms the timer
    // looks for the active modal dialog.
    QTimer poll;
    poll.setInterval(10);
    connect(&poll, &QTimer::timeout, [&] {
      auto* dialog = qobject_cast<CTestDlg*>(QApplication::activeModalWidget());
      // Waits until the run is complete so the button states seen are final.
      if (dialog == nullptr || !dialog->IsComplete()) return;
      look(*dialog);
      dialog->accept();
    });
    poll.start();

    // Starts true, so a look that never ran makes the following check fail.
    bool offered = true;
    look = [&](CTestDlg& dialog) { offered = dialog.ComparePane()->PreviousRunButton()->isEnabled(); };
    QVERIFY(TestSavedPlugin(host()));
    QVERIFY(!offered);

    // The other plug-in's run goes into the history but must not be offered as this plug-in's
    // previous run.
    current = other;
    QVERIFY(TestSavedPlugin(host()));
    QVERIFY(!offered);  // another plug-in's run is not this one's previous run

    current = plugin;
    prefix.AddFile("Temp/b.tmp", "b");
    QStringList rows;
    look = [&](CTestDlg& dialog) {
      offered = dialog.ComparePane()->PreviousRunButton()->isEnabled();
      // Clicks and reads the rows inside `look`, since the dialog is accepted right after it
      // returns.
      QTest::mouseClick(dialog.ComparePane()->PreviousRunButton(), Qt::LeftButton);
      rows = Rows(dialog.ComparePane()->ChangesView());
    };
    QVERIFY(TestSavedPlugin(host()));
    QVERIFY(offered);
    // a.tmp was found both times and is left out under the changes-only filter.
    QCOMPARE(rows, (QStringList{QStringLiteral("[File/Folder Action: Delete Path's files matching pattern "
                                               "(C:\\Temp\\*.tmp)]"),
                                QStringLiteral("+ Deleted File: C:\\Temp\\b.tmp")}));
  }
};

}  // namespace kestrel

QTEST_MAIN(kestrel::TestLogCompare)
#include "test_log_compare.moc"
