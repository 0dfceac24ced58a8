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
// in state/. Every property starts at its first-run value; resetModuleState()
// puts them all back, for tests.
// Main thread only.
namespace Globals {

// The one shared random generator, seeded once at start-up.
inline Random r;

// Preferences and switches.
inline bool AskFirst = true;
inline bool AutoSaveFiles = true;
inline bool RandomKeyChange = true; // the playing mood makes random key changes; SetMood sets it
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
inline int UserMoodIndex = 0; // position of the playing mood in UserMoodNums, -1 when not marked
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

// --- Main window and its lists -----------------------------------------------
// Places are screen pixels. The first-run places depend on the main screen:
// SetFirstRunPlaces gives them for a screen size.
inline int WindowWidth = 610; // normal mode
inline int WindowHeight = 350;
inline int GlimWaverTop = 0;
inline int GlimWaverLeft = 0;
inline int GlimWaverSmallTop = 0;
inline int GlimWaverSmallLeft = 0;
inline bool WindowSmall = false; // only the top panel shows
inline bool GlimWaverToolbarVisible = false;
inline int ThemeWidth = 157; // themes list, left of the divider
inline int MoodWidth = 453; // moods list; not kept in a file
inline bool GWwindowHidden = false; // hidden instead of closed
inline bool GWwindowClosed = false; // the program is quitting
inline bool NoMainOpen = false; // reopening the application does not show the main window
inline bool QuitOnGWclose = false; // kept in the preferences file only
inline bool WindowDrag = true; // windows move when dragged by their background
inline int ColumnCount = 0; // 6 once the moods list has opened
inline std::vector<int> ColumnWidth; // per column; 0 stands for the designed width
inline int MoodsListSortColumn = -1; // -1: the theme's own order
inline int MoodsListSortDirection = 1; // 1 ascending, -1 descending, 0 the theme's order

// --- Other windows ------------------------------------------------------------
inline int SceneWindowWidth = 280;
inline int SceneWindowHeight = 200;
inline int SceneWindowTop = 0;
inline int SceneWindowLeft = 0;
inline int SceneListWindowWidth = 280;
inline int SceneListWindowHeight = 200;
inline bool ShowScene = false;
inline bool ShowSceneListWindow = false;
inline bool AutoSizeSceneWindow = false;
inline bool PreserveAspectRatio = true;
inline int EditWindowTop = 0;
inline int EditWindowLeft = 0;
// 9999: the editor limits its size when it opens, so a first run opens it as large as allowed.
inline int EditWindowHeight = 9999;
inline int EditWindowWidth = 9999;
inline int EditScrollHoriz = 0;
inline int EditScrollVert = 0;
inline int EditPageNumber = 0; // 0..2
inline int ScalesHeight = 200;
inline bool ShowEditMoodsWindow = false; // open at the last quit
inline int PrefWindowTop = 0;
inline int PrefWindowLeft = 0;
inline int PrefsTabNum = 0;
inline int MiniControlWindowTop = 0;
inline int MiniControlWindowLeft = 0;
inline bool ShowMiniControls = false;
inline int KeyboardTop = 0;
inline int KeyboardLeft = 0;
inline bool ShowKeyboard = false;
inline int RecordWindowTop = 0;
inline int RecordWindowLeft = 0;
inline bool ShowRecordWindow = false;
inline int ColorWindowTop = 0;
inline int ColorWindowLeft = 0;
inline int ColorWindowWidth = 200;
inline int ColorWindowCanvasHeight = 20; // pixels per row of blocks
inline int ColorWindowHeight = 16; // kept in the preferences file only
inline int ChimeWindowTop = 0;
inline int ChimeWindowLeft = 0;
inline std::array<double, 2> ChimeScale { 0.5, 0.7 }; // width and height ratios
// Minimised at the last quit: 0 main, 1 volumes, 2 picture, 3 unused, 4 mood editor, 5 recording.
inline std::array<bool, 6> WindowMinimized {};

// --- Window appearance and input ------------------------------------------------
inline double WindowTransparency = 1.0; // opacity 0.1..1
inline bool WindowShadow = true;
inline bool DoLiveResize = true; // the loading sequence sets it from the processor test
inline bool limitWindowPosition = true; // keep 100 pixels of every window on screen
inline bool useTheFinger = true; // pointing-hand cursor over controls
inline int mouseWheelSign = -1;
inline bool ShowHelpTags = true;
inline bool HideFileExt = true;
inline const QString CheckMark = QString(QChar(0x2713));

// --- Chimes and piano keyboard --------------------------------------------------
inline int ChimeArrangement = 1;
inline int ChimeMotion = 5;
inline int ChimesFramerate = 0; // set by the chimes window from its timer
inline int PianoOctave = 5;
inline int PianoKey = 0;
inline int pianoInstNum = 0;
inline int pianoKeyVel = 64;
inline bool pianoHoldNotes = false;
inline bool pianoAllInst = false;

// --- Mood-timer and mood-file extras -------------------------------------------------
inline bool TimerChangeAllMoods = false;
inline std::array<int, 32> Favorites {}; // kept in the mood file only
inline int MoodTimeOld = 0; // play time older files gave every mood, in seconds

// --- Pictures -------------------------------------------------------------------------
// SceneTitle and SceneTime have SceneCount + 1 entries; entry 0 holds the count.
inline int PicNum = 1; // current picture, from 1; 0 when there are none
inline int SceneCount = 0;
inline QStringList SceneTitle { QStringLiteral("0") };
inline std::vector<int> SceneTime { 0 }; // seconds per picture
inline int SceneTimeCount = 0;
inline int SceneChangeMode = 1; // 0 random, 1 sequential, 2 the marked list
inline bool SceneTimerOn = false;
inline bool TimerChangeAllScenes = false;
inline int NumUserScenes = 0;
inline std::vector<int> UserSceneNums; // marked pictures by number
inline int UserSceneIndex = 0;
inline int SceneTimeOld = 0; // display time older mood files gave every picture

// --- Sound ----------------------------------------------------------------------------
inline bool UseLogVol = false;
inline bool RandomStartVolume = true;
inline bool RestartEnabled = true; // daily synthesizer restart

// --- Files and folders ----------------------------------------------------------------
// Folder references are absolute paths; the empty text stands for none.
inline QString GlimWaverPrefsPath; // "GlimWaver" in the configuration folder
inline QString GlimWaverSupportPath; // set by the loading sequence
inline QString SceneFolderPath; // set by the loading sequence
inline bool FirstTimeRun = false;

// --- Help and run information -----------------------------------------------------------
inline int HelpTopicNum = 0;
inline int HelpTextPos = 0;
inline bool SearchAllHelp = false; // kept in the preferences file only
inline QDateTime FirstLaunchDate; // the moment start-up stage 1 ran

// The first-run places of every window for a main screen of the given size:
// the main window centred (halves truncated), the others at its top and 10
// pixels right of it, the keyboard 10 pixels below it.
void SetFirstRunPlaces(int screenWidth, int screenHeight);
// The screen size resetModuleState() assumes, since no screen is asked for here.
inline constexpr int kNominalScreenWidth = 1280;
inline constexpr int kNominalScreenHeight = 800;

// The mood's 0-based row in the theme's list; -1 when the theme is beyond the
// table, its count exceeds the table's columns, or the mood is not in it.
int MoodToRow(int mood, int theme);
// True when mood + 1 is in UserMoodNums.
bool InMoodTimerList(int mood);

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
