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
void ReadActions(const IniFile& ini, const KindSections& sections, std::vector<ACTION>& actions) {
  ReadEditorActions(ini, sections.actions, [&](int k, std::u16string_view value) {
    actions.push_back(ACTION{Trim(value), sections.kind, k});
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

// The actions of a file parsed once, in the document's order: the kind of
// each, and the records of each kind in turn. Only the record an action
// parses as is kept, which keeps a large file's records small.
struct ParsedActions {
  std::vector<ActionClass> kinds;
  std::vector<DISKACTION> file_folder;
  std::vector<REGACTION> registry;
};

// File/folder actions first, then registry actions, each in the order read.
// An action filed under the other kind's section (a registry string under
// "DISK") joins the actions of its own kind: saving moves it into that kind's
// section, so the document stands in the order that reading the saved file
// gives, and a second save writes the same file.
CActionArray InDocumentOrder(std::vector<ACTION>& read, ParsedActions& parsed) {
  std::vector<ActionClass> kinds_read;
  kinds_read.reserve(read.size());
  for (const ACTION& action : read) {
    ParsedAction p = ParseAction(action.text);
    kinds_read.push_back(p.kind);
    // Both kinds' records are in the order read, which is the document's
    // order within each kind.
    if (p.kind == ActionClass::kRegistry) parsed.registry.push_back(std::move(p.reg));
    if (p.kind == ActionClass::kFileFolder) parsed.file_folder.push_back(std::move(p.disk));
  }
  CActionArray actions;
  actions.reserve(read.size());
  parsed.kinds.reserve(read.size());
  for (bool registry : {false, true})
    for (size_t i = 0; i < read.size(); ++i)
      if ((SavedKind(read[i], kinds_read[i]) == kRegistryKind) == registry) {
        actions.push_back(std::move(read[i]));
        parsed.kinds.push_back(kinds_read[i]);
      }
  return actions;
}

// Group lines, read whole so that no member list is cut.
void ReadGroupLines(const IniFile& ini, const KindSections& sections, CGroupedList& list,
                    std::vector<std::u16string>& member_lists, MessageSink& messages) {
  const GroupSectionEnd end =
      ReadEditorGroupLines(ini, sections.groups, [&](int k, std::u16string_view, const GroupLine& group) {
        const int id = GroupIdForKey(k, sections.kind);
        list.AddGroup(id, list.GroupCount(), group.name);
        list.SetGroupChecked(id, group.enabled);
        member_lists.emplace_back(group.members);
      });
  if (end.why == GroupsEnd::kBroken) messages.Warning(u"Error reading groups");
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

void FillList(ActionsList& actions, const ParsedActions& parsed) {
  PluginDocument& doc = actions.Document();
  CGroupedList& list = actions.List();

  std::map<std::pair<int, int>, int> first_action;  // (kind, number) -> index
  for (int i = 0; i < int(doc.actions.size()); ++i)
    first_action.try_emplace({doc.actions[i].kind, doc.actions[i].number}, i);
  std::vector<int> checked;
  CollectChecked(doc.registry_member_lists, kRegistryKind, first_action, checked);
  CollectChecked(doc.file_folder_member_lists, kFileFolderKind, first_action, checked);

  list.DeleteAllRows();
  list.EnableGroupView(true);

  const auto registry_groups = GroupsOfNumbers(doc.registry_member_lists, kRegistryKind);
  const auto file_folder_groups = GroupsOfNumbers(doc.file_folder_member_lists, kFileFolderKind);
  // The member lists of a kind name keys of that kind's section. An action
  // filed under the other kind's section is named by none of them: its
  // number is a key of the other section, where it may name an unrelated
  // action. It joins its kind's default group, ticked as the lists of its own
  // section say, which is where the file saved from it puts it back.
  auto group_of = [](const std::unordered_map<int, int>& groups, const ACTION& action, int kind) {
    return action.kind == kind ? GroupOf(groups, action.number, kind) : kind;
  };
  std::vector<int> row_of_action(size_t(int(doc.actions.size())), -1);
  size_t next_registry = 0;
  size_t next_file_folder = 0;
  for (int i = 0; i < int(doc.actions.size()); ++i) {
    const ACTION& action = doc.actions[i];
    const ActionClass kind = parsed.kinds[size_t(i)];
    if (kind == ActionClass::kRegistry) {
      row_of_action[size_t(i)] = actions.InsertRegistryRow(i, parsed.registry[next_registry++],
                                                           group_of(registry_groups, action, kRegistryKind));
    } else if (kind == ActionClass::kFileFolder) {
      row_of_action[size_t(i)] = actions.InsertFileFolderRow(i, parsed.file_folder[next_file_folder++],
                                                             group_of(file_folder_groups, action, kFileFolderKind));
    }
  }
  for (int index : checked)
    if (row_of_action[size_t(index)] >= 0) list.SetRowChecked(row_of_action[size_t(index)], true);
}

void AddDefaultGroup(CGroupedList& list, int id, std::u16string_view title, int position) {
  list.AddGroup(id, position, title);
  list.SetGroupChecked(id, true);
}

}  // namespace

void NewPlugin(ActionsList& actions, const std::optional<std::u16string>& user_name) {
  PluginDocument& doc = actions.Document();
  CGroupedList& list = actions.List();
  ActionsList::Quiet quiet(actions);

  doc.description.clear();
  doc.version = u"1.0";
  doc.provider = user_name.value_or(u"<unknown>");
  doc.current_path.clear();
  doc.filename_field = u"Untitled";

  list.DeleteAllRows();
  doc.actions.clear();
  doc.registry_member_lists.clear();
  doc.file_folder_member_lists.clear();
  doc.show_groups = false;

  list.RemoveAllGroups();
  list.ClearGroupRecords();
  list.EnableGroupView(true);
  AddDefaultGroup(list, kDefaultRegistryGroup, u"Registry Actions", 0);
  AddDefaultGroup(list, kDefaultFileFolderGroup, u"File/Folder Actions", 1);

  doc.modified = true;
  actions.RefreshList();
}

std::u16string PathText(const std::filesystem::path& path) {
  // The system's bytes (UTF-8 where names are bytes), or its wide characters.
#ifdef _WIN32
  return std::u16string(path.native().begin(), path.native().end());
#else
  return FromUtf8(path.native());
#endif
}

namespace {

// What the reader takes from the file before the document changes.
struct ReadFile {
  std::u16string description, version, provider;
  std::u16string path, icon, name, path_must_exist, verify, warning;
  bool show_groups = false;
  CActionArray actions;
  ParsedActions parsed;
};

enum class Refusal { kNone, kInvalid, kNameTooLong, kEncrypted, kHeader, kNoActions };

// The refusals the header decides, in their order; the three strings it
// needs go to `file`.
Refusal HeaderRefusal(const IniFile& ini, ReadFile& file) {
  if (ReadEncrypted(ini) != 0) return Refusal::kEncrypted;
  std::u16string* const fields[] = {&file.description, &file.version, &file.provider};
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

// Reads what the document takes from the file; says why when it is refused.
// The steps and their order are those of the refusals.
Refusal ReadTheFile(const IniFile& ini, ReadFile& file) {
  if (const Refusal refusal = HeaderRefusal(ini, file); refusal != Refusal::kNone) return refusal;
  // Read whole: a value cut here would be saved cut.
  file.path = ReadWhole(ini, kPathKey);
  file.icon = ReadWhole(ini, kIconKey);
  file.name = ReadWhole(ini, kNameKey);
  file.path_must_exist = ReadWhole(ini, kPathMustExistKey);
  file.verify = ReadWhole(ini, kVerifyKey);
  file.warning = ReadWhole(ini, kWarningKey);
  file.show_groups = ReadShowGroups(ini);
  std::vector<ACTION> sections;
  ReadActions(ini, kFileFolderSections, sections);
  ReadActions(ini, kRegistrySections, sections);
  file.actions = InDocumentOrder(sections, file.parsed);
  return file.actions.empty() ? Refusal::kNoActions : Refusal::kNone;
}

void FillDocument(ActionsList& actions, const IniFile& ini, ReadFile& file, const std::filesystem::path& path) {
  PluginDocument& doc = actions.Document();
  CGroupedList& list = actions.List();
  MessageSink& messages = actions.Messages();

  ActionsList::Quiet quiet(actions);
  doc.description = std::move(file.description);
  doc.version = std::move(file.version);
  doc.provider = std::move(file.provider);
  doc.show_groups = file.show_groups;
  doc.actions = std::move(file.actions);

  {
    // A file may bring a million groups and rows: a view hears of them at once.
    CGroupedList::Batch batch(list);
    list.RemoveAllGroups();
    list.ClearGroupRecords();
    list.EnableGroupView(true);
    ReadGroupLines(ini, kRegistrySections, list, doc.registry_member_lists, messages);
    ReadGroupLines(ini, kFileFolderSections, list, doc.file_folder_member_lists, messages);
    if (!list.HasGroup(kDefaultRegistryGroup))
      AddDefaultGroup(list, kDefaultRegistryGroup, u"Registry Actions", list.GroupCount());
    if (!list.HasGroup(kDefaultFileFolderGroup))
      AddDefaultGroup(list, kDefaultFileFolderGroup, u"File/Folder Actions", list.GroupCount());
    FillList(actions, file.parsed);

    doc.current_path = path;
    doc.filename_field = PathText(path);
    doc.modified = false;
    actions.RefreshList();
  }
  if (actions.View()) actions.View()->SizeColumns();
}

}  // namespace

bool ReadPlugin(ActionsList& actions, const std::filesystem::path& path,
                const std::optional<std::u16string>& user_name) {
  MessageSink& messages = actions.Messages();

  // The whole file is read before New, so that running out of memory leaves
  // the document as it was.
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

  NewPlugin(actions, user_name);
  PluginDocument& doc = actions.Document();
  if (refusal == Refusal::kNone || refusal == Refusal::kNoActions) {
    doc.path = std::move(file.path);
    doc.icon = std::move(file.icon);
    doc.name = std::move(file.name);
    doc.path_must_exist = std::move(file.path_must_exist);
    doc.verify = std::move(file.verify);
    doc.warning = std::move(file.warning);
  }
  if (refusal != Refusal::kNone) {
    messages.Warning(std::u16string(RefusalText(refusal)));
    return false;
  }

  try {
    FillDocument(actions, *ini, file, path);
  } catch (const std::bad_alloc&) {
    // Half a list is no document: free it and start from New.
    NewPlugin(actions, user_name);
    throw DocumentLostForMemory();
  }
  return true;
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
