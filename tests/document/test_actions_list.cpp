/*
 * Exercises the actions editor of the fixture: adding registry and file/folder actions from dialog
 * records or parsed texts, editing the selected row and removing it. After each call the tests
 * look at the document, the grouped list and a recording view. An added record is composed to text
 * and parsed again. Only a record that parses back gives a document action and a ticked row in the
 * chosen group. The row's item data is its index into doc.actions. The view is told the button
 * state after every call, whether or not anything was added.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/editor_fixture.h"

namespace kestrel {
namespace {

using testing::EditorFixture;

// Parses a text into a record. A parse failure marks the test failed but goes on with the record
// as it stands.
REGACTION Reg(std::u16string_view text) {
  REGACTION r;
  EXPECT_TRUE(ParseRegAction(text, r));
  return r;
}

DISKACTION Disk(std::u16string_view text) {
  DISKACTION d;
  EXPECT_TRUE(ParseDiskAction(text, d));
  return d;
}

// A dialog's record: fields filled, nothing parsed.
REGACTION DialogReg(const char16_t* verb, const char16_t* root, const char16_t* key, const char16_t* value = u"") {
  REGACTION r;
  r.verb = verb;
  r.root_name = root;
  r.key_path = key;
  r.value_name = value;
  return r;
}

// Counts the button-state notices and column-sizing calls it receives, and keeps the last button
// state, so tests can check what the view was told.
class RecordingView : public ActionsListView {
 public:
  void ButtonsChanged(const ActionButtons& buttons) override { last = buttons; ++changes; }
  void SizeColumns() override { ++sized; }
  ActionButtons last;
  int changes = 0;
  int sized = 0;
};

class ActionsListTest : public EditorFixture {
 protected:
  // The view is attached before any test body runs, so every call on the editor reports to it.
  ActionsListTest() { actions.SetView(&view); }
  // The three columns of a row: path, action description and pattern or value part.
  std::vector<std::u16string> Texts(int row) const {
    return {list.RowText(row, 0), list.RowText(row, 1), list.RowText(row, 2)};
  }
  RecordingView view;
};

TEST_F(ActionsListTest, AddRegistryActionAppendsATickedRowInTheChosenGroup) {
  list.AddGroup(2, list.GroupCount(), u"Mine");
  doc.modified = false;
  // The row's path column joins the root, a backslash and the key, with the value after a comma.
  // The pattern column shows the value name alone. Item data 0 points at doc.actions[0], and the
  // group's subtitle counts its single row.
  actions.AddRegistryAction(DialogReg(u"DELVAL", u"HKEY_CURRENT_USER", u"Software\\Test", u"Foo"), 2);
  ASSERT_EQ(list.RowCount(), 1);
  EXPECT_EQ(Texts(0), (std::vector<std::u16string>{u"HKEY_CURRENT_USER\\Software\\Test,Foo", u"Delete Value", u"Foo"}));
  EXPECT_EQ(list.RowImage(0), kRegistryRowImage);
  EXPECT_TRUE(list.IsRowChecked(0));
  EXPECT_EQ(list.GetItemGroup(0), 2);
  EXPECT_EQ(list.GetItemData(0), 0);
  EXPECT_EQ(list.GroupSubtitle(2), u"Actions: 1");
  EXPECT_TRUE(doc.modified);
  EXPECT_EQ(doc.actions[0].text, u"DELVAL=HKEY_CURRENT_USER\\Software\\Test,Foo");
  EXPECT_EQ(doc.actions[0].kind, kRegistryKind);
  // Nothing is selected after an add, so save/test is on and edit/remove is off.
  EXPECT_TRUE(view.last.save_test);
  EXPECT_FALSE(view.last.edit_remove);
  EXPECT_TRUE(messages.warnings.empty());
}

TEST_F(ActionsListTest, RecordsThatDoNotParseAgainAddNothing) {
  doc.modified = false;
  actions.AddRegistryAction(REGACTION{}, 0);  // composes to "=\\": no verb
  // An empty verb also makes the composed text fail to parse, so this record is dropped like the
  // one above.
  actions.AddRegistryAction(DialogReg(u"", u"HKEY_USERS", u"x"), 0);
  EXPECT_EQ(int(doc.actions.size()), 0);
  EXPECT_EQ(list.RowCount(), 0);
  EXPECT_FALSE(doc.modified);
  EXPECT_EQ(view.changes, 2);  // refreshed all the same
}

struct RowCase {
  const char* name;
  std::u16string text;
  std::vector<std::u16string> texts;
};

// Each RowCase is one named test; the texts hold the three expected columns.
class RowTextsTest : public ActionsListTest, public ::testing::WithParamInterface<RowCase> {};

TEST_P(RowTextsTest, ShowsPathActionAndPattern) {
  // The parsed kind picks the add method. Registry rows go to group 0 and file/folder rows go to
  // group 1.
  const ParsedAction parsed = ParseAction(GetParam().text);
  if (parsed.kind == ActionClass::kRegistry)
    actions.AddRegistryAction(parsed.reg, 0);
  else
    actions.AddFileFolderAction(parsed.disk, 1);
  ASSERT_EQ(list.RowCount(), 1);
  EXPECT_EQ(Texts(0), GetParam().texts);
}

// The cases show the path column drops the pattern and its backslash for file patterns
// ("C:\\Temp"). It keeps the trailing backslash for Empty Path. It shows the INI file for INI
// actions. Exclusions are appended to the pattern after ", But exclude: ".
INSTANTIATE_TEST_SUITE_P(
    Cases, RowTextsTest,
    ::testing::Values(RowCase{"DelKey", u"DELKEY=HKEY_USERS\\x", {u"HKEY_USERS\\x", u"Delete Key", u""}},
                      RowCase{"EmptyKey", u"EMPTYKEY=HKEY_USERS\\x", {u"HKEY_USERS\\x", u"Empty Key", u""}},
                      RowCase{"DelKList",
                              u"DELKLIST=HKEY_USERS\\x,Pre",
                              {u"HKEY_USERS\\x,Pre", u"Delete Keylist with Pattern", u"Pre"}},
                      RowCase{"Exclusions",
                              u"C:\\Temp\\*.tmp /X:keep.tmp",
                              {u"C:\\Temp", u"Delete Path's files matching pattern", u"*.tmp, But exclude: keep.tmp"}},
                      RowCase{"Subfolders",
                              u"C:\\Temp\\*.log /S",
                              {u"C:\\Temp", u"Delete Path and subdirs matching pattern", u"*.log"}},
                      RowCase{"EmptyPath", u"C:\\Temp\\ /E", {u"C:\\Temp\\", u"Empty Path", u""}},
                      RowCase{"IniKey",
                              u"INIFILE=C:\\App\\app.ini|Recent|File1",
                              {u"C:\\App\\app.ini", u"Delete Ini Key: Recent > File1", u""}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ActionsListTest, EditReplacesTextsGroupAndKeepsTheNumber) {
  list.AddGroup(3, list.GroupCount(), u"Other files");
  actions.AddFileFolderAction(Disk(u"INIFILE=C:\\App\\app.ini|Recent"), 1);
  actions.AddFileFolderAction(Disk(u"C:\\T\\*.tmp /X:a.tmp"), 1);
  list.SelectRow(1);
  doc.modified = false;

  // BeginEdit returns a request only while a row is selected. The request carries the parsed
  // record and the row's current group.
  const std::optional<EditRequest> request = actions.BeginEdit();
  ASSERT_TRUE(request);
  EXPECT_EQ(request->parsed.kind, ActionClass::kFileFolder);
  EXPECT_EQ(request->parsed.disk.exclusions, u"a.tmp");
  EXPECT_EQ(request->group_id, 1);
  DISKACTION edited = request->parsed.disk;
  edited.exclusions = u"b.tmp|c.tmp";
  // The edit recomposes the text with both exclusions, moves the row into group 3 and leaves the
  // action's number at 1.
  actions.EditAction(*request, edited, 3);

  EXPECT_EQ(Texts(1)[2], u"*.tmp, But exclude: b.tmp|c.tmp");
  EXPECT_EQ(list.GetItemGroup(1), 3);
  EXPECT_EQ(doc.actions[1].text, u"C:\\T\\*.tmp /X:b.tmp|c.tmp");
  EXPECT_EQ(doc.actions[1].number, 1);
  EXPECT_TRUE(doc.modified);
  EXPECT_EQ(list.GroupSubtitle(3), u"Actions: 1");

  // An INI action keeps its file under "Path" after an edit too.
  list.SelectRow(0);
  const auto ini = actions.BeginEdit();
  ASSERT_TRUE(ini);
  DISKACTION ini_edit = ini->parsed.disk;
  ini_edit.ini_key = u"File2";
  actions.EditAction(*ini, ini_edit, 1);
  EXPECT_EQ(Texts(0), (std::vector<std::u16string>{u"C:\\App\\app.ini", u"Delete Ini Key: Recent > File2", u""}));
}

TEST_F(ActionsListTest, EditOfRegistryActionMovesItToTheChosenGroup) {
  list.AddGroup(2, list.GroupCount(), u"Mine");
  actions.AddRegistryAction(Reg(u"DELKEY=HKEY_USERS\\x"), 0);
  list.SelectRow(0);
  const auto request = actions.BeginEdit();
  ASSERT_TRUE(request);
  EXPECT_EQ(request->parsed.kind, ActionClass::kRegistry);
  // A registry request accepts a registry record. The row's text and value column follow the new
  // record, and the row moves to group 2.
  actions.EditAction(*request, DialogReg(u"DELVAL", u"HKEY_USERS", u"y", u"v"), 2);
  EXPECT_EQ(doc.actions[0].text, u"DELVAL=HKEY_USERS\\y,v");
  EXPECT_EQ(list.GetItemGroup(0), 2);
  EXPECT_EQ(Texts(0)[2], u"v");
  // A registry request takes no file/folder record.
  actions.EditAction(*request, Disk(u"C:\\a /E"), 1);
  EXPECT_EQ(doc.actions[0].text, u"DELVAL=HKEY_USERS\\y,v");
}

TEST_F(ActionsListTest, NoEditWithoutSelection) {
  actions.AddRegistryAction(Reg(u"DELKEY=HKEY_USERS\\x"), 0);
  // With no row selected, BeginEdit gives nothing and RemoveAction neither removes a row nor marks
  // the document modified.
  EXPECT_FALSE(actions.BeginEdit());
  doc.modified = false;
  actions.RemoveAction();
  EXPECT_EQ(list.RowCount(), 1);
  EXPECT_FALSE(doc.modified);
}

TEST_F(ActionsListTest, RemoveMovesItemDataDownAndKeepsNumbers) {
  for (auto text : {u"DELKEY=HKEY_USERS\\a", u"DELKEY=HKEY_USERS\\b", u"DELKEY=HKEY_USERS\\c"})
    actions.AddRegistryAction(Reg(text), 0);
  list.SelectRow(1);
  EXPECT_TRUE(view.last.edit_remove);
  doc.modified = false;
  // Removing row 1 of three shifts the item data of the later row from 2 to 1, so it still indexes
  // doc.actions. The document action for "c" keeps its number 2.
  actions.RemoveAction();
  ASSERT_EQ(list.RowCount(), 2);
  EXPECT_EQ(list.GetItemData(0), 0);
  EXPECT_EQ(list.GetItemData(1), 1);
  EXPECT_EQ(list.RowText(1, 0), u"HKEY_USERS\\c");
  EXPECT_EQ(doc.actions.at(1).number, 2);
  EXPECT_TRUE(doc.modified);
  EXPECT_FALSE(view.last.edit_remove);

  // Two registry rows: the next one gets number 2 as well.
  actions.AddRegistryAction(Reg(u"DELKEY=HKEY_USERS\\d"), 0);
  EXPECT_EQ(doc.actions.at(2).number, 2);
  // The flag picks the kind: true counts the three registry actions, false the file/folder ones.
  EXPECT_EQ(actions.CountActionsOfKind(true), 3);
  EXPECT_EQ(actions.CountActionsOfKind(false), 0);
}

TEST_F(ActionsListTest, TickingSetsModifiedAndSelectingDoesNot) {
  actions.AddRegistryAction(Reg(u"DELKEY=HKEY_USERS\\a"), 0);
  doc.modified = false;
  // Selecting only turns edit/remove on; unticking the row is what marks the document modified.
  // SelectRow(-1) clears the selection and turns the button off again.
  list.SelectRow(0);
  EXPECT_FALSE(doc.modified);
  EXPECT_TRUE(view.last.edit_remove);
  list.SetRowChecked(0, false);
  EXPECT_TRUE(doc.modified);
  list.SelectRow(-1);
  EXPECT_FALSE(view.last.edit_remove);
}

TEST_F(ActionsListTest, RowForAMissingGroupIsInsertedWithAWarning) {
  // Group 8 was never added. A warning is given, and the row is still placed with group id 8.
  actions.AddRegistryAction(Reg(u"DELKEY=HKEY_USERS\\a"), 8);
  EXPECT_EQ(messages.warnings, std::vector<std::u16string>{u"Error: group not found"});
  ASSERT_EQ(list.RowCount(), 1);
  EXPECT_EQ(list.GetItemGroup(0), 8);
}

TEST_F(ActionsListTest, AddingAfterRemovingAGroupUsesTheChosenGroup) {
  list.AddGroup(2, list.GroupCount(), u"Old");
  list.RemoveGroup(2);
  list.AddGroup(4, list.GroupCount(), u"New");
  // Id 2 was removed and id 4 added after it, so the row and the subtitle go to group 4 itself.
  actions.AddRegistryAction(Reg(u"DELKEY=HKEY_USERS\\a"), 4);
  EXPECT_EQ(list.GetItemGroup(0), 4);
  EXPECT_EQ(list.GroupSubtitle(4), u"Actions: 1");
}

TEST_F(ActionsListTest, ReaderSizesColumnsOnce) {
  // A plug-in file with a single [DISK] action. Reading it sizes the columns once and leaves
  // save/test on.
  dir.Write("p.cln", "[Settings]\r\nDescription=d\r\nProvider=p\r\nVersion=1\r\n[DISK]\r\n0=C:\\a /E\r\n");
  ASSERT_TRUE(ReadPlugin(actions, PathOf("p.cln"), u"author"));
  EXPECT_EQ(view.sized, 1);
  EXPECT_TRUE(view.last.save_test);
}

}  // namespace
}  // namespace kestrel
