/*
 * Takes the engine through choosing a mood, starting, pausing and stopping, and checks the state,
 * timers and sound that follow. Plain state is tested on a fixture holding an engine with a note
 * player attached; the other tests build a Rig, write stored values through Mood::Set, call
 * SetMood or play, and render where sound matters. The mood values, sound switches and timers are
 * static and not part of the engine, so each case takes a fresh Rig and writes its values after
 * building it.
 */
#include "engine/instruments/instrument_voices.h"
#include "engine/mood_sound.h"

#include "engine/instruments/note_scheduler.h"
#include "engine/play_control.h"
#include "engine/sound_switches.h"
#include "engine/timing/carbon_timer.h"
#include "engine_rig.h"
#include "model/mood_column.h"
#include "model/mood_lists.h"
#include "services/globals.h"

#include <gtest/gtest.h>

#include <vector>

using EngineTest::Rig;

namespace {

// Volumes and texts need a note player but no sound.
class MoodSoundState : public ::testing::Test {
protected:
    // The engine under test, fresh for each test.
    MoodEngine mood;

    // The list handed over here is the one TearDown expects to find empty, so a message left in it
    // fails the test.
    void SetUp() override
    {
        EngineTest::resetState(reported);
        mood.setNotePlayer(&player);
    }
    void TearDown() override
    {
        // Members are destroyed in reverse order, the player before the engine, so the engine must
        // let go of its pointer first.
        mood.setNotePlayer(nullptr);
        EXPECT_TRUE(reported.isEmpty()) << reported.join(QStringLiteral("; ")).toStdString();
    }

    QStringList reported;
    QTNotePlayer player;
};

// Counts the engine's calls to its host. It holds a reference, so the engine must be declared
// before it and outlive it. The total is read inside the callback, which keeps the value as it
// stood at each call.
class DisplayRecorder : public EngineHost {
public:
    explicit DisplayRecorder(const MoodEngine& shown)
        : engine(shown)
    {
    }
    // The count started again, with the total it runs to.
    void moodTimeCounted() override
    {
        ++barRefreshes;
        totals.push_back(engine.moodTimer.MoodTimerTotal);
    }
    void recordingFollowsPlay() override { ++recordToggles; }

    const MoodEngine& engine;
    int barRefreshes = 0;
    std::vector<int> totals;
    int recordToggles = 0;
};

} // namespace

// The engine's state is one object in groups, so a group is reset, compared
// and handed over whole.
TEST_F(MoodSoundState, ThePlayAndMoodTimerGroupsResetToTheirFirstRunValues)
{
    // Both groups are first moved off their defaults and shown to differ; otherwise the equality
    // at the end could pass with nothing copied.
    mood.play.PlayIt = false;
    mood.play.MasterVolSet = 31;
    mood.play.fadeTime = 2.5;
    mood.moodTimer.MoodTimerOn = true;
    mood.moodTimer.MoodChangeMode = 2;
    EXPECT_NE(mood.play, MoodSound::PlayState {});
    EXPECT_NE(mood.moodTimer, MoodSound::MoodTimerState {});

    // A new engine starts from the first-run values, and hands them over whole.
    const MoodEngine fresh;
    EXPECT_EQ(fresh.play, MoodSound::PlayState {});
    EXPECT_EQ(fresh.moodTimer, MoodSound::MoodTimerState {});
    EXPECT_TRUE(fresh.play.PlayIt);
    EXPECT_EQ(fresh.play.MasterVolSet, 50);
    EXPECT_EQ(fresh.moodTimer.MoodChangeMode, 1);
    mood.play = fresh.play;
    mood.moodTimer = fresh.moodTimer;
    EXPECT_EQ(mood.play, MoodSound::PlayState {});
    EXPECT_EQ(mood.moodTimer, MoodSound::MoodTimerState {});
}


TEST_F(MoodSoundState, TextsForTheStatusDisplays)
{
    mood.play.PlayIt = false;
    EXPECT_EQ(mood.GetPlayState(), QStringLiteral("Now Paused: "));
    mood.play.PlayIt = true;
    EXPECT_EQ(mood.GetPlayState(), QStringLiteral("Now Playing: "));

    Mood::Num = 3;
    // Programs count from 1 and the name list from 0, so 12 reads entry 11. 0 and 200 lie outside
    // the list and give its first and last names.
    Mood::Set(3, Instrument) = 0;
    Mood::Set(3, Instrument + 1) = 12;
    Mood::Set(3, Instrument + 2) = 200;
    EXPECT_EQ(mood.GetCurrentInstList(),
        Mood::InstrumentName.first() + QStringLiteral(", ") + Mood::InstrumentName.at(11)
            + QStringLiteral(", ") + Mood::InstrumentName.last());
}

TEST(MoodSoundSetMood, TheMoodTimerCountRestartsWhileTheTimerRunsOrIsHeldByASchedule)
{
    // With the timer on, the total is the mood's own play time, 240. With it off but saved, the
    // schedule's minimum play time is used instead. With neither, the count stays at 17 and the
    // host is not called.
    const struct {
        bool timerOn, saved;
        int expectedCount;
        std::vector<int> expectedTotals;
    } cases[] = {
        { true, false, 0, { 240 } },
        { false, false, 17, {} },
        { false, true, 0, { 300 } },
    };
    for (const auto& c : cases) {
        Rig rig;
        DisplayRecorder display(rig.moodEngine);
        MoodSound::setHost(&display);
        Mood::Set(5, PlayTime) = 240;
        rig.moodEngine.moodTimer.MoodTimerOn = c.timerOn;
        rig.moodEngine.moodTimer.MoodTimerSaved = c.saved;
        rig.moodEngine.moodTimer.MoodTimeCount = 17;
        // The fraction shows that the total is cut, not rounded: 300.7 gives 300, where rounding
        // would give 301.
        rig.moodEngine.moodTimer.scheduleMinPlayTime = 300.7;
        rig.moodEngine.SetMood(5);
        EXPECT_EQ(Mood::Num, 5);
        EXPECT_EQ(rig.moodEngine.moodTimer.MoodTimeCount, c.expectedCount) << c.timerOn << c.saved;
        EXPECT_EQ(display.totals, c.expectedTotals) << c.timerOn << c.saved;
        EXPECT_EQ(display.barRefreshes, c.expectedCount == 0 ? 1 : 0);
        EXPECT_TRUE(rig.reported.isEmpty());
    }
}

TEST(MoodSoundSetMood, LoadsTheMoodsLevelsKeyChangeAndMarkedPosition)
{
    // A stored level above 100 loads as 0, while 100 itself still counts as a level: 150 and 101
    // both give 0, but 40 and 100 arrive unchanged. A key change amount of 0 turns random key
    // changes off.
    const struct {
        double instruments, soundfiles, keyChange;
        int instrumentVol, soundfileVol;
        bool randomKey;
        int markedIndex;
    } cases[] = {
        { 150, 101, 0, 0, 0, false, 1 },
        { 40, 100, 3, 40, 100, true, 1 },
    };
    for (const auto& c : cases) {
        Rig rig;
        // The marked list counts moods from 1 and SetMood from 0: mood 8 is found as 9, at index
        // 1. Mood 0 would be 1, which is not listed, hence the -1 below.
        Mood::UserMoodNums = { 5, 9, 3 };
        Mood::NumUserMoods = 3;
        // Starts away from 0 so that the reset by SetMood shows.
        Mood::ScaleKeyOffset = 4;
        Mood::Set(8, InstrumentsVolume) = c.instruments;
        Mood::Set(8, SoundfilesVolume) = c.soundfiles;
        Mood::Set(8, KeyChangeAmount) = c.keyChange;
        rig.moodEngine.SetMood(8);
        EXPECT_EQ(rig.moodEngine.play.InstrumentVol, c.instrumentVol);
        EXPECT_EQ(rig.moodEngine.play.SoundfileVol, c.soundfileVol);
        EXPECT_EQ(SoundSwitches::RandomKeyChange, c.randomKey);
        EXPECT_EQ(Mood::ScaleKeySigma, c.keyChange);
        EXPECT_EQ(Mood::ScaleKeyOffset, 0);
        EXPECT_EQ(Mood::UserMoodIndex, c.markedIndex);
        rig.moodEngine.SetMood(0);
        EXPECT_EQ(Mood::UserMoodIndex, -1);
        EXPECT_TRUE(rig.reported.isEmpty());
    }
}

TEST(MoodSoundSetMood, ProgramsOutsideGeneralMidiAreLimitedToIt)
{
    Rig rig;
    // One value below the range, one above it and one with a fraction: they become 1, 128 and 33,
    // the fraction being dropped.
    Mood::Set(0, Instrument) = 0;
    Mood::Set(0, Instrument + 1) = 200;
    Mood::Set(0, Instrument + 2) = 33.9;
    rig.play(0);
    EXPECT_EQ(rig.player().theInstruments[0], 1);
    EXPECT_EQ(rig.player().theInstruments[1], 128);
    EXPECT_EQ(rig.player().theInstruments[2], 33);
    EXPECT_TRUE(rig.reported.isEmpty());
}

TEST(MoodSoundSetMood, MutedInstrumentsRenderSilentWhileTheirNotesRun)
{
    auto renderMood = [](double instrumentsVolume, int& notes) {
        Rig rig;
        Mood::Set(0, InstrumentsVolume) = instrumentsVolume;
        rig.capture();
        rig.play(0);
        rig.render(15);
        notes = static_cast<int>(std::count_if(rig.events().begin(), rig.events().end(),
            [](const auto& e) { return e.status == MidiCapture::NoteOn; }));
        EXPECT_TRUE(rig.reported.isEmpty());
        return rig.rms(0, 15);
    };
    int audibleNotes = 0;
    int mutedNotes = 0;
    const double audible = renderMood(50, audibleNotes);
    const double muted = renderMood(150, mutedNotes);
    EXPECT_GT(mutedNotes, 0) << "the notes still run";
    // The counts can only match if both renders draw the same random notes, which is why each
    // starts from its own fresh Rig.
    EXPECT_EQ(mutedNotes, audibleNotes);
    EXPECT_GT(audible, 0.0005);
    // A thousandth of the amplitude is 60 dB down.
    EXPECT_LT(muted, audible / 1000);
}

TEST(MoodSoundSetMood, WhilePausedTheSlotsAreDealtButNothingStarts)
{
    Rig rig;
    rig.moodEngine.play.PlayIt = false;
    rig.play(2);
    for (int slot = 0; slot < 16; ++slot)
        EXPECT_FALSE(CarbonTimer::theNoteTimer->isArmed(slot)) << slot;
    EXPECT_FALSE(CarbonTimer::theSoundEffectsTimer->isArmed(0));
    EXPECT_FALSE(CarbonTimer::theFadeTimer->isArmed(0));
    // The three maxima share 16 slots, so a sum of 19, say, would be held to 16.
    EXPECT_EQ(rig.moodEngine.notes.allNotes,
        std::min(16,
            rig.moodEngine.notes.MaxNotes[0] + rig.moodEngine.notes.MaxNotes[1]
                + rig.moodEngine.notes.MaxNotes[2]));
    EXPECT_EQ(rig.moodEngine.notes.theInst[0], 0);
    rig.render(3);
    EXPECT_LT(rig.rms(0, 3), 1e-6);

    // PauseResumePlay acts on the flag as it finds it and does not flip it, so the flag is set
    // first.
    rig.moodEngine.play.PlayIt = true;
    rig.moodEngine.PauseResumePlay();
    rig.render(15);
    // Rendered time runs on from the first render, so measuring from second 3 leaves the paused
    // silence out.
    EXPECT_GT(rig.rms(3, 15), 0.0005) << "resuming plays";
    EXPECT_TRUE(rig.reported.isEmpty());
}

TEST(MoodSoundPlay, StartingSetsTheOverallVolumeOrFadesUpFromSilence)
{
    for (bool fadeUp : { false, true }) {
        Rig rig;
        rig.moodEngine.play.fadeUpMoodOK = fadeUp;
        rig.moodEngine.play.MasterVolSet = 70;
        rig.play(0);
        EXPECT_EQ(rig.player().GetMasterVolume(), fadeUp ? 0 : 70);
        EXPECT_EQ(rig.moodEngine.play.fadeUpMood, fadeUp);
        // Both timers are armed with or without a fade-up, so an armed fade timer alone does not
        // mean that one is running; fadeUpMood tells the two apart.
        EXPECT_TRUE(CarbonTimer::theSoundEffectsTimer->isArmed(0));
        EXPECT_TRUE(CarbonTimer::theFadeTimer->isArmed(0));
    }
}

// The list's speaker marker follows the play state in the main window.
TEST(MoodSoundPlay, PauseAndResumeFollowARecording)
{
    // The host is called when play and recording disagree and the switch is on: play paused while
    // recording runs, or play resumed while recording is paused. In the last row both already run,
    // and a toggle would put them out of step.
    const struct {
        bool play, recordPaused, pausesRecording;
        int toggles;
    } cases[] = {
        { false, false, true, 1 },
        { true, true, true, 1 },
        { false, false, false, 0 },
        { true, false, true, 0 },
    };
    for (const auto& c : cases) {
        Rig rig;
        DisplayRecorder display(rig.moodEngine);
        MoodSound::setHost(&display);
        rig.play(0);
        // Clears whatever starting the mood may have counted, leaving only the calls from
        // PauseResumePlay.
        display.recordToggles = 0;
        SoundSwitches::GlimWaverPausesRecording = c.pausesRecording;
        rig.moodEngine.recording.RecordPaused = c.recordPaused;
        rig.moodEngine.play.PlayIt = c.play;
        rig.moodEngine.PauseResumePlay();
        EXPECT_EQ(display.recordToggles, c.toggles) << c.play << c.recordPaused << c.pausesRecording;
    }
}

TEST(MoodSoundPlay, StoppingAllTimersLeavesNoTimerArmed)
{
    Rig rig;
    rig.play(0);
    rig.render(5);
    // A negative due time means that nothing is armed. Without this check first, the test would
    // also pass if play had armed no timer at all.
    ASSERT_GE(rig.timers.nextDue(), 0);
    CarbonTimer::stopAllTimers(rig.moodEngine);
    EXPECT_LT(rig.timers.nextDue(), 0);
    EXPECT_TRUE(rig.reported.isEmpty());
}
