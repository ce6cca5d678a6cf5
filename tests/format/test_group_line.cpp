/*
 * Tests group lines of the form name<flag>members. ParseGroupLine splits them into a name, an
 * enabled flag and the raw member text, and ComposeGroupLine builds them back. The tests also
 * cover the two member splitters, one for the editor and one for the test run, and IsNullLine,
 * which detects the line that ends a section.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "format/group_line.h"
#include "platform/text.h"

namespace kestrel {
namespace {

// Brackets each item so that empty items show as "[]" in the compared string.
std::string Joined(const std::vector<std::u16string_view>& items) {
  std::string out;
  for (std::u16string_view item : items) out += "[" + ToUtf8(item) + "]";
  return out;
}

// A line without "<" or without a ">" after it is refused. Only a trimmed flag of exactly "0"
// disables a group, so "00" and an empty flag leave it on. In "a>b<0>2" the name stops at the
// first ">", while the "<0>" flag still switches the group off.
TEST(GroupLine, PartsOfALine) {
  struct Case {
    std::u16string_view line;
    bool parsed;
    std::string name;
    bool enabled;
    std::string members;
  };
  const Case cases[] = {
      {u"Registry Actions<1>0,1", true, "Registry Actions", true, "0,1"},
      {u"Temp<0>", true, "Temp", false, ""},
      {u"Off< 0 >3", true, "Off", false, "3"},  // the flag is trimmed
      {u"On<00>3", true, "On", true, "3"},      // only "0" switches a group off
      {u"On<>3", true, "On", true, "3"},
      // A ">" before the "<" starts the members and ends the name.
      {u"a>b<0>2", true, "a", false, "b<0>2"},
      {u"No flag here", false, "", false, ""},
      {u"Open<1", false, "", false, ""},
      {u"Before>only<1", false, "", false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(ToUtf8(c.line));
    const std::optional<GroupLine> group = ParseGroupLine(c.line);
    ASSERT_EQ(group.has_value(), c.parsed);
    if (!group) continue;
    EXPECT_EQ(ToUtf8(group->name), c.name);
    EXPECT_EQ(group->enabled, c.enabled);
    EXPECT_EQ(ToUtf8(group->members), c.members);
  }
}

// Composing and then parsing must return the same name, flag and members for both flag values.
TEST(GroupLine, ComposedLinesReadBack) {
  for (bool enabled : {true, false}) {
    const std::u16string line = ComposeGroupLine(u"My group", enabled, u"0,2");
    EXPECT_EQ(line, enabled ? u"My group<1>0,2" : u"My group<0>0,2");
    const std::optional<GroupLine> group = ParseGroupLine(line);
    ASSERT_TRUE(group);
    EXPECT_EQ(group->name, u"My group");
    EXPECT_EQ(group->enabled, enabled);
    EXPECT_EQ(group->members, u"0,2");
  }
}

// The editor drops empty items; the test run reads each one, and stops at a
// "," that ends the list.
TEST(GroupLine, TheTwoReadersSplitMembersEachTheirWay) {
  struct Case {
    std::u16string_view members;
    std::string editor;
    std::string run;
  };
  // Both splitters trim items. A lone trailing comma adds nothing for either, but "7, " gives the
  // run a last empty item. An empty list gives the run one empty item and the editor none.
  const Case cases[] = {
      {u"0,1", "[0][1]", "[0][1]"},
      {u" 3 , 5 ,", "[3][5]", "[3][5]"},
      {u"1,,2", "[1][2]", "[1][][2]"},
      {u"", "", "[]"},
      {u",", "", "[]"},
      {u"7, ", "[7]", "[7][]"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(ToUtf8(c.members));
    EXPECT_EQ(Joined(EditorMembers(c.members)), c.editor);
    EXPECT_EQ(Joined(RunMembers(c.members)), c.run);
  }
}

// Matches "NULL" in any case, but only as the whole line: a group line that starts with NULL and
// an empty line do not count.
TEST(GroupLine, NullEndsASectionInAnyCase) {
  EXPECT_TRUE(IsNullLine(u"NULL"));
  EXPECT_TRUE(IsNullLine(u"null"));
  EXPECT_FALSE(IsNullLine(u"NULL<1>0"));
  EXPECT_FALSE(IsNullLine(u""));
}

}  // namespace
}  // namespace kestrel
