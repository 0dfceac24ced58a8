/*
 * Turns slowly moving phases into settings for the note player and the soundfiles, giving each a
 * value for this tick and a glide target for the next. SetMoodPanPhase stores each instrument's
 * pan as an angle, and DoSoundEffects adds one shared offset to all of them, so the instruments
 * swing together from their own places. UpdatePhase alone decides how a phase advances and where
 * it wraps. DoMoodFade runs between the instrument effects and the pan sweeps, so the two halves
 * of one tick may work for different moods.
 */
#include "engine/sound_effects.h"

#include "engine/instruments/instrument_voices.h"
#include "engine/mood_sound.h"
#include "engine/timing/mood_timer.h"
#include "engine/instruments/qt_note_player.h"
#include "engine/soundfiles/soundfiles.h"
#include "model/mood.h"
#include "model/mood_column.h"
#include "services/error_reporter.h"
#include "services/global_methods.h"
#include "services/globals.h"
#include "services/random.h"

#include <algorithm>
#include <cmath>

using GlobalMethods::truncated;

namespace MoodSound {
namespace {

// The program's own constants for pi, 2 pi and pi / 2, not the full-precision ones.
constexpr double kPi = 3.14159265358979;
constexpr double kTwoPi = 6.283185307;
constexpr double kHalfPi = 1.5707963268;

// Every setting arrives as a double, switches and type numbers too, hence the truncated() calls
// and the comparison with 1 below.
double column(int m, int k)
{
    return Mood::Set(m, k);
}

// |phase| / pi runs from 1 at -pi through 0 at 0 back to 1 at pi: a triangle.
double triangle(double phase)
{
    return std::fabs(phase) / kPi;
}

} // namespace
} // namespace MoodSound

using namespace MoodSound;

// Returns the phase one tick on without storing it; the caller writes it back. Period 0 gives
// phase 0 whatever the type, which avoids the division and rests the effect: triangle(0) is 0, so
// there is no bend and the volume is full.
double MoodEngine::UpdatePhase(int type, double period, double phase) const
{
    return ErrorReporter::Guarded([=, this] {
        if (period == 0)
            return 0.0;
        double next = phase;
        switch (type) {
        // A steady sweep whose period is in seconds: with 0.1 s ticks dPhase is about 0.628, so
        // period 10 adds 0.0628 a tick and comes round in about 100 ticks.
        case 0:
            next += sweeps.dPhase / period;
            break;
        case 1:
            next += ((1 - 2 * Random::shared().Number()) * kTwoPi) / period;
            break;
        // The second argument shrinks as the period grows: kHalfPi / 2 at period 35 and 0 at 70.
        // The result is limited to the phase range here, so the wrap below does not act on it.
        case 2:
            next = GlobalMethods::Limit(
                GlobalMethods::rGaussian(next, (1 - period / 70) * kHalfPi), -kPi, kPi);
            break;
        default:
            break;
        }
        // Past one end the phase continues from the other end exactly, not
        // reduced by 2 pi.
        if (std::fabs(next) > kPi)
            next = next > 0 ? -kPi : kPi;
        return next;
    });
}

double MoodSound::FadeGain(double fraction)
{
    // Written as a negated test so that a NaN also gives silence. Just above 0 the curve starts at
    // about 0.004 (-48 dB), and halfway it gives about 0.063 (-24 dB).
    if (!(fraction > 0))
        return 0;
    if (fraction >= 1)
        return 1;
    return std::pow(10.0, kFadeRangeDb * (fraction - 1) / 20);
}

void MoodEngine::SetMoodPanPhase(int m)
{
    ErrorReporter::Guarded([this, m] {
        QTNotePlayer& player = notePlayer();
        for (int i = 0; i < kInstruments; ++i) {
            // The arcsine undoes the sine in DoSoundEffects: pan 64 is stored as about 0.0079, and
            // with no offset yet the sweep gives 64.5, truncated to 64 again. The limit keeps the
            // argument within -1..1, outside which asin has no value.
            const double pan = column(m, Pan + i);
            sweeps.MoodPanPhase.at(static_cast<size_t>(i))
                = std::asin(GlobalMethods::Limit(pan / 127 * 2 - 1, -1, 1));
            player.SetPan(i, truncated(GlobalMethods::Limit(pan, 0, 127)));
        }
        sweeps.MoveMoodSounds = column(Mood::Num, InstrumentMotionEnable) == 1;
    });
}

void MoodEngine::DoSoundEffects()
{
    ErrorReporter::Guarded([this] {
        QTNotePlayer& player = notePlayer();
        // Held for the whole instrument loop; the code after DoMoodFade reads Mood::Num afresh
        // instead.
        const int m = Mood::Num;
        const double tick = sweeps.dPhase / kTwoPi; // seconds between two ticks
        for (int i = 0; i < kInstruments; ++i) {
            const auto k = static_cast<size_t>(i);
            player.SetModulation(i,
                truncated(triangle(sweeps.ModEffectsDelta.at(k)) * column(m, ModulationDepth + i)));
            player.SetPitchBend(i,
                truncated(
                    triangle(sweeps.PitchEffectsDelta.at(k)) * column(m, PitchBendAmount + i)));
            // The swell runs from (100 - depth) % of the channel volume up to all of it.
            const double swell = 1
                - triangle(sweeps.VolEffectsDelta.at(k)) * column(m, VolumeSwellAmount + i) / 100;
            // With a swell depth of 40 and the triangle at 0.5 the factor is 0.8, so a relative
            // volume of 100 becomes 80. A negative InstrumentVol counts as 0.
            player.SetChannelVolume(i, truncated(swell * column(m, RelativeVolume + i)),
                truncated(std::max(0, play.InstrumentVol)));
            sweeps.ModEffectsDelta.at(k)
                = UpdatePhase(0, column(m, ModulationPeriod + i), sweeps.ModEffectsDelta.at(k));
            sweeps.PitchEffectsDelta.at(k)
                = UpdatePhase(0, column(m, PitchBendPeriod + i), sweeps.PitchEffectsDelta.at(k));
            sweeps.VolEffectsDelta.at(k)
                = UpdatePhase(0, column(m, VolumeSwellPeriod + i), sweeps.VolEffectsDelta.at(k));
            // The next tick's values are known now: the synthesizer glides
            // to them over the tick instead of stepping when it comes.
            player.GlidePitchBend(i,
                truncated(triangle(sweeps.PitchEffectsDelta.at(k)) * column(m, PitchBendAmount + i)),
                tick);
            const double nextSwell = 1
                - triangle(sweeps.VolEffectsDelta.at(k)) * column(m, VolumeSwellAmount + i) / 100;
            player.GlideChannelVolume(i, truncated(nextSwell * column(m, RelativeVolume + i)),
                truncated(std::max(0, play.InstrumentVol)), tick);
        }

        DoMoodFade();

        // The fade-down may have changed the mood: the sweeps follow the new one.
        if (sweeps.MoveMoodSounds) {
            // The offset moves once, between the two loops, so that all instruments are set from
            // one value and glide to one value. Moving it inside a loop would pull them apart.
            for (int i = 0; i < kInstruments; ++i)
                player.SetPan(i,
                    truncated(
                        std::sin(sweeps.MoodPanPhase.at(static_cast<size_t>(i)) + sweeps.MoodPanDelta) * 64
                        + 64));
            sweeps.MoodPanDelta = UpdatePhase(truncated(column(Mood::Num, InstrumentMotionType)),
                column(Mood::Num, InstrumentMotionPeriod), sweeps.MoodPanDelta);
            for (int i = 0; i < kInstruments; ++i)
                player.GlidePan(i,
                    truncated(
                        std::sin(sweeps.MoodPanPhase.at(static_cast<size_t>(i)) + sweeps.MoodPanDelta) * 64
                        + 64),
                    tick);
        }
        if (sweeps.MoveSoundfileSounds) {
            const int count
                = std::min(soundfiles.NumSoundfiles, static_cast<int>(playback.SoundObject.size()));
            // The count is the smaller of the two sizes, so no index passes the end of
            // SoundObject, and empty slots are skipped. Pans here run from -100 to 100, not 0 to
            // 127.
            for (int k = 0; k < count; ++k) {
                if (SoundfileSound* sound = playback.SoundObject[static_cast<size_t>(k)].get())
                    sound->SetPan(
                        truncated(std::sin(sweeps.SoundfilePanPhase.at(static_cast<size_t>(k))
                                      + sweeps.SoundfilePanDelta)
                            * 100));
            }
            sweeps.SoundfilePanDelta = UpdatePhase(truncated(column(Mood::Num, SoundfileMotionType)),
                column(Mood::Num, SoundfileMotionPeriod), sweeps.SoundfilePanDelta);
            for (int k = 0; k < count; ++k) {
                if (SoundfileSound* sound = playback.SoundObject[static_cast<size_t>(k)].get())
                    sound->GlidePan(
                        truncated(std::sin(sweeps.SoundfilePanPhase.at(static_cast<size_t>(k))
                                      + sweeps.SoundfilePanDelta)
                            * 100),
                        tick);
            }
        }
    });
}
