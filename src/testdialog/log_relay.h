#pragma once
// Carries a run's log from its worker thread to the test dialog on the
// user-interface thread, in batches of lines: the window never reads the
// results while the run adds to them, and never has one event per line
// (200,000 queued events kept the window from painting for seconds at a
// time).
//
// A line that comes while the window has taken every line before it goes at
// once, over a queued signal. Lines that come while that batch is on its way
// wait in the relay, converted to text on the run's thread; the window takes
// all that waits in one swap each time it has shown what it had, until none
// waits, and the next line goes over the signal again. A trickle of lines
// thus shows as it comes, and a fast run hands over few, large batches. The
// end of the run has its own signal, after its last line's; what still waits
// then is the window's to take.

#include <QObject>
#include <QString>
#include <QStringList>
#include <atomic>
#include <cstddef>
#include <mutex>
#include <utility>

#include "platform/text.h"
#include "testdialog/run_notes.h"
#include "testrun/run_results.h"

namespace kestrel {

class TestLogRelay : public QObject, public TestLogSink, public TestRunNotes {
  Q_OBJECT

 public:
  // `results` are those the run adds its lines to.
  explicit TestLogRelay(const CTestResults& results, QObject* parent = nullptr)
      : QObject(parent), results_(results) {}

  // Called on the run's thread, which the results' lines belong to.
  void Notify(TestLogEvent event, size_t index) override {
    if (event == TestLogEvent::kComplete) {
      completed_.store(true, std::memory_order_release);
      emit Completed();
      return;
    }
    QString line = QString::fromStdU16String(results_.GetAt(index));
    QStringList lines;
    {
      std::lock_guard lock(mutex_);
      waiting_.push_back(std::move(line));
      if (taking_) return;
      taking_ = true;
      lines.swap(waiting_);
    }
    emit LinesArrived(lines);
  }

  // Called on the run's thread.
  void WorldProblems(const Problems& problems) override {
    if (!problems.empty()) emit WorldProblemsFound(QString::fromStdU16String(FromUtf8(JoinProblems(problems))));
  }

  // Whether the run has sent its end notification.
  bool CompletionSent() const { return completed_.load(std::memory_order_acquire); }

  // Called on the receiving thread once it has shown the lines of
  // LinesArrived, and again after each batch this gives, until it gives
  // none: the next line then comes over LinesArrived. After Completed, what
  // this gives is the end of the log.
  QStringList TakeWaiting() {
    std::lock_guard lock(mutex_);
    QStringList lines;
    lines.swap(waiting_);
    taking_ = !lines.isEmpty();
    return lines;
  }

 signals:
  void LinesArrived(const QStringList& lines);
  void Completed();
  void WorldProblemsFound(const QString& lines);

 private:
  const CTestResults& results_;
  std::mutex mutex_;     // hands waiting_ over; held for a swap, never a copy
  QStringList waiting_;  // guarded by mutex_
  bool taking_ = false;  // guarded by mutex_: the window takes what waits
  std::atomic<bool> completed_{false};
};

}  // namespace kestrel
