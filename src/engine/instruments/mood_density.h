#pragma once

#include "engine/instruments/program_loudness.h"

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
// exactly note / (note + pause)). What a note adds depends on its program:
// a held pad adds its length, a kalimba or a bell nearly all it has in its
// first half second, and a short bell note as much as a long one. The
// calibration tells it (ProgramLoudness::countedSeconds); past
// kCountedMs any note has settled or died away and adds mostly its start.
//
// The velocities spread around 64, and a note's amplitude follows the square
// of its velocity (the SoundFont's default curve), so its power the fourth
// power: a mood with much velocity variation is louder on average than one
// without, by up to 3 dB. Each note is weighed by that mean power.
//
// A volume swell moves the channel's level evenly between (1 - depth) and
// all of it: at a depth of a half the instrument sounds 2.3 dB under its
// level on average, a difference between moods as large as any other here.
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
    // What a note of noteMs is worth in milliseconds at the program's
    // calibrated level; below 0 (not known): as a held note, noteMs up to
    // kCountedMs.
    double countedMs = -1;
    // The stored velocity variation, 0..100: the velocities' spread around
    // 64 in hundredths of it.
    double velocityVariation = 0;
    // The volume swell's stored amount, 0..100, while it moves (its period
    // above 0); 0 without one.
    double swellAmount = 0;
};

inline constexpr double kCountedMs = 1000 * ProgramLoudness::kCountedSeconds;
// The density of a typical built-in mood (their median), which keeps its level.
inline constexpr double kTypicalDensity = 1.35;
inline constexpr double kMaxGainDb = 6;

// The mean power of the instrument's notes against notes all at velocity 64.
double velocityPower(const Voice& voice);
// The mean power the volume swell leaves of the channel's level.
double swellPower(const Voice& voice);
// Notes of one instrument sounding at once, on average.
double soundingNotes(const Voice& voice);
// The notes sounding, each weighed by what it is worth over its length
// (countedMs / noteMs), averaged over the instruments by their volumes
// squared (their power).
double density(const std::array<Voice, 3>& voices);
// The gain in dB for the mood's instruments: the typical density over the
// mood's, within -kMaxGainDb..kMaxGainDb; 0 when no instrument is heard.
double gainDb(const std::array<Voice, 3>& voices);

} // namespace MoodDensity
