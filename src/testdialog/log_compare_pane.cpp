/*
 * A pane that compares the finished run's log with an earlier one (a file the user picks, or the
 * previous run) and lists the differences. Both buttons stay disabled until SetRunComplete reports
 * a complete run. CompareWithFile and CompareWithPreviousRun each hand the earlier text to
 * CompareWith, which parses both logs, builds the comparison, keeps the text it points into, fills
 * the summary and totals, and shows the result widgets. Fill passes the comparison to the row
 * model with the current filter, and it runs again whenever the filter changes.
 */
#include "testdialog/log_compare_pane.h"

#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QVBoxLayout>
#include <utility>

#include "controls/path_choosers.h"
#include "platform/message_sink.h"
#include "testdialog/compare_rows_model.h"

namespace kestrel {

namespace {

// A log larger than this is not read into the window.
constexpr qint64 kMaxLogBytes = qint64{1} << 30;

}  // namespace

// Blue and vermilion of the Okabe-Ito palette: distinct for every kind of
// colour vision, and dark enough to read on a light background.
const QColor& CLogComparePane::AddedColor() {
  static const QColor color(0x00, 0x72, 0xB2);
  return color;
}
const QColor& CLogComparePane::RemovedColor() {
  static const QColor color(0xD5, 0x5E, 0x00);
  return color;
}

CLogComparePane::CLogComparePane(QWidget* parent, PathChoosers& choosers, MessageSink& messages,
                                 std::function<QString()> run_log, QString folder)
    : QWidget(parent),
      choosers_(choosers),
      messages_(messages),
      run_log_(std::move(run_log)),
      folder_(std::move(folder)) {
  compare_button_ = new QPushButton(tr("Compare &with..."), this);
  compare_button_->setObjectName(QStringLiteral("compareButton"));
  compare_button_->setToolTip(tr("Compare this run's entries with those of a saved test log"));
  previous_button_ = new QPushButton(tr("Compare with P&revious Run"), this);
  previous_button_->setObjectName(QStringLiteral("previousRunButton"));
  previous_button_->setToolTip(tr("Compare this run with the previous run of the same plug-in"));
  // The buttons stay disabled until SetRunComplete(true), and with auto-default off a focused one
  // does not become the dialog's default button.
  for (QPushButton* button : {compare_button_, previous_button_}) {
    button->setAutoDefault(false);
    button->setEnabled(false);
  }
  filter_ = new QComboBox(this);
  filter_->setObjectName(QStringLiteral("compareFilter"));
  filter_->addItems({tr("All entries"), tr("Changes only")});
  // The combo's item order must match the Filter values, since indices are cast to and from
  // Filter.
  filter_->setCurrentIndex(static_cast<int>(Filter::kChangesOnly));
  filter_->setAccessibleName(tr("Show"));
  auto* filter_label = new QLabel(tr("S&how:"), this);
  filter_label->setBuddy(filter_);
  summary_ = new QLabel(this);
  summary_->setObjectName(QStringLiteral("compareSummary"));
  summary_->setTextFormat(Qt::PlainText);
  // The ignored horizontal policy lets a long summary be cut off rather than widen the pane.
  summary_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);

  changes_ = new QListView(this);
  rows_ = new CompareRowsModel(this);
  changes_->setModel(rows_);
  changes_->setObjectName(QStringLiteral("changes"));
  changes_->setAccessibleName(tr("Changes since the earlier run"));
  // With uniform item sizes the view sizes every row from one, so a large comparison lays out
  // without measuring each row.
  changes_->setUniformItemSizes(true);
  changes_->setSelectionMode(QAbstractItemView::ExtendedSelection);
  totals_ = new QLabel(this);
  totals_->setObjectName(QStringLiteral("compareTotals"));
  totals_->setTextFormat(Qt::PlainText);
  totals_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);

  auto* row = new QHBoxLayout;
  row->addWidget(compare_button_);
  row->addWidget(previous_button_);
  row->addWidget(summary_, 1);
  row->addWidget(filter_label);
  row->addWidget(filter_);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addLayout(row);
  layout->addWidget(changes_, 1);
  layout->addWidget(totals_);
  filter_label_ = filter_label;
  // Shown once there is a comparison.
  for (QWidget* result : ResultWidgets()) result->hide();

  connect(compare_button_, &QPushButton::clicked, this, &CLogComparePane::CompareWithFile);
  connect(previous_button_, &QPushButton::clicked, this, &CLogComparePane::CompareWithPreviousRun);
  connect(filter_, &QComboBox::currentIndexChanged, this, [this] { Fill(); });
}

// Re-applies the current run state so the previous-run button follows whether a log is now
// available.
void CLogComparePane::SetPreviousRunLog(std::optional<QString> log) {
  previous_log_ = std::move(log);
  SetRunComplete(run_complete_);
}

void CLogComparePane::SetRunComplete(bool complete) {
  run_complete_ = complete;
  compare_button_->setEnabled(complete);
  // The previous-run button needs both a complete run and a stored earlier log. When a log exists,
  // the tooltip is cleared, replacing the one set in the constructor.
  previous_button_->setEnabled(complete && previous_log_.has_value());
  previous_button_->setToolTip(previous_log_ ? QString()
                                             : tr("No earlier run of this plug-in since the editor was started"));
}

bool CLogComparePane::CompareWithFile() {
  // Returns true only when a comparison was shown. A cancelled dialog returns false silently; an
  // unopenable, oversized or unreadable file returns false with a warning.
  if (!run_complete_) return false;
  FileDialogRequest request;
  request.title = tr("Compare with Log");
  request.filter = QStringLiteral("Text Files (*.txt *.log);;All Files (*)");
  request.folder = folder_;
  const std::optional<QString> chosen = choosers_.ChooseOpenFile(window(), request);
  if (!chosen) return false;
  QFile file(*chosen);
  QString why;
  if (!file.open(QIODevice::ReadOnly)) {
    why = file.errorString();
  } else if (file.size() > kMaxLogBytes) {
    why = tr("it is too large");
  } else {
    QByteArray text = file.readAll();
    // The error state is checked after readAll, so a failed read is reported instead of comparing
    // partial text.
    if (file.error() == QFileDevice::NoError) return CompareWith(std::move(text), QFileInfo(*chosen).fileName());
    why = file.errorString();
  }
  messages_.Warning(tr("The log %1 could not be read: %2").arg(QFileInfo(*chosen).fileName(), why).toStdU16String());
  return false;
}

bool CLogComparePane::CompareWithPreviousRun() {
  if (!run_complete_ || !previous_log_) return false;
  // The previous run's log is held as a QString and becomes UTF-8 bytes here, the form
  // ParseTestLog reads.
  return CompareWith(previous_log_->toUtf8(), tr("the previous run"));
}

bool CLogComparePane::CompareWith(QByteArray earlier, const QString& name) {
  // The current run's log is fetched afresh through the run_log callback on each comparison.
  QByteArray later = run_log_().toUtf8();
  // Both logs are parsed before anything is replaced, so a parse failure leaves any comparison
  // already shown as it was.
  const Result<ParsedLog> earlier_log = ParseTestLog(std::string_view(earlier.constData(), earlier.size()));
  if (!earlier_log) {
    messages_.Warning(
        tr("%1 cannot be compared: it %2").arg(name, QString::fromStdString(earlier_log.Why())).toStdU16String());
    return false;
  }
  const Result<ParsedLog> later_log = ParseTestLog(std::string_view(later.constData(), later.size()));
  if (!later_log) {
    messages_.Warning(
        tr("This run cannot be compared: its log %1").arg(QString::fromStdString(later_log.Why())).toStdU16String());
    return false;
  }
  // The view lets go of the old rows before they go.
  rows_->Show(nullptr, true, {}, {}, {});
  comparison_ = CompareTestLogs(earlier_log.Value(), later_log.Value(), true);
  // The views of the comparison point into these.
  earlier_text_ = std::move(earlier);
  later_text_ = std::move(later);

  const LogComparison& c = *comparison_;
  summary_->setText(c.Changed() ? tr("Compared with %1: %2 added, %3 removed").arg(name).arg(c.added).arg(c.removed)
                                : tr("Compared with %1: nothing changed").arg(name));
  QString totals;
  // One line per total field, each value read through a member pointer from both runs' totals and
  // joined with newlines.
  for (const TotalField& field : kTotalFields) {
    if (!totals.isEmpty()) totals += u'\n';
    // A label has no tab stops to line the colons up on.
    totals += QString::fromStdString(
                  TotalChangeLine(field.label, c.earlier_totals.*field.value, c.later_totals.*field.value, field.unit))
                  .replace(QStringLiteral("\t: "), QStringLiteral(": "));
  }
  totals_->setText(totals);
  totals_->setAccessibleName(tr("Totals of both runs"));
  for (QWidget* result : ResultWidgets()) result->show();
  Fill();
  return true;
}

// These widgets are hidden until the first comparison and then shown by CompareWith; the filter's
// label is listed so it hides and shows with its combo.
std::array<QWidget*, 4> CLogComparePane::ResultWidgets() const { return {filter_label_, filter_, changes_, totals_}; }

// Changing the index refills the rows through the constructor's connection; setting the index
// already chosen changes nothing.
void CLogComparePane::SetFilter(Filter filter) { filter_->setCurrentIndex(static_cast<int>(filter)); }

void CLogComparePane::Fill() {
  // Headings use the list's own font in bold, so they follow its size.
  QFont heading_font = changes_->font();
  heading_font.setBold(true);
  // Before any comparison, a null pointer is passed and the list stays empty.
  rows_->Show(comparison_ ? &*comparison_ : nullptr, filter_->currentIndex() == static_cast<int>(Filter::kChangesOnly),
              AddedColor(), RemovedColor(), heading_font);
}

}  // namespace kestrel
