/*
 * Turns a column-width text into pixels in two passes: the first settles fixed and per-cent
 * entries and notes the weight of the others, the second shares out what those entries left, which
 * is known only once the first is through.
 */
#include "controls/listbox/column_widths.h"

#include <QStringList>

#include <algorithm>

namespace {

// The number at the start of an entry: "40%" gives 40, "2*" 2, "abc" 0.
double leadingNumber(const QString& entry, bool* found)
{
    int end = 0;
    while (end < entry.size() && (entry[end].isDigit() || entry[end] == u'.'))
        ++end;
    bool ok = false;
    const double v = entry.left(end).toDouble(&ok);
    *found = ok;
    return ok ? v : 0.0;
}

} // namespace

QList<int> ColumnWidthsActual(const QString& widths, int columns, int available)
{
    QList<int> result(std::max(0, columns), 0);
    if (columns <= 0)
        return result;
    available = std::max(0, available);
    const QStringList entries = widths.split(u',');
    QList<double> starWeight(columns, 0.0);
    int used = 0;
    for (int c = 0; c < columns; ++c) {
        const QString e = c < entries.size() ? entries[c].trimmed() : QString();
        bool found = false;
        const double v = leadingNumber(e, &found);
        // "*" has no number before it and weighs 1, as does a missing entry; "0*" weighs 0 and its
        // column stays at width 0.
        if (e.isEmpty() || e.contains(u'*')) {
            starWeight[c] = found ? v : 1.0;
        } else if (e.endsWith(u'%')) {
            result[c] = static_cast<int>(available * v / 100.0);
            used += result[c];
        } else {
            result[c] = static_cast<int>(v);
            used += result[c];
        }
    }
    double totalWeight = 0;
    int lastStar = -1;
    for (int c = 0; c < columns; ++c)
        if (starWeight[c] > 0) {
            totalWeight += starWeight[c];
            lastStar = c;
        }
    // Fixed widths wider than the list leave 0 here, so the "*" columns vanish while the fixed
    // ones keep their size.
    const int rest = std::max(0, available - used);
    int given = 0;
    for (int c = 0; c < columns; ++c) {
        if (starWeight[c] <= 0)
            continue;
        // With 100 pixels left and three "*" columns, the first two get 33 each and the last 100 -
        // 66 = 34, so no pixel is lost.
        result[c] = c == lastStar ? rest - given : static_cast<int>(rest * starWeight[c] / totalWeight);
        given += result[c];
    }
    for (int& w : result)
        w = std::max(0, w);
    return result;
}
