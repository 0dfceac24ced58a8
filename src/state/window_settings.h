#pragma once

#include "services/kept_values.h"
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
// One flag for each window that remembers being minimised.
using WindowFlags = std::array<bool, 6>;
#define GW_MAIN_WINDOW_SETTINGS(S)                                                                           \
    S(int, WindowWidth, 610) /* normal mode */                                                               \
    S(int, WindowHeight, 350)                                                                                \
    S(int, GlimWaverTop, 0)                                                                                  \
    S(int, GlimWaverLeft, 0)                                                                                 \
    S(int, GlimWaverSmallTop, 0)                                                                             \
    S(int, GlimWaverSmallLeft, 0)                                                                            \
    S(bool, WindowSmall, false) /* only the top panel shows */                                               \
    S(bool, GlimWaverToolbarVisible, false)                                                                  \
    S(int, ThemeWidth, 157) /* themes list, left of the divider */                                           \
    S(int, MoodWidth, 453) /* moods list; not kept in a file */                                              \
    S(bool, GWwindowHidden, false) /* hidden instead of closed */                                            \
    S(bool, NoMainOpen, false) /* reopening the application does not show the main window */                 \
    S(bool, QuitOnGWclose, false) /* kept in the preferences file only */                                    \
    S(bool, WindowDrag, true) /* windows move when dragged by their background */                            \
    S(int, ColumnCount, 0) /* 6 once the moods list has opened */                                            \
    S(std::vector<int>, ColumnWidth, {}) /* per column; 0 stands for the designed width */                   \
    S(int, MoodsListSortColumn, -1) /* -1: the theme's own order */                                          \
    S(int, MoodsListSortDirection, 1) /* 1 ascending, -1 descending, 0 the theme's order */                  \
    /* Minimised at the last quit: 0 main, 1 volumes, 2 picture, 3 unused, 4 mood editor, 5 recording. */    \
    S(WindowFlags, WindowMinimized, {})
GW_KEPT_VALUES(Settings, settings, GW_MAIN_WINDOW_SETTINGS)
#undef GW_MAIN_WINDOW_SETTINGS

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
#define GW_PICTURE_WINDOW_SETTINGS(S)                                                                        \
    S(int, SceneWindowWidth, 280)                                                                            \
    S(int, SceneWindowHeight, 200)                                                                           \
    S(int, SceneWindowTop, 0)                                                                                \
    S(int, SceneWindowLeft, 0)                                                                               \
    S(int, SceneListWindowWidth, 280)                                                                        \
    S(int, SceneListWindowHeight, 200)                                                                       \
    S(bool, ShowScene, false)                                                                                \
    S(bool, ShowSceneListWindow, false)                                                                      \
    S(bool, AutoSizeSceneWindow, false)                                                                      \
    S(bool, PreserveAspectRatio, true)
GW_KEPT_VALUES(Settings, settings, GW_PICTURE_WINDOW_SETTINGS)
#undef GW_PICTURE_WINDOW_SETTINGS
} // namespace PictureWindowSettings

// --- The mood editor ------------------------------------------------------------------
namespace EditorWindowSettings {
#define GW_EDITOR_WINDOW_SETTINGS(S)                                                                         \
    S(int, EditWindowTop, 0)                                                                                 \
    S(int, EditWindowLeft, 0)                                                                                \
    /* 9999: the editor limits its size when it opens, so a first run opens it as large as allowed. */       \
    S(int, EditWindowHeight, 9999)                                                                           \
    S(int, EditWindowWidth, 9999)                                                                            \
    S(int, EditScrollHoriz, 0)                                                                               \
    S(int, EditScrollVert, 0)                                                                                \
    S(int, EditPageNumber, 0) /* 0..2 */                                                                     \
    S(int, ScalesHeight, 200)                                                                                \
    S(bool, ShowEditMoodsWindow, false) /* open at the last quit */
GW_KEPT_VALUES(Settings, settings, GW_EDITOR_WINDOW_SETTINGS)
#undef GW_EDITOR_WINDOW_SETTINGS
} // namespace EditorWindowSettings

// --- The preferences window -----------------------------------------------------------
namespace PrefsWindowSettings {
#define GW_PREFS_WINDOW_SETTINGS(S)                                                                          \
    S(int, PrefWindowTop, 0)                                                                                 \
    S(int, PrefWindowLeft, 0)                                                                                \
    S(int, PrefsTabNum, 0)
GW_KEPT_VALUES(Settings, settings, GW_PREFS_WINDOW_SETTINGS)
#undef GW_PREFS_WINDOW_SETTINGS
} // namespace PrefsWindowSettings

// --- The mini controller ----------------------------------------------------------------
namespace MiniControlSettings {
#define GW_MINI_CONTROL_SETTINGS(S)                                                                          \
    S(int, MiniControlWindowTop, 0)                                                                          \
    S(int, MiniControlWindowLeft, 0)                                                                         \
    S(bool, ShowMiniControls, false)
GW_KEPT_VALUES(Settings, settings, GW_MINI_CONTROL_SETTINGS)
#undef GW_MINI_CONTROL_SETTINGS
} // namespace MiniControlSettings

// --- The piano keyboard ------------------------------------------------------------------
namespace KeyboardSettings {
#define GW_KEYBOARD_SETTINGS(S)                                                                              \
    S(int, KeyboardTop, 0)                                                                                   \
    S(int, KeyboardLeft, 0)                                                                                  \
    S(bool, ShowKeyboard, false)                                                                             \
    S(int, PianoOctave, 5)                                                                                   \
    S(int, PianoKey, 0)                                                                                      \
    S(int, pianoInstNum, 0)                                                                                  \
    S(int, pianoKeyVel, 64)                                                                                  \
    S(bool, pianoHoldNotes, false)                                                                           \
    S(bool, pianoAllInst, false)
GW_KEPT_VALUES(Settings, settings, GW_KEYBOARD_SETTINGS)
#undef GW_KEYBOARD_SETTINGS
// Whether the keyboard's place is still the one SetFirstRunPlaces gave it
// for this start's main screen (10 pixels below the main window's place and
// height): the window has not been placed since.
bool AtFirstRunPlace();
} // namespace KeyboardSettings

// --- The recording window -----------------------------------------------------------------
namespace RecordWindowSettings {
#define GW_RECORD_WINDOW_SETTINGS(S)                                                                         \
    S(int, RecordWindowTop, 0)                                                                               \
    S(int, RecordWindowLeft, 0)                                                                              \
    S(bool, ShowRecordWindow, false)
GW_KEPT_VALUES(Settings, settings, GW_RECORD_WINDOW_SETTINGS)
#undef GW_RECORD_WINDOW_SETTINGS
} // namespace RecordWindowSettings

// --- The note colours window --------------------------------------------------------------
namespace ColorWindowSettings {
#define GW_COLOR_WINDOW_SETTINGS(S)                                                                          \
    S(int, ColorWindowTop, 0)                                                                                \
    S(int, ColorWindowLeft, 0)                                                                               \
    S(int, ColorWindowWidth, 200)                                                                            \
    S(int, ColorWindowCanvasHeight, 20) /* pixels per row of blocks */                                       \
    S(int, ColorWindowHeight, 16) /* kept in the preferences file only */
GW_KEPT_VALUES(Settings, settings, GW_COLOR_WINDOW_SETTINGS)
#undef GW_COLOR_WINDOW_SETTINGS
} // namespace ColorWindowSettings

// --- The chimes window ---------------------------------------------------------------------
namespace ChimeWindowSettings {
using Scales = std::array<double, 2>;
#define GW_CHIME_WINDOW_SETTINGS(S)                                                                          \
    S(int, ChimeWindowTop, 0)                                                                                \
    S(int, ChimeWindowLeft, 0)                                                                               \
    S(Scales, ChimeScale, { 0.5, 0.7 }) /* width and height ratios */                                        \
    S(int, ChimeArrangement, 1)                                                                              \
    S(int, ChimeMotion, 5)                                                                                   \
    S(int, ChimesFramerate, 0) /* set by the chimes window from its timer */
GW_KEPT_VALUES(Settings, settings, GW_CHIME_WINDOW_SETTINGS)
#undef GW_CHIME_WINDOW_SETTINGS
} // namespace ChimeWindowSettings
