#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <array>

class MoodEngine;

// The texts of the now-playing display and of the moods list's status
// columns, built from the mood model and the engine's soundfile state without
// a window. MoodStore gives them to the windows. Main thread only.
namespace MoodTexts {

// The playing mood's name and key: "Rain (key of C#)" for a mood in key 2
// with a random key change of 11. Failures go to the caller.
QString MoodAndKeyText();

// Mood's three instrument names joined by ", ", each instrument number
// limited to 1..MoodTables::NumInst. A failure goes to the error handler ("").
QString getInstrumentNameString(int mood);

// The soundfile names of a list for display, without their 12 setting
// characters and their extensions, joined by ", "; at most the first 32
// entries. With all off only the entries the engine found and opened
// (the engine's soundfiles.Available). Nothing to show: "(no soundfiles
// selected)", or "Soundfiles Folder Empty" while the soundfiles folder holds
// no files. A failure goes to the error handler ("").
QString FormatSoundfiles(const MoodEngine& engine, const QString& list, bool all);
// All entries, found or not. Failures go to the caller.
QString FormatSoundfiles(const QString& list);

// The sleep and wake events as the status display needs them.
struct SleepWakeTimes {
    bool sleepOn = false;
    QDateTime sleepAt;
    bool wakeOn = false;
    QDateTime wakeAt;
};

// Entry 2 of each information line: "Sleep at 9:30:00 PM" / "Sleep off" and
// "Wake at 7:05:00 AM" / "Wake off", both empty (skipped) while both are off.
std::array<QString, 2> SleepWakeTexts(const SleepWakeTimes& times);

// The three entries of each information line: mood and key, instruments,
// sleep; next mood, soundfiles playing, wake. Entry 0 is never empty.
// Failures go to the error handler.
std::array<QString, 3> InfoLine1(const MoodEngine& engine, const SleepWakeTimes& times = {});
std::array<QString, 3> InfoLine2(MoodEngine& engine, const SleepWakeTimes& times = {});

// Every entry shows for this many seconds before its line moves on.
inline constexpr int kInfoEntrySeconds = 5;

// The "Schedule" column of the moods list, one text per row of the shown
// theme: the mood's earliest schedule row as days from now ("00", "01", ...),
// "/" and its 12-hour time ("00/9:30:00 PM"), or "not set". Failures go to
// the error handler (the texts built so far).
QStringList MoodsListScheduleColumn(const QDateTime& now);

} // namespace MoodTexts
