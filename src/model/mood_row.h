#pragma once

#include "model/mood_column.h"
#include "model/mood_tables.h"
#include "services/array2d.h"

#include <array>

// How a mood's parameter row is read: the encodings of its volumes, the tempo
// factor, the timing statistics and note slots that the engine derives from it,
// the conversion of older files' shared columns, and the limits every reader
// applies to values it cannot trust (rows come from files). This is the one
// copy: the engine, the editor and the mood-file reader call these instead of
// decoding cells themselves.
//
// Pure functions of their arguments, except where a table is passed in.
// Main thread only where a table is involved; the rest may be called anywhere.
namespace MoodRow {

// One mood's 81 values, in column order.
using Row = std::array<double, kMoodColumns>;

// Copies row m of a mood table. Raises OutOfBoundsException for a row that
// does not exist or a table without 81 columns.
Row RowOf(const Array2D<double>& table, int m);

// value limited to low..high and then cut to a whole number. NaN (only from a
// damaged file) gives low.
int WholeLimited(double value, int low, int high);

// --- Volumes ---------------------------------------------------------------
// SoundfilesVolume and InstrumentsVolume: 0..100 audible; a muted volume is
// stored as volume + 101 so that unmuting brings it back.
inline constexpr double kMuteOffset = 101;

bool IsVolumeMuted(double stored); // above 100
// The volume that sounds: the stored value when 100 or less, 0 when muted.
// A negative value (damaged file) counts as 0.
double EffectiveVolume(double stored);
// Adds 101 to an audible volume; a muted one is returned unchanged.
double MutedVolume(double stored);
// Takes 101 off a muted volume, limited to 0..100; an audible one is returned unchanged.
double UnmutedVolume(double stored);

// RelativeVolume: 0..100 audible; muted keeps the negated volume.
bool IsRelativeVolumeMuted(double stored); // below 0
double EffectiveRelativeVolume(double stored); // the value, 0 when muted
double MutedRelativeVolume(double stored); // minus the magnitude
double UnmutedRelativeVolume(double stored); // the magnitude

// --- Tempo -----------------------------------------------------------------
// The tempo step 0..10 that counts: the whole part of the Tempo cell, limited.
int TempoStep(double tempo);
// The factor applied to every mean note and pause time: 2^(1 - T/5). Tempo 5
// keeps the times, 0 doubles them, 10 halves them.
double TempoFactor(double tempo);

// --- Reader limits ---------------------------------------------------------
// General MIDI program, 1..numInst (numInst is MoodTables::NumInst once the
// instrument names exist; crossed bounds give 1).
int LimitInstrument(double value, int numInst);
// Index of a scale that exists: 0..numScales - 1 (0 when there is none).
int LimitScale(double value, int numScales);
int LimitTempo(double value); // 0..10, same as TempoStep
int LimitVariation(double value); // TimingVariation, VolumeVariation: 0..100
// MaxNotes: rounded to the nearest whole number (halves away from zero), then 1..16.
int LimitMaxNotes(double value);
int LimitPan(double value); // 0..127
// OctaveRange: 1..8. A range below 1 would leave note selection no octave to
// wrap into, so every reader limits it, not only the editor's display.
int LimitOctaveRange(double value);

// What the ranges of a row depend on: the table's instruments, scales and
// note patterns (counts; below 1 counts as 1, 128 instruments when unknown).
struct RowLimits {
    int instruments = 128;
    int scales = 1;
    int patterns = 1;
};
// Brings every value of row m of table that a file may have set out of
// range back within it: each column to the range its meaning allows (an
// index to the lists that exist, a volume to 0..100 or its muted form, a
// period to 1..60 s, a time to what a note can last...); NaN becomes the
// low end. Fractions inside a range are kept. The legacy columns that only
// the migrations read are left alone. The number of values changed. The one
// check behind both the mood-file reader and the import.
int LimitRowToRanges(Array2D<double>& table, int m, const RowLimits& limits);

// --- Timing statistics -----------------------------------------------------
// What the engine derives for one instrument: the note slots it may fill and
// the means and spreads (standard deviations) of its pauses and note lengths
// in milliseconds, and its velocity variation.
struct InstrumentTiming {
    int maxNotes = 1; // 1..16
    int pauseMean = 0;
    int pauseSigma = 0;
    int sustainMean = 0;
    int sustainSigma = 0;
    int velocitySigma = 0; // 0..100
    bool operator==(const InstrumentTiming&) const = default;
};

// Means are the whole part of the tempo factor times the stored time; a
// spread is the whole part of variation x mean / 300, so a variation of 100
// gives a third of the mean.
InstrumentTiming TimingOf(const Row& row, int instrument);
// The spread for a mean and a time variation (limited to 0..100).
int TimeSigma(int mean, double timingVariation);
// VolumeVariation limited to 0..100, whole part.
int VelocitySigma(double volumeVariation);
// The spread of note velocities around 64 for a velocity sigma: sigma x 64 / 100.
double VelocitySpread(int velocitySigma);

// --- Note slots ------------------------------------------------------------
inline constexpr int kNoteSlots = 16;
// Owner of a slot that no instrument uses.
inline constexpr int kNoInstrument = 999;
using SlotOwners = std::array<int, kNoteSlots>;

// Deals the 16 note slots out in instrument order: instrument 0 takes the
// first LimitMaxNotes(maxNotes0) slots, instrument 1 the next, instrument 2
// the next, never past slot 15; the rest get kNoInstrument. So 10, 10, 10
// gives slots 0..9 to instrument 0, 10..15 to instrument 1 and none to 2.
SlotOwners DealNoteSlots(double maxNotes0, double maxNotes1, double maxNotes2);
SlotOwners DealNoteSlots(const Row& row);
// Number of slots dealt (at most 16).
int DealtSlots(const SlotOwners& owners);

// --- Older mood files ------------------------------------------------------
// MaxNotes from an old file's shared note count: Round(count + 1) / 3 limited
// to 1..16; the fraction is kept (9 gives 3.333..., 47 or more gives 16).
double MaxNotesFromOldNoteCount(double oldNoteCount);
// For a file without the per-instrument method block: every instrument takes
// the shared time variation, velocity variation, note method and timing
// method, and MaxNotesFromOldNoteCount. The legacy cells keep their values.
void ApplyOldMethodColumns(Array2D<double>& table, int m);
// For a file older than the per-instrument patterns: every instrument takes
// the shared pattern.
void ApplyOldNotePattern(Array2D<double>& table, int m);

} // namespace MoodRow
