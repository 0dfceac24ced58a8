#pragma once

#include "services/kept_values.h"
#include "services/module_reset.h"

#include <QByteArray>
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
#define GW_PICTURES_VALUES(S)                                                                                \
    S(int, PicNum, 1) /* current picture, from 1; 0 when there are none */                                   \
    S(int, SceneCount, 0)                                                                                    \
    S(QStringList, SceneTitle, { QStringLiteral("0") })                                                      \
    S(std::vector<int>, SceneTime, { 0 }) /* seconds per picture */                                          \
    S(int, SceneTimeCount, 0)                                                                                \
    S(int, SceneChangeMode, 1) /* 0 random, 1 sequential, 2 the marked list */                               \
    S(bool, SceneTimerOn, false)                                                                             \
    S(bool, TimerChangeAllScenes, false)                                                                     \
    S(int, NumUserScenes, 0)                                                                                 \
    S(std::vector<int>, UserSceneNums, {}) /* marked pictures by number */                                   \
    S(int, UserSceneIndex, 0)                                                                                \
    S(int, SceneTimeOld, 0) /* display time older mood files gave every picture */
GW_KEPT_VALUES(Values, values, GW_PICTURES_VALUES)
#undef GW_PICTURES_VALUES

// What the picture reader (PictureLoader) takes, for the layers below it
// that must judge a picture file too: the largest picture file, a little
// more than 100 million pixels take at 4 bytes a pixel, and the formats the
// program shows, as QImageReader names them ("jpeg", "png", "bmp", "gif",
// "tiff").
inline constexpr qint64 kLargestPictureFile = 100'000'000LL * 4 + 16 * 1024 * 1024;
bool IsShownFormat(const QByteArray& format);
// The largest picture data file read: a real one is a few kilobytes.
inline constexpr qint64 kLargestSceneDataFile = 16LL * 1024 * 1024;

// The number of picture files "Scene1", "Scene2", ... in ProgramFolders::SceneFolderPath,
// up to the first missing number; 0 when the folder is not set or missing.
int CountPicFiles();

// Every value back to its first-run value. For tests.
void resetModuleState();
inline const bool kResetAdded = ModuleReset::add(&resetModuleState);

} // namespace Pictures
