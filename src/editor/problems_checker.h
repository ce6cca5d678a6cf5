#pragma once
// Runs the checker on the document away from the window's thread: a large
// plug-in takes the checker far longer than the window takes to show it, and
// typing must not wait for it. Only the newest state asked for is checked and
// reported; a state still waiting when a newer one comes is dropped unchecked.

#include <QObject>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <vector>

#include "controls/background_work.h"

#include "document/grouped_list.h"
#include "document/plugin_document.h"
#include "lint/document_lint.h"

namespace kestrel {

// The problems of a document: those of the file it was opened from while
// `opened` names it, else those of the file a save would write now.
std::vector<DocumentProblem> CheckState(const PluginDocument& document, const CGroupedList& list,
                                        const std::filesystem::path& opened);

class CProblemsChecker : public QObject {
  Q_OBJECT

 public:
  explicit CProblemsChecker(QObject* parent = nullptr);
  // Waits for a check under way to end; its result is not reported.
  ~CProblemsChecker() override;

  // Checks this state of the document; the copies are the checker's own.
  // With `opened`, the document is the file there as read and not changed
  // since: the file is checked as the command-line checker checks it.
  void Check(PluginDocument document, std::unique_ptr<CGroupedList> list, std::filesystem::path opened = {});
  // Results of every state asked for so far are dropped: the document they
  // were about is gone (a problem list found in one was shown at once).
  void Forget();
  // A state was asked for whose result has not been reported or dropped.
  bool Pending() const { return asked_ != answered_; }

 signals:
  // The problems of the newest state asked for.
  void Checked(std::vector<DocumentProblem> problems);

 private:
  struct State {
    uint64_t number = 0;
    PluginDocument document;
    std::unique_ptr<CGroupedList> list;
    std::filesystem::path opened;
  };
  void Start(State state);
  void Deliver(uint64_t number, std::vector<DocumentProblem> problems);

  // All on the window's thread: the check under way has its own copy.
  uint64_t asked_ = 0;
  uint64_t answered_ = 0;
  bool checking_ = false;
  std::optional<State> waiting_;  // the newest state asked for while checking
  // Last: the check under way ends before the rest goes.
  BackgroundWork work_;
};

}  // namespace kestrel
