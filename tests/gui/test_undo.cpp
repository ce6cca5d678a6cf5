// Undo and redo in the main window, offscreen: each kind of change goes back
// to exactly the document before it and comes again, the Edit menu names it,
// the keys reach the window's stack even from a text field, undoing to the
// saved state clears the modified mark, New and Open start afresh.

#include <QMenu>

#include "support/example_plugin.h"
#include "support/window_fixture.h"

namespace kestrel {

using testing::Child;
using testing::WindowFixture;

namespace {

// Builds a REGACTION from an action text, for the answers scripted into the dialogs.
REGACTION Reg(const char16_t* text) {
  REGACTION r;
  ParseRegAction(text, r);
  return r;
}

// Builds a DISKACTION from an action text, for the same purpose.
DISKACTION Disk(const char16_t* text) {
  DISKACTION d;
  ParseDiskAction(text, d);
  return d;
}

// Everything the document holds, in one text: each row with its action,
// the actions in order, the groups with their flags, the fields, show groups.
QString Dump(WindowFixture& f) {
  // Rows come first, each with its item_data and the text of the action it points at, so a row
  // left pointing at the wrong action shows up. Comparing two dumps catches any part of the
  // document an undo or redo leaves behind.
  QStringList out;
  const CGroupedList& list = f.List();
  const PluginDocument& doc = f.window->Document();
  for (int r = 0; r < list.RowCount(); ++r) {
    const ListRow& row = list.Row(r);
    out << QStringLiteral("row %1 data=%2 group=%3 image=%4 checked=%5 [%6|%7|%8] -> %9")
               .arg(r)
               .arg(row.item_data)
               .arg(row.group_id)
               .arg(row.image)
               .arg(row.checked)
               .arg(QString::fromStdU16String(row.texts[0]), QString::fromStdU16String(row.texts[1]),
                    QString::fromStdU16String(row.texts[2]),
                    QString::fromStdU16String(doc.actions[row.item_data].text));
  }
  // Actions in stored order with kind and number, so reordering alone also changes the dump.
  for (const ACTION& action : doc.actions)
    out << QStringLiteral("action %1 %2 %3")
               .arg(QString::fromStdU16String(action.text))
               .arg(action.kind)
               .arg(action.number);
  // Groups in display order, with title and subtitle.
  for (int p = 0; p < list.GroupCount(); ++p) {
    const int id = list.GroupIdAt(p);
    out << QStringLiteral("group %1 %2 subtitle=%3")
               .arg(id)
               .arg(QString::fromStdU16String(list.GroupTitle(id)), QString::fromStdU16String(list.GroupSubtitle(id)));
  }
  // Group records, with their checked flag and index.
  for (const auto& [id, record] : list.GroupRecords())
    out << QStringLiteral("record %1 checked=%2 index=%3").arg(id).arg(record.checked).arg(record.index);
  // The four text fields come last, followed by the show-groups flag.
  for (const char* field : {"filenameEdit", "providerEdit", "versionEdit", "descriptionEdit"})
    out << f.Edit(field)->text();
  out << QStringLiteral("show groups %1").arg(doc.show_groups);
  return out.join('\n');
}

enum Change {
  kAddRegistry, kAddFileFolder, kEditRegistry, kEditFileFolderGroup, kRemoveFirst, kRemoveLast, kTick, kUntick,
  kDescription, kProvider, kVersion, kFilename, kGroupAdded, kGroupRemoved, kGroupRenamed, kGroupUnticked
};

// Performs one change. Dialog-driven changes first push the answer the scripted dialog will return
// and then click the button that opens it. Row numbers follow kPlugin's layout.
void Make(WindowFixture& f, Change change) {
  switch (change) {
    case kAddRegistry:
      f.dialogs.registry_answers.push_back(RegistryActionChoice{Reg(u"DELKEY=HKEY_USERS\\new"), 0});
      f.Button("addRegistryButton")->click();
      break;
    case kAddFileFolder:
      f.dialogs.file_folder_answers.push_back(FileFolderActionChoice{Disk(u"C:\\T\\*.tmp /X:a.tmp"), 1});
      f.Button("addFileFolderButton")->click();
      break;
    case kEditRegistry:
      f.List().SelectRow(2);
      f.dialogs.registry_answers.push_back(RegistryActionChoice{Reg(u"DELKEY=HKEY_USERS\\edited"), 0});
      f.Button("editButton")->click();
      break;
    case kEditFileFolderGroup:
      // Row 0 is C:\Logs in group 1. The answer carries 3 instead, which the data row calls an
      // edit into another group.
      f.List().SelectRow(0);
      f.dialogs.file_folder_answers.push_back(FileFolderActionChoice{Disk(u"C:\\Other /E"), 3});
      f.Button("editButton")->click();
      break;
    case kRemoveFirst:
      f.List().SelectRow(0);
      f.Button("removeButton")->click();
      break;
    case kRemoveLast:
      f.List().SelectRow(2);
      f.Button("removeButton")->click();
      break;
    // Row 2, the registry action, is unticked in kPlugin; row 0 starts ticked.
    case kTick: f.List().SetRowChecked(2, true); break;
    case kUntick: f.List().SetRowChecked(0, false); break;
    case kDescription: QTest::keyClicks(f.Edit("descriptionEdit"), " and more"); break;
    case kProvider: QTest::keyClicks(f.Edit("providerEdit"), "x"); break;
    case kVersion:
      // Selects everything first, so "2.0" replaces "1.0" instead of being appended.
      f.Edit("versionEdit")->selectAll();
      QTest::keyClicks(f.Edit("versionEdit"), "2.0");
      break;
    case kFilename: QTest::keyClicks(f.Edit("filenameEdit"), ".bak"); break;
    case kGroupAdded:
    case kGroupRemoved:
    case kGroupRenamed:
    case kGroupUnticked:
      f.dialogs.groups_answers.push_back(change == kGroupAdded);
      // The change is applied to the groups list the dialog works on. Group 4 is added at the end,
      // 5 is kPlugin's empty group, 3 holds C:\Cache and 0 holds the registry action.
      f.dialogs.groups_changes.push_back([change](CGroupedList& groups) {
        if (change == kGroupAdded) groups.AddGroup(4, groups.GroupCount(), u"Added");
        if (change == kGroupRemoved) groups.RemoveGroup(5);
        if (change == kGroupRenamed) groups.SetGroupTitle(3, u"Renamed");
        if (change == kGroupUnticked) groups.SetGroupChecked(0, false);
      });
      Child<QAction>(f.window.get(), "groupsItem")->trigger();
      break;
  }
}

// Rows: 0 C:\Logs in group 1, 1 C:\Cache in group 3, 2 the registry action
// in group 0, unticked; group 5 is empty.
const char kPlugin[] =
    "[Settings]\r\nDescription=Three actions\r\nProvider=me\r\nVersion=1.0\r\nHIDEOPTION=1\r\n"
    "[REG_OPTION]\r\n0=Registry Actions<1>\r\n"
    "[DISK_OPTION]\r\n0=File/Folder Actions<1>0\r\n1=Logs<1>1\r\n2=Empty<0>\r\n"
    "[REGISTRY]\r\n0=DELVAL=HKEY_CURRENT_USER\\Software\\Example,Last\r\n"
    "[DISK]\r\n0=C:\\Logs\\*.log /S\r\n1=C:\\Cache /E\r\n";

}  // namespace

class TestUndo : public QObject {
  Q_OBJECT

 private slots:
  // Each row gives a change and the Undo item's text, compared with its & letters removed.
  void eachChangeUndoesAndRedoes_data() {
    QTest::addColumn<int>("change");
    QTest::addColumn<QString>("undo_text");
    QTest::newRow("add registry") << int(kAddRegistry) << "Undo Add Registry Action";
    QTest::newRow("add file/folder") << int(kAddFileFolder) << "Undo Add File/Folder Action";
    QTest::newRow("edit registry") << int(kEditRegistry) << "Undo Edit Action";
    QTest::newRow("edit into another group") << int(kEditFileFolderGroup) << "Undo Edit Action";
    QTest::newRow("remove first") << int(kRemoveFirst) << "Undo Remove Action";
    QTest::newRow("remove last") << int(kRemoveLast) << "Undo Remove Action";
    QTest::newRow("tick") << int(kTick) << "Undo Tick Action";
    QTest::newRow("untick") << int(kUntick) << "Undo Untick Action";
    QTest::newRow("description") << int(kDescription) << "Undo Change Description";
    QTest::newRow("provider") << int(kProvider) << "Undo Change Provider";
    QTest::newRow("version") << int(kVersion) << "Undo Change Version";
    QTest::newRow("filename") << int(kFilename) << "Undo Change Filename";
    QTest::newRow("group added") << int(kGroupAdded) << "Undo Change Groups";
    QTest::newRow("group removed") << int(kGroupRemoved) << "Undo Change Groups";
    QTest::newRow("group renamed") << int(kGroupRenamed) << "Undo Change Groups";
    QTest::newRow("group unticked") << int(kGroupUnticked) << "Undo Change Groups";
  }

  void eachChangeUndoesAndRedoes() {
    QFETCH(int, change);
    QFETCH(QString, undo_text);
    WindowFixture f;
    // A freshly read file must leave the undo stack empty, so Undo starts disabled.
    QVERIFY(f.window->ReadFile(f.Write("p.cln", kPlugin)));
    QVERIFY(!f.window->UndoMenuItem()->isEnabled());
    const QString before = Dump(f);

    Make(f, Change(change));
    const QString after = Dump(f);
    // The change must alter the dump; otherwise the undo check below would pass without showing
    // anything.
    QVERIFY(after != before);
    QCOMPARE(f.window->UndoStack().count(), 1);
    QCOMPARE(f.window->UndoMenuItem()->text().remove(u'&'), undo_text);
    QVERIFY(f.window->Document().modified);

    // The read state counts as saved, so undoing back to it must clear both the document's
    // modified flag and the window's mark.
    f.window->UndoMenuItem()->trigger();
    QCOMPARE(Dump(f), before);
    QVERIFY(!f.window->Document().modified);
    QVERIFY(!f.window->isWindowModified());
    QCOMPARE(f.window->RedoMenuItem()->text().remove(u'&'), QString(undo_text).replace("Undo", "Redo"));

    f.window->RedoMenuItem()->trigger();
    QCOMPARE(Dump(f), after);
    QVERIFY(f.window->Document().modified);
  }

  // Several changes in a row come off in the reverse order, each whole.
  void changesComeOffInReverseOrder() {
    // states[0] is the read state and states[i] the state after the i-th change. Undo runs from
    // the second-to-last state down to 0, then redo runs forward again, checking each step whole.
    WindowFixture f;
    f.window->ReadFile(f.Write("p.cln", kPlugin));
    QStringList states{Dump(f)};
    for (Change change : {kRemoveFirst, kAddRegistry, kDescription, kUntick, kGroupAdded, kEditRegistry, kRemoveLast}) {
      Make(f, change);
      states << Dump(f);
    }
    for (int i = int(states.size()) - 2; i >= 0; --i) {
      f.window->UndoStack().undo();
      QCOMPARE(Dump(f), states[i]);
    }
    for (int i = 1; i < int(states.size()); ++i) {
      f.window->UndoStack().redo();
      QCOMPARE(Dump(f), states[i]);
    }
  }

  // Typing on in one field is one change; a field left and come back to
  // starts another.
  void typingJoinsUntilTheFieldIsLeft() {
    // "abc" merges into one command. Emitting editingFinished stands in for leaving the field, so
    // "de" starts a second command, and the two undos remove "de" and then "abc".
    WindowFixture f;
    f.window->ReadFile(f.Write("p.cln", kPlugin));
    QLineEdit* description = f.Edit("descriptionEdit");
    QTest::keyClicks(description, "abc");
    QCOMPARE(f.window->UndoStack().count(), 1);
    emit description->editingFinished();
    QTest::keyClicks(description, "de");
    QCOMPARE(f.window->UndoStack().count(), 2);
    f.window->UndoStack().undo();
    QCOMPARE(description->text(), QString("Three actionsabc"));
    f.window->UndoStack().undo();
    QCOMPARE(description->text(), QString("Three actions"));
    // Back at the read state, so there are no unsaved changes.
    QVERIFY(!f.window->HasUnsavedChanges());
  }

  // Undoing to the saved state clears the mark; past it, the mark comes back.
  void theSavedStateIsClean() {
    // Saving after the untick makes that state the clean one. The chooser answer is the path Save
    // writes to.
    WindowFixture f;
    f.window->ReadFile(f.Write("p.cln", kPlugin));
    Make(f, kUntick);
    f.choosers.answers.push_back(f.Path("p.cln"));
    f.messages.save_cancel_answers.push_back(true);  // saved without the empty group
    QVERIFY(f.window->Save());
    QVERIFY(!f.window->HasUnsavedChanges());
    // Undoing past the saved state brings the mark back; redoing returns to the clean state.
    f.window->UndoStack().undo();
    QVERIFY(f.window->HasUnsavedChanges());
    QVERIFY(f.window->Document().modified);
    f.window->UndoStack().redo();
    QVERIFY(!f.window->HasUnsavedChanges());
    QVERIFY(!f.window->Document().modified);
  }

  // New and Open each discard the changes and must leave an empty stack. Open reads p.cln again
  // through the chooser answer.
  void newAndOpenStartAnEmptyStack() {
    WindowFixture f;
    f.window->ReadFile(f.Write("p.cln", kPlugin));
    Make(f, kRemoveFirst);
    f.messages.save_answers.push_back(SaveChoice::kDiscard);
    f.Button("newButton")->click();
    QCOMPARE(f.window->UndoStack().count(), 0);
    Make(f, kAddRegistry);
    f.messages.save_answers.push_back(SaveChoice::kDiscard);
    f.choosers.answers.push_back(f.Path("p.cln"));
    f.Button("openButton")->click();
    QCOMPARE(f.window->UndoStack().count(), 0);
    QVERIFY(!f.window->UndoMenuItem()->isEnabled());
  }

  // Ctrl+Z undoes, Ctrl+Shift+Z and Ctrl+Y redo, also while a text field has
  // the focus (the field's own undo does not come between).
  void keysReachTheWindowsStack() {
    // The window is made active so its shortcuts reach it. The untick and the typing make two
    // commands: the first Ctrl+Z undoes the typing, the second undoes the untick, then Ctrl+Y and
    // Ctrl+Shift+Z redo them in turn.
    WindowFixture f;
    f.window->ReadFile(f.Write("p.cln", kPlugin));
    f.window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(f.window.get()));
    QLineEdit* description = f.Edit("descriptionEdit");
    description->setFocus();
    Make(f, kUntick);
    QTest::keyClicks(description, "xyz");
    QTest::keyClick(description, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(description->text(), QString("Three actions"));
    QTest::keyClick(description, Qt::Key_Z, Qt::ControlModifier);
    QVERIFY(f.List().IsRowChecked(0));
    QVERIFY(!f.window->HasUnsavedChanges());
    QTest::keyClick(description, Qt::Key_Y, Qt::ControlModifier);
    QVERIFY(!f.List().IsRowChecked(0));
    QTest::keyClick(description, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(description->text(), QString("Three actionsxyz"));
    // Index 2 means both commands are applied again.
    QCOMPARE(f.window->UndoStack().index(), 2);
  }
};

}  // namespace kestrel

QTEST_MAIN(kestrel::TestUndo)
#include "test_undo.moc"
