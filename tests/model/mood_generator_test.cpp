/*
 * Checks how MakeAMood turns Speed, Feeling and Impression into a full row of mood columns and a
 * soundfile list. Part of each row is fixed by the attributes and is compared exactly. The rest is
 * drawn from the shared random generator, so it is checked by range, by average, or by replaying
 * the same seed. The fixture rebuilds the note, instrument and mood tables and reseeds the
 * generator before each test, which makes the draws repeatable.
 */
#include "model/mood_generator.h"

#include "model/builtin_moods.h"
#include "model/instrument_names.h"
#include "model/mood.h"
#include "model/mood_column.h"
#include "model/mood_tables.h"
#include "model/scales.h"
#include "model/soundfile_groups.h"
#include "services/error_reporter.h"
#include "services/global_methods.h"
#include "services/globals.h"
#include "services/random.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <vector>

namespace {

class MoodGeneratorTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ErrorReporter::resetForTests();
        // A quit request becomes a test failure instead of ending the whole test run.
        ErrorReporter::setQuitHandler([](int) { ADD_FAILURE() << "the program would have quit"; });
        Globals::resetModuleState();
        Mood::resetModuleState();
        Mood::SetupNotes();
        Mood::InitInstNames();
        Mood::InitMoods(Mood::NumBuiltinMoods);
        Random::shared().Seed(11);
    }
    void TearDown() override { ErrorReporter::resetForTests(); }

    static Mood::GeneratedMood make(int s, int f, int i)
    {
        Mood::MoodAttributes a;
        a.speed = s;
        a.feeling = f;
        a.impression = i;
        return Mood::MakeAMood(a);
    }
    // indexOf gives -1 for a name that is not in the list, so a misspelt scale in the cases does
    // not pass as scale 0.
    static int scaleOf(const char* name) { return static_cast<int>(Mood::ScaleName.indexOf(QString::fromLatin1(name))); }
};

struct Case {
    int s, f, i;
    // In the cases below this is 4 + 1.2 * s, and the three note counts add up to its whole part:
    // Speed 3 gives 7.6, and 2 + 2 + 3 = 7.
    double oldNoteCount;
    int notes[3];
    // These count from one, so family g starts at 8 * g + 1: 57 is family 7, "Brass".
    int firstProgram, impressionProgram; // first program of the families of instruments 1/3 and 2
    const char* scale;
    int octaveLow, octaveHigh;
};

// The worked values: Speed sets the counts and variations, Feeling and
// Impression the families, the scale and the octaves.
const Case kCases[] = {
    { 5, 5, 5, 10, { 3, 3, 4 }, 57, 105, "Ionian Pentatonic", 3, 5 },
    { 0, 0, 0, 4, { 1, 1, 2 }, 97, 89, "Hirajoshi Pentatonic", 3, 4 },
    { 10, 10, 10, 16, { 5, 5, 6 }, 1, 9, "C Major Pentatonic", 4, 6 },
    { 3, 4, 5, 7.6, { 2, 2, 3 }, 17, 105, "5 Rod Barbershop", 3, 5 },
    { 9, 0, 3, 14.8, { 4, 5, 5 }, 97, 33, "Locrian Pentatonic", 3, 4 },
    { 1, 8, 7, 5.2, { 1, 2, 2 }, 9, 41, "C 9th", 4, 5 },
    { 7, 2, 9, 12.4, { 4, 4, 4 }, 89, 1, "Phrygian Pentatonic", 4, 6 },
};

TEST_F(MoodGeneratorTest, AttributesGiveTheTablesColumns)
{
    Mood::MoodSetup(0);
    // Copied now because each MakeAMood call below replaces Mood::Data. Columns that the generator
    // leaves alone must still hold these values of built-in mood 0.
    const std::vector<double> bells = Mood::Data;
    std::set<int> writtenColumns = { 0, 1, 2, 3, 4, 5, 7, 10 };
    for (int c = 29; c <= 34; ++c)
        writtenColumns.insert(c);
    for (int c = 59; c <= 77; ++c)
        writtenColumns.insert(c);
    // 8 single columns, 6 from 29 to 34 and 19 from 59 to 77 make 33; a smaller set would mean
    // that the ranges overlap.
    ASSERT_EQ(writtenColumns.size(), 33u);

    for (const Case& k : kCases) {
        SCOPED_TRACE(testing::Message() << "S " << k.s << " F " << k.f << " I " << k.i);
        const Mood::GeneratedMood mood = make(k.s, k.f, k.i);
        const std::vector<double>& v = mood.values;
        ASSERT_EQ(v.size(), static_cast<size_t>(kMoodColumns));
        EXPECT_EQ(v, Mood::Data);

        EXPECT_EQ(v[OldNoteCount], k.oldNoteCount);
        for (int n = 0; n < 3; ++n) {
            EXPECT_EQ(v[MaxNotes + n], k.notes[n]);
            EXPECT_EQ(v[TimingVariation + n], 5 * k.s + 40);
            EXPECT_EQ(v[VolumeVariation + n], 2 * k.f);
            EXPECT_EQ(v[NoteMethod + n], 0);
            EXPECT_EQ(v[TimingMethod + n], 0);
            // Q is a multiple of 500 ms: a whole number of tenths.
            EXPECT_EQ(v[NoteMultiplier + n], 0);
            EXPECT_GE(v[PauseTime + n], 0);
            EXPECT_GE(v[NoteTime + n], 0);
            EXPECT_GE(v[BaseOctave + n], k.octaveLow);
            EXPECT_LE(v[BaseOctave + n], k.octaveHigh);
        }
        EXPECT_EQ(v[Tempo], 5);
        // Instruments 1 and 3 share the family chosen by Feeling, while instrument 2 takes its
        // family from Impression. The program within the family is random, hence a range of eight.
        for (int c : { 0, 2 }) {
            EXPECT_GE(v[c], k.firstProgram);
            EXPECT_LE(v[c], k.firstProgram + 7);
        }
        EXPECT_GE(v[1], k.impressionProgram);
        EXPECT_LE(v[1], k.impressionProgram + 7);
        EXPECT_EQ(v[Scale], scaleOf(k.scale));
        EXPECT_EQ(mood.soundfileList, Mood::GetSoundFileList(10 - k.f));
        for (int c = 0; c < kMoodColumns; ++c) {
            if (writtenColumns.count(c) == 0) {
                EXPECT_EQ(v[static_cast<size_t>(c)], bells[static_cast<size_t>(c)]) << "column " << c;
            }
        }
    }
}

// The draws come from the shared generator in a fixed order: six Gaussian
// (pauses, then note lengths), three programs, three octaves.
TEST_F(MoodGeneratorTest, DrawsComeInTheirOrder)
{
    Random::shared().Seed(5);
    const std::vector<double> v = make(2, 6, 8).values;

    // The same seed restarts the same sequence, so drawing by hand in the expected order must
    // reproduce the generated values exactly. One draw added, dropped or moved would shift those
    // after it.
    Random::shared().Seed(5);
    std::vector<double> expected;
    // The pause base falls by 500 ms for each step of Speed, from 6000 at 0 to 1000 at 10, so
    // Speed 2 gives 5000.
    for (double base : { 5000.0, 5000.0, 5000.0, 6000.0, 6000.0, 6000.0 })
        expected.push_back(std::max(0.0, GlobalMethods::rGaussian(base, 500)));
    Random& r = Random::shared();
    expected.push_back(r.InRange(41, 48)); // "Strings"
    expected.push_back(r.InRange(25, 32)); // "Guitars"
    expected.push_back(r.InRange(41, 48));
    for (int n = 0; n < 3; ++n)
        expected.push_back(r.InRange(4, 6));

    // Listed in the order of drawing, not of the columns: the programs sit in columns 0 to 2 but
    // are drawn after the six times.
    const std::vector<double> drawn = { v[PauseTime], v[PauseTime + 1], v[PauseTime + 2], v[NoteTime], v[NoteTime + 1],
        v[NoteTime + 2], v[0], v[1], v[2], v[BaseOctave], v[BaseOctave + 1], v[BaseOctave + 2] };
    EXPECT_EQ(drawn, expected);
}

TEST_F(MoodGeneratorTest, PausesCentreOnTheirBaseAndNeverGoBelowZero)
{
    double sum = 0;
    const int runs = 400;
    for (int n = 0; n < runs; ++n)
        sum += make(0, 5, 5).values[PauseTime];
    // 500 ms spread over 400 draws: the mean lies within 100 ms of 6000.
    EXPECT_NEAR(sum / runs, 6000, 100);

    // At Speed 10 the pause base is 1000 ms: some draws fall below zero.
    Random::shared().Seed(3);
    // Zero lies two spreads below 1000 ms, so roughly 27 of these 1200 draws should need raising
    // to zero.
    for (int n = 0; n < runs; ++n) {
        const std::vector<double> v = make(10, 5, 5).values;
        for (int c = PauseTime; c < PauseTime + 3; ++c)
            ASSERT_GE(v[static_cast<size_t>(c)], 0);
    }
}

TEST_F(MoodGeneratorTest, UnknownNamesFallBackToTheFirstEntries)
{
    // Group picks at random within a family, so it is called repeatedly to give a stray value the
    // chance to show. Programs 1 to 8 are the first family, "Pianos".
    for (int n = 0; n < 50; ++n) {
        const int program = Mood::Group(QStringLiteral("Kazoos"));
        EXPECT_GE(program, 1);
        EXPECT_LE(program, 8);
    }
    // A scale the user renamed: scale 0.
    Mood::ScaleName[scaleOf("Ionian Pentatonic")] = QStringLiteral("My Ionian");
    // These attributes select "Ionian Pentatonic", as in the first case above; the name is no
    // longer found, and the column must get 0 rather than the -1 of a failed search.
    EXPECT_EQ(make(5, 5, 5).values[Scale], 0);
}

} // namespace
