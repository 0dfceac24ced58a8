#pragma once

#include <QString>

// The mood timer and every mood change (module MoodSound). A mood plays until
// the user, the mood timer (after each mood's play time, column PlayTime, in
// one of three play orders) or a schedule row changes it. Every change goes
// through fadeChangeMood: a change asked for by a timer or a schedule row
// (byTimer) fades the overall volume down first while fadeDnMoodOK is set and
// sound plays, and the effects tick (DoMoodFade) makes the change when the
// fade ends; any other change happens at once. The change itself is
// MoodEngine::ChangeMood.
//
// A schedule row suspends a running mood timer (MoodTimerSaved) and counts
// its minimum play time in the same counter, MoodTimeCount; the end of that
// time, switching the schedule off or any change asked for by the user gives
// the timer back (restoreMoodTimer).
//
// Play orders (MoodChangeMode, and the mode arguments below): 0 random within
// the shown theme (the playing mood may be drawn again), 1 list order with
// wrap-around, 2 the marked moods of the theme in list order, falling back to
// list order when the theme has none; -1 as an argument means MoodChangeMode;
// any other code chooses no mood.
//
// Operations marked "failures go to the error handler" hand any failure to
// ErrorReporter::HandleError and return normally (a function with what it had
// reached, or -1 / empty text); the others pass failures to their caller.
// Main thread only.
//
// The operations are MoodEngine's (engine/mood_sound.h); here are the codes
// its arguments take. SelectRandomMood, SelectSequentialMood and
// SelectListMood read only the mood table.
namespace MoodSound {

// fadeChangeMood's n for the mood a schedule row suspended, else the playing one.
inline constexpr int kSavedMood = -1;
// The play order mode of selectMood and getNextMoodNum that stands for the
// mood timer's own (MoodChangeMode).
inline constexpr int kTimerOrder = -1;
// Any mood of the shown theme, uniformly; -1 for an empty theme. One draw of
// Random::shared().
int SelectRandomMood();
// The mood in the row `step` away from the playing mood's row, wrapping; the
// first row (forward) or the last (backward) when the playing mood is not in
// the theme; -1 for an empty theme.
int SelectSequentialMood(int step);
// The next marked mood of the theme `step` away in list order, wrapping (the
// playing mood is tested last); SelectSequentialMood(step) when the theme
// has none marked; -1 for an empty theme.
int SelectListMood(int step);

} // namespace MoodSound
