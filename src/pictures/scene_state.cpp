/*
 * Steps through, times and edits the numbered pictures on behalf of the windows, holding no
 * picture data itself: getters and setters work straight on the shared Pictures and window
 * settings values, and signals announce many of the changes. The one-second tick, next and
 * previous all end in a Select method, which picks a number by the change mode, stores it in
 * PicNum and passes through DisplayPicture to DisplayPict, where pictureShown goes out. Changes to
 * the picture files are left to PictureStore; listeners hear of them only after it has succeeded,
 * with storeChanged ahead of pictureShown where both are sent.
 */
#include "pictures/scene_state.h"

#include "pictures/picture_store.h"
#include "pictures/scene_data.h"
#include "services/appearance.h"
#include "services/globals.h"
#include "services/quitting.h"
#include "services/random.h"
#include "state/kept_settings.h"
#include "state/pictures.h"
#include "state/prefs_file.h"
#include "state/program_folders.h"
#include "state/window_settings.h"

#include <QDir>
#include <QImage>

#include <algorithm>

SceneState::SceneState(Random& random, QObject* parent)
    : QObject(parent)
    , m_random(random)
{
}

int SceneState::picNum() const
{
    return Pictures::PicNum;
}

int SceneState::sceneCount() const
{
    // A negative stored count reads as 0, so range checks built on this method refuse every n
    // then.
    return std::max(Pictures::SceneCount, 0);
}

QString SceneState::title(int n) const
{
    // Entry 0 of the list holds the count text, not a title, hence the lower bound of 1; value()
    // gives an empty title when the list is shorter than the count.
    return n >= 1 && n <= sceneCount() ? Pictures::SceneTitle.value(n) : QString();
}

int SceneState::displayTime(int n) const
{
    if (n < 1 || n > sceneCount() || std::size_t(n) >= Pictures::SceneTime.size())
        return 0;
    return Pictures::SceneTime[std::size_t(n)];
}

QString SceneState::picturePath(int n) const
{
    // Only composes the path: n is not checked against the count, nor the file for existence.
    return QDir(ProgramFolders::SceneFolderPath).filePath(QStringLiteral("Scene%1").arg(n));
}

bool SceneState::timerOn() const
{
    return Pictures::SceneTimerOn;
}

int SceneState::timeCount() const
{
    return Pictures::SceneTimeCount;
}

int SceneState::changeMode() const
{
    return Pictures::SceneChangeMode;
}

int SceneState::markedCount() const
{
    return Pictures::NumUserScenes;
}

bool SceneState::preserveAspectRatio() const
{
    return PictureWindowSettings::PreserveAspectRatio;
}

bool SceneState::autoSizeWindow() const
{
    return PictureWindowSettings::AutoSizeSceneWindow;
}

bool SceneState::showListWindow() const
{
    return PictureWindowSettings::ShowSceneListWindow;
}

int SceneState::shownPicture() const
{
    // The empty case has to come first, because std::clamp is undefined when its upper bound (0)
    // lies below its lower bound (1).
    return sceneCount() < 1 ? 0 : std::clamp(Pictures::PicNum, 1, sceneCount());
}

// For a picture chosen anew: its display time starts from zero. DisplayPict alone leaves the
// running count as it is.
void SceneState::DisplayPicture(int n)
{
    Pictures::SceneTimeCount = 0;
    DisplayPict(n);
}

void SceneState::DisplayPict(int n)
{
    // A number outside 1..count leaves the current picture alone but is still announced, so after
    // the last picture is deleted listeners get pictureShown(0).
    if (n >= 1 && n <= sceneCount())
        Pictures::PicNum = n;
    Q_EMIT pictureShown(n);
}

void SceneState::NextPic()
{
    switch (Pictures::SceneChangeMode) {
    case 0:
        SelectRandomScene();
        break;
    case 1:
        SelectSequentialScene(+1);
        break;
    case 2:
        SelectListScene(+1);
        break;
    default:
        break;
    }
}

void SceneState::countSecond()
{
    if (!Pictures::SceneTimerOn)
        return;
    ++Pictures::SceneTimeCount;
    // The comparison is strict: with a time of 60 the counts 1 to 60 pass and the 61st tick
    // changes the picture; a time of 0 changes it on every tick. at() throws when PicNum has no
    // entry, so PicNum and SceneTime must be kept in step.
    if (Pictures::SceneTime.at(static_cast<size_t>(Pictures::PicNum)) < Pictures::SceneTimeCount) {
        // Reset here as well as in DisplayPicture, because NextPic shows nothing under a mode
        // other than 0, 1 or 2.
        Pictures::SceneTimeCount = 0;
        NextPic();
    }
    Q_EMIT timerCounted();
}

// No record of shown pictures is kept, so in mode 0 going back is simply another random draw.
void SceneState::PreviousPic()
{
    switch (Pictures::SceneChangeMode) {
    case 0:
        SelectRandomScene();
        break;
    case 1:
        SelectSequentialScene(-1);
        break;
    case 2:
        SelectListScene(-1);
        break;
    default:
        break;
    }
}

void SceneState::SelectSequentialScene(int step)
{
    const int count = sceneCount();
    if (count < 1)
        return;
    int n = Pictures::PicNum + step;
    // Wraps at both ends: with 5 pictures, 5 + 1 gives 1 and 1 - 1 gives 5.
    if (n > count)
        n = 1;
    else if (n < 1)
        n = count;
    Pictures::PicNum = n;
    DisplayPicture(n);
}

void SceneState::SelectRandomScene()
{
    const int count = sceneCount();
    if (count < 1)
        return;
    Pictures::PicNum = m_random.InRange(1, count);
    DisplayPicture(Pictures::PicNum);
}

void SceneState::SelectListScene(int step)
{
    if (sceneCount() < 1)
        return;
    // With nothing marked, list mode falls back to stepping through all the pictures.
    if (Pictures::NumUserScenes < 1) {
        SelectSequentialScene(step);
        return;
    }
    Pictures::UserSceneIndex = UpdateUserSceneIndex(Pictures::PicNum, step);
    // An index of -1 means no listed number lies within 1..count; the current picture then stays
    // and is shown again with its time restarted.
    if (Pictures::UserSceneIndex >= 0)
        Pictures::PicNum = Pictures::UserSceneNums.at(std::size_t(Pictures::UserSceneIndex));
    DisplayPicture(Pictures::PicNum);
}

// Walks picture numbers from start, wrapping at the ends, until one is on the play list, and
// returns its index there. With 5 pictures, list {2, 4}, start 4 and step +1 it tries 5, 1, then 2
// and returns 0. The current picture need not be marked itself.
int SceneState::UpdateUserSceneIndex(int start, int step)
{
    const int count = std::max(Pictures::SceneCount, 0);
    if (count < 1)
        return -1;
    const auto& list = Pictures::UserSceneNums;
    int candidate = start;
    // For a step of +1 or -1, count tries visit each picture once and start last, so a list
    // holding only the current picture finds it again.
    for (int tried = 0; tried < count; ++tried) {
        candidate += step;
        if (candidate > count)
            candidate = 1;
        else if (candidate < 1)
            candidate = count;
        const auto it = std::find(list.begin(), list.end(), candidate);
        if (it != list.end())
            return int(it - list.begin());
    }
    return -1;
}

// The wheel goes by picture number, whatever the change mode and the play list say.
void SceneState::WheelStep(int step)
{
    int n = Pictures::PicNum + step;
    if (n < 1)
        n = Pictures::SceneCount;
    else if (n > Pictures::SceneCount)
        n = 1;
    Pictures::PicNum = n;
    DisplayPicture(n);
}

void SceneState::setTimerOn(bool on)
{
    Pictures::SceneTimerOn = on;
    UpdateSceneTimer();
}

// Without pictures the timer is forced off, so the signal carries the state that really holds,
// which may differ from what setTimerOn was asked for.
void SceneState::UpdateSceneTimer()
{
    if (sceneCount() < 1)
        Pictures::SceneTimerOn = false;
    Q_EMIT timerChanged(Pictures::SceneTimerOn);
}

void SceneState::setPreserveAspectRatio(bool on)
{
    PictureWindowSettings::PreserveAspectRatio = on;
    Q_EMIT fittingChanged();
}

void SceneState::setAutoSizeWindow(bool on)
{
    PictureWindowSettings::AutoSizeSceneWindow = on;
    Q_EMIT fittingChanged();
}

bool SceneState::showWindow() const
{
    return PictureWindowSettings::ShowScene;
}

QRect SceneState::windowPlace() const
{
    return QRect(PictureWindowSettings::SceneWindowLeft, PictureWindowSettings::SceneWindowTop, PictureWindowSettings::SceneWindowWidth,
        PictureWindowSettings::SceneWindowHeight);
}

void SceneState::setShowWindow(bool show)
{
    PictureWindowSettings::ShowScene = show;
    Q_EMIT showWindowChanged(show);
}

void SceneState::storeWindowPosition(QPoint topLeft)
{
    PictureWindowSettings::SceneWindowLeft = topLeft.x();
    PictureWindowSettings::SceneWindowTop = topLeft.y();
}

void SceneState::storeWindowSize(QSize size)
{
    PictureWindowSettings::SceneWindowWidth = size.width();
    PictureWindowSettings::SceneWindowHeight = size.height();
}

bool SceneState::isMarked(int n) const
{
    int position = -1;
    return SceneSupport::InSceneTimerList(n, position);
}

void SceneState::setMarked(int n, bool marked)
{
    // Leaving when the mark is already as wanted also keeps a number from entering the list twice.
    if (n < 1 || n > sceneCount() || marked == isMarked(n))
        return;
    if (marked) {
        auto& list = Pictures::UserSceneNums;
        // Inserting at upper_bound keeps the list ascending: marking 3 in {2, 5} gives {2, 3, 5}.
        list.insert(std::upper_bound(list.begin(), list.end(), n), n);
        // NumUserScenes must match the list's size; on the other branch DeleteSceneFromList
        // updates it itself.
        Pictures::NumUserScenes = int(list.size());
    } else {
        SceneSupport::DeleteSceneFromList(n);
    }
    Q_EMIT pictureEdited(n);
    Q_EMIT timerCounted(); // the bar shows the number of marked pictures
}

void SceneState::setTitle(int n, const QString& title)
{
    if (n < 1 || n > sceneCount())
        return;
    if (Pictures::SceneTitle.size() <= n)
        Pictures::SceneTitle.resize(n + 1);
    // Cleaned because the data file holds one title a line: a line break inside a title becomes a
    // blank.
    Pictures::SceneTitle[n] = SceneSupport::CleanTitle(title);
    Q_EMIT pictureEdited(n);
}

void SceneState::setDisplayTime(int n, int seconds)
{
    if (n < 1 || n > sceneCount())
        return;
    if (Pictures::SceneTime.size() <= std::size_t(n))
        Pictures::SceneTime.resize(std::size_t(n) + 1, 60);
    // The running count is not reset: cutting the current picture's time from 60 to 10 after 30
    // seconds brings the change on the next tick.
    Pictures::SceneTime[std::size_t(n)] = std::clamp(seconds, 0, 7200);
    Q_EMIT pictureEdited(n);
}

bool SceneState::deleteScenes(const std::vector<int>& positions, QString* error)
{
    if (!PictureStore::DeleteScenes(positions, error))
        return false;
    // Comes before the refresh, so that deleting the last picture has switched the timer off by
    // the time listeners redraw.
    UpdateSceneTimer();
    Pictures::SceneTimeCount = 0;
    RefreshDisplay();
    return true;
}

bool SceneState::reorder(const std::vector<int>& order, QString* error)
{
    if (!PictureStore::Reorder(order, error))
        return false;
    // No pictureShown is needed: the current picture keeps its file and only its number may
    // change.
    Q_EMIT storeChanged();
    return true;
}

bool SceneState::addPicture(
    const QImage& picture, const QString& title, QString* error, std::optional<Notice>* lowDisk)
{
    // Space is checked before anything is written. This refusal fills lowDisk, if given, and
    // leaves error untouched, which lets the caller tell it from a failed write.
    if (std::optional<Notice> low = PictureStore::DiskSpaceLowStop()) {
        if (lowDisk != nullptr)
            *lowDisk = std::move(low);
        return false;
    }
    if (!PictureStore::AddPicture(picture, title, error))
        return false;
    RefreshDisplay();
    return true;
}

void SceneState::RefreshDisplay()
{
    // Listeners learn of the changed store first, then which picture to show from it.
    Q_EMIT storeChanged();
    DisplayPict(Pictures::PicNum);
}

void SceneState::SavePrefsFile()
{
    PrefsFile::SavePrefsFile();
}

void SceneState::setShowListWindow(bool show)
{
    PictureWindowSettings::ShowSceneListWindow = show;
    Q_EMIT showListWindowChanged(show);
}

QSize SceneState::listWindowSize() const
{
    return { PictureWindowSettings::SceneListWindowWidth, PictureWindowSettings::SceneListWindowHeight };
}

void SceneState::storeListWindowSize(QSize size)
{
    PictureWindowSettings::SceneListWindowWidth = size.width();
    PictureWindowSettings::SceneListWindowHeight = size.height();
}

bool SceneState::closeOption() const
{
    return PictureListSettings::CloseOption;
}

void SceneState::setCloseOption(bool on)
{
    PictureListSettings::CloseOption = on;
}

double SceneState::windowOpacity() const
{
    return Appearance::WindowTransparency;
}

bool SceneState::windowMinimized() const
{
    return MainWindowSettings::WindowMinimized[2];
}

void SceneState::setWindowMinimized(bool minimized)
{
    if (minimized)
        MainWindowSettings::WindowMinimized[2] = true;
    else if (!Quitting::ShutDown)
        MainWindowSettings::WindowMinimized[2] = false;
}
