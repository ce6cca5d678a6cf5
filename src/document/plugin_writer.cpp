/*
 * Turns a plug-in model into a plug-in file. NumberActions gives each action its section, key and
 * saved text. WriteGroupLines and FillPluginProfile then put the header, the group lines and the
 * actions into an IniFile, and WritePluginFile checks the model, fills a new profile and saves it.
 * Every value goes through Writes, which keeps the first refused write so that FillPluginProfile
 * can report it after writing the rest. Group lines name actions by the keys NumberActions gave,
 * so both must number the same action list in the same order.
 */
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
    // Only the first failure is kept: once one is stored, first_refusal_ tests false and later
    // refusals leave it as it is.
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
std::vector<SavedAction> NumberActions(const std::vector<PluginAction>& actions) {
  std::vector<SavedAction> saved(size_t(int(actions.size())));
  int registry_keys = 0;
  int disk_keys = 0;
  for (int i = 0; i < int(actions.size()); ++i) {
    ParsedAction parsed = ParseAction(actions[i].text);
    // An action neither parser accepts keeps the kind it was stored with; one parsed as
    // file/folder goes to DISK whatever its stored kind.
    bool registry = parsed.kind == ActionClass::kRegistry;
    if (parsed.kind == ActionClass::kNone) registry = actions[i].kind == kRegistryKind;
    SavedAction& s = saved[size_t(i)];
    s.section = SectionsOf(registry ? kRegistryKind : kFileFolderKind).actions;
    // Keys count up separately per section: actions of kinds registry, file, registry get keys 0,
    // 0 and 1.
    s.key = registry ? registry_keys++ : disk_keys++;
    s.text = SavedActionText(actions[i].text, parsed);
  }
  return saved;
}

namespace {

void WriteGroupLines(const PluginModel& model, const std::vector<SavedAction>& saved, Writes& writes) {
  // Listed actions of each group in order, gathered in one pass.
  std::unordered_map<int, std::vector<size_t>> members;
  // Unlisted actions belong to no group line; each group id collects its action indices in model
  // order.
  for (size_t i = 0; i < model.ActionCount(); ++i)
    if (model.Listed(i)) members[model.GetItemGroup(i)].push_back(i);

  for (int kind : {kRegistryKind, kFileFolderKind}) {
    const std::u16string_view section = SectionsOf(kind).groups;
    // Group lines are numbered from 0 in each section, counting only the groups actually written.
    int key = 0;
    for (const PluginGroup& group : model.Groups()) {
      if (IsRegistryGroup(group.id) != (kind == kRegistryKind)) continue;
      auto found = members.find(group.id);
      // A group without actions is not written: the file lists only groups with members.
      if (found == members.end() || found->second.empty()) continue;
      std::u16string list;
      // Only checked members appear, each by its saved key, so checked members keyed 3 and 5 give
      // "3,5"; a group whose listed members are all unchecked is still written, with an empty
      // list.
      for (size_t index : found->second) {
        if (!model.ActionAt(index).checked) continue;
        if (!list.empty()) list += u',';
        list += FormatDecimal(saved[index].key);
      }
      writes.Put(section, FormatDecimal(key++), ComposeGroupLine(group.name, group.on, list));
    }
  }
}

}  // namespace

Result<void> HeaderFits(const PluginHeader& header, BlankHeader blank, const FormatLimits& limits) {
  const std::pair<std::u16string_view, const std::u16string*> fields[] = {
      {kDescriptionKey, &header.description}, {kProviderKey, &header.provider}, {kVersionKey, &header.version}};
  for (const auto& [name, value] : fields) {
    const std::string field = ToUtf8(name);
    // An empty value is always refused; a value of blanks only is refused just for kRefused.
    if (value->empty() || (blank == BlankHeader::kRefused && Trim(*value).empty()))
      return Problem{field + " cannot be empty"};
    if (value->size() > limits.LongestHeader())
      return Problem{field + " cannot be longer than " + std::to_string(limits.LongestHeader()) +
                     " characters: a longer one makes the plug-in file unreadable"};
    // The view is built with an explicit length so that the NUL is among the characters searched
    // for.
    if (value->find_first_of(std::u16string_view(u"\r\n\0", 3)) != std::u16string::npos)
      return Problem{field + " cannot hold line breaks or NUL characters: a plug-in file keeps it on one line"};
  }
  return {};
}

Result<void> FillPluginProfile(const PluginModel& model, const std::vector<SavedAction>& saved, IniFile& ini) {
  Writes writes(ini);
  const PluginHeader& header = model.Header();
  const std::pair<std::u16string_view, const std::u16string*> extras[] = {
      {kNameKey, &header.name},     {kPathKey, &header.path},
      {kIconKey, &header.icon},     {kPathMustExistKey, &header.path_must_exist},
      {kVerifyKey, &header.verify}, {kWarningKey, &header.warning},
  };
  // Optional header values are written only when set, so an empty one leaves its key out of the
  // file.
  for (const auto& [key, value] : extras)
    if (!value->empty()) writes.Put(kSettingsSection, key, *value);
  writes.Put(kSettingsSection, kDescriptionKey, header.description);
  writes.Put(kSettingsSection, kProviderKey, header.provider);
  writes.Put(kSettingsSection, kVersionKey, header.version);
  // Encrypted is always written as 0, and HideOption as the opposite of ShowGroups.
  writes.Put(kSettingsSection, kEncryptedKey, u"0");
  writes.Put(kSettingsSection, kHideOptionKey, model.ShowGroups() ? u"0" : u"1");

  // Writing goes on after a refusal; the result reports only the first one.
  WriteGroupLines(model, saved, writes);
  for (const SavedAction& action : saved) writes.Put(action.section, FormatDecimal(action.key), action.text);
  return writes.FirstRefusal();
}

PluginWrite WritePluginFile(const PluginModel& model, const std::filesystem::path& path) {
  PluginWrite write;
  // A model that shows no action returns before the path is opened.
  if (model.ListedCount() == 0) {
    write.result = WriteResult::kNothingToWrite;
    return write;
  }
  if (const Result<void> fits = HeaderFits(model.Header(), BlankHeader::kAllowed); !fits) {
    write.warnings.push_back(FromUtf8(fits.Why()));
    return write;
  }

  std::string reason;
  try {
    IniFile ini = IniFile::CreateNew(path);
    const std::vector<SavedAction> saved = NumberActions(model.Actions());
    // Each action text longer than long_action adds the warning once; the save still goes ahead.
    for (const SavedAction& action : saved)
      if (action.text.size() > kFormatLimits.long_action)
        write.warnings.push_back(u"Some strings are longer than " + FormatDecimal(int(kFormatLimits.long_action)) +
                                 u" chars.");
    Result<void> done = FillPluginProfile(model, saved, ini);
    // Save runs only when every value was stored, so a profile holding a refused value is not
    // saved.
    if (done) done = ini.Save();
    if (done) {
      write.result = WriteResult::kWritten;
      return write;
    }
    reason = done.Why();
  } catch (const std::bad_alloc&) {
    reason = "Not enough memory to save \"" + ToUtf8(PathText(path)) + "\"";
  }
  write.warnings.push_back(u"Unable to save the plug-in file.\n\n" + FromUtf8(reason));
  return write;
}

}  // namespace kestrel
