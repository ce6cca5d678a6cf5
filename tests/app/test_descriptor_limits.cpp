// A walk short of file descriptors drops no folder: under a low limit on open
// files (ulimit -n), kestrel-cli test gives the log it gives without one, on
// one thread and on two.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/text.h"
#include "platform/wine/prefix_system_info.h"
#include "support/prefix_builder.h"
#include "support/run_program.h"
#include "support/temp_dir.h"

namespace kestrel {
namespace {

namespace fs = std::filesystem;
using testing::PrefixBuilder;

const char kPlugin[] =
    "[Settings]\r\nDescription=Walks a wide and a deep tree\r\nProvider=tests\r\nVersion=1.0\r\n"
    "[DISK_OPTION]\r\n0=File/Folder Actions<1>0,1,2\r\n[DISK]\r\n"
    "0=C:\\wide\\*.* /S\r\n1=C:\\deep /E\r\n2=C:\\deep\\*.tmp /S\r\n";

size_t Count(const std::string& text, const std::string& what) {
  size_t n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

// The sanitizers' runtime needs descriptors of its own while the program runs
// (UndefinedBehaviorSanitizer tests whether memory can be read through a
// pipe), so in their builds a program out of descriptors reports faults that
// are not there.
constexpr bool SanitizersBuiltIn() {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  return true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || __has_feature(undefined_behavior_sanitizer)
  return true;
#else
  return false;
#endif
#else
  return false;
#endif
}

TEST(DescriptorLimits, EveryLimitGivesTheSameLogOnOneThreadAndTwo) {
  if (SanitizersBuiltIn()) GTEST_SKIP() << "the sanitizers' runtime needs descriptors of its own";
  PrefixBuilder prefix;
  prefix.AddWineLayout("joe");
  // Enough folders with files for a second thread to list far ahead.
  for (int i = 0; i < 300; ++i)
    for (int f = 0; f < 5; ++f) prefix.AddFile("wide/d" + std::to_string(i) + "/f" + std::to_string(f) + ".tmp", "x");
  // Deeper than any share of a low limit, with branches on the way back up.
  std::string deep = "deep/";
  for (int i = 0; i < 100; ++i) {
    deep += "n/";
    prefix.AddFile(deep + "f.tmp", "x");
    prefix.AddFile(deep + "b/g.tmp", "x");
  }
  testing::TempDir scratch;
  const fs::path plugin = scratch.Write("walks.cln", kPlugin);
  const std::string cli = std::string(KESTREL_BIN_DIR) + "/kestrel-cli";
  // `taken` descriptors are open in the program from its start, as they
  // may be in the editor: the walk runs short of them below its share.
  auto run = [&](rlim_t open_files, bool one_thread, int taken = 0) {
    testing::ProgramOptions options;
    options.open_files = open_files;
    options.open_at_start = taken;
    options.environment = {"HOME=/nonexistent", "WINEPREFIX"};
    std::vector<std::string> args = {"test", "--prefix", prefix.Root().string(), plugin.string()};
    if (one_thread) args.insert(args.begin() + 1, "--one-thread");
    return testing::RunProgram(cli, args, options);
  };

  const testing::ProgramRun full = run(0, false);
  ASSERT_EQ(full.status, 0) << full.err;
  // 1,500 wide files, 200 deep ones listed by each of two walks.
  ASSERT_EQ(Count(full.out, "\tDeleted File: C:\\wide\\"), 1500u) << full.out;
  ASSERT_EQ(Count(full.out, "\tDeleted File: C:\\deep\\"), 400u);
  ASSERT_EQ(Count(full.out, "Unable to access"), 0u);
  // Where the limit leaves too few descriptors to list the deep tree at all
  // (`enough` false: two free), the walk says so, the same way on both
  // threads.
  struct Limit {
    rlim_t open_files;
    int taken;
    bool enough;
  };
  const Limit limits[] = {{12, 0, true}, {16, 0, true},  {20, 0, true},  {24, 0, true},  {32, 0, true},  {48, 0, true},
                          {64, 0, true}, {32, 14, true}, {64, 50, true}, {32, 26, true}, {32, 27, false}};
  for (const Limit& limit : limits) {
    std::string one_thread_log;
    for (bool one_thread : {true, false}) {
      const testing::ProgramRun limited = run(limit.open_files, one_thread, limit.taken);
      const std::string what = "ulimit -n " + std::to_string(limit.open_files) + " with " +
                               std::to_string(limit.taken) + " taken" + (one_thread ? ", one thread" : ", two threads");
      EXPECT_EQ(limited.status, 0) << what << ": " << limited.err;
      const size_t unable = Count(limited.out, "Unable to access");
      EXPECT_TRUE(limit.enough ? limited.out == full.out : unable > 0)
          << what << ": " << Count(limited.out, "\tDeleted File: ") << " files, " << unable << " unable to access";
      if (one_thread)
        one_thread_log = limited.out;
      else
        EXPECT_TRUE(limited.out == one_thread_log) << what << ": not the log of one thread";
    }
  }
}

}  // namespace
}  // namespace kestrel
