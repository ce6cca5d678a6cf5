// Names compared as Wine compares them. Paths in the prefix and registry key
// and value names are looked up without regard to case over all of Unicode,
// with the same upper case for every UTF-16 unit as Wine's; the program's own
// comparisons (wildcards, list prefixes) keep folding a-z only, whatever the
// platform's lookups do.

#include <gtest/gtest.h>
#include <unistd.h>

#include <map>
#include <string>
#include <vector>

#include "differential/wine_probe.h"
#include "platform/name_case.h"
#include "platform/text.h"
#include "platform/wine/prefix_file_system.h"
#include "platform/wine/prefix_registry.h"
#include "testrun/folder_walks.h"
#include "testrun/registry_evaluation.h"

namespace kestrel {
namespace {

using testing::WineProbe;

TEST(NamesAgainstWine, EveryUnitUpperCasesAsWinesDoes) {
  if (std::string why = WineProbe::Unavailable(); !why.empty()) GTEST_SKIP() << why;
  const std::vector<std::string> lines = WineProbe::Run({"upcase"});
  std::map<unsigned, unsigned> wine;
  for (const std::string& line : lines) {
    if (line == ".") break;
    wine[std::stoul(line.substr(0, 4), nullptr, 16)] = std::stoul(line.substr(5), nullptr, 16);
  }
  ASSERT_GT(wine.size(), 1000u) << "the probe gave no table";
  size_t differences = 0;
  for (unsigned c = 0; c < 0x10000; ++c) {
    const auto it = wine.find(c);
    const unsigned expected = it == wine.end() ? c : it->second;
    if (UpcaseName(char16_t(c)) != expected && ++differences <= 20)
      ADD_FAILURE() << std::hex << "U+" << c << ": ours U+" << unsigned(UpcaseName(char16_t(c))) << ", Wine's U+"
                    << expected;
  }
  EXPECT_EQ(differences, 0u);
}

using Lines = std::vector<std::u16string>;

TEST(NamesAgainstWine, LookupsIgnoreCaseOverUnicodeTheProgramsOwnComparisonsDoNot) {
  if (std::string why = WineProbe::Unavailable(); !why.empty()) GTEST_SKIP() << why;
  testing::ProbeFolder folder;
  std::filesystem::create_directory(folder.HostPath() / "\xC3\x9Cn\xC3\xAF");  // Ünï
  folder.Write("\xC3\x9Cn\xC3\xAF/x.tmp", "x");
  folder.Write("\xC3\x9Cn\xC3\xAF/\xC3\xBC.tmp", "u");  // ü.tmp
  const std::u16string base = folder.WindowsPath("");
  const std::u16string key = u"Software\\KestrelIntl" + U(std::to_string(getpid())) + u"\\\u00DCn\u00EF";
  const std::u16string asked = u"Software\\KestrelIntl" + U(std::to_string(getpid())) + u"\\\u00FCN\u00CF";

  // Wine: FindFirstFileW("...\üNÏ\*.tmp") finds ...\Ünï\x.tmp; a value
  // named Café is found as "CAFÉ" under the key named Ünï asked as "üNÏ".
  const std::vector<std::string> answers = WineProbe::Run(
      {"find\t" + WineProbe::Escape(base + u"\u00FCN\u00CF\\x.TMP"),
       "reg_set\tHKEY_CURRENT_USER\t" + WineProbe::Escape(key) + "\tCaf\\u00E9\t1",
       "reg_query\tHKEY_CURRENT_USER\t" + WineProbe::Escape(asked) + "\tCAF\\u00C9"},
      "C.UTF-8");
  ASSERT_EQ(answers.size(), 4u);
  EXPECT_EQ(answers[0], "F\tx.tmp");
  EXPECT_EQ(answers[2], "0");  // set
  EXPECT_EQ(answers[3], "0") << "Wine's RegQueryValueExW did not find CAF\u00C9";

  // Ours, on the prefix as Wine left it.
  PrefixFileSystem files(WineProbe::Prefix());
  EXPECT_TRUE(files.Attributes(base + u"\u00FCN\u00CF\\x.TMP"));
  const std::unique_ptr<Registry> registry = LoadPrefixRegistry(WineProbe::Prefix()).value;
  RegKey opened;
  ASSERT_EQ(registry->OpenKey(RegRoot::kCurrentUser, asked, reg_access::kRead, opened), RegError::kSuccess);
  EXPECT_EQ(registry->QueryValue(opened, u"CAF\u00C9", nullptr), RegError::kSuccess);

  // The program's own comparisons: a pattern or a list prefix finds Ü for ü
  // only where a-z folding would. The folder in the action's path is found
  // whatever its case, as above.
  CTestResults results;
  results.Reset(nullptr);
  EvaluateFiles(results, files, base + u"\u00FCN\u00CF", false, {u"\u00DC.TMP", u"X.TMP"}, {});
  EXPECT_EQ(results.Lines(), Lines{u"\tDeleted File: " + base + u"\u00FCN\u00CF\\x.tmp"});

  const std::u16string list = u"HKEY_CURRENT_USER\\" + asked;
  struct Case {
    std::u16string action;
    size_t values;
  };
  const Case cases[] = {
      {u"DELVAL=" + list + u",CAF\u00C9", 1},   // a lookup: the platform's comparison
      {u"DELLIST=" + list + u",CAF\u00C9", 0},  // a prefix: ours, a-z only
      {u"DELLIST=" + list + u",CAF\u00E9", 1},
  };
  for (const Case& c : cases) {
    results.Reset(nullptr);
    EvaluateRegistryAction(results, *registry, c.action);
    EXPECT_EQ(size_t(results.registry_values_deleted), c.values) << ToUtf8(c.action);
  }

  WineProbe::Run({"reg_delete\tHKEY_CURRENT_USER\t" + WineProbe::Escape(u"Software\\KestrelIntl" +
                                                                          U(std::to_string(getpid())))});
}

}  // namespace
}  // namespace kestrel
