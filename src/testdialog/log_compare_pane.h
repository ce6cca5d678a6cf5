#pragma once
// The test dialog's comparison of its run with an earlier one: "Compare
// with..." picks a saved log, "Compare with Previous Run" takes the last run of
// the same plug-in since the editor started. The view lists, under each
// action's heading, the entries the run adds ("+ ", in blue) and no longer
// finds ("- ", in vermilion; two colours told apart with any colour vision,
// and the marks say it without colour), all entries or only the changes, and
// below it the totals of both runs with their differences. Every row's text,
// and so what a screen reader reads, begins with its mark.

#include <QByteArray>
#include <QString>
#include <QWidget>
#include <array>
#include <functional>
#include <optional>

#include "testrun/log_compare.h"

class QComboBox;
class QLabel;
class QListView;
class QPushButton;

namespace kestrel {

class CompareRowsModel;
class MessageSink;
class PathChoosers;

class CLogComparePane : public QWidget {
  Q_OBJECT

 public:
  // `run_log` gives this run's log as Save Log writes it; `folder` is where
  // the chooser opens. A log that cannot be read or compared is told to
  // `messages`.
  CLogComparePane(QWidget* parent, PathChoosers& choosers, MessageSink& messages, std::function<QString()> run_log,
                  QString folder);

  // The last run of the same plug-in, offered once this run is complete.
  void SetPreviousRunLog(std::optional<QString> log);
  // Comparing needs a complete run.
  void SetRunComplete(bool complete);

  // Asks for a saved log and compares with it; true when compared.
  bool CompareWithFile();
  bool CompareWithPreviousRun();
  // Compares this run with `earlier` (UTF-8 log text) named `name`.
  bool CompareWith(QByteArray earlier, const QString& name);

  enum class Filter { kAll = 0, kChangesOnly = 1 };
  void SetFilter(Filter filter);

  QPushButton* CompareButton() const { return compare_button_; }
  QPushButton* PreviousRunButton() const { return previous_button_; }
  QComboBox* FilterBox() const { return filter_; }
  QListView* ChangesView() const { return changes_; }
  QLabel* SummaryLabel() const { return summary_; }
  QLabel* TotalsLabel() const { return totals_; }

  // The colours of added and removed entries.
  static const QColor& AddedColor();
  static const QColor& RemovedColor();

 private:
  void Fill();
  std::array<QWidget*, 4> ResultWidgets() const;

  PathChoosers& choosers_;
  MessageSink& messages_;
  std::function<QString()> run_log_;
  QString folder_;
  std::optional<QString> previous_log_;
  bool run_complete_ = false;

  // The texts the comparison's views point into.
  QByteArray earlier_text_, later_text_;
  std::optional<LogComparison> comparison_;

  QPushButton* compare_button_ = nullptr;
  QPushButton* previous_button_ = nullptr;
  QComboBox* filter_ = nullptr;
  QLabel* filter_label_ = nullptr;
  QLabel* summary_ = nullptr;
  QListView* changes_ = nullptr;
  CompareRowsModel* rows_ = nullptr;
  QLabel* totals_ = nullptr;
};

}  // namespace kestrel
