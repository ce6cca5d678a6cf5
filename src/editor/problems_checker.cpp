#include "editor/problems_checker.h"

#include <utility>

#include "document/actions_list.h"

namespace kestrel {

CProblemsChecker::CProblemsChecker(QObject* parent) : QObject(parent) {}

// work_ waits for the check under way; a result it posts before it ends is a
// queued call to this object, which Qt drops with it.
CProblemsChecker::~CProblemsChecker() = default;

void CProblemsChecker::Check(PluginDocument document, std::unique_ptr<CGroupedList> list,
                             std::filesystem::path opened) {
  State state{++asked_, std::move(document), std::move(list), std::move(opened)};
  if (checking_) {
    // A state still waiting is dropped unchecked.
    waiting_ = std::move(state);
    return;
  }
  Start(std::move(state));
}

void CProblemsChecker::Start(State state) {
  checking_ = true;
  work_.Start([this, state = std::move(state)](std::stop_token) {
    std::vector<DocumentProblem> problems = CheckState(state.document, *state.list, state.opened);
    PostTo(this, [this, number = state.number, p = std::move(problems)]() mutable { Deliver(number, std::move(p)); });
  });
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

void CProblemsChecker::Forget() {
  answered_ = asked_;
  waiting_.reset();
}

void CProblemsChecker::Deliver(uint64_t number, std::vector<DocumentProblem> problems) {
  checking_ = false;
  if (waiting_) {
    State next = std::move(*waiting_);
    waiting_.reset();
    Start(std::move(next));
  }
  // An older state's answer while a newer one is on its way, or one forgotten.
  if (number != asked_ || answered_ == asked_) return;
  answered_ = asked_;
  emit Checked(std::move(problems));
}

}  // namespace kestrel
