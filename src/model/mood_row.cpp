/*
 * Decodes the doubles of a mood's row into the whole numbers, volumes and times used for playing,
 * and brings damaged or older rows into a form that can be decoded. Whole-number limits go through
 * WholeLimited, so NaN and out-of-range cells are treated alike wherever they are read. TimingOf
 * chains these steps for one instrument: tempo factor, then means, then the spreads taken from
 * those means. LimitRowToRanges and the two ApplyOld functions write into the table they are
 * given; the rest return a result and keep no state.
 */
#include "model/mood_row.h"

#include "services/exceptions.h"
#include "services/global_methods.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>

namespace MoodRow {
namespace {

    // at() checks the index, and a negative column becomes a huge std::size_t, so a wrong column
    // throws instead of reading outside the row.
    double cell(const Row& row, int column) { return row.at(static_cast<std::size_t>(column)); }

    // Per-instrument parameters are addressed as first column plus instrument. An instrument of 3
    // would still land inside the row, on another parameter's cell, so at() alone would not catch
    // it.
    void checkInstrument(int instrument)
    {
        if (instrument < 0 || instrument > 2)
            throw OutOfBoundsException();
    }

    // A mean time in ms: the whole part of factor x stored time. A negative
    // time (damaged file) counts as 0; the upper bound keeps the conversion
    // defined for absurd values.
    int meanTime(double factor, double stored) { return WholeLimited(factor * stored, 0, INT_MAX); }

} // namespace

Row RowOf(const Array2D<double>& table, int m)
{
    // Checked before the loop, which reads exactly kMoodColumns cells; further columns of a wider
    // table are not copied.
    if (table.cols() < kMoodColumns)
        throw OutOfBoundsException();
    Row row {};
    for (int c = 0; c < kMoodColumns; ++c)
        row[static_cast<std::size_t>(c)] = table(m, c);
    return row;
}

int WholeLimited(double value, int low, int high)
{
    // NaN compares false with both bounds, so limiting cannot be relied on to remove it, and
    // converting NaN to int is undefined.
    if (std::isnan(value))
        return low;
    // Limiting comes before the cut because converting a double outside the range of int is
    // undefined. With 0..10, 3.9 gives 3 and 1e300 gives 10.
    return static_cast<int>(GlobalMethods::Limit(value, low, high));
}

// --- Volumes -----------------------------------------------------------------

bool IsVolumeMuted(double stored) { return stored > 100; }

// NaN is not above 100 and so counts as audible; with 0.0 as the first argument std::max then
// returns 0 for it.
double EffectiveVolume(double stored) { return IsVolumeMuted(stored) ? 0.0 : std::max(0.0, stored); }

double MutedVolume(double stored)
{
    // Keeps muting repeatable: 40 becomes 141, and a second call leaves 141 instead of storing
    // 242, from which 40 could not be recovered.
    if (IsVolumeMuted(stored))
        return stored;
    // An offset of 101 rather than 100 lets silence be muted too: 0 becomes 101, which is above
    // 100, while 100 itself stays audible.
    return std::max(0.0, stored) + kMuteOffset;
}

double UnmutedVolume(double stored)
{
    if (!IsVolumeMuted(stored))
        return stored;
    // A damaged file may hold more than 201; the result must read as audible.
    return GlobalMethods::Limit(stored - kMuteOffset, 0, 100);
}

// A volume of 0 has no muted form, since -0.0 is not below 0; it reads as audible, at volume 0.
bool IsRelativeVolumeMuted(double stored) { return stored < 0; }

double EffectiveRelativeVolume(double stored) { return IsRelativeVolumeMuted(stored) ? 0.0 : stored; }

// Taking the magnitude first makes a second mute harmless: 30 and -30 both give -30.
double MutedRelativeVolume(double stored) { return -std::fabs(stored); }

double UnmutedRelativeVolume(double stored) { return std::fabs(stored); }

// --- Tempo -------------------------------------------------------------------

int TempoStep(double tempo) { return WholeLimited(tempo, 0, 10); }

// Dividing by 5.0 keeps the fraction that integer division would drop. A tempo of 7.9 counts as
// step 7 and gives 2^(-0.4), about 0.76.
double TempoFactor(double tempo) { return std::pow(2.0, 1.0 - TempoStep(tempo) / 5.0); }

// --- Reader limits -----------------------------------------------------------

int LimitInstrument(double value, int numInst) { return WholeLimited(value, 1, numInst); }

int LimitScale(double value, int numScales) { return WholeLimited(value, 0, numScales - 1); }

int LimitTempo(double value) { return TempoStep(value); }

int LimitVariation(double value) { return WholeLimited(value, 0, 100); }

// Rounding has to come first because WholeLimited cuts: 5.67 gives 6, not 5. NaN stays NaN through
// std::round and ends as 1.
int LimitMaxNotes(double value) { return WholeLimited(std::round(value), 1, kNoteSlots); }

int LimitPan(double value) { return WholeLimited(value, 0, 127); }

int LimitOctaveRange(double value) { return WholeLimited(value, 1, 8); }

namespace {

// Both bounds are inclusive, and they are doubles so that limiting a cell keeps its fraction.
struct ColumnRange {
    int first;
    int count; // 1, or 3 for a per-instrument parameter
    double low;
    double high;
};

// The longest note or pause time kept, in milliseconds: beyond the editor's
// longest (a whole note at 1 BPM doubled nine times, about 8.5 hours), and
// far below where the tempo factor would overflow a whole number.
constexpr double kLongestTimeMs = 100'000'000;

} // namespace

int LimitRowToRanges(Array2D<double>& table, int m, const RowLimits& limits)
{
    // These three lines keep each upper bound at or above its lower one even when a count is 0 or
    // negative; std::clamp is undefined for crossed bounds.
    const double lastInstrument = std::max(limits.instruments, 1);
    const double lastScale = std::max(limits.scales, 1) - 1;
    const double lastPattern = std::max(limits.patterns, 1) - 1;
    // Only columns listed here are checked. Volumes run to 201, the muted form of 100, and
    // relative volumes to -100 for the same reason; a limit of 100 or 0 would unmute them.
    const ColumnRange ranges[] = {
        { Instrument, 3, 1, lastInstrument },
        { BaseOctave, 3, 0, 9 },
        { Scale, 1, 0, lastScale },
        { MusicalKey, 1, 0, 11 },
        { SoundfilesVolume, 1, 0, 100 + kMuteOffset },
        { InstrumentsVolume, 1, 0, 100 + kMuteOffset },
        { RelativeVolume, 3, -100, 100 },
        { Pan, 3, 0, 127 },
        { InstrumentMotionEnable, 1, 0, 1 },
        { InstrumentMotionType, 1, 0, 2 },
        { InstrumentMotionPeriod, 1, 1, 60 },
        { SoundfileMotionEnable, 1, 0, 1 },
        { SoundfileMotionType, 1, 0, 2 },
        { SoundfileMotionPeriod, 1, 1, 60 },
        { PlaySoundfiles, 1, 0, 1 },
        { PlayTime, 1, 0, 7200 },
        { PauseTime, 3, 0, kLongestTimeMs },
        { NoteTime, 3, 0, kLongestTimeMs },
        { PlayInstruments, 1, 0, 1 },
        { ModulationDepth, 3, 0, 100 },
        { ModulationPeriod, 3, 0, 60 },
        { PitchBendAmount, 3, -12, 12 },
        { PitchBendPeriod, 3, 0, 60 },
        { VolumeSwellAmount, 3, 0, 100 },
        { VolumeSwellPeriod, 3, 0, 60 },
        { KeyChangeAmount, 1, 0, 6 },
        { OctaveRange, 3, 1, 8 },
        { OldNotePattern, 1, 0, lastPattern },
        { TimingVariation, 3, 0, 100 },
        { VolumeVariation, 3, 0, 100 },
        { MaxNotes, 3, 1, kNoteSlots },
        { NoteMethod, 3, 0, 4 },
        { TimingMethod, 3, 0, 3 },
        { Tempo, 1, 0, 10 },
        { NoteMultiplier, 3, -8, 9 },
        { NotePattern, 3, 0, lastPattern },
    };
    int changed = 0;
    for (const ColumnRange& range : ranges) {
        for (int c = range.first; c < range.first + range.count; ++c) {
            double& cell = table(m, c);
            // NaN is tested first because std::clamp would hand it back unchanged.
            const double kept = std::isnan(cell) ? range.low : std::clamp(cell, range.low, range.high);
            // A cell already in range is neither written nor counted, so a second pass with the
            // same limits returns 0.
            if (kept != cell || std::isnan(cell)) {
                cell = kept;
                ++changed;
            }
        }
    }
    return changed;
}

// --- Timing statistics -------------------------------------------------------

int TimeSigma(int mean, double timingVariation)
{
    // The product in whole numbers, wide enough for any mean.
    const std::int64_t product = static_cast<std::int64_t>(LimitVariation(timingVariation)) * mean;
    // The variation is at most 100, so for a mean that is not negative the quotient is at most a
    // third of it and fits an int again. A mean of 2000 with variation 50 gives 100000 / 300 =
    // 333.
    return static_cast<int>(product / 300);
}

int VelocitySigma(double volumeVariation) { return LimitVariation(volumeVariation); }

double VelocitySpread(int velocitySigma) { return velocitySigma * 64.0 / 100.0; }

InstrumentTiming TimingOf(const Row& row, int instrument)
{
    checkInstrument(instrument);
    // One factor scales both means, and each spread is taken from its scaled mean, so spreads
    // follow the tempo. Tempo 0, a stored note time of 1500 and variation 50 give a mean of 3000
    // and a spread of 500.
    const double factor = TempoFactor(cell(row, Tempo));
    const double variation = cell(row, TimingVariation + instrument);
    InstrumentTiming t;
    t.maxNotes = LimitMaxNotes(cell(row, MaxNotes + instrument));
    t.pauseMean = meanTime(factor, cell(row, PauseTime + instrument));
    t.pauseSigma = TimeSigma(t.pauseMean, variation);
    t.sustainMean = meanTime(factor, cell(row, NoteTime + instrument));
    t.sustainSigma = TimeSigma(t.sustainMean, variation);
    t.velocitySigma = VelocitySigma(cell(row, VolumeVariation + instrument));
    return t;
}

// --- Note slots --------------------------------------------------------------

SlotOwners DealNoteSlots(double maxNotes0, double maxNotes1, double maxNotes2)
{
    SlotOwners owners;
    // A std::array of int starts with indeterminate values, so slots that the loop does not reach
    // need this fill.
    owners.fill(kNoInstrument);
    const std::array<double, 3> wanted { maxNotes0, maxNotes1, maxNotes2 };
    int next = 0;
    for (int i = 0; i < 3; ++i) {
        // total is one past the instrument's last slot. Requests of 6, 3 and 12 give slots 0..5,
        // 6..8 and 9..15; once next is 16, a later instrument gets an empty loop.
        const int total = std::min(next + LimitMaxNotes(wanted[static_cast<std::size_t>(i)]), kNoteSlots);
        for (int slot = next; slot < total; ++slot)
            owners[static_cast<std::size_t>(slot)] = i;
        next = total;
    }
    return owners;
}

SlotOwners DealNoteSlots(const Row& row)
{
    return DealNoteSlots(cell(row, MaxNotes), cell(row, MaxNotes + 1), cell(row, MaxNotes + 2));
}

int DealtSlots(const SlotOwners& owners)
{
    return static_cast<int>(
        std::count_if(owners.begin(), owners.end(), [](int owner) { return owner != kNoInstrument; }));
}

// --- Older mood files --------------------------------------------------------

double MaxNotesFromOldNoteCount(double oldNoteCount)
{
    if (std::isnan(oldNoteCount))
        return 1;
    // std::round returns a double, so the division keeps its thirds. An old count of 16 gives 17 /
    // 3 = 5.67, which LimitMaxNotes later reads as 6.
    return GlobalMethods::Limit(std::round(oldNoteCount + 1) / 3, 1, kNoteSlots);
}

void ApplyOldMethodColumns(Array2D<double>& table, int m)
{
    const double timingVariation = table(m, OldTimingVariation);
    const double volumeVariation = table(m, OldVolumeVariation);
    const double maxNotes = MaxNotesFromOldNoteCount(table(m, OldNoteCount));
    const double noteMethod = table(m, OldNoteMethod);
    const double timingMethod = table(m, OldTimingMethod);
    // Only the note count is converted; the other shared values are copied as stored, so
    // out-of-range ones are spread to all three instruments until LimitRowToRanges or a reader's
    // limit handles them.
    for (int i = 0; i < 3; ++i) {
        table(m, TimingVariation + i) = timingVariation;
        table(m, VolumeVariation + i) = volumeVariation;
        table(m, MaxNotes + i) = maxNotes;
        table(m, NoteMethod + i) = noteMethod;
        table(m, TimingMethod + i) = timingMethod;
    }
}

void ApplyOldNotePattern(Array2D<double>& table, int m)
{
    const double pattern = table(m, OldNotePattern);
    for (int i = 0; i < 3; ++i)
        table(m, NotePattern + i) = pattern;
}

} // namespace MoodRow
