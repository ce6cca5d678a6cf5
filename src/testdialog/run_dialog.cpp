#include "testdialog/run_dialog.h"

#include <QClipboard>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSaveFile>
#include <QScrollBar>
#include <QShortcut>
#include <QVBoxLayout>
#include <algorithm>
#include <exception>
#include <new>
#include <utility>

#include "controls/alt_keys.h"
#include "controls/dialog_units.h"
#include "controls/path_choosers.h"
#include "platform/message_sink.h"
#include "testdialog/log_compare_pane.h"
#include "testdialog/log_find_bar.h"
#include "testdialog/log_relay.h"
#include "testdialog/log_styling.h"
#include "testdialog/log_view.h"
#include "testdialog/totals_tabs.h"
#include "testrun/run_driver.h"

namespace kestrel {

namespace {

bool IsItemLine(const QString& line) { return line.startsWith(QLatin1String("\tDeleted")); }

}  // namespace

CTestDlg::CTestDlg(QWidget* parent, PathChoosers& choosers, MessageSink& messages, CTestResults& results,
                   QString plugin_path, QString world_label, TestRunJob job)
    : QDialog(parent),
      choosers_(choosers),
      messages_(messages),
      results_(results),
      plugin_path_(std::move(plugin_path)),
      job_(std::move(job)),
      key_phrases_(LogKeyPhrases(plugin_path_)) {
  setWindowTitle(QStringLiteral("Test"));

  log_ = new CLogView(this);
  log_->setObjectName(QStringLiteral("log"));
  log_->setAccessibleName(QStringLiteral("Test log"));
  // A read-only view keeps the base and text colours of an editable field:
  // the log is for reading, not greyed out.
  QPalette field = log_->palette();
  for (auto group : {QPalette::Active, QPalette::Inactive}) {
    field.setColor(group, QPalette::Base, palette().color(QPalette::Active, QPalette::Base));
    field.setColor(group, QPalette::Text, palette().color(QPalette::Active, QPalette::Text));
  }
  log_->setPalette(field);
  // The totals' tab stops follow the view's font.
  log_->installEventFilter(this);
  // The view follows the run until the author scrolls away from its end, and
  // again once they scroll back to it. A range that grows (more lines, or a
  // horizontal bar taking a line's height) is followed too.
  QScrollBar* down = log_->verticalScrollBar();
  connect(down, &QScrollBar::valueChanged, this, [this, down](int value) {
    if (!complete_) following_ = value >= down->maximum();
  });
  connect(down, &QScrollBar::rangeChanged, this, [this] { FollowRun(); });
  find_bar_ = new CLogFindBar(log_, this);

  world_label_ = new QLabel(world_label, this);
  world_label_->setObjectName(QStringLiteral("world"));
  world_label_->setTextFormat(Qt::PlainText);
  world_label_->setToolTip(world_label);
  // One line, however long the prefix's path: the label never widens the dialog.
  world_label_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);

  // As many problems as loading found, scrolled within a few lines' height so
  // that they never crowd out the log.
  world_problems_ = new QPlainTextEdit(this);
  world_problems_->setObjectName(QStringLiteral("worldProblems"));
  world_problems_->setReadOnly(true);
  world_problems_->setUndoRedoEnabled(false);
  world_problems_->setLineWrapMode(QPlainTextEdit::NoWrap);
  world_problems_->setMaximumHeight(QFontMetrics(world_problems_->font()).lineSpacing() * 5 +
                                    2 * world_problems_->frameWidth() + 8);
  world_problems_->hide();

  busy_ = new QProgressBar(this);
  busy_->setRange(0, 0);
  busy_->setTextVisible(false);
  busy_->setMaximumWidth(DialogUnitsX(this, 60));
  busy_->hide();
  progress_label_ = new QLabel(this);
  progress_label_->setObjectName(QStringLiteral("progress"));

  auto button = [this](const char* text, const char* name) {
    auto* made = new QPushButton(QString::fromLatin1(text), this);
    made->setObjectName(QString::fromLatin1(name));
    made->setAutoDefault(false);
    return made;
  };
  find_button_ = button("&Find...", "findButton");
  copy_button_ = button("&Copy All", "copyAllButton");
  save_button_ = button("&Save Log...", "saveLogButton");
  stop_button_ = button("S&top", "stopButton");
  ok_button_ = button("&OK", "okButton");
  find_button_->setToolTip(QStringLiteral("Finds a text in the log (Ctrl+F, F3)"));
  copy_button_->setToolTip(QStringLiteral("Copies the whole log, as Save Log writes it"));
  save_button_->setToolTip(QStringLiteral("Saves the log as a text file (Ctrl+S)"));
  stop_button_->setToolTip(QStringLiteral("Stops the run; the log shows what was found so far"));
  ok_button_->setToolTip(QStringLiteral("Closes the test"));
  stop_button_->setEnabled(false);
  // The whole log is copied or saved once the run has ended.
  copy_button_->setEnabled(false);
  save_button_->setEnabled(false);
  const int button_width = DialogUnitsX(this, 68);
  stop_button_->setMinimumWidth(button_width);
  ok_button_->setMinimumWidth(button_width);
  connect(find_button_, &QPushButton::clicked, find_bar_, &CLogFindBar::Open);
  connect(copy_button_, &QPushButton::clicked, this, &CTestDlg::CopyAll);
  connect(save_button_, &QPushButton::clicked, this, &CTestDlg::SaveLog);
  connect(stop_button_, &QPushButton::clicked, this, &CTestDlg::OnStop);
  connect(ok_button_, &QPushButton::clicked, this, &QDialog::reject);

  auto shortcut = [this](QKeySequence::StandardKey key, auto handler) {
    connect(new QShortcut(key, this), &QShortcut::activated, this, handler);
  };
  shortcut(QKeySequence::Save, [this] { save_button_->click(); });
  shortcut(QKeySequence::Find, [this] { find_bar_->Open(); });
  shortcut(QKeySequence::FindNext,
           [this] { find_bar_->isVisible() ? void(find_bar_->FindNext()) : find_bar_->Open(); });
  shortcut(QKeySequence::FindPrevious,
           [this] { find_bar_->isVisible() ? void(find_bar_->FindPrevious()) : find_bar_->Open(); });

  const QFileInfo plugin(plugin_path_);
  compare_ = new CLogComparePane(this, choosers_, messages_, [this] { return LogFileText(); },
                                 plugin.isAbsolute() ? plugin.absolutePath() : QString());

  auto* buttons = new QHBoxLayout;
  buttons->addWidget(busy_);
  buttons->addWidget(progress_label_, 1);
  for (QPushButton* each : {find_button_, copy_button_, save_button_, stop_button_, ok_button_})
    buttons->addWidget(each);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(5, 10, 5, 8);
  layout->addWidget(log_, 1);
  layout->addWidget(find_bar_);
  layout->addWidget(compare_);
  layout->addWidget(world_label_);
  layout->addWidget(world_problems_);
  layout->addLayout(buttons);
  resize(DialogUnitsX(this, 478), DialogUnitsY(this, 310));
  KeepAltKeysOutOfFields(this);

  relay_ = new TestLogRelay(results_, this);
  connect(relay_, &TestLogRelay::LinesArrived, this, &CTestDlg::OnLinesArrived, Qt::QueuedConnection);
  connect(relay_, &TestLogRelay::Completed, this, &CTestDlg::OnCompleted, Qt::QueuedConnection);
  connect(relay_, &TestLogRelay::WorldProblemsFound, this, &CTestDlg::OnWorldProblems, Qt::QueuedConnection);

  start_timer_.setSingleShot(true);
  start_timer_.setInterval(kStartDelayMs);
  connect(&start_timer_, &QTimer::timeout, this, &CTestDlg::OnTimer);
  flush_timer_.setSingleShot(true);
  flush_timer_.setInterval(kFlushIntervalMs);
  connect(&flush_timer_, &QTimer::timeout, this, &CTestDlg::FlushPending);
  // A zero timer takes its turn among the window's other timers; a posted
  // call would come back before them, slice after slice.
  take_timer_.setSingleShot(true);
  take_timer_.setInterval(0);
  connect(&take_timer_, &QTimer::timeout, this, &CTestDlg::TakeLines);
}

CTestDlg::~CTestDlg() { StopAndWait(); }

void CTestDlg::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // One run per dialog, however often it is shown.
  if (!started_) {
    started_ = true;
    start_timer_.start();
  }
}

void CTestDlg::OnTimer() {
  if (work_.Started() || !job_) return;
  items_found_ = 0;
  busy_->show();
  stop_button_->setEnabled(true);
  ShowProgress();
  // The lines of an earlier run go now, so that a job failing before it
  // resets the log never ends another run's.
  results_.Reset(relay_);
  work_.Start([this](std::stop_token stop) { RunJob(std::move(stop)); });
}

namespace {

// One line, whatever the exception's text holds.
std::u16string Describe(std::exception_ptr failure) {
  std::u16string text;
  try {
    std::rethrow_exception(failure);
  } catch (const std::bad_alloc&) {
    text = u"not enough memory";
  } catch (const std::exception& e) {
    text = QString::fromUtf8(e.what()).toStdU16String();
  } catch (...) {
    text = u"unknown error";
  }
  for (char16_t& c : text)
    if (c < u' ' || c == u'\x7F') c = u' ';
  return text;
}

}  // namespace

// On the worker thread. Whatever the job throws is caught here: an exception
// leaving a thread ends the whole program, and with it the author's unsaved
// work in the main window.
void CTestDlg::RunJob(std::stop_token stop) {
  try {
    job_(results_, relay_, RunStop(std::move(stop)), *relay_);
    return;
  } catch (...) {
    if (relay_->CompletionSent()) return;  // the log is complete already
    try {
      EndFailedRun(results_, plugin_path_.toStdU16String(), Describe(std::current_exception()));
      return;
    } catch (...) {
    }
  }
  // Not even the closing lines could be added: end with what there is, so the
  // dialog does not wait forever.
  if (!relay_->CompletionSent()) relay_->Notify(TestLogEvent::kComplete, 0);
}

void CTestDlg::OnWorldProblems(const QString& lines) {
  QString text = lines;
  while (text.endsWith(u'\n')) text.chop(1);
  if (text.isEmpty()) return;
  world_problems_->appendPlainText(text);
  world_problems_->show();
}

void CTestDlg::OnLinesArrived(const QStringList& lines) {
  taking_ = true;
  if (next_arrived_ == arrived_.size()) {
    arrived_ = lines;
    next_arrived_ = 0;
  } else {
    arrived_ += lines;
  }
  TakeLines();
}

void CTestDlg::TakeLines() {
  // A slice at a time, so a backlog of lines never keeps the window from
  // painting or from hearing "Stop".
  qsizetype budget = static_cast<qsizetype>(kLinesPerSlice);
  QElapsedTimer slice;
  slice.start();
  bool behind = false;
  for (;;) {
    if (next_arrived_ == arrived_.size()) {
      // What waits in the relay comes after everything taken so far; once
      // nothing waits, the next line arrives over the signal again.
      arrived_.clear();
      next_arrived_ = 0;
      if (taking_ || run_ended_) arrived_ = relay_->TakeWaiting();
      taking_ = !arrived_.isEmpty();
      if (arrived_.isEmpty()) break;
    }
    if (budget == 0 || slice.hasExpired(kSliceBudgetMs)) {
      behind = true;
      break;
    }
    const qsizetype stop = std::min(arrived_.size(), next_arrived_ + std::min<qsizetype>(budget, 256));
    budget -= stop - next_arrived_;
    for (; next_arrived_ < stop; ++next_arrived_) AddLineToView(arrived_[next_arrived_]);
  }
  // Behind the run, what was taken shows now; a trickle of lines is
  // gathered for a moment first.
  if (behind || pending_lines_ >= static_cast<qsizetype>(kLinesPerSlice)) {
    FlushPending();
  } else if (!flush_timer_.isActive() && pending_lines_ > 0) {
    flush_timer_.start();
  }
  if (behind) {
    if (!take_timer_.isActive()) take_timer_.start();
    return;
  }
  if (run_ended_ && !complete_) FinishRun();
}

void CTestDlg::OnCompleted() {
  run_ended_ = true;
  TakeLines();
}

void CTestDlg::AddLineToView(const QString& line) {
  ++next_line_;
  if (IsItemLine(line)) ++items_found_;
  ++pending_lines_;
  // A line break inside a log line starts a line of the view, as a text
  // document breaks lines; a no-break space reads and is found as a space.
  qsizetype from = 0;
  for (qsizetype i = 0; i <= line.size(); ++i) {
    const QChar c = i < line.size() ? line[i] : QChar(u'\n');
    if (c != u'\n' && c != u'\r' && c != QChar::ParagraphSeparator && c != QChar::LineSeparator &&
        c != QChar(0xFDD0) && c != QChar(0xFDD1))
      continue;
    QString part = line.sliced(from, i - from);
    part.replace(QChar::Nbsp, u' ');
    pending_.push_back(std::move(part));
    if (c == u'\r' && i + 1 < line.size() && line[i + 1] == u'\n') ++i;
    from = i + 1;
  }
}

void CTestDlg::FlushPending() {
  if (pending_lines_ == 0) return;
  // The styling is worked out as lines arrive and shown when the run is
  // complete. No phrase spans lines, so the new lines are styled alone.
  const qsizetype offset = log_->TextLength();
  std::vector<LogStyleRun> runs = ComputeLogStyle(u'\n' + pending_.join(u'\n'), key_phrases_);
  for (LogStyleRun& run : runs) run.start += static_cast<int>(offset);
  log_->AppendLines(pending_, runs);
  pending_.clear();
  pending_lines_ = 0;
  FollowRun();
  ShowProgress();
}

void CTestDlg::FollowRun() {
  if (!following_ || complete_) return;
  QScrollBar* bar = log_->verticalScrollBar();
  const QSignalBlocker quiet(bar);
  bar->setValue(bar->maximum());
  log_->viewport()->update();
}

void CTestDlg::ShowProgress() {
  const QString found = (items_found_ == 1 ? tr("%1 item found") : tr("%1 items found"))
                            .arg(QLocale().toString(items_found_));
  if (work_.Started() && work_.StopRequested()) {
    progress_label_->setText(tr("Stopping... ") + found);
  } else if (work_.Started()) {
    progress_label_->setText(tr("Testing... ") + found);
  } else {
    progress_label_->setText(found);
  }
}

void CTestDlg::FinishRun() {
  flush_timer_.stop();
  take_timer_.stop();
  FlushPending();
  work_.Wait();
  busy_->hide();
  stop_button_->setEnabled(false);
  ShowProgress();

  AlignTotals(*log_);
  log_->ShowStyle(ErrorColorFor(log_->palette().color(QPalette::Text)));
  copy_button_->setEnabled(true);
  save_button_->setEnabled(true);
  compare_->SetRunComplete(true);

  log_->SetSelection(0, 0);
  log_->verticalScrollBar()->setValue(0);
  log_->horizontalScrollBar()->setValue(0);
  log_->setFocus();
  complete_ = true;
  emit RunFinished();
}

void CTestDlg::OnStop() {
  if (!work_.Started()) return;
  work_.RequestStop();
  stop_button_->setEnabled(false);
  ShowProgress();
}

void CTestDlg::StopAndWait() {
  start_timer_.stop();
  work_.Stop();
}

void CTestDlg::SetNote(const QStringList& lines) {
  if (lines.isEmpty()) return;
  note_ = lines;
  note_.push_back(QString());
  log_->AppendLines(note_, {});
}

QString CTestDlg::SavedLogText() const {
  QString text;
  for (const QString& line : note_) text += line + QStringLiteral("\r\n");
  return text + LogFileText();
}

QString CTestDlg::LogFileText() const {
  // The run's lines are read once it has ended; until then it adds to them.
  if (work_.Started()) return QString();
  QString text;
  for (size_t i = 0; i < next_line_; ++i) {
    text += QString::fromStdU16String(results_.GetAt(i));
    text += QStringLiteral("\r\n");
  }
  return text;
}

bool CTestDlg::SaveLog() {
  const QFileInfo plugin(plugin_path_);
  FileDialogRequest request;
  request.title = QStringLiteral("Save Log");
  request.filter = QStringLiteral("Text Files (*.txt *.log);;All Files (*)");
  request.default_suffix = QStringLiteral("txt");
  if (plugin.isAbsolute() && plugin.absoluteDir().exists()) request.folder = plugin.absolutePath();
  request.file_name = plugin.completeBaseName().isEmpty() ? QStringLiteral("Test log")
                                                          : plugin.completeBaseName() + QStringLiteral(" test log");
  const std::optional<QString> chosen = choosers_.ChooseSaveFile(this, request);
  if (!chosen) return false;
  // Written whole or not at all: an old file of that name stays until the new one is complete.
  QSaveFile file(*chosen);
  if (file.open(QIODevice::WriteOnly)) {
    file.write(SavedLogText().toUtf8());
    if (file.commit()) return true;
  }
  messages_.Warning(
      QStringLiteral("The log could not be saved to %1: %2").arg(*chosen, file.errorString()).toStdU16String());
  return false;
}

void CTestDlg::CopyAll() { QGuiApplication::clipboard()->setText(SavedLogText()); }

bool CTestDlg::eventFilter(QObject* watched, QEvent* event) {
  if (watched == log_ && event->type() == QEvent::FontChange && complete_) AlignTotals(*log_);
  return QDialog::eventFilter(watched, event);
}

void CTestDlg::done(int result) {
  StopAndWait();
  QDialog::done(result);
}

}  // namespace kestrel
