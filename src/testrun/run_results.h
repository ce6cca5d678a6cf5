#pragma once
// The test log of one run: its lines in order and the five totals that end it.
// Every line goes through AddLine, which tells the listener about it by index.
// A listener that takes each line's text as it comes (a writer to a stream)
// leaves the results keeping only the count and the totals, so a long run
// costs no memory per line.

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "platform/system_info.h"

namespace kestrel {

// What a notification says (the message's wParam).
enum class TestLogEvent : unsigned {
  kLine = 0,      // a line was added; the index says which
  kComplete = 1,  // the run is complete; index 0
};

// Receives the (event, index) pairs of a run in the order they happen. A sink
// on another thread than the run must queue them; it must not call back into
// the run.
class TestLogSink {
 public:
  virtual ~TestLogSink() = default;
  virtual void Notify(TestLogEvent event, size_t index) = 0;

  // A sink that answers true here gets each line's text through LineText,
  // just before the line's notification, and keeps or writes it itself: the
  // results then keep no lines, and GetAt/CopyLine have nothing to give.
  virtual bool TakesLineText() const { return false; }
  virtual void LineText(size_t /*index*/, std::u16string_view /*line*/) {}
};

class CTestResults {
 public:
  CTestResults() = default;
  CTestResults(const CTestResults&) = delete;
  CTestResults& operator=(const CTestResults&) = delete;
  virtual ~CTestResults() = default;

  // Zeroes the totals, drops the lines, and records who hears of new lines
  // (null: nobody). The lines are kept unless the sink takes their text.
  void Reset(TestLogSink* sink);

  // Stores the line at the next index and notifies (kLine, index).
  void AddLine(std::u16string line);
  // A line the caller keeps no longer than the call: nothing is copied when
  // the lines are not kept.
  void AddLine(std::u16string_view line);
  void AddLine(const char16_t* line) { AddLine(std::u16string_view(line)); }

  // Notifies (kComplete, 0): the run has added its last line.
  void NotifyComplete();

  // Reading back by index. These are for the run's own thread, or for any
  // thread once the run is complete. GetSize counts the lines added, kept
  // or not.
  size_t GetSize() const { return added_; }
  const std::u16string& GetAt(size_t index) const { return lines_[index]; }
  const std::u16string& operator[](size_t index) const { return lines_[index]; }
  const std::vector<std::u16string>& Lines() const { return lines_; }

  // A copy of one line, safe from another thread while the run still adds
  // lines (a listener on the user-interface thread).
  std::u16string CopyLine(size_t index) const;

  // The totals; the evaluators raise them as they add the matching lines.
  ByteTotal total_bytes = 0;  // wider than a size: a sum of sizes never wraps
  uint64_t files_deleted = 0;
  uint64_t folders_deleted = 0;
  int32_t registry_values_deleted = 0;
  int32_t registry_keys_deleted = 0;

 private:
  mutable std::mutex lines_mutex_;  // guards growth of lines_ against CopyLine
  std::vector<std::u16string> lines_;
  size_t added_ = 0;
  bool keep_lines_ = true;
  TestLogSink* sink_ = nullptr;
};

}  // namespace kestrel
