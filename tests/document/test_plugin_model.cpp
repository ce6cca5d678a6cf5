/*
 * Tests PluginModel by applying edits to a fixture and comparing whole states. Snapshot flattens
 * the header, groups and actions into one UTF-8 string, so two states compare with one EXPECT_EQ.
 * CountingObserver records each notification as text, so a test can look for the event an edit
 * should fire. The main test applies an edit, then the edit it returns, then the edit that one
 * returns, and expects the state to go back and forth. Other tests cover stable ids, per-group
 * counts and empty-group listing, lookups by position and id, and copying versus Assign.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "document/plugin_model.h"
#include "platform/text.h"

namespace kestrel {
namespace {

// Everything a model holds, as one text to compare.
std::string Snapshot(const PluginModel& model) {
  const PluginHeader& h = model.Header();
  // The show-groups flag is part of the header line, so a SetShowGroups edit on its own still
  // changes the snapshot.
  std::u16string text = h.description + u"|" + h.version + u"|" + h.provider + u"|" +
                        (model.ShowGroups() ? u"show" : u"hide") + u"\n";
  for (const PluginGroup& g : model.Groups())
    text += u"G" + FormatDecimal(g.id) + u":" + g.name + (g.on ? u"+" : u"-") + u"\n";
  // Every field an edit can touch is printed, including id and line, so equal snapshots also mean
  // the ids were kept.
  for (const PluginAction& a : model.Actions())
    text += u"A" + FormatDecimal(int(a.id)) + u" " + a.text + u" k" + FormatDecimal(a.kind) + u" n" +
            FormatDecimal(a.number) + u" g" + FormatDecimal(a.group) + (a.checked ? u" x" : u" o") + u" l" +
            FormatDecimal(a.line) + u"\n";
  return ToUtf8(text);
}

// Two default groups, a third registry group, and three actions: one per
// group, the last a text neither parser takes.
PluginModel Fixture() {
  PluginModel model = PluginModel::NewPlugin(u"author");
  model.AddGroup(2, -1, u"Temp");
  // Id 0 is passed and the model gives the action its own id. The fifth field is the group, which
  // sets up one action per group as the comment above says.
  model.AppendAction({0, u"HKCU\\Software\\Example", kRegistryKind, 0, 2, true, 7});
  model.AppendAction({0, u"%TEMP%\\*.tmp", kFileFolderKind, 0, kDefaultFileFolderGroup, false, 9});
  model.AppendAction({0, u"no action here", kRegistryKind, 1, kDefaultRegistryGroup, false, 11});
  return model;
}

class CountingObserver : public PluginModelObserver {
 public:
  // Events are stored as "name index" strings, so they can be matched directly against
  // EditCase::event.
  void ActionInserted(size_t index) override { events.push_back("insert " + std::to_string(index)); }
  void ActionRemoved(size_t index) override { events.push_back("remove " + std::to_string(index)); }
  void ActionChanged(size_t index) override { events.push_back("change " + std::to_string(index)); }
  void ActionGroupChanged(size_t index) override { events.push_back("group " + std::to_string(index)); }
  void GroupsReplaced() override { events.push_back("groups"); }
  void HeaderChanged(HeaderField) override { events.push_back("header"); }
  void ShowGroupsChanged() override { events.push_back("show"); }
  std::vector<std::string> events;
};

struct EditCase {
  const char* name;
  PluginEdit edit;
  const char* event;  // what an observer hears of it
};

// The model is taken in so that edits which address an action by id can use real ids. InsertAction
// addresses by position instead.
std::vector<EditCase> Edits(const PluginModel& model) {
  const ActionId first = model.ActionAt(0).id;
  const ActionId second = model.ActionAt(1).id;
  PluginAction replaced = model.ActionAt(1);
  replaced.text = u"HKCU\\Software\\Other";
  replaced.kind = kRegistryKind;
  replaced.group = 2;
  replaced.checked = true;
  return {
      {"insert in the middle", InsertAction{1, {0, u"%WINDIR%\\x.log", kFileFolderKind, 5, 1, true, 0}}, "insert 1"},
      {"insert past the end", InsertAction{99, {0, u"HKCU\\A\\B", kRegistryKind, 5, 0, false, 0}}, "insert 3"},
      {"remove the first", RemoveAction{first}, "remove 0"},
      {"replace", ReplaceAction{replaced}, "change 1"},
      {"check", CheckAction{second, true}, "change 1"},
      {"move to another group", MoveToGroup{first, kDefaultRegistryGroup}, "group 0"},
      {"set a header field", SetHeaderField{HeaderField::kVersion, u"2.5"}, "header"},
      {"replace the groups", ReplaceGroups{{{1, u"Files", false}, {0, u"Keys", true}}}, "groups"},
      {"set show groups", SetShowGroups{true}, "show"},
  };
}

TEST(PluginModel, EveryEditIsTakenBackByWhatItReturnsAndRedoneByItsInverse) {
  const PluginModel original = Fixture();
  for (const EditCase& c : Edits(original)) {
    SCOPED_TRACE(c.name);
    // Each case starts from a fresh copy of the fixture, so edits never build on one another.
    PluginModel model = original;
    CountingObserver observer;
    model.AddObserver(&observer);
    const PluginEdit undo = model.Apply(c.edit);
    const std::string after = Snapshot(model);
    // Each edit must change the state; otherwise the undo check below would pass with nothing
    // undone.
    EXPECT_NE(after, Snapshot(original));
    // Only the presence of the expected event is checked; other events may come with it.
    EXPECT_NE(std::find(observer.events.begin(), observer.events.end(), c.event), observer.events.end());

    const PluginEdit redo = model.Apply(undo);
    EXPECT_EQ(Snapshot(model), Snapshot(original));
    model.Apply(redo);
    EXPECT_EQ(Snapshot(model), after);
    // The observer is removed before it is destroyed, which happens before the model since it was
    // declared later.
    model.RemoveObserver(&observer);
  }
}

TEST(PluginModel, ActionsKeepTheirIdsWhateverHappensAroundThem) {
  PluginModel model = Fixture();
  const ActionId last = model.ActionAt(2).id;
  // After the first action is removed, the last one moves from position 2 to 1. Inserting at 0
  // then moves it to 2.
  const PluginEdit undo_remove = model.Apply(RemoveAction{model.ActionAt(0).id});
  EXPECT_EQ(model.IndexOf(last), 1);
  model.Apply(InsertAction{0, {0, u"HKCU\\New\\Key", kRegistryKind, 2, 0, true, 0}});
  EXPECT_EQ(model.IndexOf(last), 2);
  // A new action never takes an id that was given before, even one freed.
  const ActionId added = model.ActionAt(0).id;
  EXPECT_GT(added, last);
  model.Apply(RemoveAction{added});
  // Putting back the removed action puts it back under its own id.
  model.Apply(undo_remove);
  EXPECT_EQ(Snapshot(model), Snapshot(Fixture()));
  // An id that is no longer in the model gives -1.
  EXPECT_EQ(model.IndexOf(added), -1);
}

TEST(PluginModel, GroupCountsFollowEditsAndLeaveOutTextsThatAreNoAction) {
  PluginModel model = Fixture();
  // Of the three actions, the text that is no action counts nowhere, so ListedCount is 2.
  EXPECT_EQ(model.CountGroupItems(2), 1);
  EXPECT_EQ(model.CountGroupItems(kDefaultRegistryGroup), 0);  // only the text that is no action
  EXPECT_EQ(model.ListedCount(), 2);
  auto names = [&] {
    std::vector<std::u16string> out;
    for (const PluginGroup& g : model.EmptyGroups()) out.push_back(g.name);
    return out;
  };
  // An empty default group as New makes it is no loss: reading brings it back.
  EXPECT_TRUE(names().empty());

  // Moving action 0 out of group 2 empties "Temp". The default file/folder group still holds
  // action 1, so only "Temp" is listed.
  const PluginEdit back = model.Apply(MoveToGroup{model.ActionAt(0).id, kDefaultRegistryGroup});
  EXPECT_EQ(model.CountGroupItems(2), 0);
  EXPECT_EQ(model.CountGroupItems(kDefaultRegistryGroup), 1);
  EXPECT_EQ(names(), std::vector<std::u16string>{u"Temp"});
  model.Apply(back);

  // A text that becomes an action is counted in its group from then on.
  PluginAction fixed = model.ActionAt(2);
  fixed.text = u"HKCU\\Software\\Fixed";
  model.Apply(ReplaceAction{fixed});
  EXPECT_EQ(model.CountGroupItems(kDefaultRegistryGroup), 1);
  model.Apply(RemoveAction{fixed.id});
  EXPECT_EQ(model.CountGroupItems(kDefaultRegistryGroup), 0);
  EXPECT_EQ(model.ListedCount(), 2);

  // Renamed or switched off, an empty default group would come back otherwise.
  model.Apply(ReplaceGroups{{{0, u"Keys", true}, {1, u"File/Folder Actions", false}, {2, u"Temp", true}}});
  EXPECT_EQ(names(), (std::vector<std::u16string>{u"Keys"}));
  model.Apply(RemoveAction{model.ActionAt(1).id});
  EXPECT_EQ(names(), (std::vector<std::u16string>{u"Keys", u"File/Folder Actions"}));
}

TEST(PluginModel, ListOperationsAnswerByGroupIdAndPosition) {
  PluginModel model = Fixture();
  ASSERT_EQ(model.GroupCount(), 3);
  EXPECT_EQ(model.GroupIdAt(2), 2);
  EXPECT_EQ(model.GroupIdAt(3), -1);
  EXPECT_EQ(model.GroupIdAt(-1), -1);
  // Position 0 puts the group first, while the -1 in Fixture appended "Temp" at index 2. The
  // 300-character name is cut to kGroupTitleMax.
  model.AddGroup(4, 0, std::u16string(300, u'n'));
  EXPECT_EQ(model.GroupIdAt(0), 4);
  EXPECT_EQ(model.GroupTitle(4).size(), kGroupTitleMax);
  model.SetGroupChecked(4, false);
  EXPECT_FALSE(model.GroupChecked(4));
  // A taken id renames its group where it stands.
  model.AddGroup(4, -1, u"Again");
  EXPECT_EQ(model.GroupIdAt(0), 4);
  EXPECT_EQ(model.GroupTitle(4), u"Again");
  // An unknown group id gives an empty title and an unchecked group.
  EXPECT_EQ(model.GroupTitle(99), u"");
  EXPECT_FALSE(model.GroupChecked(99));
}

TEST(PluginModel, ACopyKeepsThePlugInButNotTheObservers) {
  PluginModel model = Fixture();
  CountingObserver observer;
  model.AddObserver(&observer);
  // The observer was added to model only, so edits on the copy must leave its event list empty.
  PluginModel copy = model;
  copy.Apply(SetShowGroups{true});
  EXPECT_TRUE(observer.events.empty());
  // Assign hands the plug-in over and tells the observers of the first.
  model.Assign(copy);
  EXPECT_TRUE(model.ShowGroups());
  EXPECT_EQ(Snapshot(model), Snapshot(copy));
  model.RemoveObserver(&observer);
}

}  // namespace
}  // namespace kestrel
