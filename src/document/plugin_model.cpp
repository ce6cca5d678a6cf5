/*
 * Holds one plug-in (header, groups, actions) and applies every author change as a PluginEdit,
 * whose Do overload returns the edit that reverses it. Beside the two vectors it keeps side tables
 * in step: group id to position, action id to index, a listed flag per action, and per-group
 * counts of listed actions. Any Do that moves entries rebuilds the index it shifts, and any Do
 * that changes what is counted calls Count before and after. Observers are told around each
 * change. Copies and moves carry the plug-in but never the observer list.
 */
#include "document/plugin_model.h"

#include <algorithm>
#include <utility>

namespace kestrel {
namespace {

std::u16string CutTitle(std::u16string_view title) {
  return std::u16string(title.substr(0, std::min(title.size(), kGroupTitleMax)));
}

// An action is listed exactly when its text parses to a kind other than kNone; this flag decides
// whether Count counts it.
bool ParsesAsAction(const std::u16string& text) { return ParseAction(text).kind != ActionClass::kNone; }


}  // namespace

// Every field but observers_ is copied, so a copy starts with nobody listening.
PluginModel::PluginModel(const PluginModel& other)
    : header_(other.header_),
      show_groups_(other.show_groups_),
      groups_(other.groups_),
      group_positions_(other.group_positions_),
      actions_(other.actions_),
      listed_(other.listed_),
      listed_count_(other.listed_count_),
      counts_(other.counts_),
      index_of_(other.index_of_),
      next_id_(other.next_id_) {}

// Takes the other plug-in whole while this model's observers stay registered; they are not told,
// unlike with Assign.
PluginModel& PluginModel::operator=(const PluginModel& other) {
  if (this != &other) {
    PluginModel copy(other);
    std::vector<PluginModelObserver*> observers = std::move(observers_);
    *this = std::move(copy);
    observers_ = std::move(observers);
  }
  return *this;
}

PluginModel::PluginModel(PluginModel&& other) noexcept
    : header_(std::move(other.header_)),
      show_groups_(other.show_groups_),
      groups_(std::move(other.groups_)),
      group_positions_(std::move(other.group_positions_)),
      actions_(std::move(other.actions_)),
      listed_(std::move(other.listed_)),
      listed_count_(other.listed_count_),
      counts_(std::move(other.counts_)),
      index_of_(std::move(other.index_of_)),
      next_id_(other.next_id_) {}

// observers_ is left untouched, so the assigned model keeps its own observers and `other` keeps
// its list.
PluginModel& PluginModel::operator=(PluginModel&& other) noexcept {
  header_ = std::move(other.header_);
  show_groups_ = other.show_groups_;
  groups_ = std::move(other.groups_);
  group_positions_ = std::move(other.group_positions_);
  actions_ = std::move(other.actions_);
  listed_ = std::move(other.listed_);
  listed_count_ = other.listed_count_;
  counts_ = std::move(other.counts_);
  index_of_ = std::move(other.index_of_);
  next_id_ = other.next_id_;
  return *this;
}

// `extras` supplies only the unedited header values: its description is cleared and its version
// and provider are overwritten.
PluginModel PluginModel::NewPlugin(const std::optional<std::u16string>& user_name, const PluginHeader& extras) {
  PluginModel model;
  model.header_ = extras;
  model.header_.description.clear();
  model.header_.version = u"1.0";
  model.header_.provider = user_name.value_or(u"<unknown>");
  // Position -1 appends, so the registry group comes first and the file/folder group second.
  model.AddGroup(kDefaultRegistryGroup, -1, u"Registry Actions");
  model.AddGroup(kDefaultFileFolderGroup, -1, u"File/Folder Actions");
  return model;
}

void PluginModel::AddObserver(PluginModelObserver* observer) { observers_.push_back(observer); }

void PluginModel::RemoveObserver(PluginModelObserver* observer) {
  observers_.erase(std::remove(observers_.begin(), observers_.end(), observer), observers_.end());
}

// Calls the given no-argument observer method on each observer, in the order they were added.
void PluginModel::Notify(void (PluginModelObserver::*f)()) {
  for (PluginModelObserver* observer : observers_) (observer->*f)();
}

// The argument is taken by value, so callers may move a freshly read model in; ModelReset comes
// only after the swap, so observers see the new state.
void PluginModel::Assign(PluginModel other) {
  std::vector<PluginModelObserver*> observers = std::move(observers_);
  *this = std::move(other);
  observers_ = std::move(observers);
  Notify(&PluginModelObserver::ModelReset);
}

// Returns a reference into header_; Do(SetHeaderField) writes through it, so every field must map
// to a member, with kDescription as the fallback.
const std::u16string& PluginModel::HeaderValue(HeaderField field) const {
  switch (field) {
    case HeaderField::kVersion: return header_.version;
    case HeaderField::kProvider: return header_.provider;
    case HeaderField::kDescription: break;
  }
  return header_.description;
}

// --- Groups ---

void PluginModel::AddGroup(int group_id, int position, std::u16string_view title) {
  // An id already present is renamed and switched on in place; `position` is then ignored and no
  // second entry is made.
  if (const int at = GroupPosition(group_id); at >= 0) {
    groups_[size_t(at)].name = CutTitle(title);
    groups_[size_t(at)].on = true;
    return;
  }
  PluginGroup group{group_id, CutTitle(title), true};
  // Appending adds one map entry. Inserting shifts later groups: ids [2,3] with id 4 inserted at 1
  // become [2,4,3], moving id 3 from position 1 to 2, so every position is rebuilt.
  if (position < 0 || position >= GroupCount()) {
    groups_.push_back(std::move(group));
    group_positions_[group_id] = GroupCount() - 1;
  } else {
    groups_.insert(groups_.begin() + position, std::move(group));
    ReindexGroups();
  }
}

void PluginModel::ReindexGroups() {
  group_positions_.clear();
  // try_emplace keeps the first position when ReplaceGroups has brought a duplicate id.
  for (size_t p = 0; p < groups_.size(); ++p) group_positions_.try_emplace(groups_[p].id, int(p));
}

int PluginModel::GroupIdAt(int position) const {
  return position >= 0 && position < GroupCount() ? groups_[size_t(position)].id : -1;
}

int PluginModel::GroupPosition(int group_id) const {
  auto it = group_positions_.find(group_id);
  return it == group_positions_.end() ? -1 : it->second;
}

std::u16string PluginModel::GroupTitle(int group_id) const {
  const int at = GroupPosition(group_id);
  return at >= 0 ? groups_[size_t(at)].name : std::u16string();
}

bool PluginModel::GroupChecked(int group_id) const {
  const int at = GroupPosition(group_id);
  return at >= 0 && groups_[size_t(at)].on;
}

void PluginModel::SetGroupChecked(int group_id, bool checked) {
  if (const int at = GroupPosition(group_id); at >= 0) groups_[size_t(at)].on = checked;
}

// Counts only listed actions, as kept by Count, so a group holding only unparsable texts reports
// 0.
int PluginModel::CountGroupItems(int group_id) const {
  auto it = counts_.find(group_id);
  return it == counts_.end() ? 0 : it->second;
}

bool PluginModel::IsDefaultGroupAsNew(const PluginGroup& group) {
  return group.on && ((group.id == kDefaultRegistryGroup && group.name == u"Registry Actions") ||
                      (group.id == kDefaultFileFolderGroup && group.name == u"File/Folder Actions"));
}

// A group with no listed action is returned unless it still matches New's default exactly:
// switched on, the default id and the default title.
std::vector<PluginGroup> PluginModel::EmptyGroups() const {
  std::vector<PluginGroup> empty;
  for (const PluginGroup& group : groups_)
    if (CountGroupItems(group.id) == 0 && !IsDefaultGroupAsNew(group)) empty.push_back(group);
  return empty;
}

// --- Actions ---

long PluginModel::IndexOf(ActionId id) const {
  auto it = index_of_.find(id);
  return it == index_of_.end() ? -1 : long(it->second);
}

std::vector<PluginAction>::iterator PluginModel::Find(ActionId id) {
  const long index = IndexOf(id);
  return index < 0 ? actions_.end() : actions_.begin() + index;
}

// Does nothing for an unlisted action. Callers call it with -1 before changing the group or listed
// flag and with +1 after, so the counts follow the change.
void PluginModel::Count(size_t index, int delta) {
  if (!listed_[index]) return;
  listed_count_ += delta;
  counts_[actions_[index].group] += delta;
}

void PluginModel::ReserveActions(size_t count) {
  actions_.reserve(count);
  listed_.reserve(count);
  index_of_.reserve(count);
}

// Id 0 or an id already taken gets next_id_. next_id_ then moves past the largest id seen: with
// next_id_ 1, appending id 5 keeps 5 and sets 6, and a following id 0 gets 6 and sets 7.
ActionId PluginModel::AppendAction(PluginAction action, std::optional<ActionClass> parsed) {
  if (action.id == 0 || index_of_.count(action.id)) action.id = next_id_;
  next_id_ = std::max(next_id_, action.id + 1);
  const ActionId id = action.id;
  // `parsed` spares the reader a second parse of text it has already classified.
  listed_.push_back(parsed ? *parsed != ActionClass::kNone : ParsesAsAction(action.text));
  actions_.push_back(std::move(action));
  index_of_[id] = actions_.size() - 1;
  Count(actions_.size() - 1, +1);
  return id;
}

void PluginModel::Reindex() {
  index_of_.clear();
  for (size_t i = 0; i < actions_.size(); ++i) index_of_[actions_[i].id] = i;
}

// Dispatches to the Do overload for the variant's type and passes its inverse back unchanged.
PluginEdit PluginModel::Apply(const PluginEdit& edit) {
  return std::visit([this](const auto& e) { return Do(e); }, edit);
}

PluginEdit PluginModel::Do(const InsertAction& edit) {
  PluginAction action = edit.action;
  if (action.id == 0 || index_of_.count(action.id)) action.id = next_id_;
  next_id_ = std::max(next_id_, action.id + 1);
  // An index past the end is clamped so the action is appended, and observers are told that
  // clamped index.
  const size_t index = std::min(edit.index, actions_.size());
  for (PluginModelObserver* observer : observers_) observer->ActionAboutToBeInserted(index, action);
  const ActionId id = action.id;
  listed_.insert(listed_.begin() + long(index), ParsesAsAction(action.text));
  actions_.insert(actions_.begin() + long(index), std::move(action));
  // Only an insert before the end shifts later actions and needs a full reindex.
  if (index + 1 == actions_.size())
    index_of_[id] = index;
  else
    Reindex();
  Count(index, +1);
  for (PluginModelObserver* observer : observers_) observer->ActionInserted(index);
  return RemoveAction{id};
}

PluginEdit PluginModel::Do(const RemoveAction& edit) {
  const long found = IndexOf(edit.id);
  // An unknown id yields RemoveAction with id 0, which finds nothing if applied.
  if (found < 0) return RemoveAction{};
  const size_t index = size_t(found);
  for (PluginModelObserver* observer : observers_) observer->ActionAboutToBeRemoved(index);
  // Count must run before the action is moved into the undo edit, because it reads the action's
  // group.
  Count(index, -1);
  // The inverse re-inserts the action at the same index with the same id, which is free again
  // after the erase.
  InsertAction undo{index, std::move(actions_[index])};
  actions_.erase(actions_.begin() + found);
  listed_.erase(listed_.begin() + found);
  if (index == actions_.size())
    index_of_.erase(edit.id);
  else
    Reindex();
  for (PluginModelObserver* observer : observers_) observer->ActionRemoved(index);
  return undo;
}

PluginEdit PluginModel::Do(const ReplaceAction& edit) {
  auto it = Find(edit.action.id);
  if (it == actions_.end()) return ReplaceAction{};
  const size_t index = size_t(it - actions_.begin());
  ReplaceAction undo{*it};
  // A group change is counted and announced as its own pair before the text change, matching the
  // observer's contract.
  if (it->group != edit.action.group) {
    for (PluginModelObserver* observer : observers_) observer->ActionAboutToChangeGroup(index, edit.action.group);
    Count(index, -1);
    it->group = edit.action.group;
    Count(index, +1);
    for (PluginModelObserver* observer : observers_) observer->ActionGroupChanged(index);
  }
  // listed_ is recomputed from the new text between the two Count calls, so an action that now
  // parses, or no longer parses, enters or leaves the counts.
  Count(index, -1);
  it->text = edit.action.text;
  it->kind = edit.action.kind;
  it->number = edit.action.number;
  it->checked = edit.action.checked;
  listed_[index] = ParsesAsAction(it->text);
  Count(index, +1);
  for (PluginModelObserver* observer : observers_) observer->ActionChanged(index);
  return undo;
}

// A check mark does not affect listing, so no counts change.
PluginEdit PluginModel::Do(const CheckAction& edit) {
  auto it = Find(edit.id);
  if (it == actions_.end()) return CheckAction{};
  CheckAction undo{edit.id, it->checked};
  it->checked = edit.checked;
  for (PluginModelObserver* observer : observers_) observer->ActionChanged(size_t(it - actions_.begin()));
  return undo;
}

// Reuses ReplaceAction with only the group changed. The inverse is the move back to the group
// recorded in that replace's undo.
PluginEdit PluginModel::Do(const MoveToGroup& edit) {
  auto it = Find(edit.id);
  if (it == actions_.end()) return MoveToGroup{};
  PluginAction moved = *it;
  moved.group = edit.group;
  const PluginEdit undo = Do(ReplaceAction{std::move(moved)});
  return MoveToGroup{edit.id, std::get<ReplaceAction>(undo).action.group};
}

PluginEdit PluginModel::Do(const SetHeaderField& edit) {
  // header_ itself is not const, so writing through the reference HeaderValue returns changes the
  // stored field.
  std::u16string& value = const_cast<std::u16string&>(HeaderValue(edit.field));
  SetHeaderField undo{edit.field, std::exchange(value, edit.text)};
  for (PluginModelObserver* observer : observers_) observer->HeaderChanged(edit.field);
  return undo;
}

PluginEdit PluginModel::Do(const ReplaceGroups& edit) {
  Notify(&PluginModelObserver::GroupsAboutToBeReplaced);
  // counts_ is keyed by group id, not position, so it stays valid; only the names are cut and the
  // positions rebuilt.
  ReplaceGroups undo{std::exchange(groups_, edit.groups)};
  for (PluginGroup& group : groups_) group.name = CutTitle(group.name);
  ReindexGroups();
  Notify(&PluginModelObserver::GroupsReplaced);
  return undo;
}

PluginEdit PluginModel::Do(const SetShowGroups& edit) {
  SetShowGroups undo{std::exchange(show_groups_, edit.show)};
  Notify(&PluginModelObserver::ShowGroupsChanged);
  return undo;
}

}  // namespace kestrel
