#pragma once

#include <array>

// How much a mood's own way of playing makes it louder or quieter than
// another at the same volumes, and the fixed gain that evens it out.
//
// The calibration per program makes a channel equally loud whatever it
// plays, for one held chord. A mood that keeps five notes of each
// instrument sounding is still several decibels louder than one that
// plays a lone note now and then. The scheduler's settings tell how many
// notes sound at once: each instrument's note slots alternate a note and
// a pause, and thin out from their maximum to one and back, which keeps
// about 0.9 * max^0.8 * note / (note + 0.7 * pause) of them sounding (a
// fit to the scheduler over the built-in moods, 0.6 dB RMS off; one slot
// exactly note / (note + pause)). What a long note adds is
// mostly its start: past about a second and a half a note has settled or
// died away, so a note counts as its first kSettledMs at most.
//
// The gain follows from the mood's stored settings alone, so it never
// moves while the mood plays and fights no volume the user sets: the
// stored volumes weigh the instruments against each other but are not
// themselves evened out.
namespace MoodDensity {

struct Voice {
    int maxNotes = 1; // 1..16
    double noteMs = 0; // mean note length, after the tempo factor
    double pauseMs = 0; // mean pause, after the tempo factor
    double volume = 0; // the stored relative volume; muted or 0: not heard
};

inline constexpr double kSettledMs = 1500;
// The density of a typical built-in mood (their median), which keeps its level.
inline constexpr double kTypicalDensity = 0.61;
inline constexpr double kMaxGainDb = 6;

// Notes of one instrument sounding at once, on average.
double soundingNotes(const Voice& voice);
// The instruments' note starts per second, each counted for at most
// kSettledMs, weighted by their volumes squared (their power).
double density(const std::array<Voice, 3>& voices);
// The gain in dB for the mood's instruments: the typical density over the
// mood's, within -kMaxGainDb..kMaxGainDb; 0 when no instrument is heard.
double gainDb(const std::array<Voice, 3>& voices);

} // namespace MoodDensity
