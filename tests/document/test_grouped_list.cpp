/*
 * Tests CGroupedList, a model of a grouped list control. Groups are held by id with a shown
 * position. A separate record per id holds an index and a check flag, and it outlives the group.
 * Rows carry item data, three texts, an image, a check and a group id, and at most one row is
 * selected. Subtitles are only stored while group view is on. Observers are told before and after
 * each change that really alters state. A Batch replaces everything in its scope with one reset
 * notice.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "document/grouped_list.h"
#include "platform/text.h"

namespace kestrel {
namespace {

// Every row gets the same three column texts, so tests tell rows apart by item data.
ListRow MakeRow(int item_data, int group_id, bool checked = false) {
  ListRow row;
  row.item_data = item_data;
  row.group_id = group_id;
  row.checked = checked;
  row.texts = {U("path"), U("action"), U("pattern")};
  return row;
}

// The two default groups, group view on, as a new document has them.
void AddDefaultGroups(CGroupedList& list) {
  list.EnableGroupView(true);
  list.AddGroup(0, list.GroupCount(), u"Registry Actions");
  list.AddGroup(1, list.GroupCount(), u"File/Folder Actions");
}

// Appended groups take positions 0 and 1, start checked, and get records whose index equals their
// position. An unknown id has an empty title.
TEST(GroupedList, GroupsAppendInOrderAndStartChecked) {
  CGroupedList list;
  AddDefaultGroups(list);
  ASSERT_EQ(list.GroupCount(), 2);
  EXPECT_EQ(list.GroupIdAt(0), 0);
  EXPECT_EQ(list.GroupIdAt(1), 1);
  EXPECT_EQ(list.GroupTitle(1), u"File/Folder Actions");
  EXPECT_TRUE(list.GroupChecked(0));
  EXPECT_EQ(list.GroupRecords().at(1).index, 1);
  EXPECT_EQ(list.GroupRecords().at(1).group_id, 1);
  EXPECT_EQ(list.GroupTitle(7), u"");
}

// Undo of a Groups dialog session puts a snapshot back: every group must be
// found by its id again, at its old place, also one removed meanwhile.
TEST(GroupedList, RestoredGroupsAreFoundByIdAtTheirPlaces) {
  // The snapshot is taken with four groups. Removing 2 and inserting 4 at the front are then
  // undone: ids 0–3 are back at positions 0–3 and id 4 is gone.
  CGroupedList list;
  AddDefaultGroups(list);
  list.AddGroup(2, list.GroupCount(), u"Two");
  list.AddGroup(3, list.GroupCount(), u"Three");
  const GroupsState before = list.Groups();
  list.RemoveGroup(2);
  list.AddGroup(4, 0, u"Four");
  list.RestoreGroups(before);
  ASSERT_EQ(list.GroupCount(), 4);
  for (int position = 0; position < 4; ++position) {
    EXPECT_EQ(list.GroupIdAt(position), position);
    EXPECT_EQ(list.GroupPosition(position), position);
  }
  EXPECT_FALSE(list.HasGroup(4));
  EXPECT_EQ(list.GroupTitle(2), u"Two");
}

TEST(GroupedList, LongTitlesAreCutTo259Characters) {
  CGroupedList list;
  // Titles are cut to 259 UTF-16 units on AddGroup and on SetGroupTitle alike.
  list.AddGroup(2, 0, std::u16string(300, u'x'));
  EXPECT_EQ(list.GroupTitle(2), std::u16string(259, u'x'));
  list.SetGroupTitle(2, std::u16string(400, u'y'));
  EXPECT_EQ(list.GroupTitle(2), std::u16string(259, u'y'));
  // A character outside the BMP is not cut in half.
  std::u16string title(258, u'a');
  // 258 units of 'a' plus a surrogate pair make 260 units. Cutting at 259 would split the pair, so
  // the whole character is dropped and 258 units are left.
  title += u"\U0001F600";
  list.AddGroup(4, 1, title);
  EXPECT_EQ(list.GroupTitle(4), std::u16string(258, u'a'));
}

TEST(GroupedList, TakenIdKeepsTheGroupButRewritesItsRecord) {
  CGroupedList list;
  AddDefaultGroups(list);
  list.SetGroupChecked(0, false);
  // The id is already taken, so no group is added and the title and position stay. Only the
  // record's index is rewritten to 5, and the check flag set false above stays false.
  list.AddGroup(0, 5, u"Other");
  EXPECT_EQ(list.GroupCount(), 2);
  EXPECT_EQ(list.GroupTitle(0), u"Registry Actions");
  EXPECT_EQ(list.GroupIdAt(0), 0);
  EXPECT_EQ(list.GroupRecords().at(0).index, 5);
  EXPECT_EQ(list.GroupChecked(0), 0);  // the flag is not part of AddGroup
}

TEST(GroupedList, GroupIdAtFallsBackOnTheRecords) {
  CGroupedList list;
  EXPECT_EQ(list.GroupIdAt(0), -1);  // empty map
  AddDefaultGroups(list);
  EXPECT_EQ(list.GroupIdAt(2), -1);
  EXPECT_EQ(list.GroupIdAt(-1), -1);
  // Group 6 goes in at position 2 and is removed, leaving two shown groups. Its record still says
  // index 2, so GroupIdAt(2) answers 6.
  list.AddGroup(6, 2, u"Six");
  list.RemoveGroup(6);
  EXPECT_EQ(list.GroupCount(), 2);
  EXPECT_EQ(list.GroupIdAt(2), 6);  // the list cannot tell, the record can
}

TEST(GroupedList, SetGroupCheckedCreatesARecordAtNoPosition) {
  CGroupedList list;
  // An unknown id gets a record with index -1 and no shown group, so GroupCount stays 0.
  list.SetGroupChecked(9, false);
  EXPECT_FALSE(list.GroupChecked(9));
  ASSERT_EQ(list.GroupRecords().size(), 1u);
  EXPECT_EQ(list.GroupRecords().at(9).index, -1);
  EXPECT_EQ(list.GroupCount(), 0);
  EXPECT_EQ(list.GroupIdAt(0), -1);
  EXPECT_FALSE(list.GroupChecked(11));  // no record
}

TEST(GroupedList, SubtitlesNeedGroupViewAndAKnownGroup) {
  CGroupedList list;
  list.AddGroup(0, 0, u"Registry Actions");
  // SetSubtitle reports false while group view is off or when the id is unknown, and stores
  // nothing.
  EXPECT_FALSE(list.SetSubtitle(0, u"Actions: 1"));  // group view off
  list.EnableGroupView(true);
  EXPECT_TRUE(list.SetSubtitle(0, u"Actions: 1"));
  EXPECT_EQ(list.GroupSubtitle(0), u"Actions: 1");
  EXPECT_FALSE(list.SetSubtitle(8, u"Actions: 1"));
}

TEST(GroupedList, CountsFollowInsertMoveAndDelete) {
  CGroupedList list;
  AddDefaultGroups(list);
  std::vector<uint32_t> items = {42, 43};
  // CountGroupItems clears the vector before filling it with row indices, so the old 42 and 43 are
  // gone.
  EXPECT_EQ(list.CountGroupItems(0, &items), 0);
  EXPECT_TRUE(items.empty());

  // Rows 0–4 alternate groups 0,1,0,1,0: group 0 holds rows 0,2,4 and group 1 holds rows 1,3.
  for (int i = 0; i < 5; ++i) list.AppendRow(MakeRow(i, i % 2));
  EXPECT_EQ(list.CountGroupItems(0), 3);
  EXPECT_EQ(list.CountGroupItems(1, &items), 2);
  EXPECT_EQ(items, (std::vector<uint32_t>{1, 3}));

  list.SetItemGroup(4, 1);
  // Row 99 does not exist, so the call does nothing. Out-of-range rows read back as group 0.
  list.SetItemGroup(99, 1);
  EXPECT_EQ(list.CountGroupItems(0), 2);
  EXPECT_EQ(list.CountGroupItems(1, &items), 3);
  EXPECT_EQ(items, (std::vector<uint32_t>{1, 3, 4}));
  EXPECT_EQ(list.GetItemGroup(4), 1);
  EXPECT_EQ(list.GetItemGroup(5), 0);
  EXPECT_EQ(list.GetItemGroup(-1), 0);

  // Deleting row 1 shifts rows 3 and 4 to 2 and 3. Only four rows are left, so DeleteRow(4) fails.
  EXPECT_TRUE(list.DeleteRow(1));
  EXPECT_FALSE(list.DeleteRow(4));
  EXPECT_EQ(list.CountGroupItems(1, &items), 2);
  EXPECT_EQ(items, (std::vector<uint32_t>{2, 3}));
  // A row may name a group that is not shown; it still counts there.
  list.InsertRow(0, MakeRow(9, 12));
  EXPECT_EQ(list.CountGroupItems(12), 1);
  EXPECT_EQ(list.GetItemGroup(0), 12);
  list.DeleteAllRows();
  EXPECT_EQ(list.CountGroupItems(0), 0);
  EXPECT_EQ(list.CountGroupItems(12), 0);
}

TEST(GroupedList, RowsKeepTheirDataTextsAndChecks) {
  CGroupedList list;
  AddDefaultGroups(list);
  // Row -1 and row 7, which is past the end, both append. Row 0 inserts at the front, so the later
  // rows move down.
  EXPECT_EQ(list.InsertRow(-1, MakeRow(0, 0)), 0);
  EXPECT_EQ(list.InsertRow(7, MakeRow(1, 1, true)), 1);
  EXPECT_EQ(list.InsertRow(0, MakeRow(2, 0)), 0);
  EXPECT_EQ(list.GetItemData(0), 2);
  EXPECT_TRUE(list.IsRowChecked(2));
  list.SetRowChecked(0, true);
  list.SetRowText(0, 2, u"*.tmp");
  // Only columns 0–2 exist; a write to column 3 is dropped and reads back empty.
  list.SetRowText(0, 3, u"ignored");
  list.SetRowImage(0, 1);
  EXPECT_EQ(list.RowText(0, 2), u"*.tmp");
  EXPECT_EQ(list.RowText(0, 3), u"");
  EXPECT_EQ(list.RowImage(0), 1);
  EXPECT_TRUE(list.IsRowChecked(0));
  EXPECT_FALSE(list.IsRowChecked(5));

  list.SetItemData(1, 2);
  // The second argument is the row to search after, so starting after row 0 finds row 1, and
  // starting after row 1 finds nothing.
  EXPECT_EQ(list.FindItemData(2), 0);
  EXPECT_EQ(list.FindItemData(2, 0), 1);
  EXPECT_EQ(list.FindItemData(2, 1), -1);
  EXPECT_EQ(list.FindItemData(77), -1);
}

TEST(GroupedList, SelectionFollowsInsertionsAndDeletions) {
  CGroupedList list;
  for (int i = 0; i < 4; ++i) list.AppendRow(MakeRow(i, 0));
  EXPECT_EQ(list.SelectedCount(), 0);
  list.SelectRow(2);
  list.SelectRow(9);  // no such row: ignored
  EXPECT_EQ(list.SelectedRow(), 2);
  // Inserting before the selection moves it from 2 to 3, and deleting row 1 moves it back to 2.
  // Deleting the selected row itself clears the selection.
  list.InsertRow(0, MakeRow(4, 0));
  EXPECT_EQ(list.SelectedRow(), 3);
  list.DeleteRow(1);
  EXPECT_EQ(list.SelectedRow(), 2);
  list.DeleteRow(2);
  EXPECT_EQ(list.SelectedRow(), -1);
  EXPECT_EQ(list.SelectedCount(), 0);
}

TEST(GroupedList, RemovedGroupsLeaveTheirRowsAndRecords) {
  CGroupedList list;
  AddDefaultGroups(list);
  list.AddGroup(2, 2, u"Two");
  list.AppendRow(MakeRow(0, 2));
  // RemoveGroup returns the removed group's position, then -1 once it is gone. Its rows keep the
  // group id and are still counted there.
  EXPECT_EQ(list.RemoveGroup(2), 2);
  EXPECT_EQ(list.RemoveGroup(2), -1);
  EXPECT_EQ(list.GetItemGroup(0), 2);
  EXPECT_EQ(list.CountGroupItems(2), 1);
  EXPECT_EQ(list.GroupRecords().count(2), 1u);
  list.RemoveAllGroups();
  EXPECT_EQ(list.GroupCount(), 0);
  EXPECT_FALSE(list.HasGroup(0));
  // RemoveAllGroups leaves every record, including group 2's, so three remain.
  EXPECT_EQ(list.GroupRecords().size(), 3u);
}

// Records what observers are told, one line per call.
class Recorder : public GroupedListObserver {
 public:
  // Lines ending in "?" are the notices sent before a change; the others are sent after it.
  void GroupInserted(int position) override { Log("group+ " + std::to_string(position)); }
  void GroupRemoved(int position, int id) override {
    Log("group- " + std::to_string(position) + " id " + std::to_string(id));
  }
  void GroupAboutToBeInserted(int position) override { Log("group+? " + std::to_string(position)); }
  void RowAboutToBeInserted(int row, int group) override {
    Log("row+? " + std::to_string(row) + " g" + std::to_string(group));
  }
  void GroupAboutToBeRemoved(int position) override { Log("group-? " + std::to_string(position)); }
  void RowAboutToBeRemoved(int row) override { Log("row-? " + std::to_string(row)); }
  void RowAboutToChangeGroup(int row, int group) override {
    Log("row>? " + std::to_string(row) + " g" + std::to_string(group));
  }
  void AboutToReset() override { Log("reset?"); }
  void GroupChanged(int position) override { Log("group~ " + std::to_string(position)); }
  void GroupViewChanged() override { Log("view"); }
  void RowInserted(int row) override { Log("row+ " + std::to_string(row)); }
  void RowRemoved(int row, const ListRow& removed) override {
    Log("row- " + std::to_string(row) + " data " + std::to_string(removed.item_data));
  }
  void RowChanged(int row, unsigned fields, int old_group) override {
    Log("row~ " + std::to_string(row) + " f" + std::to_string(fields) + " g" + std::to_string(old_group));
  }
  void SelectionChanged(int old_row, int new_row) override {
    Log("sel " + std::to_string(old_row) + ">" + std::to_string(new_row));
  }
  void Reset() override { Log("reset"); }
  void Log(std::string line) { lines.push_back(std::move(line)); }
  std::vector<std::string> lines;
};

// Only the first call of each pair is logged. AddGroup with a taken id, a second EnableGroupView,
// repeated ticks, moves, subtitles, selections and the second RemoveAllGroups change nothing and
// are not told. A tick is field 8 and a group move is field 16, each reported with the row's old
// group. The append after RemoveObserver reaches no one.
TEST(GroupedList, ObserversHearOfEveryChangeAndOnlyOfChanges) {
  CGroupedList list;
  Recorder recorder;
  list.AddObserver(&recorder);
  AddDefaultGroups(list);
  list.EnableGroupView(true);
  list.AddGroup(0, 9, u"again");
  list.AppendRow(MakeRow(5, 0));
  list.SetRowChecked(0, true);
  list.SetRowChecked(0, true);
  list.SetItemGroup(0, 1);
  list.SetItemGroup(0, 1);
  list.SetSubtitle(1, u"Actions: 1");
  list.SetSubtitle(1, u"Actions: 1");
  list.SelectRow(0);
  list.SelectRow(0);
  list.DeleteRow(0);
  list.RemoveGroup(0);
  list.RemoveAllGroups();
  list.RemoveAllGroups();
  list.RemoveObserver(&recorder);
  list.AppendRow(MakeRow(6, 1));
  EXPECT_EQ(recorder.lines, (std::vector<std::string>{
                                "reset?", "view", "reset", "group+? 0", "group+ 0", "group+? 1", "group+ 1",
                                "row+? 0 g0", "row+ 0",
                                "row~ 0 f8 g0", "row>? 0 g1", "row~ 0 f16 g0", "group~ 1", "sel -1>0",
                                "row-? 0", "row- 0 data 5", "group-? 0", "group- 0 id 0", "reset?",
                                "reset"}));
}

// Traced positions: appending 10–13, then 20 at the front, gives 20,10,11,12,13. Adding 21 at
// position 2 gives 20,10,21,11,12,13. Removing 11 and 20 leaves 10,21,12,13. Adding 11 at position
// 1 and appending 22 with -1 gives 10,11,21,12,13,22.
TEST(GroupedList, GroupsAreFoundByIdWhereverTheyWereInsertedOrRemoved) {
  CGroupedList list;
  // Appended, inserted at the front and in the middle, removed from the
  // middle and the front, and an id that comes back.
  for (int id : {10, 11, 12, 13}) list.AddGroup(id, list.GroupCount(), u"g" + FormatDecimal(id));
  list.AddGroup(20, 0, u"front");
  list.AddGroup(21, 2, u"middle");
  list.RemoveGroup(11);
  list.RemoveGroup(20);
  list.AddGroup(11, 1, u"back again");
  list.AddGroup(22, -1, u"last");
  const std::vector<int> expected{10, 11, 21, 12, 13, 22};
  ASSERT_EQ(list.ShownGroupCount(), int(expected.size()));
  for (int p = 0; p < list.ShownGroupCount(); ++p) {
    EXPECT_EQ(list.GroupAt(p).group_id, expected[size_t(p)]) << p;
    EXPECT_EQ(list.GroupPosition(expected[size_t(p)]), p);
    EXPECT_EQ(list.GroupTitle(expected[size_t(p)]), list.GroupAt(p).title);
  }
  EXPECT_EQ(list.GroupTitle(11), u"back again");
  EXPECT_FALSE(list.HasGroup(20));
  EXPECT_EQ(list.GroupPosition(20), -1);
  list.RemoveAllGroups();
  for (int id : expected) EXPECT_FALSE(list.HasGroup(id)) << id;
}

TEST(GroupedList, ABatchIsToldAsOneReset) {
  CGroupedList list;
  AddDefaultGroups(list);
  Recorder recorder;
  list.AddObserver(&recorder);
  {
    // Batches nest. Only the outer one produces notices, a single "reset?" and "reset" pair, while
    // every change inside is still applied.
    CGroupedList::Batch batch(list);
    list.RemoveAllGroups();
    list.EnableGroupView(true);
    for (int id = 0; id < 100; ++id) list.AddGroup(id, list.GroupCount(), u"g");
    {
      CGroupedList::Batch inner(list);
      list.AppendRow(MakeRow(1, 5));
      list.SetRowChecked(0, true);
    }
    list.SetSubtitle(5, u"Actions: 1");
    list.SelectRow(0);
  }
  EXPECT_EQ(recorder.lines, (std::vector<std::string>{"reset?", "reset"}));
  EXPECT_EQ(list.GroupCount(), 100);
  EXPECT_EQ(list.GroupSubtitle(5), u"Actions: 1");
  EXPECT_TRUE(list.IsRowChecked(0));
  // Outside a batch every change is told again.
  list.SetRowChecked(0, false);
  // Field 8 is the tick, and g5 is the row's group at the time.
  EXPECT_EQ(recorder.lines.back(), "row~ 0 f8 g5");
  list.RemoveObserver(&recorder);
}

}  // namespace
}  // namespace kestrel
