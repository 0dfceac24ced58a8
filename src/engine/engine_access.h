#pragma once

#include "engine/carbon_timer.h"
#include "engine/qt_note_player.h"
#include "services/exceptions.h"

#include <climits>
#include <cmath>
#include <memory>

// Small helpers shared by the engine's own modules; not for other layers.
// Main thread only.
namespace EngineAccess {

// A real cut to a whole number, dropping the fraction. A column read from a
// damaged file can hold anything: values beyond the Int32 range saturate
// instead of being undefined, and NaN reads as 0.
inline int truncated(double x)
{
    if (std::isnan(x))
        return 0;
    if (x >= static_cast<double>(INT_MAX))
        return INT_MAX;
    if (x <= static_cast<double>(INT_MIN))
        return INT_MIN;
    return static_cast<int>(x);
}

// The nearest whole number, halves away from zero, saturating like truncated().
inline int rounded(double x)
{
    return truncated(std::round(x));
}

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
