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

double density(const std::array<Voice, 3>& voices)
{
    double weighted = 0, weights = 0;
    for (const Voice& v : voices) {
        if (!(v.volume > 0))
            continue;
        const double note = std::max(v.noteMs, 1.0);
        const double w = v.volume * v.volume;
        weighted += w * soundingNotes(v) * std::min(note, kSettledMs) / note;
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
