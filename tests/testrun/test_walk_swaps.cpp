// A walk never leaves the tree it was given, on one thread or two: a folder
// of the tree swapped for a link to a folder outside it, over and over while
// the walk goes on, never has the walk report a file of that other folder.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdio.h>

#include <atomic>
#include <chrono>
#include <ostream>
#include <string>
#include <thread>

#include "platform/text.h"
#include "platform/wine/prefix_file_system.h"
#include "support/prefix_builder.h"
#include "testrun/folder_walks.h"

namespace kestrel {
namespace {

using testing::PrefixBuilder;

struct SwapCase {
  const char* name;
  int depth;  // of the swapped folder "a" below the walk's own folder
  bool ahead;
};

void PrintTo(const SwapCase& c, std::ostream* os) { *os << c.name; }

class WalkSwaps : public ::testing::TestWithParam<SwapCase> {};

// "a" at depth 1 is where the thread listing ahead used to take the whole
// path of the folders it found its way back to; at depth 70 it is past the
// folders a walk used to hold, below which one thread took whole paths too.
INSTANTIATE_TEST_SUITE_P(Trees, WalkSwaps,
                         ::testing::Values(SwapCase{"ShallowOneThread", 1, false},
                                           SwapCase{"ShallowTwoThreads", 1, true}, SwapCase{"DeepOneThread", 70, false},
                                           SwapCase{"DeepTwoThreads", 70, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_P(WalkSwaps, AFolderSwappedForALinkLeadsNowhereOutside) {
  const SwapCase& c = GetParam();
  PrefixBuilder prefix;
  // A chain down to "a", a file in each folder of it so that a second thread
  // has files to share and starts early.
  std::string above = "tree/";
  for (int i = 1; i < c.depth; ++i) {
    above += "c/";
    prefix.AddFile(above + "f.tmp", "f");
  }
  const std::string a = above + "a";
  constexpr int kFolders = 120;
  for (int i = 0; i < kFolders; ++i) {
    const std::string sub = "/s" + std::to_string(i);
    prefix.AddFile(a + sub + "/in.tmp", "i");
    prefix.AddFile(a + sub + "/in2.tmp", "i");
    prefix.AddFile(a + sub + "/t/in.tmp", "i");
    prefix.AddFile("elsewhere" + sub + "/outside.tmp", "o");
    prefix.AddFile("elsewhere" + sub + "/t/outside.tmp", "o");
  }
  // The link waits outside the tree; the two change places.
  const auto folder = prefix.DriveC() / a;
  const auto link = prefix.AddLink("swap", prefix.DriveC() / "elsewhere");

  PrefixFileSystem files(prefix.Root());
  RunOptions options;
  options.list_ahead = c.ahead;
  std::atomic<bool> stop{false};
  std::atomic<long> swaps{0};
  std::thread swapper([&] {
    while (!stop.load()) {
      if (::renameat2(AT_FDCWD, folder.c_str(), AT_FDCWD, link.c_str(), RENAME_EXCHANGE) != 0) return;
      swaps.fetch_add(1);
    }
  });

  int runs = 0, outside = 0;
  std::u16string first_outside;
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(2);
  while (runs < 40 && std::chrono::steady_clock::now() < until) {
    CTestResults results;
    results.Reset(nullptr);
    EvaluateFiles(results, files, u"C:\\tree", true, {u"*.tmp"}, {}, {}, options);
    for (const std::u16string& line : results.Lines())
      if (line.find(u"outside") != std::u16string::npos) {
        if (first_outside.empty()) first_outside = line;
        ++outside;
      }
    ++runs;
  }
  stop.store(true);
  swapper.join();
  EXPECT_GT(swaps.load(), 0);
  EXPECT_EQ(outside, 0) << "lines outside the tree over " << runs << " runs, the first: " << ToUtf8(first_outside);
}

}  // namespace
}  // namespace kestrel
