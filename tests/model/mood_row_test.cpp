/*
 * Checks how the stored cells of one mood row become playable values: mute encodings, tempo
 * scaling, limits, random spreads, note slots and the migration of old shared columns. Many tests
 * walk a table of inputs and expected results under SCOPED_TRACE, so that a failure names its
 * case. Cells kept per instrument are addressed as a base column plus instrument 0 to 2. Tests
 * that need real moods load them into the Mood module's global state, which the fixture resets
 * before each test.
 */
#include "model/builtin_moods.h"
#include "model/instrument_names.h"
#include "model/mood.h"
#include "model/mood_row.h"
#include "model/mood_tables.h"
#include "model/scales.h"
#include "services/exceptions.h"
#include "services/globals.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using namespace MoodRow;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

class MoodRowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Mood::resetModuleState();
        Globals::resetModuleState();
    }
};

// Cells not listed are 0, which TimingStatistics relies on for an instrument with nothing set.
Row rowWith(std::initializer_list<std::pair<int, double>> cells)
{
    Row row {};
    for (auto [column, value] : cells)
        row[size_t(column)] = value;
    return row;
}

// Mute is stored as volume + 101, so 50 becomes 151 and a muted 0, stored as 101, still differs
// from a plain 0. Unmuting subtracts 101 and limits the result: 350 gives 249, then 100. Muting -5
// first raises it to 0, but unmuting leaves it alone because it doesn't read as muted.
TEST_F(MoodRowTest, VolumeMuteEncoding)
{
    struct Case {
        double stored, effective;
        bool muted;
        double afterMute, afterUnmute;
    };
    const Case cases[] = {
        { 50, 50, false, 151, 50 },
        { 150, 0, true, 150, 49 },
        { 100, 100, false, 201, 100 },
        { 0, 0, false, 101, 0 },
        { 101, 0, true, 101, 0 },
        { 201, 0, true, 201, 100 },
        // Damaged files: the results still read the right way.
        { 350, 0, true, 350, 100 },
        { -5, 0, false, 101, -5 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        EXPECT_EQ(EffectiveVolume(c.stored), c.effective);
        EXPECT_EQ(IsVolumeMuted(c.stored), c.muted);
        EXPECT_EQ(MutedVolume(c.stored), c.afterMute);
        EXPECT_EQ(UnmutedVolume(c.stored), c.afterUnmute);
        EXPECT_EQ(EffectiveVolume(MutedVolume(c.stored)), 0);
    }
    // Steps of 12.5 are exact in binary, so the loop does reach 100 and the round trip can be
    // compared exactly.
    for (double v = 0; v <= 100; v += 12.5)
        EXPECT_EQ(UnmutedVolume(MutedVolume(v)), v);
}

// Here the sign is the mute flag, so -70 is a muted 70. Zero has no negative counterpart and reads
// as not muted.
TEST_F(MoodRowTest, RelativeVolumeMuteEncoding)
{
    EXPECT_EQ(EffectiveRelativeVolume(-70), 0);
    EXPECT_TRUE(IsRelativeVolumeMuted(-70));
    EXPECT_EQ(UnmutedRelativeVolume(-70), 70);
    EXPECT_EQ(MutedRelativeVolume(-70), -70);
    EXPECT_EQ(EffectiveRelativeVolume(70), 70);
    EXPECT_FALSE(IsRelativeVolumeMuted(70));
    EXPECT_EQ(MutedRelativeVolume(70), -70);
    EXPECT_EQ(UnmutedRelativeVolume(70), 70);
    EXPECT_EQ(EffectiveRelativeVolume(0), 0);
    EXPECT_FALSE(IsRelativeVolumeMuted(0));
}

// The factor is 2^((5 - step) / 5), where step is the tempo cut to a whole number from 0 to 10:
// 7.9 gives 7 and 2^-0.4. NaN counts as 0.
TEST_F(MoodRowTest, TempoFactor)
{
    struct Case {
        double tempo;
        int step;
        double factor;
    };
    const Case cases[] = {
        { 5, 5, 1 }, { 0, 0, 2 }, { 10, 10, 0.5 }, { 12, 10, 0.5 }, { -3, 0, 2 },
        { 7.9, 7, std::pow(2.0, -0.4) }, { kNaN, 0, 2 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tempo);
        EXPECT_EQ(TempoStep(c.tempo), c.step);
        EXPECT_DOUBLE_EQ(TempoFactor(c.tempo), c.factor);
    }
}

// Instruments count from 1 and scales from 0, so 19 scales end at 18. An empty list still gives
// the lowest number. Instruments and octave ranges drop fractions, but the note maximum is
// rounded, 2.5 giving 3.
TEST_F(MoodRowTest, ReaderLimits)
{
    EXPECT_EQ(LimitInstrument(0, 128), 1);
    EXPECT_EQ(LimitInstrument(200, 128), 128);
    EXPECT_EQ(LimitInstrument(64.9, 128), 64);
    EXPECT_EQ(LimitInstrument(5, 0), 1); // before the instrument names exist
    EXPECT_EQ(LimitScale(25, 19), 18);
    EXPECT_EQ(LimitScale(-1, 19), 0);
    EXPECT_EQ(LimitScale(3, 0), 0);
    EXPECT_EQ(LimitTempo(12), 10);
    EXPECT_EQ(LimitVariation(-5), 0);
    EXPECT_EQ(LimitVariation(150), 100);
    EXPECT_EQ(LimitMaxNotes(0), 1);
    EXPECT_EQ(LimitMaxNotes(17), 16);
    EXPECT_EQ(LimitMaxNotes(2.5), 3);
    EXPECT_EQ(LimitMaxNotes(10.0 / 3), 3);
    EXPECT_EQ(LimitMaxNotes(kNaN), 1);
    EXPECT_EQ(LimitPan(-1), 0);
    EXPECT_EQ(LimitPan(200), 127);
    EXPECT_EQ(LimitOctaveRange(0), 1);
    EXPECT_EQ(LimitOctaveRange(-3), 1);
    EXPECT_EQ(LimitOctaveRange(9), 8);
    EXPECT_EQ(LimitOctaveRange(2.7), 2);
    EXPECT_EQ(WholeLimited(1e12, 0, 100), 100);
}

TEST_F(MoodRowTest, TimingStatistics)
{
    // Tempo 10 halves a 3000 ms pause; a time variation of 30 gives a tenth of it.
    Row row = rowWith({ { Tempo, 10 }, { PauseTime, 3000 }, { NoteTime, 4000 }, { TimingVariation, 30 },
        { MaxNotes, 10.0 / 3 }, { VolumeVariation, 25 } });
    // The spread comes from the time after tempo is applied: 3000 * 0.5 = 1500, then 1500 * 30 /
    // 300 = 150.
    EXPECT_EQ(TimingOf(row, 0), (InstrumentTiming { 3, 1500, 150, 2000, 200, 25 }));

    // The other instruments read their own columns; out-of-range cells are limited.
    row[PauseTime + 2] = -400;
    row[NoteTime + 2] = 1000;
    row[TimingVariation + 2] = 150;
    row[MaxNotes + 2] = 0;
    row[VolumeVariation + 2] = -10;
    // The variation of 150 is limited to 100, so the note spread is 500 / 3, cut to 166. The
    // negative pause becomes 0 and has no spread.
    EXPECT_EQ(TimingOf(row, 2), (InstrumentTiming { 1, 0, 0, 500, 166, 0 }));
    // Unset cells still give a note maximum of 1, the lower limit.
    EXPECT_EQ(TimingOf(row, 1), (InstrumentTiming { 1, 0, 0, 0, 0, 0 }));

    EXPECT_THROW(TimingOf(row, 3), OutOfBoundsException);
    EXPECT_THROW(TimingOf(row, -1), OutOfBoundsException);

    // Bells at Evening, instrument 1, as it plays at its own tempo.
    Mood::MoodSetup(0);
    Row bells {};
    std::copy(Mood::Data.begin(), Mood::Data.end(), bells.begin());
    EXPECT_EQ(TimingOf(bells, 1), (InstrumentTiming { 3, 5000, 666, 4000, 533, 10 }));
}

TEST_F(MoodRowTest, TimeAndVelocitySpreads)
{
    EXPECT_EQ(TimeSigma(3000, 100), 1000);
    EXPECT_EQ(TimeSigma(3000, 0), 0);
    EXPECT_EQ(TimeSigma(1000, 40), 133);
    // Time multiplied by variation would overflow an int here, yet the result must still be a
    // third of the time.
    EXPECT_EQ(TimeSigma(std::numeric_limits<int>::max(), 100), std::numeric_limits<int>::max() / 3);
    EXPECT_EQ(VelocitySigma(40.7), 40);
    EXPECT_EQ(VelocitySigma(101), 100);
    EXPECT_DOUBLE_EQ(VelocitySpread(100), 64);
    EXPECT_DOUBLE_EQ(VelocitySpread(25), 16);
    EXPECT_DOUBLE_EQ(VelocitySpread(0), 0);
}

// Instruments take their limited maximum in turn until the 16 slots run out. 10, 10, 10 leaves 6
// for instrument 1 and none for instrument 2; 0, -4, 40 is limited to 1, 1, 16, which leaves 14
// for instrument 2.
TEST_F(MoodRowTest, NoteSlotsDealtInInstrumentOrder)
{
    struct Case {
        double max0, max1, max2;
        std::array<int, 3> slots; // slots each instrument receives, in order
    };
    const Case cases[] = {
        { 10, 10, 10, { 10, 6, 0 } },
        { 1, 1, 1, { 1, 1, 1 } },
        { 3, 3, 3, { 3, 3, 3 } },
        { 5, 5, 5, { 5, 5, 5 } },
        { 10.0 / 3, 10.0 / 3, 10.0 / 3, { 3, 3, 3 } },
        { 3.5, 2.5, 0, { 4, 3, 1 } },
        { 0, -4, 40, { 1, 1, 14 } },
        { 16, 1, 1, { 16, 0, 0 } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.max0 << ", " << c.max1 << ", " << c.max2);
        const SlotOwners owners = DealNoteSlots(c.max0, c.max1, c.max2);
        int slot = 0;
        // slot runs on across the instruments, so the loop after this one starts at the first slot
        // without an owner.
        for (int i = 0; i < 3; ++i)
            for (int k = 0; k < c.slots[size_t(i)]; ++k, ++slot)
                EXPECT_EQ(owners[size_t(slot)], i) << "slot " << slot;
        for (; slot < kNoteSlots; ++slot)
            EXPECT_EQ(owners[size_t(slot)], kNoInstrument) << "slot " << slot;
        EXPECT_EQ(DealtSlots(owners), c.slots[0] + c.slots[1] + c.slots[2]);
    }
    const Row row = rowWith({ { MaxNotes, 10 }, { MaxNotes + 1, 10 }, { MaxNotes + 2, 10 } });
    EXPECT_EQ(DealNoteSlots(row), DealNoteSlots(10, 10, 10));
}

// Each instrument gets (count + 1) / 3 of the old count, kept as a fraction from 1 to 16: 9 gives
// 10/3, 47 gives 16, and 0 is raised to 1.
TEST_F(MoodRowTest, MaxNotesFromOldNoteCount)
{
    EXPECT_DOUBLE_EQ(MoodRow::MaxNotesFromOldNoteCount(9), 10.0 / 3);
    EXPECT_EQ(MoodRow::MaxNotesFromOldNoteCount(8), 3);
    EXPECT_EQ(MoodRow::MaxNotesFromOldNoteCount(47), 16);
    EXPECT_EQ(MoodRow::MaxNotesFromOldNoteCount(500), 16);
    EXPECT_EQ(MoodRow::MaxNotesFromOldNoteCount(0), 1);
    EXPECT_DOUBLE_EQ(MoodRow::MaxNotesFromOldNoteCount(8.5), 10.0 / 3); // halves round away from zero
    EXPECT_EQ(MoodRow::MaxNotesFromOldNoteCount(kNaN), 1);
    EXPECT_EQ(LimitMaxNotes(MoodRow::MaxNotesFromOldNoteCount(9)), 3);
}

TEST_F(MoodRowTest, OldSharedColumnsSpreadOverTheInstruments)
{
    Array2D<double> table(2, kMoodColumns);
    table(1, OldNoteMethod) = 3;
    table(1, OldNoteCount) = 9;
    table(1, OldTimingMethod) = 1;
    table(1, OldTimingVariation) = 40;
    table(1, OldVolumeVariation) = 13;
    table(1, OldNotePattern) = 17;
    ApplyOldMethodColumns(table, 1);
    ApplyOldNotePattern(table, 1);
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(table(1, TimingVariation + i), 40);
        EXPECT_EQ(table(1, VolumeVariation + i), 13);
        EXPECT_DOUBLE_EQ(table(1, MaxNotes + i), 10.0 / 3);
        EXPECT_EQ(table(1, NoteMethod + i), 3);
        EXPECT_EQ(table(1, TimingMethod + i), 1);
        EXPECT_EQ(table(1, NotePattern + i), 17);
        EXPECT_EQ(table(0, MaxNotes + i), 0); // other rows untouched
    }
    // The old cell is read, not cleared.
    EXPECT_EQ(table(1, OldNoteCount), 9);
    EXPECT_THROW(ApplyOldMethodColumns(table, 2), OutOfBoundsException);
}

TEST_F(MoodRowTest, RowOfCopiesOneRow)
{
    Array2D<double> table(3, kMoodColumns);
    for (int c = 0; c < kMoodColumns; ++c)
        table(1, c) = c * 0.5;
    const Row row = RowOf(table, 1);
    for (int c = 0; c < kMoodColumns; ++c)
        EXPECT_EQ(row[size_t(c)], c * 0.5);
    EXPECT_THROW(RowOf(table, 3), OutOfBoundsException);
    // Row 0 exists, but 50 columns can't fill a Row.
    EXPECT_THROW(RowOf(Array2D<double>(2, 50), 0), OutOfBoundsException);
}

// The one range check of every row read from a file: the built-in moods
// pass it unchanged; a value outside is brought to the nearer end, NaN to the
// low end, and a fraction inside its range stays.
TEST_F(MoodRowTest, RowRangesKeepTheBuiltinMoodsAndLimitTheRest)
{
    // RowLimits takes its upper ends from the loaded lists, so these calls must come before it is
    // built.
    Mood::SetupNotes();
    Mood::InitInstNames();
    Mood::InitMoods(Mood::NumBuiltinMoods);
    const RowLimits limits { MoodTables::NumInst, MoodTables::NumScales, static_cast<int>(Mood::notePattern.size()) };
    Array2D<double> table = Mood::Set;
    for (int m = 0; m < Mood::NumMoods; ++m)
        EXPECT_EQ(LimitRowToRanges(table, m, limits), 0) << "built-in mood " << m;
    EXPECT_EQ(table, Mood::Set);

    struct Case {
        int column;
        double stored;
        double kept;
    };
    const Case cases[] = {
        { Instrument + 1, 2147483647.0, double(limits.instruments) },
        { Scale, 99, double(limits.scales - 1) },
        { NotePattern + 2, -1, 0 },
        { RelativeVolume, -40, -40 }, // muted: the negated volume
        { RelativeVolume + 1, -140, -100 },
        { InstrumentsVolume, 150, 150 }, // muted: 101 more
        { InstrumentsVolume, 250, 201 },
        { PitchBendAmount, -13, -12 },
        { NoteMultiplier + 1, 12, 9 },
        { SoundfileMotionPeriod, 0, 1 },
        { PlayTime, 86400, 7200 },
        { TimingVariation + 2, kNaN, 0 },
        { Pan, 12.25, 12.25 },
        { OldNoteCount, 2147483647.0, 2147483647.0 }, // a legacy column, read only by migrations
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.column);
        table(0, c.column) = c.stored;
        // The return value counts changed cells. Only one cell is touched per case, and restoring
        // it afterwards keeps the next case independent.
        const int changed = LimitRowToRanges(table, 0, limits);
        EXPECT_EQ(changed, c.kept == c.stored ? 0 : 1);
        EXPECT_EQ(table(0, c.column), c.kept);
        table(0, c.column) = Mood::Set(0, c.column);
    }
}

} // namespace
