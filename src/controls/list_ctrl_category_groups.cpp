#include "controls/list_ctrl_category_groups.h"

#include <QAbstractItemView>
#include <QHeaderView>
#include <QHelpEvent>
#include <QPainter>
#include <QStyleOptionViewItem>
#include <QStyledItemDelegate>
#include <QToolTip>
#include <algorithm>
#include <utility>
#include <vector>

#include "document/row_texts.h"

namespace kestrel {
namespace {

// Paints a group item over the whole width: the title in bold, the subtitle
// after it in grey, and a rule to the right edge. Rows get the usual look.
// Every item is tall enough for the row icons and the check box, whichever
// item the view measures; a cell whose text is cut shows it whole in a tool
// tip.
class GroupHeaderDelegate : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;

  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    QSize size = QStyledItemDelegate::sizeHint(option, index);
    size.setHeight(std::max(size.height(), CListCtrl_Category_Groups::MinimumRowHeight(option.widget)));
    return size;
  }

  bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                 const QModelIndex& index) override {
    if (event->type() != QEvent::ToolTip || !index.isValid() || index.data(CGroupedListModel::kIsGroupRole).toBool())
      return QStyledItemDelegate::helpEvent(event, view, option, index);
    QStyleOptionViewItem item = option;
    initStyleOption(&item, index);
    const QStyle* style = view->style();
    const QRect text_rect = style->subElementRect(QStyle::SE_ItemViewItemText, &item, view);
    // The style keeps a margin on either side of the text.
    const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view) + 1;
    const QString text = item.text;
    if (text.isEmpty() || item.fontMetrics.horizontalAdvance(text) <= text_rect.width() - 2 * margin) {
      QToolTip::hideText();
      return true;
    }
    QToolTip::showText(event->globalPos(), CListCtrl_Category_Groups::ToolTipFor(text), view->viewport(),
                       view->visualRect(index));
    return true;
  }

  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    const bool off = index.data(CGroupedListModel::kGroupOffRole).toBool();
    if (!index.data(CGroupedListModel::kIsGroupRole).toBool()) {
      QStyleOptionViewItem shown(option);
      // A long path shows its start and its end, where keys differ.
      if (index.column() == kPathColumn) shown.textElideMode = Qt::ElideMiddle;
      // The rows of a group switched off are greyed: the test run leaves them out.
      if (off) shown.state &= ~QStyle::State_Enabled;
      QStyledItemDelegate::paint(painter, shown, index);
      return;
    }
    painter->save();
    const QPalette& palette = option.palette;
    const QRect area = option.rect.adjusted(4, 0, -4, 0);
    QFont bold = option.font;
    bold.setBold(true);
    const QString title = index.data(Qt::DisplayRole).toString();
    QString subtitle = index.data(CGroupedListModel::kSubtitleRole).toString();
    if (off) subtitle += subtitle.isEmpty() ? QStringLiteral("Switched off") : QStringLiteral(", switched off");
    const QFontMetrics bold_metrics(bold);
    const QFontMetrics metrics(option.font);

    QColor title_colour = off ? palette.color(QPalette::Disabled, QPalette::Text) : palette.color(QPalette::Link);
    painter->setFont(bold);
    painter->setPen(title_colour);
    const int title_width = bold_metrics.horizontalAdvance(title);
    QRect title_rect = area;
    title_rect.setWidth(std::min(area.width(), title_width + 2));
    painter->drawText(title_rect, Qt::AlignLeft | Qt::AlignVCenter,
                      title_width + 2 <= area.width() ? title
                                                      : bold_metrics.elidedText(title, Qt::ElideRight, area.width()));
    int x = title_rect.right() + 1;
    if (!subtitle.isEmpty() && x < area.right()) {
      x += metrics.averageCharWidth() * 2;
      QRect sub_rect(x, area.top(), area.right() - x, area.height());
      painter->setFont(option.font);
      painter->setPen(palette.color(QPalette::Disabled, QPalette::Text));
      const QString shown = metrics.elidedText(subtitle, Qt::ElideRight, sub_rect.width());
      painter->drawText(sub_rect, Qt::AlignLeft | Qt::AlignVCenter, shown);
      x += metrics.horizontalAdvance(shown);
    }
    x += metrics.averageCharWidth();
    if (x < area.right()) {
      title_colour.setAlpha(90);
      painter->setPen(title_colour);
      const int y = area.center().y() + 1;
      painter->drawLine(x, y, area.right(), y);
    }
    painter->restore();
  }
};

}  // namespace

CListCtrl_Category_Groups::CListCtrl_Category_Groups(QWidget* parent) : QTreeView(parent), model_(list_) {
  // While items come and go the view moves its selection about (off items
  // that go away, along with items that move); the list keeps its own.
  // Connected before the view connects itself, so these run first.
  connect(&model_, &QAbstractItemModel::rowsAboutToBeInserted, this, [this] { ++model_changing_; });
  connect(&model_, &QAbstractItemModel::rowsInserted, this, [this] { --model_changing_; });
  connect(&model_, &QAbstractItemModel::rowsAboutToBeRemoved, this, [this] { ++model_changing_; });
  connect(&model_, &QAbstractItemModel::rowsRemoved, this, [this] { --model_changing_; });
  connect(&model_, &QAbstractItemModel::modelAboutToBeReset, this, [this] { ++model_changing_; });
  connect(&model_, &QAbstractItemModel::modelReset, this, [this] { --model_changing_; });
  setModel(&model_);
  setItemDelegate(new GroupHeaderDelegate(this));
  setUniformRowHeights(true);  // keeps large lists fast
  setIconSize(QSize(kIconSize, kIconSize));
  setRootIsDecorated(false);
  setItemsExpandable(false);
  setExpandsOnDoubleClick(false);
  setIndentation(0);
  setSelectionMode(QAbstractItemView::SingleSelection);
  setSelectionBehavior(QAbstractItemView::SelectRows);
  setAllColumnsShowFocus(true);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  // Context menu requests are swallowed: no menu, and the parent hears nothing.
  setContextMenuPolicy(Qt::PreventContextMenu);
  header()->setSectionsClickable(false);
  header()->setSectionsMovable(false);
  setColumnWidth(0, 350);
  setColumnWidth(1, 180);
  setColumnWidth(2, 100);

  list_.AddObserver(this);
  connect(&model_, &QAbstractItemModel::rowsInserted, this, [this](const QModelIndex& parent, int first, int last) {
    if (!parent.isValid()) ExpandGroups(first, last);
  });
  connect(selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] { TakeViewSelection(); });
  ExpandGroups(0, model_.rowCount() - 1);
}

int CListCtrl_Category_Groups::MinimumRowHeight(const QWidget* widget) {
  const QStyle* style = widget ? widget->style() : nullptr;
  const int check = style ? style->pixelMetric(QStyle::PM_IndicatorHeight, nullptr, widget) : kIconSize;
  const int text = widget ? widget->fontMetrics().height() : kIconSize;
  // Two pixels above and below whatever is tallest.
  return std::max({kIconSize, check, text}) + 4;
}

void CListCtrl_Category_Groups::SizeColumnToLongestTexts(int column) {
  // The rows whose text is longest in characters; a few of them, since the
  // widest in pixels may be a little shorter.
  constexpr size_t kMeasured = 16;
  std::vector<std::pair<size_t, int>> longest;  // (length, row), shortest first
  for (int row = 0; row < list_.RowCount(); ++row) {
    const size_t length = list_.Row(row).texts[size_t(column)].size();
    if (longest.size() == kMeasured && length <= longest.front().first) continue;
    if (longest.size() == kMeasured) longest.erase(longest.begin());
    longest.insert(std::upper_bound(longest.begin(), longest.end(), std::pair{length, row}), {length, row});
  }
  QStyleOptionViewItem option;
  initViewItemOption(&option);
  const int tree_column = treePosition() < 0 ? header()->logicalIndex(0) : treePosition();
  int width = header()->isHidden() ? 0 : header()->sectionSizeHint(column);
  for (const auto& [length, row] : longest) {
    const QModelIndex index = model_.IndexOfRow(row).siblingAtColumn(column);
    if (!index.isValid() || isRowHidden(index.row(), index.parent())) continue;
    int hint = itemDelegateForIndex(index)->sizeHint(option, index).width();
    if (column == tree_column) {
      int depth = rootIsDecorated() ? 1 : 0;
      for (QModelIndex parent = index.parent(); parent.isValid(); parent = parent.parent()) ++depth;
      hint += depth * indentation();
    }
    width = std::max(width, hint);
  }
  header()->resizeSection(column, width);
}

QString CListCtrl_Category_Groups::ToolTipFor(const QString& text) {
  // Lines of a width a screen holds; the text itself is shown as it is, never
  // read as markup.
  constexpr qsizetype kLine = 100;
  QStringList lines;
  for (qsizetype from = 0; from < text.size();) {
    qsizetype length = std::min(kLine, text.size() - from);
    if (from + length < text.size() && text[from + length - 1].isHighSurrogate()) --length;  // pairs stay whole
    lines << text.mid(from, length).toHtmlEscaped();
    from += length;
  }
  return QStringLiteral("<p style=\"white-space:pre\">") + lines.join(QStringLiteral("<br>")) +
         QStringLiteral("</p>");
}

CListCtrl_Category_Groups::~CListCtrl_Category_Groups() {
  list_.RemoveObserver(this);
  setModel(nullptr);
}

void CListCtrl_Category_Groups::ExpandGroups(int first, int last) {
  for (int position = first; position <= last; ++position)
    if (model_.IsGroup(model_.index(position, 0))) setFirstColumnSpanned(position, {}, true);
  if (first == 0 && last == model_.rowCount() - 1) {
    // All at once: one layout. Expanding a million groups one by one lays out
    // the rows after each group again, which takes hours.
    expandAll();
    return;
  }
  for (int position = first; position <= last; ++position) {
    const QModelIndex group = model_.index(position, 0);
    if (model_.IsGroup(group)) expand(group);
  }
}

// The view's selection becomes the list's.
void CListCtrl_Category_Groups::TakeViewSelection() {
  if (syncing_ || model_changing_ > 0) return;
  const QModelIndexList rows = selectionModel()->selectedRows();
  const int row = rows.isEmpty() ? -1 : model_.RowOf(rows.first());
  syncing_ = true;
  list_.SelectRow(row);
  syncing_ = false;
}

// The list's selection becomes the view's.
void CListCtrl_Category_Groups::ShowSelection() {
  if (syncing_) return;
  syncing_ = true;
  const QModelIndex index = model_.IndexOfRow(list_.SelectedRow());
  if (index.isValid()) {
    selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
  } else {
    selectionModel()->clearSelection();
  }
  syncing_ = false;
}

void CListCtrl_Category_Groups::SelectionChanged(int, int) { ShowSelection(); }

// After changes that move or drop items of the view, the view shows the
// list's selection again (it would otherwise pick a neighbour of its own).
void CListCtrl_Category_Groups::RowChanged(int, unsigned fields, int) {
  if (fields & kRowGroup) ShowSelection();
}

void CListCtrl_Category_Groups::GroupRemoved(int, int) { ShowSelection(); }

// A group that comes back shows its rows again, the selected one among them.
void CListCtrl_Category_Groups::GroupInserted(int) { ShowSelection(); }

void CListCtrl_Category_Groups::RowRemoved(int, const ListRow&) { ShowSelection(); }

void CListCtrl_Category_Groups::Reset() {
  ExpandGroups(0, model_.rowCount() - 1);
  ShowSelection();
}

}  // namespace kestrel
