/*
 * Shows a run's log as a read-only, unwrapped list of lines painted directly onto a scroll area,
 * with a selection, cursor movement by key and mouse, copying, search and optional bold/red
 * styling. Lines are kept as strings together with starts_, each line's offset in the text the
 * lines make when joined by "\n"; every position taken or returned is such an offset, and LineOf
 * maps it back to a line. Painting, hit tests and cursor moves lay out only the lines they need,
 * one QTextLayout per line, with the style runs clipped to that line once ShowStyle has been
 * called. The vertical bar counts lines and the horizontal one pixels.
 */
#include "testdialog/log_view.h"

#include "testdialog/log_view_accessible.h"

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QFont>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTextLine>
#include <algorithm>
#include <cmath>

namespace kestrel {

namespace {

// Space between the frame and the text, as a text document leaves.
constexpr qreal kMargin = 4;
// Wide enough for any line: lines are never wrapped.
constexpr qreal kNoWrapWidth = 1e7;

}  // namespace

CLogView::CLogView(QWidget* parent) : QAbstractScrollArea(parent) {
  InstallLogViewAccessibility();
  setFocusPolicy(Qt::StrongFocus);
  // The view is read-only, so no input-method text is taken.
  setAttribute(Qt::WA_InputMethodEnabled, false);
  viewport()->setBackgroundRole(QPalette::Base);
  viewport()->setAutoFillBackground(true);
  viewport()->setCursor(Qt::IBeamCursor);
  option_.setWrapMode(QTextOption::NoWrap);
  option_.setTabStopDistance(TabStopDistance());
  // The vertical bar's value is the first visible line, so one step scrolls one line; the
  // horizontal bar counts pixels.
  verticalScrollBar()->setSingleStep(1);
  horizontalScrollBar()->setSingleStep(20);
}

void CLogView::AppendLines(const QStringList& lines, const std::vector<LogStyleRun>& runs) {
  if (lines.isEmpty()) return;
  // The longest line before the append, kept to tell whether a new line took its place.
  const qsizetype longest = longest_;
  for (const QString& line : lines) {
    // The offset is taken before the line is stored, so TextLength() still ends at the previous
    // line.
    starts_.push_back(TextLength() + 1);
    lines_.push_back(line);
    // By characters: the line with the most characters stands for the widest until painting
    // measures wider ones.
    if (line.size() > lines_[longest_].size()) longest_ = lines_.size() - 1;
  }
  // The runs must carry positions in the whole text and follow, in order, the runs already held,
  // since CharFormatAt and LayoutLine binary-search them.
  runs_.insert(runs_.end(), runs.begin(), runs.end());
  // Only while a screen reader or other assistive tool listens: the text is
  // gathered for it alone.
  if (QAccessible::isActive()) {
    // One before the first new line's offset, i.e. the "\n" now preceding it; the inserted text,
    // led by that "\n", is reported to begin there.
    const qsizetype added = starts_[starts_.size() - size_t(lines.size())] - 1;
    QAccessibleTextInsertEvent inserted(this, static_cast<int>(added), u'\n' + lines.join(u'\n'));
    QAccessible::updateAccessibility(&inserted);
  }
  UpdateScrollBars();
  // Widening only when the longest line changed keeps an append from laying that line out again
  // every time.
  if (longest_ != longest) WidenTo(LayoutLine(longest_)->maximumWidth());
  viewport()->update();
}

void CLogView::ShowStyle(const QColor& red) {
  red_ = red;
  styled_ = true;
  // Bold lines are wider; the longest is measured again as shown.
  WidenTo(LayoutLine(longest_)->maximumWidth());
  viewport()->update();
}

void CLogView::SetTabs(const QList<QTextOption::Tab>& tabs) {
  if (option_.tabs() == tabs) return;
  option_.setTabs(tabs);
  // Tab widths change line widths, so the widest measure is dropped and rebuilt from the longest
  // line.
  widest_ = 0;
  UpdateScrollBars();
  viewport()->update();
}

QString CLogView::toPlainText() const { return lines_.join(u'\n'); }

const std::vector<LogStyleRun>& CLogView::ShownStyle() const {
  // Before ShowStyle nothing is reported as styled, though runs may already be held.
  static const std::vector<LogStyleRun> none;
  return styled_ ? runs_ : none;
}

QTextCharFormat CLogView::CharFormatAt(qsizetype position) const {
  QTextCharFormat format;
  const auto& runs = ShownStyle();
  // Runs are ordered and disjoint, so only the last run starting at or before the position can
  // hold it. E.g. runs {0,5} and {7,7}: position 6 finds {0,5}, which ends at 5, so it gets a
  // plain format.
  auto after = std::upper_bound(runs.begin(), runs.end(), position,
                                [](qsizetype at, const LogStyleRun& run) { return at < run.start; });
  if (after == runs.begin()) return format;
  const LogStyleRun& run = *(after - 1);
  if (position >= run.start + run.length) return format;
  if (run.bold) format.setFontWeight(QFont::Bold);
  if (run.red) format.setForeground(red_);
  return format;
}

std::unique_ptr<QTextLayout> CLogView::LayoutLine(qsizetype line) const {
  const QString& text = lines_[line];
  // A new layout is built on each call; callers keep it only as long as they need it.
  auto layout = std::make_unique<QTextLayout>(text, font());
  layout->setCacheEnabled(true);
  layout->setTextOption(option_);
  if (styled_ && !runs_.empty()) {
    const qsizetype start = starts_[static_cast<size_t>(line)];
    const qsizetype end = start + text.size();
    // Finds the first run that ends after the line's start, then takes runs until one starts at or
    // past the line's end, clipping each to the line. E.g. a line at 10 with 8 characters and a
    // run {15,6} give a range from column 5 of length 3.
    auto run = std::upper_bound(runs_.begin(), runs_.end(), start,
                                [](qsizetype at, const LogStyleRun& r) { return at < r.start + r.length; });
    QList<QTextLayout::FormatRange> formats;
    for (; run != runs_.end() && run->start < end; ++run) {
      QTextLayout::FormatRange range;
      range.start = static_cast<int>(std::max<qsizetype>(run->start, start) - start);
      range.length = static_cast<int>(std::min<qsizetype>(run->start + run->length, end) - start) - range.start;
      if (run->bold) range.format.setFontWeight(QFont::Bold);
      if (run->red) range.format.setForeground(red_);
      formats.push_back(range);
    }
    layout->setFormats(formats);
  }
  layout->beginLayout();
  QTextLine laid = layout->createLine();
  // One line as wide as any text, so nothing wraps; each layout sits at its own origin and callers
  // offset it.
  laid.setLineWidth(kNoWrapWidth);
  laid.setPosition(QPointF(0, 0));
  layout->endLayout();
  return layout;
}

QString CLogView::SelectedText() const { return TextBetween(SelectionStart(), SelectionEnd()); }

QString CLogView::TextBetween(qsizetype start, qsizetype end) const {
  // Out-of-range ends are clamped, and an end before the start yields an empty string.
  start = std::clamp<qsizetype>(start, 0, TextLength());
  end = std::clamp<qsizetype>(end, start, TextLength());
  if (start == end) return {};
  QString text;
  for (qsizetype line = LineOf(start); line < lines_.size() && starts_[static_cast<size_t>(line)] <= end; ++line) {
    const qsizetype at = starts_[static_cast<size_t>(line)];
    // Each line that begins after the start is joined by "\n"; the first slice may start inside
    // its line. E.g. lines "ab" and "cd" (offsets 0 and 3) read from 1 to 4 give "b\nc".
    if (at > start) text += u'\n';
    const qsizetype from = std::max(start, at) - at;
    text += QStringView(lines_[line]).sliced(from, std::min(end - at, lines_[line].size()) - from);
  }
  return text;
}

void CLogView::SetSelection(qsizetype anchor, qsizetype position) {
  // The anchor may lie after the position; the selection spans both either way.
  anchor_ = std::clamp<qsizetype>(anchor, 0, TextLength());
  position_ = std::clamp<qsizetype>(position, 0, TextLength());
  viewport()->update();
  // Assistive tools hear of the new selection first, then of the cursor position.
  if (QAccessible::isActive()) {
    QAccessibleTextSelectionEvent selection(this, static_cast<int>(SelectionStart()), static_cast<int>(SelectionEnd()));
    selection.setCursorPosition(static_cast<int>(position_));
    QAccessible::updateAccessibility(&selection);
    QAccessibleTextCursorEvent cursor(this, static_cast<int>(position_));
    QAccessible::updateAccessibility(&cursor);
  }
}

void CLogView::SelectAll() { SetSelection(0, TextLength()); }

void CLogView::Copy() const {
  if (SelectionStart() != SelectionEnd()) QGuiApplication::clipboard()->setText(SelectedText());
}

void CLogView::EnsureVisible(qsizetype position) {
  position = std::clamp<qsizetype>(position, 0, TextLength());
  const qsizetype line = LineOf(position);
  QScrollBar* bar = verticalScrollBar();
  // The line is brought to the top or bottom edge only when it lies outside the visible rows.
  if (line < bar->value()) {
    bar->setValue(static_cast<int>(line));
  } else if (line >= bar->value() + VisibleLines()) {
    bar->setValue(static_cast<int>(line) - VisibleLines() + 1);
  }
  const std::unique_ptr<QTextLayout> layout = LayoutLine(line);
  // Horizontal scrolling is in pixels, from the cursor's x within its laid-out line, without the
  // margin.
  const qreal x = layout->lineAt(0).cursorToX(static_cast<int>(position - starts_[static_cast<size_t>(line)]));
  QScrollBar* across = horizontalScrollBar();
  const qreal width = viewport()->width() - 2 * kMargin;
  if (x < across->value()) {
    across->setValue(static_cast<int>(x));
  } else if (x > across->value() + width) {
    // Widening first lets the bar's range admit the value set next.
    WidenTo(x);
    across->setValue(static_cast<int>(std::ceil(x - width)));
  }
}

qsizetype CLogView::Find(const QString& needle, qsizetype from, bool backward) const {
  if (needle.isEmpty()) return -1;
  // The cursor stands between characters: backward, the one at `from` is not
  // part of the search.
  qsizetype pos = backward ? from - 1 : from;
  // Backward from 0 there is nothing before it to search.
  if (pos < 0) return -1;
  pos = std::min(pos, TextLength());
  qsizetype line = LineOf(pos);
  // Searches go line by line, so a needle containing a line break never matches.
  qsizetype offset = pos - starts_[static_cast<size_t>(line)];
  if (!backward) {
    for (; line < lines_.size(); ++line, offset = 0) {
      const qsizetype at = lines_[line].indexOf(needle, offset, Qt::CaseInsensitive);
      if (at >= 0) return starts_[static_cast<size_t>(line)] + at;
    }
    return -1;
  }
  // E.g. lines "abc" and "de" at offsets 0 and 4: backward from 4 gives pos 3, the break after
  // "abc", so the offset falls from 3 to 2.
  if (offset == lines_[line].size()) --offset;  // the line's end is no character
  for (;;) {
    if (offset >= 0) {
      const qsizetype at = lines_[line].lastIndexOf(needle, offset, Qt::CaseInsensitive);
      if (at >= 0) return starts_[static_cast<size_t>(line)] + at;
    }
    if (line == 0) return -1;
    --line;
    // An empty line gives -1 here and is passed over by the check above.
    offset = lines_[line].size() - 1;
  }
}

qsizetype CLogView::LineOf(qsizetype position) const {
  const auto after = std::upper_bound(starts_.begin(), starts_.end(), position);
  return std::max<qsizetype>(0, (after - starts_.begin()) - 1);
}

qreal CLogView::LineHeight() const {
  QFont bold = font();
  bold.setBold(true);
  const QFontMetricsF plain(font());
  const QFontMetricsF heavy(bold);
  // The taller of the plain and bold fonts, rounded up, so styling never changes the row spacing
  // and every row has the same height.
  return std::ceil(std::max(plain.ascent() + plain.descent(), heavy.ascent() + heavy.descent()));
}

int CLogView::VisibleLines() const {
  // At least one, so even a tiny view pages and scrolls by a line.
  return std::max(1, static_cast<int>((viewport()->height() - kMargin) / LineHeight()));
}

QRect CLogView::CharacterRect(qsizetype position) const {
  position = std::clamp<qsizetype>(position, 0, TextLength());
  const qsizetype line = LineOf(position);
  const std::unique_ptr<QTextLayout> layout = LayoutLine(line);
  const int column = static_cast<int>(position - starts_[static_cast<size_t>(line)]);
  const QTextLine laid = layout->lineAt(0);
  const qreal left = laid.cursorToX(column);
  // At a line's end there is no next character, so the rectangle is one pixel wide there.
  const qreal right = column < lines_[line].size() ? laid.cursorToX(column + 1) : left + 1;
  // Viewport coordinates: the margin, less what is scrolled across and down.
  const qreal x = kMargin - horizontalScrollBar()->value();
  const qreal y = kMargin + static_cast<qreal>(line - verticalScrollBar()->value()) * LineHeight();
  return QRectF(x + left, y, std::max<qreal>(1, right - left), LineHeight()).toAlignedRect();
}

qsizetype CLogView::PositionAt(const QPoint& point) const {
  const qsizetype row = static_cast<qsizetype>(std::floor((point.y() - kMargin) / LineHeight()));
  // Points above or below the lines clamp to the first or last line.
  const qsizetype line = std::clamp<qsizetype>(verticalScrollBar()->value() + row, 0, lines_.size() - 1);
  const std::unique_ptr<QTextLayout> layout = LayoutLine(line);
  const qreal x = point.x() - kMargin + horizontalScrollBar()->value();
  return starts_[static_cast<size_t>(line)] + layout->lineAt(0).xToCursor(x);
}

void CLogView::MoveCursor(qsizetype position, bool keep_anchor) {
  // With keep_anchor the selection grows from where it was anchored; otherwise it collapses to the
  // new position.
  SetSelection(keep_anchor ? anchor_ : position, position);
  EnsureCursorVisible();
}

bool CLogView::MoveByKey(QKeyEvent* event) {
  const bool extend = event->modifiers() & Qt::ShiftModifier;
  const bool words = event->modifiers() & Qt::ControlModifier;
  const qsizetype line = LineOf(position_);
  const qsizetype start = starts_[static_cast<size_t>(line)];
  const int column = static_cast<int>(position_ - start);
  // Up, Down and the page keys keep the cursor's x in pixels, not its column, and take the nearest
  // cursor position on the target line.
  const auto to_line = [&](qsizetype target) {
    target = std::clamp<qsizetype>(target, 0, lines_.size() - 1);
    const qreal x = LayoutLine(line)->lineAt(0).cursorToX(column);
    return starts_[static_cast<size_t>(target)] + LayoutLine(target)->lineAt(0).xToCursor(x);
  };
  qsizetype target = position_;
  switch (event->key()) {
    case Qt::Key_Left:
      // At a line's start, Left steps over the "\n" to the end of the line before.
      if (column == 0) {
        target = std::max<qsizetype>(0, position_ - 1);
      } else {
        target = start + LayoutLine(line)->previousCursorPosition(
                             column, words ? QTextLayout::SkipWords : QTextLayout::SkipCharacters);
      }
      break;
    case Qt::Key_Right:
      // At a line's end, Right steps over the "\n" to the next line's start.
      if (column == lines_[line].size()) {
        target = std::min(TextLength(), position_ + 1);
      } else {
        target = start + LayoutLine(line)->nextCursorPosition(
                             column, words ? QTextLayout::SkipWords : QTextLayout::SkipCharacters);
      }
      break;
    // Up on the first line and Down on the last go to the start or end of the whole text.
    case Qt::Key_Up: target = line == 0 ? 0 : to_line(line - 1); break;
    case Qt::Key_Down: target = line + 1 == lines_.size() ? TextLength() : to_line(line + 1); break;
    // to_line clamps, so paging past either end lands on the first or last line.
    case Qt::Key_PageUp: target = to_line(line - VisibleLines()); break;
    case Qt::Key_PageDown: target = to_line(line + VisibleLines()); break;
    // Ctrl with Home or End goes to the start or end of the whole text.
    case Qt::Key_Home: target = words ? 0 : start; break;
    case Qt::Key_End: target = words ? TextLength() : start + lines_[line].size(); break;
    // Other keys are left unhandled so that keyPressEvent passes them on.
    default: return false;
  }
  MoveCursor(target, extend);
  return true;
}

void CLogView::UpdateScrollBars() {
  const int visible = VisibleLines();
  QScrollBar* down = verticalScrollBar();
  down->setPageStep(visible);
  // The highest value puts the last line at the bottom row; when all lines fit, the range is just
  // 0.
  down->setRange(0, static_cast<int>(std::max<qsizetype>(0, lines_.size() - visible)));
  // The longest line by characters stands for the widest until lines laid
  // out for painting say otherwise.
  if (widest_ == 0) widest_ = LayoutLine(longest_)->maximumWidth();
  QScrollBar* across = horizontalScrollBar();
  across->setPageStep(viewport()->width());
  // The range is in pixels: the widest line plus both margins, less the viewport width.
  across->setRange(0, std::max(0, static_cast<int>(std::ceil(widest_ + 2 * kMargin)) - viewport()->width()));
}

void CLogView::WidenTo(qreal width) {
  // widest_ only grows here; it goes down only when a font or tab change resets it to 0.
  if (width <= widest_) return;
  widest_ = width;
  UpdateScrollBars();
}

void CLogView::paintEvent(QPaintEvent*) {
  QPainter painter(viewport());
  painter.setPen(palette().color(QPalette::Text));
  const qreal height = LineHeight();
  const qreal x = kMargin - horizontalScrollBar()->value();
  const qsizetype from = SelectionStart();
  const qsizetype to = SelectionEnd();
  QTextCharFormat selected;
  selected.setBackground(palette().brush(QPalette::Highlight));
  selected.setForeground(palette().brush(QPalette::HighlightedText));
  qreal widest = 0;
  qreal y = kMargin;
  // Draws from the first visible line until a row would start below the viewport.
  for (qsizetype line = verticalScrollBar()->value(); line < lines_.size() && y < viewport()->height();
       ++line, y += height) {
    const std::unique_ptr<QTextLayout> layout = LayoutLine(line);
    const qsizetype start = starts_[static_cast<size_t>(line)];
    const qsizetype end = start + lines_[line].size();
    QList<QTextLayout::FormatRange> selections;
    // The selection overlaps this line or its break: a selection starting on the line's "\n" gives
    // an empty range but still highlights the break below.
    if (from < to && from <= end && to > start) {
      QTextLayout::FormatRange range;
      range.start = static_cast<int>(std::max(from, start) - start);
      range.length = static_cast<int>(std::min(to, end) - start) - range.start;
      range.format = selected;
      selections.push_back(range);
      // A selected line break shows as a space's width past the text.
      if (to > end) {
        const qreal space = QFontMetricsF(font()).horizontalAdvance(u' ');
        painter.fillRect(QRectF(x + layout->lineAt(0).naturalTextWidth(), y, space, height),
                         palette().brush(QPalette::Highlight));
      }
    }
    layout->draw(&painter, QPointF(x, y), selections);
    // The cursor is drawn only while the view has focus, hence the repaints on focus in and out.
    if (hasFocus() && position_ >= start && position_ <= end)
      layout->drawCursor(&painter, QPointF(x, y), static_cast<int>(position_ - start));
    // Painted lines may lay out wider than the line with the most characters (bold, tabs, wide
    // glyphs), so the horizontal range widens as they are shown.
    widest = std::max(widest, layout->maximumWidth());
  }
  WidenTo(widest);
}

void CLogView::resizeEvent(QResizeEvent* event) {
  QAbstractScrollArea::resizeEvent(event);
  // Visible lines and page steps depend on the viewport's size.
  UpdateScrollBars();
}

void CLogView::changeEvent(QEvent* event) {
  QAbstractScrollArea::changeEvent(event);
  // A new font changes widths and line height, so the widest line is measured again.
  if (event->type() == QEvent::FontChange) {
    widest_ = 0;
    UpdateScrollBars();
    viewport()->update();
  }
}

// Painting reads the scroll bars' values itself, so scrolling only needs a repaint.
void CLogView::scrollContentsBy(int, int) { viewport()->update(); }

bool CLogView::event(QEvent* event) {
  // Copy and Select All stay the view's own while it has the focus.
  if (event->type() == QEvent::ShortcutOverride) {
    auto* key = static_cast<QKeyEvent*>(event);
    if (key->matches(QKeySequence::Copy) || key->matches(QKeySequence::SelectAll)) {
      // Accepting the override makes the key arrive here as a key press instead of firing a window
      // shortcut.
      event->accept();
      return true;
    }
  }
  return QAbstractScrollArea::event(event);
}

void CLogView::keyPressEvent(QKeyEvent* event) {
  bool handled = true;
  if (event->matches(QKeySequence::Copy)) {
    Copy();
  } else if (event->matches(QKeySequence::SelectAll)) {
    SelectAll();
  } else {
    // Keys with Alt or Meta are left unhandled for mnemonics and menus.
    handled = !(event->modifiers() & (Qt::AltModifier | Qt::MetaModifier)) && MoveByKey(event);
  }
  // Escape, Enter and the rest go to the dialog.
  event->setAccepted(handled);
}

void CLogView::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return QAbstractScrollArea::mousePressEvent(event);
  // Shift with a click extends the selection from its anchor.
  MoveCursor(PositionAt(event->position().toPoint()), event->modifiers() & Qt::ShiftModifier);
}

void CLogView::mouseMoveEvent(QMouseEvent* event) {
  if (!(event->buttons() & Qt::LeftButton)) return QAbstractScrollArea::mouseMoveEvent(event);
  // Dragging with the left button held extends the selection from where the press anchored it.
  MoveCursor(PositionAt(event->position().toPoint()), true);
}

void CLogView::mouseDoubleClickEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return QAbstractScrollArea::mouseDoubleClickEvent(event);
  const qsizetype at = PositionAt(event->position().toPoint());
  const qsizetype line = LineOf(at);
  const qsizetype start = starts_[static_cast<size_t>(line)];
  const QString& text = lines_[line];
  qsizetype first = at - start;
  qsizetype last = first;
  // Letters, digits and underscores count as word characters. E.g. "foo_bar baz" clicked at column
  // 5 selects columns 0 to 7.
  const auto in_word = [&](qsizetype i) { return text[i].isLetterOrNumber() || text[i] == u'_'; };
  while (first > 0 && in_word(first - 1)) --first;
  while (last < text.size() && in_word(last)) ++last;
  SetSelection(start + first, start + last);
}

void CLogView::contextMenuEvent(QContextMenuEvent* event) {
  QMenu menu(this);
  QAction* copy = menu.addAction(tr("&Copy"), this, &CLogView::Copy);
  copy->setShortcut(QKeySequence::Copy);
  // Copy is enabled only with a selection, and Select All only when there is text.
  copy->setEnabled(SelectionStart() != SelectionEnd());
  menu.addSeparator();
  QAction* all = menu.addAction(tr("Select All"), this, &CLogView::SelectAll);
  all->setShortcut(QKeySequence::SelectAll);
  all->setEnabled(TextLength() > 0);
  menu.exec(event->globalPos());
}

void CLogView::focusInEvent(QFocusEvent* event) {
  QAbstractScrollArea::focusInEvent(event);
  // Repaints so the cursor appears now, and disappears again on focus out.
  viewport()->update();
}

void CLogView::focusOutEvent(QFocusEvent* event) {
  QAbstractScrollArea::focusOutEvent(event);
  viewport()->update();
}

}  // namespace kestrel
