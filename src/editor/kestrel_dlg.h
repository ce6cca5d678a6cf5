#pragma once
// The main editor window: the plug-in's header fields, its actions list with
// the groups, and every command of the program from buttons and the menu.
// It owns the document; the reader, the writer and the actions-list commands
// work on it through ActionsList, and the dialogs are run through
// EditorDialogs. Every change to the document is a command of its undo stack,
// whose clean state tells whether there is unsaved work to ask about.

#include <QDialog>
#include <QList>
#include <QString>
#include <QUndoStack>
#include <QUrl>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>

#include "document/actions_list.h"
#include "document/plugin_document.h"
#include "document/plugin_writer.h"
#include "editor/test_run_history.h"
#include "testrun/run_results.h"

class QAction;
class QFileSystemWatcher;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QStatusBar;
class QTimer;

namespace kestrel {

class CListCtrl_Category_Groups;
class CRecentFiles;
class CTestWorldChooser;
class CProblemsChecker;
class CProblemsList;
class EditorDialogs;
class RefusalExplainingSink;
struct EditorServices;

// Asked before unsaved work would be replaced or the program would end.
inline constexpr char16_t kSaveChangesQuestion[] = u"Plug-in has been modified.\n\nDo you want to save the changes?";

class CKestrelDlg : public QDialog, private ActionsListView {
  Q_OBJECT

 public:
  CKestrelDlg(EditorServices& services, EditorDialogs& dialogs, QWidget* parent = nullptr);
  ~CKestrelDlg() override;

  PluginDocument& Document() { return document_; }
  ActionsList& Actions() { return *actions_; }
  CListCtrl_Category_Groups& ListCtrl() { return *list_ctrl_; }
  // What the checker finds in the file as opened, or after a change in the
  // plug-in a save would write now; updated soon after every change, checked
  // away from the window's thread (UpdateProblems does it at once, here).
  CProblemsList& Problems() { return *problems_; }
  void UpdateProblems();
  // A change has not been checked yet, or its problems are not shown yet.
  bool ProblemsPending() const;
  EditorServices& Services() { return services_; }
  // The plug-in file last read or saved; empty when there is none.
  QString CurrentPath() const;
  // The lines and totals of the last test run.
  CTestResults& TestResults() { return test_results_; }
  QUndoStack& UndoStack() { return undo_stack_; }
  // Changes made since the document was last read, saved or made by New; or
  // its file was changed or removed by another program since.
  bool HasUnsavedChanges() const { return !undo_stack_.isClean() || disk_differs_; }
  // The bar over the list that says the file changed on disk; hidden while
  // it has not.
  QWidget* FileChangedBar() const { return file_bar_; }
  // Before the document is replaced or the window closes: when there are
  // unsaved changes, asks Save / Discard / Cancel. True when the caller may go
  // on: nothing to lose, saved, or discarded by the author's choice.
  bool SaveOrDiscardChanges();

  // --- Commands ---
  void New();
  void Open();
  // Opens a plug-in file (a dropped file, one named on the command line),
  // asking first about unsaved changes; false when it was not read.
  bool OpenFile(const QString& path);
  // The same for a path as the system's bytes, which need not be UTF-8.
  bool OpenHostFile(const std::filesystem::path& path);
  // Reads a plug-in file into the window without asking.
  bool ReadFile(const QString& path);
  bool ReadHostFile(const std::filesystem::path& path);
  // Writes the plug-in to its file at once; one never saved, or whose
  // Filename box names another file, asks for a name first. True when the
  // file was written.
  bool Save();
  // Always asks for the name.
  bool SaveAs();
  // Makes sure the plug-in is saved (asking first), offers to save changes,
  // and tests the file on disk in the test dialog.
  void Test();
  void AddRegistryAction();
  void AddFileFolderAction();
  void EditAction();
  void RemoveAction();
  void Groups();
  void ViewInNotepad();
  void About();
  // Files dropped on the window: the first one is read when it is a *.cln file.
  void DropFiles(const QList<QUrl>& urls);
  // A file chosen in the recent files: read, or dropped from the list with a
  // message when it is gone.
  void OpenRecentFile(const QString& path);

  CRecentFiles& RecentFiles() { return *recent_files_; }
  CTestWorldChooser& WorldChooser() { return *world_chooser_; }
  QLabel* WorldStatus() const { return world_status_; }

  // Remembers the window's place before it closes.
  void done(int result) override;

  // The edits' texts into the document, and back.
  void TakeFields();
  void ShowFields();

  // Menu items, for the places that enable them.
  QAction* EditMenuItem() const { return edit_item_; }
  QAction* RemoveMenuItem() const { return remove_item_; }
  QMenu* ActionMenu() const { return action_menu_; }
  QAction* UndoMenuItem() const { return undo_item_; }
  QAction* RedoMenuItem() const { return redo_item_; }

  // Exit and the close box: asks about unsaved changes first.
  void reject() override;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  void BuildControls();
  // Writes to `chosen`, or to the file the author names in the save dialog.
  bool SaveTo(std::optional<std::filesystem::path> path);
  // Groups without actions are not written: asks Save / Cancel naming them;
  // true when there are none or the author saves all the same.
  bool AcceptGroupsNotSaved();
  void BuildMenu();
  void ButtonsChanged(const ActionButtons& buttons) override;
  void SizeColumns() override;
  void RowTicked(int row) override;
  // New without asking.
  void StartNew();
  // After New or a read: an empty undo stack, the Filename box's hint, the
  // fields shown and the title.
  void ShowNewDocument();
  // "name.cln" or "Untitled", the modified mark, the program's name.
  void UpdateTitle();
  // The author typed in field `field` (kFilenameField...).
  void FieldEdited(int field, const QString& text);
  void SetFieldText(QLineEdit* edit, const QString& text);
  // Selects a row after an undo or redo and shows it (-1: no selection).
  void ShowRow(int row);
  // The row shown after `row`, else the one before it; -1 when none.
  int NeighbourRow(int row) const;
  void Push(QUndoCommand* command);
  // The folder file dialogs start in: the current file's, else that of the
  // last Open or Save, else Documents, else home.
  QString DocumentFolder() const;
  // After a file was read or saved: the recent files and the last folder.
  void Remember(const QString& path);
  void ShowWorld();
  bool CurrentFileExists() const;
  // Problems: checked once the current burst of changes is over.
  void ScheduleProblems();
  void ShowAction(int action_index);
  void UseReplacement(int action_index, const QString& checked, const QString& text);
  void CheckProblemsInBackground();
  // The file the document was read from while it stands as read; empty after
  // the first change or a save.
  std::filesystem::path OpenedAsIs();
  // The document with the header as the boxes show it.
  PluginDocument ShownDocument() const;
  // The current file, watched for other programs' changes from its state now.
  void WatchCurrentFile();
  void FileChangedOnDisk();
  // The window's document and its file are one again (read or written).
  void FileAgrees();

  EditorServices& services_;
  EditorDialogs& dialogs_;
  PluginDocument document_;
  CTestResults test_results_;
  TestRunHistory test_history_;  // each plug-in's last run, for the test dialog to compare with
  CListCtrl_Category_Groups* list_ctrl_ = nullptr;
  std::unique_ptr<ActionsList> actions_;
  QUndoStack undo_stack_;
  // The actions list's messages: the reader's refusals get their reasons.
  std::unique_ptr<RefusalExplainingSink> read_messages_;

  enum { kFilenameField, kProviderField, kVersionField, kDescriptionField, kFieldCount };
  // What each field showed before the author's last keystroke.
  QString field_texts_[kFieldCount];
  // Typing in a field joins its last command until the field loses the focus.
  int typing_session_ = 0;
  CProblemsList* problems_ = nullptr;
  QTimer* problems_timer_ = nullptr;
  CProblemsChecker* checker_ = nullptr;
  std::filesystem::path opened_;

  QLineEdit* filename_edit_ = nullptr;
  QLineEdit* provider_edit_ = nullptr;
  QLineEdit* version_edit_ = nullptr;
  QLineEdit* description_edit_ = nullptr;
  QLineEdit* fields_[kFieldCount] = {};
  QPushButton* new_button_ = nullptr;
  QPushButton* open_button_ = nullptr;
  QPushButton* save_button_ = nullptr;
  QPushButton* test_button_ = nullptr;
  QPushButton* add_registry_button_ = nullptr;
  QPushButton* add_file_folder_button_ = nullptr;
  QPushButton* edit_button_ = nullptr;
  QPushButton* remove_button_ = nullptr;
  QMenu* action_menu_ = nullptr;
  QAction* edit_item_ = nullptr;
  QAction* remove_item_ = nullptr;
  QAction* undo_item_ = nullptr;
  QAction* redo_item_ = nullptr;
  CRecentFiles* recent_files_ = nullptr;
  CTestWorldChooser* world_chooser_ = nullptr;
  QStatusBar* status_bar_ = nullptr;
  QLabel* world_status_ = nullptr;

  QFileSystemWatcher* watcher_ = nullptr;
  // When and how large the file was as last read or written here; a change
  // seen with the same stamp is the window's own.
  struct FileStamp {
    std::filesystem::file_time_type time;
    std::uintmax_t size = 0;
    bool operator==(const FileStamp&) const = default;
  };
  std::optional<FileStamp> stamp_;
  bool disk_differs_ = false;
  QWidget* file_bar_ = nullptr;
  QLabel* file_bar_text_ = nullptr;
  QPushButton* reload_button_ = nullptr;
};

}  // namespace kestrel
