#pragma once

#include "services/array2d.h"
#include "services/kept_values.h"

#include <QStringList>

#include <vector>

// The lists made of the mood table: the themes, the moods marked for the
// mood timer in the user's order, the theme the moods list shows and the
// playing mood's row in it. They belong to the mood model, which fills them
// with the table; the mood file reads and writes them, the engine's mood
// timer walks them, and the core's MoodStore is the one way windows read
// and change them. Main thread only.
namespace Mood {

// Themes: ThemeRef(t, 0) is the number of moods in theme t, ThemeRef(t, 1..n)
// their mood rows in list order; the second dimension runs 0..Mood::NumMoods.
// Then the moods marked for the mood timer, each stored as mood row + 1, and
// the session copy of each mood's soundfile list, resized with the mood table.
#define GW_MOOD_LISTS(S)                                                                                     \
    S(Array2D<int>, ThemeRef, {})                                                                            \
    S(QStringList, ThemeName, {})                                                                            \
    S(int, NumThemes, 0)                                                                                     \
    S(int, ThemeNum, 0) /* the theme shown in the main window; 0 is "All Moods" */                           \
    S(std::vector<int>, UserMoodNums, {})                                                                    \
    S(int, NumUserMoods, 0)                                                                                  \
    S(int, UserMoodIndex, 0) /* position of the playing mood in UserMoodNums, -1 when not marked */          \
    S(int, currentMoodRow, -1)                                                                               \
    /* The highlighted row of the moods list (-1 for none): the list reports */                              \
    /* it through MoodStore, the library commands read it and move it. */                                    \
    S(int, HighlightedRow, -1)                                                                               \
    S(QStringList, SaveSoundFileList, {})
GW_KEPT_VALUES(MoodLists, moodLists, GW_MOOD_LISTS)
#undef GW_MOOD_LISTS

// The mood's 0-based row in the theme's list; -1 when the theme is beyond the
// table, its count exceeds the table's columns, or the mood is not in it.
int MoodToRow(int mood, int theme);
// True when theme lists mood among its ThemeRef(theme, 1..n) entries; false
// for a theme outside the table and for a count beyond its columns.
bool MoodInTheme(int mood, int theme);
// True when mood + 1 is in the first NumUserMoods entries of UserMoodNums.
bool InMoodTimerList(int mood);
// The same; position becomes its first index there, -1 when absent.
bool InMoodTimerList(int mood, int& position);
// How many rows the moods list shows: the moods of the shown theme (0 when
// the theme is outside the table).
int ShownThemeCount();
// Moves the moods list's highlight to row (-1: none) and announces it
// (MoodModelHooks::moodRowHighlighted).
void HighlightRow(int row);

} // namespace Mood
