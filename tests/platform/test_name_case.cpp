// Names compare as the platform compares them: without regard to case over
// all of Unicode, in file paths of the prefix and in registry key and value
// names, while the program's own comparisons fold a-z only.

#include <gtest/gtest.h>

#include "platform/name_case.h"
#include "platform/text.h"
#include "platform/wine/prefix_file_system.h"
#include "platform/wine/prefix_registry.h"
#include "support/prefix_builder.h"

namespace kestrel {
namespace {

using testing::PrefixBuilder;

TEST(NameCase, UnitsCompareByTheirUpperCase) {
  struct Case {
    const char16_t* a;
    const char16_t* b;
    bool equal;
  };
  const Case cases[] = {
      {u"caf\u00E9", u"CAF\u00C9", true},            // é É
      {u"\u00FCn\u00CF", u"\u00DCN\u00EF", true},    // ü Ï
      {u"\u03C3\u0434\uFF41", u"\u03A3\u0414\uFF21", true},  // Greek, Cyrillic, fullwidth
      {u"\u1F80", u"\u1F88", true},                  // to the titlecase form, as Windows
      {u"\u03C2", u"\u03A3", false},                 // final sigma keeps its case
      {u"\u0131", u"I", false},                      // dotless i
      {u"\u017F", u"S", false},                      // long s
      {u"\u00DF", u"\u1E9E", false},                 // sharp s
      {u"\u01C5", u"\u01C4", false},                 // titlecase digraph
      {u"\xD801\xDC28", u"\xD801\xDC00", false},     // beyond the BMP: units as they are
      {u"abc", u"ab", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(NamesEqual(c.a, c.b), c.equal) << ToUtf8(c.a) << " " << ToUtf8(c.b);
    // The program's own folding stays a-z.
    if (c.equal) {
      EXPECT_FALSE(EqualsNoCase(c.a, c.b)) << ToUtf8(c.a);
    }
  }
  EXPECT_LT(CompareNames(u"a", u"\u00E9"), 0);
  EXPECT_EQ(CompareNames(u"\u00E9A", u"\u00C9a"), 0);
}

TEST(NameCase, PrefixPathsAndRegistryNamesIgnoreCaseOverUnicode) {
  PrefixBuilder prefix;
  prefix.AddFile("KestrelIntl/\xC3\x9Cn\xC3\xAF/x.tmp", "x");  // Ünï
  prefix.SetString(PrefixBuilder::kUser, u"Software\\\u00C9t\u00E9", u"Caf\u00E9", u"1");
  PrefixFileSystem files(prefix.Root());
  EXPECT_TRUE(files.Attributes(u"C:\\KestrelIntl\\\u00FCN\u00CF\\X.TMP"));
  std::vector<FolderEntry> entries;
  EXPECT_TRUE(files.ListFolder(u"C:\\kestrelintl\\\u00DCN\u00CF", entries));

  const auto registry = LoadPrefixRegistry(prefix.Root()).value;
  RegKey key;
  ASSERT_EQ(registry->OpenKey(RegRoot::kCurrentUser, u"software\\\u00C9T\u00C9", reg_access::kRead, key),
            RegError::kSuccess);
  EXPECT_EQ(registry->QueryValue(key, u"CAF\u00C9", nullptr), RegError::kSuccess);
  EXPECT_EQ(registry->QueryValue(key, u"CAF\u00C8", nullptr), RegError::kFileNotFound);
}

}  // namespace
}  // namespace kestrel
