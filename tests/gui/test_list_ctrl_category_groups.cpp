// The grouped list control: what its view shows of the list, and that the
// model it gives Qt stays consistent through every kind of change.

#include <QAbstractItemModelTester>
#include <QHeaderView>
#include <QRandomGenerator>
#include <QTextDocumentFragment>
#include <QToolTip>
#include <QtTest>

#include "controls/action_images.h"
#include "controls/list_ctrl_category_groups.h"
#include "platform/text.h"

namespace kestrel {

namespace {

// Builds one list row with the given item data and group. The image follows group parity: group 0
// gets image 1 and group 1 gets image 0. The three texts fill the Path, Action and Pattern
// columns, with the path defaulting to "p".
ListRow MakeRow(int data, int group_id, const char* path = "p") {
  ListRow row;
  row.item_data = data;
  row.group_id = group_id;
  row.image = group_id % 2 == 0 ? 1 : 0;
  row.texts = {U(path), U("Delete Value"), U("x")};
  return row;
}

// Reads one role of a model index as a string. An invalid variant, such as a role the model leaves
// empty, comes back as an empty string.
QString Text(const QAbstractItemModel& model, const QModelIndex& index, int role = Qt::DisplayRole) {
  return model.data(index, role).toString();
}

// What the view shows, group by group: "Title:data,data,..."
QStringList Shown(const CGroupedListModel& model) {
  // Walks the model as a two-level tree: top-level indexes are groups and their children are rows.
  // RowOf maps each child back to its list row, so the output follows the model's order, not the
  // list's.
  QStringList out;
  for (int g = 0; g < model.rowCount(); ++g) {
    const QModelIndex group = model.index(g, 0);
    QString line = Text(model, group) + ":";
    for (int r = 0; r < model.rowCount(group); ++r)
      line += QString::number(model.List().GetItemData(model.RowOf(model.index(r, 0, group)))) + ",";
    out << line;
  }
  return out;
}

// The view's structure recomputed from the list.
QStringList Expected(const CGroupedList& list) {
  QStringList out;
  // Rebuilds the same picture from the list alone: the shown groups in GroupAt order, each with
  // the rows whose group_id matches, in list order. Rows whose group is not shown appear nowhere,
  // so comparing this with Shown checks that the model hides them too.
  for (int g = 0; g < list.ShownGroupCount(); ++g) {
    const ListGroup& group = list.GroupAt(g);
    QString line = QString::fromStdU16String(group.title) + ":";
    for (int r = 0; r < list.RowCount(); ++r)
      if (list.Row(r).group_id == group.group_id) line += QString::number(list.Row(r).item_data) + ",";
    out << line;
  }
  return out;
}

}  // namespace

// Each slot builds its own control, so no state carries from one test to the next.
class TestListCtrlCategoryGroups : public QObject {
  Q_OBJECT

 private slots:
  void showsGroupsWithTheirRowsAndColumns() {
    // The second argument of AddGroup is the group's position among the groups; the first is the
    // id that rows refer to.
    CListCtrl_Category_Groups control;
    CGroupedList& list = control.List();
    list.EnableGroupView(true);
    control.AddGroup(0, 0, u"Registry Actions");
    control.AddGroup(1, 1, u"File/Folder Actions");
    list.AppendRow(MakeRow(0, 1, "C:\\Temp"));
    list.AppendRow(MakeRow(1, 0, "HKEY_CURRENT_USER\\Software\\Test,Foo"));
    list.AppendRow(MakeRow(2, 1));
    QVERIFY(control.SetSubtitle(0, u"Actions: 1"));

    const CGroupedListModel& model = control.Model();
    // Rows 0 and 2 both sit in group 1 and keep their list order under it; row 1 is the only row
    // of group 0.
    QCOMPARE(Shown(model), QStringList({"Registry Actions:1,", "File/Folder Actions:0,2,"}));
    const QModelIndex group = model.index(0, 0);
    QCOMPARE(Text(model, group, CGroupedListModel::kSubtitleRole), QString("Actions: 1"));
    // Group headers can't be selected, while rows below are selectable and checkable, so selection
    // only ever lands on real rows.
    QVERIFY(!(model.flags(group) & Qt::ItemIsSelectable));
    const QModelIndex row = model.index(0, 0, group);
    QCOMPARE(Text(model, row), QString("HKEY_CURRENT_USER\\Software\\Test,Foo"));
    QCOMPARE(Text(model, row.siblingAtColumn(1)), QString("Delete Value"));
    // A new row starts unchecked, and its image becomes a non-null icon.
    QCOMPARE(model.data(row, Qt::CheckStateRole).toInt(), int(Qt::Unchecked));
    QVERIFY(!model.data(row, Qt::DecorationRole).value<QIcon>().isNull());
    QCOMPARE(model.flags(row) & (Qt::ItemIsSelectable | Qt::ItemIsUserCheckable),
             Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
    // The three column headers are fixed as Path, Action and Pattern, whatever the rows hold.
    for (int c = 0; c < 3; ++c)
      QCOMPARE(model.headerData(c, Qt::Horizontal).toString(), QStringList({"Path", "Action", "Pattern"})[c]);

    // The view's own setup: no context menu, one whole row selected at a time, and groups expanded
    // from the start.
    QCOMPARE(control.contextMenuPolicy(), Qt::PreventContextMenu);
    QCOMPARE(control.selectionMode(), QAbstractItemView::SingleSelection);
    QCOMPARE(control.selectionBehavior(), QAbstractItemView::SelectRows);
    QVERIFY(control.isExpanded(group));
  }

  void checkBoxesAndSelectionFollowTheList() {
    CListCtrl_Category_Groups control;
    CGroupedList& list = control.List();
    list.EnableGroupView(true);
    control.AddGroup(0, 0, u"Registry Actions");
    // Group ids need not match positions: id 2 sits at position 1.
    control.AddGroup(2, 1, u"Mine");
    for (int i = 0; i < 3; ++i) list.AppendRow(MakeRow(i, 0));
    CGroupedListModel& model = control.Model();

    // Ticking in the view ticks the row; ticking the row shows in the view.
    QVERIFY(model.setData(model.IndexOfRow(1), Qt::Checked, Qt::CheckStateRole));
    QVERIFY(list.IsRowChecked(1));
    list.SetRowChecked(2, true);
    QCOMPARE(model.data(model.IndexOfRow(2), Qt::CheckStateRole).toInt(), int(Qt::Checked));

    // Selecting in the view with the Rows flag sets the list's selected row; the next step checks
    // the other direction.
    control.selectionModel()->select(model.IndexOfRow(2),
                                     QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    QCOMPARE(list.SelectedRow(), 2);
    list.SelectRow(0);
    QCOMPARE(control.selectionModel()->selectedRows(), QModelIndexList({model.IndexOfRow(0)}));
    // Moving the selected row to another group keeps it selected.
    list.SetItemGroup(0, 2);
    QCOMPARE(list.SelectedRow(), 0);
    QCOMPARE(control.selectionModel()->selectedRows(), QModelIndexList({model.IndexOfRow(0)}));
    // After the move, rows 1 and 2 stay under Registry Actions and row 0 shows under Mine, still
    // at list index 0.
    QCOMPARE(Shown(model), QStringList({"Registry Actions:1,2,", "Mine:0,"}));
    // Deleting the selected row leaves no selection in either the list or the view.
    list.DeleteRow(0);
    QCOMPARE(list.SelectedCount(), 0);
    QVERIFY(control.selectionModel()->selectedRows().isEmpty());
  }

  void longTextsAreShownCutAndKeptWhole() {
    // kMaxShownChars is the most characters a cell shows: fits is exactly that long and shows
    // whole; over is one longer and is cut.
    constexpr int most = CGroupedListModel::kMaxShownChars;
    const std::u16string fits(most, u'a'), over(most + 1, u'b');
    // A surrogate pair across the cut goes whole, to the cut-off part.
    const std::u16string pair = std::u16string(most - 1, u'c') + u"\U0001F600" + u"d";
    CListCtrl_Category_Groups control;
    CGroupedList& list = control.List();
    list.EnableGroupView(true);
    control.AddGroup(0, 0, u"Registry Actions");
    for (const std::u16string* text : {&fits, &over, &pair}) {
      ListRow row = MakeRow(list.RowCount(), 0);
      row.texts[2] = *text;
      list.AppendRow(row);
    }
    const CGroupedListModel& model = control.Model();
    const auto shown = [&](int row) { return Text(model, model.IndexOfRow(row).siblingAtColumn(2)); };
    QCOMPARE(shown(0), QString(most, u'a'));
    // A cut text shows the first kMaxShownChars units followed by one ellipsis, U+2026.
    QCOMPARE(shown(1), QString(most, u'b') + QChar(0x2026));
    // The pair starts at unit most-1 and would straddle the cut, so both of its units are dropped
    // and the ellipsis follows the last 'c'; the trailing 'd' is gone too.
    QCOMPARE(shown(2), QString(most - 1, u'c') + QChar(0x2026));
    // Only the display is cut; the list still holds the full text.
    QCOMPARE(list.Row(1).texts[2], over);
    control.resizeColumnToContents(2);  // sizes by the shown text: at once
    // The bound is loose on purpose, since the exact width depends on the style and font.
    QVERIFY(control.columnWidth(2) < 100000);
  }

  // A group switched off says so in its header and greys its rows; its
  // state is read out with its title.
  void switchedOffGroupLooksSwitchedOff() {
    CListCtrl_Category_Groups control;
    CGroupedList& list = control.List();
    list.EnableGroupView(true);
    control.AddGroup(0, 0, u"Registry Actions");
    control.AddGroup(2, 1, u"Old Keys");
    // Checking group 2 off is what marks it switched off; group 0 stays on.
    list.SetGroupChecked(0, true);
    list.SetGroupChecked(2, false);
    list.AppendRow(MakeRow(0, 0));
    list.AppendRow(MakeRow(1, 2));
    QVERIFY(control.SetSubtitle(2, u"Actions: 1"));
    const CGroupedListModel& model = control.Model();
    const QModelIndex on = model.index(0, 0), off = model.index(1, 0);
    // kGroupOffRole is true on the switched-off group's header and on each of its rows, and false
    // for the group that is on and its rows.
    QVERIFY(!model.data(on, CGroupedListModel::kGroupOffRole).toBool());
    QVERIFY(model.data(off, CGroupedListModel::kGroupOffRole).toBool());
    QVERIFY(!model.data(model.IndexOfRow(0), CGroupedListModel::kGroupOffRole).toBool());
    QVERIFY(model.data(model.IndexOfRow(1), CGroupedListModel::kGroupOffRole).toBool());
    // The accessible text joins title, subtitle and "switched off" with ", ". A group that is on
    // and has no subtitle reads as its title alone.
    QCOMPARE(Text(model, off, Qt::AccessibleTextRole), QString("Old Keys, Actions: 1, switched off"));
    QCOMPARE(Text(model, on, Qt::AccessibleTextRole), QString("Registry Actions"));

    // Painted: the rows of the group switched off differ from the same row
    // in a group that is on.
    control.setFocusPolicy(Qt::NoFocus);
    control.resize(600, 300);
    control.show();
    QVERIFY(QTest::qWaitForWindowExposed(&control));
    // With no focus frame and no selection, the two cells differ only in their group's on/off
    // state. Column 1 holds "Delete Value" in both rows, so any pixel difference comes from the
    // group state.
    control.selectionModel()->clear();
    const auto cell = [&](const QModelIndex& index) {
      return control.viewport()->grab(control.visualRect(index)).toImage();
    };
    QVERIFY(cell(model.IndexOfRow(0).siblingAtColumn(1)) != cell(model.IndexOfRow(1).siblingAtColumn(1)));
  }

  // Two long keys that differ at the end look different in a narrow Path
  // column: the middle is cut, not the end; the model keeps the end too.
  void pathColumnShowsTheEnd() {
    CListCtrl_Category_Groups control;
    CGroupedList& list = control.List();
    list.EnableGroupView(true);
    control.AddGroup(0, 0, u"Registry Actions");
    // Both paths share this long stem and differ only in the last word. In a 160-pixel column both
    // must be cut, and only a middle cut keeps their ends apart.
    const std::string stem = "HKEY_CURRENT_USER\\Software\\Example Company\\Example Editor\\Settings\\Recent\\";
    list.AppendRow(MakeRow(0, 0, (stem + "Alpha").c_str()));
    list.AppendRow(MakeRow(1, 0, (stem + "Omega").c_str()));
    control.setColumnWidth(0, 160);
    control.setFocusPolicy(Qt::NoFocus);
    control.resize(600, 300);
    control.show();
    QVERIFY(QTest::qWaitForWindowExposed(&control));
    control.selectionModel()->clear();
    const CGroupedListModel& model = control.Model();
    const auto cell = [&](int row) { return control.viewport()->grab(control.visualRect(model.IndexOfRow(row))).toImage(); };
    QVERIFY(cell(0) != cell(1));

    // The stem, kMaxShownChars 'k's and "\End" together exceed the cap, so the model itself cuts
    // this path text.
    const std::u16string longer = U(stem) + std::u16string(CGroupedListModel::kMaxShownChars, u'k') + u"\\End";
    ListRow row = MakeRow(2, 0);
    row.texts[0] = longer;
    list.AppendRow(row);
    const QString shown = Text(model, model.IndexOfRow(2));
    QVERIFY(shown.endsWith(QStringLiteral("\\End")));
    QVERIFY(shown.startsWith(QStringLiteral("HKEY_CURRENT_USER")));
    // The shown length is kMaxShownChars + 1, the same as the end-cut Pattern text above, which
    // carries one ellipsis after the cap.
    QCOMPARE(shown.size(), CGroupedListModel::kMaxShownChars + 1);
  }

  // Run at scale factors 1 and 2 (ctest runs this file twice): whichever item
  // the view measures (a group header comes first), every row holds its
  // 16-pixel icon and check box whole, and the icon has pixels for the scale.
  void rowsHoldTheirIcons() {
    CListCtrl_Category_Groups control;
    CGroupedList& list = control.List();
    list.EnableGroupView(true);
    control.AddGroup(0, 0, u"Registry Actions");
    control.AddGroup(1, 1, u"File/Folder Actions");
    list.AppendRow(MakeRow(0, 0));
    list.AppendRow(MakeRow(1, 1));
    control.setFocusPolicy(Qt::NoFocus);
    control.resize(600, 300);
    control.show();
    QVERIFY(QTest::qWaitForWindowExposed(&control));
    control.selectionModel()->clear();
    // The checks below assume this 16-pixel icon size.
    QCOMPARE(control.iconSize(), QSize(16, 16));
    const CGroupedListModel& model = control.Model();
    // For each row, builds a style option the way an item delegate would, with icon, check box and
    // text. It then asks the style where the icon and check box go; both must fit inside the row's
    // visual rect.
    for (int row = 0; row < 2; ++row) {
      const QModelIndex index = model.IndexOfRow(row);
      QStyleOptionViewItem option;
      option.initFrom(control.viewport());
      option.rect = control.visualRect(index);
      option.features = QStyleOptionViewItem::HasDecoration | QStyleOptionViewItem::HasCheckIndicator |
                        QStyleOptionViewItem::HasDisplay;
      option.decorationSize = control.iconSize();
      option.icon = model.data(index, Qt::DecorationRole).value<QIcon>();
      option.text = Text(model, index);
      const QRect icon = control.style()->subElementRect(QStyle::SE_ItemViewItemDecoration, &option, &control);
      const QRect check = control.style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, &control);
      // On failure, the message reports the row's height, which is what usually causes the
      // clipping.
      QVERIFY2(option.rect.contains(icon), qPrintable(QString("row %1 is %2 high").arg(row).arg(option.rect.height())));
      QVERIFY(option.rect.contains(check));
      // 16 + 2 is the icon height plus at least one pixel above and below.
      QVERIFY(option.rect.height() >= 16 + 2);
    }
    const qreal scale = control.devicePixelRatioF();
    // At scale 2, ActionIcon must give a 32 by 32 pixmap, not a 16 by 16 one stretched up.
    const QPixmap pixmap = ActionIcon(kRegistryImage).pixmap(QSize(16, 16), scale);
    QCOMPARE(pixmap.size(), QSize(16, 16) * scale);
  }

  // A cell whose text is cut shows the whole text in a tool tip; a cell that
  // shows all of its text has none.
  void cutCellsShowTheirTextInAToolTip() {
    CListCtrl_Category_Groups control;
    CGroupedList& list = control.List();
    list.EnableGroupView(true);
    control.AddGroup(0, 0, u"Registry Actions");
    // The text is long enough to be cut in a 500-pixel-wide view. It contains "<b>" so that a tip
    // read as rich text would visibly lose it.
    const QString whole = "HKEY_CURRENT_USER\\Software\\" + QString(250, u'k') + "<b>\\end";
    ListRow cut = MakeRow(0, 0);
    cut.texts[0] = whole.toStdU16String();
    list.AppendRow(cut);
    list.AppendRow(MakeRow(1, 0, "short"));
    control.resize(500, 300);
    control.show();
    QVERIFY(QTest::qWaitForWindowExposed(&control));

    // Sends a tool-tip help event at the cell's centre, with both viewport and global positions,
    // as a pointer resting there would.
    const auto ask_at = [&](int row) {
      const QRect cell = control.visualRect(control.Model().IndexOfRow(row));
      QHelpEvent event(QEvent::ToolTip, cell.center(), control.viewport()->mapToGlobal(cell.center()));
      QCoreApplication::sendEvent(control.viewport(), &event);
    };
    ask_at(0);
    QVERIFY(QToolTip::isVisible());
    const QString tip = QToolTip::text();
    QVERIFY(!tip.isEmpty());
    // Shown as text (the "<b>" too), broken into lines a screen holds.
    const QString shown = QTextDocumentFragment::fromHtml(tip).toPlainText();
    // Removing the inserted line breaks must give back the exact whole text, so breaking may add
    // newlines but never drop characters.
    QCOMPARE(QString(shown).remove(u'\n'), whole);
    QVERIFY(shown.split(u'\n').size() > 1);
    ask_at(1);
    // QTRY_VERIFY polls, because a tool tip can take a moment to hide.
    QTRY_VERIFY(!QToolTip::isVisible());
  }

  void rowsOfMissingGroupsAreHiddenUntilTheGroupComes() {
    CListCtrl_Category_Groups control;
    CGroupedList& list = control.List();
    list.EnableGroupView(true);
    control.AddGroup(0, 0, u"Registry Actions");
    // Group 4 doesn't exist yet, so row 0 is kept in the list but has no index in the model.
    list.AppendRow(MakeRow(0, 4));
    list.AppendRow(MakeRow(1, 0));
    const CGroupedListModel& model = control.Model();
    QCOMPARE(Shown(model), QStringList({"Registry Actions:1,"}));
    QVERIFY(!model.IndexOfRow(0).isValid());
    // Position 0 puts Four ahead of Registry Actions, and its waiting row appears under it.
    control.AddGroup(4, 0, u"Four");
    QCOMPARE(Shown(model), QStringList({"Four:0,", "Registry Actions:1,"}));
    // Removing all groups keeps the rows in the list, but grouped view then has no top-level
    // items.
    list.RemoveAllGroups();
    QCOMPARE(model.rowCount(), 0);
    // Without group view every row is shown, in row order.
    list.EnableGroupView(false);
    QCOMPARE(model.rowCount(), 2);
    // In flat mode, top-level model row 1 maps straight to list row 1.
    QCOMPARE(model.RowOf(model.index(1, 0)), 1);
  }

  // Random changes of every kind: Qt's model checker watches the signals and
  // the shown structure is compared with the list after each step.
  void staysConsistentThroughRandomChanges() {
    CListCtrl_Category_Groups control;
    // Shown, so the view lays out and paints between changes rather than only holding a model.
    control.show();
    CGroupedList& list = control.List();
    // In QtTest mode, any inconsistent signal or index from the model fails this test at once.
    QAbstractItemModelTester tester(&control.Model(), QAbstractItemModelTester::FailureReportingMode::QtTest);
    // A fixed seed makes every run replay the same 1500 steps.
    QRandomGenerator random(7);
    int next_data = 0;
    for (int step = 0; step < 1500; ++step) {
      // Group ids range from 0 to 5.
      const int group = int(random.bounded(6));
      const int rows = list.RowCount();
      switch (random.bounded(12)) {
        // Positions and row indexes are drawn from -1 up to past the end, since bounded's upper
        // limit is exclusive. This also exercises how out-of-range arguments are handled.
        case 0: list.AddGroup(group, int(random.bounded(-1, 4)), u"G" + FormatDecimal(group)); break;
        case 1: list.RemoveGroup(group); break;
        case 2: list.InsertRow(int(random.bounded(-1, rows + 2)), MakeRow(next_data++, group)); break;
        case 3: list.AppendRow(MakeRow(next_data++, group)); break;
        case 4: list.DeleteRow(int(random.bounded(-1, rows + 1))); break;
        case 5: list.SetItemGroup(int(random.bounded(-1, rows + 1)), group); break;
        case 6: list.SetRowChecked(int(random.bounded(-1, rows + 1)), random.bounded(2) == 1); break;
        case 7: list.SelectRow(int(random.bounded(-1, rows + 1))); break;
        case 8: list.SetSubtitle(group, u"Actions: " + FormatDecimal(step)); break;
        case 9:
          // Wiping all groups or all rows happens rarely, about one time in 30 each. Otherwise a
          // row's text changes, and the index may be one past the last row.
          if (random.bounded(30) == 0) list.RemoveAllGroups();
          else if (random.bounded(30) == 0) list.DeleteAllRows();
          else list.SetRowText(int(random.bounded(rows + 1)), 0, u"t" + FormatDecimal(step));
          break;
        // Group view stays on seven times in eight, so most steps check the grouped structure.
        case 10: list.EnableGroupView(random.bounded(8) != 0); break;
        case 11: {
          // Many changes told as one reset; the view may paint meanwhile (a
          // message box of the reader) and finds no item, not a stale one.
          CGroupedList::Batch batch(list);
          for (int i = 0; i < 20; ++i) {
            const int id = int(random.bounded(6));
            if (random.bounded(3) == 0) list.AddGroup(id, list.GroupCount(), u"B" + FormatDecimal(id));
            else if (random.bounded(4) == 0) list.DeleteRow(int(random.bounded(list.RowCount() + 1)));
            else list.AppendRow(MakeRow(next_data++, id));
          }
          // While the batch is open the model reports no top-level rows, even after appends,
          // because the reset is still running. Batch's destructor at the end of the block
          // finishes it.
          QCOMPARE(control.Model().rowCount(), 0);
          // Paints right away, in the middle of the batch, so the view meets the emptied model.
          control.repaint();
          break;
        }
      }
      if (list.IsGroupViewEnabled()) {
        // After every step, the shown groups and rows must match the list exactly. Each group must
        // also be expanded and span all columns.
        QCOMPARE(Shown(control.Model()), Expected(list));
        for (int g = 0; g < control.Model().rowCount(); ++g) {
          QVERIFY(control.isExpanded(control.Model().index(g, 0)));
          QVERIFY(control.isFirstColumnSpanned(g, {}));
        }
      } else {
        // Without group view, there is one top-level item per list row.
        QCOMPARE(control.Model().rowCount(), list.RowCount());
      }
      // The selected row may be -1 or sit in a missing group, giving an invalid index. The view
      // must then select nothing; otherwise it must select exactly that one row.
      const QModelIndex selected = control.Model().IndexOfRow(list.SelectedRow());
      QCOMPARE(control.selectionModel()->selectedRows(),
               selected.isValid() ? QModelIndexList({selected}) : QModelIndexList());
      // Every 100 steps, queued events run so that deferred work in the view is also checked.
      if (step % 100 == 0) QCoreApplication::processEvents();
    }
  }
};

}  // namespace kestrel

// QTEST_MAIN creates the application and runs the slots. The .moc include supplies the meta-object
// code for the Q_OBJECT class defined in this file.
QTEST_MAIN(kestrel::TestListCtrlCategoryGroups)
#include "test_list_ctrl_category_groups.moc"
