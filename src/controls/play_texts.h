#pragma once

#include <QString>

// What the play controls show of the player's state: the Pause items of the
// Controls and the tray menus, the pause buttons of the main window and the
// mini controller, the mood-timer button and the tray menu's item numbers.
namespace PlayTexts {

// Items of the tray menu, numbered from 1.
inline constexpr int kDockShuffleItem = 1;
inline constexpr int kDockPauseItem = 3;

// The Pause item names what choosing it does: "Pause" while playing, "Play"
// while paused.
QString PauseItemText(bool playing);
// The pause buttons' face: 0 while playing, 1 while paused.
int PauseButtonType(bool playing);
// The player's state as a screen reader is told it when it changes:
// "Paused", or "Playing" and the mood ("Playing Bells at Evening"); a mood
// made current while paused is named after the pause, as the picture
// window's line names it ("Paused: Cloudy Sky").
QString PlayStateNews(bool playing, const QString& mood, bool moodStarted = false);
// The mood-timer button's face: 100 while the timer is on, 101 while off.
int MoodTimerButtonType(bool timerOn);

} // namespace PlayTexts
