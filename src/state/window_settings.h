#pragma once

#include "services/module_reset.h"

#include <array>
#include <vector>

// Each window's settings: where it stands, how large it is, whether it was
// shown at the last quit, and what it keeps of its own controls. The window
// owns them; they live in this layer because the preferences file keeps them
// (state/prefs_file_layout binds each value to its line). Every value starts
// at its first-run value. Places are screen pixels; the first-run places
// depend on the main screen (SetFirstRunPlaces). Main thread only.

// --- The main window and its lists ------------------------------------------------------
namespace MainWindowSettings {
struct Settings {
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
    bool NoMainOpen = false; // reopening the application does not show the main window
    bool QuitOnGWclose = false; // kept in the preferences file only
    bool WindowDrag = true; // windows move when dragged by their background
    int ColumnCount = 0; // 6 once the moods list has opened
    std::vector<int> ColumnWidth; // per column; 0 stands for the designed width
    int MoodsListSortColumn = -1; // -1: the theme's own order
    int MoodsListSortDirection = 1; // 1 ascending, -1 descending, 0 the theme's order
    // Minimised at the last quit: 0 main, 1 volumes, 2 picture, 3 unused, 4 mood editor, 5 recording.
    std::array<bool, 6> WindowMinimized {};
};
inline Settings settings;
inline int& WindowWidth = settings.WindowWidth;
inline int& WindowHeight = settings.WindowHeight;
inline int& GlimWaverTop = settings.GlimWaverTop;
inline int& GlimWaverLeft = settings.GlimWaverLeft;
inline int& GlimWaverSmallTop = settings.GlimWaverSmallTop;
inline int& GlimWaverSmallLeft = settings.GlimWaverSmallLeft;
inline bool& WindowSmall = settings.WindowSmall;
inline bool& GlimWaverToolbarVisible = settings.GlimWaverToolbarVisible;
inline int& ThemeWidth = settings.ThemeWidth;
inline int& MoodWidth = settings.MoodWidth;
inline bool& GWwindowHidden = settings.GWwindowHidden;
inline bool& NoMainOpen = settings.NoMainOpen;
inline bool& QuitOnGWclose = settings.QuitOnGWclose;
inline bool& WindowDrag = settings.WindowDrag;
inline int& ColumnCount = settings.ColumnCount;
inline std::vector<int>& ColumnWidth = settings.ColumnWidth;
inline int& MoodsListSortColumn = settings.MoodsListSortColumn;
inline int& MoodsListSortDirection = settings.MoodsListSortDirection;
inline std::array<bool, 6>& WindowMinimized = settings.WindowMinimized;

// The first-run places of every window for a main screen of the given size:
// the main window centred (halves truncated), the others at its top and 10
// pixels right of it, the keyboard 10 pixels below it.
void SetFirstRunPlaces(int screenWidth, int screenHeight);
// The screen size resetModuleState() assumes, since no screen is asked for here.
inline constexpr int kNominalScreenWidth = 1280;
inline constexpr int kNominalScreenHeight = 800;

// Every window's settings back to their first-run values, the places for the
// nominal screen. For tests.
void resetModuleState();

// Installs the error report's window part: the main window's mode and
// toolbar and the caption of the mood editor's page ("Individual Instrument
// Settings", "Shared Instrument Settings" or "Soundfile Settings").
void InstallStateReport();
inline const bool kResetAdded = ModuleReset::add(&resetModuleState);
} // namespace MainWindowSettings

// --- The picture window and the picture list --------------------------------------------
namespace PictureWindowSettings {
struct Settings {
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
};
inline Settings settings;
inline int& SceneWindowWidth = settings.SceneWindowWidth;
inline int& SceneWindowHeight = settings.SceneWindowHeight;
inline int& SceneWindowTop = settings.SceneWindowTop;
inline int& SceneWindowLeft = settings.SceneWindowLeft;
inline int& SceneListWindowWidth = settings.SceneListWindowWidth;
inline int& SceneListWindowHeight = settings.SceneListWindowHeight;
inline bool& ShowScene = settings.ShowScene;
inline bool& ShowSceneListWindow = settings.ShowSceneListWindow;
inline bool& AutoSizeSceneWindow = settings.AutoSizeSceneWindow;
inline bool& PreserveAspectRatio = settings.PreserveAspectRatio;
} // namespace PictureWindowSettings

// --- The mood editor ------------------------------------------------------------------
namespace EditorWindowSettings {
struct Settings {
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
};
inline Settings settings;
inline int& EditWindowTop = settings.EditWindowTop;
inline int& EditWindowLeft = settings.EditWindowLeft;
inline int& EditWindowHeight = settings.EditWindowHeight;
inline int& EditWindowWidth = settings.EditWindowWidth;
inline int& EditScrollHoriz = settings.EditScrollHoriz;
inline int& EditScrollVert = settings.EditScrollVert;
inline int& EditPageNumber = settings.EditPageNumber;
inline int& ScalesHeight = settings.ScalesHeight;
inline bool& ShowEditMoodsWindow = settings.ShowEditMoodsWindow;
} // namespace EditorWindowSettings

// --- The preferences window -----------------------------------------------------------
namespace PrefsWindowSettings {
struct Settings {
    int PrefWindowTop = 0;
    int PrefWindowLeft = 0;
    int PrefsTabNum = 0;
};
inline Settings settings;
inline int& PrefWindowTop = settings.PrefWindowTop;
inline int& PrefWindowLeft = settings.PrefWindowLeft;
inline int& PrefsTabNum = settings.PrefsTabNum;
} // namespace PrefsWindowSettings

// --- The mini controller ----------------------------------------------------------------
namespace MiniControlSettings {
struct Settings {
    int MiniControlWindowTop = 0;
    int MiniControlWindowLeft = 0;
    bool ShowMiniControls = false;
};
inline Settings settings;
inline int& MiniControlWindowTop = settings.MiniControlWindowTop;
inline int& MiniControlWindowLeft = settings.MiniControlWindowLeft;
inline bool& ShowMiniControls = settings.ShowMiniControls;
} // namespace MiniControlSettings

// --- The piano keyboard ------------------------------------------------------------------
namespace KeyboardSettings {
struct Settings {
    int KeyboardTop = 0;
    int KeyboardLeft = 0;
    bool ShowKeyboard = false;
    int PianoOctave = 5;
    int PianoKey = 0;
    int pianoInstNum = 0;
    int pianoKeyVel = 64;
    bool pianoHoldNotes = false;
    bool pianoAllInst = false;
};
inline Settings settings;
inline int& KeyboardTop = settings.KeyboardTop;
inline int& KeyboardLeft = settings.KeyboardLeft;
inline bool& ShowKeyboard = settings.ShowKeyboard;
inline int& PianoOctave = settings.PianoOctave;
inline int& PianoKey = settings.PianoKey;
inline int& pianoInstNum = settings.pianoInstNum;
inline int& pianoKeyVel = settings.pianoKeyVel;
inline bool& pianoHoldNotes = settings.pianoHoldNotes;
inline bool& pianoAllInst = settings.pianoAllInst;
} // namespace KeyboardSettings

// --- The recording window -----------------------------------------------------------------
namespace RecordWindowSettings {
struct Settings {
    int RecordWindowTop = 0;
    int RecordWindowLeft = 0;
    bool ShowRecordWindow = false;
};
inline Settings settings;
inline int& RecordWindowTop = settings.RecordWindowTop;
inline int& RecordWindowLeft = settings.RecordWindowLeft;
inline bool& ShowRecordWindow = settings.ShowRecordWindow;
} // namespace RecordWindowSettings

// --- The note colours window --------------------------------------------------------------
namespace ColorWindowSettings {
struct Settings {
    int ColorWindowTop = 0;
    int ColorWindowLeft = 0;
    int ColorWindowWidth = 200;
    int ColorWindowCanvasHeight = 20; // pixels per row of blocks
    int ColorWindowHeight = 16; // kept in the preferences file only
};
inline Settings settings;
inline int& ColorWindowTop = settings.ColorWindowTop;
inline int& ColorWindowLeft = settings.ColorWindowLeft;
inline int& ColorWindowWidth = settings.ColorWindowWidth;
inline int& ColorWindowCanvasHeight = settings.ColorWindowCanvasHeight;
inline int& ColorWindowHeight = settings.ColorWindowHeight;
} // namespace ColorWindowSettings

// --- The chimes window ---------------------------------------------------------------------
namespace ChimeWindowSettings {
struct Settings {
    int ChimeWindowTop = 0;
    int ChimeWindowLeft = 0;
    std::array<double, 2> ChimeScale { 0.5, 0.7 }; // width and height ratios
    int ChimeArrangement = 1;
    int ChimeMotion = 5;
    int ChimesFramerate = 0; // set by the chimes window from its timer
};
inline Settings settings;
inline int& ChimeWindowTop = settings.ChimeWindowTop;
inline int& ChimeWindowLeft = settings.ChimeWindowLeft;
inline std::array<double, 2>& ChimeScale = settings.ChimeScale;
inline int& ChimeArrangement = settings.ChimeArrangement;
inline int& ChimeMotion = settings.ChimeMotion;
inline int& ChimesFramerate = settings.ChimesFramerate;
} // namespace ChimeWindowSettings
