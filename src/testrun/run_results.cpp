/*
 * Holds the test log of one run and forwards each added line to an optional sink. Reset picks for
 * the run whether lines are stored here or handed to the sink as text, and AddLine follows that
 * choice. Each line gets the next index, and the sink hears of it after any text has reached it.
 * The mutex guards only the stored lines, for CopyLine from another thread.
 */
#include "testrun/run_results.h"

#include <utility>

namespace kestrel {

void CTestResults::Reset(TestLogSink* sink) {
  total_bytes = 0;
  files_deleted = 0;
  folders_deleted = 0;
  registry_values_deleted = 0;
  registry_keys_deleted = 0;
  // The totals are reset outside the lock; only the line vector is shared with CopyLine.
  std::lock_guard<std::mutex> lock(lines_mutex_);
  // Keep the capacity: the next run of the same plug-in needs about as much.
  lines_.clear();
  added_ = 0;
  sink_ = sink;
  // Lines are stored when there is no sink or the sink does not take text; otherwise only the
  // count grows.
  keep_lines_ = !sink || !sink->TakesLineText();
}

void CTestResults::AddLine(std::u16string line) {
  // The index is taken before storing, so the first line of a run is index 0.
  const size_t index = added_++;
  if (!keep_lines_) {
    sink_->LineText(index, line);
  } else {
    std::lock_guard<std::mutex> lock(lines_mutex_);
    lines_.push_back(std::move(line));
  }
  if (sink_) sink_->Notify(TestLogEvent::kLine, index);
}

void CTestResults::AddLine(std::u16string_view line) {
  // When lines are kept the view is copied into a stored string; otherwise the sink reads the view
  // directly during the call.
  if (keep_lines_) return AddLine(std::u16string(line));
  const size_t index = added_++;
  sink_->LineText(index, line);
  sink_->Notify(TestLogEvent::kLine, index);
}

std::u16string CTestResults::CopyLine(size_t index) const {
  std::lock_guard<std::mutex> lock(lines_mutex_);
  // The index must name a stored line; with a sink that takes text none are stored.
  return lines_[index];
}

void CTestResults::NotifyComplete() {
  if (sink_) sink_->Notify(TestLogEvent::kComplete, 0);
}

}  // namespace kestrel
