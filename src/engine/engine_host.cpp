#include "engine/engine_host.h"

#include "engine/mood_sound.h"

void EngineHost::ChangeMood(MoodEngine& engine, int mood)
{
    engine.ChangeMood(mood);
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
