/*
 * Tests how the editor and the test run read a plug-in profile, each within its own limits. The
 * editor reads action keys until the first gap and reads group lines whole. The run reads each
 * group line into a bounded buffer and calls a visitor per group and per member, which can steer
 * the reading. Header values and the run's path setting are checked against the same limits.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "format/readings.h"
#include "platform/ini_file.h"
#include "platform/text.h"

namespace kestrel {
namespace {

// Builds an in-memory profile so that each test can state its file as text.
IniFile Profile(const std::u16string& text) { return IniFile::FromText("p.cln", text); }

// From the table: the editor takes header values of 1 to 510 characters, and the run takes action
// strings of 2 to 1021 characters. Empty values pass neither check.
TEST(FormatLimits, WhatEachReaderTakes) {
  struct Case {
    size_t chars;
    bool header;  // the editor takes a header value this long
    bool action;  // the test run takes an action string this long
  };
  const Case cases[] = {
      {0, false, false},   {1, true, false},     {2, true, true},      {510, true, true},    {511, false, true},
      {1021, false, true}, {1022, false, false}, {1023, false, false}, {5000, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.chars);
    EXPECT_EQ(kFormatLimits.EditorTakesHeader(c.chars), c.header);
    EXPECT_EQ(kFormatLimits.RunTakesAction(c.chars), c.action);
  }
  EXPECT_EQ(kFormatLimits.RunGroupLineChars(), 1023u);
  EXPECT_EQ(kFormatLimits.PathSettingChars(), 259u);
}

// The editor stops at the first missing or blank key and reads values whole.
TEST(EditorReading, ActionsUpToTheFirstGap) {
  // 2003 characters, more than any run limit, yet the editor reads it whole.
  const std::u16string long_value = u"C:\\" + std::u16string(2000, u'x');
  struct Case {
    std::u16string section;
    std::vector<int> keys;
    ActionSectionEnd end;
  };
  // Missing key 2 ends the reading at {2, false}, and key 3 is never reached. A blank value ends
  // it at {1, true}. A section without key 0 reads nothing.
  const Case cases[] = {
      {u"0=a\\b\n1=c\\d\n3=e\\f\n", {0, 1}, {2, false}},
      {u"0=a\\b\n1=  \n2=e\\f\n", {0}, {1, true}},
      {u"1=a\\b\n", {}, {0, false}},
      {u"0=" + long_value + u"\n", {0}, {1, false}},
  };
  for (const Case& c : cases) {
    const IniFile ini = Profile(u"[DISK]\n" + c.section);
    std::vector<int> keys;
    const ActionSectionEnd end = ReadEditorActions(ini, kFileFolderSections.actions, [&](int k, std::u16string_view v) {
      keys.push_back(k);
      // The value passed equals the raw INI value, untrimmed and uncut.
      EXPECT_EQ(v, ini.Value(u"DISK", FormatDecimal(k)));
    });
    EXPECT_EQ(keys, c.keys);
    EXPECT_EQ(end.key, c.end.key);
    EXPECT_EQ(end.blank_value, c.end.blank_value);
  }
}

// What the test run reads with a buffer of 16: group lines cut to 15
// characters, actions of 2 to 13 characters, members of switched-off groups
// never read.
struct RunLog {
  std::vector<std::string> lines;
  // Every member callback returns after_member, so one log drives all three ways of continuing.
  RunVisitor Visitor(RunNext after_member = RunNext::kMember) {
    RunVisitor visit;
    visit.group = [this](int key, std::u16string_view line, const GroupLine& group) {
      lines.push_back("group " + std::to_string(key) + " " + ToUtf8(line) + (group.enabled ? "" : " off"));
    };
    visit.member = [this, after_member](const RunRead& read) {
      lines.push_back(ToUtf8(read.member) + (read.read ? "=" + ToUtf8(read.text) : " unread"));
      return after_member;
    };
    return visit;
  }
};

// Only the run buffer shrinks, and the other limits keep their defaults.
constexpr FormatLimits kSmall{.run_buffer = 16};

// Traced with kSmall: group 0's 17-character line is cut to 15, so its last member reads as 222.
// Member 1's action has 26 characters and member 2's has 1, so neither is read. Group 2's members
// are "" and "0". Key 3 has no flag, which ends the section as broken before group 4.
const std::u16string kSmallFile =
    u"[REG_OPTION]\n"
    u"0=A<1>0,1,2,9,22222\n"
    u"1=B<0>0\n"
    u"2=C<1>,0\n"
    u"3=NoFlagInside\n"
    u"4=D<1>0\n"
    u"[REGISTRY]\n"
    u"0=DELKEY=x\\y\n"
    u"1=DELKEY=HKEY_CURRENT_USER\\A\n"
    u"2=x\n";

TEST(RunReading, CutsLinesAndActionsToItsBuffer) {
  const IniFile ini = Profile(kSmallFile);
  RunLog log;
  // The end names key 3, the line that could not be parsed.
  const std::optional<GroupSectionEnd> end = ReadRunGroups(ini, kRegistrySections, log.Visitor(), kSmall);
  ASSERT_TRUE(end);
  EXPECT_EQ(end->key, 3);
  EXPECT_EQ(end->why, GroupsEnd::kBroken);
  const std::vector<std::string> expected = {
      "group 0 A<1>0,1,2,9,222",  // 15 characters of 17
      "0=DELKEY=x\\y",           "1 unread",       "2 unread", "9 unread",      "222 unread",
      "group 1 B<0>0 off",       "group 2 C<1>,0", " unread",  "0=DELKEY=x\\y",
  };
  EXPECT_EQ(log.lines, expected);

  // The default buffers take the whole line and the longer action.
  RunLog whole;
  // With default limits, the 26-character action of member 1 is read, and it lands at index 2
  // after the group line and member 0.
  ReadRunGroups(ini, kRegistrySections, whole.Visitor());
  EXPECT_EQ(whole.lines[0], "group 0 A<1>0,1,2,9,22222");
  EXPECT_EQ(whole.lines[2], "1=DELKEY=HKEY_CURRENT_USER\\A");
}

// kNextGroup leaves a group after its first member, whether read or not. kStop ends after the
// first member and returns no section end, so only two lines are logged.
TEST(RunReading, TheVisitorPassesOverAGroupOrStops) {
  const IniFile ini = Profile(kSmallFile);
  RunLog next_group;
  ASSERT_TRUE(ReadRunGroups(ini, kRegistrySections, next_group.Visitor(RunNext::kNextGroup), kSmall));
  const std::vector<std::string> one_each = {"group 0 A<1>0,1,2,9,222", "0=DELKEY=x\\y", "group 1 B<0>0 off",
                                             "group 2 C<1>,0", " unread"};
  EXPECT_EQ(next_group.lines, one_each);

  RunLog stopped;
  EXPECT_FALSE(ReadRunGroups(ini, kRegistrySections, stopped.Visitor(RunNext::kStop), kSmall));
  EXPECT_EQ(stopped.lines.size(), 2u);
}

// The members keep the uncut "22222" and the leading comma of ",0". The broken line at key 3 ends
// the editor's reading as it ends the run's.
TEST(Readings, TheEditorReadsGroupLinesWholeWhereTheRunCutsThem) {
  const IniFile ini = Profile(kSmallFile);
  std::vector<std::string> editor;
  const GroupSectionEnd end = ReadEditorGroupLines(
      ini, kRegistrySections.groups,
      [&](int, std::u16string_view, const GroupLine& group) { editor.push_back(ToUtf8(group.members)); });
  EXPECT_EQ(end.key, 3);
  EXPECT_EQ(end.why, GroupsEnd::kBroken);
  EXPECT_EQ(editor, (std::vector<std::string>{"0,1,2,9,22222", "0", ",0"}));
}

// An empty Version and a 511-character Provider are both refused, and a larger editor_buffer
// admits the long one. "1x" still counts as encrypted for the run. ShowGroups is absent yet reads
// as true. PATH is cut to 259 characters and reads as "NULL" when missing.
TEST(Readings, HeaderValuesAsTheReadersTakeThem) {
  const IniFile ini = Profile(u"[Settings]\nDescription=d\nVersion=\nProvider=" + std::u16string(511, u'p') +
                              u"\nEncrypted=1x\nPATH=" + std::u16string(300, u'q') + u"\n");
  EXPECT_EQ(ReadEditorHeader(ini, kDescriptionKey), u"d");
  EXPECT_EQ(ReadEditorHeader(ini, kVersionKey), std::nullopt);
  EXPECT_EQ(ReadEditorHeader(ini, kProviderKey), std::nullopt);
  EXPECT_EQ(ReadEditorHeader(ini, kProviderKey, FormatLimits{.editor_buffer = 600}), std::u16string(511, u'p'));
  EXPECT_TRUE(RunSkipsEncrypted(ReadEncrypted(ini)));
  EXPECT_TRUE(ReadShowGroups(ini));
  EXPECT_EQ(ReadRunPathSetting(ini), std::u16string(259, u'q'));
  EXPECT_EQ(ReadRunPathSetting(Profile(u"[Settings]\n")), u"NULL");
}

}  // namespace
}  // namespace kestrel
