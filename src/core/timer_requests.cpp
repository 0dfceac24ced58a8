#include "core/timer_requests.h"

#include "engine/mood_sound.h"
#include "services/globals.h"
#include "services/pending_saves.h"

namespace {

int order(int mode)
{
    return mode >= 0 && mode <= 2 ? mode : 0;
}

} // namespace

TimerRequests& TimerRequests::program()
{
    static TimerRequests requests;
    return requests;
}

void TimerRequests::requestScheduleWindow(QObject* window)
{
    Q_EMIT scheduleWindowRequested(window);
}

void TimerRequests::requestSceneTimer(QObject* window)
{
    Q_EMIT sceneTimerRequested(window);
}

bool TimerRequests::moodTimerChangeAll()
{
    return Globals::TimerChangeAllMoods;
}

bool TimerRequests::sceneTimerChangeAll()
{
    return Globals::TimerChangeAllScenes;
}

void TimerRequests::setMoodTimerSettings(bool on, int mode, bool changeAll)
{
    Globals::TimerChangeAllMoods = changeAll;
    MoodSound::MoodChangeMode = order(mode);
    MoodSound::MoodTimerOn = on;
    if (PendingSaves::AutoSaveFiles) {
        PendingSaves::SaveMoods = true;
        PendingSaves::SavePrefs = true;
    }
}

void TimerRequests::setSceneTimerSettings(bool on, int mode, bool changeAll)
{
    Globals::TimerChangeAllScenes = changeAll;
    Globals::SceneChangeMode = order(mode);
    Globals::SceneTimerOn = on;
}
