#include "document/plugin_writer.h"

#include <filesystem>
#include <new>
#include <unordered_map>
#include <utility>
#include <vector>

#include "document/action_text.h"
#include "document/plugin_reader.h"
#include "format/group_line.h"
#include "format/layout.h"
#include "platform/ini_file.h"
#include "platform/text.h"

namespace kestrel {
namespace {

// Collects the writes and remembers the first one the profile refused, so a
// value that could not be read back fails the save instead of vanishing.
class Writes {
 public:
  explicit Writes(IniFile& ini) : ini_(ini) {}
  void Put(std::u16string_view section, std::u16string_view key, std::u16string_view value) {
    Result<void> written = ini_.WriteString(section, key, value);
    if (!written && first_refusal_) first_refusal_ = std::move(written);
  }
  const Result<void>& FirstRefusal() const { return first_refusal_; }

 private:
  IniFile& ini_;
  Result<void> first_refusal_;
};

}  // namespace

// Key numbers and texts for this save. An action neither parser accepts is
// written back as read into the section of its kind, so saving never drops it.
std::vector<SavedAction> NumberActions(const CActionArray& actions) {
  std::vector<SavedAction> saved(size_t(int(actions.size())));
  int registry_keys = 0;
  int disk_keys = 0;
  for (int i = 0; i < int(actions.size()); ++i) {
    ParsedAction parsed = ParseAction(actions[i].text);
    bool registry = parsed.kind == ActionClass::kRegistry;
    if (parsed.kind == ActionClass::kNone) registry = actions[i].kind == kRegistryKind;
    SavedAction& s = saved[size_t(i)];
    s.section = SectionsOf(registry ? kRegistryKind : kFileFolderKind).actions;
    s.key = registry ? registry_keys++ : disk_keys++;
    s.text = SavedActionText(actions[i].text, parsed);
  }
  return saved;
}

namespace {

void WriteGroupLines(const CGroupedList& list, const std::vector<SavedAction>& saved, const CActionArray& actions,
                     Writes& writes) {
  // Rows of each group in row order, gathered in one pass.
  std::unordered_map<int, std::vector<int>> rows_of_group;
  for (int row = 0; row < list.RowCount(); ++row) rows_of_group[list.GetItemGroup(row)].push_back(row);

  for (int kind : {kRegistryKind, kFileFolderKind}) {
    const std::u16string_view section = SectionsOf(kind).groups;
    int key = 0;
    for (int p = 0; p < list.GroupCount(); ++p) {
      const int id = list.GroupIdAt(p);
      if (IsRegistryGroup(id) != (kind == kRegistryKind)) continue;
      auto rows = rows_of_group.find(id);
      if (rows == rows_of_group.end() || rows->second.empty()) continue;
      std::u16string members;
      for (int row : rows->second) {
        if (!list.IsRowChecked(row)) continue;
        const int index = list.GetItemData(row);
        if (index < 0 || index >= int(actions.size())) continue;
        if (!members.empty()) members += u',';
        members += FormatDecimal(saved[size_t(index)].key);
      }
      writes.Put(section, FormatDecimal(key++), ComposeGroupLine(list.GroupTitle(id), list.GroupChecked(id), members));
    }
  }
}

}  // namespace

Result<void> HeaderFits(const PluginDocument& document, BlankHeader blank, const FormatLimits& limits) {
  const std::pair<std::u16string_view, const std::u16string*> fields[] = {
      {kDescriptionKey, &document.description}, {kProviderKey, &document.provider}, {kVersionKey, &document.version}};
  for (const auto& [name, value] : fields) {
    const std::string field = ToUtf8(name);
    if (value->empty() || (blank == BlankHeader::kRefused && Trim(*value).empty()))
      return Problem{field + " cannot be empty"};
    if (value->size() > limits.LongestHeader())
      return Problem{field + " cannot be longer than " + std::to_string(limits.LongestHeader()) +
                     " characters: a longer one makes the plug-in file unreadable"};
    if (value->find_first_of(std::u16string_view(u"\r\n\0", 3)) != std::u16string::npos)
      return Problem{field + " cannot hold line breaks or NUL characters: a plug-in file keeps it on one line"};
  }
  return {};
}

Result<void> FillPluginProfile(const PluginDocument& document, const CGroupedList& list,
                               const std::vector<SavedAction>& saved, IniFile& ini) {
  Writes writes(ini);
  const std::pair<std::u16string_view, const std::u16string*> extras[] = {
      {kNameKey, &document.name},     {kPathKey, &document.path},
      {kIconKey, &document.icon},     {kPathMustExistKey, &document.path_must_exist},
      {kVerifyKey, &document.verify}, {kWarningKey, &document.warning},
  };
  for (const auto& [key, value] : extras)
    if (!value->empty()) writes.Put(kSettingsSection, key, *value);
  writes.Put(kSettingsSection, kDescriptionKey, document.description);
  writes.Put(kSettingsSection, kProviderKey, document.provider);
  writes.Put(kSettingsSection, kVersionKey, document.version);
  writes.Put(kSettingsSection, kEncryptedKey, u"0");
  writes.Put(kSettingsSection, kHideOptionKey, document.show_groups ? u"0" : u"1");

  WriteGroupLines(list, saved, document.actions, writes);
  for (const SavedAction& action : saved) writes.Put(action.section, FormatDecimal(action.key), action.text);
  return writes.FirstRefusal();
}

WriteResult WritePlugin(PluginDocument& document, const CGroupedList& list, const std::filesystem::path& path,
                        MessageSink& messages) {
  if (document.actions.empty() || list.RowCount() == 0) return WriteResult::kNothingToWrite;
  if (const Result<void> fits = HeaderFits(document, BlankHeader::kAllowed); !fits) {
    messages.Warning(FromUtf8(fits.Why()));
    return WriteResult::kFailed;
  }

  std::string reason;
  try {
    IniFile ini = IniFile::CreateNew(path);
    const std::vector<SavedAction> saved = NumberActions(document.actions);
    for (const SavedAction& action : saved)
      if (action.text.size() > kFormatLimits.long_action)
        messages.Warning(u"Some strings are longer than " + FormatDecimal(int(kFormatLimits.long_action)) + u" chars.");
    Result<void> done = FillPluginProfile(document, list, saved, ini);
    if (done) done = ini.Save();
    if (done) {
      document.modified = false;
      return WriteResult::kWritten;
    }
    reason = done.Why();
  } catch (const std::bad_alloc&) {
    reason = "Not enough memory to save \"" + ToUtf8(PathText(path)) + "\"";
  }
  messages.Warning(u"Unable to save the plug-in file.\n\n" + FromUtf8(reason));
  return WriteResult::kFailed;
}

}  // namespace kestrel
