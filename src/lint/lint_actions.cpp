// The action strings themselves: lengths, kinds, roots, paths and twins.

#include <algorithm>
#include <functional>
#include <vector>

#include "document/action_text.h"
#include "document/records.h"
#include "lint/lint_checks.h"
#include "lint/lint_paths.h"
#include "lint/lint_verbs.h"
#include "platform/text.h"

namespace kestrel {
namespace {

// Wraps a section name in square brackets, as the file writes it, so that REGISTRY reads
// [REGISTRY] in a message.
std::u16string Bracketed(std::u16string_view section) { return u"[" + std::u16string(section) + u"]"; }

// Checks the actions of one kind. Check is called once for each action and CheckTwins once after
// all of them. Both point action_ at the action being judged before they call Report, because
// Report reads it.
class ActionChecks {
 public:
  // Whether the settings section holds a path key is looked up once here: every file/folder action
  // that uses %PATH% needs that answer.
  ActionChecks(const IniFile& ini, const LintKind& kind, const FormatLimits& limits, LintProblems& out)
      : kind_(kind), limits_(limits), out_(out), has_path_setting_(ini.Value(kSettingsSection, kPathKey).has_value()) {}

  void Check(const LintAction& action) {
    action_ = &action;
    const std::u16string text(action.text);
    // An action that is blank after trimming gets no check here, and CheckTwins skips it as well.
    if (Trim(text).empty()) return;
    // An action that is too long is still parsed and checked below, so it can collect further
    // problems besides this one.
    if (!limits_.RunTakesAction(text.size())) {
      Report(Severity::kError, "action-too-long",
             u"an action of " + Grouped(long(text.size())) + (text.size() == 1 ? u" character" : u" characters") +
                 u": the test run reads only actions of " + Grouped(long(FormatLimits::kShortestRunAction)) + u" to " +
                 Grouped(long(limits_.LongestRunAction())) + u" characters and reports " + ReadError());
    }
    // Under the registry section, text that does not parse as a registry action is first searched
    // for a mistyped verb. When one is found, that is the only problem reported for the action.
    const ParsedAction parsed = ParseAction(text);
    const bool registry_section = kind_.kind == kRegistryKind;
    if (registry_section && parsed.kind != ActionClass::kRegistry) {
      if (const std::optional<UnknownVerb> unknown = FindUnknownVerb(text)) {
        std::optional<std::u16string> replacement;
        std::u16string hint;
        if (unknown->suggestion) {
          replacement = text;
          // The suggestion swaps just the misspelt word at its offset and leaves the rest of the
          // action as it was written.
          replacement->replace(unknown->begin, unknown->word.size(), *unknown->suggestion);
          hint = u"; write " + *unknown->suggestion;
        }
        Report(Severity::kError, "unknown-verb",
               unknown->word + u" is not a registry verb (" + VerbList() + u")" + hint, replacement);
        return;
      }
    }
    // The branches exclude each other. The detailed checks run only for an action whose parsed
    // class matches its section: registry actions under the registry section, file/folder actions
    // elsewhere.
    if (parsed.kind == ActionClass::kRegistry && !registry_section) {
      Report(Severity::kWarning, "misfiled-action",
             u"a registry action under " + Bracketed(kind_.action_section) +
                 u": the editor shows and saves it as a registry action, the test run takes it for a file/folder "
                 u"action");
    } else if (parsed.kind == ActionClass::kFileFolder && registry_section) {
      Report(Severity::kWarning, "misfiled-action",
             u"a file/folder action under " + Bracketed(kind_.action_section) +
                 u": the editor shows and saves it as a file/folder action, the test run cannot parse it and does "
                 u"nothing");
    } else if (parsed.kind == ActionClass::kNone) {
      Report(Severity::kError, "unparsable-action",
             registry_section ? u"no registry action: none of " + VerbList(true) +
                                    u" is followed by \"=\" and a key; the test run does nothing with it"
                              : u"no file/folder action: the path holds no \"\\\"; the test run does nothing with it");
    } else if (parsed.kind == ActionClass::kRegistry) {
      CheckRegistry(parsed.reg);
    } else {
      CheckFileFolder(parsed.disk);
    }
  }

  // Actions the editor would save alike: each later one is told which came
  // first. Only a hash of each saved text is kept, so that a million actions
  // cost no second copy of their texts; equal hashes are compared in full.
  void CheckTwins() {
    struct Saved {
      size_t hash;
      size_t index;
    };
    std::vector<Saved> saved;
    // Blank actions are left out, so a run of equal hashes only ever holds actions that have text.
    saved.reserve(kind_.actions.size());
    for (size_t i = 0; i < kind_.actions.size(); ++i)
      if (!Trim(kind_.actions[i].text).empty())
        saved.push_back({std::hash<std::u16string>()(TwinText(kind_.actions[i].text)), i});
    // Sorting by hash and then by index puts equal hashes next to each other with the earliest key
    // first. That way the first of equal texts met in a run is the one the later ones are reported
    // against.
    std::sort(saved.begin(), saved.end(),
              [](const Saved& a, const Saved& b) { return a.hash != b.hash ? a.hash < b.hash : a.index < b.index; });
    for (size_t run = 0; run < saved.size();) {
      size_t end = run + 1;
      while (end < saved.size() && saved[end].hash == saved[run].hash) ++end;
      // A hash that occurs only once cannot have a twin, so it needs no comparison.
      if (end - run > 1) {
        // Within a run, texts that differ but share a hash each get their own first entry, so a
        // hash collision is never reported as a duplicate.
        std::vector<std::pair<std::u16string, const LintAction*>> firsts;
        for (size_t i = run; i < end; ++i) {
          const LintAction& action = kind_.actions[saved[i].index];
          std::u16string text = TwinText(action.text);
          auto first = std::find_if(firsts.begin(), firsts.end(), [&](const auto& f) { return f.first == text; });
          if (first == firsts.end()) {
            firsts.emplace_back(std::move(text), &action);
            continue;
          }
          // For example, if keys 3 and 7 save to the same upper-cased text, key 7 is reported as
          // "the same action as key 3".
          action_ = &action;
          Report(Severity::kWarning, "duplicate-action",
                 u"the same action as key " + std::u16string(first->second->key) + u" (line " +
                     FormatDecimal(first->second->line) + u")");
        }
      }
      run = end;
    }
  }

 private:
  // Puts the action's name in front of the message, as in "action 3 of [REGISTRY]: ...". It ties
  // the section, key and line to the problem through ActionProblem. A replacement, when given, is
  // the whole suggested action text.
  void Report(Severity severity, const char* check, std::u16string message,
              std::optional<std::u16string> replacement = std::nullopt) {
    LintProblem p = ActionProblem(kind_, *action_, severity, check, ActionName(kind_, action_->key) + u": " + message);
    p.replacement = std::move(replacement);
    out_.push_back(std::move(p));
  }

  std::u16string ReadError() const {
    return u"\"Error: Unable to read " + std::u16string(kind_.noun) + u" action #" + std::u16string(action_->key) + u"\"";
  }

  void CheckRegistry(const REGACTION& reg) {
    // If the action has a value part whose remainder holds no comma, the value name is what is
    // missing. Otherwise the split stopped at the separator between the root and the key.
    if (RegSplitStoppedEarly(reg)) {
      const bool comma = reg.has_value && reg.remainder.rfind(u',') == std::u16string::npos;
      Report(Severity::kError, "unparsable-action",
             comma ? reg.verb + u" needs \",\" and a value name after the key; the test run does nothing with it"
                   : u"no \"\\\" between the root and the key; the test run does nothing with it");
      return;
    }
    // A default root means the root name matched none of the roots the test run knows.
    if (reg.root == RegRoot{}) {
      std::optional<std::u16string> replacement;
      std::u16string hint;
      // The short name of one of the four roots: its full name is the fix.
      const RegRootName* name = FindRegRootName(Trim(reg.root_name));
      const std::u16string_view full = name ? RegRootFullName(name->root) : std::u16string_view();
      // A fix is offered only when the name is a known short name of a root, so that writing the
      // full name in its place changes the text.
      if (!full.empty() && name->name != full) {
        REGACTION fixed = reg;
        fixed.root_name = full;
        replacement = ComposeRegAction(fixed);
        hint = u"; write " + std::u16string(full);
      }
      Report(Severity::kError, "unknown-root",
             Quoted(reg.root_name) + u" is not a root the test run knows (HKEY_CLASSES_ROOT, HKEY_CURRENT_USER, "
                                     u"HKEY_LOCAL_MACHINE, HKEY_USERS)" + hint,
             replacement);
      return;
    }
    // The user-hive check runs before the verb checks and can add its own warning next to theirs.
    CheckUserKey(reg);
    const std::optional<RegVerb> verb = VerbOf(reg);
    const bool key_verb = verb == RegVerb::kDeleteKey || verb == RegVerb::kEmptyKey;
    std::u16string key_path = Trim(reg.key_path);
    // A key path that is empty after trimming means the key verb targets the root itself.
    if (key_verb && key_path.empty()) {
      Report(Severity::kWarning, "never-runs",
             u"a key action on a whole root: the test run never evaluates it");
    } else if (key_verb && ProtectedKey(key_path)) {
      Report(Severity::kWarning, "dangerous",
             u"deletes " + *ProtectedKey(key_path) + u" under " + reg.root_name);
    } else if (verb == RegVerb::kDeleteKeyList && KeyListTakesProtectedKey(key_path, reg.value_name)) {
      Report(Severity::kWarning, "dangerous",
             u"the subkeys starting with " + Quoted(reg.value_name) + u" under " + reg.root_name +
                 (key_path.empty() ? u"" : u"\\" + key_path) + u" include a key no plug-in should delete");
    }
  }

  // HKEY_USERS\S-1-5-21-...: one user's hive, by the number of that user.
  void CheckUserKey(const REGACTION& reg) {
    if (!EqualsNoCase(Trim(reg.root_name), u"HKEY_USERS")) return;
    const std::u16string_view path = reg.key_path;
    // S-1-5-21- is the well-known prefix of Windows account SIDs. Other SIDs under HKEY_USERS are
    // left alone.
    if (!StartsWithNoCase(path, u"S-1-5-21-")) return;
    const size_t slash = path.find(u'\\');
    // When there is no backslash, find returns npos, so the whole path is the SID and nothing lies
    // below it.
    const std::u16string_view sid = path.substr(0, slash);
    const std::u16string_view below = slash == std::u16string_view::npos ? u"" : path.substr(slash + 1);
    REGACTION fixed = reg;
    fixed.root_name = u"HKEY_CURRENT_USER";
    // A SID that ends in _Classes is that user's classes hive, so the fix points into
    // Software\Classes. For example, S-1-5-21-…-1001_Classes\CLSID becomes
    // HKEY_CURRENT_USER\Software\Classes\CLSID.
    const bool classes = sid.size() > 8 && EqualsNoCase(sid.substr(sid.size() - 8), u"_Classes");
    fixed.key_path = (classes ? u"Software\\Classes" + std::u16string(below.empty() ? u"" : u"\\") : u"") +
                     std::u16string(below);
    Report(Severity::kWarning, "user-specific-path",
           u"a key of one user's hive (" + std::u16string(sid) + u"); use HKEY_CURRENT_USER", ComposeRegAction(fixed));
  }

  void CheckFileFolder(const DISKACTION& disk) {
    const std::u16string text(action_->text);
    if (auto user = FindUserSpecificPath(text)) {
      std::u16string fixed = text;
      // The replacement covers only the span [begin, end) that the path search found, and the rest
      // of the action stays as written.
      fixed.replace(user->begin, user->end - user->begin, user->replacement);
      Report(Severity::kWarning, "user-specific-path",
             u"an absolute path inside one user's profile (" + text.substr(user->begin, user->end - user->begin) +
                 u"); use " + user->replacement,
             fixed);
    }
    for (const std::u16string& name : VariableNames(disk.whole)) {
      if (EqualsNoCase(name, u"PATH") && !has_path_setting_) {
        Report(Severity::kWarning, "unknown-variable",
               u"%PATH% without a PATH setting: the test run puts NULL in its place");
      } else if (!IsKnownVariable(name)) {
        Report(Severity::kWarning, "unknown-variable",
               u"%" + name + u"% is neither a path variable of the test run nor a variable of Windows");
      }
    }
    // An INI action returns after its own check, so the empty-folder and wildcard checks below
    // never apply to it.
    if (IsIniAction(disk)) {
      if (disk.ini_file.empty() || disk.ini_section.empty())
        Report(Severity::kWarning, "never-runs",
               disk.ini_file.empty() ? u"an INI action without \"|\" between file and section: it never finds a file"
                                     : u"an INI action without a section: it never finds anything to delete");
      return;
    }
    if (disk.empty_path) {
      // The folder is tested twice: once as written, then with trailing backslashes and blanks
      // removed. A match only after they are removed means the trailing backslash got the action
      // past the test run's guard.
      std::u16string folder = TypicalFolder(disk.whole);
      if (IsProtectedEmptyPath(folder)) {
        Report(Severity::kWarning, "never-runs",
               u"empties the Windows or system folder: the test run never evaluates it");
        return;
      }
      while (!folder.empty() && (folder.back() == u'\\' || IsBlank(folder.back()))) folder.pop_back();
      if (IsProtectedEmptyPath(folder)) {
        Report(Severity::kWarning, "dangerous",
               u"empties the Windows or system folder: the trailing \"\\\" slips past the guard that keeps the "
               u"test run from evaluating that");
      } else if (auto what = ProtectedFolder(folder)) {
        Report(Severity::kWarning, "dangerous", u"empties " + *what);
      }
      return;
    }
    bool everything = false;
    // Any one of the "|"-separated patterns that is * or *.* counts as matching every file.
    for (const std::u16string& pattern : SplitList(disk.pattern, u'|'))
      everything = everything || pattern == u"*" || pattern == u"*.*";
    // A match-all pattern is reported only when subfolders are included and the folder is a
    // protected one.
    if (everything && disk.subfolders) {
      if (auto what = ProtectedFolder(TypicalFolder(disk.folder)))
        Report(Severity::kWarning, "dangerous", u"deletes every file of " + *what + u" and of all its subfolders");
    }
  }

  // Twins are compared on the text a save would write, in upper case, so actions that differ only
  // in letter case count as the same.
  static std::u16string TwinText(std::u16string_view text) { return ToUpper(SavedActionText(text)); }

  const LintKind& kind_;
  const FormatLimits& limits_;
  LintProblems& out_;
  const bool has_path_setting_;
  const LintAction* action_ = nullptr;
};

}  // namespace

// Each kind gets its own ActionChecks, so duplicates are looked for only among the actions of one
// section.
void CheckActions(const IniFile& ini, const PluginView& view, const FormatLimits& limits, LintProblems& out) {
  for (const LintKind& kind : view.kinds) {
    ActionChecks checks(ini, kind, limits, out);
    for (const LintAction& action : kind.actions) checks.Check(action);
    checks.CheckTwins();
  }
}

}  // namespace kestrel
