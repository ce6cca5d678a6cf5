/*
 * Drives the log view's own case-insensitive Find from a text box, Next and Previous buttons and a
 * note beside them. Each search starts from the view's current selection. When nothing lies ahead,
 * it goes round the text once. It selects what it finds and scrolls to it. The edit's event filter
 * turns Escape into closing the bar and Shift+Enter into a backward search.
 */
#include "testdialog/log_find_bar.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "testdialog/log_view.h"

namespace kestrel {

CLogFindBar::CLogFindBar(CLogView* view, QWidget* parent) : QWidget(parent), view_(view) {
  setObjectName(QStringLiteral("findBar"));
  edit_ = new QLineEdit(this);
  edit_->setObjectName(QStringLiteral("findEdit"));
  edit_->setClearButtonEnabled(true);
  edit_->installEventFilter(this);
  auto* label = new QLabel(QStringLiteral("Fi&nd:"), this);
  label->setBuddy(edit_);
  next_ = new QPushButton(QStringLiteral("Ne&xt"), this);
  next_->setObjectName(QStringLiteral("findNextButton"));
  previous_ = new QPushButton(QStringLiteral("&Previous"), this);
  previous_->setObjectName(QStringLiteral("findPreviousButton"));
  // Off, so that a button with the focus does not take over Enter as the dialog's default.
  for (QPushButton* button : {next_, previous_}) button->setAutoDefault(false);
  next_->setToolTip(QStringLiteral("Finds the next occurrence (Enter, F3)"));
  previous_->setToolTip(QStringLiteral("Finds the occurrence before (Shift+Enter, Shift+F3)"));
  note_ = new QLabel(this);
  note_->setObjectName(QStringLiteral("findNote"));
  note_->setTextFormat(Qt::PlainText);

  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(label);
  layout->addWidget(edit_, 2);
  layout->addWidget(next_);
  layout->addWidget(previous_);
  layout->addWidget(note_, 1);

  connect(next_, &QPushButton::clicked, this, [this] { FindNext(); });
  connect(previous_, &QPushButton::clicked, this, [this] { FindPrevious(); });
  connect(edit_, &QLineEdit::returnPressed, this, [this] { FindNext(); });
  // Editing the text drops any earlier "not found" or wrap note, since that note belonged to the
  // old text.
  connect(edit_, &QLineEdit::textChanged, note_, &QLabel::clear);
  // Starts hidden; Open shows it.
  hide();
}

void CLogFindBar::Open() {
  show();
  edit_->setFocus(Qt::ShortcutFocusReason);
  edit_->selectAll();
}

bool CLogFindBar::FindNext() { return Find(false); }
bool CLogFindBar::FindPrevious() { return Find(true); }

bool CLogFindBar::Find(bool backward) {
  const QString text = edit_->text();
  if (text.isEmpty()) {
    note_->clear();
    return false;
  }
  // Forward searches start at the selection's end and backward ones at its start, so the match
  // already selected is stepped over rather than found again.
  qsizetype found = view_->Find(text, backward ? view_->SelectionStart() : view_->SelectionEnd(), backward);
  bool wrapped = false;
  if (found < 0) {
    // Round the end (or the start) of the log.
    found = view_->Find(text, backward ? view_->TextLength() : 0, backward);
    // If the only match is the one already selected, the second search finds it again, and the
    // note still says the search went round.
    wrapped = true;
  }
  if (found < 0) {
    note_->setText(QStringLiteral("\"%1\" not found").arg(text));
    return false;
  }
  note_->setText(wrapped ? (backward ? QStringLiteral("Continued from the end")
                                     : QStringLiteral("Continued from the start"))
                         : QString());
  // The anchor goes at the match's start and the cursor after its end, so EnsureCursorVisible
  // scrolls to the match's end and the next forward search begins past it.
  view_->SetSelection(found, found + text.size());
  view_->EnsureCursorVisible();
  return true;
}

bool CLogFindBar::eventFilter(QObject* watched, QEvent* event) {
  if (watched == edit_ && event->type() == QEvent::KeyPress) {
    const auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() == Qt::Key_Escape) {
      // Escape closes the bar, not the dialog.
      hide();
      // Focus goes back to the log so the keyboard keeps working in it once the bar is gone.
      view_->setFocus();
      return true;
    }
    // Shift+Enter is taken here, before the line edit handles the key, so it only searches
    // backward; consuming it keeps it from the dialog too.
    if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && key->modifiers() & Qt::ShiftModifier) {
      FindPrevious();
      return true;
    }
  }
  return QWidget::eventFilter(watched, event);
}

}  // namespace kestrel
