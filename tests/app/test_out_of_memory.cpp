// Running out of memory is a message, not an abort: `kestrel-cli format` and
// `test` of inputs too large for the address space they are given (ulimit -v)
// say so and exit 1 (format) or 2 (test), while a small plug-in still goes
// through under the same limit.

#include <gtest/gtest.h>

#include <string>

#include "support/example_plugin.h"
#include "support/run_program.h"
#include "support/temp_dir.h"

namespace kestrel {
namespace {

using testing::ProgramOptions;
using testing::RunProgram;

const std::string kCli = std::string(KESTREL_BIN_DIR) + "/kestrel-cli";

// The program needs far less than this for a small plug-in; a 50 MB line
// needs more (its text in UTF-16 alone is 100 MB), and so does a hive of
// 70 MB (its text and the memory reserved for its keys).
constexpr rlim_t kAddressSpace = rlim_t(100) << 20;
constexpr size_t kLarge = size_t(50) << 20;
constexpr size_t kLargeHive = size_t(70) << 20;

bool AddressSpaceCanBeLimited() {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  return false;  // the sanitizers reserve terabytes of address space up front
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
  return false;
#endif
#endif
  return true;
}

struct MemoryCase {
  const char* name;
  const char* command;  // "format" or "test"
  bool large_plugin;    // a plug-in with a 50 MB action line, else the small example
  bool large_hive;      // a prefix whose hive holds a 50 MB value, else none
  int status;
  const char* message;  // after "kestrel-cli: "; the input's path follows where it says %
};

class OutOfMemory : public ::testing::TestWithParam<MemoryCase> {
 protected:
  testing::TempDir dir;
};

TEST_P(OutOfMemory, IsAMessage) {
  if (!AddressSpaceCanBeLimited()) GTEST_SKIP() << "the sanitizers cannot run under an address space limit";
  const MemoryCase& c = GetParam();
  const std::string plugin =
      c.large_plugin
          ? dir.Write("in.cln", "[Settings]\r\nDescription=d\r\nProvider=p\r\nVersion=1\r\n[REG_OPTION]\r\n0=G<1>0\r\n"
                                "[REGISTRY]\r\n0=DELKEY=HKEY_CURRENT_USER\\" + std::string(kLarge, 'k') + "\r\n")
                .string()
          : dir.Write("in.cln", testing::kExamplePlugin).string();
  std::vector<std::string> args = {c.command};
  if (std::string(c.command) == "format") {
    args.insert(args.end(), {plugin, "-o", (dir.path() / "out.cln").string()});
  } else {
    const std::string prefix = (dir.path() / "prefix").string();
    dir.Write("prefix/dosdevices/.keep", "");
    if (c.large_hive)
      dir.Write("prefix/system.reg", "WINE REGISTRY Version 2\n\n[Software\\\\Big] 1700000000\n\"Value\"=\"" +
                                         std::string(kLargeHive, 'v') + "\"\n");
    args.insert(args.end(), {"--prefix", prefix, plugin});
  }
  ProgramOptions limited;
  limited.address_space = kAddressSpace;
  limited.environment = {"HOME=/nonexistent"};
  const auto run = RunProgram(kCli, args, limited);

  EXPECT_EQ(run.signal, 0);
  EXPECT_EQ(run.status, c.status) << run.err;
  std::string message = c.message;
  if (const size_t at = message.find('%'); at != std::string::npos)
    message.replace(at, 1, c.large_hive ? (dir.path() / "prefix").string() : plugin);
  EXPECT_EQ(run.err, message.empty() ? "" : "kestrel-cli: " + message + "\n");
}

INSTANTIATE_TEST_SUITE_P(
    Inputs, OutOfMemory,
    ::testing::Values(MemoryCase{"FormatSmall", "format", false, false, 0, ""},
                      MemoryCase{"FormatLongLine", "format", true, false, 1, "Not enough memory to read \"%\""},
                      MemoryCase{"TestSmall", "test", false, false, 0, ""},
                      MemoryCase{"TestLongLine", "test", true, false, 2, "Not enough memory to read \"%\""},
                      MemoryCase{"TestLargeHiveValue", "test", false, true, 2,
                                 "Not enough memory to read the Wine prefix \"%\""}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace kestrel
