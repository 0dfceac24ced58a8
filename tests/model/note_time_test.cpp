/*
 * Checks the conversion between milliseconds and the editor's pair of value and exponent, where
 * the value is either tenths of a second or beats per minute. The flag Mood::useBPM picks the unit
 * for all the conversion functions, so the tests set it before they call them. ConvertMS takes the
 * exponent as the start of its search and overwrites it with the result. The last test runs the
 * whole switch of units over a mood's settings.
 */
#include "model/mood.h"
#include "model/note_time.h"
#include "services/error_reporter.h"
#include "services/globals.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

namespace
{

class NoteTimeTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Globals::resetModuleState();
        Mood::resetModuleState();
        ErrorReporter::resetForTests();
        ErrorReporter::setPresenter([this](const QString&, const QString&) { ++reported; });
    }
    void TearDown() override
    {
        EXPECT_EQ(reported, 0) << "an operation reported a failure";
        ErrorReporter::resetForTests();
    }

    int reported = 0;
};

// In tenths the time is value * 100 * 2^exponent, so 80 and -3 give 8000 / 8 = 1000 ms. Several
// pairs can be exact, and the start decides: 1000 ms gives 10 and 0 from 0, but 80 and -3 from -8.
TEST_F(NoteTimeTest, ConvertsMillisecondsToValueAndExponent)
{
    struct Case {
        bool bpm;
        double time;
        int start, value, exponent;
    } const cases[] = {
        { false, 1000, 0, 10, 0 },
        { false, 1000, -8, 80, -3 },
        { false, 333, 0, 53, -4 }, // 331.25 ms
        { false, 12800, 0, 64, 1 },
        { false, 0, 0, 0, -8 },
        { false, 0, 5, 0, -8 },
        { true, 1000, 0, 60, 0 },
        { true, 2000, 0, 30, 0 },
        { true, 2000, -8, 15, -1 },
        { true, 0, 0, 120, -8 },
        { true, 0, 9, 120, -8 },
        // Beyond every exponent's reach: nothing found.
        { false, 0.1, 0, 0, 0 },
        { false, 1e9, 3, 0, 0 },
        { true, 1e9, 3, 0, 0 },
    };
    for (const Case& c : cases) {
        Mood::useBPM = c.bpm;
        int value = -1, e = c.start;
        Mood::ConvertMS(c.time, value, e);
        EXPECT_EQ(value, c.value) << (c.bpm ? "bpm " : "tenths ") << c.time << " from " << c.start;
        EXPECT_EQ(e, c.exponent) << (c.bpm ? "bpm " : "tenths ") << c.time << " from " << c.start;
    }
}

// A value of 10 stands for 1000 * 2^exponent ms. 1500 is 500 away from both 1000 and 2000, so the
// search keeps exponent 0 when it starts at 0 and exponent 1 when it starts at 1.
TEST_F(NoteTimeTest, ClosestExponentPrefersTheFirstVisited)
{
    struct Case {
        double time;
        int start, exponent;
    } const cases[] = {
        { 500, 0, -1 }, { 3000, 0, 1 }, // 2000 and 4000 equally near
        { 1500, 0, 0 }, // 1000 and 2000 equally near
        { 1500, 1, 1 }, { 0, 3, -8 }, { 1000, 40, 0 },
        { 3e6, 0, 0 }, // further than any distance the search keeps
    };
    for (const Case& c : cases)
        EXPECT_EQ(Mood::Convert2NotePwr(c.time, 10, c.start), c.exponent) << c.time << " from " << c.start;
}

// Tenths give 10 * 100 / 4 = 250 for exponent -2. Beats give 60000 / 60 / 2 = 500 for exponent -1,
// and reading 0 beats as 1 avoids a division by zero.
TEST_F(NoteTimeTest, TimeOfAValueInEitherUnit)
{
    EXPECT_DOUBLE_EQ(Mood::Convert2NoteTime(0, 0), 0);
    EXPECT_DOUBLE_EQ(Mood::Convert2NoteTime(-2, 10), 250);
    EXPECT_DOUBLE_EQ(Mood::Convert2NoteTime(3, 10), 8000);
    Mood::useBPM = true;
    EXPECT_DOUBLE_EQ(Mood::Convert2NoteTime(0, 0), 60000); // 0 beats per minute reads as 1
    EXPECT_DOUBLE_EQ(Mood::Convert2NoteTime(-1, 60), 500);
}

TEST_F(NoteTimeTest, ExponentOutsideTheRangeStartsTheScanAtTheNearestEnd)
{
    for (const bool bpm : { false, true }) {
        Mood::useBPM = bpm;
        for (const double time : { 333.0, 1000.0, 2000.0, 12800.0 }) {
            int value9 = 0, e9 = 9;
            Mood::ConvertMS(time, value9, e9);
            int value = 0, e = 40;
            Mood::ConvertMS(time, value, e);
            EXPECT_EQ(value, value9) << time;
            EXPECT_EQ(e, e9) << time;

            int valueLow = 0, eLow = -8;
            Mood::ConvertMS(time, valueLow, eLow);
            value = 0;
            e = -40;
            Mood::ConvertMS(time, value, e);
            EXPECT_EQ(value, valueLow) << time;
            EXPECT_EQ(e, eLow) << time;
        }
    }
}

TEST_F(NoteTimeTest, ResultAlwaysFitsTheEditorsRanges)
{
    for (const bool bpm : { false, true }) {
        Mood::useBPM = bpm;
        for (double time = 1; time < 1e7; time *= 1.37) {
            for (const int start : { -100, -8, 0, 9, 100 }) {
                int value = 0, e = start;
                Mood::ConvertMS(time, value, e);
                EXPECT_GE(e, Mood::MinNoteExponent);
                EXPECT_LE(e, Mood::MaxNoteExponent);
                EXPECT_GE(value, 0);
                EXPECT_LE(value, bpm ? 120 : 100);
            }
        }
    }
}

TEST_F(NoteTimeTest, UnitSwitchConvertsTheDisplayOnly)
{
    Mood::ReDimSettings(2);
    Mood::NumMoods = 2;
    const double times[3][3] = {
        // note time, exponent, pause time
        { 1000, 0, 2000 }, { 333, 0, 100 }, { 12800, 40, 0 }, // a damaged exponent column
    };
    for (int i = 0; i < 3; ++i) {
        Mood::Set(1, NoteTime + i) = times[i][0];
        Mood::Set(1, NoteMultiplier + i) = times[i][1];
        Mood::Set(1, PauseTime + i) = times[i][2];
    }
    // A copy of the whole table, compared at the end to show that both switches leave the stored
    // milliseconds alone.
    const Array2D<double> before = Mood::Set;

    Mood::SetNoteTimeBPM(1, true);
    EXPECT_TRUE(Mood::useBPM);
    EXPECT_EQ(Mood::NoteTiming, (std::array<int, 3> { 60, 45, 75 }));
    EXPECT_EQ(Mood::NotePlayPwr, (std::array<int, 3> { 0, -2, 4 }));
    // The pause exponent is fitted to the note's value. At 45 beats a minute, 100 ms is nearest to
    // 60000 / 45 / 16, about 83 ms, so it is -4.
    EXPECT_EQ(Mood::NotePausePwr, (std::array<int, 3> { 1, -4, -8 }));

    // Marker values that a repeated call would overwrite if it converted again. The switch back
    // yields 10, 53 and 64 because it works from the stored times, not from the displayed values.
    Mood::NoteTiming = { 7, 7, 7 };
    Mood::SetNoteTimeBPM(1, true); // already in beats per minute
    EXPECT_EQ(Mood::NoteTiming, (std::array<int, 3> { 7, 7, 7 }));

    Mood::SetNoteTimeBPM(1, false);
    EXPECT_FALSE(Mood::useBPM);
    EXPECT_EQ(Mood::NoteTiming, (std::array<int, 3> { 10, 53, 64 }));
    EXPECT_EQ(Mood::NotePlayPwr, (std::array<int, 3> { 0, -4, 1 }));
    EXPECT_EQ(Mood::NotePausePwr, (std::array<int, 3> { 1, -6, -8 }));
    EXPECT_EQ(Mood::Set, before);
}

} // namespace
