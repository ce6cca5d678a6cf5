#pragma once
// The plug-in as the editor holds it, without any view: the header, the
// groups (kind, name, switched on) in the order shown, and the actions (kind,
// text, group, checked) in the order a save numbers them. Groups keep the id
// they were given and actions get one of their own, so neither is known by a
// row. Every change an author makes is an Apply of a PluginEdit, which gives
// back the edit that undoes it; observers hear of each change after it.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <variant>
#include <vector>

#include "document/action_text.h"
#include "document/records.h"

namespace kestrel {

using ActionId = uint32_t;

struct PluginHeader {
  std::u16string description;
  std::u16string version;
  std::u16string provider;
  // Read from a file, written back when not empty, kept by New, edited by nobody.
  std::u16string path;
  std::u16string icon;
  std::u16string path_must_exist;
  std::u16string verify;
  std::u16string warning;
  std::u16string name;
};

// The header values the author edits.
enum class HeaderField { kDescription, kVersion, kProvider };

struct PluginGroup {
  int id = 0;  // even: a registry group, odd: a file/folder group
  std::u16string name;
  bool on = true;
  bool operator==(const PluginGroup&) const = default;
};

struct PluginAction {
  ActionId id = 0;  // given by the model when 0
  std::u16string text;
  int32_t kind = kRegistryKind;  // the section it was read from or added to
  int32_t number = 0;            // its key there
  int group = 0;
  bool checked = false;
  // Its line in the file it was read from; 0 for an action added since.
  int line = 0;
};

// --- Edits: each Apply returns the edit that takes it back. ---

struct InsertAction {
  size_t index = 0;  // before this action; past the end appends
  PluginAction action;
};
struct RemoveAction {
  ActionId id = 0;
};
// Text, kind, group and check mark as given; the id and line stay.
struct ReplaceAction {
  PluginAction action;
};
struct CheckAction {
  ActionId id = 0;
  bool checked = false;
};
struct MoveToGroup {
  ActionId id = 0;
  int group = 0;
};
struct SetHeaderField {
  HeaderField field = HeaderField::kDescription;
  std::u16string text;
};
struct ReplaceGroups {
  std::vector<PluginGroup> groups;
};
struct SetShowGroups {
  bool show = false;
};
using PluginEdit = std::variant<InsertAction, RemoveAction, ReplaceAction, CheckAction, MoveToGroup, SetHeaderField,
                                ReplaceGroups, SetShowGroups>;

// Told after each change.
class PluginModelObserver {
 public:
  virtual ~PluginModelObserver() = default;
  // Everything may have changed (a file read, New).
  virtual void ModelReset() {}
  virtual void ActionAboutToBeInserted(size_t /*index*/, const PluginAction& /*action*/) {}
  virtual void ActionInserted(size_t /*index*/) {}
  virtual void ActionAboutToBeRemoved(size_t /*index*/) {}
  virtual void ActionRemoved(size_t /*index*/) {}
  // Text, kind or check mark; a change of group comes as the two below.
  virtual void ActionChanged(size_t /*index*/) {}
  virtual void ActionAboutToChangeGroup(size_t /*index*/, int /*new_group*/) {}
  virtual void ActionGroupChanged(size_t /*index*/) {}
  virtual void GroupsAboutToBeReplaced() {}
  virtual void GroupsReplaced() {}
  virtual void HeaderChanged(HeaderField /*field*/) {}
  virtual void ShowGroupsChanged() {}
};

class PluginModel {
 public:
  PluginModel() = default;
  // A copy has no observers.
  PluginModel(const PluginModel& other);
  PluginModel& operator=(const PluginModel& other);
  PluginModel(PluginModel&& other) noexcept;
  PluginModel& operator=(PluginModel&& other) noexcept;

  // New: the two default groups, Version "1.0", the user's name as the
  // provider ("<unknown>" when not known); the header values nobody edits are
  // taken from `extras`.
  static PluginModel NewPlugin(const std::optional<std::u16string>& user_name, const PluginHeader& extras = {});

  void AddObserver(PluginModelObserver* observer);
  void RemoveObserver(PluginModelObserver* observer);
  // Takes another model's plug-in whole (observers stay, and hear ModelReset).
  void Assign(PluginModel other);

  PluginEdit Apply(const PluginEdit& edit);

  // --- Header ---
  const PluginHeader& Header() const { return header_; }
  const std::u16string& HeaderValue(HeaderField field) const;
  bool ShowGroups() const { return show_groups_; }
  // Building a model (the reader, tests): no edit, nobody told.
  PluginHeader& MutableHeader() { return header_; }
  void SetShowGroupsQuietly(bool show) { show_groups_ = show; }

  // --- Groups, by the list operations' names ---
  const std::vector<PluginGroup>& Groups() const { return groups_; }
  // Appends a group (or inserts it at `position`); a taken id is renamed and
  // switched on instead. The name is cut to kGroupTitleMax.
  void AddGroup(int group_id, int position, std::u16string_view title);
  int GroupCount() const { return int(groups_.size()); }
  // -1 for a position without group.
  int GroupIdAt(int position) const;
  int GroupPosition(int group_id) const;
  bool HasGroup(int group_id) const { return GroupPosition(group_id) >= 0; }
  std::u16string GroupTitle(int group_id) const;
  bool GroupChecked(int group_id) const;
  void SetGroupChecked(int group_id, bool checked);
  // The actions in the group that the list shows (those that parse as an action).
  int CountGroupItems(int group_id) const;
  // Groups that hold no listed action and so are not saved, but for the two
  // default groups as New makes them: reading any file brings those back.
  std::vector<PluginGroup> EmptyGroups() const;
  static bool IsDefaultGroupAsNew(const PluginGroup& group);

  // --- Actions ---
  const std::vector<PluginAction>& Actions() const { return actions_; }
  size_t ActionCount() const { return actions_.size(); }
  const PluginAction& ActionAt(size_t index) const { return actions_.at(index); }
  // The index of the action with the id; -1 when none.
  long IndexOf(ActionId id) const;
  int GetItemGroup(size_t index) const { return actions_.at(index).group; }
  // Whether the list shows the action: only a text that parses as an action.
  bool Listed(size_t index) const { return listed_.at(index); }
  int ListedCount() const { return listed_count_; }
  // Appends without an edit, as the reader does; returns the id given.
  // `parsed` is what the text parses as, when the caller knows.
  ActionId AppendAction(PluginAction action, std::optional<ActionClass> parsed = std::nullopt);
  void ReserveActions(size_t count);
  // The next id an inserted action without id is given.
  ActionId NextId() const { return next_id_; }

 private:
  std::vector<PluginAction>::iterator Find(ActionId id);
  void Notify(void (PluginModelObserver::*f)());
  PluginEdit Do(const InsertAction& edit);
  PluginEdit Do(const RemoveAction& edit);
  PluginEdit Do(const ReplaceAction& edit);
  PluginEdit Do(const CheckAction& edit);
  PluginEdit Do(const MoveToGroup& edit);
  PluginEdit Do(const SetHeaderField& edit);
  PluginEdit Do(const ReplaceGroups& edit);
  PluginEdit Do(const SetShowGroups& edit);
  void Reindex();
  void ReindexGroups();
  void Count(size_t index, int delta);

  PluginHeader header_;
  bool show_groups_ = false;
  std::vector<PluginGroup> groups_;
  // Group id -> position: a file may bring a hundred thousand groups.
  std::unordered_map<int, int> group_positions_;
  std::vector<PluginAction> actions_;
  std::vector<bool> listed_;  // beside actions_
  int listed_count_ = 0;
  // Listed actions per group id, kept so a group's count costs nothing.
  std::unordered_map<int, int> counts_;
  std::unordered_map<ActionId, size_t> index_of_;
  ActionId next_id_ = 1;
  std::vector<PluginModelObserver*> observers_;
};

}  // namespace kestrel
