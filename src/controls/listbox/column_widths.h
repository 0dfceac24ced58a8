#pragma once

#include <QList>
#include <QString>

// The column-width text of a list: entries separated by ",", one per column
// from column 0. An entry is a width in pixels ("35"), a share of the list's
// width ("40%"), or a part of what is left over ("*", "2*"); a missing or
// empty entry counts as "*". Fixed and per-cent widths are given first, the
// rest is split among the "*" columns by their weights (the last of them takes
// the rounding remainder). No width is below 0.
QList<int> ColumnWidthsActual(const QString& widths, int columns, int available);
