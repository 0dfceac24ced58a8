/*
 * Tests the state text that GetGWstate builds from the mood tables, the note timing values and the
 * mood engine given to InstallErrorReporting. These are mostly program-wide state, so the fixture
 * resets them around each test. One test fills them and looks for the resulting lines; the other
 * asks for a report before a mood table exists.
 */
#include "engine/error_report_hooks.h"

#include "engine/mood_sound.h"
#include "model/mood.h"
#include "model/mood_column.h"
#include "model/mood_tables.h"
#include "services/error_reporter.h"
#include "services/globals.h"
#include "services/state_report.h"

#include <gtest/gtest.h>

namespace {

class ErrorReportHooksTest : public ::testing::Test {
protected:
    // The engine under test, fresh for each test.
    MoodEngine mood;

    void SetUp() override
    {
        Mood::resetModuleState();
        Globals::resetModuleState();
        MoodSound::resetModuleState();
        ErrorReporter::resetForTests();
        ErrorReporter::resetGWstateSources();
        // The report reads this engine when it is asked for, not now: values a test sets later
        // still show up.
        MoodSound::InstallErrorReporting(mood);
    }
    void TearDown() override
    {
        ErrorReporter::resetGWstateSources();
        ErrorReporter::resetForTests();
        MoodSound::resetModuleState();
        Mood::resetModuleState();
    }
};

TEST_F(ErrorReportHooksTest, ReportReadsThePlayingMoodAndTheEngine)
{
    // The table needs its two rows before row 1, the playing mood, can be filled.
    Mood::ReDimSettings(2);
    Mood::NumMoods = 2;
    Mood::Name = QStringList { "First", "Second" };
    Mood::Num = 1;
    Mood::Set(1, PlayInstruments) = 1;
    // Soundfiles at 0.5 are reported as Off, while instruments at 1 are reported as On.
    Mood::Set(1, PlaySoundfiles) = 0.5;
    Mood::Set(1, MaxNotes) = 3;
    // Each instrument has its own column, side by side, so offsets 0, 1 and 2 become Inst #1, #2
    // and #3.
    Mood::Set(1, MaxNotes + 1) = 7;
    Mood::Set(1, MaxNotes + 2) = 16;
    // The report leaves out the first twelve characters, A to L, and shows Rain.aiff.
    Mood::SoundFileList[1] = QStringLiteral("ABCDEFGHIJKLRain.aiff");
    mood.play.PlayIt = false;
    mood.soundfiles.NumSoundfiles = 1;
    mood.recording.RecOn = true;
    mood.recording.theRecordMethod = 1;
    mood.sweeps.MoveSoundfileSounds = true;
    MoodFileName::MoodsFilenameDisplayable = QStringLiteral("My Moods.glwv");
    NoteTiming::SustainMean = { 900, 1200, 450 };
    NoteTiming::SustainSigma = { 200, 300, 100 };
    NoteTiming::PauseMean = { 300, 0, 50 };
    NoteTiming::PauseSigma = { 100, 0, 10 };

    const QString report = ErrorReporter::GetGWstate();
    for (const char* line : { "\nMood: Second, Theme: ", ", Mood File: My Moods.glwv, is Paused, Instruments On\n",
             "play length/sigma = 900/200 (msec), pause length/sigma = 300/100 (msec)",
             "\nInst #1 : # notes = 3, ", "\nInst #2 : # notes = 7, ", "\nInst #3 : # notes = 16, ",
             "\nSoundfiles (# = 1) Off, Change All Off\nRain.aiff\n", "\nDigital Recording On\n",
             "\nInstrument Motion: Off, Soundfile Motion: On\n" })
        EXPECT_TRUE(report.contains(QString::fromLatin1(line))) << line << "\n" << report.toStdString();
}

TEST_F(ErrorReportHooksTest, AMoodOutsideTheTableKeepsFirstRunValues)
{
    Mood::Num = 5; // no table yet: a failure during start-up
    const QString report = ErrorReporter::GetGWstate();
    // With no row to read for mood 5, the name stays blank and the report is still completed.
    EXPECT_TRUE(report.contains(QStringLiteral("\nMood: , Theme: "))) << report.toStdString();
    EXPECT_TRUE(report.contains(QStringLiteral("\nNo Soundfiles Selected\n")));
}

} // namespace
