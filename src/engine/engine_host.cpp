#include "engine/engine_host.h"

#include "engine/mood_sound.h"
#include "model/mood_lists.h"
#include "services/globals.h"

void EngineHost::ChangeMood(int mood, bool select)
{
    (void)select;
    Mood::currentMoodRow = Mood::MoodToRow(mood, Mood::ThemeNum);
    MoodSound::SetMood(mood);
}

namespace MoodSound {
namespace {
EngineHost defaultHost;
EngineHost* current = &defaultHost;
} // namespace

void setHost(EngineHost* host)
{
    current = host ? host : &defaultHost;
}

EngineHost& host()
{
    return *current;
}

} // namespace MoodSound
