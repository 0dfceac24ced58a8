/*
 * Checks the program's module-level state: first-run values, window places worked out from the
 * screen size, defaults restored by a reset, the status label, the emptied schedule and the window
 * part of the error report. This state is static and outlives a test, so the fixture resets it
 * first, then installs hooks that record what the code tells the windows. A test sets statics
 * directly, calls the function, and reads back statics or recorded calls.
 */
#include "engine/sound_switches.h"
#include "model/mood_tables.h"
#include "services/appearance.h"
#include "services/global_methods.h"
#include "model/mood_lists.h"
#include "services/globals.h"
#include "services/pending_saves.h"
#include "services/state_report.h"
#include "state/pictures.h"
#include "state/program_folders.h"
#include "state/state_hooks.h"
#include "state/status_label.h"
#include "state/time_of_day_table.h"
#include "state/window_settings.h"

#include <QStandardPaths>

#include <gtest/gtest.h>

namespace {

// Keeps the status texts in order and counts the emptied schedules, so a test also notices a call
// that should not have been made.
class LabelHooks : public StateHooks {
public:
    void statusTextChanged(const QString& text) override { labels.append(text); }
    void scheduleEmptied() override { ++switchedOff; }
    QStringList labels;
    int switchedOff = 0;
};

class ProgramStateTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Globals::resetModuleState();
        MainWindowSettings::resetModuleState();
        ScheduleTable::resetModuleState();
        StateHooks::install(&hooks);
    }
    // The hooks object is a member and dies with the fixture, so the installed pointer is cleared
    // before it can dangle.
    void TearDown() override { StateHooks::install(nullptr); }
    LabelHooks hooks;
};

TEST_F(ProgramStateTest, FirstRunValues)
{
    EXPECT_EQ(MainWindowSettings::WindowWidth, 610);
    EXPECT_EQ(MainWindowSettings::WindowHeight, 350);
    EXPECT_EQ(EditorWindowSettings::EditWindowHeight, 9999);
    EXPECT_EQ(EditorWindowSettings::EditWindowWidth, 9999);
    EXPECT_EQ(PendingSaves::SaveDelayTime, 60);
    EXPECT_EQ(GlobalMethods::FileSeparator, QString(QChar(14)));
    EXPECT_EQ(GlobalMethods::FileSeparatorValue, 15);
    EXPECT_EQ(Pictures::PicNum, 1);
    // The list is not empty after a reset: it keeps one entry, "0", where the reset test below
    // puts "2" ahead of two titles.
    EXPECT_EQ(Pictures::SceneTitle, QStringList { "0" });
    EXPECT_EQ(Pictures::SceneTime, std::vector<int> { 0 });
    EXPECT_TRUE(SoundSwitches::RandomKeyChange);
    EXPECT_EQ(Mood::UserMoodIndex, 0);
    EXPECT_EQ(MainWindowSettings::MoodsListSortColumn, -1);
    EXPECT_EQ(ChimeWindowSettings::ChimeScale[1], 0.7);
    EXPECT_EQ(Appearance::mouseWheelSign, -1);
    EXPECT_TRUE(MoodFileName::MoodsFileName.isEmpty());
    EXPECT_EQ(MoodFileName::MoodsFilenameDisplayable, "GlimWaver Moods");
    EXPECT_EQ(ProgramFolders::GlimWaverPrefsPath,
        QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + "/GlimWaver");
    // On Linux, Qt takes the generic config location from XDG_CONFIG_HOME. PrefsTest deletes this
    // folder outright, so it has to lie under the config home the test run was given.
    EXPECT_TRUE(ProgramFolders::GlimWaverPrefsPath.startsWith(qEnvironmentVariable("XDG_CONFIG_HOME")));
    EXPECT_FALSE(ProgramFolders::ResetPrefs);
}

TEST_F(ProgramStateTest, WindowPlacesFollowTheScreen)
{
    struct Case {
        int width, height, top, left;
    };
    // Odd free space is halved with the fraction dropped.
    for (const Case c : { Case { 1920, 1080, 365, 655 }, Case { 1281, 801, 225, 335 } }) {
        // The main window, 610 by 350, is centred: (1920 - 610) / 2 = 655 and (1080 - 350) / 2 =
        // 365. On 1281 by 801 the halves 335.5 and 225.5 become 335 and 225.
        MainWindowSettings::SetFirstRunPlaces(c.width, c.height);
        EXPECT_EQ(MainWindowSettings::GlimWaverTop, c.top);
        EXPECT_EQ(MainWindowSettings::GlimWaverLeft, c.left);
        EXPECT_EQ(MainWindowSettings::GlimWaverSmallTop, c.top);
        // The other windows stand 10 beyond the main window's width of 610; the keyboard goes 10
        // below its height of 350 instead.
        const int beside = c.left + 620;
        for (const int left : { PictureWindowSettings::SceneWindowLeft, EditorWindowSettings::EditWindowLeft, PrefsWindowSettings::PrefWindowLeft,
                 MiniControlSettings::MiniControlWindowLeft, RecordWindowSettings::RecordWindowLeft, ColorWindowSettings::ColorWindowLeft,
                 ChimeWindowSettings::ChimeWindowLeft })
            EXPECT_EQ(left, beside);
        for (const int top : { PictureWindowSettings::SceneWindowTop, EditorWindowSettings::EditWindowTop, PrefsWindowSettings::PrefWindowTop,
                 MiniControlSettings::MiniControlWindowTop, RecordWindowSettings::RecordWindowTop, ColorWindowSettings::ColorWindowTop,
                 ChimeWindowSettings::ChimeWindowTop })
            EXPECT_EQ(top, c.top);
        EXPECT_EQ(KeyboardSettings::KeyboardTop, c.top + 360);
        EXPECT_EQ(KeyboardSettings::KeyboardLeft, c.left);
    }
}

// The values set first all differ from the first-run ones, so a reset that skipped one of them
// would show.
TEST_F(ProgramStateTest, ResetPutsChangedValuesBack)
{
    MainWindowSettings::ThemeWidth = 5;
    MainWindowSettings::WindowMinimized[2] = true;
    Pictures::UserSceneNums = { 3, 4 };
    Pictures::SceneTitle = QStringList { "2", "a", "b" };
    SoundSwitches::RandomKeyChange = false;
    ProgramFolders::ResetPrefs = true;
    Globals::resetModuleState();
    MainWindowSettings::resetModuleState();
    EXPECT_EQ(MainWindowSettings::ThemeWidth, 157);
    EXPECT_FALSE(MainWindowSettings::WindowMinimized[2]);
    EXPECT_TRUE(Pictures::UserSceneNums.empty());
    EXPECT_EQ(Pictures::SceneTitle, QStringList { "0" });
    EXPECT_TRUE(SoundSwitches::RandomKeyChange);
    EXPECT_FALSE(ProgramFolders::ResetPrefs);
}

TEST_F(ProgramStateTest, StatusLabelTexts)
{
    EXPECT_EQ(StatusLabel::GWInfoText(0), QString("File: \"GlimWaver Moods\""));
    EXPECT_EQ(StatusLabel::GWInfoText(1), QString("Setting a new computer wakeup"));
    EXPECT_EQ(StatusLabel::GWInfoText(2), QString("Canceling the old computer wakeup"));
    EXPECT_EQ(StatusLabel::GWInfoText(3), QString("Checking for Updates..."));
    // A number without a text gives nullopt rather than an empty string, on either side of the
    // range 0 to 3.
    EXPECT_EQ(StatusLabel::GWInfoText(4), std::nullopt);
    EXPECT_EQ(StatusLabel::GWInfoText(-1), std::nullopt);
}

TEST_F(ProgramStateTest, StatusLabelNamesTheFileHandledLast)
{
    StatusLabel::displayGWInfo(0);
    MoodFileName::MoodsFilenameDisplayable = "Evening.glwv";
    StatusLabel::displayGWInfo(0);
    // Number 4 has no text, so the hook is not called and the label keeps the file name. The name
    // itself is looked up at the call, which is why the second label differs from the first.
    StatusLabel::displayGWInfo(4);
    EXPECT_EQ(hooks.labels, (QStringList { "File: \"GlimWaver Moods\"", "File: \"Evening.glwv\"" }));
}

TEST_F(ProgramStateTest, InitScheduleEmptiesRowsKeepsColumns)
{
    ScheduleTable::schedule.redim(3, 5);
    ScheduleTable::lastScheduleEntry = 2;
    ScheduleTable::timerOn = true;
    // Only the rows go: 3 by 5 becomes 0 by 5. The last entry is a row index, 2 for three rows, so
    // an empty table has -1, and the windows hear of it once.
    ScheduleTable::initSchedule();
    EXPECT_EQ(ScheduleTable::schedule.rows(), 0);
    EXPECT_EQ(ScheduleTable::schedule.cols(), 5);
    EXPECT_EQ(ScheduleTable::lastScheduleEntry, -1);
    EXPECT_FALSE(ScheduleTable::timerOn);
    EXPECT_EQ(hooks.switchedOff, 1);
}

} // namespace

// The error report's window part comes from the windows' own settings.
TEST_F(ProgramStateTest, TheErrorReportTakesTheWindowsSettings)
{
    MainWindowSettings::InstallStateReport();
    MainWindowSettings::WindowSmall = true;
    MainWindowSettings::GlimWaverToolbarVisible = true;
    const struct {
        int page;
        const char* caption;
    } pages[] = { { 0, "Individual Instrument Settings" }, { 1, "Shared Instrument Settings" },
        { 2, "Soundfile Settings" }, { 3, "" } };
    for (const auto& page : pages) {
        EditorWindowSettings::EditPageNumber = page.page;
        const ErrorReporter::GWstate s = ErrorReporter::CollectGWstate();
        EXPECT_TRUE(s.windowSmall);
        EXPECT_TRUE(s.toolbarVisible);
        EXPECT_EQ(s.editorPage, QString::fromLatin1(page.caption)) << page.page;
    }
    // The sources registered by InstallStateReport would outlive this test, and the fixture does
    // not remove them.
    ErrorReporter::resetGWstateSources();
}
