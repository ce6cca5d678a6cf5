#pragma once
// The rows of a log comparison for a list view: each heading with changes (in
// bold), then its entries with their marks ("+ ", "- ", or two blanks for one
// in both runs) in the colours of added and removed entries. Only the rows on
// screen are ever made into text, so a comparison of a million entries shows
// at once.

#include <QAbstractListModel>
#include <QColor>
#include <QFont>
#include <vector>

#include "testrun/log_compare.h"

namespace kestrel {

class CompareRowsModel : public QAbstractListModel {
  Q_OBJECT

 public:
  using QAbstractListModel::QAbstractListModel;

  // `comparison` must outlive its use here, until the next Show.
  void Show(const LogComparison* comparison, bool changes_only, QColor added, QColor removed, QFont heading_font);

  int rowCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;

 private:
  struct Row {
    const HeadingChanges* heading;
    const ChangeRow* entry;  // null: the heading's own row
  };
  std::vector<Row> rows_;
  QColor added_, removed_;
  QFont heading_font_;
};

}  // namespace kestrel
