#pragma once

#include "services/array2d.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <array>
#include <vector>

// What remains of the program's shared state (module Globals): a few
// mood-file extras, the pictures' values and a flag that several layers read. The
// rest lives with its owners (MainWindowSettings and the other windows'
// settings, PendingSaves, Appearance, MoodTables, SoundSwitches,
// ProgramFolders, ...). Each group is a struct whose members carry their
// first-run values; the names the program uses are references to those
// members, so a group can be read, compared or put back whole.
// Main thread only.
namespace Globals {

// Window state.
struct OpenWindows {
    bool EditMoodsWindowOpened = false;
};
inline OpenWindows openWindows;
inline bool& EditMoodsWindowOpened = openWindows.EditMoodsWindowOpened;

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

// Every property back to its first-run value, Initialize::ResetPrefs
// included, then every module reset that ModuleReset holds (the settings of
// the layers above, the random generator reseeded, FirstLaunchDate now).
// The tables the built-in library fills in stage 1 (the MoodTables) are
// emptied; Mood::InitMoods and its companions fill them.
// For tests.
void resetModuleState();

} // namespace Globals

// The start-up module's one flag: the user confirmed a reset of the preferences.
namespace Initialize {
inline bool ResetPrefs = false;
} // namespace Initialize
