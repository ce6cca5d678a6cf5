// The test log's view on its own: its search finds what a text document of
// the same text finds, and its selection and copy by keyboard and mouse.

#include <QApplication>
#include <QClipboard>
#include <QTextCursor>
#include <QTextDocument>
#include <QtTest>

#include "testdialog/log_view.h"

namespace kestrel {

namespace {

// "abab" holds the overlapping "aba"; "Files" tests a case-insensitive match at a line's start;
// the empty line gives a zero-length block.
const QStringList kLines = {QStringLiteral("Testing: C:\\a.cln"), QStringLiteral("\tDeleted File: C:\\x\\abab.tmp"),
                            QString(), QStringLiteral("ab"), QStringLiteral("Files Deleted\t: 2")};

}  // namespace

class TestLogView : public QObject {
  Q_OBJECT

 private slots:
  void FindsAsATextDocumentFinds_data() {
    QTest::addColumn<QString>("needle");
    QTest::newRow("in several lines") << QStringLiteral("AB");
    QTest::newRow("overlapping") << QStringLiteral("aba");
    QTest::newRow("at a line's start") << QStringLiteral("files");
    QTest::newRow("at a line's end") << QStringLiteral("cln");
    QTest::newRow("absent") << QStringLiteral("zz");
  }
  // For each start from 0 through the text's length, in both directions, Find must return the
  // position QTextDocument::find returns, or -1 where it finds nothing.
  void FindsAsATextDocumentFinds() {
    QFETCH(QString, needle);
    CLogView view(nullptr);
    view.AppendLines(kLines, {});
    QTextDocument document;
    // The document is built from the view's own plain text, so positions in the two agree.
    document.setPlainText(view.toPlainText());
    for (bool backward : {false, true}) {
      for (qsizetype from = 0; from <= view.TextLength(); ++from) {
        const QTextCursor found =
            document.find(needle, int(from), backward ? QTextDocument::FindBackward : QTextDocument::FindFlags());
        const qsizetype expected = found.isNull() ? -1 : found.selectionStart();
        QCOMPARE(view.Find(needle, from, backward), expected);
      }
    }
  }

  void SelectsAndCopies() {
    CLogView view(nullptr);
    view.AppendLines(kLines, {});
    view.resize(300, 200);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    QClipboard* clipboard = QGuiApplication::clipboard();

    // Ctrl+End, then Shift+Home, selects the last line exactly.
    QTest::keyClick(&view, Qt::Key_End, Qt::ControlModifier);
    QTest::keyClick(&view, Qt::Key_Home, Qt::ShiftModifier);
    QCOMPARE(view.SelectedText(), kLines.last());
    // Each Shift+Up extends by one line: first over "ab", then over the empty line, hence "\nab\n"
    // before the last line.
    QTest::keyClick(&view, Qt::Key_Up, Qt::ShiftModifier);
    QTest::keyClick(&view, Qt::Key_Up, Qt::ShiftModifier);
    QCOMPARE(view.SelectedText(), QStringLiteral("\nab\n") + kLines.last());
    QTest::keyClick(&view, Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(clipboard->text(), view.SelectedText());
    QTest::keyClick(&view, Qt::Key_Right);  // the selection goes
    QCOMPARE(view.SelectionStart(), view.SelectionEnd());

    // Ctrl+A selects everything, and copying it must match the whole plain text.
    QTest::keyClick(&view, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(&view, Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(clipboard->text(), view.toPlainText());
    QCOMPARE(view.SelectedText(), view.toPlainText());

    // A double click selects a word, Shift with a click extends from where it was.
    const QPoint second_line(view.viewport()->width() / 2, 4 + view.fontMetrics().height() * 3 / 2);
    QTest::mouseDClick(view.viewport(), Qt::LeftButton, {}, second_line);
    QVERIFY(!view.SelectedText().isEmpty());
    QVERIFY(kLines[0].contains(view.SelectedText()));
    // A click at the top left moves the caret to 0 and clears the word selection.
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, QPoint(2, 2));
    QCOMPARE(view.CursorPosition(), 0);
    // Shift with a click extends from 0, so the selection begins with the empty line's newline.
    QTest::mouseClick(view.viewport(), Qt::LeftButton, Qt::ShiftModifier, second_line);
    QVERIFY(view.SelectedText().startsWith(QStringLiteral("\nTesting")));
  }
};

}  // namespace kestrel

QTEST_MAIN(kestrel::TestLogView)
#include "test_log_view.moc"
