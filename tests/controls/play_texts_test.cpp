/*
 * Checks the wording for the pause item, the play buttons and the volume sliders, first as plain
 * functions of their arguments and then as a menu would use them. In the last test the texts are
 * made inside handlers of PlayerState's signals, so a change must travel from the player or the
 * engine through a signal before a string changes.
 */
#include "controls/play_texts.h"
#include "controls/volume_texts.h"
#include "core/glimwaver_core.h"
#include "engine/play_control.h"
#include "engine_rig.h"
#include "state/player_values.h"

#include <gtest/gtest.h>

TEST(PlayTexts, ThePauseItemNamesWhatChoosingItDoes)
{
    EXPECT_EQ(PlayTexts::PauseItemText(true), QStringLiteral("Pause"));
    EXPECT_EQ(PlayTexts::PauseItemText(false), QStringLiteral("Play"));
    EXPECT_EQ(PlayTexts::PauseButtonType(true), 0);
    EXPECT_EQ(PlayTexts::PauseButtonType(false), 1);
    EXPECT_EQ(PlayTexts::MoodTimerButtonType(true), 100);
    EXPECT_EQ(PlayTexts::MoodTimerButtonType(false), 101);
}

// Slider 0 speaks of all Moods even with changeAll off, while the tags of sliders 1 to 3 follow
// the switch. Numbers outside 0 to 3, here 4 and -1, give empty texts.
TEST(VolumeTexts, LabelsAndHelpTagsNameTheSliderAndItsReach)
{
    const struct {
        int slider;
        bool changeAll;
        const char* label;
        const char* tag;
    } cases[] = {
        { 0, false, "Overall Volume", "Adjusts the Overall Volume for all Moods" },
        { 1, false, "Instrument Volume", "Adjusts the Instrument Volume for the current Mood" },
        { 2, false, "Soundfile Volume", "Adjusts the Soundfile Volume for the current Mood" },
        { 2, true, "Soundfile Volume", "Adjusts the Soundfile Volume for all Moods" },
        { 3, true, "Instrument Tempo", "Adjusts the Instrument Tempo for all Moods" },
        { 3, false, "Instrument Tempo", "Adjusts the Instrument Tempo for the current Mood" },
        { 4, false, "", "" },
        { -1, true, "", "" },
    };
    for (const auto& c : cases) {
        EXPECT_EQ(VolumeTexts::VolSliderFunction(c.slider), QString::fromLatin1(c.label)) << c.slider;
        EXPECT_EQ(VolumeTexts::VolSliderHelpTag(c.slider, c.changeAll), QString::fromLatin1(c.tag))
            << c.slider;
    }
}

// A tray menu as it will be built: it follows the player and takes its texts
// from here, whoever changes the play state or the sliders' reach.
TEST(PlayTexts, AMenuFollowingThePlayerShowsTheTextsOfItsState)
{
    // Locals are destroyed in reverse order, so soundOn goes before the core whose engine it was
    // given, and the rig goes last.
    EngineTest::Rig rig { EngineTest::WithoutSound {} };
    GlimWaverCore core;
    EngineTest::SoundOn soundOn { rig, core.engine() };
    core.engineStarted();
    rig.play(0);
    QString pauseItem;
    QString instrumentTag;
    PlayerState& player = core.player();
    // Connected after play has begun, so both strings start empty and each text checked below was
    // brought by a signal.
    QObject::connect(&player, &PlayerState::playingChanged,
        [&pauseItem](bool playing) { pauseItem = PlayTexts::PauseItemText(playing); });
    QObject::connect(&player, &PlayerState::volumesChangeAllChanged,
        [&instrumentTag](bool all) { instrumentTag = VolumeTexts::VolSliderHelpTag(1, all); });

    // The returned PlayChange is what undo() needs to take this pause back.
    const PlayChange pause = player.togglePause();
    EXPECT_EQ(pauseItem, QStringLiteral("Play"));
    player.undo(pause);
    EXPECT_EQ(pauseItem, QStringLiteral("Pause"));
    // This bypasses togglePause(), so the text can follow only if UpdatePlayIt() passes the
    // engine's state on to PlayerState.
    core.engine().play.PlayIt = false; // a pause made below the core, as by a sleep
    core.engine().UpdatePlayIt();
    EXPECT_EQ(pauseItem, QStringLiteral("Play"));

    player.setVolumesChangeAll(true);
    EXPECT_EQ(instrumentTag, QStringLiteral("Adjusts the Instrument Volume for all Moods"));
    // The switch must also reach the kept player values, not just the signal's listeners.
    EXPECT_TRUE(keptPlayerValues().changeAll);
    player.setVolumesChangeAll(false);
    EXPECT_EQ(instrumentTag, QStringLiteral("Adjusts the Instrument Volume for the current Mood"));
    EXPECT_TRUE(rig.reported.isEmpty());
}
