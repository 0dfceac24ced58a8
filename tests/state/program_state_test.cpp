#include "model/mood_lists.h"
#include "services/globals.h"
#include "state/state_hooks.h"
#include "state/status_label.h"
#include "state/time_of_day_table.h"

#include <QStandardPaths>

#include <gtest/gtest.h>

namespace {

class LabelHooks : public StateHooks {
public:
    void SetInfoLabel(const QString& text) override { labels.append(text); }
    void ScheduleSwitchedOff() override { ++switchedOff; }
    QStringList labels;
    int switchedOff = 0;
};

class ProgramStateTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Globals::resetModuleState();
        TimeOfDay::resetModuleState();
        StateHooks::install(&hooks);
    }
    void TearDown() override { StateHooks::install(nullptr); }
    LabelHooks hooks;
};

TEST_F(ProgramStateTest, FirstRunValues)
{
    EXPECT_EQ(Globals::WindowWidth, 610);
    EXPECT_EQ(Globals::WindowHeight, 350);
    EXPECT_EQ(Globals::EditWindowHeight, 9999);
    EXPECT_EQ(Globals::EditWindowWidth, 9999);
    EXPECT_EQ(Globals::SaveDelayTime, 60);
    EXPECT_EQ(Globals::FileSeparator, QString(QChar(14)));
    EXPECT_EQ(Globals::FileSeparatorValue, 15);
    EXPECT_EQ(Globals::CheckMark, QString(QChar(0x2713)));
    EXPECT_EQ(Globals::PicNum, 1);
    EXPECT_EQ(Globals::SceneTitle, QStringList { "0" });
    EXPECT_EQ(Globals::SceneTime, std::vector<int> { 0 });
    EXPECT_TRUE(Globals::RandomKeyChange);
    EXPECT_EQ(Mood::UserMoodIndex, 0);
    EXPECT_EQ(Globals::MoodsListSortColumn, -1);
    EXPECT_EQ(Globals::ChimeScale[1], 0.7);
    EXPECT_EQ(Globals::mouseWheelSign, -1);
    EXPECT_TRUE(Globals::MoodsFileName.isEmpty());
    EXPECT_EQ(Globals::MoodsFilenameDisplayable, "GlimWaver Moods");
    EXPECT_EQ(Globals::GlimWaverPrefsPath,
        QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + "/GlimWaver");
    EXPECT_TRUE(Globals::GlimWaverPrefsPath.startsWith(qEnvironmentVariable("XDG_CONFIG_HOME")));
    EXPECT_FALSE(Initialize::ResetPrefs);
}

TEST_F(ProgramStateTest, WindowPlacesFollowTheScreen)
{
    struct Case {
        int width, height, top, left;
    };
    // Odd free space is halved with the fraction dropped.
    for (const Case c : { Case { 1920, 1080, 365, 655 }, Case { 1281, 801, 225, 335 } }) {
        Globals::SetFirstRunPlaces(c.width, c.height);
        EXPECT_EQ(Globals::GlimWaverTop, c.top);
        EXPECT_EQ(Globals::GlimWaverLeft, c.left);
        EXPECT_EQ(Globals::GlimWaverSmallTop, c.top);
        const int beside = c.left + 620;
        for (const int left : { Globals::SceneWindowLeft, Globals::EditWindowLeft, Globals::PrefWindowLeft,
                 Globals::MiniControlWindowLeft, Globals::RecordWindowLeft, Globals::ColorWindowLeft,
                 Globals::ChimeWindowLeft })
            EXPECT_EQ(left, beside);
        for (const int top : { Globals::SceneWindowTop, Globals::EditWindowTop, Globals::PrefWindowTop,
                 Globals::MiniControlWindowTop, Globals::RecordWindowTop, Globals::ColorWindowTop,
                 Globals::ChimeWindowTop })
            EXPECT_EQ(top, c.top);
        EXPECT_EQ(Globals::KeyboardTop, c.top + 360);
        EXPECT_EQ(Globals::KeyboardLeft, c.left);
    }
}

TEST_F(ProgramStateTest, ResetPutsChangedValuesBack)
{
    Globals::ThemeWidth = 5;
    Globals::WindowMinimized[2] = true;
    Globals::UserSceneNums = { 3, 4 };
    Globals::SceneTitle = QStringList { "2", "a", "b" };
    Globals::RandomKeyChange = false;
    Initialize::ResetPrefs = true;
    Globals::resetModuleState();
    EXPECT_EQ(Globals::ThemeWidth, 157);
    EXPECT_FALSE(Globals::WindowMinimized[2]);
    EXPECT_TRUE(Globals::UserSceneNums.empty());
    EXPECT_EQ(Globals::SceneTitle, QStringList { "0" });
    EXPECT_TRUE(Globals::RandomKeyChange);
    EXPECT_FALSE(Initialize::ResetPrefs);
}

TEST_F(ProgramStateTest, StatusLabelTexts)
{
    EXPECT_EQ(StatusLabel::GWInfoText(0), QString("File: \"GlimWaver Moods\""));
    EXPECT_EQ(StatusLabel::GWInfoText(1), QString("Setting a new computer wakeup"));
    EXPECT_EQ(StatusLabel::GWInfoText(2), QString("Canceling the old computer wakeup"));
    EXPECT_EQ(StatusLabel::GWInfoText(3), QString("Checking for Updates..."));
    EXPECT_EQ(StatusLabel::GWInfoText(4), std::nullopt);
    EXPECT_EQ(StatusLabel::GWInfoText(-1), std::nullopt);
}

TEST_F(ProgramStateTest, StatusLabelNamesTheFileHandledLast)
{
    StatusLabel::displayGWInfo(0);
    Globals::MoodsFilenameDisplayable = "Evening.glwv";
    StatusLabel::displayGWInfo(0);
    StatusLabel::displayGWInfo(4);
    EXPECT_EQ(hooks.labels, (QStringList { "File: \"GlimWaver Moods\"", "File: \"Evening.glwv\"" }));
}

TEST_F(ProgramStateTest, InitScheduleEmptiesRowsKeepsColumns)
{
    TimeOfDay::schedule.redim(3, 5);
    TimeOfDay::lastScheduleEntry = 2;
    TimeOfDay::timerOn = true;
    TimeOfDay::initSchedule();
    EXPECT_EQ(TimeOfDay::schedule.rows(), 0);
    EXPECT_EQ(TimeOfDay::schedule.cols(), 5);
    EXPECT_EQ(TimeOfDay::lastScheduleEntry, -1);
    EXPECT_FALSE(TimeOfDay::timerOn);
    EXPECT_EQ(hooks.switchedOff, 1);
}

} // namespace
