/*
 * The main editor window: a dialog that holds one plug-in document, shows its header in four
 * fields and its actions in a grouped list, and runs New, Open, Save, Test and the action
 * commands. The author's changes to fields, actions, ticks and groups go onto a QUndoStack as
 * commands, and the stack's clean state drives document_.modified and the [*] mark in the title.
 * An ActionsList, given this window as its view, owns the list's rows; the window's list-side
 * methods schedule a problems check that a zero-interval timer hands to a CProblemsChecker. A
 * QFileSystemWatcher and a stamp of write time and size tell the window's own writes from other
 * programs' changes. Reading and saving end in ShowNewDocument or FileAgrees, which reset
 * problems, watcher and fields together.
 */
#include "editor/kestrel_dlg.h"

#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QPushButton>
#include <QSettings>
#include <QStatusBar>
#include <QSplitter>
#include <QTimer>
#include <QVBoxLayout>

#include "controls/alt_keys.h"
#include "controls/busy_cursor.h"
#include "controls/dialog_units.h"
#include "controls/hint.h"
#include "controls/list_ctrl_category_groups.h"
#include "controls/qt_text.h"
#include "document/plugin_reader.h"
#include "editor/document_commands.h"
#include "editor/editor_dialogs.h"
#include "editor/editor_services.h"
#include "editor/editor_settings.h"
#include "editor/problems_checker.h"
#include "editor/problems_list.h"
#include "editor/qt_message_sink.h"
#include "editor/recent_files.h"
#include "editor/refusal_reasons.h"
#include "editor/saved_plugin_test.h"
#include "editor/text_editor.h"
#include "editor/world_chooser.h"
#include "lint/document_lint.h"
#include "platform/text.h"

namespace kestrel {
namespace {

// The document keeps its texts as UTF-16 strings; this turns one into what a widget shows.
QString Q(const std::u16string& text) { return QString::fromStdU16String(text); }

// A path from a file dialog or a drop in the system's own form.
std::filesystem::path HostPath(const QString& path) { return PathFromQString(path); }
// The settings key that done() writes the window geometry under and the constructor reads it back
// from.
constexpr char kGeometryKey[] = "window/geometry";

// Builds a named button whose minimum width is given in dialog units of parent, so it follows the
// window's font rather than a pixel count.
QPushButton* Button(const char* text, const char* name, int width_units, QWidget* parent) {
  auto* button = new QPushButton(QString::fromLatin1(text), parent);
  button->setObjectName(QString::fromLatin1(name));
  // No button of the window is a default button: Enter does nothing.
  button->setAutoDefault(false);
  // In a QDialog a focused push button is auto-default by default and Enter clicks it; both flags
  // off keep Enter from running New, Save or Remove by accident.
  button->setDefault(false);
  button->setMinimumWidth(DialogUnitsX(parent, width_units));
  return button;
}

// A button whose command replaces or removes work: a click leaves the focus
// where it was, so that a further Space or Enter does not run it again.
void KeepFocusOnClick(QPushButton* button) { button->setFocusPolicy(Qt::TabFocus); }

// Indexed by the same field number as fields_, for the undo text ("Change Version"); its order has
// to follow kFilenameField, kProviderField, kVersionField and kDescriptionField.
const char* const kFieldNames[] = {"Filename", "Provider", "Version", "Description"};

// A named line edit for the header box.
QLineEdit* Edit(const char* name, QWidget* parent) {
  auto* edit = new QLineEdit(parent);
  edit->setObjectName(QString::fromLatin1(name));
  // Files dropped on an edit are for the window, not text for the edit.
  edit->setAcceptDrops(false);
  return edit;
}

}  // namespace

// BuildControls has to run before BuildMenu, which puts its menu bar on the layout BuildControls
// makes; actions_ needs list_ctrl_ from BuildControls, and the world chooser connected below is
// made in BuildMenu.
CKestrelDlg::CKestrelDlg(EditorServices& services, EditorDialogs& dialogs, QWidget* parent)
    : QDialog(parent), services_(services), dialogs_(dialogs) {
  setWindowTitle(QStringLiteral("Kestrel"));
  // Qt::Window in place of the dialog's own flags gives the main window minimize and maximize
  // buttons like any top-level window.
  setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                 Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint);
  setAcceptDrops(true);
  BuildControls();
  BuildMenu();

  // Wraps the message service; ReadHostFile tells it which file is being read so that a refusal
  // can name that file.
  read_messages_ = std::make_unique<RefusalExplainingSink>(services_.messages);
  // The list of actions over document_ and the control's grouped list; the read messages go
  // through the sink above.
  actions_ = std::make_unique<ActionsList>(document_, list_ctrl_->List(), *read_messages_);
  actions_->SetView(this);
  // The flag the writer and Test look at follows the stack; only a New
  // document, untouched, is marked modified while its stack is clean.
  connect(&undo_stack_, &QUndoStack::cleanChanged, this, [this](bool clean) {
    // Clean means the stack stands where the file was last read or written; anything else is an
    // unsaved change.
    document_.modified = !clean;
    UpdateTitle();
  });
  SetHint(description_edit_, QStringLiteral(" Enter a short description about what this plug-in does"));
  // Made after the cleanChanged connection and after actions_, since StartNew clears the stack and
  // fills a new plug-in through actions_.
  StartNew();
  actions_->RefreshList();

  // Which world test runs look at, always in sight.
  status_bar_ = new QStatusBar(this);
  status_bar_->setObjectName(QStringLiteral("statusBar"));
  status_bar_->setSizeGripEnabled(false);
  // The label takes all the bar's width (stretch 1) and shows the world chooser's summary, its
  // details as a tooltip.
  world_status_ = new QLabel(status_bar_);
  world_status_->setObjectName(QStringLiteral("worldStatus"));
  world_status_->setTextFormat(Qt::PlainText);
  status_bar_->addWidget(world_status_, 1);
  // A settings file that was left unread is said where the author looks.
  if (!services_.settings_problem.isEmpty()) {
    // Shown only when the services report a settings problem; plain text so the message is not
    // read as markup.
    auto* settings_status = new QLabel(services_.settings_problem, status_bar_);
    settings_status->setObjectName(QStringLiteral("settingsStatus"));
    settings_status->setTextFormat(Qt::PlainText);
    settings_status->setWordWrap(true);
    status_bar_->addWidget(settings_status, 1);
  }
  // Added after BuildControls, so it sits last in the vertical layout, below the actions and
  // problems panes.
  layout()->addWidget(status_bar_);
  connect(world_chooser_, &CTestWorldChooser::Changed, this, &CKestrelDlg::ShowWorld);
  // Once for the first text; later texts follow the chooser's Changed signal.
  ShowWorld();
  KeepAltKeysOutOfFields(this);

  // Opens at the template's size, or where the author left it; the actions
  // list takes any extra room.
  resize(DialogUnitsX(this, 478),
         DialogUnitsY(this, 297) + layout()->menuBar()->sizeHint().height() + status_bar_->sizeHint().height());
  // Comes after resize so that a saved geometry wins; with no saved value the byte array is empty,
  // restoreGeometry does nothing and the template size stays.
  if (services_.settings) restoreGeometry(services_.settings->value(kGeometryKey).toByteArray());
}

// The order matters: the undo commands hold references to *actions_ and capture this, so they go
// while both still exist.
CKestrelDlg::~CKestrelDlg() {
  // Without this, clearing the stack could emit cleanChanged into the lambda that writes document_
  // and retitles a window being destroyed.
  undo_stack_.disconnect(this);
  // Deletes the commands before actions_, the object they refer to.
  undo_stack_.clear();
  // The list goes with its control; stop listening first.
  actions_.reset();
}

// Makes every widget and layout of the window and wires buttons, fields, list, file bar, watcher
// and problems pane to the commands.
void CKestrelDlg::BuildControls() {
  new_button_ = Button("&New", "newButton", 60, this);
  open_button_ = Button("&Open...", "openButton", 60, this);
  // New and Open replace the document, so a click must not leave them holding the focus.
  KeepFocusOnClick(new_button_);
  KeepFocusOnClick(open_button_);
  save_button_ = Button("Sa&ve", "saveButton", 60, this);
  test_button_ = Button("&Test", "testButton", 60, this);
  auto* top = new QHBoxLayout;
  top->addWidget(new_button_);
  top->addWidget(open_button_);
  top->addStretch();
  top->addWidget(save_button_);
  top->addWidget(test_button_);

  auto* header = new QGroupBox(this);
  filename_edit_ = Edit("filenameEdit", header);
  provider_edit_ = Edit("providerEdit", header);
  version_edit_ = Edit("versionEdit", header);
  // The version is short; without a cap it would take half the width of its row.
  version_edit_->setMaximumWidth(DialogUnitsX(this, 80));
  description_edit_ = Edit("descriptionEdit", header);
  // The buddy makes the label's Alt+letter move the focus into its edit.
  auto label = [header](const char* text, QLineEdit* buddy) {
    auto* made = new QLabel(QString::fromLatin1(text), header);
    made->setBuddy(buddy);
    return made;
  };
  auto* version_label = label("Ve&rsion", version_edit_);
  version_label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  // Four columns: labels in 0, Filename and Description spanning 1 to 4, Provider in 1 and
  // Version's label and edit in 3 and 4.
  auto* fields = new QGridLayout(header);
  fields->addWidget(label("Fi&lename", filename_edit_), 0, 0);
  fields->addWidget(filename_edit_, 0, 1, 1, 4);
  fields->addWidget(label("&Provider", provider_edit_), 1, 0);
  fields->addWidget(provider_edit_, 1, 1);
  fields->addWidget(version_label, 1, 3);
  fields->addWidget(version_edit_, 1, 4);
  fields->addWidget(label("Des&cription", description_edit_), 2, 0);
  fields->addWidget(description_edit_, 2, 1, 1, 4);
  // Extra width is shared 5:3 between Provider's column and the gap before Version: 80 spare
  // pixels give Provider 50 and the gap 30.
  fields->setColumnStretch(1, 5);
  fields->setColumnStretch(2, 3);
  // The label column keeps at least 43 dialog units, enough for the longest label, so the edits
  // line up.
  fields->setColumnMinimumWidth(0, DialogUnitsX(this, 43));

  auto* actions_box = new QGroupBox(QStringLiteral("Actions"), this);
  list_ctrl_ = new CListCtrl_Category_Groups(actions_box);
  list_ctrl_->setObjectName(QStringLiteral("actionsList"));
  // Drops on the list fall through to the window, which opens a dropped plug-in file.
  list_ctrl_->setAcceptDrops(false);
  list_ctrl_->setMinimumSize(DialogUnitsX(this, 200), DialogUnitsY(this, 80));
  // The four row buttons are children of the Actions box, laid out in one row under the list.
  add_registry_button_ = Button("Add Re&gistry Action...", "addRegistryButton", 87, actions_box);
  add_file_folder_button_ = Button("Add F&ile/Folder Action...", "addFileFolderButton", 95, actions_box);
  edit_button_ = Button("E&dit...", "editButton", 40, actions_box);
  remove_button_ = Button("Re&move", "removeButton", 48, actions_box);
  // Remove deletes work, so like New and Open it is not focused by a click.
  KeepFocusOnClick(remove_button_);
  const std::pair<QPushButton*, const char*> tips[] = {
      {new_button_, "Starts a new plug-in (Ctrl+N)"},
      {open_button_, "Opens a plug-in file (Ctrl+O)"},
      {save_button_, "Saves the plug-in in its file (Ctrl+S); File > Save As... saves it under another name"},
      {test_button_, "Shows what the saved plug-in would delete in the chosen Wine prefix, deleting nothing "
                     "(Ctrl+T, F5)"},
      {add_registry_button_, "Adds an action that deletes registry keys or values"},
      {add_file_folder_button_, "Adds an action that deletes files, folders or INI file entries"},
      {edit_button_, "Edits the selected action (Enter)"},
      {remove_button_, "Removes the selected action (Delete)"}};
  // Each pair sets one button's tooltip; the keys named in the texts are set on the menu items in
  // BuildMenu.
  for (const auto& [button, tip] : tips) button->setToolTip(QString::fromLatin1(tip));
  auto* row_buttons = new QHBoxLayout;
  for (QPushButton* button : {add_registry_button_, add_file_folder_button_, edit_button_, remove_button_})
    row_buttons->addWidget(button);
  row_buttons->addStretch();
  // Another program changed or removed the file: said over the list.
  auto* bar = new QFrame(actions_box);
  // The bar stays hidden until FileChangedOnDisk shows it, and it hides again when the file agrees
  // or the author chooses.
  bar->setFrameShape(QFrame::StyledPanel);
  file_bar_ = bar;
  file_bar_->setObjectName(QStringLiteral("fileChangedBar"));
  file_bar_->setAutoFillBackground(true);
  file_bar_->setBackgroundRole(QPalette::ToolTipBase);
  file_bar_text_ = new QLabel(file_bar_);
  file_bar_text_->setObjectName(QStringLiteral("fileChangedText"));
  file_bar_text_->setTextFormat(Qt::PlainText);
  file_bar_text_->setWordWrap(true);
  file_bar_text_->setForegroundRole(QPalette::ToolTipText);
  // Reload reads the file again at once: it does not ask about the window's changes, because
  // dropping them is what the button offers.
  reload_button_ = Button("Reload from Dis&k", "reloadButton", 50, file_bar_);
  reload_button_->setToolTip(QStringLiteral("Reads the file as it is now on disk; the window's changes are dropped"));
  QPushButton* keep_button = Button("Keep &Window's Version", "keepMineButton", 50, file_bar_);
  keep_button->setToolTip(QStringLiteral("Keeps the plug-in as the window shows it; saving writes it to the file"));
  auto* bar_layout = new QHBoxLayout(file_bar_);
  bar_layout->addWidget(file_bar_text_, 1);
  bar_layout->addWidget(reload_button_);
  bar_layout->addWidget(keep_button);
  file_bar_->hide();
  connect(reload_button_, &QPushButton::clicked, this, [this] {
    // A copy, because ReadHostFile takes the path by reference while the read fills document_
    // anew.
    const std::filesystem::path path = document_.current_path;
    file_bar_->hide();
    ReadHostFile(path);
  });
  connect(keep_button, &QPushButton::clicked, this, [this] {
    // Keeping the window's version only hides the bar: disk_differs_ stays set until a save or a
    // read makes the file agree.
    file_bar_->hide();
    list_ctrl_->setFocus();
  });
  // Watches at most the current file; WatchCurrentFile replaces its path on each read and save.
  watcher_ = new QFileSystemWatcher(this);
  connect(watcher_, &QFileSystemWatcher::fileChanged, this, [this] { FileChangedOnDisk(); });

  auto* actions_layout = new QVBoxLayout(actions_box);
  actions_layout->addWidget(file_bar_);
  actions_layout->addWidget(list_ctrl_, 1);
  actions_layout->addLayout(row_buttons);

  // The Problems list below the actions, in a pane of its own that hides while empty.
  auto* panes = new QSplitter(Qt::Vertical, this);
  panes->setObjectName(QStringLiteral("actionsAndProblems"));
  // Neither pane can be dragged down to nothing.
  panes->setChildrenCollapsible(false);
  panes->addWidget(actions_box);
  problems_ = new CProblemsList(panes);
  panes->addWidget(problems_);
  // Extra height goes 3:1: 100 spare pixels give the actions 75 and the problems 25.
  panes->setStretchFactor(0, 3);
  panes->setStretchFactor(1, 1);
  // Zero interval, single shot: every change in one pass of the event loop restarts it, so a burst
  // of changes leads to one check.
  problems_timer_ = new QTimer(this);
  problems_timer_->setSingleShot(true);
  problems_timer_->setInterval(0);
  connect(problems_timer_, &QTimer::timeout, this, [this] { CheckProblemsInBackground(); });
  checker_ = new CProblemsChecker(this);
  // The connection's context is the problems list, so results stop arriving once the list is gone.
  connect(checker_, &CProblemsChecker::Checked, problems_,
          [this](std::vector<DocumentProblem> problems) { problems_->SetProblems(std::move(problems)); });
  // Choosing a problem selects and focuses the action it is about.
  connect(problems_, &CProblemsList::ActionChosen, this, [this](int index) { ShowAction(index); });
  // A suggested text is applied only through UseReplacement, which checks it still fits the
  // action.
  connect(problems_, &CProblemsList::ReplacementChosen, this,
          [this](int index, const QString& checked, const QString& text) { UseReplacement(index, checked, text); });

  // The top layout of the window: buttons, header, panes; BuildMenu adds the menu bar and the
  // constructor the status bar.
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(top);
  layout->addWidget(header);
  layout->addWidget(panes, 1);

  // Tab goes through the top buttons, then the fields top to bottom, then into the list.
  QWidget::setTabOrder(new_button_, open_button_);
  QWidget::setTabOrder(open_button_, save_button_);
  QWidget::setTabOrder(save_button_, test_button_);
  QWidget::setTabOrder(test_button_, filename_edit_);
  QWidget::setTabOrder(filename_edit_, provider_edit_);
  QWidget::setTabOrder(provider_edit_, version_edit_);
  QWidget::setTabOrder(version_edit_, description_edit_);
  QWidget::setTabOrder(description_edit_, list_ctrl_);

  connect(new_button_, &QPushButton::clicked, this, [this] { New(); });
  connect(open_button_, &QPushButton::clicked, this, [this] { Open(); });
  connect(save_button_, &QPushButton::clicked, this, [this] { Save(); });
  connect(test_button_, &QPushButton::clicked, this, [this] { Test(); });
  connect(add_registry_button_, &QPushButton::clicked, this, [this] { AddRegistryAction(); });
  connect(add_file_folder_button_, &QPushButton::clicked, this, [this] { AddFileFolderAction(); });
  connect(edit_button_, &QPushButton::clicked, this, [this] { EditAction(); });
  connect(remove_button_, &QPushButton::clicked, this, [this] { RemoveAction(); });
  // Only the author's own typing changes the document: textEdited, never
  // the texts the window sets itself.
  fields_[kFilenameField] = filename_edit_;
  fields_[kProviderField] = provider_edit_;
  fields_[kVersionField] = version_edit_;
  fields_[kDescriptionField] = description_edit_;
  // Each field's number is captured by value, so the handler knows which field changed.
  for (int field = 0; field < kFieldCount; ++field) {
    connect(fields_[field], &QLineEdit::textEdited, this,
            [this, field](const QString& text) { FieldEdited(field, text); });
    // Leaving a field ends a typing session: the next typing in any field is a command of its own.
    connect(fields_[field], &QLineEdit::editingFinished, this, [this] { ++typing_session_; });
    // The filter lets the window's Undo and Redo keys win over the field's own.
    fields_[field]->installEventFilter(this);
  }

  // The filter turns Delete and Enter on the list into Remove and Edit.
  list_ctrl_->installEventFilter(this);
  connect(list_ctrl_, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex& index) {
    // A negative row means the clicked index has no action row; nothing is edited then.
    const int row = list_ctrl_->Model().RowOf(index);
    if (row < 0) return;
    list_ctrl_->List().SelectRow(row);
    EditAction();
  });
  // Only the three fields ShownDocument takes trigger a new check; the Filename field is not part
  // of it.
  for (QLineEdit* edit : {description_edit_, version_edit_, provider_edit_})
    connect(edit, &QLineEdit::textChanged, this, [this] { ScheduleProblems(); });
}

// Needs the layout BuildControls made: the menu bar is set on it.
void CKestrelDlg::BuildMenu() {
  auto* bar = new QMenuBar(this);
  layout()->setMenuBar(bar);
  // Makes a named menu item with its keys and handler and returns it, for items that are enabled
  // later.
  auto add = [this](QMenu* menu, const char* text, const char* name, QList<QKeySequence> keys, auto handler) {
    QAction* item = menu->addAction(QString::fromLatin1(text));
    item->setObjectName(QString::fromLatin1(name));
    item->setShortcuts(keys);
    // The window's own, so its keys work wherever the focus is in the window.
    addAction(item);
    // The handler is connected with this as context, so it ends with the window.
    connect(item, &QAction::triggered, this, handler);
    return item;
  };

  QMenu* file = bar->addMenu(QStringLiteral("&File"));
  add(file, "&New", "newItem", {QKeySequence::New}, [this] { New(); });
  file->addSeparator();
  add(file, "&Open...", "openItem", {QKeySequence::Open}, [this] { Open(); });
  QMenu* recent = file->addMenu(QStringLiteral("Recent &Files"));
  recent->setObjectName(QStringLiteral("recentMenu"));
  // Recent files keep their list in the settings and fill the submenu; choosing one goes through
  // OpenRecentFile.
  recent_files_ = new CRecentFiles(recent, services_.settings, [this](const QString& path) { OpenRecentFile(path); });
  add(file, "&Save", "saveItem", {QKeySequence::Save}, [this] { Save(); });
  // Ctrl+Shift+S, as there is no standard key for Save As on every platform.
  add(file, "Save &As...", "saveAsItem", {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S)}, [this] { SaveAs(); });
  file->addSeparator();
  // Two keys for one command: Ctrl+T and F5.
  add(file, "&Test", "testItem", {QKeySequence(Qt::CTRL | Qt::Key_T), QKeySequence(Qt::Key_F5)}, [this] { Test(); });
  file->addSeparator();
  // Exit goes through reject, which asks about unsaved changes first.
  add(file, "E&xit", "exitItem", {QKeySequence(Qt::CTRL | Qt::Key_Q)}, [this] { reject(); });

  QMenu* edit = bar->addMenu(QStringLiteral("&Edit"));
  // The stack keeps the item's text ("&Undo" and the command's own text) and its enabled state up
  // to date.
  undo_item_ = undo_stack_.createUndoAction(edit, QStringLiteral("&Undo"));
  undo_item_->setObjectName(QStringLiteral("undoItem"));
  undo_item_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Z));
  redo_item_ = undo_stack_.createRedoAction(edit, QStringLiteral("&Redo"));
  redo_item_->setObjectName(QStringLiteral("redoItem"));
  // Redo answers both Ctrl+Shift+Z and Ctrl+Y.
  redo_item_->setShortcuts({QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), QKeySequence(Qt::CTRL | Qt::Key_Y)});
  edit->addAction(undo_item_);
  edit->addAction(redo_item_);

  action_menu_ = bar->addMenu(QStringLiteral("&Action"));
  add(action_menu_, "Add &Registry action...", "addRegistryItem", {}, [this] { AddRegistryAction(); });
  add(action_menu_, "Add &File/Folder action...", "addFileFolderItem", {}, [this] { AddFileFolderAction(); });
  action_menu_->addSeparator();
  // Kept, so the menu can enable or disable them as it opens.
  edit_item_ = add(action_menu_, "&Edit..", "editItem", {}, [this] { EditAction(); });
  remove_item_ = add(action_menu_, "Re&move", "removeItem", {}, [this] { RemoveAction(); });
  action_menu_->addSeparator();
  add(action_menu_, "&Groups...", "groupsItem", {}, [this] { Groups(); });
  action_menu_->addSeparator();
  add(action_menu_, "&View in Notepad", "viewItem", {}, [this] { ViewInNotepad(); });
  // Edit and Remove follow the selection whenever the menu opens.
  connect(action_menu_, &QMenu::aboutToShow, this, [this] {
    // Exactly one selected action enables Edit and Remove; none or several disable both.
    const bool one = list_ctrl_->List().SelectedCount() == 1;
    edit_item_->setEnabled(one);
    remove_item_->setEnabled(one);
  });

  // The Windows world of test runs: the prefix and the registry exports.
  QMenu* test = bar->addMenu(QStringLiteral("Te&st"));
  test->setObjectName(QStringLiteral("testMenu"));
  // The command itself too, where the author looks for it; its keys are File's.
  QAction* test_item = test->addAction(QStringLiteral("&Test Plug-in"));
  // No keys here: giving it File's Ctrl+T and F5 as well would make them ambiguous to Qt, and
  // neither item would fire.
  test_item->setObjectName(QStringLiteral("testMenuTestItem"));
  connect(test_item, &QAction::triggered, this, [this] { Test(); });
  test->addSeparator();
  // The chooser adds its own items to the Test menu and signals Changed, which the constructor
  // connects to ShowWorld.
  world_chooser_ = new CTestWorldChooser(this, services_, dialogs_);
  world_chooser_->AddTo(test);

  QMenu* help = bar->addMenu(QStringLiteral("&Help"));
  // F1 opens the help dialog from anywhere in the window.
  add(help, "Kestrel &Help", "helpItem", {QKeySequence(Qt::Key_F1)}, [this] { dialogs_.RunHelpDialog(this); });
  help->addSeparator();
  add(help, "&About", "aboutItem", {}, [this] { About(); });
}

// The status bar's text and tooltip, taken from the chooser each time its choice changes.
void CKestrelDlg::ShowWorld() {
  world_status_->setText(world_chooser_->Summary());
  world_status_->setToolTip(world_chooser_->Details());
}

// Puts the file at the head of the recent files and keeps its folder, which DocumentFolder offers
// next time.
void CKestrelDlg::Remember(const QString& path) {
  recent_files_->Add(path);
  WriteLastFolder(services_.settings, QFileInfo(path).absolutePath());
}

// A recent file that is gone is dropped from the list with a warning instead of failing in a read.
void CKestrelDlg::OpenRecentFile(const QString& path) {
  if (!QFileInfo(path).isFile()) {
    services_.messages.Warning(
        QStringLiteral("%1 no longer exists. It is removed from the recent files.").arg(path).toStdU16String());
    recent_files_->Remove(path);
    return;
  }
  // OpenFile asks about unsaved changes before it reads.
  OpenFile(path);
}

// Closing, Exit and reject all end here, so the geometry is saved once whichever way the window
// ends.
void CKestrelDlg::done(int result) {
  if (services_.settings) services_.settings->setValue(kGeometryKey, saveGeometry());
  QDialog::done(result);
}

// --- The list's side ---

void CKestrelDlg::ButtonsChanged(const ActionButtons& buttons) {
  // The list refreshes after every change of rows, groups and check marks.
  ScheduleProblems();
  // One flag for each pair: Edit and Remove together, Save and Test together.
  edit_button_->setEnabled(buttons.edit_remove);
  remove_button_->setEnabled(buttons.edit_remove);
  save_button_->setEnabled(buttons.save_test);
  test_button_->setEnabled(buttons.save_test);
}

void CKestrelDlg::SizeColumns() {
  // Each of the three columns widens to its longest text.
  for (int column : {kActionColumn, kPatternColumn, kPathColumn}) list_ctrl_->SizeColumnToLongestTexts(column);
}

// Called after the tick has changed: the entry holds the new state, and the state before is the
// same with the check flipped, so an undo restores it; ticking an unchecked row gives before
// unchecked, after checked, "Tick Action".
void CKestrelDlg::RowTicked(int row) {
  ActionChange change;
  change.after = actions_->EntryAt(row);
  change.before = change.after;
  change.before.list_row.checked = !change.after.list_row.checked;
  const QString text = change.after.list_row.checked ? QStringLiteral("Tick Action") : QStringLiteral("Untick Action");
  // QUndoStack::push also runs the command's redo at once.
  Push(new ActionChangeCommand(text, *actions_, std::move(change), [this](int shown) { ShowRow(shown); }));
}

// --- Undo ---

void CKestrelDlg::Push(QUndoCommand* command) { undo_stack_.push(command); }

// A row outside 0 to RowCount - 1 clears the selection (-1), and with it there is no index and no
// scrolling.
void CKestrelDlg::ShowRow(int row) {
  CGroupedList& list = list_ctrl_->List();
  list.SelectRow(row >= 0 && row < list.RowCount() ? row : -1);
  const QModelIndex index = list_ctrl_->Model().IndexOfRow(list.SelectedRow());
  if (index.isValid()) list_ctrl_->scrollTo(index);
}

// setText does not emit textEdited, so no command is made; field_texts_ is set to the same text so
// the next typing is measured from it.
void CKestrelDlg::SetFieldText(QLineEdit* edit, const QString& text) {
  edit->setText(text);
  for (int field = 0; field < kFieldCount; ++field)
    if (fields_[field] == edit) field_texts_[field] = text;
  // Typing after an undo or redo starts a command of its own.
  ++typing_session_;
}

// field_texts_ always holds the field's last text: typing "1.0" after "1." records before "1.",
// after "1.0".
void CKestrelDlg::FieldEdited(int field, const QString& text) {
  const QString before = std::exchange(field_texts_[field], text);
  // A textEdited that leaves the text as it was makes no command.
  if (before == text) return;
  Push(new FieldCommand(QStringLiteral("Change %1").arg(QString::fromLatin1(kFieldNames[field])), field + 1,
                        fields_[field], before, text, typing_session_,
                        [this](QLineEdit* edit, const QString& shown) { SetFieldText(edit, shown); }));
}

// Runs for the four fields and the list, where the filter was installed.
bool CKestrelDlg::eventFilter(QObject* watched, QEvent* event) {
  // QLineEdit claims its own Ctrl+Z in a ShortcutOverride; ignoring the event and keeping it from
  // the field leaves the key to the window's shortcut.
  if (event->type() == QEvent::ShortcutOverride && qobject_cast<QLineEdit*>(watched)) {
    // A field's own undo would undo typing behind the window's stack: the
    // window's Undo and Redo keys win.
    auto* key = static_cast<QKeyEvent*>(event);
    const QKeySequence pressed(key->keyCombination());
    for (const QAction* item : {undo_item_, redo_item_})
      for (const QKeySequence& shortcut : item->shortcuts())
        if (shortcut == pressed) {
          event->ignore();
          return true;
        }
  }
  // Only without modifiers: Shift+Delete or Ctrl+Enter keep their usual meaning in the list.
  if (watched == list_ctrl_ && event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    // Keypad Enter arrives with KeypadModifier, so it counts as Enter too.
    if (key->modifiers() == Qt::NoModifier || key->modifiers() == Qt::KeypadModifier) {
      switch (key->key()) {
        case Qt::Key_Delete:
          RemoveAction();
          return true;
        case Qt::Key_Return:
        case Qt::Key_Enter:
          EditAction();
          return true;
        default:
          break;
      }
    }
  }
  // Every other event goes on as usual.
  return QDialog::eventFilter(watched, event);
}

// --- Unsaved changes ---

bool CKestrelDlg::SaveOrDiscardChanges() {
  // True means the caller may go on and replace or close the document.
  if (!HasUnsavedChanges()) return true;
  // Save returns whether it wrote the file, so a cancelled Save As dialog also stops the caller.
  switch (services_.messages.AskSaveDiscardCancel(kSaveChangesQuestion)) {
    case SaveChoice::kSave:
      // A cancelled or failed save keeps the document.
      return Save();
    case SaveChoice::kDiscard:
      return true;
    case SaveChoice::kCancel:
      break;
  }
  return false;
}

// Also the close button's path: QDialog's close ends in reject, which asks here first.
void CKestrelDlg::reject() {
  if (SaveOrDiscardChanges()) QDialog::reject();
}

void CKestrelDlg::keyPressEvent(QKeyEvent* event) {
  // A dialog takes Escape for Cancel; in the main window it would end the
  // program, undo history and last log with it.
  if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
    // Accepted without passing it on: QDialog's own handler would reject and close the window.
    event->accept();
    return;
  }
  QDialog::keyPressEvent(event);
}

// --- The file on disk ---

void CKestrelDlg::WatchCurrentFile() {
  // The old path is dropped and the stamp forgotten before the new file is looked at.
  if (!watcher_->files().isEmpty()) watcher_->removePaths(watcher_->files());
  stamp_.reset();
  // A new, unsaved plug-in has no file to watch.
  if (document_.current_path.empty()) return;
  std::error_code error;
  // The stamp is kept only when both write time and size were read; otherwise any later
  // notification counts as another program's change.
  FileStamp stamp{std::filesystem::last_write_time(document_.current_path, error), 0};
  if (!error) stamp.size = std::filesystem::file_size(document_.current_path, error);
  if (!error) stamp_ = stamp;
  // Watched even without a stamp, so changes are still noticed.
  watcher_->addPath(CurrentPath());
}

// The window and the file are the same again after a read or a save: the bar goes and the file is
// stamped anew.
void CKestrelDlg::FileAgrees() {
  disk_differs_ = false;
  file_bar_->hide();
  WatchCurrentFile();
}

// The watcher's notice for the current file; it also comes for the window's own writes.
void CKestrelDlg::FileChangedOnDisk() {
  if (document_.current_path.empty()) return;
  std::error_code error;
  // A failed check counts as a missing file.
  const bool exists = std::filesystem::exists(document_.current_path, error);
  if (exists) {
    FileStamp now{std::filesystem::last_write_time(document_.current_path, error), 0};
    if (!error) now.size = std::filesystem::file_size(document_.current_path, error);
    // A file replaced by renaming is no longer watched: watch the new one.
    if (!watcher_->files().contains(CurrentPath())) watcher_->addPath(CurrentPath());
    // The same write time and size as the last stamp: this notice is for the window's own write,
    // which FileAgrees stamped.
    if (!error && stamp_ && now == *stamp_) return;  // the window's own write
  }
  const QString name = QFileInfo(CurrentPath()).fileName();
  // The window now holds the only copy of its plug-in as it shows it: leaving
  // asks first, and Save writes it back.
  disk_differs_ = true;
  // The title reflects the change; the bar says what happened over the list.
  UpdateTitle();
  file_bar_text_->setText(
      exists ? QStringLiteral("\"%1\" was changed by another program.").arg(name)
             : QStringLiteral("\"%1\" was removed or renamed by another program. Save writes the plug-in again.")
                   .arg(name));
  // A removed file has nothing to reload; Save writes it again.
  reload_button_->setVisible(exists);
  file_bar_->show();
}

void CKestrelDlg::UpdateTitle() {
  // A document never saved is "Untitled".
  const QString name =
      document_.current_path.empty() ? QStringLiteral("Untitled") : QFileInfo(CurrentPath()).fileName();
  // Qt shows "[*]" as "*" while the window is modified and hides it otherwise: "a.cln[*] - "
  // becomes "a.cln* - " before the program's name.
  setWindowTitle(name + QStringLiteral("[*] - ") + QString::fromLatin1(kProgramName));
  setWindowModified(HasUnsavedChanges());
}

// --- Problems ---

void CKestrelDlg::ScheduleProblems() {
  // start restarts a running timer, so several changes in a row give one check.
  if (problems_timer_) problems_timer_->start();
}

// The document as a check sees it: a copy with the current header texts, since the boxes are not
// taken into document_ before a save.
PluginDocument CKestrelDlg::ShownDocument() const {
  // The header as it stands in the boxes, as a save would take it.
  PluginDocument shown = document_;
  shown.description = description_edit_->text().toStdU16String();
  shown.version = version_edit_->text().toStdU16String();
  shown.provider = provider_edit_->text().toStdU16String();
  return shown;
}

// Checks at once, on the live list, in place of the timer and the background checker, which are
// stopped and told to forget first.
void CKestrelDlg::UpdateProblems() {
  problems_timer_->stop();
  checker_->Forget();
  problems_->SetProblems(CheckState(ShownDocument(), list_ctrl_->List(), OpenedAsIs()));
}

void CKestrelDlg::CheckProblemsInBackground() {
  // The background check gets a copy of the list, the header as shown and the opened path.
  checker_->Check(ShownDocument(), list_ctrl_->List().DetachedCopy(), OpenedAsIs());
}

// Returns the path while the document is exactly as read, empty otherwise.
std::filesystem::path CKestrelDlg::OpenedAsIs() {
  // The first change ends it for good: undoing back to the file as read
  // does not give the actions back the keys they were read from.
  if (opened_.empty()) return opened_;
  // A field typed back to its old text still counts: once cleared, opened_ is set again only by
  // the next successful read.
  if (HasUnsavedChanges() || document_.modified ||
      description_edit_->text().toStdU16String() != document_.description ||
      version_edit_->text().toStdU16String() != document_.version ||
      provider_edit_->text().toStdU16String() != document_.provider)
    opened_.clear();
  return opened_;
}

// True while a check is scheduled or still running.
bool CKestrelDlg::ProblemsPending() const { return problems_timer_->isActive() || checker_->Pending(); }

void CKestrelDlg::ShowAction(int action_index) {
  // The action's row in the list, or a negative row when the list does not show it; nothing is
  // selected then.
  const int row = list_ctrl_->List().FindItemData(action_index);
  if (row < 0) return;
  list_ctrl_->List().SelectRow(row);
  list_ctrl_->setFocus();
}

// Puts a suggested text from the problems list in place of the action's text, as if it were typed
// in the action's dialog.
void CKestrelDlg::UseReplacement(int action_index, const QString& checked, const QString& text) {
  // The suggestion was made for the action as it was checked; when it has
  // changed since (the list follows a moment later), it is not put in.
  if (action_index < 0 || size_t(action_index) >= document_.actions.size() ||
      document_.actions[size_t(action_index)].text != checked.toStdU16String())
    return;
  ShowAction(action_index);
  // BeginEdit works on the selection, which ShowAction has just set; the request must be for the
  // same action.
  std::optional<EditRequest> request = actions_->BeginEdit();
  if (!request || request->action_index != action_index) return;
  const ParsedAction parsed = ParseAction(text.toStdU16String());
  // A text that parses as no action is not put in.
  if (parsed.kind == ActionClass::kNone) return;
  // A line the editor took for a file/folder action that was meant as a
  // registry action (a mistyped verb) becomes one, in its kind's default
  // group: no group of the other kind may hold it.
  int group_id = request->group_id;
  // A changed kind moves the action to its new kind's default group, since the old group belongs
  // to the other kind.
  if (parsed.kind != request->parsed.kind) {
    group_id = parsed.kind == ActionClass::kRegistry ? kDefaultRegistryGroup : kDefaultFileFolderGroup;
    request->parsed.kind = parsed.kind;
  }
  // The same change as an edit in the action's dialog: counted and undoable.
  std::optional<ActionChange> change = parsed.kind == ActionClass::kRegistry
                                           ? actions_->EditAction(*request, parsed.reg, group_id)
                                           : actions_->EditAction(*request, parsed.disk, group_id);
  // An edit that changes nothing gives no change and no command.
  if (change)
    Push(new ActionChangeCommand(QStringLiteral("Use Suggested Text"), *actions_, std::move(*change),
                                 [this](int row) { ShowRow(row); }));
}

// --- Fields ---

void CKestrelDlg::TakeFields() {
  // Takes the four boxes into document_ before a check or a write.
  document_.filename_field = filename_edit_->text().toStdU16String();
  document_.description = description_edit_->text().toStdU16String();
  document_.version = version_edit_->text().toStdU16String();
  document_.provider = provider_edit_->text().toStdU16String();
}

void CKestrelDlg::ShowFields() {
  // setText is not the author's typing: the modified flag stays as it is.
  SetFieldText(filename_edit_, Q(document_.filename_field));
  // Each one also records the text in field_texts_ and starts a new typing session.
  SetFieldText(description_edit_, Q(document_.description));
  SetFieldText(version_edit_, Q(document_.version));
  SetFieldText(provider_edit_, Q(document_.provider));
}

// Shows a document that has just replaced the last one, whether made new or read from a file.
void CKestrelDlg::ShowNewDocument() {
  // The problems of the document replaced are not this one's; this one's
  // follow as soon as they are checked.
  checker_->Forget();
  problems_->SetProblems({});
  // ReadHostFile sets it again after this, when the read succeeded.
  opened_.clear();
  SetHint(filename_edit_, QStringLiteral(" New plug-in"));
  // Hides the bar and watches the new document's file, if it has one.
  FileAgrees();
  ShowFields();
  UpdateTitle();
}

// --- Commands ---

void CKestrelDlg::StartNew() {
  // Emptied first: its clean state would clear the modified flag New sets.
  undo_stack_.clear();
  // The new plug-in gets the user name from the services.
  NewPlugin(*actions_, services_.user_name);
  ShowNewDocument();
}

void CKestrelDlg::New() {
  if (!SaveOrDiscardChanges()) return;
  StartNew();
  // The focus goes to the list, where the next action will be.
  list_ctrl_->setFocus();
}

// A path from Qt in the system's own form; see OpenHostFile.
bool CKestrelDlg::OpenFile(const QString& path) { return OpenHostFile(HostPath(path)); }

// Asks about unsaved changes, then reads; the command line's file comes in here too.
bool CKestrelDlg::OpenHostFile(const std::filesystem::path& path) {
  if (!SaveOrDiscardChanges()) return false;
  return ReadHostFile(path);
}

// Reads without asking: the caller has already asked.
bool CKestrelDlg::ReadFile(const QString& path) { return ReadHostFile(HostPath(path)); }

bool CKestrelDlg::ReadHostFile(const std::filesystem::path& host_path) {
  // The display form of the path, for messages and the recent files.
  const QString path = PathToQString(host_path);
  // A refusal names the file and says why.
  struct Reading {
    RefusalExplainingSink& sink;
    // Runs however the function ends, the returns from the catch blocks included, so the sink does
    // not go on naming this file.
    ~Reading() { sink.SetReading({}, {}); }
  } reading{*read_messages_};
  read_messages_->SetReading(host_path, path.toStdU16String());
  bool read = false;
  try {
    BusyCursor busy;
    // The busy cursor lasts only for the read and ends with the try block.
    read = ReadPlugin(*actions_, host_path, services_.user_name);
  } catch (const DocumentLostForMemory&) {
    // Memory ran out while the list was filled: the document is New's.
    undo_stack_.clear();
    ShowNewDocument();
    services_.messages.Warning(u"Not enough memory to read \"" + path.toStdU16String() + u"\"");
    return false;
  } catch (const std::bad_alloc&) {
    // The file did not fit before New: the document stays as it was.
    services_.messages.Warning(u"Not enough memory to read \"" + path.toStdU16String() + u"\"");
    return false;
  }
  // A read, failed or not, starts a new history: there is nothing to undo into from another
  // document.
  undo_stack_.clear();
  ShowNewDocument();
  // Only a successful read is the file as is and goes into the recent files.
  if (read) opened_ = document_.current_path;
  list_ctrl_->setFocus();
  if (read) Remember(path);
  return read;
}

QString CKestrelDlg::CurrentPath() const {
  // The document's path as Qt shows it; empty for a new plug-in.
  return PathToQString(document_.current_path);
}

// The first folder that exists of: the document's own, the last one used, the documents folder,
// the home folder.
QString CKestrelDlg::DocumentFolder() const {
  if (!document_.current_path.empty()) {
    const QDir folder = QFileInfo(CurrentPath()).absoluteDir();
    if (folder.exists()) return folder.absolutePath();
  }
  const QString last = ReadLastFolder(services_.settings);
  if (!last.isEmpty() && QDir(last).exists()) return last;
  const QString& documents = services_.documents_folder;
  // The documents folder from the services, when there is one and it still exists.
  if (!documents.isEmpty() && QDir(documents).exists()) return documents;
  return QDir::homePath();
}

// False for a plug-in that has no file yet.
bool CKestrelDlg::CurrentFileExists() const { return PluginFileExists(document_.current_path); }

void CKestrelDlg::Open() {
  // Asks first, then reads with ReadFile, so the question is not asked twice.
  if (!SaveOrDiscardChanges()) return;
  FileDialogRequest request;
  request.title = QStringLiteral("Load Plug-in File");
  request.filter = QStringLiteral("Plug-in Files (*.cln)");
  request.default_suffix = QStringLiteral("cln");
  request.folder = DocumentFolder();
  // Nothing is read when the dialog is cancelled.
  if (const std::optional<QString> chosen = services_.choosers.ChooseOpenFile(this, request)) ReadFile(*chosen);
}

bool CKestrelDlg::Save() {
  // A plug-in that has a file is written back to it, unless the author typed
  // another name in the Filename box: that one is offered in the dialog.
  TakeFields();
  // In place when the field is empty or names the file itself: file "/p/x.cln" with field
  // "/p/x.cln" writes there, with field "y.cln" it offers "y.cln" in the dialog.
  const bool in_place = !document_.current_path.empty() &&
                        (document_.filename_field.empty() || document_.filename_field == PathText(document_.current_path));
  return SaveTo(in_place ? std::optional<std::filesystem::path>(document_.current_path) : std::nullopt);
}

bool CKestrelDlg::SaveAs() { return SaveTo(std::nullopt); }

// With a path it writes there; without one it asks for a name first. The checks come before the
// dialog, so a plug-in that cannot be saved does not ask for a name.
bool CKestrelDlg::SaveTo(std::optional<std::filesystem::path> path) {
  TakeFields();
  // Both the document and the list must hold actions.
  if (document_.actions.empty() || list_ctrl_->List().RowCount() == 0) {
    services_.messages.Warning(u"Please add action(s)");
    return false;
  }
  // The header has to pass HeaderFits with blank fields refused; the reason it gives is shown as
  // it is.
  if (const Result<void> fits = HeaderFits(HeaderOf(document_), BlankHeader::kRefused); !fits) {
    services_.messages.Warning(FromUtf8(fits.Why()));
    return false;
  }
  // The author may cancel when groups without actions would be lost.
  if (!AcceptGroupsNotSaved()) return false;
  if (!path) {
    // The name offered: the Filename field, else the file's own path, else "Untitled.cln".
    std::u16string proposed = document_.filename_field;
    if (proposed.empty()) proposed = PathText(document_.current_path);
    if (proposed.empty()) proposed = u"Untitled.cln";
    document_.filename_field = proposed;

    const QString name = Q(proposed);
    const qsizetype slash = name.lastIndexOf(u'/');
    // The folder part of the name: "/home/a/x.cln" gives "/home/a", "/x.cln" gives "/", and
    // "x.cln" gives none, so DocumentFolder is used.
    QString folder = slash > 0 ? name.left(slash) : slash == 0 ? QStringLiteral("/") : QString();
    if (folder.isEmpty() || !QDir(folder).exists()) folder = DocumentFolder();

    FileDialogRequest request;
    request.title = QStringLiteral("Save As");
    request.filter = QStringLiteral("Plug-in Files (*.cln)");
    request.default_suffix = QStringLiteral("cln");
    request.folder = folder;
    // The name without its last suffix: "x.cln" is offered as "x", the dialog adding "cln" again.
    request.file_name = QFileInfo(name).completeBaseName();
    const std::optional<QString> chosen = services_.choosers.ChooseSaveFile(this, request);
    if (!chosen) return false;
    path = HostPath(*chosen);
  }
  BusyCursor busy;
  // WritePlugin reports its own failures through the messages; on any other result the document
  // stays as it was.
  if (WritePlugin(document_, list_ctrl_->List(), *path, services_.messages) != WriteResult::kWritten) return false;
  // The file now holds the keys a save gives, not those the actions were read from.
  opened_.clear();
  document_.current_path = *path;
  document_.filename_field = PathText(*path);
  // The stack's new clean point clears the modified flag through cleanChanged.
  undo_stack_.setClean();
  // Stamps the file just written, so the watcher's notice of this write is taken for the window's
  // own.
  FileAgrees();
  ShowFields();
  UpdateTitle();
  Remember(CurrentPath());
  return true;
}

// True when no group is empty or the author accepts losing the empty ones; the names are listed
// one per line in quotes.
bool CKestrelDlg::AcceptGroupsNotSaved() {
  const std::vector<PluginGroup> empty = ModelOf(document_, list_ctrl_->List()).EmptyGroups();
  if (empty.empty()) return true;
  std::u16string names;
  for (const PluginGroup& group : empty) names += u"\n\"" + group.name + u"\"";
  return services_.messages.AskSaveCancel(u"These groups hold no actions and will not be saved:\n" + names +
                                          u"\n\nSave the plug-in without them?");
}

// Hands the test command what it needs from the window: its messages, choosers, results, the
// current path, whether changes are unsaved, Save, and an in-place write.
void CKestrelDlg::Test() {
  TestWorldChoice world;
  // The prefix is set only when the services name one; otherwise the choice keeps its own.
  if (!services_.wine_prefix.empty()) world.prefix = services_.wine_prefix;
  world.registry_exports = services_.registry_exports;
  TestSavedPlugin(TestCommandHost{
      this, services_.messages, services_.choosers, test_results_, [this] { return document_.current_path; },
      [this] { return HasUnsavedChanges(); }, [this] { Save(); },
      [this] {
        // The in-place write: no file dialog, and on success the same clean state, stamp and title
        // as after a save.
        TakeFields();
        if (!AcceptGroupsNotSaved()) return false;
        if (WritePlugin(document_, list_ctrl_->List(), document_.current_path, services_.messages) !=
            WriteResult::kWritten)
          return false;
        opened_.clear();
        undo_stack_.setClean();
        FileAgrees();
        UpdateTitle();
        return true;
      },
      std::move(world), services_.test_runs, &test_history_});
}

void CKestrelDlg::AddRegistryAction() {
  // An empty action in the default registry group; no choice means the dialog was cancelled.
  const auto choice = dialogs_.RunRegistryActionDialog(this, list_ctrl_->List(), REGACTION{}, kDefaultRegistryGroup);
  if (!choice) return;
  if (std::optional<ActionEntry> added = actions_->AddRegistryAction(choice->action, choice->group_id)) {
    // Read before the entry is moved into the command.
    const int row = added->row;
    Push(new ActionEntryCommand(QStringLiteral("Add Registry Action"), *actions_, std::move(*added), true,
                                [this](int shown) { ShowRow(shown); }));
    // The author sees what was added, and goes on from it.
    ShowRow(row);
  }
}

// As for a registry action, with an empty file/folder action in its default group.
void CKestrelDlg::AddFileFolderAction() {
  const auto choice =
      dialogs_.RunFileFolderActionDialog(this, list_ctrl_->List(), DISKACTION{}, kDefaultFileFolderGroup);
  if (!choice) return;
  if (std::optional<ActionEntry> added = actions_->AddFileFolderAction(choice->action, choice->group_id)) {
    const int row = added->row;
    Push(new ActionEntryCommand(QStringLiteral("Add File/Folder Action"), *actions_, std::move(*added), true,
                                [this](int shown) { ShowRow(shown); }));
    // The author sees what was added, and goes on from it.
    ShowRow(row);
  }
}

// Edits the one selected action in the dialog of its kind; the change is pushed only when the
// dialog ends with OK and something changed.
void CKestrelDlg::EditAction() {
  const std::optional<EditRequest> request = actions_->BeginEdit();
  if (!request) {
    // No action to edit but a selection: the list is drawn again as the document has it.
    if (list_ctrl_->List().SelectedCount() > 0) actions_->RefreshList();
    return;
  }
  std::optional<ActionChange> change;
  bool ended_with_ok = false;
  if (request->parsed.kind == ActionClass::kRegistry) {
    const auto choice =
        dialogs_.RunRegistryActionDialog(this, list_ctrl_->List(), request->parsed.reg, request->group_id);
    if (choice) {
      ended_with_ok = true;
      change = actions_->EditAction(*request, choice->action, choice->group_id);
    }
  } else {
    const auto choice =
        dialogs_.RunFileFolderActionDialog(this, list_ctrl_->List(), request->parsed.disk, request->group_id);
    if (choice) {
      ended_with_ok = true;
      change = actions_->EditAction(*request, choice->action, choice->group_id);
    }
  }
  // A cancelled dialog also redraws the list as it was.
  if (!ended_with_ok) actions_->RefreshList();
  if (change)
    Push(new ActionChangeCommand(QStringLiteral("Edit Action"), *actions_, std::move(*change),
                                 [this](int row) { ShowRow(row); }));
}

// The next action row the view shows below the given row, else the nearest above, skipping entries
// that are no action row; -1 when there is none.
int CKestrelDlg::NeighbourRow(int row) const {
  const CGroupedListModel& model = list_ctrl_->Model();
  const QModelIndex index = model.IndexOfRow(row);
  if (!index.isValid()) return -1;
  for (QModelIndex below = list_ctrl_->indexBelow(index); below.isValid(); below = list_ctrl_->indexBelow(below))
    if (model.RowOf(below) >= 0) return model.RowOf(below);
  for (QModelIndex above = list_ctrl_->indexAbove(index); above.isValid(); above = list_ctrl_->indexAbove(above))
    if (model.RowOf(above) >= 0) return model.RowOf(above);
  return -1;
}

void CKestrelDlg::RemoveAction() {
  CGroupedList& list = list_ctrl_->List();
  const int row = list.SelectedRow();
  // Found before the removal, while the removed row still has neighbours in the view.
  int next = NeighbourRow(row);
  if (std::optional<ActionEntry> removed = actions_->RemoveAction()) {
    Push(new ActionEntryCommand(QStringLiteral("Remove Action"), *actions_, std::move(*removed), false,
                                [this](int shown) { ShowRow(shown); }));
    // The author goes on in the list, on the row that took the removed one's place.
    ShowRow(next > row ? next - 1 : next);
  }
  // Focus goes back to the list even when nothing was removed.
  list_ctrl_->setFocus();
}

void CKestrelDlg::Groups() {
  CGroupedList& list = list_ctrl_->List();
  // A copy of the groups and the "Show groups" flag before the dialog, which changes the list's
  // groups as the author works.
  const GroupsCommand::State before{list.Groups(), document_.show_groups};
  const std::optional<bool> show_groups = dialogs_.RunGroupsDialog(this, list, document_.show_groups);
  if (!show_groups) {
    // Cancel or Escape: what was done in the dialog goes with it.
    list.RestoreGroups(before.groups);
    actions_->RefreshList();
    return;
  }
  document_.show_groups = *show_groups;
  // New groups get their "Actions: 0" at once.
  actions_->RefreshList();
  // Every change to the groups is a change to the file, and so is "Show
  // groups": the file keeps it.
  GroupsCommand::State after{list.Groups(), document_.show_groups};
  // A dialog that ended with OK but changed nothing pushes no command.
  if (!after.groups.SameAs(before.groups) || after.show_groups != before.show_groups)
    Push(new GroupsCommand(QStringLiteral("Change Groups"), before, std::move(after),
                           [this](const GroupsCommand::State& state) {
                             // The undo and redo of the command both come here, with the state
                             // before or after.
                             list_ctrl_->List().RestoreGroups(state.groups);
                             document_.show_groups = state.show_groups;
                             actions_->RefreshList();
                           }));
}

// Shows the saved file, not the window's version, so it needs a file on disk.
void CKestrelDlg::ViewInNotepad() {
  if (!CurrentFileExists()) {
    services_.messages.Warning(u"Plug-in has to be saved before it can be viewed.");
    return;
  }
  // On the same machine the system's own Notepad opens the file, given with native separators.
  if (services_.world_is_this_machine) {
    // The file as it is on disk, in the system's own text editor.
    const QString notepad = QStringLiteral("notepad.exe");
    if (!services_.programs.StartDetached(notepad, {QDir::toNativeSeparators(CurrentPath())}, {}))
      services_.messages.Warning(
          TextEditorFailure(TextEditorStart{false, {notepad + QStringLiteral(": did not start")}}).toStdU16String());
    return;
  }
  // Elsewhere the text editor the programs service finds opens it; a failure is explained by
  // TextEditorFailure.
  const TextEditorStart start = OpenInTextEditor(services_.programs, CurrentPath());
  if (!start.started) services_.messages.Warning(TextEditorFailure(start).toStdU16String());
}

void CKestrelDlg::About() { dialogs_.RunAboutDialog(this); }

// --- Dropped files ---

void CKestrelDlg::DropFiles(const QList<QUrl>& urls) {
  // Only the first dropped item counts, and only a local file.
  if (urls.isEmpty() || !urls.first().isLocalFile()) return;
  const QString path = urls.first().toLocalFile();
  // Other files are ignored without a message: "a.cln" opens, "a.txt" does nothing.
  if (WildcardMatch(path.toStdU16String(), u"*.cln")) OpenFile(path);
}

void CKestrelDlg::dragEnterEvent(QDragEnterEvent* event) {
  // Any drag with URLs is accepted here; which file opens is decided at the drop.
  if (event->mimeData()->hasUrls()) event->acceptProposedAction();
}

void CKestrelDlg::dragMoveEvent(QDragMoveEvent* event) {
  // Accepted while moving too, or the drop would be refused over the window.
  if (event->mimeData()->hasUrls()) event->acceptProposedAction();
}

void CKestrelDlg::dropEvent(QDropEvent* event) {
  if (!event->mimeData()->hasUrls()) return;
  // The drop is accepted before the file is opened, so the source does not wait on the read.
  event->acceptProposedAction();
  DropFiles(event->mimeData()->urls());
}

}  // namespace kestrel
