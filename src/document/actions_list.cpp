/*
 * Keeps the document's action vector and the grouped list in step: each row's item_data holds the
 * index of its action in document_.actions, and every add, edit, remove and entry operation
 * changes both sides and then corrects those indexes. Changes made here run inside a Quiet scope,
 * and the observer callbacks do nothing while quiet_ is set. Each operation ends with RefreshList,
 * which rewrites the group subtitles and the button states sent to the view. ModelOf and LoadModel
 * convert between the document plus list and a PluginModel, which ReadPlugin, NewPlugin and
 * WritePlugin exchange with the file reader and writer.
 */
#include "document/actions_list.h"

#include <algorithm>

#include "document/plugin_reader.h"
#include "platform/text.h"

namespace kestrel {

// Registers with the list; the destructor unregisters, so list_ must still exist when this object
// is destroyed.
ActionsList::ActionsList(PluginDocument& document, CGroupedList& list, MessageSink& messages)
    : document_(document), list_(list), messages_(messages) {
  list_.AddObserver(this);
}

ActionsList::~ActionsList() { list_.RemoveObserver(this); }

int ActionsList::AppendRow(int action_index, int image, RowTexts texts, int group_id) {
  // A missing group only warns; the row is still appended with that group id.
  if (!list_.HasGroup(group_id)) messages_.Warning(u"Error: group not found");
  ListRow row;
  row.item_data = action_index;
  row.group_id = group_id;
  row.image = image;
  for (int c = 0; c < kListColumns; ++c) row.texts[size_t(c)] = std::move(texts[size_t(c)]);
  return list_.AppendRow(std::move(row));
}

void ActionsList::SetRowTexts(int row, const RowTexts& texts) {
  for (int c = 0; c < kListColumns; ++c) list_.SetRowText(row, c, texts[size_t(c)]);
}

int ActionsList::InsertRegistryRow(int action_index, const REGACTION& action, int group_id) {
  // Only registry rows switch the list's group view on.
  list_.EnableGroupView(true);
  return AppendRow(action_index, kRegistryRowImage, RegistryRowTexts(action), group_id);
}

int ActionsList::InsertFileFolderRow(int action_index, const DISKACTION& action, int group_id) {
  return AppendRow(action_index, kFileFolderRowImage, FileFolderRowTexts(action), group_id);
}

// Counts rows whose action parses as a registry action (registry true) or does not (false),
// skipping rows whose item_data is out of range. The Add methods call it before push_back, so the
// count becomes the new action's number: with two registry rows present, a new registry action
// gets number 2.
int ActionsList::CountActionsOfKind(bool registry) const {
  int count = 0;
  for (int row = 0; row < list_.RowCount(); ++row) {
    const int index = list_.GetItemData(row);
    if (index < 0 || index >= int(document_.actions.size())) continue;
    REGACTION parsed;
    const bool is_registry = ParseRegAction(document_.actions[index].text, parsed);
    if (is_registry == registry) ++count;
  }
  return count;
}

void ActionsList::RefreshList() {
  for (int p = 0; p < list_.GroupCount(); ++p) {
    const int id = list_.GroupIdAt(p);
    // A group holding three rows gets the subtitle "Actions: 3".
    list_.SetSubtitle(id, u"Actions: " + FormatDecimal(list_.CountGroupItems(id)));
  }
  // Edit and Remove need exactly one selected row, and Save and Test need any row; the view, when
  // set, receives the new state.
  buttons_.edit_remove = list_.SelectedCount() == 1;
  buttons_.save_test = list_.RowCount() > 0;
  if (view_) view_->ButtonsChanged(buttons_);
}

std::optional<ActionEntry> ActionsList::AddRegistryAction(const REGACTION& returned, int group_id) {
  std::optional<ActionEntry> added;
  REGACTION parsed;
  // The dialog's result is composed and parsed again, so the stored text and the row texts both
  // come from the parsed form. A result that does not parse adds nothing and returns nullopt, but
  // RefreshList still runs.
  if (ParseRegAction(ComposeRegAction(returned), parsed)) {
    ACTION action{ComposeRegAction(parsed), kRegistryKind, CountActionsOfKind(true)};
    document_.actions.push_back(action);
    // The new action is last in the vector, so no other row's item_data needs shifting.
    const int index = int(document_.actions.size()) - 1;
    Quiet quiet(*this);
    const int row = InsertRegistryRow(index, parsed, group_id);
    // New rows start checked; modified is set explicitly because, while quiet_ is set, this tick
    // never reaches RowChanged.
    list_.SetRowChecked(row, true);
    document_.modified = true;
    added = EntryAt(row);
  }
  RefreshList();
  return added;
}

std::optional<ActionEntry> ActionsList::AddFileFolderAction(DISKACTION returned, int group_id) {
  std::optional<ActionEntry> added;
  DISKACTION parsed;
  if (ParseDiskAction(ComposeDiskAction(returned), parsed)) {
    ACTION action{ComposeDiskAction(parsed), kFileFolderKind, CountActionsOfKind(false)};
    document_.actions.push_back(action);
    const int index = int(document_.actions.size()) - 1;
    Quiet quiet(*this);
    const int row = InsertFileFolderRow(index, parsed, group_id);
    list_.SetRowChecked(row, true);
    document_.modified = true;
    added = EntryAt(row);
  }
  RefreshList();
  return added;
}

// Returns nullopt when nothing is selected, when item_data is not a valid index, or when the text
// parses as neither kind; otherwise it records the row, index, parse and group for EditAction to
// check.
std::optional<EditRequest> ActionsList::BeginEdit() const {
  const int row = list_.SelectedRow();
  if (row < 0) return std::nullopt;
  EditRequest request;
  request.row = row;
  request.action_index = list_.GetItemData(row);
  if (request.action_index < 0 || request.action_index >= int(document_.actions.size())) return std::nullopt;
  request.parsed = ParseAction(document_.actions[request.action_index].text);
  if (request.parsed.kind == ActionClass::kNone) return std::nullopt;
  request.group_id = list_.GetItemGroup(row);
  return request;
}

// Holds only if the request's row still exists and still carries the same action index, so an edit
// never lands on a different action.
bool ActionsList::StillSelected(const EditRequest& request) const {
  return request.row >= 0 && request.row < list_.RowCount() && list_.GetItemData(request.row) == request.action_index &&
         request.action_index >= 0 && request.action_index < int(document_.actions.size());
}

std::optional<ActionChange> ActionsList::EditAction(const EditRequest& request, const REGACTION& returned,
                                                    int group_id) {
  std::optional<ActionChange> change;
  REGACTION parsed;
  // The kind must also match, so a registry result cannot replace a file/folder action.
  if (StillSelected(request) && request.parsed.kind == ActionClass::kRegistry &&
      ParseRegAction(ComposeRegAction(returned), parsed)) {
    const ActionEntry before = EntryAt(request.row);
    // The action keeps its number; only its text and kind are replaced, and the row may move to
    // another group.
    const int number = document_.actions.at(request.action_index).number;
    document_.actions.at(request.action_index) = ACTION{ComposeRegAction(parsed), kRegistryKind, number};
    Quiet quiet(*this);
    SetRowTexts(request.row, RegistryRowTexts(parsed));
    list_.SetItemGroup(request.row, group_id);
    document_.modified = true;
    change = ActionChange{before, EntryAt(request.row)};
  }
  RefreshList();
  return change;
}

std::optional<ActionChange> ActionsList::EditAction(const EditRequest& request, DISKACTION returned, int group_id) {
  std::optional<ActionChange> change;
  DISKACTION parsed;
  if (StillSelected(request) && request.parsed.kind == ActionClass::kFileFolder &&
      ParseDiskAction(ComposeDiskAction(returned), parsed)) {
    const ActionEntry before = EntryAt(request.row);
    const int number = document_.actions.at(request.action_index).number;
    document_.actions.at(request.action_index) = ACTION{ComposeDiskAction(parsed), kFileFolderKind, number};
    Quiet quiet(*this);
    SetRowTexts(request.row, FileFolderRowTexts(parsed));
    list_.SetItemGroup(request.row, group_id);
    document_.modified = true;
    change = ActionChange{before, EntryAt(request.row)};
  }
  RefreshList();
  return change;
}

// Indexes above the erased one drop by one: removing action 2 of 0..4 turns the rows holding 3 and
// 4 into 2 and 3.
std::optional<ActionEntry> ActionsList::RemoveAction() {
  std::optional<ActionEntry> removed;
  const int row = list_.SelectedRow();
  if (row >= 0) {
    removed = EntryAt(row);
    const int index = list_.GetItemData(row);
    Quiet quiet(*this);
    if (index >= 0 && index < int(document_.actions.size())) document_.actions.erase(document_.actions.begin() + index);
    list_.DeleteRow(row);
    ShiftItemData(index + 1, -1);
    document_.modified = true;
  }
  RefreshList();
  return removed;
}

// The entry's action stays default-constructed when the row's index is out of range.
ActionEntry ActionsList::EntryAt(int row) const {
  ActionEntry entry;
  entry.row = row;
  entry.list_row = list_.Row(row);
  entry.action_index = entry.list_row.item_data;
  if (entry.action_index >= 0 && entry.action_index < int(document_.actions.size()))
    entry.action = document_.actions[entry.action_index];
  return entry;
}

// Adds delta to every item_data that is at or above `from`.
void ActionsList::ShiftItemData(int from, int delta) {
  for (int r = 0; r < list_.RowCount(); ++r) {
    const int data = list_.GetItemData(r);
    if (data >= from) list_.SetItemData(r, data + delta);
  }
}

// The index is clamped to [0, size], so an entry past the end goes last. The shift runs before
// InsertRow so that only existing rows move: inserting at 1 over rows 0,1,2 turns them into 0,2,3,
// and the new row takes 1.
void ActionsList::PutEntry(const ActionEntry& entry) {
  {
    Quiet quiet(*this);
    const int index = std::clamp(entry.action_index, 0, int(document_.actions.size()));
    document_.actions.insert(document_.actions.begin() + index, entry.action);
    ShiftItemData(index, +1);
    ListRow row = entry.list_row;
    row.item_data = index;
    list_.InsertRow(entry.row, std::move(row));
  }
  RefreshList();
}

// Uses the current item_data of row entry.row, not entry.action_index, to find the action to
// erase.
void ActionsList::TakeEntry(const ActionEntry& entry) {
  {
    Quiet quiet(*this);
    const int index = list_.GetItemData(entry.row);
    list_.DeleteRow(entry.row);
    if (index >= 0 && index < int(document_.actions.size())) {
      document_.actions.erase(document_.actions.begin() + index);
      ShiftItemData(index + 1, -1);
    }
  }
  RefreshList();
}

// Overwrites row entry.row with the entry's texts, image, group and check state, and replaces its
// action only when its index is valid.
void ActionsList::SetEntry(const ActionEntry& entry) {
  {
    Quiet quiet(*this);
    const int index = list_.GetItemData(entry.row);
    if (index >= 0 && index < int(document_.actions.size())) document_.actions.at(index) = entry.action;
    SetRowTexts(entry.row, entry.list_row.texts);
    list_.SetRowImage(entry.row, entry.list_row.image);
    list_.SetItemGroup(entry.row, entry.list_row.group_id);
    list_.SetRowChecked(entry.row, entry.list_row.checked);
  }
  RefreshList();
}

// Only changes made outside a Quiet scope arrive here: a tick marks the document modified and
// tells the view, and any change refreshes.
void ActionsList::RowChanged(int row, unsigned fields, int /*old_group_id*/) {
  if (quiet_) return;
  if (fields & kRowChecked) {
    document_.modified = true;
    if (view_) view_->RowTicked(row);
  }
  RefreshList();
}

void ActionsList::SelectionChanged(int /*old_row*/, int /*new_row*/) {
  if (quiet_) return;
  RefreshList();
}

PluginHeader HeaderOf(const PluginDocument& document) {
  PluginHeader header;
  header.description = document.description;
  header.version = document.version;
  header.provider = document.provider;
  header.path = document.path;
  header.icon = document.icon;
  header.path_must_exist = document.path_must_exist;
  header.verify = document.verify;
  header.warning = document.warning;
  header.name = document.name;
  return header;
}

// Copies the header and the groups in list order, then every action in document order. An action
// with a row takes that row's group and check; one without a row gets its kind as group, stays
// unchecked, and passes ActionClass::kNone.
PluginModel ModelOf(const PluginDocument& document, const CGroupedList& list) {
  PluginModel model;
  model.MutableHeader() = HeaderOf(document);
  model.SetShowGroupsQuietly(document.show_groups);
  for (int p = 0; p < list.GroupCount(); ++p) {
    const int id = list.GroupIdAt(p);
    model.AddGroup(id, -1, list.GroupTitle(id));
    model.SetGroupChecked(id, list.GroupChecked(id));
  }
  std::vector<int> row_of(document.actions.size(), -1);
  for (int row = 0; row < list.RowCount(); ++row) {
    const int index = list.GetItemData(row);
    // Out-of-range item_data is ignored; if two rows share an index, the later row wins.
    if (index >= 0 && index < int(row_of.size())) row_of[size_t(index)] = row;
  }
  for (size_t i = 0; i < document.actions.size(); ++i) {
    const ACTION& action = document.actions[i];
    const int row = row_of[i];
    model.AppendAction(PluginAction{0, action.text, action.kind, action.number,
                                    row >= 0 ? list.GetItemGroup(row) : action.kind,
                                    row >= 0 && list.IsRowChecked(row), 0},
                       row >= 0 ? std::nullopt : std::optional<ActionClass>(ActionClass::kNone));
  }
  return model;
}

namespace {

void TakeHeader(PluginDocument& doc, const PluginModel& model) {
  const PluginHeader& header = model.Header();
  doc.description = header.description;
  doc.version = header.version;
  doc.provider = header.provider;
  doc.path = header.path;
  doc.icon = header.icon;
  doc.path_must_exist = header.path_must_exist;
  doc.verify = header.verify;
  doc.warning = header.warning;
  doc.name = header.name;
  doc.show_groups = model.ShowGroups();
}

}  // namespace

// Replaces the header, rows, groups, group records and actions inside one Batch, and refreshes
// after the batch closes. Actions that parse as neither kind stay in doc.actions but get no row;
// each row's item_data is its position i in the model.
void LoadModel(ActionsList& actions, const PluginModel& model) {
  PluginDocument& doc = actions.Document();
  CGroupedList& list = actions.List();
  ActionsList::Quiet quiet(actions);
  {
    CGroupedList::Batch batch(list);
    TakeHeader(doc, model);
    list.DeleteAllRows();
    list.RemoveAllGroups();
    list.ClearGroupRecords();
    list.EnableGroupView(true);
    for (const PluginGroup& group : model.Groups()) {
      // Each group is appended at the end, so the list keeps the model's group order.
      list.AddGroup(group.id, list.GroupCount(), group.name);
      list.SetGroupChecked(group.id, group.on);
    }
    doc.actions.clear();
    doc.actions.reserve(model.ActionCount());
    for (size_t i = 0; i < model.ActionCount(); ++i) {
      const PluginAction& action = model.ActionAt(i);
      doc.actions.push_back(ACTION{action.text, action.kind, action.number});
      const ParsedAction parsed = ParseAction(action.text);
      int row = -1;
      if (parsed.kind == ActionClass::kRegistry)
        row = actions.InsertRegistryRow(int(i), parsed.reg, action.group);
      else if (parsed.kind == ActionClass::kFileFolder)
        row = actions.InsertFileFolderRow(int(i), parsed.disk, action.group);
      if (row >= 0 && action.checked) list.SetRowChecked(row, true);
    }
  }
  actions.RefreshList();
}

void NewPlugin(ActionsList& actions, const std::optional<std::u16string>& user_name) {
  PluginDocument& doc = actions.Document();
  LoadModel(actions, PluginModel::NewPlugin(user_name, HeaderOf(doc)));
  doc.current_path.clear();
  doc.filename_field = u"Untitled";
  doc.modified = true;
}

bool ReadPlugin(ActionsList& actions, const std::filesystem::path& path,
                const std::optional<std::u16string>& user_name) {
  PluginDocument& doc = actions.Document();
  // The reader's warnings are passed on before the model is loaded.
  PluginRead read = ReadPluginFile(path, user_name, HeaderOf(doc));
  for (const std::u16string& warning : read.warnings) actions.Messages().Warning(warning);
  try {
    LoadModel(actions, read.model);
  } catch (const std::bad_alloc&) {
    NewPlugin(actions, user_name);
    throw DocumentLostForMemory();
  }
  // After a failed read, the loaded model stays but has no path, is titled "Untitled" and is
  // marked modified; columns are sized only after a successful read.
  doc.current_path = read.read ? path : std::filesystem::path();
  doc.filename_field = read.read ? PathText(path) : u"Untitled";
  doc.modified = !read.read;
  if (read.read && actions.View()) actions.View()->SizeColumns();
  return read.read;
}

WriteResult WritePlugin(PluginDocument& document, const CGroupedList& list, const std::filesystem::path& path,
                        MessageSink& messages) {
  const PluginWrite write = WritePluginFile(ModelOf(document, list), path);
  for (const std::u16string& warning : write.warnings) messages.Warning(warning);
  // Only a kWritten result clears modified; the warnings are passed on either way.
  if (write.result == WriteResult::kWritten) document.modified = false;
  return write.result;
}

}  // namespace kestrel
