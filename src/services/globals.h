#pragma once

#include "services/array2d.h"
#include "services/random.h"

#include <QString>
#include <QStringList>

#include <array>
#include <vector>

// The program's shared state (module Globals). It sits in the bottom layer
// because every subsystem, the common services included, reads it; the logic
// that loads and saves it (start-up, preferences file, deferred saving) lives
// in state/. Every property starts at its first-run value; resetModuleState()
// puts them all back, for tests.
// Main thread only.
namespace Globals {

// The one shared random generator, seeded once at start-up.
inline Random r;

// Preferences and switches.
inline bool AskFirst = true;
inline bool AutoSaveFiles = true;
inline bool RandomKeyChange = false;
inline bool ShowChimes = false; // the chimes window is switched on
inline bool ShowColors = false; // the note colours window is switched on
inline bool GlimWaverPausesRecording = true; // pausing play also pauses a recording

// Window state.
inline bool EditMoodsWindowOpened = false;
inline bool RecordWindowOpened = false;

// Tables shared by the mood model and the engine.
inline std::array<QString, 12> Notes; // note names, sharps only; filled by Mood::SetupNotes
inline int NumInst = 0; // 128 once the instrument names are set up
inline int NumScales = 0; // 19 once the built-in scales are set up

// Themes: ThemeRef(t, 0) is the number of moods in theme t, ThemeRef(t, 1..n)
// their mood rows in list order; the second dimension runs 0..Mood::NumMoods.
inline Array2D<int> ThemeRef;
inline QStringList ThemeName;
inline int NumThemes = 0;
inline int ThemeNum = 0; // the theme shown in the main window; 0 is "All Moods"

// Moods marked for the mood timer, each stored as mood row + 1.
inline std::vector<int> UserMoodNums;
inline int NumUserMoods = 0;
inline int UserMoodIndex = -1;
inline int currentMoodRow = -1;

// Session copy of each mood's soundfile list, resized with the mood table.
inline QStringList SaveSoundFileList;
// Separates the entries of a soundfile list: the one character with code 14.
inline const QString FileSeparator = QString(QChar(14));
// Added to a soundfile setting to form its character code.
inline constexpr int FileSeparatorValue = 15;

// Mean and spread in milliseconds of each instrument's note length and pause
// for the playing mood; written only by the engine's UpdatePauseSustain.
inline std::array<int, 3> PauseMean {};
inline std::array<int, 3> PauseSigma {};
inline std::array<int, 3> SustainMean {};
inline std::array<int, 3> SustainSigma {};

// Deferred saving.
inline bool SavePrefs = false;
inline bool SaveMoods = false;
inline bool saveInProgress = false;
inline int SaveDelayCount = 0;
inline int SaveDelayTime = 60;
// Drops every pending save: the delay count back to 0, both dirty flags off.
// The fatal-error path calls it so that nothing changed since the last save
// is written. A failure inside goes to the error handler.
void ResetSave();

// The current mood file; the empty name selects the default file.
inline QString MoodsFileName;
inline QString MoodsFilenameDisplayable = QStringLiteral("GlimWaver Moods");

// The mood's 0-based row in the theme's list; -1 when the theme is beyond the
// table, its count exceeds the table's columns, or the mood is not in it.
int MoodToRow(int mood, int theme);
// True when mood + 1 is in UserMoodNums.
bool InMoodTimerList(int mood);

// Every property back to its first-run value. For tests.
void resetModuleState();

} // namespace Globals
