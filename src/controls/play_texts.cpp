/*
 * Pure mappings from the player's flags to wording and button faces; nothing is stored, so callers
 * ask again after each change of state.
 */
#include "controls/play_texts.h"

namespace PlayTexts {

QString PauseItemText(bool playing)
{
    return playing ? QStringLiteral("Pause") : QStringLiteral("Play");
}

int PauseButtonType(bool playing)
{
    return playing ? 0 : 1;
}

QString PlayStateNews(bool playing, const QString& mood, bool moodStarted)
{
    // An empty mood drops the colon as well.
    if (!playing)
        return moodStarted && !mood.isEmpty() ? QStringLiteral("Paused: ") + mood : QStringLiteral("Paused");
    return mood.isEmpty() ? QStringLiteral("Playing") : QStringLiteral("Playing ") + mood;
}

int MoodTimerButtonType(bool timerOn)
{
    return timerOn ? 100 : 101;
}

} // namespace PlayTexts
