/*
 * Gives assistive technology the text of a CLogView through Qt's text interface, answering from
 * the view's own lines, positions, selection and shown styling. A factory registered once with
 * QAccessible builds a CLogViewAccessible for each object whose class name is kestrel::CLogView,
 * and interface_cast hands out the text interface. Offsets are the view's positions cast to int.
 * Line and paragraph requests go through Line, which counts a line's break as part of it.
 */
#include "testdialog/log_view_accessible.h"

#include <QScrollBar>
#include <QTextCharFormat>
#include <algorithm>

#include "testdialog/log_view.h"

namespace kestrel {

namespace {

// Any other class name or object yields nullptr, leaving the object to other factories or Qt's own
// interfaces.
QAccessibleInterface* LogViewFactory(const QString& class_name, QObject* object) {
  if (class_name == QLatin1String("kestrel::CLogView"))
    if (auto* view = qobject_cast<CLogView*>(object)) return new CLogViewAccessible(view);
  return nullptr;
}

}  // namespace

void InstallLogViewAccessibility() {
  // Qt keeps a list of factories; one entry is enough for every view.
  static const bool installed = [] {
    QAccessible::installFactory(&LogViewFactory);
    return true;
  }();
  (void)installed;
}

CLogViewAccessible::CLogViewAccessible(CLogView* view) : QAccessibleWidget(view, QAccessible::EditableText) {}

CLogView* CLogViewAccessible::View() const { return static_cast<CLogView*>(widget()); }

// Only the text interface is added here; every other interface type is answered by the base widget
// interface.
void* CLogViewAccessible::interface_cast(QAccessible::InterfaceType type) {
  if (type == QAccessible::TextInterface) return static_cast<QAccessibleTextInterface*>(this);
  return QAccessibleWidget::interface_cast(type);
}

QAccessible::State CLogViewAccessible::state() const {
  QAccessible::State state = QAccessibleWidget::state();
  state.readOnly = true;
  state.editable = false;
  state.multiLine = true;
  state.selectableText = true;
  return state;
}

void CLogViewAccessible::selection(int selectionIndex, int* startOffset, int* endOffset) const {
  *startOffset = *endOffset = 0;
  // An empty selection, with the anchor on the cursor, counts as no selection and reports offsets
  // 0 and 0.
  if (selectionIndex != 0 || selectionCount() == 0) return;
  *startOffset = static_cast<int>(View()->SelectionStart());
  *endOffset = static_cast<int>(View()->SelectionEnd());
}

int CLogViewAccessible::selectionCount() const { return View()->SelectionStart() != View()->SelectionEnd() ? 1 : 0; }

// The view holds a single selection, so adding one replaces the current one.
void CLogViewAccessible::addSelection(int startOffset, int endOffset) { setSelection(0, startOffset, endOffset); }

void CLogViewAccessible::removeSelection(int selectionIndex) {
  // Collapses the selection onto the cursor, so the caret stays where it was.
  if (selectionIndex == 0) View()->SetSelection(View()->CursorPosition(), View()->CursorPosition());
}

void CLogViewAccessible::setSelection(int selectionIndex, int startOffset, int endOffset) {
  // startOffset becomes the anchor and endOffset the cursor: (10, 4) puts the cursor at 4 and
  // selects 4 to 10.
  if (selectionIndex == 0) View()->SetSelection(startOffset, endOffset);
}

int CLogViewAccessible::cursorPosition() const { return static_cast<int>(View()->CursorPosition()); }

void CLogViewAccessible::setCursorPosition(int position) {
  View()->SetSelection(position, position);
  View()->EnsureCursorVisible();
}

QString CLogViewAccessible::text(int startOffset, int endOffset) const {
  return View()->TextBetween(startOffset, endOffset);
}

QString CLogViewAccessible::Line(qsizetype line, int* startOffset, int* endOffset) const {
  const CLogView* view = View();
  const qsizetype start = view->LineStart(line);
  const qsizetype end = std::min(view->TextLength(), start + view->LineText(line).size() + 1);
  *startOffset = static_cast<int>(start);
  *endOffset = static_cast<int>(end);
  return view->TextBetween(start, end);
}

// Lines are read from the view's own lines; the rest as Qt reads any text,
// from the line that holds the offset when that is enough.
QString CLogViewAccessible::textAtOffset(int offset, QAccessible::TextBoundaryType boundaryType, int* startOffset,
                                         int* endOffset) const {
  *startOffset = *endOffset = -1;
  if (boundaryType == QAccessible::LineBoundary || boundaryType == QAccessible::ParagraphBoundary)
    return Line(View()->LineOf(offset), startOffset, endOffset);
  if (boundaryType == QAccessible::CharBoundary) {
    // Offsets outside 0 to characterCount() - 1 give empty text, with both offsets left at -1.
    if (offset < 0 || offset >= characterCount()) return {};
    *startOffset = offset;
    *endOffset = offset + 1;
    return text(offset, offset + 1);
  }
  return QAccessibleTextInterface::textAtOffset(offset, boundaryType, startOffset, endOffset);
}

QString CLogViewAccessible::textBeforeOffset(int offset, QAccessible::TextBoundaryType boundaryType,
                                             int* startOffset, int* endOffset) const {
  *startOffset = *endOffset = -1;
  if (boundaryType == QAccessible::LineBoundary || boundaryType == QAccessible::ParagraphBoundary) {
    const qsizetype line = View()->LineOf(offset);
    // The first line has nothing before it, so the result is empty and the offsets stay -1.
    return line == 0 ? QString() : Line(line - 1, startOffset, endOffset);
  }
  // The character before `offset` is the one at offset - 1; at or before 0 there is none.
  if (boundaryType == QAccessible::CharBoundary) return offset <= 0 ? QString() : textAtOffset(offset - 1, boundaryType, startOffset, endOffset);
  return QAccessibleTextInterface::textBeforeOffset(offset, boundaryType, startOffset, endOffset);
}

QString CLogViewAccessible::textAfterOffset(int offset, QAccessible::TextBoundaryType boundaryType, int* startOffset,
                                            int* endOffset) const {
  *startOffset = *endOffset = -1;
  if (boundaryType == QAccessible::LineBoundary || boundaryType == QAccessible::ParagraphBoundary) {
    const qsizetype line = View()->LineOf(offset);
    // The last line has nothing after it.
    return line + 1 >= View()->LineCount() ? QString() : Line(line + 1, startOffset, endOffset);
  }
  // An offset past the end falls to the range check in textAtOffset and gives empty text.
  if (boundaryType == QAccessible::CharBoundary) return textAtOffset(offset + 1, boundaryType, startOffset, endOffset);
  return QAccessibleTextInterface::textAfterOffset(offset, boundaryType, startOffset, endOffset);
}

int CLogViewAccessible::characterCount() const { return static_cast<int>(View()->TextLength()); }

QRect CLogViewAccessible::characterRect(int offset) const {
  const QRect on_viewport = View()->CharacterRect(offset);
  // Qt's accessible rectangles are in screen coordinates, so the viewport-relative rectangle is
  // moved to global.
  return QRect(View()->viewport()->mapToGlobal(on_viewport.topLeft()), on_viewport.size());
}

int CLogViewAccessible::offsetAtPoint(const QPoint& point) const {
  const QPoint local = View()->viewport()->mapFromGlobal(point);
  // A point outside the viewport gives -1 rather than the nearest position.
  if (!View()->viewport()->rect().contains(local)) return -1;
  return static_cast<int>(View()->PositionAt(local));
}

void CLogViewAccessible::scrollToSubstring(int startIndex, int endIndex) {
  // The start is made visible last, so it wins when both ends cannot be shown together.
  View()->EnsureVisible(endIndex);
  View()->EnsureVisible(startIndex);
}

QString CLogViewAccessible::attributes(int offset, int* startOffset, int* endOffset) const {
  // Bold and red as the view shows them, over the styled run that holds
  // `offset`, else over the plain stretch between runs.
  const std::vector<LogStyleRun>& runs = View()->ShownStyle();
  // Runs are in text order, so the first run starting after `offset` leaves the run before it as
  // the only one that can hold it.
  const auto after = std::upper_bound(runs.begin(), runs.end(), qsizetype(offset),
                                      [](qsizetype at, const LogStyleRun& run) { return at < run.start; });
  qsizetype start = 0;
  qsizetype end = View()->TextLength();
  QString attributes;
  // With runs at 5..8 and 20..22, offset 6 gets the first run's attributes over 5..8, and offset
  // 10 gets none over 8..20. Before ShowStyle there are no runs, so the whole text is one plain
  // stretch.
  if (after != runs.begin() && offset < (after - 1)->start + (after - 1)->length) {
    const LogStyleRun& run = *(after - 1);
    start = run.start;
    end = run.start + run.length;
    if (run.bold) attributes += QStringLiteral("font-weight:bold;");
    // QColor::name() gives the colour as "#rrggbb".
    if (run.red) attributes += QStringLiteral("color:%1;").arg(View()->ErrorColor().name());
  } else {
    if (after != runs.begin()) start = (after - 1)->start + (after - 1)->length;
    if (after != runs.end()) end = after->start;
  }
  *startOffset = static_cast<int>(start);
  *endOffset = static_cast<int>(end);
  return attributes;
}

}  // namespace kestrel
