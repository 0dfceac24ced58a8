#pragma once

#include "services/array2d.h"
#include "services/random.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <array>
#include <vector>

// The program's shared state (module Globals). It sits in the bottom layer
// because every subsystem, the common services included, reads it; the logic
// that loads and saves it (start-up, preferences file, deferred saving) lives
// in state/. The state is grouped by concern into structs whose members
// carry their first-run values, one object each; the names the program uses
// are references to those members, so a group can be read, compared or put
// back whole. resetModuleState() puts every group back, for tests.
// Main thread only.
namespace Globals {

// The one shared random generator, seeded once at start-up.
inline Random r;

// Preferences and switches.
struct Switches {
    bool AskFirst = true;
    bool AutoSaveFiles = true;
    bool RandomKeyChange = true; // the playing mood makes random key changes; SetMood sets it
    bool ShowChimes = false; // the chimes window is switched on
    bool ShowColors = false; // the note colours window is switched on
    bool GlimWaverPausesRecording = true; // pausing play also pauses a recording
};
inline Switches switches;
inline bool& AskFirst = switches.AskFirst;
inline bool& AutoSaveFiles = switches.AutoSaveFiles;
inline bool& RandomKeyChange = switches.RandomKeyChange;
inline bool& ShowChimes = switches.ShowChimes;
inline bool& ShowColors = switches.ShowColors;
inline bool& GlimWaverPausesRecording = switches.GlimWaverPausesRecording;

// Window state.
struct OpenWindows {
    bool EditMoodsWindowOpened = false;
    bool RecordWindowOpened = false;
};
inline OpenWindows openWindows;
inline bool& EditMoodsWindowOpened = openWindows.EditMoodsWindowOpened;
inline bool& RecordWindowOpened = openWindows.RecordWindowOpened;

// Tables shared by the mood model and the engine.
struct MoodTables {
    std::array<QString, 12> Notes; // note names, sharps only; filled by Mood::SetupNotes
    int NumInst = 0; // 128 once the instrument names are set up
    int NumScales = 0; // 19 once the built-in scales are set up
};
inline MoodTables moodTables;
inline std::array<QString, 12>& Notes = moodTables.Notes;
inline int& NumInst = moodTables.NumInst;
inline int& NumScales = moodTables.NumScales;

// Themes: ThemeRef(t, 0) is the number of moods in theme t, ThemeRef(t, 1..n)
// their mood rows in list order; the second dimension runs 0..Mood::NumMoods.
// Then the moods marked for the mood timer, each stored as mood row + 1, and
// the session copy of each mood's soundfile list, resized with the mood table.
struct MoodLists {
    Array2D<int> ThemeRef;
    QStringList ThemeName;
    int NumThemes = 0;
    int ThemeNum = 0; // the theme shown in the main window; 0 is "All Moods"
    std::vector<int> UserMoodNums;
    int NumUserMoods = 0;
    int UserMoodIndex = 0; // position of the playing mood in UserMoodNums, -1 when not marked
    int currentMoodRow = -1;
    QStringList SaveSoundFileList;
};
inline MoodLists moodLists;
inline Array2D<int>& ThemeRef = moodLists.ThemeRef;
inline QStringList& ThemeName = moodLists.ThemeName;
inline int& NumThemes = moodLists.NumThemes;
inline int& ThemeNum = moodLists.ThemeNum;
inline std::vector<int>& UserMoodNums = moodLists.UserMoodNums;
inline int& NumUserMoods = moodLists.NumUserMoods;
inline int& UserMoodIndex = moodLists.UserMoodIndex;
inline int& currentMoodRow = moodLists.currentMoodRow;
inline QStringList& SaveSoundFileList = moodLists.SaveSoundFileList;

// Separates the entries of a soundfile list: the one character with code 14.
inline const QString FileSeparator = QString(QChar(14));
// Added to a soundfile setting to form its character code.
inline constexpr int FileSeparatorValue = 15;

// Mean and spread in milliseconds of each instrument's note length and pause
// for the playing mood; written only by the engine's UpdatePauseSustain.
struct NoteTiming {
    std::array<int, 3> PauseMean {};
    std::array<int, 3> PauseSigma {};
    std::array<int, 3> SustainMean {};
    std::array<int, 3> SustainSigma {};
};
inline NoteTiming noteTiming;
inline std::array<int, 3>& PauseMean = noteTiming.PauseMean;
inline std::array<int, 3>& PauseSigma = noteTiming.PauseSigma;
inline std::array<int, 3>& SustainMean = noteTiming.SustainMean;
inline std::array<int, 3>& SustainSigma = noteTiming.SustainSigma;

// Deferred saving.
struct SaveState {
    bool SavePrefs = false;
    bool SaveMoods = false;
    bool saveInProgress = false;
    int SaveDelayCount = 0;
    int SaveDelayTime = 60;
};
inline SaveState saveState;
inline bool& SavePrefs = saveState.SavePrefs;
inline bool& SaveMoods = saveState.SaveMoods;
inline bool& saveInProgress = saveState.saveInProgress;
inline int& SaveDelayCount = saveState.SaveDelayCount;
inline int& SaveDelayTime = saveState.SaveDelayTime;
// Drops every pending save: the delay count back to 0, both dirty flags off.
// The fatal-error path calls it so that nothing changed since the last save
// is written. A failure inside goes to the error handler.
void ResetSave();

// The current mood file; the empty name selects the default file.
struct MoodFileState {
    QString MoodsFileName;
    QString MoodsFilenameDisplayable = QStringLiteral("GlimWaver Moods");
};
inline MoodFileState moodFile;
inline QString& MoodsFileName = moodFile.MoodsFileName;
inline QString& MoodsFilenameDisplayable = moodFile.MoodsFilenameDisplayable;

// --- Window appearance and input ------------------------------------------------
struct Appearance {
    double WindowTransparency = 1.0; // opacity 0.1..1
    bool WindowShadow = true;
    bool DoLiveResize = true; // the loading sequence sets it from the processor test
    bool limitWindowPosition = true; // keep 100 pixels of every window on screen
    bool useTheFinger = true; // pointing-hand cursor over controls
    int mouseWheelSign = -1;
    bool ShowHelpTags = true;
    bool HideFileExt = true;
};
inline Appearance appearance;
inline double& WindowTransparency = appearance.WindowTransparency;
inline bool& WindowShadow = appearance.WindowShadow;
inline bool& DoLiveResize = appearance.DoLiveResize;
inline bool& limitWindowPosition = appearance.limitWindowPosition;
inline bool& useTheFinger = appearance.useTheFinger;
inline int& mouseWheelSign = appearance.mouseWheelSign;
inline bool& ShowHelpTags = appearance.ShowHelpTags;
inline bool& HideFileExt = appearance.HideFileExt;
inline const QString CheckMark = QString(QChar(0x2713));

// --- Mood-timer and mood-file extras -------------------------------------------------
struct MoodFileExtras {
    bool TimerChangeAllMoods = false;
    std::array<int, 32> Favorites {}; // kept in the mood file only
    int MoodTimeOld = 0; // play time older files gave every mood, in seconds
};
inline MoodFileExtras moodFileExtras;
inline bool& TimerChangeAllMoods = moodFileExtras.TimerChangeAllMoods;
inline std::array<int, 32>& Favorites = moodFileExtras.Favorites;
inline int& MoodTimeOld = moodFileExtras.MoodTimeOld;

// --- Pictures -------------------------------------------------------------------------
// SceneTitle and SceneTime have SceneCount + 1 entries; entry 0 holds the count.
struct Pictures {
    int PicNum = 1; // current picture, from 1; 0 when there are none
    int SceneCount = 0;
    QStringList SceneTitle { QStringLiteral("0") };
    std::vector<int> SceneTime { 0 }; // seconds per picture
    int SceneTimeCount = 0;
    int SceneChangeMode = 1; // 0 random, 1 sequential, 2 the marked list
    bool SceneTimerOn = false;
    bool TimerChangeAllScenes = false;
    int NumUserScenes = 0;
    std::vector<int> UserSceneNums; // marked pictures by number
    int UserSceneIndex = 0;
    int SceneTimeOld = 0; // display time older mood files gave every picture
};
inline Pictures pictures;
inline int& PicNum = pictures.PicNum;
inline int& SceneCount = pictures.SceneCount;
inline QStringList& SceneTitle = pictures.SceneTitle;
inline std::vector<int>& SceneTime = pictures.SceneTime;
inline int& SceneTimeCount = pictures.SceneTimeCount;
inline int& SceneChangeMode = pictures.SceneChangeMode;
inline bool& SceneTimerOn = pictures.SceneTimerOn;
inline bool& TimerChangeAllScenes = pictures.TimerChangeAllScenes;
inline int& NumUserScenes = pictures.NumUserScenes;
inline std::vector<int>& UserSceneNums = pictures.UserSceneNums;
inline int& UserSceneIndex = pictures.UserSceneIndex;
inline int& SceneTimeOld = pictures.SceneTimeOld;

// --- Sound ----------------------------------------------------------------------------
struct SoundSwitches {
    bool UseLogVol = false;
    bool RandomStartVolume = true;
    bool RestartEnabled = true; // daily synthesizer restart
};
inline SoundSwitches sound;
inline bool& UseLogVol = sound.UseLogVol;
inline bool& RandomStartVolume = sound.RandomStartVolume;
inline bool& RestartEnabled = sound.RestartEnabled;

// --- Files and folders ----------------------------------------------------------------
// Folder references are absolute paths; the empty text stands for none.
struct Folders {
    QString GlimWaverPrefsPath; // "GlimWaver" in the configuration folder
    QString GlimWaverSupportPath; // set by the loading sequence
    QString SceneFolderPath; // set by the loading sequence
    bool FirstTimeRun = false;
};
inline Folders folders;
inline QString& GlimWaverPrefsPath = folders.GlimWaverPrefsPath;
inline QString& GlimWaverSupportPath = folders.GlimWaverSupportPath;
inline QString& SceneFolderPath = folders.SceneFolderPath;
inline bool& FirstTimeRun = folders.FirstTimeRun;

// --- Help and run information -----------------------------------------------------------
struct RunInfo {
    int HelpTopicNum = 0;
    int HelpTextPos = 0;
    bool SearchAllHelp = false; // kept in the preferences file only
    QDateTime FirstLaunchDate; // the moment start-up stage 1 ran
};
inline RunInfo runInfo;
inline int& HelpTopicNum = runInfo.HelpTopicNum;
inline int& HelpTextPos = runInfo.HelpTextPos;
inline bool& SearchAllHelp = runInfo.SearchAllHelp;
inline QDateTime& FirstLaunchDate = runInfo.FirstLaunchDate;

// The mood's 0-based row in the theme's list; -1 when the theme is beyond the
// table, its count exceeds the table's columns, or the mood is not in it.
int MoodToRow(int mood, int theme);
// True when mood + 1 is in UserMoodNums.
bool InMoodTimerList(int mood);

// Every property back to its first-run value (GlimWaverPrefsPath from the configuration folder of this moment,
// FirstLaunchDate now), Initialize::ResetPrefs included. The tables the
// built-in library fills in stage 1 (Notes, NumInst, NumScales, themes) are
// emptied; Mood::InitMoods and its companions fill them. For tests.
void resetModuleState();

} // namespace Globals

// The start-up module's one flag: the user confirmed a reset of the preferences.
namespace Initialize {
inline bool ResetPrefs = false;
} // namespace Initialize
