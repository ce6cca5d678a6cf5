// The test dialog around a scripted run on its worker thread: the log as it
// arrives and as it ends, the one-shot start, Stop, closing during a run, and
// the label naming the tested prefix. Built with ThreadSanitizer too (see
// KESTREL_TSAN), where the threaded runs below are checked for data races.

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTextLayout>
#include <QtTest>
#include <atomic>
#include <chrono>
#include <new>
#include <stdexcept>
#include <thread>

#include "support/scripted_choosers.h"
#include "support/scripted_messages.h"
#include "testdialog/log_find_bar.h"
#include "testdialog/log_styling.h"
#include "testdialog/log_view.h"
#include "testdialog/run_dialog.h"
#include "testdialog/totals_tabs.h"

namespace kestrel {

namespace {

// Adds its lines as a run would, then (when held) waits to be stopped or
// released; a stopped run adds the stop line before completing.
struct ScriptedRun {
  QStringList lines;
  std::atomic<bool> hold{false};
  std::atomic<bool> saw_stop{false};
  std::atomic<int> calls{0};

  TestRunJob Job() {
    return [this](CTestResults& results, TestLogSink* sink, RunStop stop, TestRunNotes&) {
      ++calls;
      results.Reset(sink);
      for (const QString& line : lines) results.AddLine(line.toStdU16String());
      while (hold && !stop.Requested()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
      if (stop.Requested()) {
        saw_stop = true;
        results.AddLine(u"Error: Test run stopped");
      }
      results.NotifyComplete();
    };
  }
};

const QString kPath = QStringLiteral("C:\\Plug-ins\\sample.cln");

QStringList SampleLog() {
  return {
      QStringLiteral("Testing: ") + kPath, QStringLiteral("================================"), QStringLiteral("\r\n"),
      // Characters that break a line in the view; styling must stay in step.
      QStringLiteral("\tDeleted File: C:\\odd\rname\u2029Error\r\n\u00A0Results"),
      QStringLiteral("[Registry Action: Delete Key HKCU\\Software\\Example]"),
      QStringLiteral("\tDeleted Key: Hkey_Current_User\\Software\\Example"), QStringLiteral("\r\n"),
      QStringLiteral("[File/Folder Action: Empty Path C:\\Temp]"), QStringLiteral("\tDeleted File: C:\\Temp\\a.tmp"),
      QStringLiteral("\tError: Unable to access C:\\Temp\\Locked\\*.*"),
      QStringLiteral("================================================================"), QStringLiteral("\r\n"),
      QStringLiteral("[Results]"),
      QStringLiteral("Files Deleted\t: 1\r\nFolders Deleted\t: 0\r\nTotal Size in KB\t: 1 KB\r\n\r\n"
                     "Registry Values Deleted\t: 0\r\nRegistry Keys Deleted\t: 1"),
      QStringLiteral("\r\n")};
}

// The view's text as the log's lines give it: an empty first line, then every
// line on a new line, line breaks inside a line included.
QString ExpectedText(const QStringList& lines) {
  QString text;
  for (const QString& line : lines) text += u'\n' + line;
  text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  text.replace(u'\r', u'\n');
  text.replace(QChar::ParagraphSeparator, u'\n');
  text.replace(QChar::Nbsp, u' ');  // as the view's plain text gives it
  return text;
}

QTextCharFormat FormatAt(CLogView* view, int position) { return view->CharFormatAt(position); }

}  // namespace

class TestTestDlg : public QObject {
  Q_OBJECT

  testing::ScriptedChoosers choosers;
  testing::ScriptedMessages messages;

 private slots:
  void ShowsTheLogThenStylesIt() {
    ScriptedRun run;
    run.lines = SampleLog();
    CTestResults results;
    CTestDlg dialog(nullptr, choosers, messages, results, kPath, QStringLiteral("Wine prefix: /home/ann/.wine"),
                    run.Job());
    QSignalSpy finished(&dialog, &CTestDlg::RunFinished);
    dialog.show();
    QCOMPARE(run.calls.load(), 0);  // the run starts from the timer, not from showing
    QVERIFY(finished.wait(10000));

    QCOMPARE(dialog.windowTitle(), QStringLiteral("Test"));
    CLogView* view = dialog.LogView();
    QCOMPARE(view->toPlainText(), ExpectedText(run.lines));
    QCOMPARE(view->LineText(0), QString());
    QTest::keyClicks(view, "typed");  // read-only
    QCOMPARE(view->toPlainText(), ExpectedText(run.lines));
    QCOMPARE(view->CursorPosition(), 0);
    QCOMPARE(view->verticalScrollBar()->value(), 0);
    QCOMPARE(dialog.focusWidget(), view);
    QCOMPARE(dialog.WorldLabel()->text(), QStringLiteral("Wine prefix: /home/ann/.wine"));
    QVERIFY(!dialog.StopButton()->isEnabled());
    QVERIFY(!dialog.IsRunning());

    const QString text = view->toPlainText();
    const int odd_error = static_cast<int>(text.indexOf(QStringLiteral("\nError\n")) + 1);
    QCOMPARE(FormatAt(view, odd_error).foreground().color(), ErrorColorFor(view->palette().color(QPalette::Text)));
    const int odd_results = static_cast<int>(text.indexOf(QStringLiteral("\n Results")) + 2);
    QCOMPARE(FormatAt(view, odd_results).fontWeight(), int(QFont::Bold));
    const int error = static_cast<int>(text.indexOf(QStringLiteral("\tError")) + 1);
    QCOMPARE(FormatAt(view, error).fontWeight(), int(QFont::Bold));
    QCOMPARE(FormatAt(view, error).foreground().color(), ErrorColorFor(view->palette().color(QPalette::Text)));
    const int path = static_cast<int>(text.indexOf(kPath));
    QCOMPARE(FormatAt(view, path).fontWeight(), int(QFont::Bold));
    const int item = static_cast<int>(text.indexOf(QStringLiteral("Deleted File")));
    QVERIFY(FormatAt(view, item).fontWeight() < QFont::Bold);
  }

  void StartsOnceHoweverOftenShown() {
    ScriptedRun run;
    run.lines = {QStringLiteral("one")};
    CTestResults results;
    CTestDlg dialog(nullptr, choosers, messages, results, kPath, QString(), run.Job());
    QSignalSpy finished(&dialog, &CTestDlg::RunFinished);
    dialog.show();
    dialog.hide();
    dialog.show();
    QVERIFY(finished.wait(10000));
    dialog.hide();
    dialog.show();
    QTest::qWait(3 * CTestDlg::kStartDelayMs);
    QCOMPARE(run.calls.load(), 1);
    QCOMPARE(finished.size(), 1);
  }

  // Lines show while the run still works; Stop ends it and the log closes as usual.
  void ShowsLinesDuringTheRunAndStops() {
    ScriptedRun run;
    run.lines = SampleLog().mid(0, 9);
    run.hold = true;
    CTestResults results;
    CTestDlg dialog(nullptr, choosers, messages, results, kPath, QString(), run.Job());
    QSignalSpy finished(&dialog, &CTestDlg::RunFinished);
    dialog.show();

    QTRY_COMPARE_WITH_TIMEOUT(dialog.LogView()->toPlainText(), ExpectedText(run.lines), 10000);
    QVERIFY(dialog.IsRunning());
    QVERIFY(dialog.StopButton()->isEnabled());
    QVERIFY(dialog.findChild<QProgressBar*>()->isVisible());
    QVERIFY(dialog.ProgressLabel()->text().contains(QStringLiteral("3 items found")));
    QCOMPARE(finished.size(), 0);

    QTest::mouseClick(dialog.StopButton(), Qt::LeftButton);
    QVERIFY(finished.wait(10000));
    QVERIFY(run.saw_stop);
    QCOMPARE(dialog.LogView()->LineText(dialog.LogView()->LineCount() - 1), QStringLiteral("Error: Test run stopped"));
    QVERIFY(!dialog.findChild<QProgressBar*>()->isVisible());
    QVERIFY(!dialog.StopButton()->isEnabled());
  }

  void ClosingDuringTheRunStopsItFirst() {
    ScriptedRun run;
    run.lines = {QStringLiteral("Testing: ") + kPath};
    run.hold = true;
    CTestResults results;
    auto* dialog = new CTestDlg(nullptr, choosers, messages, results, kPath, QString(), run.Job());
    dialog->show();
    QTRY_VERIFY_WITH_TIMEOUT(!dialog->LogView()->toPlainText().isEmpty(), 10000);
    QVERIFY(dialog->IsRunning());
    dialog->reject();
    QVERIFY(!dialog->IsRunning());
    QVERIFY(run.saw_stop);
    QCOMPARE(results.GetSize(), size_t{2});
    delete dialog;
  }

  // A run that throws ends as a stopped one does: its lines so far (or the
  // heading, when it threw before adding any), an error line, the closing
  // ruler and the totals counted so far. The dialog does not hang.
  void RunThatThrowsEndsLikeAStoppedRun_data() {
    QTest::addColumn<bool>("reset_first");
    QTest::addColumn<bool>("out_of_memory");
    QTest::addColumn<QStringList>("expected_start");
    const QString heading = QStringLiteral("Testing: ") + kPath;
    const QString ruler = QString(32, u'=');
    QTest::newRow("before its first line")
        << false << false << QStringList{heading, ruler, QStringLiteral("Error: Test run failed: disk gone")};
    QTest::newRow("part-way") << true << false
                              << QStringList{heading, ruler, QStringLiteral("\tDeleted File: C:\\a.tmp"),
                                             QStringLiteral("Error: Test run failed: disk gone")};
    QTest::newRow("out of memory") << true << true
                                   << QStringList{heading, ruler, QStringLiteral("\tDeleted File: C:\\a.tmp"),
                                                  QStringLiteral("Error: Test run failed: not enough memory")};
  }

  void RunThatThrowsEndsLikeAStoppedRun() {
    QFETCH(bool, reset_first);
    QFETCH(bool, out_of_memory);
    QFETCH(QStringList, expected_start);
    CTestResults results;
    results.Reset(nullptr);
    results.AddLine(u"a line of the run before");
    TestRunJob job = [&](CTestResults& run, TestLogSink* sink, RunStop, TestRunNotes&) {
      if (reset_first) {
        run.Reset(sink);
        run.AddLine(u"Testing: " + kPath.toStdU16String());
        run.AddLine(std::u16string(32, u'='));
        run.AddLine(u"\tDeleted File: C:\\a.tmp");
        run.files_deleted = 1;
      }
      if (out_of_memory) throw std::bad_alloc();
      throw std::runtime_error("disk\ngone");  // the line break does not start a line
    };
    CTestDlg dialog(nullptr, choosers, messages, results, kPath, QString(), job);
    QSignalSpy finished(&dialog, &CTestDlg::RunFinished);
    dialog.show();
    QVERIFY(finished.wait(10000));
    QVERIFY(!dialog.IsRunning());
    QVERIFY(!dialog.StopButton()->isEnabled());

    QStringList lines;
    for (const std::u16string& line : results.Lines()) lines << QString::fromStdU16String(line);
    QCOMPARE(lines.mid(0, expected_start.size()), expected_start);
    const QStringList closing = lines.mid(expected_start.size());
    QCOMPARE(closing.size(), 5);
    QCOMPARE(closing[0], QString(64, u'='));
    QCOMPARE(closing[2], QStringLiteral("[Results]"));
    QVERIFY(closing[3].startsWith(QStringLiteral("Files Deleted\t: %1\r\n").arg(reset_first ? 1 : 0)));
    QCOMPARE(dialog.LogView()->toPlainText(), ExpectedText(lines));
    // The error line is styled as every other.
    const int error =
        static_cast<int>(dialog.LogView()->toPlainText().indexOf(QStringLiteral("\nError: Test run failed")) + 1);
    QCOMPARE(FormatAt(dialog.LogView(), error).foreground().color(),
             ErrorColorFor(dialog.LogView()->palette().color(QPalette::Text)));
  }

  // Many lines from the worker thread arrive complete and in order.
  // One item is "1 item found", as the words go.
  void CountsInWords() {
    ScriptedRun run;
    run.lines = {QStringLiteral("Testing: ") + kPath, QStringLiteral("\tDeleted File: C:\\a")};
    CTestResults results;
    CTestDlg dialog(nullptr, choosers, messages, results, kPath, QString(), run.Job());
    QSignalSpy finished(&dialog, &CTestDlg::RunFinished);
    dialog.show();
    QVERIFY(finished.wait(10000));
    QCOMPARE(dialog.ProgressLabel()->text(), QStringLiteral("1 item found"));
  }

  void ManyLinesInOrder() {
    ScriptedRun run;
    for (int i = 0; i < 20000; ++i) run.lines << QStringLiteral("\tDeleted File: C:\\f%1").arg(i);
    CTestResults results;
    CTestDlg dialog(nullptr, choosers, messages, results, kPath, QString(), run.Job());
    QSignalSpy finished(&dialog, &CTestDlg::RunFinished);
    dialog.show();
    QVERIFY(finished.wait(60000));
    QCOMPARE(dialog.LogView()->toPlainText(), ExpectedText(run.lines));
    QVERIFY(dialog.ProgressLabel()->text().contains(QLocale().toString(20000)));
  }

  // Save Log (Ctrl+S) writes the lines as the log holds them, each ended by
  // CR LF, after asking where; a file that cannot be written is said so.
  void SavesAndCopiesTheLog() {
    QTemporaryDir dir;
    ScriptedRun run;
    run.lines = SampleLog();
    CTestResults results;
    testing::ScriptedChoosers files;
    testing::ScriptedMessages said;
    CTestDlg dialog(nullptr, files, said, results, dir.filePath("sample.cln"), QString(), run.Job());
    QSignalSpy finished(&dialog, &CTestDlg::RunFinished);
    dialog.show();
    QVERIFY(!dialog.SaveLogButton()->isEnabled());
    QVERIFY(finished.wait(10000));
    QVERIFY(dialog.SaveLogButton()->isEnabled());

    files.answers = {dir.filePath("log.txt"), QString()};
    QTest::keyClick(&dialog, Qt::Key_S, Qt::ControlModifier);
    QCOMPARE(files.asked.size(), size_t(1));
    QCOMPARE(files.asked[0], testing::ScriptedChoosers::kSaveFile);
    QCOMPARE(files.requests[0].folder, dir.path());
    QCOMPARE(files.requests[0].file_name, QString("sample test log"));
    QFile saved(dir.filePath("log.txt"));
    QVERIFY(saved.open(QIODevice::ReadOnly));
    QString expected;
    for (const QString& line : run.lines) expected += line + "\r\n";
    QCOMPARE(QString::fromUtf8(saved.readAll()), expected);
    // Line for line what the view shows below its empty first line.
    QString as_shown = expected;
    as_shown.replace("\r\n", "\n")
        .replace(u'\r', u'\n')
        .replace(QChar::ParagraphSeparator, u'\n')
        .replace(QChar::Nbsp, u' ');
    QCOMPARE(u'\n' + as_shown, dialog.LogView()->toPlainText() + u'\n');

    // Cancelled: nothing written, nothing said.
    dialog.SaveLogButton()->click();
    QVERIFY(said.warnings.empty());
    files.answers = {dir.filePath("no such folder/log.txt")};
    QVERIFY(!dialog.SaveLog());
    QCOMPARE(said.warnings.size(), size_t(1));
    QVERIFY(QString::fromStdU16String(said.warnings[0])
                .startsWith("The log could not be saved to " + dir.filePath("no such folder/log.txt")));

    // Copy All copies what Save Log writes: no leading empty line, the last
    // line ended, the no-break space kept.
    dialog.CopyAllButton()->click();
    QCOMPARE(QGuiApplication::clipboard()->text(), expected);
  }

  // The view keeps the newest line in sight during the run, also once a
  // line wider than the view (found only when painted) brings up the
  // horizontal bar; it stops while the author has scrolled up and follows
  // again once they are back at the end.
  void FollowsTheRunUntilScrolledUp() {
    std::atomic<int> stage{0};
    std::atomic<bool> released{false};
    TestRunJob job = [&](CTestResults& results, TestLogSink* sink, RunStop stop, TestRunNotes&) {
      results.Reset(sink);
      for (int part = 0; part < 4; ++part) {
        while (stage < part && !stop.Requested()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        for (int i = 0; i < 100; ++i)
          results.AddLine(QStringLiteral("part %1 line %2, a line of some length").arg(part).arg(i).toStdU16String());
        // Fewer characters than the others but many tab stops: wider than the
        // view, which only painting finds out.
        if (part == 0) results.AddLine((QString(20, u'\t') + u'x').toStdU16String());
      }
      while (!released && !stop.Requested()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
      results.NotifyComplete();
    };
    CTestResults results;
    CTestDlg dialog(nullptr, choosers, messages, results, kPath, QString(), job);
    dialog.resize(500, 300);
    dialog.show();
    CLogView* view = dialog.LogView();
    QScrollBar* bar = view->verticalScrollBar();
    const auto last_line = [view] { return view->LineText(view->LineCount() - 1); };
    QTRY_COMPARE_WITH_TIMEOUT(last_line(), QString(20, u'\t') + u'x', 10000);
    view->viewport()->repaint();
    QVERIFY(view->horizontalScrollBar()->isVisible());
    QCOMPARE(bar->value(), bar->maximum());

    stage = 1;
    QTRY_COMPARE_WITH_TIMEOUT(last_line(), QStringLiteral("part 1 line 99, a line of some length"), 10000);
    QTRY_COMPARE(bar->value(), bar->maximum());

    QTest::keyClick(view, Qt::Key_Home, Qt::ControlModifier);  // the author goes up
    stage = 2;
    QTRY_COMPARE_WITH_TIMEOUT(last_line(), QStringLiteral("part 2 line 99, a line of some length"), 10000);
    QTest::qWait(2 * CTestDlg::kFlushIntervalMs);
    QCOMPARE(bar->value(), 0);

    QTest::keyClick(view, Qt::Key_End, Qt::ControlModifier);  // and back to the end
    stage = 3;
    QTRY_COMPARE_WITH_TIMEOUT(last_line(), QStringLiteral("part 3 line 99, a line of some length"), 10000);
    QTRY_COMPARE(bar->value(), bar->maximum());
    released = true;
    QTRY_VERIFY_WITH_TIMEOUT(dialog.IsComplete(), 10000);
  }

  // The log through the accessibility tree, as a screen reader reads it: the
  // view found by its name, its text, lines, selection and caret.
  void LogIsReadableThroughAccessibility() {
    ScriptedRun run;
    run.lines = SampleLog();
    CTestResults results;
    CTestDlg dialog(nullptr, choosers, messages, results, kPath, QString(), run.Job());
    QSignalSpy finished(&dialog, &CTestDlg::RunFinished);
    dialog.show();
    QVERIFY(finished.wait(10000));

    QAccessibleInterface* window = QAccessible::queryAccessibleInterface(&dialog);
    QAccessibleInterface* log = nullptr;
    for (int i = 0; i < window->childCount(); ++i)
      if (window->child(i)->text(QAccessible::Name) == QStringLiteral("Test log")) log = window->child(i);
    QVERIFY(log);
    QCOMPARE(log->object(), dialog.LogView());
    QVERIFY(log->state().readOnly && log->state().multiLine);
    QAccessibleTextInterface* text = log->textInterface();
    QVERIFY(text);
    CLogView* view = dialog.LogView();
    QCOMPARE(text->characterCount(), int(view->TextLength()));
    QCOMPARE(text->text(0, text->characterCount()), view->toPlainText());

    const int results_at = int(view->toPlainText().indexOf(QStringLiteral("[Results]")));
    int start = -1;
    int end = -1;
    QCOMPARE(text->textAtOffset(results_at + 3, QAccessible::LineBoundary, &start, &end), QStringLiteral("[Results]\n"));
    QCOMPARE(start, results_at);
    QCOMPARE(text->textAfterOffset(results_at, QAccessible::LineBoundary, &start, &end),
             QStringLiteral("Files Deleted\t: 1\n"));
    QCOMPARE(text->textBeforeOffset(0, QAccessible::LineBoundary, &start, &end), QString());
    const int error_at = int(view->toPlainText().indexOf(QStringLiteral("\tError")) + 1);
    const QString error_style = text->attributes(error_at, &start, &end);
    QVERIFY2(error_style.contains(QStringLiteral("bold")) && error_style.contains(QStringLiteral("color")),
             qPrintable(error_style));
    QVERIFY(start <= error_at && error_at < end);

    // The caret and the selection are the view's, both ways.
    QCOMPARE(text->cursorPosition(), 0);
    QCOMPARE(text->selectionCount(), 0);
    text->setCursorPosition(results_at);
    QCOMPARE(view->CursorPosition(), results_at);
    QTest::keyClick(view, Qt::Key_End, Qt::ShiftModifier);
    QCOMPARE(text->selectionCount(), 1);
    text->selection(0, &start, &end);
    QCOMPARE(text->text(start, end), QStringLiteral("[Results]"));
    text->setSelection(0, 1, 8);
    QCOMPARE(view->SelectedText(), QStringLiteral("Testing"));
    QVERIFY(text->characterRect(results_at).isValid());
  }

  // Ctrl+F opens the Find bar; Enter and F3 find the next occurrence, without
  // regard to case and round the end, Shift+Enter the one before; a text that
  // is not there is said so; Escape closes the bar and not the dialog.
  void FindsInTheLog() {
    ScriptedRun run;
    run.lines = SampleLog();
    CTestResults results;
    CTestDlg dialog(nullptr, choosers, messages, results, kPath, QString(), run.Job());
    QSignalSpy finished(&dialog, &CTestDlg::RunFinished);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowActive(&dialog));
    QVERIFY(finished.wait(10000));
    CLogFindBar* bar = dialog.FindBar();
    QVERIFY(!bar->isVisible());
    QTest::keyClick(&dialog, Qt::Key_F, Qt::ControlModifier);
    QVERIFY(bar->isVisible());
    QCOMPARE(QApplication::focusWidget(), bar->FindEdit());

    const QString text = dialog.LogView()->toPlainText();
    const int first = int(text.indexOf("Deleted "));
    const int second = int(text.indexOf("Deleted ", first + 1));
    const int third = int(text.indexOf("Deleted ", second + 1));
    QVERIFY(third > second);
    QCOMPARE(text.indexOf("Deleted ", third + 1), -1);
    const auto selected = [&] { return dialog.LogView()->SelectionStart(); };
    QTest::keyClicks(bar->FindEdit(), "deLETED ");
    QTest::keyClick(bar->FindEdit(), Qt::Key_Return);
    QCOMPARE(selected(), first);
    QCOMPARE(dialog.LogView()->SelectedText(), QString("Deleted "));
    QTest::keyClick(bar->FindEdit(), Qt::Key_F3);
    QCOMPARE(selected(), second);
    QTest::keyClick(bar->FindEdit(), Qt::Key_Return, Qt::ShiftModifier);
    QCOMPARE(selected(), first);
    QTest::keyClick(bar->FindEdit(), Qt::Key_Return, Qt::ShiftModifier);
    QCOMPARE(selected(), third);  // round the start
    QVERIFY(!bar->Note()->text().isEmpty());
    dialog.FindBar()->findChild<QPushButton*>("findNextButton")->click();
    QCOMPARE(selected(), first);  // round the end

    bar->FindEdit()->setText("no such words");
    QTest::keyClick(bar->FindEdit(), Qt::Key_Return);
    QCOMPARE(bar->Note()->text(), QString("\"no such words\" not found"));
    QCOMPARE(selected(), first);
    QTest::keyClick(bar->FindEdit(), Qt::Key_Escape);
    QVERIFY(!bar->isVisible());
    QVERIFY(dialog.isVisible());
  }

  // The colons of the totals line up whatever the font, and lines that begin
  // with a tab keep an indent short of them.
  void AlignsTheTotals_data() {
    QTest::addColumn<QFont>("font");
    QTest::newRow("sans") << QFont("DejaVu Sans", 9);
    QTest::newRow("mono") << QFont("DejaVu Sans Mono", 12);
    QTest::newRow("serif large") << QFont("DejaVu Serif", 21);
    QFont condensed("DejaVu Sans", 7);
    condensed.setStretch(QFont::Condensed);
    QTest::newRow("small") << condensed;
  }
  void AlignsTheTotals() {
    QFETCH(QFont, font);
    ScriptedRun run;
    run.lines = SampleLog();
    CTestResults results;
    CTestDlg dialog(nullptr, choosers, messages, results, kPath, QString(), run.Job());
    QSignalSpy finished(&dialog, &CTestDlg::RunFinished);
    dialog.show();
    QVERIFY(finished.wait(10000));
    dialog.LogView()->setFont(font);

    CLogView* view = dialog.LogView();
    QList<qreal> colons;
    qreal item_indent = -1;
    for (qsizetype i = 0; i < view->LineCount(); ++i) {
      const QString line = view->LineText(i);
      const std::unique_ptr<QTextLayout> layout = view->LayoutLine(i);  // as painted
      const QTextLine laid = layout->lineAt(0);
      if (IsTotalsLine(line)) colons << laid.cursorToX(int(line.indexOf(u'\t')) + 1);
      if (line.startsWith("\tDeleted File") && item_indent < 0) item_indent = laid.cursorToX(1);
    }
    QCOMPARE(colons.size(), 5);
    for (qreal x : colons) QCOMPARE(x, colons.first());
    QVERIFY(item_indent > 0);
    QVERIFY(item_indent < colons.first());
    QVERIFY(!IsTotalsLine("\tDeleted File: C:\\x\t: y"));
  }

  void LongPrefixDoesNotWidenTheDialog() {
    CTestResults results;
    const QString label = QStringLiteral("Wine prefix: /") + QString(3000, u'x');
    CTestDlg dialog(nullptr, choosers, messages, results, kPath, label, {});
    QVERIFY(dialog.minimumSizeHint().width() < 1000);
    QCOMPARE(dialog.WorldLabel()->toolTip(), label);
  }
};

}  // namespace kestrel

QTEST_MAIN(kestrel::TestTestDlg)
#include "test_run_dialog.moc"
