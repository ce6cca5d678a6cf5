#include "editor/problems_checker.h"

#include <QMetaObject>
#include <utility>

#include "document/actions_list.h"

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

void CProblemsChecker::Check(PluginDocument document, std::unique_ptr<CGroupedList> list,
                             std::filesystem::path opened) {
  State state{++asked_, std::move(document), std::move(list), std::move(opened)};
  {
    std::lock_guard lock(mutex_);
    // The state replaced is destroyed here, on the window's thread; cheap
    // next to a check.
    waiting_ = std::move(state);
  }
  wake_.notify_one();
}

std::vector<DocumentProblem> CheckState(const PluginDocument& document, const CGroupedList& list,
                                        const std::filesystem::path& opened) {
  const PluginModel model = ModelOf(document, list);
  if (!opened.empty()) {
    // A file gone since it was opened leaves the document to be checked.
    if (std::optional<std::vector<DocumentProblem>> problems = LintOpenedFile(opened, model))
      return std::move(*problems);
  }
  return LintDocument(model);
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
    std::vector<DocumentProblem> problems = CheckState(state.document, *state.list, state.opened);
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
