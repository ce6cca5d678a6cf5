#include "testrun/dialog/totals_tabs.h"

#include <QFontMetricsF>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextOption>
#include <algorithm>
#include <limits>

namespace kestrel {

bool IsTotalsLine(const QString& line) {
  const qsizetype tab = line.indexOf(u'\t');
  return tab > 0 && line.indexOf(u'\t', tab + 1) < 0 && line.mid(tab + 1).startsWith(u':');
}

void AlignTotals(QPlainTextEdit& view) {
  QTextDocument& document = *view.document();
  const QFontMetricsF metrics(view.font());
  qreal narrowest = std::numeric_limits<qreal>::max();
  qreal widest = -1;
  // The totals close the log: look from its end, and only as far as a line
  // that is neither a totals line nor empty before the first one is found.
  for (QTextBlock block = document.lastBlock(); block.isValid(); block = block.previous()) {
    const QString text = block.text();
    if (!IsTotalsLine(text)) {
      if (widest < 0 || text.isEmpty()) continue;
      break;
    }
    const qreal width = metrics.horizontalAdvance(text.left(text.indexOf(u'\t')));
    narrowest = std::min(narrowest, width);
    widest = std::max(widest, width);
  }

  QTextOption option = document.defaultTextOption();
  if (widest < 0) {
    option.setTabs({});
  } else {
    const qreal indent = std::min(view.tabStopDistance(), narrowest);
    // A space's width after the widest label, so the colon never touches it.
    const qreal stop = widest + metrics.horizontalAdvance(u' ');
    option.setTabs({QTextOption::Tab(indent, QTextOption::LeftTab), QTextOption::Tab(stop, QTextOption::LeftTab)});
  }
  if (option.tabs() != document.defaultTextOption().tabs()) document.setDefaultTextOption(option);
}

}  // namespace kestrel
