/*
 * Keeps the groups, the group map, the rows and the single selection of a report-style list in
 * memory, and tells each registered observer about every change. Groups are found by id through
 * `group_positions_`, and rows are counted per group in `counts_`. Every mutator keeps both maps
 * in step with `groups_` and `rows_`, and stays silent when it changes nothing. Insertions and
 * removals send an "about to" call before the change and a done call after it. While a Batch
 * lives, Notify is silenced; only the AboutToReset and Reset sent by the outermost batch get
 * through.
 */
#include "document/grouped_list.h"

#include <algorithm>

namespace kestrel {
namespace {

// The first kGroupTitleMax characters, without leaving half a surrogate pair.
std::u16string CutTitle(std::u16string_view title) {
  // When the cut would end on a high surrogate, one character less is kept. The result then has
  // kGroupTitleMax - 1 units and never ends in half a pair.
  if (title.size() <= kGroupTitleMax) return std::u16string(title);
  size_t n = kGroupTitleMax;
  if (title[n - 1] >= 0xD800 && title[n - 1] <= 0xDBFF) --n;
  return std::u16string(title.substr(0, n));
}

}  // namespace

// Looks checked flags up by id, so a missing record counts as unchecked; subtitles and record
// indexes are not compared.
bool GroupsState::SameAs(const GroupsState& other) const {
  if (groups.size() != other.groups.size()) return false;
  auto checked = [](const std::map<int, GROUPINFO>& records, int id) {
    auto it = records.find(id);
    return it != records.end() && it->second.checked;
  };
  for (size_t i = 0; i < groups.size(); ++i) {
    const int id = groups[i].group_id;
    if (id != other.groups[i].group_id || groups[i].title != other.groups[i].title ||
        checked(records, id) != checked(other.records, id))
      return false;
  }
  return true;
}

CGroupedList::CGroupedList() = default;

// The observers and the batch depth are not copied, so the copy notifies no one and starts outside
// any batch.
std::unique_ptr<CGroupedList> CGroupedList::DetachedCopy() const {
  auto copy = std::make_unique<CGroupedList>();
  copy->group_view_ = group_view_;
  copy->groups_ = groups_;
  copy->group_positions_ = group_positions_;
  copy->records_ = records_;
  copy->rows_ = rows_;
  copy->counts_ = counts_;
  copy->selected_ = selected_;
  return copy;
}

void CGroupedList::AddObserver(GroupedListObserver* observer) {
  if (observer && std::find(observers_.begin(), observers_.end(), observer) == observers_.end())
    observers_.push_back(observer);
}

void CGroupedList::RemoveObserver(GroupedListObserver* observer) {
  observers_.erase(std::remove(observers_.begin(), observers_.end(), observer), observers_.end());
}

CGroupedList::Batch::Batch(CGroupedList& list) : list_(list) {
  // The notification goes out before the counter is raised, since Notify stays silent while
  // `batches_` is above zero.
  if (list_.batches_ == 0) list_.Notify([](GroupedListObserver& o) { o.AboutToReset(); });
  ++list_.batches_;
}

CGroupedList::Batch::~Batch() {
  // The counter is lowered before notifying, so Reset is heard once the outermost batch ends.
  if (--list_.batches_ == 0) list_.Notify([](GroupedListObserver& o) { o.Reset(); });
}

template <typename F>
void CGroupedList::Notify(F&& f) {
  // Every change made inside a batch goes unreported here; observers learn of it only through the
  // batch's Reset.
  if (batches_ > 0) return;
  // A copy, so an observer may remove itself while being told.
  const auto observers = observers_;
  for (auto* observer : observers) f(*observer);
}

void CGroupedList::CountRow(int group_id, int delta) {
  // Entries that fall to zero are erased, so `counts_` holds only groups that have rows.
  auto it = counts_.try_emplace(group_id, 0).first;
  it->second += delta;
  if (it->second == 0) counts_.erase(it);
}

// --- Groups and group membership ---

void CGroupedList::AddGroup(int group_id, int position, std::u16string_view title) {
  // The record is written before the taken-id check, so calling again with a shown id only updates
  // its record index.
  GROUPINFO& record = records_[group_id];
  record.index = position;
  record.group_id = group_id;
  if (HasGroup(group_id)) return;
  // A position of -1, or one past the end, appends: with 3 groups shown, 7 becomes 3.
  const int at = (position < 0 || position > ShownGroupCount()) ? ShownGroupCount() : position;
  Notify([&](GroupedListObserver& o) { o.GroupAboutToBeInserted(at); });
  groups_.insert(groups_.begin() + at, ListGroup{group_id, CutTitle(title), {}});
  ReindexGroupsFrom(size_t(at));
  Notify([&](GroupedListObserver& o) { o.GroupInserted(at); });
}

void CGroupedList::SetItemGroup(int item, int group_id) {
  if (!ValidRow(item)) return;
  ListRow& row = rows_[size_t(item)];
  // Moving to the same group is a no-op and sends nothing.
  if (row.group_id == group_id) return;
  const int old_group = row.group_id;
  // Observers see the row still in its old group here; counts and group id change only after this
  // call.
  Notify([&](GroupedListObserver& o) { o.RowAboutToChangeGroup(item, group_id); });
  CountRow(old_group, -1);
  CountRow(group_id, +1);
  row.group_id = group_id;
  Notify([&](GroupedListObserver& o) { o.RowChanged(item, kRowGroup, old_group); });
}

int CGroupedList::GetItemGroup(int item) const {
  return ValidRow(item) ? rows_[size_t(item)].group_id : 0;
}

int CGroupedList::CountGroupItems(int group_id, std::vector<uint32_t>* items) const {
  // Without an output vector the cached count answers at once; with one, all rows are scanned in
  // order.
  if (!items) {
    auto it = counts_.find(group_id);
    return it == counts_.end() ? 0 : it->second;
  }
  items->clear();
  for (size_t i = 0; i < rows_.size(); ++i)
    if (rows_[i].group_id == group_id) items->push_back(uint32_t(i));
  return int(items->size());
}

int CGroupedList::GroupCount() const { return ShownGroupCount(); }

int CGroupedList::GroupIdAt(int position) const {
  if (position >= 0 && position < ShownGroupCount()) return groups_[size_t(position)].group_id;
  // Falls back to the group map for positions not shown, matching on the record's stored index.
  for (const auto& [id, record] : records_)
    if (record.index == position) return record.group_id;
  return -1;
}

std::u16string CGroupedList::GroupTitle(int group_id) const {
  const int at = GroupPosition(group_id);
  return at < 0 ? std::u16string() : groups_[size_t(at)].title;
}

bool CGroupedList::GroupChecked(int group_id) const {
  auto it = records_.find(group_id);
  return it != records_.end() && it->second.checked;
}

void CGroupedList::SetGroupChecked(int group_id, bool checked) {
  // A record created here gets index -1, so it stands at no position; an existing record keeps its
  // index.
  auto [it, created] = records_.try_emplace(group_id);
  if (created) {
    it->second.index = -1;
    it->second.group_id = group_id;
  }
  it->second.checked = checked;
}

void CGroupedList::ClearGroupRecords() { records_.clear(); }

bool CGroupedList::SetSubtitle(int group_id, std::u16string_view text) {
  // Refuses while group view is off. Text that is already set returns true and sends no
  // notification.
  if (!GroupFeaturesUsable()) return false;
  const int at = GroupPosition(group_id);
  if (at < 0) return false;
  ListGroup& group = groups_[size_t(at)];
  if (group.subtitle == text) return true;
  group.subtitle = std::u16string(text);
  Notify([&](GroupedListObserver& o) { o.GroupChanged(at); });
  return true;
}

bool CGroupedList::GroupFeaturesUsable() const { return group_view_; }

// --- The groups shown ---

int CGroupedList::RemoveGroup(int group_id) {
  const int at = GroupPosition(group_id);
  if (at < 0) return -1;
  Notify([&](GroupedListObserver& o) { o.GroupAboutToBeRemoved(at); });
  groups_.erase(groups_.begin() + at);
  // The id is erased here because ReindexGroupsFrom only writes entries and never removes the
  // removed group's one.
  group_positions_.erase(group_id);
  ReindexGroupsFrom(size_t(at));
  Notify([&](GroupedListObserver& o) { o.GroupRemoved(at, group_id); });
  return at;
}

void CGroupedList::RestoreGroups(const GroupsState& state) {
  // Rows are untouched, so `counts_` stays valid; positions are rebuilt from scratch for the
  // restored order.
  Notify([](GroupedListObserver& o) { o.AboutToReset(); });
  groups_ = state.groups;
  records_ = state.records;
  group_positions_.clear();
  ReindexGroupsFrom(0);
  Notify([](GroupedListObserver& o) { o.Reset(); });
}

void CGroupedList::RemoveAllGroups() {
  if (groups_.empty()) return;
  Notify([](GroupedListObserver& o) { o.AboutToReset(); });
  groups_.clear();
  group_positions_.clear();
  Notify([](GroupedListObserver& o) { o.Reset(); });
}

void CGroupedList::EnableGroupView(bool on) {
  if (group_view_ == on) return;
  // Observers hear AboutToReset, then GroupViewChanged, then Reset, in that order.
  Notify([](GroupedListObserver& o) { o.AboutToReset(); });
  group_view_ = on;
  Notify([](GroupedListObserver& o) { o.GroupViewChanged(); });
  Notify([](GroupedListObserver& o) { o.Reset(); });
}

int CGroupedList::GroupPosition(int group_id) const {
  auto it = group_positions_.find(group_id);
  return it == group_positions_.end() ? -1 : it->second;
}

// Rewrites positions from `first` to the end; groups before `first` keep theirs.
void CGroupedList::ReindexGroupsFrom(size_t first) {
  for (size_t i = first; i < groups_.size(); ++i) group_positions_[groups_[i].group_id] = int(i);
}

bool CGroupedList::SetGroupTitle(int group_id, std::u16string_view title) {
  const int at = GroupPosition(group_id);
  if (at < 0) return false;
  groups_[size_t(at)].title = CutTitle(title);
  Notify([&](GroupedListObserver& o) { o.GroupChanged(at); });
  return true;
}

std::u16string CGroupedList::GroupSubtitle(int group_id) const {
  const int at = GroupPosition(group_id);
  return at < 0 ? std::u16string() : groups_[size_t(at)].subtitle;
}

// --- Rows ---

int CGroupedList::InsertRow(int row, ListRow data) {
  // Row numbers out of range append. The selection follows its row: with row 3 selected, an insert
  // at 2 makes it 4.
  const int at = (row < 0 || row > RowCount()) ? RowCount() : row;
  Notify([&](GroupedListObserver& o) { o.RowAboutToBeInserted(at, data.group_id); });
  CountRow(data.group_id, +1);
  rows_.insert(rows_.begin() + at, std::move(data));
  if (selected_ >= at) ++selected_;
  Notify([&](GroupedListObserver& o) { o.RowInserted(at); });
  return at;
}

bool CGroupedList::DeleteRow(int row) {
  if (!ValidRow(row)) return false;
  Notify([&](GroupedListObserver& o) { o.RowAboutToBeRemoved(row); });
  // The row is moved out before erasing, so RowRemoved can hand observers the row as it was.
  ListRow removed = std::move(rows_[size_t(row)]);
  rows_.erase(rows_.begin() + row);
  CountRow(removed.group_id, -1);
  // Deleting the selected row clears the selection; a selection below the deleted row moves up by
  // one.
  if (selected_ == row)
    selected_ = -1;
  else if (selected_ > row)
    --selected_;
  Notify([&](GroupedListObserver& o) { o.RowRemoved(row, removed); });
  return true;
}

void CGroupedList::DeleteAllRows() {
  // Clearing also empties `counts_`, since no group has rows any more.
  if (rows_.empty()) return;
  Notify([](GroupedListObserver& o) { o.AboutToReset(); });
  rows_.clear();
  counts_.clear();
  selected_ = -1;
  Notify([](GroupedListObserver& o) { o.Reset(); });
}

void CGroupedList::SetRowText(int row, int column, std::u16string_view text) {
  if (!ValidRow(row) || column < 0 || column >= kListColumns) return;
  std::u16string& cell = rows_[size_t(row)].texts[size_t(column)];
  if (cell == text) return;
  cell = std::u16string(text);
  // For changes other than a group move, the current group id is passed as `old_group_id`.
  Notify([&](GroupedListObserver& o) { o.RowChanged(row, kRowTexts, rows_[size_t(row)].group_id); });
}

std::u16string CGroupedList::RowText(int row, int column) const {
  if (!ValidRow(row) || column < 0 || column >= kListColumns) return {};
  return rows_[size_t(row)].texts[size_t(column)];
}

void CGroupedList::SetRowImage(int row, int image) {
  if (!ValidRow(row) || rows_[size_t(row)].image == image) return;
  rows_[size_t(row)].image = image;
  Notify([&](GroupedListObserver& o) { o.RowChanged(row, kRowImage, rows_[size_t(row)].group_id); });
}

int CGroupedList::RowImage(int row) const { return ValidRow(row) ? rows_[size_t(row)].image : 0; }

void CGroupedList::SetItemData(int row, int32_t data) {
  if (!ValidRow(row) || rows_[size_t(row)].item_data == data) return;
  rows_[size_t(row)].item_data = data;
  Notify([&](GroupedListObserver& o) { o.RowChanged(row, kRowItemData, rows_[size_t(row)].group_id); });
}

int32_t CGroupedList::GetItemData(int row) const {
  return ValidRow(row) ? rows_[size_t(row)].item_data : 0;
}

void CGroupedList::SetRowChecked(int row, bool checked) {
  if (!ValidRow(row) || rows_[size_t(row)].checked == checked) return;
  rows_[size_t(row)].checked = checked;
  Notify([&](GroupedListObserver& o) { o.RowChanged(row, kRowChecked, rows_[size_t(row)].group_id); });
}

bool CGroupedList::IsRowChecked(int row) const { return ValidRow(row) && rows_[size_t(row)].checked; }

int CGroupedList::FindItemData(int32_t data, int start) const {
  // The search starts after `start`, clamped to row 0, so -1 (or any lower value) searches from
  // the first row.
  for (int i = std::max(start + 1, 0); i < RowCount(); ++i)
    if (rows_[size_t(i)].item_data == data) return i;
  return -1;
}

void CGroupedList::SelectRow(int row) {
  // Only -1 or an existing row is taken; reselecting the current row sends nothing.
  if (row != -1 && !ValidRow(row)) return;
  if (row == selected_) return;
  const int old = selected_;
  selected_ = row;
  Notify([&](GroupedListObserver& o) { o.SelectionChanged(old, row); });
}

}  // namespace kestrel
