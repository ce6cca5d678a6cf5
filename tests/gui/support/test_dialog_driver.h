#pragma once
// Takes over the test dialog that a command opens modally: waits until its run
// is complete, keeps what it showed, and closes it. Watches for as long as it
// lives.

#include <QApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTextDocument>
#include <QTimer>
#include <memory>

#include "testdialog/log_styling.h"
#include "testdialog/log_view.h"
#include "testdialog/run_dialog.h"

namespace kestrel::testing {

class TestDialogDriver {
 public:
  TestDialogDriver() {
    timer_.setInterval(10);
    QObject::connect(&timer_, &QTimer::timeout, [this] { Poll(); });
    timer_.start();
  }

  int dialogs = 0;                          // dialogs handled so far
  QString text;                             // the last one's log, as plain text
  std::unique_ptr<QTextDocument> document;  // and with its formats
  QString world;                            // the label below its log
  QString world_problems;                   // the problems below that, when shown

 private:
  void Poll() {
    auto* dialog = qobject_cast<CTestDlg*>(QApplication::activeModalWidget());
    if (dialog == nullptr || !dialog->IsComplete()) return;
    ++dialogs;
    const CLogView* log = dialog->LogView();
    text = log->toPlainText();
    // The text with the formats the view shows it in.
    document = std::make_unique<QTextDocument>();
    document->setPlainText(text);
    ApplyLogStyle(*document, log->ShownStyle(), log->ErrorColor());
    world = dialog->WorldLabel()->text();
    world_problems = dialog->WorldProblemsView()->isVisible() ? dialog->WorldProblemsView()->toPlainText() : QString();
    dialog->accept();
  }

  QTimer timer_;
};

}  // namespace kestrel::testing
