#pragma once
// A plug-in file as both of its readers see it, each read by the reading the
// editor or the test run itself uses: the actions the editor reads (keys 0,
// 1, ... up to the first gap) beside every numbered key the test run can
// reach, and the group lines the editor reads with their members split the
// way the test run splits them and the way the editor does, beside what the
// test run's buffer keeps of each. Names and texts are views into the IniFile
// the view was built from, which must outlive it: a file of a million actions
// is held once.

#include <string>
#include <string_view>
#include <vector>

#include "format/limits.h"
#include "format/readings.h"
#include "platform/ini_file.h"

namespace kestrel {

struct LintAction {
  std::u16string_view key;  // the key name, a plain decimal number
  int number = 0;
  int line = 0;
  std::u16string_view text;   // the value as both readers get it
  bool editor_reads = false;  // before the first missing or empty key
};

using GroupStop = GroupsEnd;

struct LintGroup {
  int key = 0;
  int line = 0;
  std::u16string_view text;  // the whole line
  std::u16string_view name;
  bool enabled = true;
  // The member list after the first ">", as the test run cuts it at each ","
  // (trimmed; empty members kept; a trailing "," ends the list).
  std::vector<std::u16string_view> run_members;
  // What the editor takes from it: split at ",", trimmed, empty items dropped.
  std::vector<std::u16string_view> editor_items;
  // How much of the line the test run's buffer keeps; 0 when the run stops
  // before the line.
  size_t run_chars = 0;
  // Where the buffer cut the line: the members the test run reads from what
  // it kept (views into `text`).
  std::vector<std::u16string_view> run_cut_members;
};

struct LintKind {
  int kind = 0;
  std::u16string_view action_section;  // "REGISTRY" or "DISK"
  std::u16string_view group_section;   // "REG_OPTION" or "DISK_OPTION"
  std::u16string_view noun;            // "registry" or "disk", as the run's error lines say
  std::vector<LintAction> actions;     // every key with a plain decimal name, in number order
  int editor_gap = 0;                  // the first key the editor does not find (missing or empty)
  bool gap_is_empty_key = false;
  std::vector<LintGroup> groups;       // the group lines both readers take
  int group_stop = 0;                  // the key where the editor stopped reading the group lines
  GroupStop stop_reason = GroupStop::kMissing;
  GroupSectionEnd run_groups_end;  // where the test run stopped reading them

  // The action whose key is `key`, found by its number (the actions are in
  // number order, and a plain number names one key only); null when none.
  const LintAction* FindAction(std::u16string_view key) const;
  // The name of the group an action without group goes to in the editor.
  std::u16string DefaultGroupName() const;
};

struct PluginView {
  LintKind kinds[2];  // by kind: registry, file/folder
};

PluginView BuildPluginView(const IniFile& ini, const FormatLimits& limits = kFormatLimits);

// True for "0", "7", "12": what "%d" writes for a key, so both readers agree on it.
bool IsPlainNumber(std::u16string_view text);

}  // namespace kestrel
