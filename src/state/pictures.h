#pragma once

#include "services/module_reset.h"

#include <QString>
#include <QStringList>

#include <vector>

// The pictures' values: the current picture, the titles and display times,
// the picture timer and its marked list. They live beside the preferences
// file's line table, which stores them (the mood file and the picture data
// file store some too); the picture model (SceneState) is the one way the
// windows read and change them. Main thread only.
namespace Pictures {

// SceneTitle and SceneTime have SceneCount + 1 entries; entry 0 holds the count.
struct Values {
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
inline Values values;
inline int& PicNum = values.PicNum;
inline int& SceneCount = values.SceneCount;
inline QStringList& SceneTitle = values.SceneTitle;
inline std::vector<int>& SceneTime = values.SceneTime;
inline int& SceneTimeCount = values.SceneTimeCount;
inline int& SceneChangeMode = values.SceneChangeMode;
inline bool& SceneTimerOn = values.SceneTimerOn;
inline bool& TimerChangeAllScenes = values.TimerChangeAllScenes;
inline int& NumUserScenes = values.NumUserScenes;
inline std::vector<int>& UserSceneNums = values.UserSceneNums;
inline int& UserSceneIndex = values.UserSceneIndex;
inline int& SceneTimeOld = values.SceneTimeOld;

// The number of picture files "Scene1", "Scene2", ... in ProgramFolders::SceneFolderPath,
// up to the first missing number; 0 when the folder is not set or missing.
int CountPicFiles();

// Every value back to its first-run value. For tests.
void resetModuleState();
inline const bool kResetAdded = ModuleReset::add(&resetModuleState);

} // namespace Pictures
