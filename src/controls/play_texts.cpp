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

int MoodTimerButtonType(bool timerOn)
{
    return timerOn ? 100 : 101;
}

} // namespace PlayTexts
