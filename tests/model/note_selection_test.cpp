/*
 * Checks how Mood picks the next pitch for each instrument and times the note and the pause after
 * it. The fixture builds one mood with a one-row scale table and starts the walk; a test then
 * changes single settings before it calls the selection functions. SelectNote moves NoteIndex and
 * RelativeOctave, from which the next call goes on, and the pattern method also moves StepIndex
 * through noteStep. SelectSustain and SelectPause read on from that step, so the order note,
 * length, pause matters.
 */
#include "model/mood.h"
#include "model/mood_sound_notes.h"
#include "model/mood_tables.h"
#include "model/note_selection.h"
#include "services/error_reporter.h"
#include "services/globals.h"
#include "services/random.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <set>
#include <vector>

namespace
{

// Stored note-select codes.
constexpr double kUniform = 0, kGaussian = 1, kStepUp = 2, kPattern = 3, kStepDown = 4;

// Semitones above the key note. Positions are 1-based, so position 5 is the entry 7, which in
// octave 4 sounds as 4 * 12 + 7 = 55.
const std::vector<int> kMajor { 0, 2, 4, 5, 7, 9, 11 };

class NoteSelectionTest : public ::testing::Test
{
protected:
    // Gives all three instruments two octaves of the major scale from octave 4, so pitches run
    // from 4 * 12 = 48 to 5 * 12 + 11 = 71. Timing method 3 returns the plain mean while the
    // spread is 0, which gives exact times.
    void SetUp() override
    {
        Globals::resetModuleState();
        Mood::resetModuleState();
        Mood::resetNoteSelectionStores();
        Mood::ScaleKeyOffset = 0;
        ErrorReporter::resetForTests();
        ErrorReporter::setPresenter([this](const QString&, const QString&) { ++reported; });
        Random::shared().Seed(20240611);

        Mood::ReDimSettings(1);
        Mood::NumMoods = 1;
        Mood::Num = 0;
        // These names are not in the order of the stored codes above: Decremented comes before
        // Pattern Based here, but its code is 4 and the pattern's is 3.
        Mood::noteSelectMethod
            = { "Uniform Random", "Gaussian Random", "Incremented", "Decremented", "Pattern Based" };
        setScales({ kMajor });
        for (int i = 0; i < 3; ++i) {
            set(BaseOctave + i, 4);
            set(OctaveRange + i, 2);
            set(NoteTime + i, 1000);
            set(TimingMethod + i, 3);
        }
        // Counts octaves from the scale table, so the scales must be in place first. Tests that
        // swap them call it again.
        Mood::GetScaleOctaves();
        Mood::InitNoteSelect();
    }
    void TearDown() override
    {
        EXPECT_EQ(reported, 0) << "an operation reported a failure";
        ErrorReporter::resetForTests();
    }

    static void set(int column, double value) { Mood::Set(0, column) = value; }

    static void setScales(const std::vector<std::vector<int>>& scales)
    {
        Mood::ScaleNotes = Array2D<int>(static_cast<int>(scales.size()), 38);
        for (int s = 0; s < static_cast<int>(scales.size()); ++s) {
            Mood::ScaleNotes(s, 0) = static_cast<int>(scales[s].size());
            for (int k = 0; k < static_cast<int>(scales[s].size()); ++k)
                Mood::ScaleNotes(s, k + 1) = scales[s][k];
        }
        MoodTables::NumScales = static_cast<int>(scales.size());
    }

    // Each column is one instrument's list, with the length in row 0 and the steps from row 1. A
    // plain step is a distance in scale positions from the current note.
    static void installSteps(int i, const std::vector<int>& steps)
    {
        const int rows = std::max(Mood::noteStep.rows(), static_cast<int>(steps.size()) + 1);
        Mood::noteStep.redim(rows, 3);
        Mood::noteStep(0, i) = static_cast<int>(steps.size());
        for (int k = 0; k < static_cast<int>(steps.size()); ++k)
            Mood::noteStep(k + 1, i) = steps[k];
    }

    // The scheduler's order of calls for one note and the pause after it.
    struct Played {
        int pitch, length, pause;
    };
    // The calls share the step position: after SelectNote has used a note step, SelectSustain may
    // take a hold step and SelectPause a rest step. In another order they would meet the wrong
    // steps.
    static Played playOne(int i)
    {
        const int pitch = Mood::SelectNote(i, 0, Mood::ScaleNotes(0, 0));
        const int length = Mood::SelectSustain(i);
        return { pitch, length, Mood::SelectPause(i) };
    }

    // Scale position counted from the bottom of the range, 1-based.
    static int absolutePosition(int i) { return Mood::NoteIndex[i] + 7 * Mood::RelativeOctave[i]; }

    int reported = 0;
};

// The walk moves first, then plays the position it reached. Up from position 7 in octave 0 is
// position 1 in octave 1: 48 + 12 + 0 = 60.
TEST_F(NoteSelectionTest, StepsWrapThroughTheOctaveRange)
{
    struct Case {
        double method;
        int fromPos, fromRel, pitch, pos, rel;
    } const cases[] = {
        { kStepUp, 7, 0, 60, 1, 1 },
        { kStepUp, 7, 1, 48, 1, 0 }, // past the top of the range: back to the bottom
        { kStepDown, 1, 0, 71, 7, 1 }, // below the bottom: the top of the range
        { kStepDown, 1, 1, 59, 7, 0 },
        { kStepUp, 3, 1, 65, 4, 1 },
    };
    for (const Case& c : cases) {
        set(NoteMethod, c.method);
        Mood::NoteIndex[0] = c.fromPos;
        Mood::RelativeOctave[0] = c.fromRel;
        EXPECT_EQ(Mood::SelectNote(0, 0, 7), c.pitch)
            << c.method << " from " << c.fromPos << "/" << c.fromRel;
        EXPECT_EQ(Mood::NoteIndex[0], c.pos);
        EXPECT_EQ(Mood::RelativeOctave[0], c.rel);
    }
}

TEST_F(NoteSelectionTest, StepDownVisitsEveryNoteOfTheRangeOnceACycle)
{
    set(NoteMethod, kStepDown);
    Mood::NoteIndex[0] = 1;
    std::vector<int> pitches;
    for (int k = 0; k < 28; ++k)
        pitches.push_back(Mood::SelectNote(0, 0, 7));
    const std::vector<int> cycle { 71, 69, 67, 65, 64, 62, 60, 59, 57, 55, 53, 52, 50, 48 };
    EXPECT_EQ(std::vector<int>(pitches.begin(), pitches.begin() + 14), cycle);
    EXPECT_EQ(std::vector<int>(pitches.begin() + 14, pitches.end()), cycle);
}

// Both key settings are added without folding them into one octave, and the finished pitch is
// limited to 0..127. The second call is at position 2: 9 * 12 + 11 + 11 + 2 = 132, cut to 127. The
// third is at position 3: -36 + 4 = -32, raised to 0.
TEST_F(NoteSelectionTest, KeyOctaveAndLimits)
{
    set(NoteMethod, kStepUp);
    set(MusicalKey, 3);
    Mood::ScaleKeyOffset = 2;
    EXPECT_EQ(Mood::SelectNote(0, 0, 7), 5 + 48); // position 1 of the base octave, 5 semitones up

    set(BaseOctave, 9);
    set(MusicalKey, 11);
    Mood::ScaleKeyOffset = 11;
    EXPECT_EQ(Mood::SelectNote(0, 0, 7), 127);

    set(BaseOctave, -3);
    set(MusicalKey, 0);
    Mood::ScaleKeyOffset = 0;
    EXPECT_EQ(Mood::SelectNote(0, 0, 7), 0);
}

TEST_F(NoteSelectionTest, NotesAboveTheRangeFoldIntoTheBaseOctave)
{
    setScales({ { 0, 12, 16 } });
    // Set by hand, because GetScaleOctaves would count 2 for this row: 12 repeats the pitch class
    // of 0.
    Mood::NumScaleOctaves = 1;
    set(OctaveRange, 1);
    set(NoteMethod, kStepUp);
    EXPECT_EQ(Mood::SelectNote(0, 0, 3), 48);
    EXPECT_EQ(Mood::SelectNote(0, 0, 3), 60); // exactly 12: one octave up
    EXPECT_EQ(Mood::SelectNote(0, 0, 3), 52); // 16 > 12: plays as 4
    EXPECT_EQ(Mood::RelativeOctave[0], 0);
}

TEST_F(NoteSelectionTest, InstrumentIsLimitedAndEachKeepsItsOwnState)
{
    set(NoteMethod + 2, kStepUp);
    set(BaseOctave + 2, 6);
    EXPECT_EQ(Mood::SelectNote(9, 0, 7), 72);
    EXPECT_EQ(Mood::SelectNote(9, 0, 7), 74);
    EXPECT_EQ(Mood::NoteIndex[2], 2);
    EXPECT_EQ(Mood::NoteIndex[0], 0);
}

TEST_F(NoteSelectionTest, UniformDrawsEveryPositionOfTheSpanEvenly)
{
    set(NoteMethod, kUniform);
    set(OctaveRange, 8);
    set(BaseOctave, 1);
    std::map<int, int> counts;
    const int draws = 56000;
    for (int k = 0; k < draws; ++k) {
        // Puts the stored octave back to 0, because a uniform draw counts its octave from the
        // stored one.
        Mood::InitNoteSelect();
        const int pitch = Mood::SelectNote(0, 0, 7);
        ASSERT_GE(pitch, 12);
        ASSERT_LE(pitch, 12 + 8 * 12 - 1);
        ++counts[absolutePosition(0)];
    }
    ASSERT_EQ(counts.size(), 56u);
    for (const auto& [position, count] : counts) {
        EXPECT_GE(position, 1);
        EXPECT_LE(position, 56);
        EXPECT_NEAR(count, draws / 56, 200) << "position " << position;
    }
}

TEST_F(NoteSelectionTest, UniformCountsTheNewOctaveFromTheStoredOne)
{
    // From the top repetition of three, a draw in the upper two wraps to the
    // bottom: the top octave stays a third of the time, the middle one never follows.
    set(NoteMethod, kUniform);
    set(OctaveRange, 3);
    std::map<int, int> octaves;
    for (int k = 0; k < 3000; ++k) {
        // SelectNote stores the octave it chose, so the start is set again for each draw. Offsets
        // 0, 1 and 2 lead to octaves 2, 3 and 4, and the last two are past the top and become 0.
        Mood::RelativeOctave[0] = 2;
        Mood::SelectNote(0, 0, 7);
        ++octaves[Mood::RelativeOctave[0]];
    }
    EXPECT_EQ(octaves.count(1), 0u);
    EXPECT_NEAR(octaves[2], 1000, 150);
    EXPECT_NEAR(octaves[0], 2000, 150);
}

// The ends of the span lie four spreads from the mean, so limiting the draw there hardly moves the
// figures. Cutting off the fraction lowers the mean by about a half, from 28 to 27.5, and barely
// changes the spread.
TEST_F(NoteSelectionTest, GaussianCentresOnHalfTheSpanWithTheScaleAsSpread)
{
    set(NoteMethod, kGaussian);
    set(OctaveRange, 8); // span 56, mean 0 + 28, spread 7
    set(BaseOctave, 1);
    const int draws = 20000;
    double sum = 0, squares = 0;
    for (int k = 0; k < draws; ++k) {
        Mood::InitNoteSelect();
        const int pitch = Mood::SelectNote(0, 0, 7);
        ASSERT_GE(pitch, 12);
        ASSERT_LE(pitch, 12 + 8 * 12 - 1);
        const double p = absolutePosition(0);
        sum += p;
        squares += p * p;
    }
    const double mean = sum / draws;
    EXPECT_NEAR(mean, 27.5, 0.5); // the draw is cut toward zero
    EXPECT_NEAR(std::sqrt(squares / draws - mean * mean), 7.0, 0.5);
}

TEST_F(NoteSelectionTest, ASeededRunRepeatsItself)
{
    set(NoteMethod, kUniform);
    set(NoteMethod + 1, kGaussian);
    set(TimingMethod, 0);
    set(TimingMethod + 1, 1);
    NoteTiming::PauseMean = { 800, 800, 800 };
    NoteTiming::PauseSigma = { 200, 200, 200 };
    NoteTiming::SustainMean = { 500, 500, 500 };
    NoteTiming::SustainSigma = { 100, 100, 100 };
    auto run = [] {
        Random::shared().Seed(7);
        Mood::InitNoteSelect();
        std::vector<int> out;
        for (int k = 0; k < 100; ++k) {
            const Played p = playOne(k % 2);
            out.insert(out.end(), { p.pitch, p.length, p.pause });
        }
        return out;
    };
    EXPECT_EQ(run(), run());
}

// Steps are distances, so "1, 3" is stored as 1 and 2: from 0 to position 1 plays 48, then
// position 3 plays 52. At the end the list starts again from 0.
TEST_F(NoteSelectionTest, PatternWalksItsStepsAndStartsAgain)
{
    set(NoteMethod, kPattern);
    installSteps(0, { 1, 2 }); // "1, 3"
    std::vector<int> pitches;
    for (int k = 0; k < 5; ++k)
        pitches.push_back(playOne(0).pitch);
    EXPECT_EQ(pitches, (std::vector<int> { 48, 52, 48, 52, 48 }));
}

// Hold and rest steps carry thousandths of a whole note: 500 gives 0.5 * 2000 = 1000 ms of length,
// 250 gives 0.25 * 2000 = 500 ms of pause. They replace the means.
TEST_F(NoteSelectionTest, PatternRestAndHoldStepsSetPauseAndLength)
{
    set(NoteMethod, kPattern);
    set(NoteMultiplier, -1); // whole note 2000 ms
    NoteTiming::PauseMean[0] = 700;
    NoteTiming::SustainMean[0] = 300;
    installSteps(0, { 1, Mood::HoldStepCode + 500, Mood::RestStepCode + 250 }); // "1 s0.5 r0.25"
    const Played first = playOne(0);
    EXPECT_EQ(first.pitch, 48);
    EXPECT_EQ(first.length, 1000);
    EXPECT_EQ(first.pause, 500);
    EXPECT_EQ(Mood::StepIndex[0], 4);
    const Played again = playOne(0);
    EXPECT_EQ(again.pitch, 48);
    EXPECT_EQ(again.length, 1000);
}

// SelectNote leaves the rest step for SelectPause, so the length still comes from the mean and the
// pause is 2.0 * 1000 ms. NoteIndex stays at 2, and the next step of 3 reaches position 5.
TEST_F(NoteSelectionTest, RestInNotePositionGivesASilentSlotThenTheRestsPause)
{
    set(NoteMethod, kPattern);
    NoteTiming::PauseMean[0] = 700;
    NoteTiming::SustainMean[0] = 300;
    installSteps(0, { Mood::RestStepCode + 2000, 3 }); // "r2, 3"
    Mood::NoteIndex[0] = 2;
    const Played rest = playOne(0);
    EXPECT_EQ(rest.pitch, -1);
    EXPECT_EQ(rest.length, 300); // an ordinary note length
    EXPECT_EQ(rest.pause, 2000);
    EXPECT_EQ(Mood::NoteIndex[0], 2);
    EXPECT_EQ(playOne(0).pitch, 55); // position 2 + 3
}

// The first hold gives the note before it 3.0 * 1000 ms. SelectPause then meets the second hold
// and leaves it, so the next SelectNote repeats pitch 50 and SelectSustain takes 1.0 * 1000 ms
// from it.
TEST_F(NoteSelectionTest, HoldStepReplaysTheCurrentNoteAndAHoldKeepsThePause)
{
    set(NoteMethod, kPattern);
    NoteTiming::PauseMean[0] = 700;
    NoteTiming::SustainMean[0] = 300;
    installSteps(0, { 2, Mood::HoldStepCode + 3000, Mood::HoldStepCode + 1000 });
    const Played first = playOne(0);
    EXPECT_EQ(first.pitch, 50);
    EXPECT_EQ(first.length, 3000);
    EXPECT_EQ(first.pause, 0); // the hold after it keeps the previous pause, 0 at first
    const Played held = playOne(0);
    EXPECT_EQ(held.pitch, 50);
    EXPECT_EQ(held.length, 1000);
}

// Running out clears the position but not the octave. The second 8 therefore counts from octave 1
// and lands in octave 2, outside the range of two, which wraps to octave 0.
TEST_F(NoteSelectionTest, PatternThatRunsOutStartsFromTheBottomNoteInTheSameOctave)
{
    set(NoteMethod, kPattern);
    installSteps(0, { 8 });
    EXPECT_EQ(playOne(0).pitch, 60); // position 8 is position 1 an octave up
    EXPECT_EQ(Mood::RelativeOctave[0], 1);
    EXPECT_EQ(playOne(0).pitch, 48); // again from 0 with octave 1: past the range
}

TEST_F(NoteSelectionTest, OtherMethodsIgnoreTheInstalledPattern)
{
    set(NoteMethod, kStepUp);
    set(TimingMethod, 3);
    NoteTiming::PauseMean[0] = 800;
    NoteTiming::SustainMean[0] = 400;
    struct Case {
        const char* name;
        std::vector<int> steps;
    } const cases[] = {
        { "hold first", { Mood::HoldStepCode + 1000, 1 } },
        { "rest first", { Mood::RestStepCode + 1000, 1 } },
        { "no steps", {} },
    };
    for (const Case& c : cases) {
        Mood::noteStep = Array2D<int>(2, 3);
        installSteps(0, c.steps);
        Mood::InitNoteSelect();
        const Played a = playOne(0);
        const Played b = playOne(0);
        EXPECT_EQ(a.length, 400) << c.name;
        EXPECT_EQ(a.pause, 800) << c.name;
        EXPECT_EQ(b.pitch, 50) << c.name << ": the walk goes on"; // 48, then 50
        EXPECT_EQ(Mood::StepIndex[0], 1) << c.name;
    }
}

TEST_F(NoteSelectionTest, WholeNoteFollowsTheLengthExponent)
{
    set(NoteTime, 1000);
    for (const auto& [exponent, ms] :
        std::vector<std::pair<double, int>> { { 0, 1000 }, { -1, 2000 }, { 2, 250 }, { 3, 125 } }) {
        set(NoteMultiplier, exponent);
        EXPECT_EQ(Mood::wholeNoteTime(0), ms) << exponent;
    }
}

TEST_F(NoteSelectionTest, UniformAndGaussianTimingStayInBoundsAroundTheMean)
{
    // Uniform times reach three sigmas either side of the mean, 700 to 1300 in the first case. For
    // a mean of 100 that would go down to -200, so the floor applies. An averageNear of 0 skips
    // the average, which the floor pushes up.
    struct Case {
        double method;
        int mean, sigma, low, high;
        double averageNear;
    } const cases[] = {
        { 0, 1000, 100, 700, 1300, 1000 },
        { 0, 100, 100, 50, 400, 0 }, // floor of 50 ms
        { 1, 1000, 100, 50, 2000, 1000 },
        { 1, 60, 100, 50, 1000, 0 },
    };
    for (const Case& c : cases) {
        set(TimingMethod, c.method);
        double sum = 0, squares = 0;
        const int draws = 10000;
        for (int k = 0; k < draws; ++k) {
            const int t = Mood::getTiming(0, 0, c.mean, c.sigma);
            ASSERT_GE(t, c.low) << c.method;
            ASSERT_LE(t, c.high) << c.method;
            sum += t;
            squares += double(t) * t;
        }
        if (c.averageNear > 0) {
            const double mean = sum / draws;
            EXPECT_NEAR(mean, c.averageNear, 5) << c.method;
            // The whole numbers from 700 to 1300 are 601 equally likely values, with a spread of
            // about 173.5. The Gaussian keeps its sigma.
            const double expectedSpread = c.method == 0 ? std::sqrt((601.0 * 601.0 - 1) / 12) : 100;
            EXPECT_NEAR(std::sqrt(squares / draws - mean * mean), expectedSpread, 8) << c.method;
        }
    }
}

// With mean and sigma 1000 the time grows by 666 a call. After 3996 another step would give 4662,
// over the bound, so it restarts at 50 and climbs to 716.
TEST_F(NoteSelectionTest, IncrementedTimingClimbsAndRestarts)
{
    set(TimingMethod, 2);
    struct Case {
        int mean, sigma;
        std::vector<int> sequence;
    } const cases[] = {
        { 1000, 0, { 1000, 1000, 1000 } },
        { 1000, 1000, { 666, 1332, 1998, 2664, 3330, 3996, 50, 716 } },
        { 30, 500, { 30, 60 } }, // below 50 and within the bound: unchanged
        { 0, 0, { 0, 0 } },
    };
    for (const Case& c : cases) {
        int t = 0;
        std::vector<int> got;
        for (size_t k = 0; k < c.sequence.size(); ++k)
            got.push_back(t = Mood::getTiming(0, t, c.mean, c.sigma));
        EXPECT_EQ(got, c.sequence) << c.mean << "/" << c.sigma;
    }
}

TEST_F(NoteSelectionTest, FixedTimingAlternatesOneSignSharedByPauseAndLength)
{
    set(TimingMethod, 3);
    EXPECT_EQ(Mood::getTiming(0, 0, 1000, 100), 1100);
    EXPECT_EQ(Mood::getTiming(0, 0, 1000, 100), 900);
    EXPECT_EQ(Mood::getTiming(0, 0, 100, 80), 180);
    EXPECT_EQ(Mood::getTiming(0, 0, 100, 80), 50);
    EXPECT_EQ(Mood::getTiming(1, 0, 1000, 0), 1000);

    // Starts the sign at plus again. A note takes two signs, so each length gets plus and each
    // pause minus: 500 + 50 and 1000 - 100.
    Mood::resetNoteSelectionStores();
    NoteTiming::SustainMean[0] = 500;
    NoteTiming::SustainSigma[0] = 50;
    NoteTiming::PauseMean[0] = 1000;
    NoteTiming::PauseSigma[0] = 100;
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(Mood::SelectSustain(0), 550);
        EXPECT_EQ(Mood::SelectPause(0), 900);
    }
}

TEST_F(NoteSelectionTest, UnknownTimingMethodKeepsThePreviousTime)
{
    set(TimingMethod, 2.5);
    EXPECT_EQ(Mood::getTiming(0, 1234, 1000, 100), 1234);
}

// The count starts at 1 and grows when a pitch class is not above the one before: 10 to 14 is
// pitch class 10 to 2, which makes 2. Eleven equal pitch classes would give 11, but the count
// stops at 9.
TEST_F(NoteSelectionTest, ScaleOctavesCountTheWrapsOfPitchClass)
{
    struct Case {
        std::vector<int> notes;
        int octaves;
    } const cases[] = {
        { kMajor, 1 },
        { { 0, 4, 7, 10, 14 }, 2 },
        { { 0, 12, 24 }, 3 }, // equal pitch classes in a row count too
        { { 0, 12, 24, 36, 48, 60, 72, 84, 96, 108, 120 }, 9 },
        { {}, 1 },
    };
    for (const Case& c : cases) {
        setScales({ c.notes });
        Mood::GetScaleOctaves();
        EXPECT_EQ(Mood::NumScaleOctaves, c.octaves) << c.notes.size() << " notes";
    }
}

// Index 99 is taken as the last row and -5 as row 0. The position carries over between scales, so
// the third call plays position 3 of the major scale, 48 + 4 = 52.
TEST_F(NoteSelectionTest, ScaleIndexBeyondTheTablePlaysTheLastScale)
{
    setScales({ kMajor, { 0, 4, 7, 10, 14 }, { 1, 13, 25 } });
    set(Scale, 99);
    Mood::GetScaleOctaves();
    EXPECT_EQ(Mood::NumScaleOctaves, 3);

    set(NoteMethod, kStepUp);
    set(OctaveRange, 3);
    EXPECT_EQ(Mood::SelectNote(0, 99, 3), 49);
    EXPECT_EQ(Mood::SelectNote(0, 99, 3), 61);
    EXPECT_EQ(Mood::SelectNote(0, -5, 3), 52); // the first scale, position 3
}

TEST_F(NoteSelectionTest, ScaleWithoutNotesIsSilent)
{
    setScales({ {} });
    Mood::GetScaleOctaves();
    for (const double method : { kUniform, kGaussian, kStepUp, kStepDown, kPattern }) {
        set(NoteMethod, method);
        EXPECT_EQ(Mood::SelectNote(0, 0, Mood::ScaleNotes(0, 0)), -1) << method;
    }
    EXPECT_EQ(Mood::NoteIndex[0], 0);

    setScales({}); // no scale table at all
    Mood::GetScaleOctaves();
    EXPECT_EQ(Mood::NumScaleOctaves, 1);
    EXPECT_EQ(Mood::SelectNote(0, 0, 5), -1);
}

TEST_F(NoteSelectionTest, OctaveRangeOutsideOneToEightIsLimited)
{
    struct Case {
        double range;
        int pitch; // stepping down from the first note
    } const cases[] = {
        { 0, 11 }, // one octave
        { -3, 11 }, { 0.5, 11 }, { 40, 7 * 12 + 11 }, // eight octaves
    };
    set(BaseOctave, 0);
    set(NoteMethod, kStepDown);
    for (const Case& c : cases) {
        set(OctaveRange, c.range);
        Mood::InitNoteSelect();
        // Must follow InitNoteSelect, which clears the position. One step down from position 1
        // wraps to the top note, so the pitch shows how many octaves the range has.
        Mood::NoteIndex[0] = 1;
        EXPECT_EQ(Mood::SelectNote(0, 0, 7), c.pitch) << c.range;
    }
    set(OctaveRange, 0);
    for (const double method : { kUniform, kGaussian, kStepUp }) {
        set(NoteMethod, method);
        Mood::InitNoteSelect();
        for (int k = 0; k < 50; ++k) {
            const int pitch = Mood::SelectNote(0, 0, 7);
            EXPECT_GE(pitch, 0);
            EXPECT_LE(pitch, 11);
        }
    }
}

// Only the first draw starts from the leftover octave 3. It ends in octave 0, which is stored, and
// the later draws go on from there.
TEST_F(NoteSelectionTest, OctaveAboveANarrowedRangeFallsBackToTheBottom)
{
    set(NoteMethod, kUniform);
    set(OctaveRange, 1);
    Mood::RelativeOctave[0] = 3; // left from a range of 4
    for (int k = 0; k < 50; ++k) {
        const int pitch = Mood::SelectNote(0, 0, 7);
        EXPECT_GE(pitch, 48);
        EXPECT_LE(pitch, 59);
    }
}

// A count of 0 works like 1: down from position 1 in octave 1 reaches position 7 in octave 0, 48 +
// 11 = 59.
TEST_F(NoteSelectionTest, OctaveCountNotYetComputedDoesNotHang)
{
    Mood::NumScaleOctaves = 0;
    set(NoteMethod, kStepDown);
    Mood::NoteIndex[0] = 1;
    Mood::RelativeOctave[0] = 1;
    EXPECT_EQ(Mood::SelectNote(0, 0, 7), 59);
}

} // namespace
