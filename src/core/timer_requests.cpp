#include "core/timer_requests.h"

#include "engine/mood_sound.h"
#include "model/mood_tables.h"
#include "services/globals.h"
#include "services/pending_saves.h"
#include "state/pictures.h"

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
    return MoodFileExtras::TimerChangeAllMoods;
}

bool TimerRequests::sceneTimerChangeAll()
{
    return Pictures::TimerChangeAllScenes;
}

void TimerRequests::setMoodTimerSettings(bool on, int mode, bool changeAll)
{
    MoodFileExtras::TimerChangeAllMoods = changeAll;
    MoodSound::engine().moodTimer.MoodChangeMode = order(mode);
    MoodSound::engine().moodTimer.MoodTimerOn = on;
    if (PendingSaves::AutoSaveFiles) {
        PendingSaves::SaveMoods = true;
        PendingSaves::SavePrefs = true;
    }
}

void TimerRequests::setSceneTimerSettings(bool on, int mode, bool changeAll)
{
    Pictures::TimerChangeAllScenes = changeAll;
    Pictures::SceneChangeMode = order(mode);
    Pictures::SceneTimerOn = on;
}
