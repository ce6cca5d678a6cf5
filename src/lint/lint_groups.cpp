// Group lines, their members and the actions they name or leave out.

#include <algorithm>
#include <vector>

#include "lint/lint_checks.h"
#include "platform/text.h"

namespace kestrel {

// The document checker matches messages on exactly this prefix when it renames an action for the
// author, so the two wordings must stay alike.
std::u16string ActionName(const LintKind& kind, std::u16string_view key) {
  return u"action " + std::u16string(key) + u" of [" + std::u16string(kind.action_section) + u"]";
}

// Unlike MakeProblem alone, this also records the section and key, which is what lets the document
// checker tie the problem to an action.
LintProblem ActionProblem(const LintKind& kind, const LintAction& action, Severity severity, const char* check,
                          std::u16string message) {
  LintProblem p = MakeProblem(action.line, severity, check, std::move(message));
  p.section = kind.action_section;
  p.key = action.key;
  return p;
}

namespace {

// Which groups name one action, as the test run reads the members.
struct Naming {
  int first = -1;             // the first group naming it (index in the kind's groups), -1 for none
  bool any_enabled = false;  // a group that is switched on names it
};

}  // namespace

namespace {

std::u16string GroupName(const LintGroup& group) { return u"group " + Quoted(group.name); }

// For an empty member this gives "#" followed directly by the closing quote, which is the text the
// test run reports for it.
std::u16string ReadError(const LintKind& kind, std::u16string_view member) {
  return u"\"Error: Unable to read " + std::u16string(kind.noun) + u" action #" + std::u16string(member) + u"\"";
}

// Lists at most a few items, then how many more.
template <typename Items>
std::u16string ListSome(const Items& items) {
  // With 11 items, the first 8 are listed, followed by " and 3 more".
  constexpr size_t kShown = 8;
  std::u16string out;
  for (size_t i = 0; i < items.size() && i < kShown; ++i) {
    if (i) out += u", ";
    out += items[i];
  }
  if (items.size() > kShown) out += u" and " + Grouped(long(items.size() - kShown)) + u" more";
  return out;
}

void CheckGroupSection(const IniFile& ini, const LintKind& kind, LintProblems& out) {
  const std::u16string section(kind.group_section);
  const std::u16string stop_key = FormatDecimal(kind.group_stop);
  // When a group line is broken, the one error sits at that key and nothing later is checked,
  // because neither reader goes past it.
  if (kind.stop_reason == GroupStop::kBroken) {
    const std::u16string line = ini.Value(section, stop_key).value_or(std::u16string());
    out.push_back(MakeProblem(
        ini.KeyLine(section, stop_key), Severity::kError, "broken-group-line",
        u"group line " + stop_key + u" of [" + section + u"] has no " +
            (line.find(u'<') == std::u16string::npos ? u"\"<\"" : u"\">\" after its \"<\"") +
            u": the editor says \"Error reading groups\", and neither it nor the test run reads this or any later "
            u"group line of the section"));
    return;
  }
  // Every numeric key above the stop key is reported. For example, when reading stops at 4, keys 5
  // and 9 each get a key-gap error. Keys that are not numbers are skipped.
  for (const std::u16string& key : ini.KeyNames(section)) {
    if (!IsPlainNumber(key) || ParseDecimal(key) <= kind.group_stop) continue;
    out.push_back(MakeProblem(ini.KeyLine(section, key), Severity::kError, "key-gap",
                              u"group line " + key + u" of [" + section + u"] comes after " +
                                  (kind.stop_reason == GroupStop::kNull ? u"the line NULL at key " + stop_key
                                                                        : u"the missing key " + stop_key) +
                                  u": neither the editor nor the test run reads it, and saving drops it"));
  }
}

// Where the test run's buffer cuts a group line that the editor reads whole.
void CheckLongGroupLine(const LintKind& kind, const LintGroup& group, const FormatLimits& limits, LintProblems& out) {
  const size_t kept = limits.RunGroupLineChars();
  if (group.text.size() <= kept) return;
  std::u16string message = GroupName(group) + u": a line of " + Grouped(long(group.text.size())) +
                           u" characters, of which the test run reads the first " + Grouped(long(kept));
  // When the cut line is the very one where the test run's group reading broke, the whole section
  // stops there, and the members cut are not listed.
  if (kind.run_groups_end.why == GroupsEnd::kBroken && kind.run_groups_end.key == group.key) {
    message += u"; it finds no group there and stops reading [" + std::u16string(kind.group_section) + u"]";
  } else {
    if (group.run_chars == 0) return;  // the test run stopped before this line
    const std::vector<std::u16string_view>& read = group.run_cut_members;
    std::vector<std::u16string> lost;
    // Members are compared one by one with those of the cut line. For example, members 12, 13, 14
    // read as 12, 1 give lost "13 (read as "1")" and "14".
    for (size_t i = 0; i < group.run_members.size(); ++i) {
      if (i < read.size() && read[i] == group.run_members[i]) continue;
      lost.push_back(std::u16string(group.run_members[i]) +
                     (i < read.size() ? u" (read as " + Quoted(read[i]) + u")" : std::u16string()));
    }
    if (lost.empty()) return;
    message += u"; members cut: " + ListSome(lost);
  }
  out.push_back(MakeProblem(group.line, Severity::kWarning, "group-line-too-long", std::move(message)));
}

void CheckKind(const IniFile& ini, const LintKind& kind, const FormatLimits& limits, LintProblems& out) {
  CheckGroupSection(ini, kind, out);

  // Which groups name each action (by its place in kind.actions), as the test
  // run reads the members, and which numbers the editor's groups take.
  std::vector<Naming> named(kind.actions.size());
  std::vector<int> editor_numbers;
  for (const LintGroup& group : kind.groups) {
    CheckLongGroupLine(kind, group, limits, out);
    // The numbers the editor's groups hold are gathered here and sorted after the loop, so that
    // the ungrouped check can use binary_search.
    for (std::u16string_view item : group.editor_items) editor_numbers.push_back(ParseDecimal(item));

    // A member list made of one empty string is how a group with no members reads.
    const bool no_members = group.run_members.size() == 1 && group.run_members[0].empty();
    if (no_members) {
      if (group.enabled)
        out.push_back(MakeProblem(group.line, Severity::kNote, "empty-group",
                                  GroupName(group) + u" is switched on but names no action: the test run reports " +
                                      ReadError(kind, u"")));
      continue;
    }
    for (std::u16string_view member : group.run_members) {
      if (member.empty()) {
        if (group.enabled)
          out.push_back(MakeProblem(group.line, Severity::kWarning, "member-not-number",
                                    GroupName(group) + u" has an empty member: the editor skips it, the test run "
                                                       u"reports " + ReadError(kind, u"")));
        continue;
      }
      if (!IsPlainNumber(member)) {
        // The message says whether the action section really has a key spelled like this member.
        const bool found = ini.Value(kind.action_section, member).has_value();
        out.push_back(MakeProblem(
            group.line, Severity::kWarning, "member-not-number",
            GroupName(group) + u" names " + Quoted(member) + u": the editor takes it for action " +
                FormatDecimal(ParseDecimal(member)) + u", the test run for the key " + Quoted(member) +
                (found ? u"" : u", which [" + std::u16string(kind.action_section) + u"] does not have")));
        continue;
      }
      const LintAction* action = kind.FindAction(member);
      // A blank action counts as missing here, because it never receives a Naming entry.
      if (!action || Trim(action->text).empty()) {
        out.push_back(MakeProblem(
            group.line, Severity::kWarning, "missing-member",
            GroupName(group) + u" names " + ActionName(kind, member) +
                (action ? u", whose value is empty" : u", which does not exist") +
                (group.enabled ? u": the test run reports " + ReadError(kind, member) : u"")));
        continue;
      }
      Naming& naming = named[size_t(action - kind.actions.data())];
      // An action already named has its earlier group compared with this one. The same group
      // naming it twice, and two groups that are both switched on, lead to different consequences
      // in the message.
      if (naming.first >= 0) {
        const LintGroup& first = kind.groups[size_t(naming.first)];
        const bool same = &first == &group;
        LintProblem p = MakeProblem(
            group.line, Severity::kWarning, "grouped-twice",
            ActionName(kind, member) + (same ? u" is named twice by " + GroupName(group)
                                             : u" is named by " + GroupName(first) + u" (line " +
                                                   FormatDecimal(first.line) + u") and again by " + GroupName(group)) +
                (first.enabled && group.enabled && !same
                     ? u": the test run runs it twice, the editor keeps it in the first group only"
                     : same && group.enabled ? u": the test run runs it twice"
                                             : u": the editor keeps it in the first group only, and saving drops it "
                                               u"from the other"));
        // Section and key are set so that the document checker can tie this problem to the action
        // rather than only to the group line.
        p.section = kind.action_section;
        p.key = member;
        out.push_back(std::move(p));
      } else {
        // The first naming group is kept as an index into kind.groups, so it can be looked up
        // again in the message above.
        naming.first = int(&group - kind.groups.data());
      }
      // any_enabled counts every group that names the action, including repeated namings, so one
      // group that is switched on is enough for the test run to run it.
      naming.any_enabled = naming.any_enabled || group.enabled;
    }
  }
  std::sort(editor_numbers.begin(), editor_numbers.end());

  // Switched-off groups whose actions no group that is on names.
  for (const LintGroup& group : kind.groups) {
    if (group.enabled) continue;
    std::vector<size_t> silent;  // the actions it names, by place, in the order first named
    bool elsewhere = false;
    for (std::u16string_view member : group.run_members) {
      const LintAction* action = kind.FindAction(member);
      if (!action) continue;
      const size_t at = size_t(action - kind.actions.data());
      // An action with no first group was never counted in the first pass, for instance because
      // its text is blank.
      if (named[at].first < 0) continue;  // not an action the test run runs
      // The group itself is switched off, so any_enabled being true means some other group that is
      // switched on runs the action.
      elsewhere = elsewhere || named[at].any_enabled;
      silent.push_back(at);
    }
    if (silent.empty() || elsewhere) continue;
    // Each once, in the order the group names them.
    std::vector<size_t> order(silent.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = i;
    // This keeps the first occurrence of each action in the group's order. For example, silent =
    // [5, 2, 5] gives order [1, 0, 2] and keep [true, true, false].
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return silent[a] < silent[b]; });
    std::vector<bool> keep(silent.size(), false);
    for (size_t i = 0; i < order.size(); ++i) keep[order[i]] = i == 0 || silent[order[i]] != silent[order[i - 1]];
    std::vector<std::u16string_view> names;
    for (size_t i = 0; i < silent.size(); ++i)
      if (keep[i]) names.push_back(kind.actions[silent[i]].key);
    out.push_back(MakeProblem(group.line, Severity::kWarning, "never-runs",
                              GroupName(group) + u" is switched off and names only its own actions: the test run "
                                                 u"never runs " + (names.size() == 1 ? u"action " : u"actions ") +
                                  ListSome(names)));
  }

  const std::u16string default_group = Quoted(kind.DefaultGroupName());
  for (const LintAction& action : kind.actions) {
    const Naming& naming = named[size_t(&action - kind.actions.data())];
    const bool run_runs = naming.any_enabled;
    if (!action.editor_reads) {
      // Keys below the editor's gap and blank actions get no key-gap error.
      if (action.number < kind.editor_gap || Trim(action.text).empty()) continue;
      out.push_back(ActionProblem(
          kind, action, Severity::kError, "key-gap",
          ActionName(kind, action.key) + u" comes after the " +
              (kind.gap_is_empty_key ? u"empty" : u"missing") + u" key " + FormatDecimal(kind.editor_gap) +
              u": the editor stops reading there and drops it on save" +
              (run_runs ? u", while the test run still runs it" : u"")));
      continue;
    }
    // An action is ungrouped only if no group names it as the test run reads the members and no
    // editor group holds its number either.
    if (naming.first < 0 && !std::binary_search(editor_numbers.begin(), editor_numbers.end(), action.number)) {
      out.push_back(ActionProblem(kind, action, Severity::kWarning, "ungrouped-action",
                                  ActionName(kind, action.key) +
                                      u" is in no group: the test run never runs it, the editor puts it in " +
                                      default_group + u" unticked"));
    }
  }
}

}  // namespace

// The group checks run separately for each kind, so a group only ever names actions of its own
// kind.
void CheckGroups(const IniFile& ini, const PluginView& view, const FormatLimits& limits, LintProblems& out) {
  for (const LintKind& kind : view.kinds) CheckKind(ini, kind, limits, out);
}

}  // namespace kestrel
