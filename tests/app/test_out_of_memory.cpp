// Running out of memory is a message, not an abort: `kestrel-cli format`,
// `lint` and `test` of inputs too large for the address space they are given
// (ulimit -v) say so and exit 2, while a small
// plug-in still goes through under the same limit. A run that runs out after its inputs were read
// says that, and keeps the log lines it wrote.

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
// A hive that fits, whose keys the run lists one path each: more than fits.
constexpr int kManyKeys = 100000;
constexpr size_t kLongKeyName = 200;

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

enum class Plugin { kExample, kLongLine, kKeyList };
enum class Hive { kNone, kLargeValue, kManyKeys };

struct MemoryCase {
  const char* name;
  const char* command;  // "format", "lint" or "test"
  Plugin plugin;        // the small example, one 50 MB action line, or a DELKLIST of Software\Big
  Hive hive;            // none, one value of 70 MB, or Software\Big with many subkeys of long names
  int status;
  const char* message;  // after "kestrel-cli: "; the input's path follows where it says %
};

const char kPluginHead[] = "[Settings]\r\nDescription=d\r\nProvider=p\r\nVersion=1\r\n[REG_OPTION]\r\n0=G<1>0\r\n";

std::string PluginText(Plugin plugin) {
  switch (plugin) {
    case Plugin::kExample: return testing::kExamplePlugin;
    case Plugin::kLongLine:
      return kPluginHead + std::string("[REGISTRY]\r\n0=DELKEY=HKEY_CURRENT_USER\\") + std::string(kLarge, 'k') +
             "\r\n";
    case Plugin::kKeyList: return kPluginHead + std::string("[REGISTRY]\r\n0=DELKLIST=HKEY_LOCAL_MACHINE\\Software\\Big,K\r\n");
  }
  return {};
}

std::string HiveText(Hive hive) {
  std::string text = "WINE REGISTRY Version 2\n\n";
  if (hive == Hive::kLargeValue)
    text += "[Software\\\\Big] 1700000000\n\"Value\"=\"" + std::string(kLargeHive, 'v') + "\"\n";
  if (hive == Hive::kManyKeys)
    for (int k = 0; k < kManyKeys; ++k)
      text += "[Software\\\\Big\\\\K" + std::to_string(k) + std::string(kLongKeyName, 'n') + "] 1700000000\n";
  return text;
}

class OutOfMemory : public ::testing::TestWithParam<MemoryCase> {
 protected:
  testing::TempDir dir;
};

TEST_P(OutOfMemory, IsAMessage) {
  if (!AddressSpaceCanBeLimited()) GTEST_SKIP() << "the sanitizers cannot run under an address space limit";
  const MemoryCase& c = GetParam();
  const std::string plugin = dir.Write("in.cln", PluginText(c.plugin)).string();
  std::vector<std::string> args = {c.command};
  if (std::string(c.command) == "format") {
    args.insert(args.end(), {plugin, "-o", (dir.path() / "out.cln").string()});
  } else if (std::string(c.command) == "lint") {
    args.push_back(plugin);
  } else {
    const std::string prefix = (dir.path() / "prefix").string();
    dir.Write("prefix/dosdevices/.keep", "");
    if (c.hive != Hive::kNone) dir.Write("prefix/system.reg", HiveText(c.hive));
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
    message.replace(at, 1, c.hive == Hive::kLargeValue ? (dir.path() / "prefix").string() : plugin);
  EXPECT_EQ(run.err, message.empty() ? "" : "kestrel-cli: " + message + "\n");
  // A run that started keeps what it logged: at least its heading.
  if (c.hive == Hive::kManyKeys) {
    EXPECT_EQ(run.out.find("Testing: "), 0u) << run.out.substr(0, 200);
  }
  // A plug-in too large to read is a failed run, not an empty one: its log
  // says so and still closes with the totals.
  if (std::string(c.command) == "test" && c.plugin == Plugin::kLongLine) {
    EXPECT_EQ(run.out.find("Testing: "), 0u) << run.out.substr(0, 200);
    EXPECT_NE(run.out.find("\nError: Test run failed: not enough memory\n"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("\n[Results]\nFiles Deleted\t: 0\n"), std::string::npos) << run.out;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Inputs, OutOfMemory,
    ::testing::Values(MemoryCase{"FormatSmall", "format", Plugin::kExample, Hive::kNone, 0, ""},
                      MemoryCase{"FormatLongLine", "format", Plugin::kLongLine, Hive::kNone, 2,
                                 "Not enough memory to read \"%\""},
                      MemoryCase{"LintSmall", "lint", Plugin::kExample, Hive::kNone, 0, ""},
                      MemoryCase{"LintLongLine", "lint", Plugin::kLongLine, Hive::kNone, 2,
                                 "Not enough memory to read \"%\""},
                      MemoryCase{"TestSmall", "test", Plugin::kExample, Hive::kNone, 0, ""},
                      MemoryCase{"TestLongLine", "test", Plugin::kLongLine, Hive::kNone, 2,
                                 "Not enough memory to read \"%\""},
                      MemoryCase{"TestLargeHiveValue", "test", Plugin::kExample, Hive::kLargeValue, 2,
                                 "Not enough memory to read the Wine prefix \"%\""},
                      MemoryCase{"TestRunOfManyKeys", "test", Plugin::kKeyList, Hive::kManyKeys, 2,
                                 "Not enough memory to go on with the test run"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace kestrel
