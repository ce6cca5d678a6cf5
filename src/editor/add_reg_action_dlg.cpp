/*
 * Lets the author edit one registry action: a root and key path, one of four delete kinds, and the
 * group it belongs to. Opening fills the controls from action_, UpdateControls keeps enabling in
 * step with the key text and the chosen kind, and KeyChanged moves a pasted root prefix out of the
 * key into the root choice. Ok rebuilds an action from the controls and writes it to action_ only
 * after every check passes, so a refused or cancelled run leaves action_ as SetAction left it. The
 * constructor looks up wine_ once, and StartRegistryEditor uses it when the world is not this
 * machine.
 */
#include "editor/add_reg_action_dlg.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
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

// The root as the choice's item data.
QVariant RootData(RegRoot root) { return QVariant::fromValue(static_cast<uint32_t>(root)); }

// The root choice's entries, in the order the dialog offers them.
constexpr RegRoot kRootChoices[] = {RegRoot::kCurrentUser, RegRoot::kLocalMachine, RegRoot::kClassesRoot,
                                    RegRoot::kUsers};

// A right-aligned label for the middle column of an action row, so its text sits against the edit
// it names.
QLabel* RightLabel(const QString& text, QWidget* parent, QWidget* buddy) {
  auto* label = new QLabel(text, parent);
  label->setBuddy(buddy);  // its mnemonic goes to the field
  label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  return label;
}

// A radio group with no button selected.
void ClearChoice(QButtonGroup* group) {
  // An exclusive group will not let its checked button be unchecked, so exclusivity is dropped
  // while every button is cleared and then restored.
  group->setExclusive(false);
  for (QAbstractButton* button : group->buttons()) button->setChecked(false);
  group->setExclusive(true);
}

}  // namespace

CAddRegActionDlg::CAddRegActionDlg(EditorServices& services, QWidget* parent)
    : CActionDlgBase(services, true, 0, parent) {
  setWindowTitle(QStringLiteral("Registry Action"));
  BuildControls();
  // wine_ is looked up only when the world is not this machine; on this machine it stays empty,
  // and StartRegistryEditor never reads it on that path.
  if (services_.world_is_this_machine) {
    registry_editor_->setToolTip(QStringLiteral("Starts the registry editor"));
  } else if ((wine_ = services_.programs.FindProgram(QStringLiteral("wine"))).isEmpty()) {
    // Left enabled: a click says what is missing.
    registry_editor_->setToolTip(
        QStringLiteral("Wine is not installed (no \"wine\" program was found in PATH), so there is no "
                       "registry editor to start."));
  } else if (services_.wine_prefix.empty()) {
    registry_editor_->setToolTip(QStringLiteral("Starts Wine's registry editor"));
  } else {
    registry_editor_->setToolTip(QStringLiteral("Starts Wine's registry editor for the prefix %1")
                                     .arg(PathToQString(services_.wine_prefix)));
  }
  AllowLongTexts(this);
  KeepAltKeysOutOfFields(this);
}

void CAddRegActionDlg::BuildControls() {
  // Registry Key
  auto* key_box = new QGroupBox(QStringLiteral("Registry Key"), this);
  root_choice_ = new QComboBox(key_box);
  root_choice_->setObjectName(QStringLiteral("rootChoice"));
  root_choice_->setMinimumWidth(DialogUnitsX(this, 104));
  auto* backslash = new QLabel(QStringLiteral("\\"), key_box);
  backslash->setAlignment(Qt::AlignCenter);
  backslash->setMinimumWidth(DialogUnitsX(this, 12));
  registry_editor_ = new QPushButton(QStringLiteral("Registry &Editor"), key_box);
  registry_editor_->setObjectName(QStringLiteral("registryEditorButton"));
  // Without this, the button would become the default while focused, and Enter would start the
  // editor instead of pressing OK.
  registry_editor_->setAutoDefault(false);
  key_edit_ = new QLineEdit(key_box);
  key_edit_->setObjectName(QStringLiteral("keyEdit"));
  key_edit_->setMinimumWidth(DialogUnitsX(this, 303));
  auto* key_layout = new QGridLayout(key_box);
  auto* root_label = new QLabel(QStringLiteral("&Root"), key_box);
  root_label->setBuddy(root_choice_);
  auto* key_label = new QLabel(QStringLiteral("&Key"), key_box);
  key_label->setBuddy(key_edit_);
  key_layout->addWidget(root_label, 0, 0);
  key_layout->addWidget(root_choice_, 0, 1);
  key_layout->addWidget(backslash, 0, 2);
  // The stretching empty column 3 pushes the registry editor button to the right edge, while the
  // key edit spans columns 1 to 4 under it.
  key_layout->setColumnStretch(3, 1);
  key_layout->addWidget(registry_editor_, 0, 4);
  key_layout->addWidget(key_label, 1, 0);
  key_layout->addWidget(key_edit_, 1, 1, 1, 4);

  // Action
  auto* action_box = new QGroupBox(QStringLiteral("Action"), this);
  delete_key_ = new QRadioButton(QStringLiteral("&Delete key"), action_box);
  delete_key_->setObjectName(QStringLiteral("deleteKeyRadio"));
  keep_empty_key_ = new QCheckBox(QStringLiteral("Keep the empty ke&y"), action_box);
  keep_empty_key_->setObjectName(QStringLiteral("keepEmptyKeyCheck"));
  delete_value_ = new QRadioButton(QStringLiteral("Delete &value"), action_box);
  delete_value_->setObjectName(QStringLiteral("deleteValueRadio"));
  value_name_edit_ = new QLineEdit(action_box);
  value_name_edit_->setObjectName(QStringLiteral("valueNameEdit"));
  delete_value_list_ = new QRadioButton(QStringLiteral("Delete value &list"), action_box);
  delete_value_list_->setObjectName(QStringLiteral("deleteValueListRadio"));
  values_prefix_edit_ = new QLineEdit(action_box);
  values_prefix_edit_->setObjectName(QStringLiteral("valuesPrefixEdit"));
  delete_subkey_list_ = new QRadioButton(QStringLiteral("Delete &subkey list"), action_box);
  delete_subkey_list_->setObjectName(QStringLiteral("deleteSubkeyListRadio"));
  subkeys_prefix_edit_ = new QLineEdit(action_box);
  subkeys_prefix_edit_->setObjectName(QStringLiteral("subkeysPrefixEdit"));
  for (QLineEdit* edit : {value_name_edit_, values_prefix_edit_, subkeys_prefix_edit_})
    edit->setMinimumWidth(DialogUnitsX(this, 117));

  // The group is exclusive, so at most one of the four kinds is checked; UpdateControls and Ok
  // read which one.
  kinds_ = new QButtonGroup(this);
  kinds_->addButton(delete_key_);
  kinds_->addButton(delete_value_);
  kinds_->addButton(delete_value_list_);
  kinds_->addButton(delete_subkey_list_);

  auto* action_layout = new QGridLayout(action_box);
  // Column 1 holds the right-aligned labels and takes the spare width, keeping the radios left and
  // the edits right.
  action_layout->setColumnStretch(1, 1);
  action_layout->setColumnMinimumWidth(1, DialogUnitsX(this, 20));
  action_layout->setVerticalSpacing(DialogUnitsY(this, 6));
  action_layout->addWidget(delete_key_, 0, 0);
  action_layout->addWidget(keep_empty_key_, 0, 2);
  action_layout->addWidget(delete_value_, 1, 0);
  action_layout->addWidget(RightLabel(QStringLiteral("Value &name"), action_box, value_name_edit_), 1, 1);
  action_layout->addWidget(value_name_edit_, 1, 2);
  action_layout->addWidget(delete_value_list_, 2, 0);
  action_layout->addWidget(RightLabel(QStringLiteral("Values start &with"), action_box, values_prefix_edit_), 2, 1);
  action_layout->addWidget(values_prefix_edit_, 2, 2);
  action_layout->addWidget(delete_subkey_list_, 3, 0);
  action_layout->addWidget(RightLabel(QStringLiteral("Subkeys s&tart with"), action_box, subkeys_prefix_edit_), 3, 1);
  action_layout->addWidget(subkeys_prefix_edit_, 3, 2);

  // Group choice and the buttons
  const GroupChoiceRow bottom = MakeGroupChoiceRow(this, 123);
  group_choice_ = bottom.choice;
  ok_ = bottom.ok;
  cancel_ = bottom.cancel;

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(key_box);
  layout->addWidget(action_box);
  layout->addStretch(1);
  layout->addLayout(bottom.layout);

  // The root, the key, then the action: the registry editor, a helper,
  // does not stand between the key and what follows it.
  QWidget* order[] = {root_choice_,        key_edit_,           delete_key_,         keep_empty_key_,
                      delete_value_,       value_name_edit_,    delete_value_list_,  values_prefix_edit_,
                      delete_subkey_list_, subkeys_prefix_edit_, group_choice_,       ok_,
                      cancel_,             registry_editor_};
  // Chains each widget to the next: 14 widgets give 13 calls, with the registry editor last.
  for (size_t i = 1; i < std::size(order); ++i) setTabOrder(order[i - 1], order[i]);

  // buttonClicked fires only on user clicks, not on setChecked, which is why Opening calls
  // UpdateControls itself.
  connect(kinds_, &QButtonGroup::buttonClicked, this, [this] { UpdateControls(); });
  // textChanged also fires on setText, both from Opening and from KeyChanged's own trimming of a
  // root prefix.
  connect(key_edit_, &QLineEdit::textChanged, this, [this] { KeyChanged(); });
  connect(registry_editor_, &QPushButton::clicked, this, [this] { StartRegistryEditor(); });
  connect(ok_, &QPushButton::clicked, this, [this] { Ok(); });
  connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
}

void CAddRegActionDlg::Opening() {
  SetHint(key_edit_,
          QStringLiteral(" You can launch Regedit, select the key, click Edit menu > Copy Key and paste here"));
  SetHint(value_name_edit_, QStringLiteral(" Enter value name"));
  SetHint(values_prefix_edit_, QStringLiteral(" Enter value prefix"));
  SetHint(subkeys_prefix_edit_, QStringLiteral(" Enter subkey prefix"));

  // The choice is rebuilt on each opening; index 0, the current user root, stays selected when the
  // action's root is not among the four choices.
  root_choice_->clear();
  for (RegRoot root : kRootChoices) root_choice_->addItem(ToQString(RegRootFullName(root)), RootData(root));
  root_choice_->setCurrentIndex(0);
  const int root = root_choice_->findData(RootData(action_.root));
  if (root >= 0) root_choice_->setCurrentIndex(root);

  keep_empty_key_->setChecked(false);
  // Every kind starts unchecked; when VerbOf gives no verb or one not listed below, no radio is
  // checked and OK stays disabled.
  ClearChoice(kinds_);
  QString value_name, values_prefix, subkeys_prefix;
  const std::optional<RegVerb> verb = VerbOf(action_);
  // The action's one value_name field carries the value name, the values prefix or the subkeys
  // prefix, depending on the verb; an empty-key verb shows as Delete key with Keep the empty key
  // ticked.
  if (verb == RegVerb::kDeleteValue) {
    delete_value_->setChecked(true);
    value_name = ToQString(action_.value_name);
  } else if (verb == RegVerb::kDeleteKey) {
    delete_key_->setChecked(true);
  } else if (verb == RegVerb::kDeleteValueList) {
    delete_value_list_->setChecked(true);
    values_prefix = ToQString(action_.value_name);
  } else if (verb == RegVerb::kDeleteKeyList) {
    delete_subkey_list_->setChecked(true);
    subkeys_prefix = ToQString(action_.value_name);
  } else if (verb == RegVerb::kEmptyKey) {
    delete_key_->setChecked(true);
    keep_empty_key_->setChecked(true);
  }

  FillGroups();

  // The three edits are filled before the key, so the KeyChanged run that setText may start sees
  // them already in place.
  value_name_edit_->setText(value_name);
  values_prefix_edit_->setText(values_prefix);
  subkeys_prefix_edit_->setText(subkeys_prefix);
  // Showing the key is a text change: a key path that begins with a root
  // name and a backslash moves that root into the root choice.
  key_edit_->setText(ToQString(action_.key_path));
  // Needed because setText emits no textChanged when the key text is unchanged, for example an
  // empty key opened over an already empty edit.
  UpdateControls();
  // The key path is what the author comes to write.
  key_edit_->setFocus();
}

void CAddRegActionDlg::UpdateControls() {
  // The key is tested untrimmed here, so a key of spaces enables OK and Ok then refuses it after
  // trimming.
  const bool k = !key_edit_->text().isEmpty();
  ok_->setEnabled(k && kinds_->checkedButton() != nullptr);
  value_name_edit_->setEnabled(k && delete_value_->isChecked());
  values_prefix_edit_->setEnabled(k && delete_value_list_->isChecked());
  subkeys_prefix_edit_->setEnabled(k && delete_subkey_list_->isChecked());
  keep_empty_key_->setEnabled(k && delete_key_->isChecked());
  for (QAbstractButton* button : kinds_->buttons()) button->setEnabled(k);
}

// A full key path pasted from a registry editor splits into root and key; so
// does one that starts with a root's abbreviation (HKCU\ and the like). A
// root that plug-ins cannot name stays in the key, and OK refuses it.
void CAddRegActionDlg::KeyChanged() {
  // Runs first, because most texts have no root prefix and return early below.
  UpdateControls();
  const QString text = key_edit_->text();
  const std::optional<RootPrefix> prefix = FindRootPrefix(FromQString(text));
  // A recognised prefix can come without a root value; then the text stays as typed.
  if (!prefix || !prefix->root) return;
  const int entry = root_choice_->findData(RootData(prefix->root->value));
  if (entry < 0) return;
  root_choice_->setCurrentIndex(entry);
  // A text change of its own: the rest is looked at again.
  key_edit_->setText(text.mid(qsizetype(prefix->length)));
}

void CAddRegActionDlg::StartRegistryEditor() {
  // On this machine regedit.exe starts with no arguments and no extra environment.
  if (services_.world_is_this_machine) {
    // The system's own registry editor, found by the system in its folders.
    if (!services_.programs.StartDetached(QStringLiteral("regedit.exe"), {}, {}))
      services_.messages.Warning(u"The registry editor could not be started: \"regedit.exe\" did not start.");
    return;
  }
  if (wine_.isEmpty()) {
    services_.messages.Warning(
        u"The registry editor could not be started: it is Wine's \"regedit\", and no \"wine\" program was found "
        u"in PATH.");
    return;
  }
  // Without a prefix of our own, Wine picks its default one.
  QStringList environment;
  // WINEPREFIX is added to the environment only when a prefix is set.
  if (!services_.wine_prefix.empty())
    environment << QStringLiteral("WINEPREFIX=") + PathToQString(services_.wine_prefix);
  if (!services_.programs.StartDetached(wine_, {QStringLiteral("regedit")}, environment)) {
    // Rebuilds the command line for the message: with no environment the join starts with a space,
    // e.g. " /usr/bin/wine regedit", which trimmed() removes.
    const QString tried = QStringList{environment.join(u' '), wine_, QStringLiteral("regedit")}.join(u' ').trimmed();
    services_.messages.Warning(
        QStringLiteral("The registry editor could not be started: \"%1\" did not start.").arg(tried).toStdU16String());
  }
}

void CAddRegActionDlg::Ok() {
  // All four fields are trimmed, so surrounding spaces never reach the action.
  const std::u16string subkeys_prefix = Trim(FromQString(subkeys_prefix_edit_->text()));
  const std::u16string key = Trim(FromQString(key_edit_->text()));
  const std::u16string values_prefix = Trim(FromQString(values_prefix_edit_->text()));
  const std::u16string value_name = Trim(FromQString(value_name_edit_->text()));

  // The empty-key check comes first, so this warning is shown ahead of any warning about a prefix
  // field.
  if (key.empty()) {
    services_.messages.Warning(u"Key cannot be empty");
    return;
  }
  // Starting from a copy keeps fields this dialog does not set, and the old value_name for a
  // Delete key action; action_ itself is untouched until every check passes.
  REGACTION result = action_;
  if (delete_key_->isChecked()) {
    result.verb = VerbName(keep_empty_key_->isChecked() ? RegVerb::kEmptyKey : RegVerb::kDeleteKey);
  } else if (delete_value_->isChecked()) {
    result.verb = VerbName(RegVerb::kDeleteValue);
    result.value_name = value_name;
  } else if (delete_value_list_->isChecked()) {
    if (values_prefix.empty()) {
      services_.messages.Warning(u"\"Values start with\" field cannot be empty");
      return;
    }
    result.verb = VerbName(RegVerb::kDeleteValueList);
    result.value_name = values_prefix;
  } else if (delete_subkey_list_->isChecked()) {
    if (subkeys_prefix.empty()) {
      services_.messages.Warning(u"\"Subkeys start with\" field cannot be empty");
      return;
    }
    result.verb = VerbName(RegVerb::kDeleteKeyList);
    result.value_name = subkeys_prefix;
  }
  result.key_path = key;
  // The root is stored by the text shown in the choice, the full root name Opening put there.
  result.root_name = FromQString(root_choice_->currentText());
  // What the file will hold must read back as the dialog shows it.
  if (const std::optional<InputRefusal> refusal = CheckRegAction(result)) {
    services_.messages.Warning(refusal->message);
    return;
  }
  // Reached only when no refusal came back, so a failed OK leaves action_ as before and the dialog
  // stays open.
  action_ = result;
  AcceptWithGroup();
}

}  // namespace kestrel
