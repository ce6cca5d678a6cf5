#pragma once
// The test log's view: a read-only, selectable text of many lines that lays
// out only the lines on screen. A run of a few hundred thousand lines adds
// them as fast as they come and shows its styling at once: every line has the
// same height, a line is laid out when it is painted or asked for, and the
// styling of lines added is worked out as they arrive and shown when asked.
//
// Positions are offsets into the plain text: the lines joined by "\n". It is
// selected by mouse (double click: a word) and keyboard (arrows, Home, End,
// page keys, Shift to extend, Ctrl+A), copied with Ctrl+C or its context menu,
// and searched by Find.

#include <QAbstractScrollArea>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTextCharFormat>
#include <QTextLayout>
#include <QTextOption>
#include <memory>
#include <vector>

#include "testdialog/log_styling.h"

namespace kestrel {

class CLogView : public QAbstractScrollArea {
  Q_OBJECT

 public:
  explicit CLogView(QWidget* parent);

  // Adds lines that hold no line breaks, and the styling of the text they add
  // as positions of the whole text (in text order, after every run before).
  void AppendLines(const QStringList& lines, const std::vector<LogStyleRun>& runs);
  // From now on the styling is shown: bold as a bold weight, red as `red`.
  void ShowStyle(const QColor& red);
  // The tab stops every line is laid out with; beyond them the even stops.
  void SetTabs(const QList<QTextOption::Tab>& tabs);

  qsizetype LineCount() const { return lines_.size(); }
  const QString& LineText(qsizetype line) const { return lines_[line]; }
  qsizetype TextLength() const { return starts_.back() + lines_.back().size(); }
  QString toPlainText() const;
  // The styling as it is shown (none before ShowStyle), and the format that
  // the character at `position` is shown in.
  const std::vector<LogStyleRun>& ShownStyle() const;
  QColor ErrorColor() const { return red_; }
  QTextCharFormat CharFormatAt(qsizetype position) const;
  // The even tab stops' distance.
  qreal TabStopDistance() const { return 80; }
  // The line laid out as it is painted, at (0, 0).
  std::unique_ptr<QTextLayout> LayoutLine(qsizetype line) const;

  // The cursor and the selection, which runs from the anchor to the cursor.
  qsizetype CursorPosition() const { return position_; }
  qsizetype SelectionStart() const { return std::min(anchor_, position_); }
  qsizetype SelectionEnd() const { return std::max(anchor_, position_); }
  QString SelectedText() const;
  // The text from `start` to `end`, lines joined by "\n".
  QString TextBetween(qsizetype start, qsizetype end) const;
  void SetSelection(qsizetype anchor, qsizetype position);
  void SelectAll();
  void Copy() const;
  void EnsureCursorVisible() { EnsureVisible(position_); }
  void EnsureVisible(qsizetype position);
  // Lines and positions, as assistive technology asks for them.
  qsizetype LineOf(qsizetype position) const;
  qsizetype LineStart(qsizetype line) const { return starts_[static_cast<size_t>(line)]; }
  // The character at `position` on the viewport, and the position at a
  // point of it.
  QRect CharacterRect(qsizetype position) const;
  qsizetype PositionAt(const QPoint& point) const;

  // Where `needle` is next found without regard to case, from `from` on or
  // (backward) ending before it; within one line, as a text document finds.
  // -1 when it is not there.
  qsizetype Find(const QString& needle, qsizetype from, bool backward) const;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void changeEvent(QEvent* event) override;
  void scrollContentsBy(int dx, int dy) override;
  void keyPressEvent(QKeyEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  bool event(QEvent* event) override;

 private:
  qreal LineHeight() const;
  int VisibleLines() const;
  void MoveCursor(qsizetype position, bool keep_anchor);
  bool MoveByKey(QKeyEvent* event);
  void UpdateScrollBars();
  void WidenTo(qreal width);

  QStringList lines_{QString()};
  std::vector<qsizetype> starts_{0};  // position of each line's first character
  std::vector<LogStyleRun> runs_;
  bool styled_ = false;
  QColor red_;
  QTextOption option_;
  qsizetype longest_ = 0;  // the line with the most characters
  qreal widest_ = 0;       // the widest line laid out so far
  qsizetype anchor_ = 0;
  qsizetype position_ = 0;
};

}  // namespace kestrel
