// A walk short of file descriptors drops no folder: under a low limit on open
// files (ulimit -n), kestrel-cli test gives the log it gives without one, on
// one thread and on two.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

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

TEST(DescriptorLimits, EveryLimitGivesTheSameLogOnOneThreadAndTwo) {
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
  auto run = [&](rlim_t open_files, bool one_thread) {
    testing::ProgramOptions options;
    options.open_files = open_files;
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
  for (rlim_t limit : {12, 16, 20, 24, 32, 48, 64}) {
    for (bool one_thread : {true, false}) {
      const testing::ProgramRun limited = run(limit, one_thread);
      EXPECT_EQ(limited.status, 0) << limit << ": " << limited.err;
      EXPECT_TRUE(limited.out == full.out)
          << "ulimit -n " << limit << (one_thread ? ", one thread" : ", two threads") << ": "
          << Count(limited.out, "\tDeleted File: ") << " files, " << Count(limited.out, "Unable to access")
          << " unable to access";
    }
  }
}

}  // namespace
}  // namespace kestrel
