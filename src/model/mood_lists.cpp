/*
 * Searches the theme table and the mood timer's list, and moves the highlight. Stored counts are
 * checked against the real table or vector size before they steer a loop. Results are 0-based,
 * though themes start at column 1 and the timer list stores mood + 1.
 */
#include "model/mood_lists.h"

#include "model/mood.h"

#include <algorithm>

namespace Mood {

int MoodToRow(int mood, int theme)
{
    if (theme < 0 || theme >= ThemeRef.rows())
        return -1;
    const int count = ThemeRef(theme, 0);
    if (count >= ThemeRef.cols())
        return -1;
    for (int k = 1; k <= count; ++k) {
        if (ThemeRef(theme, k) == mood)
            return k - 1;
    }
    return -1;
}

bool MoodInTheme(int mood, int theme)
{
    if (theme < 0 || theme >= ThemeRef.rows() || ThemeRef.cols() < 1)
        return false;
    // A count beyond the table's columns can only come from a damaged file.
    if (ThemeRef(theme, 0) >= ThemeRef.cols())
        return false;
    return MoodToRow(mood, theme) >= 0;
}

bool InMoodTimerList(int mood, int& position)
{
    position = -1;
    // The smaller of the two bounds the search, so a count larger than the vector cannot read past
    // its end.
    const int count = std::min(NumUserMoods, static_cast<int>(UserMoodNums.size()));
    for (int k = 0; k < count; ++k) {
        if (UserMoodNums[static_cast<std::size_t>(k)] == mood + 1) {
            position = k;
            break;
        }
    }
    return position >= 0;
}

bool InMoodTimerList(int mood)
{
    int position = -1;
    return InMoodTimerList(mood, position);
}

int ShownThemeCount()
{
    if (ThemeNum < 0 || ThemeNum >= ThemeRef.rows() || ThemeRef.cols() < 1)
        return 0;
    // With 38 columns a stored count of 50 shows 37 rows.
    return std::clamp(ThemeRef(ThemeNum, 0), 0, ThemeRef.cols() - 1);
}

void HighlightRow(int row)
{
    // Stored before the event, so a listener reading HighlightedRow sees the new row.
    HighlightedRow = row;
    hooks().moodRowHighlighted(row);
}

} // namespace Mood
