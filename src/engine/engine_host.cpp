/*
 * Keeps the current host as a bare pointer, so an installed one must stay alive until replaced.
 */
#include "engine/engine_host.h"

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
