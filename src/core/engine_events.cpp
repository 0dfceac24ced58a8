/*
 * Runs the base host's mood change first, then announces it to listeners.
 */
#include "core/engine_events.h"

void CoreEngineHost::ChangeMood(int mood, bool select)
{
    EngineHost::ChangeMood(mood, select);
    Q_EMIT m_events.ChangeMood(mood, select);
}
