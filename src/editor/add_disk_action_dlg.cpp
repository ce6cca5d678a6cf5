/*
 * Edits one file/folder action, held in action_, as one of three kinds chosen by radio buttons:
 * empty a folder, delete the files in it that match a pattern, or delete an INI section or key.
 * Opening copies action_ into the controls once, UpdateControls enables only the fields of the
 * chosen kind, and PathNotified takes drops and browse results from the path-like fields. Ok trims
 * and checks the fields and builds a new action from a copy of action_. It replaces action_ only
 * when CheckDiskAction accepts that action, so a refusal or Cancel leaves action_ unchanged.
 */
#include "editor/add_disk_action_dlg.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "controls/long_texts.h"
#include "controls/alt_keys.h"
#include "controls/dialog_units.h"
#include "controls/hint.h"
#include "controls/qt_text.h"
#include "document/input_check.h"
#include "editor/editor_services.h"
#include "editor/group_choice.h"
#include "platform/text.h"

namespace kestrel {
namespace {

QLabel* RightLabel(const QString& text, QWidget* parent, QWidget* buddy) {
  auto* label = new QLabel(text, parent);
  label->setBuddy(buddy);  // its mnemonic goes to the field
  label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  return label;
}

// The text before the last backslash, and the text after it.
struct Split {
  QString folder;
  QString name;
  bool has_folder = false;
};
// With no backslash the whole text is the name: "C:\cfg\app.ini" gives folder "C:\cfg" and name
// "app.ini", while "app.ini" gives an empty folder and has_folder false.
Split SplitLastComponent(const QString& path) {
  const qsizetype at = path.lastIndexOf(u'\\');
  if (at < 0) return {QString(), path, false};
  return {path.left(at), path.mid(at + 1), true};
}

bool IsBlankOrBackslash(QChar c) { return c == u'\\' || IsBlank(c.unicode()); }

QString TrimEndBackslashesAndBlanks(QString text) {
  while (!text.isEmpty() && IsBlankOrBackslash(text.back())) text.chop(1);
  return text;
}

QString TrimEndBackslashes(QString text) {
  while (text.endsWith(u'\\')) text.chop(1);
  return text;
}

QString TrimStartBackslashesAndBlanks(QString text) {
  qsizetype start = 0;
  while (start < text.size() && IsBlankOrBackslash(text[start])) ++start;
  return text.mid(start);
}

// Goes through std::u16string so that the project's Trim decides what counts as a blank.
QString Trimmed(const QString& text) { return ToQString(Trim(FromQString(text))); }

}  // namespace

CAddDiskActionDlg::CAddDiskActionDlg(EditorServices& services, QWidget* parent)
    : CActionDlgBase(services, false, 1, parent) {
  setWindowTitle(QStringLiteral("File/Folder Action"));
  BuildControls();
  AllowLongTexts(this);
  KeepAltKeysOutOfFields(this);
}

void CAddDiskActionDlg::BuildControls() {
  // Every path-like field shares the services' choosers, Wine prefix, registry exports and world,
  // and reports its drops and browses to PathNotified.
  auto path_edit = [this](QWidget* parent, const char* name) {
    auto* edit = new CFileEditCtrl(services_.choosers, parent);
    edit->setObjectName(QString::fromLatin1(name));
    edit->SetWinePrefix(services_.wine_prefix);
    edit->SetRegistryExports(services_.registry_exports);
    edit->SetSharedWorld(services_.world);
    edit->SetPathHandler([this](const CFileEditCtrl::PathNotification& n) { return PathNotified(n); });
    return edit;
  };
  auto check = [](const char* text, QWidget* parent, const char* name) {
    auto* box = new QCheckBox(QString::fromUtf8(text), parent);
    box->setObjectName(QString::fromLatin1(name));
    return box;
  };
  auto radio = [](const char* text, QWidget* parent, const char* name) {
    auto* button = new QRadioButton(QString::fromUtf8(text), parent);
    button->setObjectName(QString::fromLatin1(name));
    return button;
  };

  // Path to File/Folder
  auto* path_box = new QGroupBox(QStringLiteral("Path to &File/Folder"), this);
  path_edit_ = path_edit(path_box, "pathEdit");
  path_edit_->setMinimumWidth(DialogUnitsX(this, 323));
  remove_folder_ = check("&Delete this folder if it is empty after cleaning", path_box, "removeFolderCheck");
  auto* path_layout = new QVBoxLayout(path_box);
  path_layout->addWidget(path_edit_);
  path_layout->addWidget(remove_folder_);

  // Action
  auto* action_box = new QGroupBox(QStringLiteral("Action"), this);
  empty_folder_ = radio("&Empty the folder (deletes all the files and subfolders within the path)", action_box,
                        "emptyFolderRadio");
  matching_files_ = radio("Delete file(s) within the folder whose names &match", action_box, "matchingFilesRadio");
  pattern_edit_ = path_edit(action_box, "patternEdit");
  exclude_ = check("But e&xclude files whose names match", action_box, "excludeCheck");
  exclusion_edit_ = path_edit(action_box, "exclusionEdit");
  subfolders_ = check("Search within s&ubfolders too", action_box, "subfoldersCheck");
  clean_subfolders_ = check("Delete empty su&bfolders after cleaning", action_box, "cleanSubfoldersCheck");
  ini_ = radio("Delete &INI file section/key", action_box, "iniRadio");
  // The pattern field has no label of its own: the option's letter chooses
  // the option and goes on into the field.
  pattern_edit_->setAccessibleName(QStringLiteral("File names to match"));
  matching_files_->installEventFilter(this);
  ini_file_edit_ = path_edit(action_box, "iniFileEdit");
  section_edit_ = new QLineEdit(action_box);
  section_edit_->setObjectName(QStringLiteral("sectionEdit"));
  key_edit_ = new QLineEdit(action_box);
  key_edit_->setObjectName(QStringLiteral("keyEdit"));
  // Names of files are browsed for in the folder of the path field.
  for (CFileEditCtrl* edit : {pattern_edit_, exclusion_edit_, ini_file_edit_})
    edit->SetBrowseFolderSource([this] { return path_edit_->BrowseFolder(); });
  for (QLineEdit* edit : {static_cast<QLineEdit*>(pattern_edit_), static_cast<QLineEdit*>(exclusion_edit_),
                          static_cast<QLineEdit*>(ini_file_edit_), section_edit_, key_edit_})
    edit->setMinimumWidth(DialogUnitsX(this, 141));

  // The button group makes the three kinds exclusive; checkedButton() stays null until one is
  // chosen, and that keeps OK disabled.
  kinds_ = new QButtonGroup(this);
  kinds_->addButton(empty_folder_);
  kinds_->addButton(matching_files_);
  kinds_->addButton(ini_);

  auto* grid = new QGridLayout(action_box);
  grid->setColumnMinimumWidth(0, DialogUnitsX(this, 40));  // the indent of the options
  grid->setColumnStretch(1, 1);
  grid->addWidget(empty_folder_, 0, 0, 1, 3);
  grid->setRowMinimumHeight(1, DialogUnitsY(this, 6));
  // The matching option spans the indent and label columns so that its field lines up with the
  // other fields in column 2.
  grid->addWidget(matching_files_, 2, 0, 1, 2);
  grid->addWidget(pattern_edit_, 2, 2);
  grid->addWidget(exclude_, 3, 1);
  grid->addWidget(exclusion_edit_, 3, 2);
  grid->addWidget(subfolders_, 4, 1, 1, 2);
  grid->addWidget(clean_subfolders_, 5, 1, 1, 2);
  grid->setRowMinimumHeight(6, DialogUnitsY(this, 10));
  auto* ini_row = new QHBoxLayout;
  ini_row->addWidget(ini_);
  ini_row->addStretch(1);
  ini_row->addWidget(RightLabel(QStringLiteral("File&name"), action_box, ini_file_edit_));
  grid->addLayout(ini_row, 7, 0, 1, 2);
  grid->addWidget(ini_file_edit_, 7, 2);
  grid->addWidget(RightLabel(QStringLiteral("&Section"), action_box, section_edit_), 8, 0, 1, 2);
  grid->addWidget(section_edit_, 8, 2);
  grid->addWidget(RightLabel(QStringLiteral("&Key"), action_box, key_edit_), 9, 0, 1, 2);
  grid->addWidget(key_edit_, 9, 2);

  // Group choice and the buttons
  const GroupChoiceRow bottom = MakeGroupChoiceRow(this, 112);
  group_choice_ = bottom.choice;
  ok_ = bottom.ok;
  cancel_ = bottom.cancel;

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(path_box);
  layout->addWidget(action_box);
  layout->addStretch(1);
  layout->addLayout(bottom.layout);

  // Tab order of the template.
  QWidget* order[] = {path_edit_,     remove_folder_, empty_folder_,    matching_files_, pattern_edit_,
                      exclude_,       exclusion_edit_, subfolders_,     clean_subfolders_, ini_,
                      ini_file_edit_, section_edit_,  key_edit_,        group_choice_,   ok_,
                      cancel_};
  // Chains each widget to the next one, so Tab walks the list in order.
  for (size_t i = 1; i < std::size(order); ++i) setTabOrder(order[i - 1], order[i]);

  connect(kinds_, &QButtonGroup::buttonClicked, this, [this] { UpdateControls(); });
  connect(exclude_, &QCheckBox::clicked, this, [this] { UpdateControls(); });
  // OK depends on the path being non-empty, so every edit of the path re-runs UpdateControls.
  connect(path_edit_, &QLineEdit::textChanged, this, [this] { UpdateControls(); });
  connect(ok_, &QPushButton::clicked, this, [this] { Ok(); });
  connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
}

bool CAddDiskActionDlg::eventFilter(QObject* watched, QEvent* event) {
  // Only the Shortcut event of an enabled option is taken; returning true stops the event there,
  // so the radio's own shortcut handling does not also run.
  if (watched == matching_files_ && event->type() == QEvent::Shortcut && matching_files_->isEnabled()) {
    matching_files_->click();
    pattern_edit_->setFocus(Qt::ShortcutFocusReason);
    return true;
  }
  return CActionDlgBase::eventFilter(watched, event);
}

void CAddDiskActionDlg::Opening() {
  // The pattern and exclusion fields accept several dropped items; the path field takes a folder,
  // and the INI file field takes one file.
  path_edit_->SetMode(CFileEditCtrl::kFolderMode);
  pattern_edit_->SetMode(CFileEditCtrl::kFileMode | CFileEditCtrl::kSeveralDrops);
  exclusion_edit_->SetMode(CFileEditCtrl::kFileMode | CFileEditCtrl::kSeveralDrops);
  ini_file_edit_->SetMode(CFileEditCtrl::kFileMode);

  SetHint(path_edit_, QStringLiteral(" Enter path to folder. You can also drag and drop a folder from explorer"));
  SetHint(pattern_edit_, QStringLiteral(" You can use wildcards(?,*)"));
  SetHint(exclusion_edit_, QStringLiteral(" You can use wildcards(?,*)"));
  SetHint(ini_file_edit_, QStringLiteral(" Ini filename"));
  SetHint(section_edit_, QStringLiteral(" Ini section to delete"));
  SetHint(key_edit_, QStringLiteral(" Key to delete (optional)"));

  QString path, exclusions, ini_file, section, key;
  // The INI file path is split so that its folder goes to the path field and only its name to the
  // file field: "C:\cfg\app.ini" shows "C:\cfg" and "app.ini".
  if (IsIniAction(action_)) {
    ini_->setChecked(true);
    const Split split = SplitLastComponent(ToQString(action_.ini_file));
    path = split.folder;
    ini_file = split.name;
    section = ToQString(action_.ini_section);
    key = ToQString(action_.ini_key);
  } else if (action_.empty_path) {
    empty_folder_->setChecked(true);
    path = ToQString(action_.whole);
  } else {
    matching_files_->setChecked(true);
    path = ToQString(action_.folder);
    exclusions = ToQString(action_.exclusions);
  }
  subfolders_->setChecked(action_.subfolders != 0);
  // Exclude is ticked whenever the action has exclusions, but only a matching action puts them
  // into the field.
  exclude_->setChecked(!action_.exclusions.empty());
  remove_folder_->setChecked(action_.remove_folder != 0);
  clean_subfolders_->setChecked(action_.clean_subfolders != 0);

  FillGroups();

  path_edit_->setText(path);
  pattern_edit_->setText(ToQString(action_.pattern));
  exclusion_edit_->setText(exclusions);
  ini_file_edit_->setText(ini_file);
  section_edit_->setText(section);
  key_edit_->setText(key);
  // Sets the enabled states for the kind checked above.
  UpdateControls();
}

void CAddDiskActionDlg::UpdateControls() {
  // OK needs a non-empty path field and a checked kind; Ok checks the path again after trimming
  // it.
  const bool k = !path_edit_->text().isEmpty();
  const bool matching = matching_files_->isChecked();
  const bool ini = ini_->isChecked();
  ok_->setEnabled(k && kinds_->checkedButton() != nullptr);
  pattern_edit_->setEnabled(matching);
  subfolders_->setEnabled(matching);
  exclude_->setEnabled(matching);
  clean_subfolders_->setEnabled(matching);
  // Remove-folder applies to the two folder kinds and not to INI actions.
  remove_folder_->setEnabled(matching || empty_folder_->isChecked());
  exclusion_edit_->setEnabled(matching && exclude_->isChecked());
  ini_file_edit_->setEnabled(ini);
  section_edit_->setEnabled(ini);
  key_edit_->setEnabled(ini);
}

int CAddDiskActionDlg::PathNotified(const CFileEditCtrl::PathNotification& n) {
  // Problems reading the test world only raise a warning; no field changes, and 0 is returned.
  if (n.code == CFileEditCtrl::kWorldProblems) {
    services_.messages.Warning(
        QStringLiteral("Reading the test world met problems; path variables may not expand:\n\n%1").arg(*n.path).toStdU16String());
    return 0;
  }
  // A folder dropped on the path field is set with exactly one trailing backslash: "C:\tmp\\"
  // becomes "C:\tmp\".
  if (n.code == CFileEditCtrl::kFilesDropped && n.control == path_edit_) {
    path_edit_->setText(TrimEndBackslashes(*n.path) + u'\\');
    return 1;
  }
  // Any other notice from the path field, and a browse request from any field, is not handled here
  // and returns 0.
  if (n.control == path_edit_ || n.code == CFileEditCtrl::kBrowseRequest) return 0;
  if (n.code == CFileEditCtrl::kBrowseResult && !n.path) return 0;  // cancelled: nothing happens
  // What remains is a drop or a browse result on one of the name fields, which returns 1.
  TakePath(n.control, *n.path);
  return 1;
}

// The edit gets the names, the path edit (for the pattern and the INI file
// name, not for exclusions) the folder they lie in.
void CAddDiskActionDlg::TakePath(CFileEditCtrl* edit, const QString& path) {
  const QStringList items = path.split(u'|');
  const Split first = SplitLastComponent(items.front());
  QStringList names = {first.name};
  // Further dropped items come without the folder they share with the first;
  // one from another folder cannot be named from this folder and is left out.
  for (qsizetype i = 1; i < items.size(); ++i)
    if (!items[i].contains(u'\\')) names << items[i];
  // Dropping "C:\d\a.txt|b.txt|E:\o\c.txt" on the pattern field gives "a.txt|b.txt" and sets the
  // path field to "C:\d" as KeepVariables returns it.
  edit->setText(names.join(u'|'));
  // Exclusion names never move the path field, and a first item without a folder leaves it as it
  // is.
  if (edit != exclusion_edit_ && first.has_folder) path_edit_->setText(path_edit_->KeepVariables(first.folder));
}

QLineEdit* CAddDiskActionDlg::EditOf(InputField field) const {
  switch (field) {
    case InputField::kPattern: return pattern_edit_;
    case InputField::kExclusions: return exclusion_edit_;
    case InputField::kIniFilename: return ini_file_edit_;
    case InputField::kSection: return section_edit_;
    case InputField::kIniKey: return key_edit_;
    // Any other field, the path included, maps to the path field.
    default: return path_edit_;
  }
}

void CAddDiskActionDlg::Ok() {
  const QString path = TrimEndBackslashesAndBlanks(Trimmed(path_edit_->text()));
  const QString pattern = Trimmed(pattern_edit_->text());
  if (path.isEmpty()) {
    services_.messages.Warning(u"Path cannot be empty");
    path_edit_->setFocus();
    return;
  }
  // Starts from a copy of action_, so fields the chosen kind does not set keep their values; the
  // four flags are cleared so that only the chosen kind sets them.
  DISKACTION result = action_;
  result.empty_path = result.subfolders = result.remove_folder = result.clean_subfolders = 0;
  if (empty_folder_->isChecked()) {
    result.kind.clear();
    result.pattern.clear();
    result.whole = FromQString(path);
    result.empty_path = 1;
    result.remove_folder = remove_folder_->isChecked();
  } else if (matching_files_->isChecked()) {
    if (pattern.isEmpty()) {
      services_.messages.Warning(u"Pattern cannot be empty");
      pattern_edit_->setFocus();
      return;
    }
    result.kind.clear();
    result.pattern = FromQString(pattern);
    result.folder = FromQString(path);
    result.subfolders = subfolders_->isChecked();
    result.remove_folder = remove_folder_->isChecked();
    result.clean_subfolders = clean_subfolders_->isChecked();
    // Blanks at the ends of a name list mean nothing to the matching.
    result.exclusions = exclude_->isChecked() ? FromQString(Trimmed(exclusion_edit_->text())) : std::u16string();
  } else if (ini_->isChecked()) {
    result.pattern.clear();
    result.kind = kIniKeyword;
    result.folder.clear();
    // Only the last component of the file field is kept, after leading backslashes and blanks are
    // removed: "\sub\app.ini" gives "app.ini".
    const QString file_name = SplitLastComponent(TrimStartBackslashesAndBlanks(ini_file_edit_->text())).name;
    const QString section = Trimmed(section_edit_->text());
    if (section.isEmpty() || file_name.isEmpty()) {
      services_.messages.Warning(u"Ini filename or section cannot be empty");
      section_edit_->setFocus();
      return;
    }
    // The INI file is stored as one path: folder "C:\cfg" and name "app.ini" give
    // "C:\cfg\app.ini".
    result.ini_file = FromQString(path + u'\\' + file_name);
    // Keys in INI files are trimmed: blanks at the ends would match nothing.
    result.ini_key = FromQString(Trimmed(key_edit_->text()));
    result.ini_section = FromQString(section);
  }
  // What the file will hold must read back as the dialog shows it.
  if (const std::optional<InputRefusal> refusal = CheckDiskAction(result)) {
    services_.messages.Warning(refusal->message);
    EditOf(refusal->field)->setFocus();
    return;
  }
  // action_ changes only once every check has passed; AcceptWithGroup then records the group and
  // closes with Accepted.
  action_ = result;
  AcceptWithGroup();
}

}  // namespace kestrel
