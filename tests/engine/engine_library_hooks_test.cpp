/*
 * Tests that the mood library's commands reach a running engine. While a Rig lives, the library's
 * hooks are the engine's, so restoring or resetting moods also changes the instruments in the note
 * player; once the Rig is gone, other hooks are back in place.
 */
#include "engine/engine_library_hooks.h"

#include "engine/mood_sound.h"
#include "engine/play_control.h"
#include "engine/timing/carbon_timer.h"
#include "engine_rig.h"
#include "model/mood_column.h"
#include "model/mood_library.h"
#include "scripted_asker.h"
#include "services/my_msg.h"

#include <gtest/gtest.h>

using EngineTest::Rig;

namespace {

class LibraryOnTheEngine : public ::testing::Test {
protected:
    void SetUp() override
    {
        asker.answerWith([](const Question&) { return 1; });
    }
    ScriptedAsker asker;
};

} // namespace

TEST_F(LibraryOnTheEngine, TheEngineTakesTheLibraryCommandsWhileItLives)
{
    {
        Rig rig;
        EXPECT_NE(dynamic_cast<EngineLibraryHooks*>(&Mood::libraryHooks()), nullptr);
    }
    EXPECT_EQ(dynamic_cast<EngineLibraryHooks*>(&Mood::libraryHooks()), nullptr);
}

TEST_F(LibraryOnTheEngine, RestoringThePlayingMoodChangesTheSoundAtOnce)
{
    Rig rig;
    rig.play(0);
    const int program = rig.player().theInstruments[0];
    // Picks a program sure to differ from the current one, 98 if that is already 99, so the check
    // cannot pass on an unchanged player.
    Mood::SetTemp(0, Instrument) = program == 99 ? 98 : 99;
    Mood::RestoreSessionSettings({ 0 }, 0);
    EXPECT_EQ(rig.player().theInstruments[0], program == 99 ? 98 : 99);
    EXPECT_TRUE(rig.reported.isEmpty());
}

TEST_F(LibraryOnTheEngine, ResetAllPlaysTheBuiltInMoodsAgain)
{
    Rig rig;
    rig.play(4);
    // Leaves the engine paused, a change flag set and an instrument altered, so that each check
    // below sees something ResetAll had to undo.
    rig.moodEngine.play.PlayIt = false;
    rig.moodEngine.PauseResumePlay();
    rig.moodEngine.soundfiles.SoundfileChgAll = true;
    Mood::Set(4, Instrument) = 5;
    Mood::ResetAll();
    EXPECT_TRUE(rig.moodEngine.play.PlayIt);
    EXPECT_TRUE(CarbonTimer::theSoundEffectsTimer->isArmed(0));
    EXPECT_FALSE(rig.moodEngine.soundfiles.SoundfileChgAll);
    EXPECT_EQ(Mood::Num, 4);
    EXPECT_EQ(rig.player().theInstruments[0], Mood::Midi(0, 4));
    EXPECT_NE(Mood::Set(4, Instrument), 5);
    EXPECT_TRUE(rig.reported.isEmpty());
}
