/*
 * Checks the text of the program state report. Parts of the program register callbacks that each
 * fill some fields of a GWstate, and GetGWstate returns the finished report, while CollectGWstate
 * and FormatGWstate let a test alter the values between the two steps. The callbacks and several
 * settings are global, so the fixture resets them around the tests. One test compares a whole
 * report, one checks the values with no callbacks set, and one checks single lines.
 */
#include "services/appearance.h"
#include "services/global_methods.h"
#include "services/state_report.h"

#include "services/globals.h"
#include "services/pending_saves.h"
#include "services/window_list.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using ErrorReporter::GWstate;
using ErrorReporter::GWstatePart;

// An entry of the soundfile list has twelve characters in front of the name, and the report shows
// what follows them: this prefix plus "Rain.aiff" is printed as "Rain.aiff". A prefix of another
// length would shift the cut.
QString soundfileEntry(const QString& name)
{
    return QStringLiteral("ABCDEFGHIJKL") + name;
}

class StateReportTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Needed before each test, because settings such as Appearance::DoLiveResize are globals.
        // The first test switches live resize off, while the first-run test expects it to be on
        // again.
        Globals::resetModuleState();
        ErrorReporter::resetGWstateSources();
        GlobalMethods::setVisibleWindowsSource(nullptr);
    }
    void TearDown() override
    {
        // Removes the callbacks a test has set, so later tests in the same program do not get its
        // values.
        ErrorReporter::resetGWstateSources();
        GlobalMethods::setVisibleWindowsSource(nullptr);
    }

    // The line of the report that starts with prefix.
    static QString lineStarting(const QString& report, const QString& prefix)
    {
        for (const QString& line : report.split(u'\n'))
            if (line.startsWith(prefix))
                return line;
        // A missing line comes back as a marker with the prefix in it, so the comparison fails
        // with a message that says which line was sought.
        return QStringLiteral("<no line starting with %1>").arg(prefix);
    }
};

// Compares the full text, so spacing, blank lines and order count as well as values. Values not
// set here, such as Auto Save Files and the 60 in the save delay, come from the state after the
// reset.
TEST_F(StateReportTest, ReportsTheFixtureStateLineByLine)
{
    Appearance::DoLiveResize = false;
    // The "Edit window" line depends on this flag. The page name comes from the Windows callback
    // below, so the line needs both.
    ErrorReporter::setGWstateSource(GWstatePart::MoodEditor, [](GWstate& s) { s.editorOpen = true; });
    PendingSaves::SavePrefs = true;
    PendingSaves::SaveDelayCount = 20;
    // The windows are listed in the order given here, and the second value adds "(minimized)"
    // after the title.
    GlobalMethods::setVisibleWindowsSource([] {
        return std::vector<GlobalMethods::WindowListEntry> {
            { QStringLiteral("GlimWaver Error Reporter"), false },
            { QStringLiteral("GlimWaver"), false },
            { QStringLiteral("Keyboard"), true },
        };
    });
    ErrorReporter::setGWstateSource(GWstatePart::Windows, [](GWstate& s) {
        s.windowSmall = false;
        s.toolbarVisible = true;
        s.editorPage = QStringLiteral("Soundfile Settings");
    });
    // The lists run in parallel, one position per instrument. Position 0 gives the line for Inst
    // #1: 4 notes, play length/sigma 900/200 and pause length/sigma 300/100. The note count keeps
    // its fraction, so 2.5 stays 2.5 and 4 is shown without decimals.
    ErrorReporter::setGWstateSource(GWstatePart::MoodModel, [](GWstate& s) {
        s.moodName = QStringLiteral("Rainy Night");
        s.moodFileName = QStringLiteral("My Moods.glwv");
        s.sustainMean = { 900, 1200, 450 };
        s.sustainSigma = { 200, 300, 100 };
        s.pauseMean = { 300, 0, 50 };
        s.pauseSigma = { 100, 0, 10 };
        s.themeName = QStringLiteral("Nature");
        s.playInstruments = 1;
        s.playSoundfiles = 1;
        s.maxNotes = { 4, 16, 2.5 };
        s.soundFileList = soundfileEntry(QStringLiteral("Rain.aiff")) + GlobalMethods::FileSeparator
            + soundfileEntry(QStringLiteral("Thunder.aiff"));
    });
    // Mode 0 is printed as "shuffled", and playing = false as "is Paused". The count of 2 is a
    // field of its own, separate from the list of names.
    ErrorReporter::setGWstateSource(GWstatePart::SoundEngine, [](GWstate& s) {
        s.playing = false;
        s.numSoundfiles = 2;
        s.moodTimerOn = true;
        s.moodChangeMode = 0;
        s.fadeDnMood = true;
        s.moveMoodSounds = true;
    });

    EXPECT_EQ(ErrorReporter::GetGWstate(),
        QStringLiteral("Not Zoomed, Toolbar visible, Live Resize Off\n"
                       "\n"
                       "Windows Opened:\n"
                       "GlimWaver Error Reporter\n"
                       "GlimWaver\n"
                       "Keyboard (minimized)\n"
                       "Edit window (current page): Soundfile Settings\n"
                       "\n"
                       "Mood: Rainy Night, Theme: Nature, Mood File: My Moods.glwv, is Paused, Instruments On\n"
                       "\n"
                       "Inst #1 : # notes = 4, play length/sigma = 900/200 (msec), pause length/sigma = 300/100 (msec)\n"
                       "Inst #2 : # notes = 16, play length/sigma = 1200/300 (msec), pause length/sigma = 0/0 (msec)\n"
                       "Inst #3 : # notes = 2.5, play length/sigma = 450/100 (msec), pause length/sigma = 50/10 (msec)\n"
                       "\n"
                       "Soundfiles (# = 2) On, Change All Off\n"
                       "Rain.aiff, Thunder.aiff\n"
                       "\n"
                       "Auto Save Files: On, Save Prefs: On, Save Moods: Off, Save Delay Count/Time: 20/60\n"
                       "Mood Timer On: shuffled, Time of Day Timer Off, Sleep Timer Off, Wake Timer Off\n"
                       "FadeUp: Off, FadeDown: On\n"
                       "MIDI Recording Off\n"
                       "Instrument Motion: On, Soundfile Motion: Off\n"));
}

// With no callbacks the fields keep their starting values and the report is still complete. The
// first check stops right after "Theme: ", so it says nothing about the theme name shown there.
TEST_F(StateReportTest, FirstRunValuesWithoutSources)
{
    const QString report = ErrorReporter::GetGWstate();
    EXPECT_TRUE(report.startsWith(QStringLiteral(
        "Not Zoomed, Toolbar Not visible, Live Resize On\n\nWindows Opened:\n\nMood: , Theme: ")))
        << "no editor line without the mood editor" << report.toStdString();
    EXPECT_TRUE(report.contains(QStringLiteral("\nSoundfiles (# = 0) Off, Change All Off\nNo Soundfiles Selected\n")));
    EXPECT_TRUE(report.endsWith(QStringLiteral("\nInstrument Motion: Off, Soundfile Motion: Off\n")));
}

// Changes a few fields per row and looks at one line of the report. The rows cover the choices in
// the wording, for example mood change modes 0 to 2 against a mode without a word of its own.
TEST_F(StateReportTest, EachLineFollowsItsValues)
{
    struct Case {
        std::function<void(GWstate&)> set;
        const char* prefix;
        // A null pointer stands for the soundfile row, whose expected text is built at run time in
        // first32.
        const char* line;
    };
    // Forty names go in and the report shows the first 32, so the expected line ends with f32.
    QString many;
    for (int i = 1; i <= 40; ++i)
        many += (i > 1 ? GlobalMethods::FileSeparator : QString()) + soundfileEntry(QStringLiteral("f%1").arg(i));
    QString first32;
    for (int i = 1; i <= 32; ++i)
        first32 += (i > 1 ? QStringLiteral(", ") : QString()) + QStringLiteral("f%1").arg(i);

    // Some rows set fields that compete. Instruments at 0.5 count as Off, mode 5 prints nothing
    // between "On:" and the next timer, and a recording that is both on and paused reads as On.
    const Case cases[] = {
        { [](GWstate& s) { s.windowSmall = true; s.toolbarVisible = false; s.liveResize = true; },
            "Zoomed", "Zoomed, Toolbar Not visible, Live Resize On" },
        { [](GWstate& s) { s.playInstruments = 0.5; }, "Mood:", "Mood: , Theme: All Moods, Mood File: GlimWaver Moods, is Playing, Instruments Off" },
        { [](GWstate& s) { s.moodTimerOn = true; s.moodChangeMode = 1; }, "Mood Timer",
            "Mood Timer On: in order, Time of Day Timer Off, Sleep Timer Off, Wake Timer Off" },
        { [](GWstate& s) { s.moodTimerOn = true; s.moodChangeMode = 5; s.timeOfDayTimerOn = true; s.wakeTimerOn = true; },
            "Mood Timer", "Mood Timer On: Time of Day Timer On, Sleep Timer Off, Wake Timer On" },
        { [](GWstate& s) { s.moodChangeMode = 2; s.moodTimerOn = true; s.sleepTimerOn = true; }, "Mood Timer",
            "Mood Timer On: check marked, Time of Day Timer Off, Sleep Timer On, Wake Timer Off" },
        { [](GWstate& s) { s.recordMethod = 1; s.recordPaused = true; }, "Digital", "Digital Recording Paused" },
        { [](GWstate& s) { s.recOn = true; s.recordPaused = true; }, "MIDI", "MIDI Recording On" },
        { [many](GWstate& s) { s.soundFileList = many; }, "f1", nullptr },
        { [](GWstate& s) { s.fadeUpMood = true; s.moveSoundfileSounds = true; s.moveMoodSounds = false; },
            "Instrument", "Instrument Motion: Off, Soundfile Motion: On" },
    };
    for (const Case& c : cases) {
        // Collected afresh for each row, so the changes of one row do not reach the next.
        GWstate s = ErrorReporter::CollectGWstate();
        // Fixed here because the "Mood:" row expects this theme name in its line.
        s.themeName = QStringLiteral("All Moods");
        c.set(s);
        const QString report = ErrorReporter::FormatGWstate(s);
        const QString expected = c.line != nullptr ? QString::fromLatin1(c.line) : first32;
        EXPECT_EQ(lineStarting(report, QString::fromLatin1(c.prefix)), expected);
    }
}

} // namespace
