#include "editor/problems_list.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QStyleOptionViewItem>
#include <QStyledItemDelegate>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

namespace kestrel {
namespace {

QIcon SeverityIcon(const QWidget* widget, Severity severity) {
  switch (severity) {
    case Severity::kError: return widget->style()->standardIcon(QStyle::SP_MessageBoxCritical);
    case Severity::kWarning: return widget->style()->standardIcon(QStyle::SP_MessageBoxWarning);
    case Severity::kNote: break;
  }
  return widget->style()->standardIcon(QStyle::SP_MessageBoxInformation);
}

// The button names the text it puts in; a very long one is shortened there.
QString UseText(const QString& replacement) {
  constexpr int kShown = 80;
  return QStringLiteral("Use ") +
         (replacement.size() > kShown ? replacement.left(kShown) + QChar(0x2026) : replacement);
}

// The list, with the options it gives its items open to the one who measures
// them in its place.
class EntryList : public QListWidget {
 public:
  using QListWidget::QListWidget;
  using QListWidget::initViewItemOption;
};

}  // namespace

CProblemsList::CProblemsList(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("problemsPane"));
  auto* title = new QLabel(QStringLiteral("Problems"), this);
  entries_ = new EntryList(this);
  entries_->setObjectName(QStringLiteral("problemsList"));
  entries_->setAcceptDrops(false);
  entries_->setContextMenuPolicy(Qt::ActionsContextMenu);
  entries_->setUniformItemSizes(true);
  use_item_ = new QAction(entries_);
  use_item_->setObjectName(QStringLiteral("useReplacementItem"));
  use_item_->setVisible(false);
  entries_->addAction(use_item_);
  use_button_ = new QPushButton(this);
  use_button_->setObjectName(QStringLiteral("useReplacementButton"));
  use_button_->setAutoDefault(false);
  use_button_->setToolTip(QStringLiteral("Puts the suggested text into the action, as an edit that Undo takes back"));
  use_button_->hide();

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(title);
  layout->addWidget(entries_, 1);
  auto* row = new QHBoxLayout;
  row->addWidget(use_button_);
  row->addStretch();
  layout->addLayout(row);

  connect(entries_, &QListWidget::itemActivated, this, [this](QListWidgetItem* item) {
    const int index = entries_->row(item);
    if (index >= 0 && size_t(index) < problems_.size() && problems_[size_t(index)].action_index >= 0)
      emit ActionChosen(problems_[size_t(index)].action_index);
  });
  connect(entries_, &QListWidget::currentRowChanged, this, [this] { CurrentChanged(); });
  connect(use_button_, &QPushButton::clicked, this, [this] { UseReplacement(); });
  connect(use_item_, &QAction::triggered, this, [this] { UseReplacement(); });
  hide();
}

void CProblemsList::SetProblems(std::vector<DocumentProblem> problems) {
  // Keep the author's place when the same problems come back.
  const int current = entries_->currentRow();
  problems_ = std::move(problems);
  entries_->clear();
  QStringList texts;
  texts.reserve(qsizetype(problems_.size()));
  qsizetype longest = 0;
  for (const DocumentProblem& p : problems_) {
    texts << QString::fromStdU16String(p.shown_message) + QStringLiteral(" [") +
                 QString::fromLatin1(p.problem.check.data(), qsizetype(p.problem.check.size())) + QStringLiteral("]");
    if (texts.back().size() > texts[longest].size()) longest = texts.size() - 1;
  }
  // All rows in one insertion, their icons and tips set before the view
  // paints again.
  entries_->setUpdatesEnabled(false);
  entries_->addItems(texts);
  // Three icons for thousands of entries: each is asked of the style once.
  const QIcon icons[] = {SeverityIcon(this, Severity::kError), SeverityIcon(this, Severity::kWarning),
                         SeverityIcon(this, Severity::kNote)};
  for (int i = 0; i < entries_->count(); ++i) {
    QListWidgetItem* item = entries_->item(i);
    const Severity severity = problems_[size_t(i)].problem.severity;
    item->setIcon(icons[severity == Severity::kError ? 0 : severity == Severity::kWarning ? 1 : 2]);
    item->setToolTip(texts[i]);
  }
  // Every entry is one line with its icon: the view measures one item, the
  // last, for all. It gets the size of the longest text, so that the list
  // scrolls as far as the widest entry.
  if (!texts.isEmpty()) {
    QStyleOptionViewItem option;
    static_cast<EntryList*>(entries_)->initViewItemOption(&option);
    const QModelIndex widest = entries_->model()->index(int(longest), 0);
    entries_->item(entries_->count() - 1)->setSizeHint(entries_->itemDelegate()->sizeHint(option, widest));
  }
  entries_->setUpdatesEnabled(true);
  if (current >= 0 && current < entries_->count()) entries_->setCurrentRow(current);
  CurrentChanged();
  setVisible(!problems_.empty());
}

const DocumentProblem* CProblemsList::Current() const {
  const int row = entries_->currentRow();
  return row >= 0 && size_t(row) < problems_.size() ? &problems_[size_t(row)] : nullptr;
}

void CProblemsList::CurrentChanged() {
  const DocumentProblem* p = Current();
  const bool offer = p && p->action_index >= 0 && p->problem.replacement;
  if (offer) {
    use_button_->setText(UseText(QString::fromStdU16String(*p->problem.replacement)));
    use_item_->setText(use_button_->text());
  }
  use_button_->setVisible(offer);
  use_item_->setVisible(offer);
}

void CProblemsList::UseReplacement() {
  const DocumentProblem* p = Current();
  if (!p || p->action_index < 0 || !p->problem.replacement) return;
  emit ReplacementChosen(p->action_index, QString::fromStdU16String(p->action_text),
                         QString::fromStdU16String(*p->problem.replacement));
}

}  // namespace kestrel
