#pragma once
// The test log as assistive technology reads it: the view paints its text
// itself, so its text, lines, selection and caret are offered here through
// Qt's text interface.

#include <QAccessibleWidget>

namespace kestrel {

class CLogView;

class CLogViewAccessible : public QAccessibleWidget, public QAccessibleTextInterface {
 public:
  explicit CLogViewAccessible(CLogView* view);

  void* interface_cast(QAccessible::InterfaceType type) override;
  QAccessible::State state() const override;

  void selection(int selectionIndex, int* startOffset, int* endOffset) const override;
  int selectionCount() const override;
  void addSelection(int startOffset, int endOffset) override;
  void removeSelection(int selectionIndex) override;
  void setSelection(int selectionIndex, int startOffset, int endOffset) override;
  int cursorPosition() const override;
  void setCursorPosition(int position) override;
  QString text(QAccessible::Text t) const override { return QAccessibleWidget::text(t); }
  QString text(int startOffset, int endOffset) const override;
  QString textBeforeOffset(int offset, QAccessible::TextBoundaryType boundaryType, int* startOffset,
                           int* endOffset) const override;
  QString textAfterOffset(int offset, QAccessible::TextBoundaryType boundaryType, int* startOffset,
                          int* endOffset) const override;
  QString textAtOffset(int offset, QAccessible::TextBoundaryType boundaryType, int* startOffset,
                       int* endOffset) const override;
  int characterCount() const override;
  QRect characterRect(int offset) const override;
  int offsetAtPoint(const QPoint& point) const override;
  void scrollToSubstring(int startIndex, int endIndex) override;
  QString attributes(int offset, int* startOffset, int* endOffset) const override;

 private:
  CLogView* View() const;
  // The line `line` with its line break, as a text interface counts a line.
  QString Line(qsizetype line, int* startOffset, int* endOffset) const;
};

// Makes Qt ask CLogViewAccessible for every log view; once per program.
void InstallLogViewAccessibility();

}  // namespace kestrel
