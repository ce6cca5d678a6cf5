/*
 * Works out, without writing anything, what one registry action would delete, and logs each key or
 * value found as a tab-led "Deleted" line while raising the matching total. EvaluateRegistryAction
 * finds the verb and splits its argument into root, key path and value or prefix, then dispatches
 * to one evaluator. EvaluateValueList and EvaluateKeyList first collect matching names from an
 * open key, close it, then hand each name to EvaluateDeleteValue or EvaluateKey. EvaluateKey walks
 * the whole subtree first and reports only when every key in it opens, so a subtree that fails
 * part-way yields no lines. Every walk polls the RunStop between items.
 */
#include "testrun/registry_evaluation.h"

#include <utility>
#include <vector>

#include "document/registry_action.h"
#include "platform/text.h"
#include "testrun/log_text.h"

namespace kestrel {

namespace {

// Builds a then sep then b in one allocation; EvaluateKeyList uses it to make "key\sub" paths from
// the action's root.
std::u16string Joined(std::u16string_view a, char16_t sep, std::u16string_view b) {
  std::u16string out;
  out.reserve(a.size() + 1 + b.size());
  out.append(a);
  out += sep;
  out.append(b);
  return out;
}

// "\tDeleted Value: " + root + "\" + key path + sep + value name.
void AddValueLine(CTestResults& results, std::u16string_view root_name, std::u16string_view key_path,
                  char16_t sep, std::u16string_view value_name) {
  std::u16string line = u"\tDeleted Value: ";
  line += root_name;
  line += u'\\';
  AppendForLog(line, key_path);
  line += sep;
  AppendForLog(line, value_name);
  ++results.registry_values_deleted;
  results.AddLine(std::move(line));
}

}  // namespace

// Only a root key has a log name; an empty result makes EvaluateKey skip its "Deleted Key" line.
std::u16string GetRootDisplayName(const RegKey& key) {
  return key.IsRoot() ? RootLogName(key.RootValue()) : std::u16string();
}

bool SplitRegistryArgument(std::u16string_view argument, bool with_value, RegRoot& root, std::u16string& key_path,
                           std::u16string& value_name) {
  const RegistrySplit split = SplitRemainder(argument, with_value);
  // On a partial split the output arguments are left as they were and the caller logs nothing for
  // the action.
  if (split.stage != RegistrySplit::kComplete) return false;
  root = split.root;
  key_path = split.key_path;
  // A verb without a value part gets an empty value name, whatever the split held.
  value_name = with_value ? split.value_name : std::u16string_view();
  return true;
}

void EvaluateRegistryAction(CTestResults& results, const Registry& registry,
                            std::u16string_view action_string, RunStop stop) {
  // Only the first verb found counts: later verbs are not tried.
  const std::optional<VerbFound> found = FindVerb(action_string);
  if (!found) return;
  RegRoot root{};
  std::u16string key_path, value_name;
  // An argument that does not split ends the action with no line here; the caller has already
  // logged the parse result.
  if (!SplitRegistryArgument(found->remainder, InfoOf(found->verb).has_value, root, key_path, value_name)) return;
  switch (found->verb) {
    case RegVerb::kDeleteValue: EvaluateDeleteValue(results, registry, root, key_path, value_name); break;
    case RegVerb::kDeleteKey: EvaluateKey(results, registry, RegKey::Root(root), key_path, false, stop); break;
    // For the list verbs the value part of the argument is a name prefix, not a full name.
    case RegVerb::kDeleteValueList: EvaluateValueList(results, registry, root, key_path, value_name, stop); break;
    case RegVerb::kDeleteKeyList: EvaluateKeyList(results, registry, root, key_path, value_name, stop); break;
    case RegVerb::kEmptyKey: EvaluateKey(results, registry, RegKey::Root(root), key_path, true, stop); break;
  }
}

void EvaluateDeleteValue(CTestResults& results, const Registry& registry, RegRoot root, std::u16string_view key_path,
                         std::u16string_view value_name) {
  RegKey key;
  // A key that does not open with the requested rights reports nothing, so only deletable values
  // appear.
  if (registry.OpenKey(root, key_path, kValueWalkAccess, key) != RegError::kSuccess) return;
  // Only the value's existence is asked for: no data buffer is passed.
  if (registry.QueryValue(key, value_name, nullptr) == RegError::kSuccess)
    AddValueLine(results, RootLogName(root), key_path, u',', value_name);
}

void EvaluateValueList(CTestResults& results, const Registry& registry, RegRoot root, std::u16string_view key_path,
                       std::u16string_view prefix, RunStop stop) {
  // Names are gathered first and evaluated after the enumerating handle is closed, so each
  // EvaluateDeleteValue opens the key afresh.
  std::vector<std::u16string> names;
  {
    RegKey key;
    if (registry.OpenKey(root, key_path, kValueWalkAccess, key) == RegError::kSuccess) {
      for (uint32_t index = 0;; ++index) {
        if (stop.Requested()) return;
        std::u16string name;
        RegError rc = registry.EnumValue(key, index, kListNameChars, name);
        if (rc == RegError::kNoMoreItems) break;
        if (rc != RegError::kSuccess) continue;  // this index gives no name; the next may
        // Matching ignores case, so prefix "last" keeps "LastFile".
        if (StartsWithNoCase(name, prefix)) names.push_back(std::move(name));
      }
    }
  }  // the key is closed before the names are evaluated
  for (const auto& name : names) {
    if (stop.Requested()) return;
    EvaluateDeleteValue(results, registry, root, key_path, name);
  }
}

void EvaluateKeyList(CTestResults& results, const Registry& registry, RegRoot root, std::u16string_view key_path,
                     std::u16string_view prefix, RunStop stop) {
  std::vector<std::u16string> names;
  {
    RegKey key;
    if (registry.OpenKey(root, key_path, kValueWalkAccess, key) == RegError::kSuccess) {
      for (uint32_t index = 0;; ++index) {
        if (stop.Requested()) return;
        std::u16string name;
        // Unlike the value list, any enumeration error ends the listing rather than skipping that
        // index.
        if (registry.EnumKey(key, index, kListNameChars, name) != RegError::kSuccess) break;
        if (StartsWithNoCase(name, prefix)) names.push_back(std::move(name));
      }
    }
  }
  for (const auto& name : names) {
    if (stop.Requested()) return;
    // Each matching subkey is evaluated from the root as its own delete-key action, so each gets
    // its own subtree walk and line.
    EvaluateKey(results, registry, RegKey::Root(root), Joined(key_path, u'\\', name), false, stop);
  }
}

RegError EvaluateKey(CTestResults& results, const Registry& registry, const RegKey& parent,
                     std::u16string_view key_path, bool keep_key, RunStop stop) {
  // An empty path would make the walk cover the parent itself.
  if (key_path.empty()) return RegError::kBadKey;

  // Depth first over the subtree with an explicit stack of open keys, so a deep
  // tree costs heap, not call stack. Each level enumerates its subkeys by index
  // and the walk ends at the first key that does not open or enumerate.
  struct Level {
    RegKey key;
    uint32_t next_index = 0;
  };
  std::vector<Level> stack;
  stack.emplace_back();
  // The action's own key is the bottom of the stack; if it does not open, its error is returned
  // and nothing is logged.
  RegError rc = registry.OpenKey(parent, key_path, kKeyWalkAccess, stack.back().key);
  if (rc != RegError::kSuccess) return rc;

  std::u16string name;
  while (true) {
    // A stop leaves with nothing logged for this key, even if most of the subtree was walked.
    if (stop.Requested()) return kErrorRunStopped;
    Level& level = stack.back();
    rc = registry.EnumKey(level.key, level.next_index, kKeyWalkNameChars, name);
    if (rc == RegError::kNoMoreItems) {
      // Popping back to a parent resumes at its next_index, already advanced past the child just
      // finished.
      if (stack.size() == 1) break;  // the action's own key is done with its subkeys
      stack.pop_back();
      continue;
    }
    if (rc != RegError::kSuccess) return rc;
    // Advanced before descending, so the parent's next enumeration after the child is popped picks
    // the next sibling.
    ++level.next_index;
    if (name.empty()) return RegError::kBadKey;
    // The stack holds the own key plus its descendants: at size 513 (512 levels below the action's
    // key) any further subkey ends the walk with kErrorTreeTooDeep.
    if (stack.size() > kMaxKeyDepth) return kErrorTreeTooDeep;
    RegKey child;
    rc = registry.OpenKey(level.key, name, kKeyWalkAccess, child);
    if (rc != RegError::kSuccess) return rc;
    stack.push_back(Level{std::move(child), 0});
  }

  // Computed only after the whole subtree opened, so a failure anywhere below leaves no line.
  std::u16string root_name = GetRootDisplayName(parent);
  if (!keep_key) {
    // A parent that is an already opened key has no log name: the key counts as deletable but no
    // line or total is added.
    if (!root_name.empty()) {
      std::u16string line = u"\tDeleted Key: ";
      line += root_name;
      line += u'\\';
      AppendForLog(line, key_path);
      ++results.registry_keys_deleted;
      results.AddLine(std::move(line));
    }
    return RegError::kSuccess;
  }
  // The front level still holds the action's own key, opened with kKeyWalkAccess at the start of
  // the walk.
  const RegKey& own = stack.front().key;
  for (uint32_t index = 0;; ++index) {
    if (stop.Requested()) return kErrorRunStopped;
    if (registry.EnumValue(own, index, kKeyWalkNameChars, name) != RegError::kSuccess) break;
    // Values of an emptied key are logged as root\key\value, with a backslash instead of the comma
    // used by delete-value.
    AddValueLine(results, root_name, key_path, u'\\', name);
  }
  return RegError::kSuccess;
}

}  // namespace kestrel
