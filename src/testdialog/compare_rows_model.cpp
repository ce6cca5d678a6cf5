/*
 * Turns a LogComparison into a flat list of rows for a Qt list view. Each row is a pair of
 * pointers into the comparison: a heading with no entry, or an entry under its heading. Show
 * rebuilds that list inside a model reset, and data turns a row into text, font, colour or an
 * accessible description only when the view asks for it.
 */
#include "testdialog/compare_rows_model.h"

#include <utility>

namespace kestrel {

namespace {
// The size is passed along, so the text need not end in a terminator.
QString FromView(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }
}  // namespace

void CompareRowsModel::Show(const LogComparison* comparison, bool changes_only, QColor added, QColor removed,
                            QFont heading_font) {
  // The reset brackets the whole rebuild, so the view asks for no row while rows_ still points
  // into the comparison being replaced.
  beginResetModel();
  rows_.clear();
  added_ = std::move(added);
  removed_ = std::move(removed);
  heading_font_ = std::move(heading_font);
  if (comparison) {
    for (const HeadingChanges& heading : comparison->headings) {
      // With changes_only, a heading with nothing added or removed is left out along with all its
      // rows. A heading with an empty name gets no row of its own, but its entries still show.
      if (changes_only && heading.added == 0 && heading.removed == 0) continue;
      if (!heading.heading.empty()) rows_.push_back({&heading, nullptr});
      for (const ChangeRow& row : heading.rows)
        if (!changes_only || row.mark != ChangeMark::kSame) rows_.push_back({&heading, &row});
    }
  }
  endResetModel();
}

int CompareRowsModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

QVariant CompareRowsModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= static_cast<int>(rows_.size())) return {};
  const Row& row = rows_[static_cast<size_t>(index.row())];
  switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
      if (!row.entry) return FromView(row.heading->heading);
      // The mark's enum value, taken as a character, leads the text, followed by a blank.
      return QChar(static_cast<char>(row.entry->mark)) + QLatin1Char(' ') + FromView(row.entry->text);
    case Qt::FontRole: return row.entry ? QVariant() : QVariant(heading_font_);
    case Qt::ForegroundRole:
      if (row.entry && row.entry->mark == ChangeMark::kAdded) return added_;
      if (row.entry && row.entry->mark == ChangeMark::kRemoved) return removed_;
      return {};
    case Qt::AccessibleDescriptionRole:
      if (row.entry && row.entry->mark == ChangeMark::kAdded) return tr("added");
      if (row.entry && row.entry->mark == ChangeMark::kRemoved) return tr("removed");
      return {};
    default: return {};
  }
}

}  // namespace kestrel
