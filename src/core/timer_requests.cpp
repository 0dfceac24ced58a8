/*
 * Passes window requests on as signals from one shared object, and reads and writes the timer
 * settings where they live, holding no copy.
 */
#include "core/timer_requests.h"

#include "model/mood_tables.h"
#include "services/globals.h"
#include "state/pictures.h"

namespace {

int order(int mode)
{
    // A mode of 3 or -1 becomes 0, so the stored order stays within 0..2.
    return mode >= 0 && mode <= 2 ? mode : 0;
}

} // namespace

TimerRequests& TimerRequests::program()
{
    // Built at the first call, and the same object afterwards, so listeners' connections hold for
    // every requester.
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

void TimerRequests::setSceneTimerSettings(bool on, int mode, bool changeAll)
{
    Pictures::TimerChangeAllScenes = changeAll;
    Pictures::SceneChangeMode = order(mode);
    Pictures::SceneTimerOn = on;
}
