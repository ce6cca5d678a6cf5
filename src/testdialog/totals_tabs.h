#pragma once
// The totals at the end of a test log are "label\t: value" lines. Left to the
// view's even tab stops, a short label ("Files Deleted") reaches another stop
// than a long one ("Registry Values Deleted") in most fonts. The view gets two
// stops of its own: the first no further than the narrowest label, so lines
// that begin with a tab keep their indent, and the second just past the widest
// label, where every label's tab therefore lands and the colons line up.

#include <QString>

namespace kestrel {

class CLogView;

// Whether a line of the view is a "label\t: value" line: text without a tab,
// one tab, then ":".
bool IsTotalsLine(const QString& line);

// Sets the tab stops of `view` for the totals lines it holds, measured in its
// font; with none, the view's even stops. Call again when the font changes.
void AlignTotals(CLogView& view);

}  // namespace kestrel
