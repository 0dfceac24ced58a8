#pragma once

#include "engine/instruments/qt_note_player.h"
#include "engine/timing/carbon_timer.h"
#include "services/exceptions.h"
#include "services/global_methods.h"

#include <memory>

// Small helpers shared by the engine's own modules; not for other layers.
// Main thread only.
namespace EngineAccess {

// The saturating whole-number conversions every engine file uses.
using GlobalMethods::rounded;
using GlobalMethods::truncated;

// The one note player; NilObjectException before the application made it.
inline QTNotePlayer& notePlayer()
{
    if (App::QTplayer == nullptr)
        throw NilObjectException(QStringLiteral("no note player"));
    return *App::QTplayer;
}

// A timer set of the registry; NilObjectException before InitTimers made it.
inline eventTimerClass& timerSet(const std::unique_ptr<eventTimerClass>& set)
{
    if (!set)
        throw NilObjectException(QStringLiteral("timer set not created"));
    return *set;
}

} // namespace EngineAccess
