#include "editor/problems_checker.h"

#include <QMetaObject>
#include <utility>

namespace kestrel {

CProblemsChecker::CProblemsChecker(QObject* parent) : QObject(parent) {
  worker_ = std::thread([this] { Work(); });
}

CProblemsChecker::~CProblemsChecker() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
    waiting_.reset();
  }
  wake_.notify_one();
  worker_.join();
  // A result posted before the join is a queued call to this object, which
  // Qt drops with it.
}

void CProblemsChecker::Check(PluginDocument document, std::unique_ptr<CGroupedList> list) {
  State state{++asked_, std::move(document), std::move(list)};
  {
    std::lock_guard lock(mutex_);
    // The state replaced is destroyed here, on the window's thread; cheap
    // next to a check.
    waiting_ = std::move(state);
  }
  wake_.notify_one();
}

void CProblemsChecker::Forget() { answered_ = asked_; }

void CProblemsChecker::Work() {
  for (;;) {
    State state;
    {
      std::unique_lock lock(mutex_);
      wake_.wait(lock, [this] { return stopping_ || waiting_; });
      if (stopping_) return;
      state = std::move(*waiting_);
      waiting_.reset();
    }
    std::vector<DocumentProblem> problems = LintDocument(state.document, *state.list);
    const uint64_t number = state.number;
    QMetaObject::invokeMethod(
        this, [this, number, p = std::move(problems)]() mutable { Deliver(number, std::move(p)); },
        Qt::QueuedConnection);
  }
}

void CProblemsChecker::Deliver(uint64_t number, std::vector<DocumentProblem> problems) {
  // An older state's answer while a newer one is on its way, or one forgotten.
  if (number != asked_ || answered_ == asked_) return;
  answered_ = asked_;
  emit Checked(std::move(problems));
}

}  // namespace kestrel
