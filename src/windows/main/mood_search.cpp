/*
 * Walks the names once around with matches as the test; the caller's position carries the search
 * from one call to the next.
 */
#include "windows/main/mood_search.h"

namespace MoodSearch {

bool matches(const QString& name, const QString& text)
{
    if (text.isEmpty())
        return false;
    // "lit" misses "Moonlit Lit": the first hit follows an "n", and the later word is not tried.
    const auto at = name.indexOf(text, 0, Qt::CaseInsensitive);
    if (at < 0)
        return false;
    if (at == 0)
        return true;
    const QChar before = name.at(at - 1);
    return before == QLatin1Char(' ') || before == QLatin1Char(';') || before == QLatin1Char('.')
        || before == QLatin1Char(',');
}

int find(const QStringList& names, QString& text, bool again, int& position)
{
    const int n = static_cast<int>(names.size());
    if (n == 0)
        return -1;
    int p = position >= 1 && position <= n ? position : 1;
    if (again)
        p = p % n + 1;
    for (int step = 0; step < n; ++step) {
        // With n = 5 and p = 4, k runs 4, 5, 1, 2, 3.
        const int k = (p - 1 + step) % n + 1;
        if (matches(names.at(k - 1), text)) {
            text = names.at(k - 1);
            position = k;
            return k - 1;
        }
    }
    return -1;
}

} // namespace MoodSearch
