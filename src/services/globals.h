#pragma once

#include "services/array2d.h"
#include "services/random.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <array>
#include <vector>

namespace App {
// Set as soon as the program has been asked to quit; windows that close
// then are closing for good.
inline bool ShutDown = false;
} // namespace App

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

// --- Main window and its lists -----------------------------------------------
// Places are screen pixels. The first-run places depend on the main screen:
// SetFirstRunPlaces gives them for a screen size.
struct MainWindowState {
    int WindowWidth = 610; // normal mode
    int WindowHeight = 350;
    int GlimWaverTop = 0;
    int GlimWaverLeft = 0;
    int GlimWaverSmallTop = 0;
    int GlimWaverSmallLeft = 0;
    bool WindowSmall = false; // only the top panel shows
    bool GlimWaverToolbarVisible = false;
    int ThemeWidth = 157; // themes list, left of the divider
    int MoodWidth = 453; // moods list; not kept in a file
    bool GWwindowHidden = false; // hidden instead of closed
    bool GWwindowClosed = false; // the program is quitting
    bool NoMainOpen = false; // reopening the application does not show the main window
    bool QuitOnGWclose = false; // kept in the preferences file only
    bool WindowDrag = true; // windows move when dragged by their background
    int ColumnCount = 0; // 6 once the moods list has opened
    std::vector<int> ColumnWidth; // per column; 0 stands for the designed width
    int MoodsListSortColumn = -1; // -1: the theme's own order
    int MoodsListSortDirection = 1; // 1 ascending, -1 descending, 0 the theme's order
};
inline MainWindowState mainWindow;
inline int& WindowWidth = mainWindow.WindowWidth;
inline int& WindowHeight = mainWindow.WindowHeight;
inline int& GlimWaverTop = mainWindow.GlimWaverTop;
inline int& GlimWaverLeft = mainWindow.GlimWaverLeft;
inline int& GlimWaverSmallTop = mainWindow.GlimWaverSmallTop;
inline int& GlimWaverSmallLeft = mainWindow.GlimWaverSmallLeft;
inline bool& WindowSmall = mainWindow.WindowSmall;
inline bool& GlimWaverToolbarVisible = mainWindow.GlimWaverToolbarVisible;
inline int& ThemeWidth = mainWindow.ThemeWidth;
inline int& MoodWidth = mainWindow.MoodWidth;
inline bool& GWwindowHidden = mainWindow.GWwindowHidden;
inline bool& GWwindowClosed = mainWindow.GWwindowClosed;
inline bool& NoMainOpen = mainWindow.NoMainOpen;
inline bool& QuitOnGWclose = mainWindow.QuitOnGWclose;
inline bool& WindowDrag = mainWindow.WindowDrag;
inline int& ColumnCount = mainWindow.ColumnCount;
inline std::vector<int>& ColumnWidth = mainWindow.ColumnWidth;
inline int& MoodsListSortColumn = mainWindow.MoodsListSortColumn;
inline int& MoodsListSortDirection = mainWindow.MoodsListSortDirection;

// --- Other windows ------------------------------------------------------------
struct WindowPlaces {
    int SceneWindowWidth = 280;
    int SceneWindowHeight = 200;
    int SceneWindowTop = 0;
    int SceneWindowLeft = 0;
    int SceneListWindowWidth = 280;
    int SceneListWindowHeight = 200;
    bool ShowScene = false;
    bool ShowSceneListWindow = false;
    bool AutoSizeSceneWindow = false;
    bool PreserveAspectRatio = true;
    int EditWindowTop = 0;
    int EditWindowLeft = 0;
    // 9999: the editor limits its size when it opens, so a first run opens it as large as allowed.
    int EditWindowHeight = 9999;
    int EditWindowWidth = 9999;
    int EditScrollHoriz = 0;
    int EditScrollVert = 0;
    int EditPageNumber = 0; // 0..2
    int ScalesHeight = 200;
    bool ShowEditMoodsWindow = false; // open at the last quit
    int PrefWindowTop = 0;
    int PrefWindowLeft = 0;
    int PrefsTabNum = 0;
    int MiniControlWindowTop = 0;
    int MiniControlWindowLeft = 0;
    bool ShowMiniControls = false;
    int KeyboardTop = 0;
    int KeyboardLeft = 0;
    bool ShowKeyboard = false;
    int RecordWindowTop = 0;
    int RecordWindowLeft = 0;
    bool ShowRecordWindow = false;
    int ColorWindowTop = 0;
    int ColorWindowLeft = 0;
    int ColorWindowWidth = 200;
    int ColorWindowCanvasHeight = 20; // pixels per row of blocks
    int ColorWindowHeight = 16; // kept in the preferences file only
    int ChimeWindowTop = 0;
    int ChimeWindowLeft = 0;
    std::array<double, 2> ChimeScale { 0.5, 0.7 }; // width and height ratios
    // Minimised at the last quit: 0 main, 1 volumes, 2 picture, 3 unused, 4 mood editor, 5 recording.
    std::array<bool, 6> WindowMinimized {};
};
inline WindowPlaces windowPlaces;
inline int& SceneWindowWidth = windowPlaces.SceneWindowWidth;
inline int& SceneWindowHeight = windowPlaces.SceneWindowHeight;
inline int& SceneWindowTop = windowPlaces.SceneWindowTop;
inline int& SceneWindowLeft = windowPlaces.SceneWindowLeft;
inline int& SceneListWindowWidth = windowPlaces.SceneListWindowWidth;
inline int& SceneListWindowHeight = windowPlaces.SceneListWindowHeight;
inline bool& ShowScene = windowPlaces.ShowScene;
inline bool& ShowSceneListWindow = windowPlaces.ShowSceneListWindow;
inline bool& AutoSizeSceneWindow = windowPlaces.AutoSizeSceneWindow;
inline bool& PreserveAspectRatio = windowPlaces.PreserveAspectRatio;
inline int& EditWindowTop = windowPlaces.EditWindowTop;
inline int& EditWindowLeft = windowPlaces.EditWindowLeft;
inline int& EditWindowHeight = windowPlaces.EditWindowHeight;
inline int& EditWindowWidth = windowPlaces.EditWindowWidth;
inline int& EditScrollHoriz = windowPlaces.EditScrollHoriz;
inline int& EditScrollVert = windowPlaces.EditScrollVert;
inline int& EditPageNumber = windowPlaces.EditPageNumber;
inline int& ScalesHeight = windowPlaces.ScalesHeight;
inline bool& ShowEditMoodsWindow = windowPlaces.ShowEditMoodsWindow;
inline int& PrefWindowTop = windowPlaces.PrefWindowTop;
inline int& PrefWindowLeft = windowPlaces.PrefWindowLeft;
inline int& PrefsTabNum = windowPlaces.PrefsTabNum;
inline int& MiniControlWindowTop = windowPlaces.MiniControlWindowTop;
inline int& MiniControlWindowLeft = windowPlaces.MiniControlWindowLeft;
inline bool& ShowMiniControls = windowPlaces.ShowMiniControls;
inline int& KeyboardTop = windowPlaces.KeyboardTop;
inline int& KeyboardLeft = windowPlaces.KeyboardLeft;
inline bool& ShowKeyboard = windowPlaces.ShowKeyboard;
inline int& RecordWindowTop = windowPlaces.RecordWindowTop;
inline int& RecordWindowLeft = windowPlaces.RecordWindowLeft;
inline bool& ShowRecordWindow = windowPlaces.ShowRecordWindow;
inline int& ColorWindowTop = windowPlaces.ColorWindowTop;
inline int& ColorWindowLeft = windowPlaces.ColorWindowLeft;
inline int& ColorWindowWidth = windowPlaces.ColorWindowWidth;
inline int& ColorWindowCanvasHeight = windowPlaces.ColorWindowCanvasHeight;
inline int& ColorWindowHeight = windowPlaces.ColorWindowHeight;
inline int& ChimeWindowTop = windowPlaces.ChimeWindowTop;
inline int& ChimeWindowLeft = windowPlaces.ChimeWindowLeft;
inline std::array<double, 2>& ChimeScale = windowPlaces.ChimeScale;
inline std::array<bool, 6>& WindowMinimized = windowPlaces.WindowMinimized;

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

// --- Chimes and piano keyboard --------------------------------------------------
struct ChimesAndPiano {
    int ChimeArrangement = 1;
    int ChimeMotion = 5;
    int ChimesFramerate = 0; // set by the chimes window from its timer
    int PianoOctave = 5;
    int PianoKey = 0;
    int pianoInstNum = 0;
    int pianoKeyVel = 64;
    bool pianoHoldNotes = false;
    bool pianoAllInst = false;
};
inline ChimesAndPiano chimesAndPiano;
inline int& ChimeArrangement = chimesAndPiano.ChimeArrangement;
inline int& ChimeMotion = chimesAndPiano.ChimeMotion;
inline int& ChimesFramerate = chimesAndPiano.ChimesFramerate;
inline int& PianoOctave = chimesAndPiano.PianoOctave;
inline int& PianoKey = chimesAndPiano.PianoKey;
inline int& pianoInstNum = chimesAndPiano.pianoInstNum;
inline int& pianoKeyVel = chimesAndPiano.pianoKeyVel;
inline bool& pianoHoldNotes = chimesAndPiano.pianoHoldNotes;
inline bool& pianoAllInst = chimesAndPiano.pianoAllInst;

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

// The first-run places of every window for a main screen of the given size:
// the main window centred (halves truncated), the others at its top and 10
// pixels right of it, the keyboard 10 pixels below it.
void SetFirstRunPlaces(int screenWidth, int screenHeight);
// The screen size resetModuleState() assumes, since no screen is asked for here.
inline constexpr int kNominalScreenWidth = 1280;
inline constexpr int kNominalScreenHeight = 800;

// Every property back to its first-run value (the places for the nominal
// screen, GlimWaverPrefsPath from the configuration folder of this moment,
// FirstLaunchDate now), Initialize::ResetPrefs included. The tables the
// built-in library fills in stage 1 (Notes, NumInst, NumScales, themes) are
// emptied; Mood::InitMoods and its companions fill them. For tests.
void resetModuleState();

} // namespace Globals

// The start-up module's one flag: the user confirmed a reset of the preferences.
namespace Initialize {
inline bool ResetPrefs = false;
} // namespace Initialize
