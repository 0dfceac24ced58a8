#include "engine/instruments/instrument_voices.h"
#include "engine/volume_control.h"

#include "engine/engine_host.h"
#include "engine/mood_sound.h"
#include "engine_rig.h"
#include "model/mood_column.h"
#include "services/globals.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using VolumeControl::MainWindow;
using VolumeControl::VolsWindow;

// The levels need a note player but no sound.
class VolumeControlTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        EngineTest::resetState(reported);
        MoodSound::setNotePlayer(&player);
        Mood::Num = 0;
    }
    void TearDown() override
    {
        MoodSound::setNotePlayer(nullptr);
        MoodSound::setHost(nullptr);
        EXPECT_TRUE(reported.isEmpty()) << reported.join(QStringLiteral("; ")).toStdString();
    }

    static int level(int mood, int column) { return static_cast<int>(Mood::Set(mood, column)); }

    QStringList reported;
    QTNotePlayer player;
};

// A user switching mute button `slider` of the volumes window.
void clickMute(int slider, bool on)
{
    VolsWindow.VolumeMuteButton.at(static_cast<size_t>(slider)) = on;
    VolumeControl::MuteToggle(slider);
}

TEST_F(VolumeControlTest, MutingKeepsTheLevelOnADisabledSlider)
{
    Mood::Set(0, InstrumentsVolume) = 70;
    VolumeControl::SetVolume(1, false, 70);

    clickMute(1, false);
    EXPECT_EQ(level(0, InstrumentsVolume), 171);
    EXPECT_EQ(MoodSound::InstrumentVol, 0);
    EXPECT_EQ(VolsWindow.VolumeSuperSlider[1].value, 70);
    EXPECT_FALSE(VolsWindow.VolumeSuperSlider[1].enabled);
    EXPECT_FALSE(VolsWindow.VolumeMuteButton[1]);

    clickMute(1, true);
    EXPECT_EQ(level(0, InstrumentsVolume), 70);
    EXPECT_EQ(MoodSound::InstrumentVol, 70);
    EXPECT_TRUE(VolsWindow.VolumeSuperSlider[1].enabled);
    EXPECT_TRUE(VolsWindow.VolumeMuteButton[1]);
}

TEST_F(VolumeControlTest, ChangeAllMuteFollowsTheButtonInEveryMood)
{
    VolumeControl::ChangeAll = true;
    Mood::Set(0, SoundfilesVolume) = 40;
    Mood::Set(1, SoundfilesVolume) = 0;
    Mood::Set(2, SoundfilesVolume) = 120; // already muted, keeping 19

    clickMute(2, false);
    EXPECT_EQ(level(0, SoundfilesVolume), 141);
    EXPECT_EQ(level(1, SoundfilesVolume), 101);
    EXPECT_EQ(level(2, SoundfilesVolume), 120);
    EXPECT_EQ(MoodSound::SoundfileVol, 0);

    clickMute(2, true);
    EXPECT_EQ(level(0, SoundfilesVolume), 40);
    EXPECT_EQ(level(1, SoundfilesVolume), 0);
    EXPECT_EQ(level(2, SoundfilesVolume), 19);
    EXPECT_EQ(MoodSound::SoundfileVol, 40);
}

TEST_F(VolumeControlTest, ChangeAllSliderReachesEveryMoodButAStepOnlyThePlayingOne)
{
    VolumeControl::ChangeAll = true;
    Mood::Set(3, InstrumentsVolume) = 150;
    VolumeControl::SetVolume(1, true, 60);
    for (int m = 0; m < Mood::Set.rows(); ++m)
        ASSERT_EQ(level(m, InstrumentsVolume), 60) << m;

    MoodSound::VolStep(60, 1, 1);
    EXPECT_EQ(level(0, InstrumentsVolume), 70);
    EXPECT_EQ(level(1, InstrumentsVolume), 60);
}

TEST_F(VolumeControlTest, TempoKeepsItsFractionOnlyForThePlayingMood)
{
    const double otherTempo = Mood::Set(1, Tempo);
    VolumeControl::SetVolume(3, true, 45);
    EXPECT_DOUBLE_EQ(Mood::Set(0, Tempo), 4.5);
    EXPECT_DOUBLE_EQ(Mood::Set(1, Tempo), otherTempo);
    VolumeControl::SetTempo(0);
    EXPECT_EQ(VolsWindow.VolumeSuperSlider[3].value, 45);

    VolumeControl::ChangeAll = true;
    VolumeControl::SetVolume(3, false, 45);
    for (int m = 0; m < Mood::Set.rows(); ++m)
        ASSERT_DOUBLE_EQ(Mood::Set(m, Tempo), 4) << m;
}

TEST_F(VolumeControlTest, OverallSliderAppliesAtOnceEverywhere)
{
    Globals::UseLogVol = true;
    VolumeControl::SetVolume(0, true, 30);
    EXPECT_EQ(MoodSound::MasterVolSet, 30);
    EXPECT_EQ(MoodSound::MasterVolSave, 30);
    EXPECT_EQ(player.GetMasterVolume(), 30);
    EXPECT_EQ(VolumeControl::MiniController.MasterSuperSlider.value, 30);
    EXPECT_EQ(MainWindow.VolumeSuperSlider.value, 30);
    EXPECT_TRUE(MainWindow.VolumeSuperSlider.logValue);
    VolumeControl::SetVolumeSliders();
    EXPECT_TRUE(VolsWindow.VolumeSuperSlider[2].logValue);
    EXPECT_FALSE(VolsWindow.VolumeSuperSlider[3].logValue);

    // The main window's mute button, copied to the volumes window first.
    MainWindow.VolumeMuteButton = false;
    VolumeControl::MuteSync(true);
    VolumeControl::MuteToggle(0);
    EXPECT_EQ(MoodSound::MasterVolSave, 131);
    EXPECT_EQ(player.GetMasterVolume(), 0);
    EXPECT_FALSE(MainWindow.VolumeSuperSlider.enabled);
    EXPECT_EQ(MainWindow.VolumeSuperSlider.value, 30);
}

class VolsWindowHost : public EngineHost {
public:
    bool VolsWindowVisible() const override { return visible; }
    bool VolsWindowMinimised() const override { return minimised; }
    void ShowVolsWindow(int left, int top) override
    {
        shownAt = { left, top };
        visible = true;
        minimised = false;
    }
    void CloseVolsWindow() override { visible = false; }

    bool visible = false;
    bool minimised = false;
    std::vector<int> shownAt;
};

TEST_F(VolumeControlTest, VolumesWindowToggleClosesOrShows)
{
    const struct {
        bool toggle, visible, minimised, shownAfter;
    } cases[] = {
        { true, true, false, false }, // the menu closes a visible window
        { true, true, true, true }, // and brings a minimised one forward
        { true, false, false, true },
        { false, true, true, false }, // the window's button closes it even minimised
        { false, false, false, true },
    };
    for (const auto& c : cases) {
        VolsWindowHost host;
        host.visible = c.visible;
        host.minimised = c.minimised;
        MoodSound::setHost(&host);
        VolumeControl::ChangeAll = true;
        VolumeControl::VolsWindowLeft = 12;
        VolumeControl::VolsWindowTop = 34;
        VolumeControl::VolsWindowToggle(c.toggle);
        EXPECT_EQ(host.visible, c.shownAfter) << c.toggle << c.visible << c.minimised;
        EXPECT_EQ(VolumeControl::ShowVolsWindow, c.shownAfter);
        if (c.shownAfter) {
            EXPECT_EQ(host.shownAt, (std::vector<int> { 12, 34 }));
            EXPECT_TRUE(VolsWindow.ChangeAllButton);
        }
        MoodSound::setHost(nullptr);
    }
}

} // namespace
