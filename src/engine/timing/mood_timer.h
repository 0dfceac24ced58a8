#pragma once

#include <QString>

// The mood timer and every mood change (module MoodSound). A mood plays until
// the user, the mood timer (after each mood's play time, column PlayTime, in
// one of three play orders) or a schedule row changes it. Every change goes
// through fadeChangeMood: a change asked for by a timer or a schedule row
// (byTimer) fades the overall volume down first while fadeDnMoodOK is set and
// sound plays, and the effects tick (DoMoodFade) makes the change when the
// fade ends; any other change happens at once. The change itself is the host's ChangeMood, which
// calls MoodSound::ChangeMood.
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
namespace MoodSound {

// The Shuffle menu item's check mark as UpdateMoodTimer last set it (checked
// exactly when the play order is random); ShuffleMood toggles from it.
inline bool ShuffleChecked = false;

// The one-second tick. While playing and no mood fade runs, counts the mood
// timer (changing the mood on the tick that brings the count past the mood's
// play time) and a schedule row's minimum play time (then going back to the
// mood saved when the row started). The picture timer counts in work of its
// own registered on the same tick. Failures go to the error handler.
void DoOneSecUpdate();

// The entry of every mood change asked for by the user, the mood timer or the
// schedule: mood n (below 0: the mood saved when a schedule row suspended the
// mood timer, else the playing mood); schedule is true when a schedule row
// asks. A mood that is not in the table (deleted since it was saved or
// scheduled) gives the playing mood. Failures go to the error handler.
void fadeChangeMood(int n, bool schedule);
// fadeChangeMood's n for the mood a schedule row suspended, else the playing one.
inline constexpr int kSavedMood = -1;
// fadeChangeMood with the mood in that row of the shown theme; nothing for a
// row outside the theme table.
void fadeChangeMoodRow(int row);
// Gives a suspended mood timer back with the count it had; refreshes its
// displays unless the application is shutting down.
void restoreMoodTimer();
// Switches the mood timer off and clears its count.
void CancelMoodTimer();
// Applies the mood timer's state after it was switched or set: refreshes its
// displays, moves at once to a marked mood when the timer runs in marked
// order and the playing mood is not marked, forgets a suspended timer when
// the timer is off. Failures go to the error handler.
void SetMoodTimer();
// The player's command: switches the mood timer on or off, then SetMoodTimer.
void SetMoodTimer(bool on);

// Changes to the mood that play order `mode` gives one step (+1 next, -1
// previous) away; when it gives none, switches the mood timer off and the
// mood plays on. Failures go to the error handler.
void selectMood(int step, int mode);
// The play order mode of selectMood and getNextMoodNum that stands for the
// mood timer's own (MoodChangeMode).
inline constexpr int kTimerOrder = -1;
// The mood that play order `mode` gives, or -1. Failures go to the error handler.
int getNextMoodNum(int step, int mode);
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
// selectMood(+1, kTimerOrder) and selectMood(-1, kTimerOrder): the play order's next and previous.
void NextMood();
void PreviousMood();
// The Shuffle command: while unchecked, starts the mood timer in random
// order; while checked, stops it and sets list order.
void ShuffleMood();

// Reports the mood timer's state (EngineHost::moodTimerChanged) after
// switching it off when the moods list is empty, with the Shuffle check mark
// and the seconds of the playing mood's play time. Failures go to the error
// handler.
void UpdateMoodTimer();
// The next-mood line of the status display: "At h:mm AM: <name>" for the
// schedule's next row when it comes before the mood timer's change (or the
// timer is off), else for the timer's next mood ("a Shuffled Mood..." in
// random order); "(Mood Timers Off)" when neither comes. In random order it
// draws once from Random::shared(). Failures go to the error handler.
QString getNextMoodUp();

// The overall-volume fade of the effects tick, one 0.2 s step: a fade-up
// rises toward MasterVolSet and ends there; a fade-down falls toward 0 and,
// when it gets there, changes to theNextMood, then gives the mood timer back
// (or, for a schedule row, starts counting its minimum play time). At most
// one of the two runs. Failures go to the caller.
void DoMoodFade();

} // namespace MoodSound
