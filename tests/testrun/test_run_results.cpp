/*
 * Checks CTestResults on its own: Reset empties the lines and counters and takes a new sink,
 * AddLine stores a line and tells that sink its index as kLine, and NotifyComplete sends kComplete
 * with index 0. A sink whose TakesLineText returns true gets each line's text through LineText
 * instead, and the results then count lines without keeping them.
 */
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "testrun/run_results.h"

namespace kestrel {
namespace {

// Keeps every notification in the order received.
struct RecordingSink : TestLogSink {
  std::vector<std::pair<TestLogEvent, size_t>> events;
  void Notify(TestLogEvent event, size_t index) override { events.emplace_back(event, index); }
};

TEST(TestResults, ResetClearsWhateverThePreviousRunLeft) {
  CTestResults results;
  RecordingSink first, second;
  results.Reset(&first);
  results.AddLine(u"old");
  results.total_bytes = 7;
  results.files_deleted = 1;
  results.folders_deleted = 2;
  results.registry_values_deleted = 3;
  results.registry_keys_deleted = 4;

  // Resetting with a second sink drops the first as listener, along with the old line and counts.
  results.Reset(&second);
  EXPECT_EQ(results.GetSize(), 0u);
  EXPECT_EQ(uint64_t(results.total_bytes), 0u);
  EXPECT_EQ(results.files_deleted, 0u);
  EXPECT_EQ(results.folders_deleted, 0u);
  EXPECT_EQ(results.registry_values_deleted, 0);
  EXPECT_EQ(results.registry_keys_deleted, 0);

  // Only the sink of the current run hears of new lines.
  results.AddLine(u"new");
  // The first sink still holds only the event for "old".
  EXPECT_EQ(first.events.size(), 1u);
  ASSERT_EQ(second.events.size(), 1u);
  EXPECT_EQ(second.events[0], std::make_pair(TestLogEvent::kLine, size_t(0)));
  EXPECT_EQ(results[0], u"new");
}

TEST(TestResults, EachLineIsAnnouncedByItsIndexThenTheEnd) {
  CTestResults results;
  RecordingSink sink;
  results.Reset(&sink);
  // i % 26 cycles a to z, so index 26 is "a" again; with the line break that makes indices 0 to
  // 1000 and 1002 events with the completion.
  for (int i = 0; i < 1000; ++i) results.AddLine(std::u16string(1, char16_t(u'a' + i % 26)));
  results.AddLine(u"\r\n");
  results.NotifyComplete();

  ASSERT_EQ(sink.events.size(), 1002u);
  for (size_t i = 0; i < 1001; ++i) {
    EXPECT_EQ(sink.events[i].first, TestLogEvent::kLine);
    EXPECT_EQ(sink.events[i].second, i);
  }
  EXPECT_EQ(sink.events.back(), std::make_pair(TestLogEvent::kComplete, size_t(0)));
  EXPECT_EQ(results.GetAt(26), u"a");
  EXPECT_EQ(results.CopyLine(1000), u"\r\n");  // a line may be just a line break
}

// A sink that writes the lines out takes their text; the results keep none
// but still count them.
TEST(TestResults, ASinkThatTakesTheTextLeavesNoLinesKept) {
  struct Writer : RecordingSink {
    std::vector<std::u16string> text;
    bool TakesLineText() const override { return true; }
    void LineText(size_t index, std::u16string_view line) override {
      EXPECT_EQ(index, text.size());
      text.emplace_back(line);
    }
  } sink;
  CTestResults results;
  results.Reset(&sink);
  std::u16string reused = u"first";
  // The view's text is taken during AddLine: the sink records "first" although the string is
  // overwritten right after.
  results.AddLine(std::u16string_view(reused));
  reused = u"second";
  results.AddLine(std::u16string_view(reused));
  results.AddLine(std::u16string(u"third"));
  results.AddLine(u"fourth");
  results.NotifyComplete();
  EXPECT_EQ(sink.text, (std::vector<std::u16string>{u"first", u"second", u"third", u"fourth"}));
  // Four kLine events and one kComplete, while GetSize still counts four lines.
  EXPECT_EQ(sink.events.size(), 5u);
  EXPECT_EQ(results.GetSize(), 4u);
  EXPECT_TRUE(results.Lines().empty());

  // The next run with a sink that reads lines back keeps them again.
  RecordingSink reader;
  // The sink is chosen again at each Reset, so whether text is kept depends on the current sink
  // alone.
  results.Reset(&reader);
  results.AddLine(u"kept");
  EXPECT_EQ(results.GetAt(0), u"kept");
}

TEST(TestResults, RunsWithoutAListener) {
  CTestResults results;
  // A null sink is accepted: lines are kept and NotifyComplete has no one to tell.
  results.Reset(nullptr);
  results.AddLine(u"x");
  results.NotifyComplete();
  EXPECT_EQ(results.GetSize(), 1u);
}

}  // namespace
}  // namespace kestrel
