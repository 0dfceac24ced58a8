/*
 * Runs the level commands of a MoodEngine and compares three places: the shared table Mood::Set,
 * the levels in force in mood.play, and the note player. A muted level is stored as 101 plus the
 * level it keeps, so the table and the level in force part ways during a mute. The fixture
 * attaches a player before a test and detaches it afterwards, and a message left in the reported
 * list fails the test.
 */
#include "engine/instruments/instrument_voices.h"
#include "engine/volume_control.h"

#include "engine/engine_host.h"
#include "engine/mood_sound.h"
#include "engine_rig.h"
#include "model/mood_column.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// The levels need a note player but no sound.
class VolumeControlTest : public ::testing::Test {
protected:
    // The engine under test, fresh for each test.
    MoodEngine mood;

    void SetUp() override
    {
        EngineTest::resetState(reported);
        mood.setNotePlayer(&player);
        Mood::Num = 0;
    }
    void TearDown() override
    {
        // The player is declared after the engine and so is destroyed before it; detaching it here
        // leaves the engine no pointer to a dead object. A host set by a test is a local of that
        // test and is already gone.
        mood.setNotePlayer(nullptr);
        MoodSound::setHost(nullptr);
        EXPECT_TRUE(reported.isEmpty()) << reported.join(QStringLiteral("; ")).toStdString();
    }

    // The table holds fractions, which the cast drops; tempo is therefore compared as a double
    // instead.
    static int level(int mood, int column) { return static_cast<int>(Mood::Set(mood, column)); }

    QStringList reported;
    QTNotePlayer player;
};

TEST_F(VolumeControlTest, MutingKeepsTheLevel)
{
    Mood::Set(0, InstrumentsVolume) = 70;
    mood.levels.SetVolume(1, 70, false);

    mood.levels.MuteToggle(1, false, false);
    // 101 + 70 = 171. Were the sum made again by the second mute below, the kept 70 would be lost.
    EXPECT_EQ(level(0, InstrumentsVolume), 171);
    EXPECT_EQ(mood.play.InstrumentVol, 0);
    EXPECT_EQ(mood.levels.GetSetting(1), 171);
    // A second mute keeps the kept level.
    mood.levels.MuteToggle(1, false, false);
    EXPECT_EQ(level(0, InstrumentsVolume), 171);

    mood.levels.MuteToggle(1, true, false);
    EXPECT_EQ(level(0, InstrumentsVolume), 70);
    EXPECT_EQ(mood.play.InstrumentVol, 70);
}

TEST_F(VolumeControlTest, ChangeAllMuteFollowsTheSwitchInEveryMood)
{
    Mood::Set(0, SoundfilesVolume) = 40;
    Mood::Set(1, SoundfilesVolume) = 0;
    Mood::Set(2, SoundfilesVolume) = 120; // already muted, keeping 19

    mood.levels.MuteToggle(2, false, true);
    EXPECT_EQ(level(0, SoundfilesVolume), 141);
    // A level of 0 becomes 101, which differs from a plain 0, so unmuting can return it to 0.
    EXPECT_EQ(level(1, SoundfilesVolume), 101);
    EXPECT_EQ(level(2, SoundfilesVolume), 120);
    EXPECT_EQ(mood.play.SoundfileVol, 0);

    mood.levels.MuteToggle(2, true, true);
    EXPECT_EQ(level(0, SoundfilesVolume), 40);
    EXPECT_EQ(level(1, SoundfilesVolume), 0);
    // Switching on also ends the mute this mood had beforehand: 120 - 101 = 19.
    EXPECT_EQ(level(2, SoundfilesVolume), 19);
    EXPECT_EQ(mood.play.SoundfileVol, 40);
}

TEST_F(VolumeControlTest, ALevelForEveryMoodReachesEveryMoodAndEndsTheirMutes)
{
    // 150 is a muted 49; the new level replaces both the mute and the kept value.
    Mood::Set(3, InstrumentsVolume) = 150;
    mood.levels.SetVolume(1, 60, true);
    for (int m = 0; m < Mood::Set.rows(); ++m)
        ASSERT_EQ(level(m, InstrumentsVolume), 60) << m;
    EXPECT_EQ(mood.play.InstrumentVol, 60);
}

TEST_F(VolumeControlTest, TempoKeepsItsFractionOnlyForThePlayingMood)
{
    const double otherTempo = Mood::Set(1, Tempo);
    mood.levels.SetVolume(3, 45, false);
    // The command takes tenths: 45 is stored as 4.5 here, but as the whole part 4 when it goes to
    // every mood, the playing one included.
    EXPECT_DOUBLE_EQ(Mood::Set(0, Tempo), 4.5);
    EXPECT_DOUBLE_EQ(Mood::Set(1, Tempo), otherTempo);
    EXPECT_EQ(mood.levels.GetSetting(3), 45);

    mood.levels.SetVolume(3, 45, true);
    for (int m = 0; m < Mood::Set.rows(); ++m)
        ASSERT_DOUBLE_EQ(Mood::Set(m, Tempo), 4) << m;
}

TEST_F(VolumeControlTest, TheOverallLevelGoesInForceAsGiven)
{
    mood.levels.SetOverall(30);
    EXPECT_EQ(mood.play.MasterVolSet, 30);
    EXPECT_EQ(mood.levels.LevelInUse(0), 30);
    EXPECT_EQ(player.GetMasterVolume(), 30);
    mood.levels.SetOverall(0);
    EXPECT_EQ(player.GetMasterVolume(), 0);
}

// The commands announce nothing (the player that calls them does); a change
// the engine makes on its own is reported, slider by slider.
class LevelRecorder : public EngineHost {
public:
    void levelChanged(int slider) override { sliders.push_back(slider); }
    std::vector<int> sliders;
};

TEST_F(VolumeControlTest, OnlyTheEnginesOwnChangesAreReported)
{
    LevelRecorder host;
    MoodSound::setHost(&host);
    mood.levels.SetOverall(30);
    mood.levels.MuteToggle(2, false, true);
    mood.levels.SetVolume(1, 40, false);
    EXPECT_TRUE(host.sliders.empty());
    mood.levels.ReportLevels();
    mood.levels.ReportLevel(4);
    // Asking for slider 4 puts no 4 in the list.
    EXPECT_EQ(host.sliders, (std::vector<int> { 0, 1, 2, 3 }));
}

} // namespace
