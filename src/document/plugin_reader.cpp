#include "document/plugin_reader.h"

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <map>
#include <new>
#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

#include "format/readings.h"
#include "platform/ini_file.h"
#include "platform/text.h"

namespace kestrel {
namespace {

std::u16string ReadWhole(const IniFile& ini, std::u16string_view key) {
  return ini.Value(kSettingsSection, key).value_or(std::u16string());
}

// Action strings are read whole, however long: a long one must survive an
// open and save. The section ends at the first missing or blank key.
void ReadActions(const IniFile& ini, const KindSections& sections, std::vector<ACTION>& actions,
                 std::vector<int>& lines) {
  ReadEditorActions(ini, sections.actions, [&](int k, std::u16string_view value) {
    actions.push_back(ACTION{Trim(value), sections.kind, k});
    lines.push_back(ini.KeyLine(sections.actions, FormatDecimal(k)));
  });
}

// The kind of section an action is saved in: the kind it parses as, else the
// kind of the section it was read from.
int SavedKind(const ACTION& action, ActionClass parsed) {
  switch (parsed) {
    case ActionClass::kRegistry: return kRegistryKind;
    case ActionClass::kFileFolder: return kFileFolderKind;
    case ActionClass::kNone: break;
  }
  return action.kind;
}

// File/folder actions first, then registry actions, each in the order read,
// with the kind each parses as beside it. An action filed under the other
// kind's section (a registry string under "DISK") joins the actions of its
// own kind: saving moves it into that kind's section, so the document stands
// in the order that reading the saved file gives, and a second save writes
// the same file.
CActionArray InDocumentOrder(std::vector<ACTION>& read, std::vector<int>& lines, std::vector<ActionClass>& kinds) {
  std::vector<ActionClass> kinds_read;
  kinds_read.reserve(read.size());
  for (const ACTION& action : read) kinds_read.push_back(ParseAction(action.text).kind);
  CActionArray actions;
  std::vector<int> ordered_lines;
  actions.reserve(read.size());
  kinds.reserve(read.size());
  ordered_lines.reserve(read.size());
  for (bool registry : {false, true})
    for (size_t i = 0; i < read.size(); ++i)
      if ((SavedKind(read[i], kinds_read[i]) == kRegistryKind) == registry) {
        actions.push_back(std::move(read[i]));
        kinds.push_back(kinds_read[i]);
        ordered_lines.push_back(lines[i]);
      }
  lines = std::move(ordered_lines);
  return actions;
}

// Group lines, read whole so that no member list is cut.
void ReadGroupLines(const IniFile& ini, const KindSections& sections, PluginModel& model,
                    std::vector<std::u16string>& member_lists, std::vector<std::u16string>& warnings) {
  const GroupSectionEnd end =
      ReadEditorGroupLines(ini, sections.groups, [&](int k, std::u16string_view, const GroupLine& group) {
        const int id = GroupIdForKey(k, sections.kind);
        model.AddGroup(id, -1, group.name);
        model.SetGroupChecked(id, group.enabled);
        member_lists.emplace_back(group.members);
      });
  if (end.why == GroupsEnd::kBroken) warnings.push_back(u"Error reading groups");
}

// Number -> group id of the first member list naming it.
std::unordered_map<int, int> GroupsOfNumbers(const std::vector<std::u16string>& member_lists, int kind) {
  std::unordered_map<int, int> groups;
  for (size_t i = 0; i < member_lists.size(); ++i)
    for (std::u16string_view item : EditorMembers(member_lists[i]))
      groups.try_emplace(ParseDecimal(item), GroupIdForKey(int(i), kind));
  return groups;
}

int GroupOf(const std::unordered_map<int, int>& groups, int number, int kind) {
  auto it = groups.find(number);
  return it == groups.end() ? kind : it->second;
}

// The indexes of the actions a kind's member lists name: for each item, the
// first action of that kind with that number.
void CollectChecked(const std::vector<std::u16string>& member_lists, int kind,
                    const std::map<std::pair<int, int>, int>& first_action, std::vector<int>& checked) {
  for (const std::u16string& list : member_lists)
    for (std::u16string_view item : EditorMembers(list)) {
      auto it = first_action.find({kind, ParseDecimal(item)});
      if (it != first_action.end()) checked.push_back(it->second);
    }
}

// Each action's group and check mark, as the member lists say.
void PlaceActions(CActionArray& actions, const std::vector<ActionClass>& kinds,
                  const std::vector<std::u16string> (&member_lists)[2], std::vector<int>& group_of_action,
                  std::vector<bool>& checked_action) {
  std::map<std::pair<int, int>, int> first_action;  // (kind, number) -> index
  for (int i = 0; i < int(actions.size()); ++i) first_action.try_emplace({actions[i].kind, actions[i].number}, i);
  std::vector<int> checked;
  CollectChecked(member_lists[kRegistryKind], kRegistryKind, first_action, checked);
  CollectChecked(member_lists[kFileFolderKind], kFileFolderKind, first_action, checked);

  const auto registry_groups = GroupsOfNumbers(member_lists[kRegistryKind], kRegistryKind);
  const auto file_folder_groups = GroupsOfNumbers(member_lists[kFileFolderKind], kFileFolderKind);
  // The member lists of a kind name keys of that kind's section. An action
  // filed under the other kind's section is named by none of them: its
  // number is a key of the other section, where it may name an unrelated
  // action. It joins its kind's default group, ticked as the lists of its own
  // section say, which is where the file saved from it puts it back.
  auto group_of = [](const std::unordered_map<int, int>& groups, const ACTION& action, int kind) {
    return action.kind == kind ? GroupOf(groups, action.number, kind) : kind;
  };
  group_of_action.assign(actions.size(), 0);
  checked_action.assign(actions.size(), false);
  for (size_t i = 0; i < actions.size(); ++i) {
    if (kinds[i] == ActionClass::kRegistry)
      group_of_action[i] = group_of(registry_groups, actions[i], kRegistryKind);
    else if (kinds[i] == ActionClass::kFileFolder)
      group_of_action[i] = group_of(file_folder_groups, actions[i], kFileFolderKind);
    else
      group_of_action[i] = actions[i].kind;
  }
  // Only an action the list shows can be ticked.
  for (int index : checked)
    if (kinds[size_t(index)] != ActionClass::kNone) checked_action[size_t(index)] = true;
}

}  // namespace

std::u16string PathText(const std::filesystem::path& path) { return PathChars(path); }

namespace {

// What the reader takes from the file before the model is built.
struct ReadFile {
  PluginHeader header;
  bool show_groups = false;
  CActionArray actions;
  std::vector<int> lines;
  std::vector<ActionClass> kinds;
};

enum class Refusal { kNone, kInvalid, kNameTooLong, kEncrypted, kHeader, kNoActions };

// The refusals the header decides, in their order; the three strings it
// needs go to `file`.
Refusal HeaderRefusal(const IniFile& ini, ReadFile& file) {
  if (ReadEncrypted(ini) != 0) return Refusal::kEncrypted;
  std::u16string* const fields[] = {&file.header.description, &file.header.version, &file.header.provider};
  for (size_t i = 0; i < kRequiredHeaderKeys.size(); ++i) {
    std::optional<std::u16string> value = ReadEditorHeader(ini, kRequiredHeaderKeys[i]);
    if (!value) return Refusal::kHeader;
    *fields[i] = std::move(*value);
  }
  return Refusal::kNone;
}

// What the user is told of a refusal.
std::u16string_view RefusalText(Refusal refusal) {
  switch (refusal) {
    case Refusal::kInvalid: return u"Invalid file";
    case Refusal::kNameTooLong: return u"Invalid file\n\nThe file name is too long.";
    case Refusal::kEncrypted: return u"Cannot edit encrypted plug-ins";
    case Refusal::kHeader:
    case Refusal::kNoActions: return u"Error reading file";
    case Refusal::kNone: break;
  }
  return {};
}

// Reads what the model takes from the file; says why when it is refused.
// The steps and their order are those of the refusals.
Refusal ReadTheFile(const IniFile& ini, ReadFile& file) {
  if (const Refusal refusal = HeaderRefusal(ini, file); refusal != Refusal::kNone) return refusal;
  // Read whole: a value cut here would be saved cut.
  file.header.path = ReadWhole(ini, kPathKey);
  file.header.icon = ReadWhole(ini, kIconKey);
  file.header.name = ReadWhole(ini, kNameKey);
  file.header.path_must_exist = ReadWhole(ini, kPathMustExistKey);
  file.header.verify = ReadWhole(ini, kVerifyKey);
  file.header.warning = ReadWhole(ini, kWarningKey);
  file.show_groups = ReadShowGroups(ini);
  std::vector<ACTION> sections;
  ReadActions(ini, kFileFolderSections, sections, file.lines);
  ReadActions(ini, kRegistrySections, sections, file.lines);
  file.actions = InDocumentOrder(sections, file.lines, file.kinds);
  return file.actions.empty() ? Refusal::kNoActions : Refusal::kNone;
}

PluginModel BuildModel(const IniFile& ini, ReadFile& file, std::vector<std::u16string>& warnings) {
  PluginModel model;
  model.MutableHeader() = std::move(file.header);
  model.SetShowGroupsQuietly(file.show_groups);
  std::vector<std::u16string> member_lists[2];
  ReadGroupLines(ini, kRegistrySections, model, member_lists[kRegistryKind], warnings);
  ReadGroupLines(ini, kFileFolderSections, model, member_lists[kFileFolderKind], warnings);
  if (!model.HasGroup(kDefaultRegistryGroup)) model.AddGroup(kDefaultRegistryGroup, -1, u"Registry Actions");
  if (!model.HasGroup(kDefaultFileFolderGroup)) model.AddGroup(kDefaultFileFolderGroup, -1, u"File/Folder Actions");

  std::vector<int> groups;
  std::vector<bool> checked;
  PlaceActions(file.actions, file.kinds, member_lists, groups, checked);
  model.ReserveActions(file.actions.size());
  for (size_t i = 0; i < file.actions.size(); ++i) {
    ACTION& action = file.actions[i];
    model.AppendAction(PluginAction{0, std::move(action.text), action.kind, action.number, groups[i], checked[i],
                                    file.lines[i]},
                       file.kinds[i]);
  }
  return model;
}

}  // namespace

PluginRead ReadPluginFile(const std::filesystem::path& path, const std::optional<std::u16string>& user_name,
                          const PluginHeader& kept) {
  // The whole file is read before anything is built, so that running out of
  // memory costs the caller nothing.
  Refusal refusal = Refusal::kNone;
  std::optional<IniFile> ini;
  ReadFile file;
  std::error_code error;
  if (path.empty() || !std::filesystem::exists(path, error)) {
    refusal = error.value() == ENAMETOOLONG ? Refusal::kNameTooLong : Refusal::kInvalid;
  } else {
    ini.emplace(path);
    if (ini->OutOfMemory()) throw std::bad_alloc();
    refusal = ReadTheFile(*ini, file);
  }

  PluginRead result;
  if (refusal != Refusal::kNone) {
    // New's plug-in; the extra header values of a file whose header was read
    // come along, else those kept.
    result.model = PluginModel::NewPlugin(user_name, refusal == Refusal::kNoActions ? file.header : kept);
    result.warnings.emplace_back(RefusalText(refusal));
    return result;
  }
  result.model = BuildModel(*ini, file, result.warnings);
  result.read = true;
  return result;
}

Result<void> ReaderTakes(const IniFile& ini) {
  ReadFile header;
  Refusal refusal = HeaderRefusal(ini, header);
  if (refusal == Refusal::kNone) {
    // ReadActions finds no action when key 0 of both sections is missing or blank.
    refusal = Refusal::kNoActions;
    for (std::u16string_view section : {kFileFolderSections.actions, kRegistrySections.actions})
      if (const auto first = ini.ValueView(section, u"0"); first && !Trim(*first).empty()) refusal = Refusal::kNone;
  }
  if (refusal == Refusal::kNone) return {};
  return Problem{ToUtf8(RefusalText(refusal))};
}

}  // namespace kestrel
