#include "testdialog/totals_tabs.h"

#include "testdialog/log_view.h"

#include <QFontMetricsF>
#include <QTextOption>
#include <algorithm>
#include <limits>

namespace kestrel {

bool IsTotalsLine(const QString& line) {
  const qsizetype tab = line.indexOf(u'\t');
  return tab > 0 && line.indexOf(u'\t', tab + 1) < 0 && line.mid(tab + 1).startsWith(u':');
}

void AlignTotals(CLogView& view) {
  const QFontMetricsF metrics(view.font());
  qreal narrowest = std::numeric_limits<qreal>::max();
  qreal widest = -1;
  // The totals close the log: look from its end, and only as far as a line
  // that is neither a totals line nor empty before the first one is found.
  for (qsizetype line = view.LineCount() - 1; line >= 0; --line) {
    const QString& text = view.LineText(line);
    if (!IsTotalsLine(text)) {
      if (widest < 0 || text.isEmpty()) continue;
      break;
    }
    const qreal width = metrics.horizontalAdvance(text.left(text.indexOf(u'\t')));
    narrowest = std::min(narrowest, width);
    widest = std::max(widest, width);
  }

  if (widest < 0) {
    view.SetTabs({});
  } else {
    const qreal indent = std::min(view.TabStopDistance(), narrowest);
    // A space's width after the widest label, so the colon never touches it.
    const qreal stop = widest + metrics.horizontalAdvance(u' ');
    view.SetTabs({QTextOption::Tab(indent, QTextOption::LeftTab), QTextOption::Tab(stop, QTextOption::LeftTab)});
  }
}

}  // namespace kestrel
