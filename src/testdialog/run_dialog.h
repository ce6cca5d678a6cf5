#pragma once
// The window in which a test run happens and its log is shown. Shortly after
// it opens it starts the run on a worker thread; lines appear as the run finds
// them, a busy indicator counts the items found, "Stop" ends the run early,
// and when the run is complete the log is styled and shown from its top. A
// label below the log says which Wine prefix was tested, and the problems met
// reading it follow below. A run that fails part-way ends as a stopped one
// does, with an error line, the closing ruler and the totals. The log can be
// searched (Find, Ctrl+F), copied whole (Copy All) and saved as a text file
// (Save Log, Ctrl+S), and compared with an earlier run (CLogComparePane).

#include <QDialog>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <functional>

#include "controls/background_work.h"
#include "testdialog/run_notes.h"
#include "testrun/run_results.h"
#include "testrun/run_stop.h"

class QLabel;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;

namespace kestrel {

class CLogComparePane;
class CLogFindBar;
class CLogView;
class MessageSink;
class PathChoosers;
class TestLogRelay;

// The test run as the dialog starts it, on its worker thread: it resets
// `results` with `sink`, adds every line and ends with NotifyComplete, and
// stops early once `stop` says so. What it finds wrong with the world it
// loads goes to `notes`. When it throws, the dialog ends the log for it.
using TestRunJob = std::function<void(CTestResults& results, TestLogSink* sink, RunStop stop, TestRunNotes& notes)>;

class CTestDlg : public QDialog {
  Q_OBJECT

 public:
  // `results` belongs to the caller and outlives the dialog; `plugin_path` is
  // the tested file as the log's first line names it; `world_label` says which
  // Wine prefix the job tests. Save Log asks `choosers` for the file and tells
  // `messages` when it cannot be written.
  CTestDlg(QWidget* parent, PathChoosers& choosers, MessageSink& messages, CTestResults& results, QString plugin_path,
           QString world_label, TestRunJob job);
  ~CTestDlg() override;

  // Closing ends a run first (its log is completed as for Stop).
  void done(int result) override;

  bool IsRunning() const { return work_.Started(); }
  // The run has ended and its log is styled.
  bool IsComplete() const { return complete_; }
  CLogView* LogView() const { return log_; }
  QPushButton* StopButton() const { return stop_button_; }
  QPushButton* OkButton() const { return ok_button_; }
  QLabel* WorldLabel() const { return world_label_; }
  // The problems met loading the world; hidden while there are none.
  QPlainTextEdit* WorldProblemsView() const { return world_problems_; }
  QLabel* ProgressLabel() const { return progress_label_; }
  QPushButton* SaveLogButton() const { return save_button_; }
  QPushButton* CopyAllButton() const { return copy_button_; }
  QPushButton* FindButton() const { return find_button_; }
  CLogFindBar* FindBar() const { return find_bar_; }
  // Compares the run, once complete, with a saved log or the previous run.
  CLogComparePane* ComparePane() const { return compare_; }

  // Lines that head the log, before the run's own (one per line); shown,
  // copied and saved with it. Set before the dialog is shown.
  void SetNote(const QStringList& lines);

  // The run's log as a text file holds it: every line shown, each ended by
  // CR LF, line breaks inside a line as the log holds them. Empty while the
  // run goes on (Save Log and Copy All wait for its end).
  QString LogFileText() const;
  // What Save Log writes and Copy All copies: the note, then LogFileText.
  QString SavedLogText() const;
  // Asks for a file and writes SavedLogText to it; true when written.
  bool SaveLog();
  // Puts the log on the clipboard as Save Log writes it.
  void CopyAll();

  // Milliseconds to wait after showing before the run starts.
  static constexpr int kStartDelayMs = 100;
  // How often lines that arrived are added to the view during a run.
  static constexpr int kFlushIntervalMs = 50;
  // Lines taken from the results and added to the view in one go before the
  // window gets its turn to paint and to handle input.
  static constexpr size_t kLinesPerSlice = 2000;
  // A slice also ends once it has taken this long, on a busy machine.
  static constexpr int kSliceBudgetMs = 10;

 signals:
  // The run is complete and the log styled.
  void RunFinished();

 protected:
  void showEvent(QShowEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void OnTimer();
  void OnLinesArrived(const QStringList& lines);
  void TakeLines();
  void OnCompleted();
  void OnWorldProblems(const QString& lines);
  void RunJob(std::stop_token stop);
  void AddLineToView(const QString& line);
  void OnStop();
  void FlushPending();
  void FinishRun();
  void StopAndWait();
  void ShowProgress();
  // Scrolls to the last line while the author has not scrolled away.
  void FollowRun();

  PathChoosers& choosers_;
  MessageSink& messages_;
  CTestResults& results_;
  const QString plugin_path_;
  TestRunJob job_;

  CLogView* log_ = nullptr;
  QLabel* world_label_ = nullptr;
  QPlainTextEdit* world_problems_ = nullptr;
  QProgressBar* busy_ = nullptr;
  QLabel* progress_label_ = nullptr;
  QPushButton* stop_button_ = nullptr;
  QPushButton* ok_button_ = nullptr;
  QPushButton* save_button_ = nullptr;
  QPushButton* copy_button_ = nullptr;
  QPushButton* find_button_ = nullptr;
  CLogFindBar* find_bar_ = nullptr;
  CLogComparePane* compare_ = nullptr;
  TestLogRelay* relay_ = nullptr;

  QTimer start_timer_;
  QTimer flush_timer_;
  QTimer take_timer_;  // the next slice of lines waits for its turn
  bool started_ = false;
  bool complete_ = false;
  bool run_ended_ = false;       // the end notification has arrived
  bool following_ = true;        // the view keeps the last line in sight
  QStringList arrived_;          // lines of the run received, not all in the view yet
  qsizetype next_arrived_ = 0;   // in arrived_
  bool taking_ = false;          // the relay keeps lines for the window to take
  size_t next_line_ = 0;         // lines of the run taken so far
  QStringList pending_;   // lines received but not yet in the view, as it breaks them
  qsizetype pending_lines_ = 0;  // log lines among them
  const QStringList key_phrases_;
  QStringList note_;
  qulonglong items_found_ = 0;

  // Last: the run stops before anything it reports to goes.
  BackgroundWork work_;
};

}  // namespace kestrel
