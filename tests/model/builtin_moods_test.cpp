/*
 * Checks the table of built-in moods that Mood::MoodSetup() loads into the static Mood::Data,
 * theName and theSFnum. Three moods are compared column by column, and all of them against a
 * catalogue of their fixed columns. The remaining tests look at the table as a whole: values in
 * range, voices that can be heard, and moods that differ from each other. The last ones cover
 * reloading, numbers outside the table and Mood::Add(). Since each load overwrites the static row,
 * the tests work on the copies that load() returns.
 */
#include "model/builtin_moods.h"
#include "model/mood.h"
#include "model/mood_row.h"
#include "services/globals.h"

#include <gtest/gtest.h>

#include <QSet>

#include <algorithm>
#include <array>
#include <cmath>
#include <set>
#include <vector>

namespace {

// The factory rows given whole.
struct FullRow {
    int number;
    const char* name;
    int group;
    // One value per column in the row's own order, so an index here is the column number the test
    // reports.
    std::array<int, kMoodColumns> values;
};

// In the row the pause times stand before the note times, the reverse of Listed. For mood 0 the
// row has 4000, 5000, 4000 and then 2000, 4000, 3000, while kListed gives the note times 2000,
// 4000, 3000 first.
const FullRow kFullRows[] = {
    { 0, "Bells at Evening", 2,
        15, 15, 15, 4, 5, 4, 3, 9, 1, 40, 13, 10, 0, 50, 50, 50, 50, 50, 0, 64, 127,
        0, 0, 5, 0, 0, 5, 1, 60, 4000, 5000, 4000, 2000, 4000, 3000, 1,
        0, 0, 0, 5, 5, 5, 0, 0, 0, 10, 10, 10, 0, 0, 0, 20, 20, 20, 3,
        3, 3, 3, 1, 40, 40, 40, 10, 10, 10, 3, 3, 3, 3, 3, 3, 1, 1, 1, 5, 0, 0, 0, 1, 1, 1 },
    { 27, "The Ocean", 1,
        123, 123, 123, 3, 3, 3, 2, 8, 1, 20, 0, 5, 0, 50, 50, 50, 50, 50, 0, 64, 127,
        0, 0, 5, 0, 0, 5, 1, 60, 2000, 2000, 2000, 8000, 10000, 6000, 1,
        0, 0, 0, 5, 5, 5, 0, 0, 0, 10, 10, 10, 20, 30, 30, 16, 20, 12, 3,
        2, 2, 2, 0, 20, 20, 20, 5, 5, 5, 3, 3, 3, 2, 2, 2, 1, 1, 1, 5, 0, 0, 0, 0, 0, 0 },
    { 34, "High Plains Asia", 6,
        91, 107, 77, 3, 4, 4, 0, 7, 1, 20, 4, 20, 0, 30, 60, 60, 50, 50, 0, 64, 127,
        0, 0, 5, 0, 0, 5, 1, 60, 0, 2000, 3000, 10000, 4000, 6000, 1,
        0, 0, 0, 20, 5, 5, 0, 0, 0, 5, 10, 10, 20, 20, 50, 20, 15, 10, 0,
        1, 2, 2, 0, 20, 50, 50, 10, 0, 0, 1, 3, 3, 3, 3, 3, 1, 1, 0, 5, 0, 0, 0, 13, 2, 1 },
};

// The columns fixed for every built-in mood, in the order of the catalogue:
// instruments, base octaves, octave ranges, scale, key, maximum notes, note
// methods, timing methods, note patterns, note times (ms), pause times (ms).
struct Listed {
    const char* name;
    int group;
    // Each array of three holds one value for each of the mood's three instruments, matching three
    // neighbouring columns of the row.
    std::array<int, 3> instrument, baseOctave, octaveRange;
    int scale, key;
    std::array<int, 3> maxNotes, noteMethod, timingMethod, notePattern;
    std::array<int, 3> noteTime, pauseTime;
};

// The position is the mood number: Bells at Evening is 0, Chime Chorus 3, Cathedral 22 and Bamboo
// Forest 36. Moods must therefore not be sorted or inserted in the middle here without the same
// change in the table under test. An entry too many fails to compile; one too few leaves an empty
// entry at the end, which fails the name check.
const Listed kListed[Mood::NumBuiltinMoods] = {
    { "Bells at Evening", 2, {15, 15, 15}, {4, 5, 4}, {3, 3, 3}, 13, 0,
        {3, 3, 3}, {3, 3, 3}, {1, 1, 1}, {1, 1, 1}, {2000, 4000, 3000}, {4000, 5000, 4000} },
    { "Buddha's Temple", 5, {107, 78, 108}, {5, 4, 4}, {3, 3, 3}, 5, 0,
        {3, 3, 3}, {0, 0, 0}, {1, 1, 1}, {0, 0, 0}, {3000, 6000, 2000}, {1500, 3000, 1000} },
    { "Celestial Harmony", 0, {55, 90, 51}, {5, 2, 4}, {2, 3, 3}, 0, 0,
        {5, 5, 5}, {0, 0, 0}, {1, 1, 1}, {0, 0, 0}, {4000, 6000, 5000}, {2000, 3000, 2000} },
    { "Chime Chorus", 1, {9, 113, 99}, {5, 6, 5}, {3, 3, 3}, 7, 0,
        {3, 3, 3}, {3, 2, 0}, {1, 1, 1}, {2, 2, 2}, {3000, 2000, 3000}, {3000, 4000, 3000} },
    { "Early Morning Bells", 6, {15, 15, 99}, {4, 5, 4}, {3, 3, 3}, 4, 0,
        {3, 3, 3}, {3, 3, 2}, {1, 1, 1}, {14, 14, 14}, {3000, 5000, 4000}, {3000, 4000, 3000} },
    { "Fireflies Dance", 4, {99, 99, 99}, {6, 7, 6}, {3, 3, 3}, 3, 0,
        {3, 3, 3}, {3, 2, 3}, {1, 1, 1}, {0, 0, 0}, {3000, 5000, 4000}, {2000, 3000, 2000} },
    { "Forbidden City", 5, {14, 101, 12}, {4, 3, 3}, {1, 3, 3}, 6, 0,
        {5, 5, 5}, {3, 2, 0}, {1, 1, 1}, {2, 2, 2}, {1000, 6500, 5500}, {2000, 3500, 3000} },
    { "Garden Splendor", 3, {113, 124, 10}, {5, 5, 5}, {3, 1, 3}, 4, 0,
        {3, 3, 3}, {2, 2, 3}, {1, 2, 1}, {2, 2, 2}, {4000, 6000, 5000}, {2000, 3000, 2000} },
    { "Lighthouse", 8, {79, 113, 123}, {3, 4, 3}, {1, 3, 2}, 8, 0,
        {3, 4, 3}, {3, 2, 2}, {0, 0, 0}, {7, 0, 0}, {4000, 3000, 6000}, {3000, 750, 3000} },
    { "Midnight Toll", 7, {15, 102, 79}, {3, 3, 3}, {3, 3, 3}, 6, 0,
        {3, 3, 3}, {0, 0, 0}, {1, 1, 1}, {0, 0, 0}, {3000, 5000, 4000}, {5000, 6000, 5000} },
    { "Moonlight Magic", 2, {26, 1, 47}, {3, 4, 3}, {3, 3, 3}, 3, 0,
        {3, 3, 3}, {3, 3, 2}, {1, 1, 1}, {0, 0, 0}, {2000, 4000, 3000}, {4000, 4000, 1500} },
    { "Mountain Mist", 7, {9, 11, 16}, {5, 5, 5}, {3, 3, 3}, 9, 0,
        {3, 3, 3}, {3, 2, 3}, {1, 1, 1}, {17, 17, 17}, {2000, 4000, 3000}, {2500, 3500, 2500} },
    { "Natural World", 6, {100, 77, 5}, {3, 4, 4}, {2, 2, 3}, 13, 0,
        {3, 3, 5}, {0, 2, 3}, {1, 1, 1}, {17, 17, 17}, {3000, 5000, 4000}, {4000, 5000, 4000} },
    { "Oriental Garden", 3, {15, 113, 99}, {3, 4, 5}, {3, 3, 3}, 5, 0,
        {3, 3, 3}, {3, 0, 2}, {0, 1, 1}, {14, 14, 14}, {2000, 4000, 3000}, {5000, 6000, 5000} },
    { "Piano Rhapsody", 0, {1, 1, 1}, {3, 4, 5}, {3, 3, 3}, 0, 0,
        {3, 3, 3}, {1, 2, 3}, {1, 1, 1}, {16, 16, 16}, {2000, 4000, 3000}, {1000, 2000, 3000} },
    { "Quiet Enchantment", 2, {5, 13, 10}, {4, 5, 5}, {3, 2, 2}, 17, 5,
        {3, 4, 3}, {3, 2, 3}, {1, 1, 1}, {16, 16, 16}, {7500, 3000, 6000}, {0, 3000, 3000} },
    { "Space Sounds", 7, {93, 52, 87}, {4, 4, 4}, {3, 3, 3}, 1, 0,
        {3, 3, 3}, {0, 2, 3}, {1, 1, 1}, {2, 2, 2}, {3000, 5000, 4000}, {1500, 2500, 1500} },
    { "Tropical Paradise", 1, {109, 99, 12}, {4, 5, 4}, {2, 3, 3}, 3, 0,
        {3, 3, 3}, {0, 2, 3}, {1, 1, 1}, {17, 17, 17}, {4000, 6000, 5000}, {3000, 4000, 3000} },
    { "Twilight", 4, {106, 99, 113}, {4, 5, 5}, {2, 2, 3}, 4, 0,
        {5, 3, 3}, {3, 0, 2}, {0, 2, 1}, {2, 2, 2}, {4000, 4000, 3000}, {8000, 4000, 3000} },
    { "Warm Woods", 0, {14, 13, 14}, {5, 4, 5}, {2, 3, 2}, 16, 3,
        {4, 4, 4}, {3, 3, 2}, {1, 1, 1}, {16, 17, 16}, {4000, 4000, 3000}, {500, 300, 800} },
    { "Wine Time", 1, {13, 13, 13}, {3, 4, 5}, {3, 3, 2}, 3, 0,
        {4, 4, 5}, {2, 0, 3}, {0, 0, 0}, {1, 1, 1}, {3000, 5000, 4000}, {3000, 5000, 4000} },
    { "Zen Meditation", 2, {113, 113, 113}, {6, 6, 5}, {2, 2, 3}, 6, 0,
        {3, 3, 3}, {1, 2, 0}, {1, 1, 1}, {0, 0, 0}, {5000, 4000, 3000}, {3000, 6000, 5000} },
    { "Cathedral", 5, {15, 54, 53}, {3, 4, 4}, {3, 2, 2}, 0, 0,
        {5, 3, 3}, {3, 0, 2}, {0, 0, 0}, {1, 1, 1}, {3000, 4000, 4000}, {750, 4000, 4000} },
    { "Cloudy Sky", 8, {12, 5, 10}, {4, 3, 4}, {2, 3, 3}, 9, 2,
        {3, 3, 3}, {3, 3, 3}, {1, 1, 1}, {17, 17, 17}, {4000, 4000, 4000}, {4000, 4000, 4000} },
    { "Lamento", 6, {43, 69, 41}, {4, 4, 5}, {3, 3, 3}, 10, 0,
        {2, 2, 2}, {3, 0, 2}, {0, 0, 0}, {2, 2, 2}, {4000, 6000, 5000}, {2000, 6000, 2500} },
    { "Replicant Tears", 8, {85, 82, 102}, {5, 5, 4}, {3, 3, 3}, 0, 0,
        {2, 2, 2}, {2, 2, 2}, {0, 0, 0}, {0, 0, 0}, {3000, 5000, 4000}, {2500, 3500, 2500} },
    { "Japanese Wind Chimes", 3, {99, 99, 99}, {8, 8, 7}, {1, 1, 1}, 15, 8,
        {3, 3, 3}, {0, 0, 0}, {1, 1, 1}, {0, 0, 0}, {500, 1000, 1500}, {1000, 1500, 1000} },
    { "The Ocean", 1, {123, 123, 123}, {3, 3, 3}, {2, 2, 2}, 0, 0,
        {3, 3, 3}, {2, 2, 2}, {1, 1, 1}, {0, 0, 0}, {8000, 10000, 6000}, {2000, 2000, 2000} },
    { "Rainy Day", 9, {102, 5, 102}, {2, 4, 5}, {2, 2, 1}, 1, 3,
        {1, 5, 1}, {1, 3, 3}, {2, 1, 1}, {18, 11, 18}, {8000, 8000, 250}, {0, 8000, 0} },
    { "Aurora", 2, {55, 47, 9}, {5, 5, 4}, {2, 3, 3}, 0, 0,
        {5, 5, 5}, {0, 4, 2}, {1, 1, 1}, {0, 0, 0}, {4000, 2000, 2000}, {4000, 4000, 1000} },
    { "Inside", 0, {90, 1, 93}, {3, 5, 4}, {1, 3, 3}, 0, 4,
        {1, 5, 4}, {3, 3, 3}, {0, 0, 0}, {8, 14, 2}, {1000, 4000, 4000}, {0, 1000, 1000} },
    { "Bells Knells", 8, {15, 99, 10}, {3, 4, 3}, {1, 3, 3}, 3, 4,
        {1, 4, 4}, {3, 3, 2}, {0, 1, 0}, {8, 11, 3}, {8000, 4000, 2000}, {0, 1000, 0} },
    { "Windy Day", 0, {53, 43, 55}, {3, 3, 6}, {2, 2, 2}, 18, 0,
        {1, 3, 2}, {3, 3, 3}, {0, 0, 0}, {19, 20, 21}, {4000, 125, 8000}, {31, 0, 2000} },
    { "Climbing Mount Fuji", 2, {1, 54, 47}, {5, 5, 4}, {2, 2, 3}, 4, 0,
        {5, 5, 5}, {0, 0, 3}, {1, 0, 1}, {0, 1, 14}, {4000, 5000, 4000}, {2000, 2500, 1000} },
    { "High Plains Asia", 6, {91, 107, 77}, {3, 4, 4}, {1, 2, 2}, 4, 0,
        {1, 3, 3}, {3, 3, 3}, {1, 1, 0}, {13, 2, 1}, {10000, 4000, 6000}, {0, 2000, 3000} },
    { "Forest of Solitude", 0, {109, 109, 109}, {4, 4, 4}, {3, 3, 3}, 4, 0,
        {3, 3, 3}, {0, 0, 0}, {1, 1, 1}, {0, 0, 0}, {3000, 6000, 4000}, {3000, 6000, 8000} },
    { "Bamboo Forest", 10, {14, 14, 14}, {3, 3, 3}, {2, 2, 2}, 7, 0,
        {3, 3, 3}, {3, 3, 3}, {1, 1, 1}, {1, 1, 1}, {3000, 3000, 3000}, {3000, 3000, 6000} },
};

// The columns every mood carries whatever the catalogue says of it.
constexpr std::pair<int, int> kShared[] = {
    { Pan, 0 }, { Pan + 1, 64 }, { Pan + 2, 127 }, { SoundfileMotionType, 0 }, { PlaySoundfiles, 1 },
    { PlayTime, 60 }, { PlayInstruments, 1 }, { PitchBendAmount, 0 }, { PitchBendAmount + 1, 0 },
    { PitchBendAmount + 2, 0 }, { Tempo, 5 },
};

class BuiltinMoods : public ::testing::Test {
protected:
    void SetUp() override
    {
        Mood::resetModuleState();
        Globals::resetModuleState();
    }

    // Returns a copy of the row, so a result stays valid when a later load replaces Mood::Data.
    static std::vector<double> load(int n)
    {
        Mood::MoodSetup(n);
        return Mood::Data;
    }
};

TEST_F(BuiltinMoods, FactoryRowsLoadWhole)
{
    for (const FullRow& row : kFullRows) {
        SCOPED_TRACE(row.number);
        const std::vector<double> data = load(row.number);
        // Stops the test on a row of the wrong length, because the loop below would otherwise read
        // past its end.
        ASSERT_EQ(data.size(), size_t(kMoodColumns));
        for (int c = 0; c < kMoodColumns; ++c)
            EXPECT_EQ(data[size_t(c)], row.values[size_t(c)]) << "column " << c;
        // The name and the group are not columns of the row; MoodSetup() sets them beside it.
        EXPECT_EQ(Mood::theName, QString::fromUtf8(row.name));
        EXPECT_EQ(Mood::theSFnum, row.group);
    }
}

TEST_F(BuiltinMoods, EveryMoodMatchesTheCatalogue)
{
    // Pairs the first of three neighbouring columns with the Listed member holding their values.
    // The member pointer lets one loop check all nine groups: for mood 0 and i = 1, column
    // NoteTime + 1 is compared with noteTime[1], which is 4000.
    struct Triple {
        int column;
        std::array<int, 3> Listed::*field;
    };
    const Triple triples[] = {
        { Instrument, &Listed::instrument }, { BaseOctave, &Listed::baseOctave },
        { OctaveRange, &Listed::octaveRange }, { MaxNotes, &Listed::maxNotes },
        { NoteMethod, &Listed::noteMethod }, { TimingMethod, &Listed::timingMethod },
        { NotePattern, &Listed::notePattern }, { NoteTime, &Listed::noteTime },
        { PauseTime, &Listed::pauseTime },
    };
    for (int n = 0; n < Mood::NumBuiltinMoods; ++n) {
        SCOPED_TRACE(n);
        const Listed& want = kListed[n];
        const std::vector<double> data = load(n);
        ASSERT_EQ(data.size(), size_t(kMoodColumns));
        EXPECT_EQ(Mood::theName, QString::fromUtf8(want.name));
        EXPECT_EQ(Mood::theSFnum, want.group);
        for (const Triple& t : triples)
            for (int i = 0; i < 3; ++i)
                EXPECT_EQ(data[size_t(t.column + i)], (want.*t.field)[size_t(i)])
                    << "column " << t.column + i;
        EXPECT_EQ(data[Scale], want.scale);
        EXPECT_EQ(data[MusicalKey], want.key);
        // These values are the same for all moods, so they are listed once instead of in each
        // catalogue entry.
        for (auto [column, value] : kShared)
            EXPECT_EQ(data[size_t(column)], value) << "column " << column;
    }
}

TEST_F(BuiltinMoods, NamesAreDistinctAndEveryGroupIsUsed)
{
    QSet<QString> names;
    std::set<int> groups;
    for (int n = 0; n < Mood::NumBuiltinMoods; ++n) {
        Mood::MoodSetup(n);
        names.insert(Mood::theName);
        groups.insert(Mood::theSFnum);
    }
    // A set drops duplicates, so two moods with one name would make it smaller than the number of
    // moods.
    EXPECT_EQ(names.size(), Mood::NumBuiltinMoods);
    // Rainy Day is the only mood in group 9 and Bamboo Forest the only one in group 10, so moving
    // either to another group fails here.
    EXPECT_EQ(groups, (std::set<int> { 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10 }));
}

// Every value within its column's range, and every mood audible and alive:
// nothing muted or at volume 0, effects that have a depth also move, no
// voice without time variation.
TEST_F(BuiltinMoods, EveryRowIsInRangeAndAudible)
{
    // Covers count columns from first on; both bounds are themselves allowed.
    struct Range {
        int first, count, low, high;
    };
    // The low bounds carry part of the rule above: volumes start at 1, so nothing is muted, and
    // TimingVariation starts at 10, so each voice varies in time. The periods of modulation and
    // volume swell may be 0 here, because that is wrong only together with a depth, which is
    // checked further down. Pitch bend needs no such check, as kShared fixes its amount at 0.
    const Range ranges[] = {
        { Instrument, 3, 1, 128 }, { BaseOctave, 3, 0, 9 }, { OldNoteMethod, 1, 0, 4 },
        { OldNoteCount, 1, 6, 16 }, { OldTimingMethod, 1, 0, 3 }, { OldTimingVariation, 1, 0, 100 },
        { Scale, 1, 0, 18 }, { OldVolumeVariation, 1, 0, 100 }, { MusicalKey, 1, 0, 11 },
        { SoundfilesVolume, 2, 1, 100 }, { RelativeVolume, 3, 1, 100 },
        { InstrumentMotionEnable, 1, 0, 1 }, { InstrumentMotionType, 1, 0, 2 },
        { InstrumentMotionPeriod, 1, 1, 60 }, { SoundfileMotionEnable, 1, 0, 1 },
        { SoundfileMotionPeriod, 1, 1, 60 }, { PauseTime, 3, 0, 8000 }, { NoteTime, 3, 125, 10000 },
        { ModulationDepth, 3, 0, 100 }, { ModulationPeriod, 3, 0, 60 }, { PitchBendPeriod, 3, 0, 60 },
        { VolumeSwellAmount, 3, 0, 100 }, { VolumeSwellPeriod, 3, 0, 60 }, { KeyChangeAmount, 1, 0, 6 },
        { OctaveRange, 3, 1, 8 }, { OldNotePattern, 1, 0, 21 }, { TimingVariation, 3, 10, 100 },
        { VolumeVariation, 3, 0, 100 }, { MaxNotes, 3, 1, 5 }, { NoteMethod, 3, 0, 4 },
        { TimingMethod, 3, 0, 3 }, { NoteMultiplier, 3, -8, 9 }, { NotePattern, 3, 0, 21 },
    };
    for (int n = 0; n < Mood::NumBuiltinMoods; ++n) {
        SCOPED_TRACE(n);
        const std::vector<double> data = load(n);
        ASSERT_EQ(data.size(), size_t(kMoodColumns));
        for (const Range& r : ranges)
            for (int c = r.first; c < r.first + r.count; ++c) {
                EXPECT_GE(data[size_t(c)], r.low) << "column " << c;
                EXPECT_LE(data[size_t(c)], r.high) << "column " << c;
                // The row stores doubles, but the built-in values have to be whole numbers.
                EXPECT_EQ(data[size_t(c)], std::trunc(data[size_t(c)])) << "column " << c;
            }
        MoodRow::Row row {};
        // The MoodRow functions take a fixed-size Row, not the vector that Mood::Data uses.
        std::copy(data.begin(), data.end(), row.begin());
        // The stored volumes were checked above. This checks what MoodRow makes of them, since a
        // positive setting is of no use if the volume worked out from it is 0.
        EXPECT_GT(MoodRow::EffectiveVolume(row[SoundfilesVolume]), 0);
        EXPECT_GT(MoodRow::EffectiveVolume(row[InstrumentsVolume]), 0);
        for (int i = 0; i < 3; ++i) {
            SCOPED_TRACE(i);
            EXPECT_GT(MoodRow::EffectiveRelativeVolume(row[size_t(RelativeVolume + i)]), 0);
            // A depth with a period of 0 would never move. A depth of 0 may have any period in
            // range, since the effect is off.
            if (row[size_t(ModulationDepth + i)] > 0) {
                EXPECT_GT(row[size_t(ModulationPeriod + i)], 0);
            }
            if (row[size_t(VolumeSwellAmount + i)] > 0) {
                EXPECT_GT(row[size_t(VolumeSwellPeriod + i)], 0);
            }
            // The note value puts the whole note between 1 and 10 seconds.
            const double wholeNote
                = row[size_t(NoteTime + i)] * std::pow(2.0, -row[size_t(NoteMultiplier + i)]);
            // The multiplier is a power of two, and lower values mean shorter notes. With 0 the
            // whole note equals the note time, so 2000 stays 2000. Windy Day has a voice with a
            // note time of 125 ms, which needs a multiplier from -3 to -6: 125 * 8 is 1000 and 125
            // * 64 is 8000, while -7 would give 16000 and fail.
            EXPECT_GE(wholeNote, 1000);
            EXPECT_LE(wholeNote, 10000);
        }
        // Every voice gets all the note slots it asks for.
        const MoodRow::SlotOwners owners = MoodRow::DealNoteSlots(row);
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(std::count(owners.begin(), owners.end(), i), row[size_t(MaxNotes + i)])
                << "instrument " << i;
    }
}

// The columns the catalogue leaves open were chosen per mood: no two moods
// share them wholesale.
TEST_F(BuiltinMoods, MoodsDiffer)
{
    // Only columns outside kListed and kShared belong here. Adding a shared one would raise the
    // number of matches for every pair and tell nothing about the moods.
    std::vector<int> chosen { OldNoteMethod, OldNoteCount, OldTimingMethod, OldTimingVariation,
        OldVolumeVariation, SoundfilesVolume, InstrumentsVolume, InstrumentMotionEnable, InstrumentMotionType,
        InstrumentMotionPeriod, SoundfileMotionEnable, SoundfileMotionPeriod, KeyChangeAmount,
        OldNotePattern };
    // Each name is the first of three columns. The nine groups add 27 columns to the 14 single
    // ones, 41 in all.
    for (int first : { RelativeVolume, ModulationDepth, ModulationPeriod, PitchBendPeriod, VolumeSwellAmount,
             VolumeSwellPeriod, TimingVariation, VolumeVariation, NoteMultiplier })
        for (int i = 0; i < 3; ++i)
            chosen.push_back(first + i);

    // All rows are loaded once and kept as copies, because the comparison needs two at a time and
    // Mood::Data holds one.
    std::vector<std::vector<double>> rows;
    for (int n = 0; n < Mood::NumBuiltinMoods; ++n)
        rows.push_back(load(n));
    // Starting b at a + 1 compares each pair once and no mood with itself: 37 moods make 666
    // pairs.
    for (int a = 0; a < Mood::NumBuiltinMoods; ++a)
        for (int b = a + 1; b < Mood::NumBuiltinMoods; ++b) {
            // Each comparison adds 1 when the two moods agree in that column and 0 when they do
            // not.
            int same = 0;
            for (int c : chosen)
                same += rows[size_t(a)][size_t(c)] == rows[size_t(b)][size_t(c)];
            // With 41 columns the limit is 37, so two moods may agree in at most 36 of them and
            // must differ in at least five. A new mood made by copying another and changing a few
            // values fails here.
            EXPECT_LT(same, int(chosen.size()) - 4) << "moods " << a << " and " << b;
        }
}

TEST_F(BuiltinMoods, LoadingAgainReplacesTheRow)
{
    const std::vector<double> chimeChorus = load(3);
    // Another mood is loaded in between, so the second load of mood 3 has to replace a different
    // row.
    load(26);
    const std::vector<double> again = load(3);
    // If MoodSetup() only appended, the row would have grown with each load and this size would be
    // a multiple of kMoodColumns.
    EXPECT_EQ(again.size(), size_t(kMoodColumns));
    EXPECT_EQ(again, chimeChorus);
    EXPECT_EQ(Mood::theName, "Chime Chorus");
    EXPECT_EQ(Mood::theSFnum, 1);
}

TEST_F(BuiltinMoods, NumberOutsideTheTableOnlyEmptiesTheRow)
{
    // 37 is the first number past the end, as the moods run from 0 to 36; -1 and 1000 stand for
    // numbers below and far beyond the table.
    for (int n : { 37, -1, 1000 }) {
        SCOPED_TRACE(n);
        // A valid mood goes in first on each round, so that there is a row to empty and a known
        // name and group to compare with.
        load(22);
        Mood::MoodSetup(n);
        EXPECT_TRUE(Mood::Data.empty());
        // Name and group still belong to mood 22. A caller therefore has to look at Mood::Data to
        // learn that a load failed, as the name alone does not show it.
        EXPECT_EQ(Mood::theName, "Cathedral");
        EXPECT_EQ(Mood::theSFnum, 5);
    }
}

TEST_F(BuiltinMoods, AddAppendsInOrder)
{
    // A value already in the row must stay in front, and its fraction shows that it is not
    // converted when whole numbers follow it.
    Mood::Data = { 1.5 };
    Mood::Add({ 3, -4, 0 });
    EXPECT_EQ(Mood::Data, (std::vector<double> { 1.5, 3, -4, 0 }));
    // An empty list is allowed and adds nothing, so the size stays at 4.
    Mood::Add({});
    EXPECT_EQ(Mood::Data.size(), 4u);
}

} // namespace
