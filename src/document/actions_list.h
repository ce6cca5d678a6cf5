#pragma once
// The actions list of the editor without its window: the rows of the grouped
// list kept in step with the document's actions, the group subtitles, the
// enabled state of the buttons that depend on the rows, and the commands that
// add, edit and remove actions. The action dialogs run in the window layer;
// the commands here take the record a dialog returned.

#include <filesystem>
#include <functional>
#include <new>
#include <optional>

#include "document/action_text.h"
#include "document/grouped_list.h"
#include "document/plugin_document.h"
#include "document/plugin_model.h"
#include "document/plugin_writer.h"
#include "document/row_texts.h"
#include "platform/message_sink.h"

namespace kestrel {

// Buttons whose enabled state follows the list.
struct ActionButtons {
  bool edit_remove = false;  // exactly one row selected
  bool save_test = false;    // at least one row
};

// What the window does for the list.
class ActionsListView {
 public:
  virtual ~ActionsListView() = default;
  virtual void ButtonsChanged(const ActionButtons& /*buttons*/) {}
  // Fit the columns to their widest texts ("Action", "Pattern", then "Path").
  virtual void SizeColumns() {}
  // The author ticked or unticked the row's check box (not a command of the list).
  virtual void RowTicked(int /*row*/) {}
};

// One action with its row as they stand: all it takes to take the action out
// and put it back where it was.
struct ActionEntry {
  int row = -1;
  int action_index = -1;
  ACTION action;
  ListRow list_row;
};

// An action before and after a change in place (edit, tick).
struct ActionChange {
  ActionEntry before;
  ActionEntry after;
};

// The selected row's action, parsed, as the edit dialogs are given it.
struct EditRequest {
  int row = -1;
  int action_index = -1;
  ParsedAction parsed;  // kRegistry or kFileFolder
  int group_id = 0;
};

class ActionsList : private GroupedListObserver {
 public:
  ActionsList(PluginDocument& document, CGroupedList& list, MessageSink& messages);
  ~ActionsList() override;
  ActionsList(const ActionsList&) = delete;
  ActionsList& operator=(const ActionsList&) = delete;

  PluginDocument& Document() { return document_; }
  const PluginDocument& Document() const { return document_; }
  CGroupedList& List() { return list_; }
  const CGroupedList& List() const { return list_; }
  MessageSink& Messages() { return messages_; }

  void SetView(ActionsListView* view) { view_ = view; }
  ActionsListView* View() const { return view_; }
  const ActionButtons& Buttons() const { return buttons_; }

  // Appends a row for the action at `action_index` under `group_id`, unticked;
  // says "Error: group not found" when the list has no such group, and
  // inserts the row all the same. Returns the row.
  int InsertRegistryRow(int action_index, const REGACTION& action, int group_id);
  int InsertFileFolderRow(int action_index, const DISKACTION& action, int group_id);
  // Rows whose action parses as a registry action (registry = true) or not.
  int CountActionsOfKind(bool registry) const;
  // Group subtitles "Actions: %d" and the enabled state of the buttons.
  void RefreshList();

  // The add commands after their dialog ended with OK: `returned` is the
  // dialog's record, `group_id` the group chosen in it. They give the entry
  // added, or nullopt when the record gave no action.
  std::optional<ActionEntry> AddRegistryAction(const REGACTION& returned, int group_id);
  std::optional<ActionEntry> AddFileFolderAction(DISKACTION returned, int group_id);
  // The selected row's action for its dialog; nullopt when no row is selected
  // or its action parses as neither kind (no dialog opens then).
  std::optional<EditRequest> BeginEdit() const;
  // Edit after the dialog ended with OK (after Cancel the window just runs
  // RefreshList); nullopt when nothing changed.
  std::optional<ActionChange> EditAction(const EditRequest& request, const REGACTION& returned, int group_id);
  std::optional<ActionChange> EditAction(const EditRequest& request, DISKACTION returned, int group_id);
  // The entry removed; nullopt when no row was selected.
  std::optional<ActionEntry> RemoveAction();

  // The action of a row with the row; row must be within 0..RowCount()-1.
  ActionEntry EntryAt(int row) const;
  // Undo and redo: put an entry back at its row and index (later actions and
  // the item data that point at them move up), take it out again, or set an
  // action and its row as the entry has them. They neither set the modified
  // flag nor tell the view of ticks; each refreshes once.
  void PutEntry(const ActionEntry& entry);
  void TakeEntry(const ActionEntry& entry);
  void SetEntry(const ActionEntry& entry);

  // While one lives, row changes neither set the modified flag nor refresh:
  // for commands that change many rows and refresh once at the end.
  class Quiet {
   public:
    explicit Quiet(ActionsList& list) : list_(list) { ++list_.quiet_; }
    ~Quiet() { --list_.quiet_; }
    Quiet(const Quiet&) = delete;
    Quiet& operator=(const Quiet&) = delete;

   private:
    ActionsList& list_;
  };

 private:
  // A check box change sets the modified flag; every change refreshes.
  void RowChanged(int row, unsigned fields, int old_group_id) override;
  void SelectionChanged(int old_row, int new_row) override;

  int AppendRow(int action_index, int image, RowTexts texts, int group_id);
  void SetRowTexts(int row, const RowTexts& texts);
  // Adds `delta` to the item data of every row that is at least `from`.
  void ShiftItemData(int from, int delta);
  // The request still names a row and its action.
  bool StillSelected(const EditRequest& request) const;

  PluginDocument& document_;
  CGroupedList& list_;
  MessageSink& messages_;
  ActionsListView* view_ = nullptr;
  ActionButtons buttons_;
  int quiet_ = 0;
};

// The document's header values.
PluginHeader HeaderOf(const PluginDocument& document);
// The document and its list as a plug-in model, and back.
PluginModel ModelOf(const PluginDocument& document, const CGroupedList& list);
void LoadModel(ActionsList& actions, const PluginModel& model);

// An untitled, modified document with the two default groups. The extra header
// values are kept. `user_name`, when known, becomes the provider.
void NewPlugin(ActionsList& actions, const std::optional<std::u16string>& user_name);

// Reading while memory ran out cost the document: it is New's.
struct DocumentLostForMemory : std::bad_alloc {};
// Performs New, then reads the plug-in file at `path` into the document and
// fills the list; the reader's warnings go to the list's message sink.
bool ReadPlugin(ActionsList& actions, const std::filesystem::path& path,
                const std::optional<std::u16string>& user_name);
WriteResult WritePlugin(PluginDocument& document, const CGroupedList& list, const std::filesystem::path& path,
                        MessageSink& messages);

}  // namespace kestrel
