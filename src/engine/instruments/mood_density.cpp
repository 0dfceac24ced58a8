#include "engine/instruments/mood_density.h"

#include <algorithm>
#include <cmath>

namespace MoodDensity {

double soundingNotes(const Voice& voice)
{
    const double most = std::clamp(voice.maxNotes, 1, 16);
    const double note = std::max(voice.noteMs, 1.0), pause = std::max(voice.pauseMs, 0.0);
    return std::min(most, 0.9 * std::pow(most, 0.8) * note / (note + 0.7 * pause));
}

double velocityPower(const Voice& voice)
{
    // E[(1 + x)^4] for x ~ N(0, s^2); the velocity limits (0 and 127, two
    // and a half spreads out at the most) take little of it.
    const double s = std::clamp(voice.velocityVariation, 0.0, 100.0) / 100;
    return 1 + 6 * s * s + 3 * s * s * s * s;
}

double swellPower(const Voice& voice)
{
    // E[(1 - d u)^2] for u even over 0..1: the swell's triangle spends as
    // long at each level.
    const double d = std::clamp(voice.swellAmount, 0.0, 100.0) / 100;
    return 1 - d + d * d / 3;
}

double density(const std::array<Voice, 3>& voices)
{
    double weighted = 0, weights = 0;
    for (const Voice& v : voices) {
        if (!(v.volume > 0))
            continue;
        const double note = std::max(v.noteMs, 1.0);
        const double w = v.volume * v.volume;
        const double counted = v.countedMs >= 0 ? v.countedMs : std::min(note, kCountedMs);
        weighted += w * soundingNotes(v) * counted / note * velocityPower(v) * swellPower(v);
        weights += w;
    }
    return weights > 0 ? weighted / weights : 0;
}

double gainDb(const std::array<Voice, 3>& voices)
{
    const double d = density(voices);
    if (!(d > 0))
        return 0;
    return std::clamp(10 * std::log10(kTypicalDensity / d), -kMaxGainDb, kMaxGainDb);
}

} // namespace MoodDensity
