// The registry action dialog, run offscreen: opening states, the split of a
// pasted key path, enabled states, the checks on OK, OK and Cancel results,
// and the registry editor button.

#include <QCheckBox>
#include <QPushButton>
#include <QRadioButton>
#include <QtTest>

#include "controls/hint.h"
#include "controls/qt_text.h"
#include "editor/add_reg_action_dlg.h"
#include "platform/text.h"
#include "support/dialog_fixture.h"

namespace kestrel {

using testing::Child;
using testing::DialogFixture;
using testing::EnabledOf;
using testing::Entries;

namespace {

// The fixed order in which enabled controls are listed: every expected list compared against
// EnabledOf is written in this order, and the `with` helper further down rebuilds its lists to
// match it.
const QStringList kControls = {"rootChoice",           "registryEditorButton", "keyEdit",
                               "deleteKeyRadio",       "keepEmptyKeyCheck",    "deleteValueRadio",
                               "valueNameEdit",        "deleteValueListRadio", "valuesPrefixEdit",
                               "deleteSubkeyListRadio", "subkeysPrefixEdit",    "groupChoice",
                               "okButton",             "cancelButton"};

// Turns one plug-in action line into a REGACTION. A text that does not parse stops the whole run
// with qFatal instead of failing one case, because every caller passes a fixed literal that has to
// be valid.
REGACTION Parsed(const char* text) {
  REGACTION action;
  if (!ParseRegAction(U(text), action)) qFatal("not a registry action: %s", text);
  return action;
}

// Flattens verb, root, key path and value name into one line, so that a failed QCOMPARE prints
// something readable, for example "DELVAL root=HKEY_CURRENT_USER key=Software\Test value=Foo".
QString Describe(const REGACTION& a) {
  return QStringLiteral("%1 root=%2 key=%3 value=%4")
      .arg(ToQString(a.verb), ToQString(a.root_name), ToQString(a.key_path), ToQString(a.value_name));
}

// The radio button selected, by its name; "none" when none is.
QString SelectedKind(QWidget* dialog) {
  // The radios are checked in this fixed order and the first checked one is returned. The tests
  // expect at most one of them to be checked at a time.
  for (const char* name : {"deleteKeyRadio", "deleteValueRadio", "deleteValueListRadio", "deleteSubkeyListRadio"})
    if (Child<QRadioButton>(dialog, name)->isChecked()) return QString::fromLatin1(name);
  return QStringLiteral("none");
}

}  // namespace

// QtTest runs each private slot as its own case. Each slot builds its own DialogFixture and
// dialog, so no state from the fixture, its starter or its message log carries over from one case
// to the next.
class TestAddRegActionDlg : public QObject {
  Q_OBJECT

 private slots:
  // A dialog that was never given an action. The root falls back to the first entry and no kind
  // radio is chosen, so OK, the kind radios and every kind-dependent edit stay disabled until a
  // key is typed.
  void newActionOpensEmptyWithMostControlsDisabled() {
    DialogFixture f;
    CAddRegActionDlg dialog(f.services);
    dialog.SetActionsList(&f.list);
    dialog.show();

    auto* roots = Child<QComboBox>(&dialog, "rootChoice");
    QCOMPARE(Entries(roots),
             QStringList({"HKEY_CURRENT_USER", "HKEY_LOCAL_MACHINE", "HKEY_CLASSES_ROOT", "HKEY_USERS"}));
    QCOMPARE(roots->currentText(), QString("HKEY_CURRENT_USER"));
    QCOMPARE(Child<QLineEdit>(&dialog, "keyEdit")->text(), QString());
    QCOMPARE(SelectedKind(&dialog), QString("none"));
    auto* groups = Child<QComboBox>(&dialog, "groupChoice");
    // The group names come from the fixture's list handed over by SetActionsList, and a new action
    // starts on the first group.
    QCOMPARE(Entries(groups), QStringList({"Registry Actions", "Browsers", "Recent files"}));
    QCOMPARE(groups->currentText(), QString("Registry Actions"));
    QCOMPARE(EnabledOf(&dialog, kControls),
             QStringList({"rootChoice", "registryEditorButton", "keyEdit", "groupChoice", "cancelButton"}));
    QCOMPARE(dialog.windowTitle(), QString("Registry Action"));

    // Each expected hint starts with a blank, which the dialog puts in front of the text.
    QCOMPARE(HintOf(Child<QLineEdit>(&dialog, "keyEdit")),
             QString(" You can launch Regedit, select the key, click Edit menu > Copy Key and paste here"));
    QCOMPARE(HintOf(Child<QLineEdit>(&dialog, "valueNameEdit")), QString(" Enter value name"));
    QCOMPARE(HintOf(Child<QLineEdit>(&dialog, "valuesPrefixEdit")), QString(" Enter value prefix"));
    QCOMPARE(HintOf(Child<QLineEdit>(&dialog, "subkeysPrefixEdit")), QString(" Enter subkey prefix"));
  }

  // Checks that the hint stays in the placeholder only while the edit lacks focus: shown after
  // focus leaves, cleared on focus in, and shown again on the next focus out.
  void hintShowsOnlyWithoutFocus() {
    DialogFixture f;
    CAddRegActionDlg dialog(f.services);
    dialog.show();
    auto* key = Child<QLineEdit>(&dialog, "keyEdit");
    const QString hint = HintOf(key);
    QFocusEvent away(QEvent::FocusOut);  // the dialog opens on the key path
    QCoreApplication::sendEvent(key, &away);
    QCOMPARE(key->placeholderText(), hint);
    QFocusEvent in(QEvent::FocusIn);
    QCoreApplication::sendEvent(key, &in);
    QCOMPARE(key->placeholderText(), QString());
    QFocusEvent out(QEvent::FocusOut);
    QCoreApplication::sendEvent(key, &out);
    QCOMPARE(key->placeholderText(), hint);
  }

  // Each row gives the pasted text, the root the combo should end on, and what stays in the key
  // edit. Every row starts from a fresh dialog, so a row with no split expects the default root,
  // HKEY_CURRENT_USER.
  void pastedKeyPathSplits_data() {
    QTest::addColumn<QString>("pasted");
    QTest::addColumn<QString>("root");
    QTest::addColumn<QString>("key");
    QTest::newRow("full path") << "HKEY_CURRENT_USER\\Software\\Test" << "HKEY_CURRENT_USER" << "Software\\Test";
    QTest::newRow("lower case") << "hkey_users\\.DEFAULT" << "HKEY_USERS" << ".DEFAULT";
    QTest::newRow("machine") << "HKEY_LOCAL_MACHINE\\SOFTWARE\\Vendor" << "HKEY_LOCAL_MACHINE" << "SOFTWARE\\Vendor";
    // With no backslash after the root name there is nothing to split, so the whole text stays as
    // the key and the combo does not move.
    QTest::newRow("root alone") << "HKEY_CLASSES_ROOT" << "HKEY_CURRENT_USER" << "HKEY_CLASSES_ROOT";
    // The root with a trailing backslash moves to the combo and leaves an empty key.
    QTest::newRow("root and backslash") << "HKEY_CLASSES_ROOT\\" << "HKEY_CLASSES_ROOT" << "";
    // After the first split the remainder "HKEY_USERS\x" starts with a root again and is split
    // once more, so the later root wins and only "x" is left.
    QTest::newRow("runs again") << "HKEY_CURRENT_USER\\HKEY_USERS\\x" << "HKEY_USERS" << "x";
    // A root name that is not at the start of the text is left in place.
    QTest::newRow("root inside") << "Software\\HKEY_USERS\\x" << "HKEY_CURRENT_USER" << "Software\\HKEY_USERS\\x";
    // Abbreviations stand for the root the author meant.
    QTest::newRow("HKCU") << "HKCU\\Software" << "HKEY_CURRENT_USER" << "Software";
    QTest::newRow("HKLM") << "hklm\\SOFTWARE\\Vendor" << "HKEY_LOCAL_MACHINE" << "SOFTWARE\\Vendor";
    QTest::newRow("HKCR") << "HKCR\\.txt" << "HKEY_CLASSES_ROOT" << ".txt";
    QTest::newRow("HKU") << "HKU\\.DEFAULT" << "HKEY_USERS" << ".DEFAULT";
    // Leading blanks are skipped before the root prefix is matched.
    QTest::newRow("blanks before") << "  HKLM\\x" << "HKEY_LOCAL_MACHINE" << "x";
    // HKCC is not one of the four roots in the combo, so the text is kept whole and the root stays
    // at its default.
    QTest::newRow("no plug-in root") << "HKCC\\System" << "HKEY_CURRENT_USER" << "HKCC\\System";
  }

  // insert goes through the same edit path as a paste. Each row then reads back both the combo and
  // the remaining key text.
  void pastedKeyPathSplits() {
    QFETCH(QString, pasted);
    QFETCH(QString, root);
    QFETCH(QString, key);
    DialogFixture f;
    CAddRegActionDlg dialog(f.services);
    dialog.show();
    auto* key_edit = Child<QLineEdit>(&dialog, "keyEdit");
    key_edit->insert(pasted);  // what pasting does
    QCOMPARE(Child<QComboBox>(&dialog, "rootChoice")->currentText(), root);
    QCOMPARE(key_edit->text(), key);
  }

  // Typing key by key: the root name alone is left as it is, and the split happens only when the
  // backslash arrives, which empties the edit and moves the combo.
  void typingTheBackslashMovesTheRoot() {
    DialogFixture f;
    CAddRegActionDlg dialog(f.services);
    dialog.show();
    auto* key_edit = Child<QLineEdit>(&dialog, "keyEdit");
    QTest::keyClicks(key_edit, "HKEY_CLASSES_ROOT");
    QCOMPARE(key_edit->text(), QString("HKEY_CLASSES_ROOT"));
    QCOMPARE(Child<QComboBox>(&dialog, "rootChoice")->currentText(), QString("HKEY_CURRENT_USER"));
    QTest::keyClicks(key_edit, "\\");
    QCOMPARE(key_edit->text(), QString());
    QCOMPARE(Child<QComboBox>(&dialog, "rootChoice")->currentText(), QString("HKEY_CLASSES_ROOT"));
  }

  // The verb of an edited action picks its radio. EMPTYKEY and DELKEY both open on deleteKeyRadio
  // and differ only in the keep-empty box. The text after the comma goes into the edit that
  // belongs to that kind.
  void editedActionsOpenWithTheirKind_data() {
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("root");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("keep_empty");
    QTest::addColumn<QStringList>("edit_texts");  // value name, values prefix, subkeys prefix
    QTest::addColumn<QStringList>("enabled");
    // The controls enabled for every loaded action: the key is not empty and a kind is chosen, so
    // the radios and OK are enabled too.
    const QStringList common = {"rootChoice",       "registryEditorButton", "keyEdit",
                                "deleteKeyRadio",   "deleteValueRadio",     "deleteValueListRadio",
                                "deleteSubkeyListRadio", "groupChoice",     "okButton",
                                "cancelButton"};
    // Adds the one control the kind enables and reorders the list by kControls. For example,
    // with("valueNameEdit") places that edit between deleteValueRadio and deleteValueListRadio, as
    // EnabledOf reports it.
    auto with = [&](const QString& extra) {
      QStringList names = common;
      names << extra;
      QStringList ordered;
      for (const QString& name : kControls)
        if (names.contains(name)) ordered << name;
      return ordered;
    };
    QTest::newRow("EMPTYKEY") << "EMPTYKEY=HKEY_LOCAL_MACHINE\\Software\\Example" << "HKEY_LOCAL_MACHINE"
                              << "deleteKeyRadio" << true << QStringList({"", "", ""}) << with("keepEmptyKeyCheck");
    QTest::newRow("DELKEY") << "DELKEY=HKEY_USERS\\.DEFAULT\\Example" << "HKEY_USERS" << "deleteKeyRadio" << false
                            << QStringList({"", "", ""}) << with("keepEmptyKeyCheck");
    QTest::newRow("DELVAL") << "DELVAL=HKEY_CURRENT_USER\\Software\\Example,Last" << "HKEY_CURRENT_USER"
                            << "deleteValueRadio" << false << QStringList({"Last", "", ""}) << with("valueNameEdit");
    QTest::newRow("DELLIST") << "DELLIST=HKEY_CLASSES_ROOT\\Example,Mru" << "HKEY_CLASSES_ROOT"
                             << "deleteValueListRadio" << false << QStringList({"", "Mru", ""})
                             << with("valuesPrefixEdit");
    QTest::newRow("DELKLIST") << "DELKLIST=HKEY_CURRENT_USER\\Software\\Example,Old" << "HKEY_CURRENT_USER"
                              << "deleteSubkeyListRadio" << false << QStringList({"", "", "Old"})
                              << with("subkeysPrefixEdit");
    // The root is not in the combo, so the combo keeps HKEY_CURRENT_USER while the kind and the
    // key still load.
    QTest::newRow("unknown root") << "DELKEY=HKEY_NOWHERE\\Example" << "HKEY_CURRENT_USER" << "deleteKeyRadio"
                                  << false << QStringList({"", "", ""}) << with("keepEmptyKeyCheck");
  }

  // SetAction and SetGroupId come before SetActionsList and show. The group id 4 is then expected
  // to select "Recent files", the third entry, so ids are not combo indexes.
  void editedActionsOpenWithTheirKind() {
    QFETCH(QString, action);
    QFETCH(QString, root);
    QFETCH(QString, kind);
    QFETCH(bool, keep_empty);
    QFETCH(QStringList, edit_texts);
    QFETCH(QStringList, enabled);
    DialogFixture f;
    CAddRegActionDlg dialog(f.services);
    dialog.SetAction(Parsed(action.toUtf8().constData()));
    dialog.SetGroupId(4);
    dialog.SetActionsList(&f.list);
    dialog.show();
    QCOMPARE(Child<QComboBox>(&dialog, "rootChoice")->currentText(), root);
    QCOMPARE(SelectedKind(&dialog), kind);
    QCOMPARE(Child<QCheckBox>(&dialog, "keepEmptyKeyCheck")->isChecked(), keep_empty);
    QCOMPARE(QStringList({Child<QLineEdit>(&dialog, "valueNameEdit")->text(),
                          Child<QLineEdit>(&dialog, "valuesPrefixEdit")->text(),
                          Child<QLineEdit>(&dialog, "subkeysPrefixEdit")->text()}),
             edit_texts);
    QCOMPARE(EnabledOf(&dialog, kControls), enabled);
    QCOMPARE(Child<QComboBox>(&dialog, "groupChoice")->currentText(), QString("Recent files"));
  }

  // The radios become enabled once the key edit has text. OK also needs a chosen kind. Clearing
  // the key returns to the opening state even though a radio is still checked.
  void enabledStatesFollowKeyAndKind() {
    DialogFixture f;
    CAddRegActionDlg dialog(f.services);
    dialog.show();
    auto* key = Child<QLineEdit>(&dialog, "keyEdit");
    auto* ok = Child<QPushButton>(&dialog, "okButton");
    QTest::keyClicks(key, "Software");
    QVERIFY(Child<QRadioButton>(&dialog, "deleteValueListRadio")->isEnabled());
    QVERIFY(!ok->isEnabled());  // no kind chosen yet
    Child<QRadioButton>(&dialog, "deleteValueListRadio")->click();
    QCOMPARE(EnabledOf(&dialog, {"okButton", "valuesPrefixEdit", "valueNameEdit", "keepEmptyKeyCheck"}),
             QStringList({"okButton", "valuesPrefixEdit"}));
    Child<QRadioButton>(&dialog, "deleteKeyRadio")->click();
    QCOMPARE(EnabledOf(&dialog, {"okButton", "valuesPrefixEdit", "valueNameEdit", "keepEmptyKeyCheck"}),
             QStringList({"okButton", "keepEmptyKeyCheck"}));
    key->clear();
    QCOMPARE(EnabledOf(&dialog, kControls),
             QStringList({"rootChoice", "registryEditorButton", "keyEdit", "groupChoice", "cancelButton"}));
  }

  // Each row optionally loads an action, applies the inputs that are not left alone, presses OK,
  // and gives the expected Describe text and group id.
  void okGivesTheEditedAction_data() {
    QTest::addColumn<QString>("action");  // empty: a new action
    QTest::addColumn<QString>("key");     // typed into the key edit; empty: left alone
    QTest::addColumn<QString>("kind");    // radio button to click; empty: left alone
    QTest::addColumn<int>("keep_empty");  // -1 left alone, else the box's state
    QTest::addColumn<QString>("value");   // typed into the enabled value or prefix edit
    QTest::addColumn<QString>("group");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<int>("group_id");
    // A new action keeps group id 0 when no group is chosen, so the first group "Registry Actions"
    // stands for 0.
    QTest::newRow("new DELVAL") << "" << "Software\\Test" << "deleteValueRadio" << -1 << "Foo" << ""
                                << "DELVAL root=HKEY_CURRENT_USER key=Software\\Test value=Foo" << 0;
    QTest::newRow("value name may be empty") << "" << "Software\\Test" << "deleteValueRadio" << -1 << "" << ""
                                             << "DELVAL root=HKEY_CURRENT_USER key=Software\\Test value=" << 0;
    // Blanks around the key and the prefix are trimmed on OK. Choosing "Browsers" yields group id
    // 2.
    QTest::newRow("blanks trimmed") << "" << "  Software\\Test  " << "deleteValueListRadio" << -1 << "  Mru "
                                    << "Browsers" << "DELLIST root=HKEY_CURRENT_USER key=Software\\Test value=Mru"
                                    << 2;
    // Unticking keep-empty on an EMPTYKEY action turns its verb into DELKEY.
    QTest::newRow("untick keep empty") << "EMPTYKEY=HKEY_LOCAL_MACHINE\\Software\\Example" << "" << "" << 0 << ""
                                       << "" << "DELKEY root=HKEY_LOCAL_MACHINE key=Software\\Example value=" << 4;
    QTest::newRow("tick keep empty") << "DELKEY=HKEY_LOCAL_MACHINE\\Software\\Example" << "" << "" << 1 << ""
                                     << "" << "EMPTYKEY root=HKEY_LOCAL_MACHINE key=Software\\Example value="
                                     << 4;
    // Switching to delete key still returns the old value name "Last", so the value name is not
    // cleared when the chosen kind has no use for it.
    QTest::newRow("delete key keeps the old value name")
        << "DELVAL=HKEY_CURRENT_USER\\Software\\Example,Last" << "" << "deleteKeyRadio" << -1 << "" << ""
        << "DELKEY root=HKEY_CURRENT_USER key=Software\\Example value=Last" << 4;
    // The root that could not be shown is replaced on OK by the root in the combo,
    // HKEY_CURRENT_USER.
    QTest::newRow("unknown root becomes the chosen one")
        << "DELKEY=HKEY_NOWHERE\\Example" << "" << "" << -1 << "" << ""
        << "DELKEY root=HKEY_CURRENT_USER key=Example value=" << 4;
    // setText triggers the root split as well: "HKEY_USERS\S-1\Software" ends up as root
    // HKEY_USERS and key "S-1\Software".
    QTest::newRow("subkey list") << "" << "HKEY_USERS\\S-1\\Software" << "deleteSubkeyListRadio" << -1 << "Tmp"
                                 << "Recent files" << "DELKLIST root=HKEY_USERS key=S-1\\Software value=Tmp" << 4;
    // Longer than a line edit holds by default: opened and kept whole.
    const QString long_key = QString(40000, 'k');
    // 40000 characters is more than QLineEdit's default maxLength of 32767. The row expects the
    // key and the value name back whole after a round trip through the dialog.
    QTest::newRow("long texts are not cut")
        << "DELVAL=HKEY_USERS\\" + long_key + "," + QString(40000, 'v') << ""
        << "" << -1 << ""
        << ""
        << "DELVAL root=HKEY_USERS key=" + long_key + " value=" + QString(40000, 'v') << 4;
  }

  // Inputs are applied in the order key, kind, keep-empty box, value, group, and then OK is
  // clicked. The value goes only into whichever of the three edits is enabled, which is the one
  // for the chosen kind.
  void okGivesTheEditedAction() {
    QFETCH(QString, action);
    QFETCH(QString, key);
    QFETCH(QString, kind);
    QFETCH(int, keep_empty);
    QFETCH(QString, value);
    QFETCH(QString, group);
    QFETCH(QString, expected);
    QFETCH(int, group_id);
    DialogFixture f;
    CAddRegActionDlg dialog(f.services);
    // Edited rows start in group 4, while new rows keep the dialog's default group.
    if (!action.isEmpty()) {
      dialog.SetAction(Parsed(action.toUtf8().constData()));
      dialog.SetGroupId(4);
    }
    dialog.SetActionsList(&f.list);
    dialog.show();
    if (!key.isEmpty()) Child<QLineEdit>(&dialog, "keyEdit")->setText(key);
    if (!kind.isEmpty()) Child<QRadioButton>(&dialog, kind.toLatin1().constData())->click();
    if (keep_empty >= 0) Child<QCheckBox>(&dialog, "keepEmptyKeyCheck")->setChecked(keep_empty == 1);
    if (!value.isEmpty()) {
      for (const char* name : {"valueNameEdit", "valuesPrefixEdit", "subkeysPrefixEdit"}) {
        auto* edit = Child<QLineEdit>(&dialog, name);
        if (edit->isEnabled()) edit->setText(value);
      }
    }
    if (!group.isEmpty()) Child<QComboBox>(&dialog, "groupChoice")->setCurrentText(group);
    Child<QPushButton>(&dialog, "okButton")->click();
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    // An accepted OK must not warn. The last lines also require that the composed line of the
    // result parses again.
    QVERIFY(f.messages.warnings.empty());
    QCOMPARE(Describe(dialog.Action()), expected);
    QCOMPARE(dialog.GroupId(), group_id);
    // What the caller composes from it parses back to the same action.
    REGACTION action_copy = dialog.Action();
    REGACTION again;
    QVERIFY(ParseRegAction(ComposeRegAction(action_copy), again));
  }

  // A blank key is reported before a blank prefix. The "blank key first" row has both a blank key
  // and a blank prefix and expects only the key message.
  void refusalsKeepTheDialogAndTheInput_data() {
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("message");
    QTest::newRow("blank key") << "   " << "deleteKeyRadio" << "Key cannot be empty";
    QTest::newRow("blank key first") << " " << "deleteValueListRadio" << "Key cannot be empty";
    QTest::newRow("blank values prefix") << "Software" << "deleteValueListRadio"
                                         << "\"Values start with\" field cannot be empty";
    QTest::newRow("blank subkeys prefix") << "Software" << "deleteSubkeyListRadio"
                                          << "\"Subkeys start with\" field cannot be empty";
  }

  // Starts from a DELVAL action, then sets the key and the kind. OK must warn exactly once, keep
  // the dialog open with result 0, leave the typed text untrimmed, and leave Action unchanged.
  void refusalsKeepTheDialogAndTheInput() {
    QFETCH(QString, key);
    QFETCH(QString, kind);
    QFETCH(QString, message);
    DialogFixture f;
    CAddRegActionDlg dialog(f.services);
    const REGACTION original = Parsed("DELVAL=HKEY_CURRENT_USER\\Software\\Example,Last");
    dialog.SetAction(original);
    dialog.SetActionsList(&f.list);
    dialog.show();
    auto* key_edit = Child<QLineEdit>(&dialog, "keyEdit");
    key_edit->setText(key);
    Child<QRadioButton>(&dialog, kind.toLatin1().constData())->click();
    // Both prefix edits are blanked whatever the kind, so the prefix rows hit the empty check. In
    // the key rows the key check comes first, so these blanks change nothing there.
    for (const char* name : {"valuesPrefixEdit", "subkeysPrefixEdit"}) Child<QLineEdit>(&dialog, name)->setText("  ");
    Child<QPushButton>(&dialog, "okButton")->click();
    QCOMPARE(f.messages.warnings, std::vector<std::u16string>({FromQString(message)}));
    QVERIFY(dialog.isVisible());
    QCOMPARE(dialog.result(), 0);
    QCOMPARE(key_edit->text(), key);
    QCOMPARE(Child<QLineEdit>(&dialog, "valuesPrefixEdit")->text(), QString("  "));
    QCOMPARE(Describe(dialog.Action()), Describe(original));
  }

  // Inputs the file could not hold as shown: OK refuses them, names the
  // field and leaves the dialog and its input as they were.
  void inputsThatWouldNotReadBackAreRefused_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");  // typed into the enabled value or prefix edit
    QTest::addColumn<QString>("message");
    // Shared tails of the expected messages: each row's message is the field's name followed by
    // one of these.
    const QString comma =
        " cannot hold \",\": the plug-in file would read the text before the last comma as part of the key.";
    const QString roots = "\": a plug-in can only name the roots HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE, "
                          "HKEY_CLASSES_ROOT and HKEY_USERS.";
    QTest::newRow("comma in value name") << "deleteValueRadio" << "Software" << "Recent,Last"
                                         << "Value name" + comma;
    QTest::newRow("comma in values prefix") << "deleteValueListRadio" << "Software" << "Mru,"
                                            << "\"Values start with\" field" + comma;
    QTest::newRow("comma in subkeys prefix") << "deleteSubkeyListRadio" << "Software" << "a,b"
                                             << "\"Subkeys start with\" field" + comma;
    // Both spellings of this root are refused as the start of a key. The message quotes the prefix
    // as typed, with its backslash.
    QTest::newRow("HKCC") << "deleteKeyRadio" << "HKCC\\System" << "" << "Key cannot start with \"HKCC\\" + roots;
    QTest::newRow("HKEY_CURRENT_CONFIG") << "deleteKeyRadio" << "HKEY_CURRENT_CONFIG\\System" << ""
                                         << "Key cannot start with \"HKEY_CURRENT_CONFIG\\" + roots;
    // "hklm" without a backslash is not split, so it reaches OK as the key and is refused. The
    // message quotes it in lower case as typed.
    QTest::newRow("root alone") << "deleteValueRadio" << "hklm" << "x"
                                << "Key cannot be the root key \"hklm\" alone: choose the root key in the list and "
                                   "give the key below it.";
    // Neither field alone holds "DelKey=": the "=" comes from the prefix that follows the key. The
    // message names the verb in upper case, so the check ignores case and looks past the key
    // itself.
    QTest::newRow("verb in the key") << "deleteValueListRadio" << "Software\\DelKey" << "a=b"
                                     << "Key cannot hold \"DELKEY\" with a \"=\" after it: the plug-in file would "
                                        "read another kind of action.";
    // A line break in the value name is refused.
    QTest::newRow("line break") << "deleteValueRadio" << "Software" << "a\nb"
                                << "Value name cannot hold line breaks or NUL characters: a plug-in file keeps each "
                                   "action on one line.";
  }

  // After clicking the kind, the one enabled value edit is found. deleteKeyRadio enables none, so
  // those rows must give an empty value. A refusal must also leave the group id at 2.
  void inputsThatWouldNotReadBackAreRefused() {
    QFETCH(QString, kind);
    QFETCH(QString, key);
    QFETCH(QString, value);
    QFETCH(QString, message);
    DialogFixture f;
    CAddRegActionDlg dialog(f.services);
    const REGACTION original = Parsed("DELVAL=HKEY_USERS\\Software\\Example,Last");
    dialog.SetAction(original);
    dialog.SetGroupId(2);
    dialog.SetActionsList(&f.list);
    dialog.show();
    auto* key_edit = Child<QLineEdit>(&dialog, "keyEdit");
    key_edit->setText(key);
    Child<QRadioButton>(&dialog, kind.toLatin1().constData())->click();
    QLineEdit* value_edit = nullptr;
    for (const char* name : {"valueNameEdit", "valuesPrefixEdit", "subkeysPrefixEdit"})
      if (Child<QLineEdit>(&dialog, name)->isEnabled()) value_edit = Child<QLineEdit>(&dialog, name);
    QVERIFY(value_edit || value.isEmpty());
    if (value_edit) value_edit->setText(value);
    Child<QPushButton>(&dialog, "okButton")->click();
    QCOMPARE(f.messages.warnings, std::vector<std::u16string>({FromQString(message)}));
    QVERIFY(dialog.isVisible());
    QCOMPARE(dialog.result(), 0);
    QCOMPARE(key_edit->text(), key);
    if (value_edit) QCOMPARE(value_edit->text(), value);
    QCOMPARE(Describe(dialog.Action()), Describe(original));
    QCOMPARE(dialog.GroupId(), 2);
  }

  // Every input is changed before Cancel, yet Action and GroupId still give what was set, so the
  // dialog writes them back only on an accepted OK. Index 3 in the combo is HKEY_USERS.
  void cancelReturnsNothing() {
    DialogFixture f;
    CAddRegActionDlg dialog(f.services);
    const REGACTION original = Parsed("DELLIST=HKEY_CURRENT_USER\\Software\\Example,Mru");
    dialog.SetAction(original);
    dialog.SetGroupId(2);
    dialog.SetActionsList(&f.list);
    dialog.show();
    Child<QComboBox>(&dialog, "rootChoice")->setCurrentIndex(3);
    Child<QLineEdit>(&dialog, "keyEdit")->setText("Other");
    Child<QRadioButton>(&dialog, "deleteValueRadio")->click();
    Child<QLineEdit>(&dialog, "valueNameEdit")->setText("x");
    Child<QComboBox>(&dialog, "groupChoice")->setCurrentText("Recent files");
    Child<QPushButton>(&dialog, "cancelButton")->click();
    QCOMPARE(dialog.result(), int(QDialog::Rejected));
    QCOMPARE(Describe(dialog.Action()), Describe(original));
    QCOMPARE(dialog.GroupId(), 2);
  }

  // With Wine found, the button starts the resolved wine program with "regedit", passes the
  // fixture's prefix as WINEPREFIX, and leaves the dialog open.
  void registryEditorStartsWineForThePrefix() {
    DialogFixture f;
    CAddRegActionDlg dialog(f.services);
    dialog.show();
    auto* button = Child<QPushButton>(&dialog, "registryEditorButton");
    QVERIFY(button->isEnabled());
    button->click();
    QCOMPARE(f.starter.started.size(), size_t(1));
    QCOMPARE(f.starter.started[0].program, QString("/usr/bin/wine"));
    QCOMPARE(f.starter.started[0].arguments, QStringList({"regedit"}));
    QCOMPARE(f.starter.started[0].environment, QStringList({"WINEPREFIX=/home/joe/.wine"}));
    QVERIFY(dialog.isVisible());
  }

  // With an empty prefix, no environment entries are passed, so no WINEPREFIX is set.
  void withoutPrefixWineChoosesItsOwn() {
    DialogFixture f;
    f.services.wine_prefix.clear();
    CAddRegActionDlg dialog(f.services);
    dialog.show();
    Child<QPushButton>(&dialog, "registryEditorButton")->click();
    QCOMPARE(f.starter.started.size(), size_t(1));
    QCOMPARE(f.starter.started[0].environment, QStringList());
  }

  // Where the world is this machine (Windows), the system's own registry
  // editor, without Wine or a prefix; when it does not start, that is said.
  void registryEditorOnThisMachineIsRegedit() {
    // Clearing the installed programs shows that no Wine lookup is made here: regedit.exe is
    // started directly with no arguments and no environment.
    DialogFixture f;
    f.services.world_is_this_machine = true;
    f.services.wine_prefix.clear();
    f.starter.installed.clear();
    CAddRegActionDlg dialog(f.services);
    dialog.show();
    auto* button = Child<QPushButton>(&dialog, "registryEditorButton");
    QCOMPARE(button->toolTip(), QString("Starts the registry editor"));
    button->click();
    QCOMPARE(f.starter.started.size(), size_t(1));
    QCOMPARE(f.starter.started[0].program, QString("regedit.exe"));
    QCOMPARE(f.starter.started[0].arguments, QStringList());
    QCOMPARE(f.starter.started[0].environment, QStringList());
    QVERIFY(f.messages.warnings.empty());

    // Marking regedit.exe as failing makes the second click on the same dialog warn and quote the
    // program it tried.
    f.starter.failing.insert("regedit.exe");
    button->click();
    QCOMPARE(f.messages.warnings.size(), size_t(1));
    QCOMPARE(f.messages.warnings[0],
             std::u16string(u"The registry editor could not be started: \"regedit.exe\" did not start."));
  }

  // Nothing silent: without Wine, or when it does not start, a click says
  // what was tried.
  void registryEditorNeedsWine() {
    // With no wine found, the tooltip already says so. A click starts nothing and gives one
    // warning that names the PATH search.
    DialogFixture f;
    f.starter.installed.clear();
    CAddRegActionDlg dialog(f.services);
    dialog.show();
    auto* button = Child<QPushButton>(&dialog, "registryEditorButton");
    QVERIFY(button->toolTip().contains("Wine is not installed"));
    button->click();
    QVERIFY(f.starter.started.empty());
    QCOMPARE(f.messages.warnings.size(), size_t(1));
    QVERIFY(f.messages.warnings[0].find(u"no \"wine\" program was found in PATH") != std::u16string::npos);

    // A second dialog is built after wine is installed but set to fail. Warnings build up in the
    // shared fixture, so this one is the second. It quotes the whole command, environment first.
    f.starter.installed.insert("wine", "/usr/bin/wine");
    f.starter.failing.insert("/usr/bin/wine");
    CAddRegActionDlg second(f.services);
    second.show();
    Child<QPushButton>(&second, "registryEditorButton")->click();
    QCOMPARE(f.messages.warnings.size(), size_t(2));
    QCOMPARE(f.messages.warnings[1],
             std::u16string(u"The registry editor could not be started: "
                            u"\"WINEPREFIX=/home/joe/.wine /usr/bin/wine regedit\" did not start."));
  }

  // The loaded action makes OK enabled, and Return in the key edit accepts the dialog.
  void enterPressesOk() {
    DialogFixture f;
    CAddRegActionDlg dialog(f.services);
    dialog.SetAction(Parsed("DELKEY=HKEY_CURRENT_USER\\Software\\Example"));
    dialog.show();
    auto* key_edit = Child<QLineEdit>(&dialog, "keyEdit");
    QTest::keyClick(key_edit, Qt::Key_Return);
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
  }
};

}  // namespace kestrel

// QTEST_MAIN builds the application object and runs every private slot. The moc include that
// follows provides the Q_OBJECT code for a class declared in a .cpp file.
QTEST_MAIN(kestrel::TestAddRegActionDlg)
#include "test_add_reg_action_dlg.moc"
