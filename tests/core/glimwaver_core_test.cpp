/*
 * Tests the core from its commands down to the engine and back: commands go in through the core's
 * objects, and the checks read the result from getters, the engine, the mood table and the kept
 * values. A second path starts in the engine or its hooks and must come out as the same signals.
 * Fixture tests begin with mood 0 playing on an engine rig, while the plain tests build a core of
 * their own. Some of the state is static and outlives a test, so several tests reset it before or
 * after their checks.
 */
#include "core/glimwaver_core.h"

#include "core/play_schedule.h"
#include "core/sound_settings.h"
#include "engine/instruments/instrument_voices.h"
#include "engine/instruments/qt_note_player.h"
#include "engine/mood_sound.h"
#include "engine/play_control.h"
#include "engine/sound_switches.h"
#include "engine/volume_control.h"
#include "engine_rig.h"
#include "model/mood.h"
#include "model/mood_column.h"
#include "model/mood_library.h"
#include "scripted_asker.h"
#include "services/my_msg.h"
#include "sleepwake/sleep_wake.h"
#include "state/kept_settings.h"
#include "state/player_values.h"
#include "services/clock.h"
#include "state/state_hooks.h"
#include "state/text_file_values.h"
#include "state/time_of_day_table.h"
#include "timers/time_of_day.h"

#include <array>
#include <cmath>
#include <functional>
#include <string>

#include <gtest/gtest.h>

using EngineTest::Rig;

namespace {

// What a window showing the playing mood, a volume slider and the pause
// button would draw: it redraws from the core's state when told, and keeps
// nothing else.
struct Window {
    // Connects to three signals with the window's own context object as receiver. The mood and
    // playing handlers compare the signal's argument with the getter at the moment of delivery, so
    // a signal sent before the state was written fails inside the handler.
    Window(GlimWaverCore& core)
    {
        MoodStore& moods = core.moods();
        PlayerState& player = core.player();
        QObject::connect(&moods, &MoodStore::currentMoodChanged, &context, [this, &moods](int mood) {
            EXPECT_EQ(mood, moods.currentMood());
            shownMood = moods.name(mood);
        });
        // The signal carries only the slider's number, so the level itself is read back from the
        // player. Sliders other than 1 are ignored, which leaves the shown level as it was.
        QObject::connect(&player, &PlayerState::levelChanged, &context, [this, &player](int slider) {
            if (slider == 1)
                shownInstrumentLevel = player.level(1);
        });
        QObject::connect(&player, &PlayerState::playingChanged, &context, [this, &player](bool playing) {
            EXPECT_EQ(playing, player.playing());
            shownPlaying = playing;
        });
    }
    QObject context; // the window: its connections end with it
    QString shownMood;
    // Starts at -1, a value the tests never expect as a level, so a check on the shown level fails
    // if no announcement for slider 1 ever arrived.
    int shownInstrumentLevel = -1;
    bool shownPlaying = false;
};

// Puts a started core on an engine rig with mood 0 playing. Members are built in the order written
// and destroyed in reverse: the sound switch takes both the rig and the core's engine, so it has
// to stay last, after both exist.
class CoreOnTheEngine : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The answer is set before the engine starts, so a question raised from the start onwards
        // finds its scripted reply of 1.
        asker.answerWith([](const Question&) { return 1; });
        core.engineStarted();
        // Mood 0 is the starting point the tests count on, for instance where an undo or a refused
        // command must leave Mood::Num at 0.
        rig.play(0);
    }

    // Reads the level from the mood table itself, not through the player, so a command can be
    // checked where the mood's value is stored. The table's cell is cut to a whole number for the
    // comparison.
    int storedInstrumentLevel(int mood) const { return static_cast<int>(Mood::Set(mood, InstrumentsVolume)); }

    ScriptedAsker asker;
    Rig rig { EngineTest::WithoutSound {} };
    GlimWaverCore core;
    EngineTest::SoundOn soundOn { rig, core.engine() };
};

} // namespace

// Runs three commands of different kinds, then takes them back last first. The order matters
// because the level command writes into the mood that plays at that moment: it has to be undone
// while mood 5 still plays, before the mood change itself is undone.
TEST_F(CoreOnTheEngine, TwoWindowsFollowChangesMadeThroughTheCoreAndTheirUndo)
{
    Window first(core);
    Window second(core);
    const QString startMood = Mood::Name.at(0);
    const int startLevel = core.player().level(1);
    // Guards the test's meaning: with a start level of 30 the later return to the start level
    // could not be told from the level of 30 having stayed.
    ASSERT_NE(startLevel, 30);

    const MoodChange mood = core.moods().setCurrentMood(5);
    // Mood 5 plays by now, so the 30 goes into mood 5's row and mood 0 keeps its own level.
    const VolumeChange volume = core.player().setLevel(1, 30);
    const PlayChange pause = core.player().togglePause();
    for (const Window* w : { &first, &second }) {
        EXPECT_EQ(w->shownMood, Mood::Name.at(5));
        EXPECT_EQ(w->shownInstrumentLevel, 30);
        EXPECT_FALSE(w->shownPlaying);
    }
    EXPECT_EQ(Mood::Num, 5);
    EXPECT_EQ(storedInstrumentLevel(5), 30);
    EXPECT_FALSE(core.engine().play.PlayIt);

    // Undo in reverse order, each by its inverse command.
    core.player().undo(pause);
    for (const Window* w : { &first, &second })
        EXPECT_TRUE(w->shownPlaying);
    EXPECT_TRUE(core.engine().play.PlayIt);
    // Resuming takes more than turning the flag back: the sound effects timer has to be armed
    // again at index 0.
    EXPECT_TRUE(CarbonTimer::theSoundEffectsTimer->isArmed(0));

    core.player().undo(volume);
    // Read from the table after the undo, because the test does not know in advance what level
    // mood 5 had. The windows and the engine's level in use are then both compared with this one
    // value.
    const int moodFiveLevel = storedInstrumentLevel(5);
    for (const Window* w : { &first, &second })
        EXPECT_EQ(w->shownInstrumentLevel, moodFiveLevel);
    EXPECT_EQ(core.engine().play.InstrumentVol, moodFiveLevel);

    // The undo starts mood 0 again and with it that mood's own level. It was never overwritten, so
    // the windows must show the level read at the beginning without a further volume command.
    core.moods().undo(mood);
    for (const Window* w : { &first, &second }) {
        EXPECT_EQ(w->shownMood, startMood);
        EXPECT_EQ(w->shownInstrumentLevel, startLevel);
    }
    EXPECT_EQ(Mood::Num, 0);
    EXPECT_TRUE(rig.reported.isEmpty());
}

TEST_F(CoreOnTheEngine, ChangesMadeBelowTheCoreAreAnnouncedToo)
{
    Window w(core);
    // A mood timer or the schedule changes the mood in the engine itself.
    core.engine().SetMood(3);
    EXPECT_EQ(w.shownMood, Mood::Name.at(3));
    core.engine().play.PlayIt = false;
    // The flag above is written directly, past the player; this engine call is what has to carry
    // the change to the window.
    core.engine().UpdatePlayIt();
    EXPECT_FALSE(w.shownPlaying);
    // A mood's start puts its own levels in force.
    Mood::Set(4, InstrumentsVolume) = 50;
    // The 50 was stored while mood 3 was still playing, so the window can be expected to show it
    // once mood 4 starts.
    core.engine().SetMood(4);
    EXPECT_EQ(w.shownInstrumentLevel, 50);
}

// The walk back from a command is one signal: the player announces its own
// change, and the engine's commands it calls announce nothing again.
TEST_F(CoreOnTheEngine, EachLevelCommandIsAnnouncedOnce)
{
    // Collects the slider numbers in order of arrival, so an extra, missing or misplaced signal
    // shows up in a single comparison at the end.
    std::vector<int> announced;
    QObject::connect(&core.player(), &PlayerState::levelChanged,
        [&announced](int slider) { announced.push_back(slider); });
    core.player().setLevel(0, 30);
    core.player().setLevel(3, 50);
    core.player().setMuted(2, true);
    core.player().stepLevel(1, 1);
    // The mute and its undo each announce slider 0, which gives the two zeros at the end of the
    // expected list. The undo must also bring back the 30 set by the first command.
    const VolumeChange mute = core.player().toggleOverallMute();
    core.player().undo(mute);
    EXPECT_EQ(announced, (std::vector<int> { 0, 3, 2, 1, 0, 0 }));
    EXPECT_EQ(core.engine().notePlayer().GetMasterVolume(), 30);
    EXPECT_TRUE(rig.reported.isEmpty());
}

// The overall level lives in the player alone: one change is one signal of
// the player, and the engine is handed the level that then reaches the
// render. A copy kept anywhere else that missed the change would leave the
// output playing.
TEST_F(CoreOnTheEngine, OneLevelChangeIsOneSignalAndReachesTheRender)
{
    // Follows a level from the command to the rendered sound in four steps: heard at 100, silent
    // at 0, heard at 80, silent when muted. The signals are counted along the way.
    PlayerState& player = core.player();
    player.setLevel(0, 100);
    rig.render(8);
    // Without sound at this point the silence checks further down would pass for the wrong reason,
    // so the test stops here if the mood cannot be heard.
    ASSERT_GT(rig.rms(6, 8), 1e-4) << "the mood sounds before the change";

    int signals = 0;
    QObject window;
    // One counter serves five signals of the player, so a level change that also announced some
    // other state would count as two and fail.
    const auto count = [&signals] { ++signals; };
    QObject::connect(&player, &PlayerState::levelChanged, &window, count);
    QObject::connect(&player, &PlayerState::playingChanged, &window, count);
    QObject::connect(&player, &PlayerState::moodTimerChanged, &window, count);
    QObject::connect(&player, &PlayerState::volumesChangeAllChanged, &window, count);
    QObject::connect(&player, &PlayerState::nextMoodChanged, &window, count);
    player.setLevel(0, 0);
    EXPECT_EQ(signals, 1);
    EXPECT_EQ(player.level(0), 0);
    EXPECT_EQ(keptPlayerValues().overallLevel, 0);
    rig.render(10);
    // Only 9 to 10 is measured although the change came after the render to 8, so sound still
    // dying away in between does not count. The later checks leave the same gap.
    EXPECT_LT(rig.rms(9, 10), 1e-6) << "level 0 is silent";

    player.setLevel(0, 80);
    rig.render(12);
    EXPECT_GT(rig.rms(11, 12), 1e-4) << "the level is heard again";
    player.setMuted(0, true);
    rig.render(14);
    EXPECT_LT(rig.rms(13, 14), 1e-6) << "the mute is silent";
    EXPECT_EQ(player.level(0), 80) << "and keeps the level";
    // Three signals since the counter was connected: the level of 0, the level of 80 and the mute.
    // The level of 100 came before the connections and is not counted.
    EXPECT_EQ(signals, 3);
}

// The start value is rounded to the nearest ten and the step then moves it by ten. So 44 becomes
// 40 and goes to 50 or 30, while 46 becomes 50 and goes to 60 or 40. A 45 rounds up, giving 60. At
// 100 and 0 a step outwards stays at the end.
TEST_F(CoreOnTheEngine, AVolumeStepMovesByTensAndSnapsToThem)
{
    const struct {
        int value, slider, steps, expected;
    } cases[] = {
        { 44, 0, +1, 50 },
        { 44, 0, -1, 30 },
        { 46, 0, +1, 60 },
        { 46, 0, -1, 40 },
        { 45, 0, +1, 60 },
        { 100, 0, +1, 100 },
        { 0, 0, -1, 0 },
        { 44, 1, +1, 50 },
        { 46, 2, -1, 40 },
    };
    PlayerState& player = core.player();
    for (const auto& c : cases) {
        player.setLevel(c.slider, c.value);
        player.stepLevel(c.slider, c.steps);
        // Both the engine's level in use and the player's getter are read, so the two cannot drift
        // apart unnoticed.
        EXPECT_EQ(core.engine().levels.LevelInUse(c.slider), c.expected)
            << c.value << " slider " << c.slider << " steps " << c.steps;
        EXPECT_EQ(player.level(c.slider), c.expected);
    }
    // These values are what the last row for each slider left behind: the step down from 0 for the
    // overall level, then 50 for slider 1 and 40 for slider 2.
    EXPECT_EQ(keptPlayerValues().overallLevel, 0);
    EXPECT_EQ(core.engine().notePlayer().GetMasterVolume(), 0) << "the overall volume is applied";
    EXPECT_EQ(Mood::Set(Mood::Num, InstrumentsVolume), 50);
    EXPECT_EQ(Mood::Set(Mood::Num, SoundfilesVolume), 40);
    EXPECT_TRUE(rig.reported.isEmpty());
}

// With the sliders changing every mood, a slider reaches every mood but a
// step only the playing one.
TEST_F(CoreOnTheEngine, ChangeAllSliderReachesEveryMoodButAStepOnlyThePlayingOne)
{
    PlayerState& player = core.player();
    player.setVolumesChangeAll(true);
    // Mood 3 is set far apart from the rest first. Finding 60 there afterwards shows that the
    // slider writes the same level into each row and does not shift the rows by a common amount.
    Mood::Set(3, InstrumentsVolume) = 150;
    player.setLevel(1, 60);
    for (int m = 0; m < Mood::Set.rows(); ++m)
        ASSERT_EQ(storedInstrumentLevel(m), 60) << m;

    player.stepLevel(1, 1);
    EXPECT_EQ(storedInstrumentLevel(Mood::Num), 70);
    // Looks at a mood that is not playing: mood 1, or mood 2 should mood 1 be the one that plays.
    // It must still hold the slider's 60 while the playing mood went to 70.
    EXPECT_EQ(storedInstrumentLevel(Mood::Num == 1 ? 2 : 1), 60);
    player.setVolumesChangeAll(false);
}

// While muted, the level in force is 0 and the kept value holds the level in a changed form: 37 is
// kept as 138, which is 37 plus 101. Muting twice must leave 138 and not add again, and an unmute
// with no mute before it changes nothing.
TEST_F(CoreOnTheEngine, TheOverallMuteKeepsTheLevelAndUnmuteGivesItBack)
{
    const struct {
        int set, save;
        std::vector<bool> calls;
        int expectedSet, expectedSave;
    } cases[] = {
        { 37, 37, { true }, 0, 138 },
        { 37, 37, { true, false }, 37, 37 },
        { 37, 37, { true, true }, 0, 138 },
        { 37, 37, { true, true, false }, 37, 37 },
        { 60, 60, { false }, 60, 60 },
        { 0, 138, { false }, 37, 37 }, // muted elsewhere, e.g. read from the preferences
        { 0, 138, { true, false }, 37, 37 },
    };
    for (const auto& c : cases) {
        // Both values are written directly and not by a command, so a case can begin in the muted
        // form, 0 and 138, without a mute having been made in this run.
        core.engine().play.MasterVolSet = c.set;
        keptPlayerValues().overallLevel = c.save;
        for (bool mute : c.calls)
            core.player().setMuted(0, mute);
        EXPECT_EQ(core.engine().play.MasterVolSet, c.expectedSet)
            << c.set << "/" << c.save << " after " << c.calls.size();
        EXPECT_EQ(keptPlayerValues().overallLevel, c.expectedSave)
            << c.set << "/" << c.save << " after " << c.calls.size();
        // The note player must have been handed the level in force, which is 0 during a mute, and
        // not the kept value.
        EXPECT_EQ(core.engine().notePlayer().GetMasterVolume(), c.expectedSet);
    }
}

// Plays the part of the volumes window with two local flags: the player asks for the window's
// state through two callables and answers a toggle with a show or a close signal. The outcome is
// read from what those signals did to the flags.
TEST_F(CoreOnTheEngine, TheVolumesWindowToggleClosesOrShows)
{
    const struct {
        bool menuToggle, visible, minimised, shownAfter;
    } cases[] = {
        { true, true, false, false }, // the menu closes a visible window
        { true, true, true, true }, // and brings a minimised one forward
        { true, false, false, true },
        { false, true, true, false }, // the window's button closes it even minimised
        { false, false, false, true },
    };
    PlayerState& player = core.player();
    keptPlayerValues().volumesWindowLeft = 12;
    keptPlayerValues().volumesWindowTop = 34;
    for (const auto& c : cases) {
        bool visible = c.visible;
        bool minimised = c.minimised;
        std::vector<int> shownAt;
        // Made anew for each case, because the handlers below refer to variables of this pass
        // through the loop; when this object goes, its connections go with it.
        QObject window;
        // Showing also ends the minimised state, as a real window coming forward would. The third
        // row depends on this: the window is visible but minimised before the toggle and must
        // count as shown afterwards.
        QObject::connect(&player, &PlayerState::showVolumesWindow, &window, [&](int left, int top) {
            shownAt = { left, top };
            visible = true;
            minimised = false;
        });
        QObject::connect(&player, &PlayerState::closeVolumesWindow, &window, [&] { visible = false; });
        player.volumesWindowVisible = [&visible] { return visible; };
        player.volumesWindowMinimised = [&minimised] { return minimised; };
        player.toggleVolumesWindow(c.menuToggle);
        EXPECT_EQ(visible, c.shownAfter) << c.menuToggle << c.visible << c.minimised;
        EXPECT_EQ(player.volumesWindowShown(), c.shownAfter);
        // The position is compared only where a show was asked for. The kept left and top, 12 and
        // 34, have to arrive with the signal.
        if (c.shownAfter) {
            EXPECT_EQ(shownAt, (std::vector<int> { 12, 34 }));
        }
    }
    // The callables still refer to flags that ended with the loop's last pass, while the player
    // lives on until the fixture ends. Emptying them keeps the player from calling into variables
    // that are gone.
    player.volumesWindowVisible = {};
    player.volumesWindowMinimised = {};
}

// The mood timer's sheet is asked for, then what it set is applied.
TEST_F(CoreOnTheEngine, SettingUpTheMoodTimerAsksForItsSheetThenApplies)
{
    int sheets = 0;
    std::vector<bool> timerShown;
    QObject context;
    QObject::connect(
        &core.player(), &PlayerState::moodTimerSheetRequested, &context, [this, &sheets](QObject*) {
            ++sheets;
            // Runs inside the signal, before setupMoodTimer goes on, so the command has to read
            // the timer's state after asking for the sheet. A value read beforehand would announce
            // the timer as it was before the sheet.
            core.engine().moodTimer.MoodTimerOn = true; // what the sheet set
        });
    QObject::connect(&core.player(), &PlayerState::moodTimerChanged, &context,
        [&timerShown](bool on, bool) { timerShown.push_back(on); });
    core.player().setupMoodTimer(nullptr);
    EXPECT_EQ(sheets, 1);
    // Has to stop the test when nothing was announced, since reading the last element of an empty
    // vector is undefined. Only the last announcement is judged, so earlier ones in the same
    // command are allowed.
    ASSERT_FALSE(timerShown.empty());
    EXPECT_TRUE(timerShown.back());
    // The timer's total is taken from the play time stored in the playing mood's row.
    EXPECT_EQ(core.player().moodTimerTotal(), static_cast<int>(Mood::Set(Mood::Num, PlayTime)));
    core.player().setMoodTimerOn(false);
    EXPECT_FALSE(timerShown.back());
}

// For each case the test sets known levels, records the state, gives one command, checks that it
// took effect, and undoes it. The recorded state is then compared again, including the moods that
// were not playing.
TEST_F(CoreOnTheEngine, UndoRestoresTheLevelsAndMutesAVolumeCommandOverwrote)
{
    struct Case {
        const char* what;
        int slider;
        bool changeAll;
        bool startMuted;
        bool mute; // the command: mute, else a level of 80
    };
    const Case cases[] = {
        { "overall level", 0, false, false, false },
        { "overall mute", 0, false, false, true },
        { "a level that ends a mute", 0, false, true, false },
        { "instruments level", 1, false, false, false },
        { "instruments level, all moods", 1, true, false, false },
        { "soundfiles mute, all moods", 2, true, false, true },
        { "soundfiles level that ends a mute", 2, false, true, false },
        { "tempo, all moods", 3, true, false, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        core.player().setVolumesChangeAll(c.changeAll);
        // Every mood a different level, so a restore of the wrong one shows.
        const int column = c.slider == 1 ? InstrumentsVolume : c.slider == 2 ? SoundfilesVolume : Tempo;
        // Sliders 1 and 2 get 20, 21, 22 and so on by mood, while the tempo runs through 3.5, 4.5,
        // 5.5 and 6.5 and then repeats. For slider 0 the column filled here plays no part in the
        // checks, which look at the kept overall level instead.
        for (int m = 0; m < Mood::Set.rows(); ++m)
            Mood::Set(m, column) = c.slider == 3 ? 3.5 + m % 4 : 20 + m;
        keptPlayerValues().overallLevel = 45;
        // The lines above wrote the table and the kept level directly, so the levels are reported
        // afresh before any command or getter relies on them.
        core.engine().levels.ReportLevels();
        if (c.startMuted)
            core.player().setMuted(c.slider, true);
        // Recorded after the optional mute, so for a case that starts muted this is the kept value
        // in its muted form and not 45. The undo has to return to that form, not to a plain level.
        const int masterBefore = keptPlayerValues().overallLevel;
        std::vector<double> before;
        for (int m = 0; m < Mood::Set.rows(); ++m)
            before.push_back(Mood::Set(m, column));
        const int shownBefore = core.player().level(c.slider);

        const VolumeChange change
            = c.mute ? core.player().setMuted(c.slider, true) : core.player().setLevel(c.slider, 80);
        // Exactly one of the two must hold: the command was a mute, or the level now reads 80. The
        // prepared levels make this telling, since the playing mood 0 starts at 20 and the overall
        // level at 45.
        EXPECT_NE(c.mute, core.player().level(c.slider) == 80);
        EXPECT_EQ(core.player().muted(c.slider), c.mute);
        core.player().undo(change);

        EXPECT_EQ(core.player().level(c.slider), shownBefore);
        // Undoing a level that ended a mute has to bring the mute back as well, not just the
        // number.
        EXPECT_EQ(core.player().muted(c.slider), c.startMuted);
        if (c.slider == 0) {
            EXPECT_EQ(keptPlayerValues().overallLevel, masterBefore);
            EXPECT_EQ(core.engine().play.MasterVolSet, c.startMuted ? 0 : masterBefore);
        } else {
            // Every row is compared whether or not the command was for all moods. With it on, each
            // mood must get its own old level back; with it off, the rows that were not playing
            // must have stayed untouched.
            for (int m = 0; m < Mood::Set.rows(); ++m)
                EXPECT_EQ(Mood::Set(m, column), before[static_cast<size_t>(m)]) << "mood " << m;
        }
        if (c.slider == 1) {
            EXPECT_EQ(core.engine().play.InstrumentVol, c.startMuted ? 0 : shownBefore);
        }
        // Takes off the mute a case started with, so it is not carried into the next case.
        if (c.startMuted)
            core.player().setMuted(c.slider, false);
    }
    EXPECT_TRUE(rig.reported.isEmpty());
}

// A refused command returns a change marked with -1, and handing such an empty change to undo must
// do nothing. Moods run from 0 to NumMoods - 1, so both values just outside are tried. Slider 4 is
// refused for a level, and slider 3 takes a level but no mute.
TEST_F(CoreOnTheEngine, CommandsThatChangeNothingGiveNothingToUndo)
{
    EXPECT_EQ(core.moods().setCurrentMood(-1).before, -1);
    EXPECT_EQ(core.moods().setCurrentMood(Mood::NumMoods).before, -1);
    EXPECT_EQ(core.player().setLevel(4, 10).slider, -1);
    EXPECT_EQ(core.player().setMuted(3, true).slider, -1);
    core.moods().undo({});
    // The type is written out because the player has an undo for volume changes and another for
    // play changes, and bare braces would not say which is meant.
    core.player().undo(VolumeChange {});
    EXPECT_EQ(Mood::Num, 0);
}

TEST_F(CoreOnTheEngine, ANewMoodIsAnnouncedAtTheEndOfTheTable)
{
    std::vector<int> added;
    QObject::connect(&core.moods(), &MoodStore::moodAdded, [&added](int mood) { added.push_back(mood); });
    // Moods are numbered from 0, so the count before the command is also the number the new mood
    // will get.
    const int before = Mood::NumMoods;
    EXPECT_TRUE(core.moods().newMood());
    EXPECT_EQ(added, std::vector<int> { before });
    EXPECT_EQ(core.moods().name(before), QStringLiteral("New Mood"));
}

// Clone a Mood copies the mood of the highlighted row, which the moods list
// reports to the store, not the playing one; the list is then asked to
// highlight the copy.
TEST_F(CoreOnTheEngine, ANewMoodCopiesTheHighlightedMood)
{
    MoodStore& moods = core.moods();
    moods.showTheme(0);
    // Falls back to -1 when the theme has fewer than three moods, which the next line turns into a
    // clear failure instead of a copy of some unintended row.
    const int source = moods.themeMoods(0).value(2, -1);
    ASSERT_GE(source, 0);
    // If the highlighted mood were also the playing one, a copy of the wrong mood would go
    // unnoticed.
    ASSERT_NE(source, moods.currentMood());
    moods.setHighlightedRow(2);
    std::vector<int> highlighted;
    QObject::connect(&moods, &MoodStore::moodHighlightRequested, [&highlighted](int mood) { highlighted.push_back(mood); });
    const int before = Mood::NumMoods;
    EXPECT_EQ(moods.newMoodSource(), source);
    moods.newMood();
    // Stops here if no row was added, because the loop below reads the table at the new row.
    ASSERT_EQ(Mood::NumMoods, before + 1);
    for (int c = 0; c < kMoodColumns; ++c)
        EXPECT_EQ(Mood::Set(before, c), Mood::Set(source, c)) << "column " << c;
    EXPECT_EQ(highlighted, std::vector<int> { before });
    // The store only asks for the copy to be highlighted. Its own highlighted row stays at 2, as
    // no list is connected here to report a new one.
    EXPECT_EQ(moods.highlightedRow(), 2);
}

// A change of the schedule is one signal: what comes next is read anew by
// the schedule's listeners, not announced a second time.
TEST(CoreHooks, AScheduleChangeIsOneSignal)
{
    GlimWaverCore core;
    int schedule = 0;
    int next = 0;
    QObject::connect(&core.timedPlay(), &TimedPlay::scheduleChanged, [&schedule] { ++schedule; });
    QObject::connect(&core.player(), &PlayerState::nextMoodChanged, [&next] { ++next; });
    // The two signals are counted apart: the schedule must be heard once, and the player's signal
    // for the next mood not at all.
    core.schedule().setTimerOn(false, false);
    EXPECT_EQ(schedule, 1);
    EXPECT_EQ(next, 0);
}

// Every change of the schedule is announced once, by the schedule's owner,
// whoever made it: the mood file's rows, the schedule's window and switch, a
// row that fires on the schedule's tick (and still changes the mood), an
// emptied table.
TEST_F(CoreOnTheEngine, EveryScheduleChangeIsAnnouncedOnceByItsOwner)
{
    // The schedule's table is static, so rows left by another test could be due here and spoil the
    // counts.
    ScheduleTable::resetModuleState();
    const QDateTime start(QDate(2026, 3, 2), QTime(9, 0));
    QDateTime now = start;
    // The clock reads the local variable by reference, so assigning to it later moves the
    // program's time at once, with no waiting.
    Clock::setSource([&now] { return now; });
    core.engine().play.fadeDnMoodOK = false; // the row's mood plays at its firing
    int announced = 0;
    QObject::connect(&core.timedPlay(), &TimedPlay::scheduleChanged, [&announced] { ++announced; });
    const struct {
        const char* what;
        std::function<void()> change;
    } changes[] = {
        { "rows read from a mood file",
            [&] {
                // The table must have its one row before the cells are filled. The row names mood
                // 3, and its time is written as text, 60 seconds after the start.
                ScheduleTable::schedule.redim(1, ScheduleTable::kScheduleColumns);
                ScheduleTable::schedule(0, 0) = QStringLiteral("3");
                ScheduleTable::schedule(0, 1) = TextFileValues::NumberText(TextFileValues::TotalSeconds(start) + 60);
                ScheduleTable::schedule(0, 2) = QStringLiteral("0");
                ScheduleTable::schedule(0, 3) = QStringLiteral("0");
                ScheduleTable::timerOn = true;
                // The cells and the switch above are plain assignments; this hook is what reports
                // them, and it has to come after all of them.
                StateHooks::installed().scheduleRowsRead();
            } },
        { "the window opens", [&] { core.schedule().setWindowOpen(true); } },
        { "the window closes", [&] { core.schedule().setWindowOpen(false); } },
        { "switched off", [&] { core.schedule().setTimerOn(false, true); } },
        { "switched on", [&] { core.schedule().setTimerOn(true, true); } },
        { "a row fires on the schedule's tick",
            [&] {
                // One second past the row's time, so the row is due when the tick is run by hand
                // on the next line.
                now = start.addSecs(61);
                CarbonTimer::runTick(CarbonTimer::Tick::TimeOfDay);
            } },
        { "emptied", [] { ScheduleTable::initSchedule(); } },
    };
    // The changes build on each other and must keep their order: the row read first is the one
    // that switching on makes pending and the tick then fires. The counter starts at 0 for each
    // change, so two signals for one change cannot hide behind a silent one.
    for (const auto& c : changes) {
        announced = 0;
        c.change();
        EXPECT_EQ(announced, 1) << c.what;
        // The pending start can be checked only here, after the switch is on and before the tick
        // uses up the row.
        if (std::string(c.what) == "switched on") {
            ASSERT_TRUE(core.timedPlay().nextScheduledStart().has_value());
        }
    }
    EXPECT_EQ(core.moods().currentMood(), 3) << "the row's mood plays";
    EXPECT_FALSE(core.timedPlay().nextScheduledStart()) << "its one row spent";
    // The clock's source refers to a variable of this test, so it has to be taken away before the
    // test returns.
    Clock::setSource({});
    ScheduleTable::resetModuleState();
    TimeOfDay::resetTimingState();
}

TEST(CoreHooks, EveryListenerHearsAnEngineEvent)
{
    GlimWaverCore core;
    int toggles = 0;
    // Two separate receivers on the same signal must both be reached by a single engine event,
    // which gives a count of 2.
    QObject first;
    QObject second;
    QObject::connect(&core.player(), &PlayerState::recordingFollowsPlay, &first, [&toggles] { ++toggles; });
    QObject::connect(&core.player(), &PlayerState::recordingFollowsPlay, &second, [&toggles] { ++toggles; });
    // The event is raised through the host the engine finds installed, so this also covers the way
    // from that host to the player's signal.
    MoodSound::host().recordingFollowsPlay();
    EXPECT_EQ(toggles, 2);

    QStringList labels;
    QObject::connect(
        &core.stateEvents(), &StateEvents::statusTextChanged, [&labels](const QString& t) { labels << t; });
    StateHooks::installed().statusTextChanged(QStringLiteral("Saved"));
    EXPECT_EQ(labels, QStringList { QStringLiteral("Saved") });
}

// The core's objects work on the engine the core owns, even while another
// engine lives beside it (a test's, say): each command lands in the core's.
TEST(CoreEngine, TheCoresCommandsChangeItsOwnEngineOnly)
{
    GlimWaverCore core;
    // Built after the core, so a command that went to the engine made last, and not to the core's
    // own, would show up here.
    const MoodEngine other;
    core.soundSettings().setFadeUpTime(7);
    // The fade's time and its switch move together: 7 seconds turns the fade up on, and 0 turns
    // the fade down off.
    core.soundSettings().setFadeDownTime(0);
    core.soundSettings().setSoundfileMaxSize(4096);
    // The order 5 lies outside the accepted range and is stored as 0.
    core.player().setMoodTimerSettings(true, 5, false);
    const MoodEngine& engine = core.engine();
    EXPECT_EQ(engine.play.fadeUpMoodVolTime, 7);
    EXPECT_TRUE(engine.play.fadeUpMoodOK);
    EXPECT_FALSE(engine.play.fadeDnMoodOK);
    EXPECT_EQ(engine.soundfiles.SoundfileMaxSize, 4096);
    EXPECT_TRUE(engine.moodTimer.MoodTimerOn);
    EXPECT_EQ(engine.moodTimer.MoodChangeMode, 0) << "an order outside 0..2 counts as shuffled";
    EXPECT_TRUE(core.player().moodTimerOn());
    EXPECT_EQ(core.soundSettings().fadeUpTime(), 7);
    // A newly made engine supplies the untouched values, so the comparison does not need them
    // spelled out field by field.
    const MoodEngine firstRun;
    EXPECT_EQ(other.play, firstRun.play);
    EXPECT_EQ(other.moodTimer, firstRun.moodTimer);
    EXPECT_EQ(other.soundfiles.SoundfileMaxSize, 0);
}

TEST(CoreHooks, TheCoreInstallsItsHooksWhileItLives)
{
    {
        // The inner block ends the core's life before the last checks, which is what makes its
        // destructor remove the hooks.
        GlimWaverCore core;
        EXPECT_EQ(&MoodSound::host(), &core.engineHost());
        EXPECT_EQ(&StateHooks::installed(), &core.stateHooks());
        core.engineStarted();
        // Checked after engineStarted, unlike the other two hooks, which must be in place as soon
        // as the core is built.
        EXPECT_EQ(&Mood::libraryHooks(), &core.libraryHooks());
    }
    // The core is gone, so there is no object left to compare addresses with. The cast asks
    // instead whether the hooks now installed are still of the core's type; null means that others
    // have taken their place.
    EXPECT_EQ(dynamic_cast<CoreEngineHost*>(&MoodSound::host()), nullptr);
    EXPECT_EQ(dynamic_cast<CoreStateHooks*>(&StateHooks::installed()), nullptr);
    EXPECT_EQ(dynamic_cast<CoreLibraryHooks*>(&Mood::libraryHooks()), nullptr);
}

// The themes as the main window reads them, and showing another theme: the
// playing mood's row follows, themes outside the table change nothing.
TEST_F(CoreOnTheEngine, ShowingAThemeMovesThePlayingRowAndNothingElse)
{
    MoodStore& moods = core.moods();
    ASSERT_GT(moods.themeCount(), 1);
    // Theme 0 holds as many entries as there are moods.
    EXPECT_EQ(moods.themeMoods(0).size(), Mood::NumMoods);
    // The two values just outside the range, one below the first theme and one past the last, must
    // give an empty name and an empty list.
    for (const int outside : { -1, moods.themeCount() }) {
        EXPECT_TRUE(moods.themeName(outside).isEmpty());
        EXPECT_TRUE(moods.themeMoods(outside).isEmpty());
    }
    std::vector<int> shown;
    QObject::connect(&moods, &MoodStore::shownThemeChanged, [&shown](int theme) { shown.push_back(theme); });
    moods.showTheme(moods.themeCount());
    moods.showTheme(-1);
    EXPECT_TRUE(shown.empty());
    EXPECT_EQ(moods.currentTheme(), 0);

    const QList<int> theme1 = moods.themeMoods(1);
    ASSERT_FALSE(theme1.isEmpty());
    // The mood is chosen while theme 0 is still shown, so the row checked below can only be right
    // if showing theme 1 works out the row anew for the list now on screen.
    moods.setCurrentMood(theme1.last());
    moods.showTheme(1);
    EXPECT_EQ(shown, std::vector<int> { 1 });
    EXPECT_EQ(moods.currentRow(), theme1.size() - 1);
    EXPECT_EQ(Mood::Num, theme1.last()); // the play is not touched
    // Forward from the last row wraps to the first.
    moods.stepMood(+1);
    // The step follows the shown theme's list and not the mood numbers: from the last entry of
    // theme 1 it goes to that theme's first.
    EXPECT_EQ(Mood::Num, theme1.first());
    EXPECT_EQ(moods.currentRow(), 0);
}

// The preferences' fade-down time is also how early a scheduled mood change
// starts, so that its fade ends on the row's time; it follows every change,
// also to 0 (fade off: the change comes on the second).
TEST(CoreTimedPlay, TheSchedulesEarlyStartFollowsTheFadeDownTime)
{
    GlimWaverCore core;
    // Remembered and put back at the end, followed by a reset of the timing state, since the timer
    // checked in the loop is static and outlives this core.
    const int kept = core.soundSettings().fadeDownTime();
    // Goes to 0 and up again, so an early start that stayed at its old value once the fade was
    // turned off would be caught, as would one that stayed at 0.
    for (int seconds : { 20, 0, 30 }) {
        core.soundSettings().setFadeDownTime(seconds);
        EXPECT_EQ(TimeOfDay::myTimeOfDayTimer.earlyStartInterval, seconds);
    }
    core.soundSettings().setFadeDownTime(kept);
    TimeOfDay::resetTimingState();
}

// The sleep and wake fade time: limited to 0..120 seconds, both events start
// that much early whatever the value was, and only a real change is announced.
TEST(CoreTimedPlay, TheSleepFadeTimeIsLimitedAimsBothEventsAndIsAnnounced)
{
    GlimWaverCore core;
    KeptSettings::resetModuleState();
    TimedPlay& timed = core.timedPlay();
    std::vector<int> announced;
    QObject::connect(
        &timed, &TimedPlay::sleepFadeTimeChanged, [&announced](int s) { announced.push_back(s); });
    struct Case {
        int asked;
        int kept;
        bool heard;
    };
    // Each row starts from the value the row before it left. So the second 45 is no change, 500 is
    // cut to 120, -3 is raised to 0, and the final 0 again changes nothing.
    const Case cases[]
        = { { 45, 45, true }, { 45, 45, false }, { 500, 120, true }, { -3, 0, true }, { 0, 0, false } };
    for (const Case& c : cases) {
        announced.clear();
        // Puts a wrong value into both timers before each command. A repeated 45 must still set
        // them to 45 although nothing is announced, so the command may not return early on an
        // unchanged value without aiming the events.
        sleepWake::mySleepTimer.earlyStartInterval = 7;
        sleepWake::myWakeTimer.earlyStartInterval = 7;
        timed.setSleepFadeTime(c.asked);
        EXPECT_EQ(timed.sleepFadeTime(), c.kept) << c.asked;
        EXPECT_EQ(SleepWakeSettings::TotalFadeTime, c.kept) << c.asked;
        EXPECT_EQ(sleepWake::mySleepTimer.earlyStartInterval, c.kept) << c.asked;
        EXPECT_EQ(sleepWake::myWakeTimer.earlyStartInterval, c.kept) << c.asked;
        EXPECT_EQ(announced, c.heard ? std::vector<int> { c.kept } : std::vector<int> {}) << c.asked;
    }
    KeptSettings::resetModuleState();
}

// Switching one event on or off: while linked the other one follows, an
// event switched on starts afresh (its time from the clock) and only a real
// change is announced.
TEST(CoreTimedPlay, TheEventsSwitchTogetherWhileLinkedAndAChangeIsAnnounced)
{
    GlimWaverCore core;
    TimedPlay& timed = core.timedPlay();
    int announced = 0;
    QObject::connect(&timed, &TimedPlay::sleepWakeEventsChanged, [&announced] { ++announced; });
    struct Case {
        bool linked;
        bool sleepWas;
        bool wakeWas;
        bool wake; // the wake event's switch, else the sleep event's
        bool on;
        bool sleepIs;
        bool wakeIs;
        bool heard;
    };
    // The first three rows are linked: sleep switched on brings wake along, wake switched off
    // takes sleep with it, and switching on what is already on is silent. The last three are
    // unlinked, and there the other event keeps its state.
    const Case cases[] = {
        { true, false, false, false, true, true, true, true },
        { true, true, true, true, false, false, false, true },
        { true, true, true, false, true, true, true, false },
        { false, false, false, false, true, true, false, true },
        { false, false, true, true, true, false, true, false },
        { false, true, true, true, false, true, false, true },
    };
    for (const Case& c : cases) {
        KeptSettings::resetModuleState();
        sleepWake::linkSleepWake = c.linked;
        sleepWake::mySleepTimer.On = c.sleepWas;
        sleepWake::myWakeTimer.On = c.wakeWas;
        // Zeroed after the direct writes above, so only the command below can add to the count.
        announced = 0;
        if (c.wake)
            timed.setWakeOn(c.on);
        else
            timed.setSleepOn(c.on);
        // The loop variable is a reference into the array, so the distance between the addresses
        // is the row's number. With a copy in the loop this subtraction would have no meaning.
        const int row = int(&c - cases);
        EXPECT_EQ(timed.sleepEvent().On, c.sleepIs) << row;
        EXPECT_EQ(timed.wakeEvent().On, c.wakeIs) << row;
        // A linked switch changes two events but still counts as one announcement.
        EXPECT_EQ(announced, c.heard ? 1 : 0) << row;
    }
    KeptSettings::resetModuleState();
}

// Linking brings the wake event to the sleep event's state; the link and
// that change are each announced once, unlinking changes no event.
TEST(CoreTimedPlay, LinkingBringsTheWakeEventToTheSleepEventsState)
{
    GlimWaverCore core;
    KeptSettings::resetModuleState();
    TimedPlay& timed = core.timedPlay();
    int links = 0;
    int events = 0;
    QObject::connect(&timed, &TimedPlay::sleepWakeLinkedChanged, [&links](bool) { ++links; });
    QObject::connect(&timed, &TimedPlay::sleepWakeEventsChanged, [&events] { ++events; });
    // The two events start apart, with sleep on and wake off after the reset, so linking has a
    // real difference to settle.
    sleepWake::linkSleepWake = false;
    sleepWake::mySleepTimer.On = true;
    timed.setSleepWakeLinked(true);
    EXPECT_TRUE(timed.sleepWakeLinked());
    EXPECT_TRUE(timed.wakeEvent().On);
    EXPECT_EQ(links, 1);
    EXPECT_EQ(events, 1);
    // Linking what is already linked must stay silent.
    timed.setSleepWakeLinked(true);
    EXPECT_EQ(links, 1);
    timed.setSleepWakeLinked(false);
    EXPECT_FALSE(timed.sleepWakeLinked());
    EXPECT_TRUE(timed.wakeEvent().On);
    EXPECT_EQ(links, 2);
    // Still 1: unlinking announced the link but left both events on, so there was no event change
    // to report.
    EXPECT_EQ(events, 1);
    KeptSettings::resetModuleState();
}

// An event's time and its time left go in together; the time left is
// limited to 0..31 days, an invalid time changes nothing, and only a real
// change is announced. Neither event is switched on or off by it.
TEST(CoreTimedPlay, AnEventsTimeIsLimitedKeptAndAnnouncedOnlyWhenItChanges)
{
    GlimWaverCore core;
    KeptSettings::resetModuleState();
    TimedPlay& timed = core.timedPlay();
    int announced = 0;
    QObject::connect(&timed, &TimedPlay::sleepWakeTimesChanged, [&announced] { ++announced; });
    const QDateTime nine(QDate(2026, 6, 10), QTime(21, 0));
    const QDateTime seven(QDate(2026, 6, 11), QTime(7, 0));
    struct Case {
        bool wake;
        QDateTime at;
        double left;
        QDateTime keptAt;
        double keptLeft;
        bool heard;
    };
    // The rows for one event build on each other. The same time with 60 seconds left is a change;
    // 99e6 seconds is far over 31 days, or 2,678,400 seconds, and is cut to the limit; -5 becomes
    // 0. The invalid time and the value that is not a number then leave 21:00 and 0 as they were.
    const Case cases[] = {
        { false, nine, 3600, nine, 3600, true },
        { false, nine, 3600, nine, 3600, false },
        { false, nine, 60, nine, 60, true },
        { false, nine, 99e6, nine, TimedPlay::kMaxEventSeconds, true },
        { false, nine, -5, nine, 0, true },
        { false, QDateTime(), 10, nine, 0, false },
        { false, nine, std::nan(""), nine, 0, false },
        { true, seven, 7200, seven, 7200, true },
        { true, seven, 7200, seven, 7200, false },
    };
    for (const Case& c : cases) {
        const int row = int(&c - cases);
        announced = 0;
        if (c.wake)
            timed.setWakeTime(c.at, c.left);
        else
            timed.setSleepTime(c.at, c.left);
        const EventTimer& event = c.wake ? timed.wakeEvent() : timed.sleepEvent();
        EXPECT_EQ(event.EventTime, c.keptAt) << row;
        EXPECT_EQ(event.TimeLeft, c.keptLeft) << row;
        // The kept settings must show the same time as the event the core hands out.
        EXPECT_EQ(
            (c.wake ? SleepWakeSettings::myWakeTimer : SleepWakeSettings::mySleepTimer).EventTime, c.keptAt)
            << row;
        EXPECT_FALSE(event.On) << row;
        EXPECT_EQ(announced, c.heard ? 1 : 0) << row;
    }
    EXPECT_EQ(timed.sleepEvent().EventTime, nine) << "the wake event's time leaves the sleep event alone";
    KeptSettings::resetModuleState();
}

// One repeat interval serves both events: limited to 0..31 days, 0 makes
// them fire once, and only a real change is announced. The default repeat
// interval of new schedule rows is limited and announced the same way.
TEST(CoreTimedPlay, TheRepeatIntervalsAreLimitedAndAnnouncedOnlyWhenTheyChange)
{
    GlimWaverCore core;
    KeptSettings::resetModuleState();
    TimedPlay& timed = core.timedPlay();
    int events = 0;
    std::vector<double> defaults;
    QObject::connect(&timed, &TimedPlay::sleepWakeTimesChanged, [&events] { ++events; });
    QObject::connect(
        &timed, &TimedPlay::defaultRepeatTimeChanged, [&defaults](double s) { defaults.push_back(s); });
    struct Case {
        double asked;
        double kept;
        bool heard;
    };
    // Both commands in the loop get the same number, so one table serves the two. Rows continue
    // from the row before: 4e7 seconds is about 463 days and is cut to the limit, -1 then falls
    // from there to 0, and the last value is refused, leaving 0.
    const Case cases[] = { { 86400, 86400, true }, { 86400, 86400, false }, { 0, 0, true },
        { 4e7, TimedPlay::kMaxEventSeconds, true }, { -1, 0, true }, { std::nan(""), 0, false } };
    for (const Case& c : cases) {
        const int row = int(&c - cases);
        events = 0;
        defaults.clear();
        timed.setSleepWakeRepeat(c.asked);
        timed.setDefaultRepeatTime(c.asked);
        for (const EventTimer* event : { &timed.sleepEvent(), &timed.wakeEvent() }) {
            EXPECT_EQ(event->EventInterval, c.kept) << row;
            // Whether an event repeats follows from the interval alone: on above 0, off at 0.
            EXPECT_EQ(event->RecurringEvent, c.kept > 0) << row;
        }
        EXPECT_EQ(timed.defaultRepeatTime(), c.kept) << row;
        EXPECT_EQ(ScheduleSettings::defaultRepeatTime, c.kept) << row;
        EXPECT_EQ(events, c.heard ? 1 : 0) << row;
        EXPECT_EQ(defaults, c.heard ? std::vector<double> { c.kept } : std::vector<double> {}) << row;
    }
    KeptSettings::resetModuleState();
}

// The schedule's event takes its time and repeat interval from the core's
// commands only within limits, an invalid time not at all; only a real
// change is announced, and neither command switches the schedule.
TEST(CoreTimedPlay, TheSchedulesEventIsLimitedKeptAndAnnouncedOnlyWhenItChanges)
{
    GlimWaverCore core;
    TimeOfDay::resetTimingState();
    TimedPlay& timed = core.timedPlay();
    // Brings the repeat interval to a known 0 before the counter is connected, so this command is
    // not counted and the first rows can expect 0.
    timed.setScheduleRepeat(0);
    int announced = 0;
    QObject::connect(&timed, &TimedPlay::scheduleEventChanged, [&announced] { ++announced; });
    const QDateTime noon(QDate(2026, 6, 10), QTime(12, 0));
    const QDateTime later = noon.addDays(2);
    struct Case {
        QDateTime at; // an invalid time asks for the repeat interval instead
        double seconds;
        QDateTime keptAt;
        double keptLeft;
        double keptRepeat;
        bool heard;
    };
    const double most = TimedPlay::kMaxEventSeconds;
    // The first five rows set the time and the last five the repeat interval, each continuing from
    // the row before. In the fifth the day is valid but the time left is not a number, so the
    // whole command is refused and the 0 from the row above stays.
    const Case cases[] = {
        { noon, 3600, noon, 3600, 0, true },
        { noon, 3600, noon, 3600, 0, false },
        { later, 99e6, later, most, 0, true },
        { later, -5, later, 0, 0, true },
        { later, std::nan(""), later, 0, 0, false },
        { QDateTime(), 86400, later, 0, 86400, true },
        { QDateTime(), 86400, later, 0, 86400, false },
        { QDateTime(), 4e7, later, 0, most, true },
        { QDateTime(), -1, later, 0, 0, true },
        { QDateTime(), std::nan(""), later, 0, 0, false },
    };
    for (const Case& c : cases) {
        const int row = int(&c - cases);
        announced = 0;
        // An invalid time serves as the mark for a repeat row, so the loop cannot try an invalid
        // time on setScheduleTime itself; that is done once after the loop.
        if (c.at.isValid())
            timed.setScheduleTime(c.at, c.seconds);
        else
            timed.setScheduleRepeat(c.seconds);
        const EventTimer& event = timed.scheduleEvent();
        // Compares addresses, not contents: the core has to hand out the schedule's own timer and
        // not a copy that could fall behind it.
        EXPECT_EQ(&event, &TimeOfDay::myTimeOfDayTimer) << row;
        EXPECT_EQ(event.EventTime, c.keptAt) << row;
        EXPECT_EQ(event.TimeLeft, c.keptLeft) << row;
        EXPECT_EQ(event.EventInterval, c.keptRepeat) << row;
        EXPECT_EQ(event.RecurringEvent, c.keptRepeat > 0) << row;
        EXPECT_FALSE(event.On) << row;
        EXPECT_EQ(announced, c.heard ? 1 : 0) << row;
    }
    // An invalid time leaves the event where it was.
    timed.setScheduleTime(QDateTime(), 60);
    EXPECT_EQ(timed.scheduleEvent().EventTime, later);
    // The last row of the loop was silent and left the counter at 0, so this covers the refused
    // call just above.
    EXPECT_EQ(announced, 0);
    TimeOfDay::resetTimingState();
}

// The display modes are 0 or 1 whatever the sheet asks.
TEST(CoreTimedPlay, TheSheetsDisplayModesAreLimited)
{
    GlimWaverCore core;
    TimedPlay& timed = core.timedPlay();
    // The second set of values shows both limits at once: -4 is raised to 0 and 9 is cut to 1.
    for (auto [sleepAsked, wakeAsked, sleepKept, wakeKept] :
        { std::array { 1, 0, 1, 0 }, std::array { -4, 9, 0, 1 } }) {
        timed.setTimeDisplayModes(sleepAsked, wakeAsked);
        EXPECT_EQ(timed.sleepTimeDisplayMode(), sleepKept);
        EXPECT_EQ(timed.wakeTimeDisplayMode(), wakeKept);
    }
    KeptSettings::resetModuleState();
}

// The core's on/off values: each keeps what it is given where the
// preferences file keeps it, and only a real change is announced.
TEST(CoreOptions, EverySwitchKeepsItsValueAndAnnouncesOnlyAChange)
{
    GlimWaverCore core;
    // Describes one switch by four callables: the core's getter, the place where the preferences
    // keep the value, the setter, and a function that connects a listener and returns the
    // connection. With these a single loop can test switches that belong to three different
    // objects.
    struct Case {
        const char* name;
        std::function<bool()> get;
        std::function<bool()> kept;
        std::function<void(bool)> set;
        std::function<QMetaObject::Connection(std::function<void(bool)>)> follow;
    };
    ProgramOptions& o = core.options();
    TimedPlay& t = core.timedPlay();
    SoundSettings& s = core.soundSettings();
    const Case cases[] = {
        { "update check", [&o] { return o.checkForNewVersion(); },
            [] { return UpdateCheckSettings::checkForNewVersion; },
            [&o](bool on) { o.setCheckForNewVersion(on); },
            [&o](auto f) { return QObject::connect(&o, &ProgramOptions::checkForNewVersionChanged, f); } },
        { "skip found version", [&o] { return o.skipVersionCheck(); },
            [] { return UpdateCheckSettings::SkipVersionCheck; },
            [&o](bool on) { o.setSkipVersionCheck(on); },
            [&o](auto f) { return QObject::connect(&o, &ProgramOptions::skipVersionCheckChanged, f); } },
        { "zoom", [&o] { return o.zoomToFullScreen(); },
            [] { return WindowZoomSettings::GWwindowZoomNormal; },
            [&o](bool on) { o.setZoomToFullScreen(on); },
            [&o](auto f) { return QObject::connect(&o, &ProgramOptions::zoomToFullScreenChanged, f); } },
        { "dim lists", [&o] { return o.dimListsBehind(); },
            [] { return ListColourSettings::allowDeactivateColor; },
            [&o](bool on) { o.setDimListsBehind(on); },
            [&o](auto f) { return QObject::connect(&o, &ProgramOptions::dimListsBehindChanged, f); } },
        { "computer sleep", [&t] { return t.computerSleepAllowed(); },
            [] { return ComputerSleepSettings::allowSleepWake; },
            [&t](bool on) { t.setComputerSleepAllowed(on); },
            [&t](auto f) { return QObject::connect(&t, &TimedPlay::computerSleepAllowedChanged, f); } },
        { "pausing pauses recording", [&s] { return s.pausesRecording(); },
            [] { return SoundSwitches::GlimWaverPausesRecording; },
            [&s](bool on) { s.setPausesRecording(on); },
            [&s](auto f) { return QObject::connect(&s, &SoundSettings::pausesRecordingChanged, f); } },
        { "daily restart", [&s] { return s.dailyRestart(); }, [] { return SoundSwitches::RestartEnabled; },
            [&s](bool on) { s.setDailyRestart(on); },
            [&s](auto f) { return QObject::connect(&s, &SoundSettings::dailyRestartChanged, f); } },
        { "random start volume", [&s] { return s.randomStartVolume(); },
            [] { return SoundSwitches::RandomStartVolume; }, [&s](bool on) { s.setRandomStartVolume(on); },
            [&s](auto f) { return QObject::connect(&s, &SoundSettings::randomStartVolumeChanged, f); } },
        { "chimes shown", [&s] { return s.chimesShown(); }, [] { return NoteWindows::ShowChimes; },
            [&s](bool on) { s.setChimesShown(on); },
            [&s](auto f) { return QObject::connect(&s, &SoundSettings::chimesShownChanged, f); } },
        { "colours shown", [&s] { return s.coloursShown(); }, [] { return NoteWindows::ShowColors; },
            [&s](bool on) { s.setColoursShown(on); },
            [&s](auto f) { return QObject::connect(&s, &SoundSettings::coloursShownChanged, f); } },
    };
    for (const Case& c : cases) {
        // Returns the kept values to their start before the listener is connected, so what an
        // earlier case left behind does not reach this one.
        KeptSettings::resetModuleState();
        std::vector<bool> announced;
        const QMetaObject::Connection heard = c.follow([&announced](bool on) { announced.push_back(on); });
        const bool first = c.get();
        // Works from whatever value the switch starts with: a change, the same value again, then
        // the way back. Three calls must therefore give two announcements, for instance on and off
        // for a switch that starts off.
        for (bool on : { !first, !first, first }) {
            c.set(on);
            EXPECT_EQ(c.get(), on) << c.name;
            EXPECT_EQ(c.kept(), on) << c.name;
        }
        EXPECT_EQ(announced, (std::vector<bool> { !first, first })) << c.name;
        // The listener writes to a vector that ends with this pass of the loop, while the sender
        // lives on, so the connection has to be cut here.
        QObject::disconnect(heard);
    }
    KeptSettings::resetModuleState();
}
