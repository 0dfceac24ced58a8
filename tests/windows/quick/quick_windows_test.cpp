/*
 * Drives the volumes window, the mini controller and the sheet that creates a mood, and checks
 * what clicks, keys and slider moves do to the engine, the mood tables and the other open windows.
 * The fixture starts an engine on mood 0, puts the core over it and builds QuickWindows last;
 * volumes() and mini() then open a window when a test wants one, and userSets moves a slider the
 * way a user would. Results are read back from the core and from static state such as Mood::Set,
 * Mood::Num and the settings flags. Because that state outlives a test, SetUp and TearDown put
 * back the parts that tests change most directly.
 */
#include "windows/quick/create_mood.h"
#include "windows/quick/mini_control_window.h"
#include "windows/quick/quick_windows.h"
#include "windows/quick/vols_window.h"

#include "controls/drawn/button_canvas.h"
#include "controls/widgets/list_button.h"
#include "core/glimwaver_core.h"
#include "engine/mood_sound.h"
#include "engine/volume_control.h"
#include "engine_rig.h"
#include "model/mood.h"
#include "model/mood_column.h"
#include "model/mood_lists.h"
#include "model/mood_tables.h"
#include "platform/window_toggles.h"
#include "scripted_asker.h"
#include "services/desktop/window_stacking.h"
#include "services/my_msg.h"
#include "services/quitting.h"
#include "state/window_settings.h"
#include "undo/controls/undoable_text_field.h"
#include "undo/widgets/undoable_button_canvas.h"
#include "undo/widgets/undoable_slider.h"
#include "state/player_values.h"

#include <QAccessible>
#include <QAccessibleValueInterface>
#include <QApplication>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <vector>

using EngineTest::Rig;

namespace {

// The engine playing mood 0 on virtual time, the core over it and the quick
// windows on the core, as the program puts them together.
class QuickWindowsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Each question gets the answer 1, so none holds a test up.
        asker.answerWith([](const Question&) { return 1; });
        MainWindowSettings::resetModuleState();
        // The engine is reported started before the mood plays, and the quick windows are built
        // after both, over a core that already has a playing mood.
        core.engineStarted();
        rig.play(0);
        // The playing mood's row in the shown theme, as the main list finds it.
        core.moods().refreshCurrentRow();
        quick = std::make_unique<QuickWindows>(core);
    }
    void TearDown() override
    {
        // The windows go first, while the core and the engine they work on still exist. The static
        // values after them would otherwise carry over into the next test: some tests set the
        // quitting flag, one replaces the presenter and turns AskFirst off.
        quick.reset();
        Quitting::ShutDown = false;
        MainWindowSettings::resetModuleState();
        myMsg::resetPresenter();
        myMsg::AskFirst = true;
    }

    VolsWindow& volumes()
    {
        // The toggle would hide a window that is already open, so it is used just when the window
        // is missing or hidden. A test can therefore call volumes() again after closing the window
        // to get it back.
        if (quick->volumesWindow() == nullptr || !quick->volumesWindow()->isVisible())
            core.player().toggleVolumesWindow(false);
        return *quick->volumesWindow();
    }
    miniControlWindow& mini()
    {
        // The flag is set before the call, so a window closed earlier in the test, which cleared
        // the flag, opens again.
        MiniControlSettings::ShowMiniControls = true;
        WindowToggles::ShowMiniControlWindow();
        return *quick->miniController();
    }
    // A change as the user (or a screen reader) makes it.
    static void userSets(QWidget* slider, int value)
    {
        // The accessibility interface is used instead of the slider's own setter so that the
        // change counts as the user's, with its undo step and its effect on the sound. A failed
        // ASSERT leaves this helper alone: the value stays unset and the test's own checks go on.
        QAccessibleInterface* access = QAccessible::queryAccessibleInterface(slider);
        ASSERT_NE(access, nullptr);
        ASSERT_NE(access->valueInterface(), nullptr);
        access->valueInterface()->setCurrentValue(value);
    }
    // A copy of one column of the mood table, one value per mood in mood order, to compare before
    // and after a change.
    static std::vector<double> column(int c)
    {
        std::vector<double> values;
        for (int m = 0; m < Mood::Set.rows(); ++m)
            values.push_back(Mood::Set(m, c));
        return values;
    }
    void screenshot(QWidget& window, const char* name)
    {
        // Pictures are written just when this variable names a folder, so an ordinary run leaves
        // no files behind.
        const QByteArray folder = qgetenv("GW_SCREENSHOT_DIR");
        if (!folder.isEmpty())
            window.grab().save(QString::fromLocal8Bit(folder) + QLatin1Char('/') + QLatin1String(name));
    }

    ScriptedAsker asker;
    Rig rig { EngineTest::WithoutSound {} };
    GlimWaverCore core;
    // Takes both the rig and the core's engine, so it has to be declared after them. Members are
    // built in the order of declaration and destroyed in reverse, which also lets the windows go
    // before the core.
    EngineTest::SoundOn soundOn { rig, core.engine() };
    std::unique_ptr<QuickWindows> quick;
};

// ---- Volumes & Tempo -------------------------------------------------------

TEST_F(QuickWindowsTest, VolumesWindowNamesItsSlidersAndTheirReach)
{
    VolsWindow& w = volumes();
    ASSERT_TRUE(w.isVisible());
    // Qt keeps the "[*]" place for the unsaved mark in the title it returns, so it is taken out
    // before comparing.
    EXPECT_EQ(w.windowTitle().remove(QStringLiteral("[*]")), "Volumes & Tempo");
    EXPECT_EQ(w.size(), QSize(200, 170));
    // The order is the numbering used throughout: 0 overall, 1 instruments, 2 soundfiles, 3 tempo.
    // The player's setLevel and setMuted and the window's speakerLevel take the same numbers.
    const char* labels[] = { "Overall Volume", "Instrument Volume", "Soundfile Volume", "Instrument Tempo" };
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(w.VolumeSuperSlider[i]->model().Label, labels[i]);
        // The overall volume belongs to no single mood, so its tip says "all Moods" even while
        // Change All is off.
        EXPECT_EQ(w.VolumeSuperSlider[i]->toolTip(),
            QStringLiteral("Adjusts the %1 for %2").arg(labels[i], i == 0 ? "all Moods" : "the current Mood"));
        QAccessibleInterface* access = QAccessible::queryAccessibleInterface(w.VolumeSuperSlider[i]);
        EXPECT_EQ(access->role(), QAccessible::SpinBox);
        EXPECT_EQ(access->text(QAccessible::Name), labels[i]);
    }
    screenshot(w, "volumes-window.png");

    QTest::mouseClick(w.ChangeAllButton, Qt::LeftButton);
    EXPECT_TRUE(core.player().volumesChangeAll());
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(w.VolumeSuperSlider[i]->toolTip().endsWith(" for all Moods")) << i;
    EXPECT_EQ(w.uMgr()->undoMenuText(), "Undo Change All Button");
    // Undo has to take back the player's switch, the button's look and the tips together, since
    // the click changed all three.
    w.EditUndoAction();
    EXPECT_FALSE(core.player().volumesChangeAll());
    EXPECT_FALSE(w.ChangeAllButton->Value());
    // Slider 1 is looked at because slider 0 would read "for all Moods" either way.
    EXPECT_TRUE(w.VolumeSuperSlider[1]->toolTip().endsWith(" for the current Mood"));
}

// Every slider is heard at once, for the playing mood or for every mood.
TEST_F(QuickWindowsTest, EverySliderChangesTheSoundAtOnce)
{
    VolsWindow& w = volumes();
    for (const bool all : { false, true }) {
        SCOPED_TRACE(all ? "change all" : "current mood");
        core.player().setVolumesChangeAll(all);
        // Every mood gets a level of its own, 30 for mood 0, 31 for mood 1 and so on, so a value
        // written into the wrong row shows.
        for (int m = 0; m < Mood::Set.rows(); ++m)
            Mood::Set(m, InstrumentsVolume) = Mood::Set(m, SoundfilesVolume) = 30 + m;
        // A mood that is not playing; its row tells whether a change stayed with the playing mood
        // or went to every mood.
        const int other = Mood::Num == 0 ? 1 : 0;
        // Each round moves the sliders on: setting a slider to the value it
        // shows is no change, as a click on its thumb is none.
        const int on = all ? -1 : 0;

        // 63 in the first round and 62 in the second. The overall level is one value for the whole
        // program, so the same result is expected with Change All on or off.
        userSets(w.VolumeSuperSlider[0], 63 + on);
        EXPECT_EQ(core.engine().play.MasterVolSet, 63 + on);
        EXPECT_EQ(keptPlayerValues().overallLevel, 63 + on);

        userSets(w.VolumeSuperSlider[1], 72 + on);
        EXPECT_EQ(core.engine().play.InstrumentVol, 72 + on);
        EXPECT_EQ(Mood::Set(Mood::Num, InstrumentsVolume), 72 + on);
        // With mood 0 playing, mood 1 still has its 31 after the first round and has 71 after the
        // second.
        EXPECT_EQ(Mood::Set(other, InstrumentsVolume), all ? 72 + on : 30 + other);

        userSets(w.VolumeSuperSlider[2], 41 + on);
        EXPECT_EQ(core.engine().play.SoundfileVol, 41 + on);
        EXPECT_EQ(Mood::Set(other, SoundfilesVolume), all ? 41 + on : 30 + other);
        // Levels 41 and 40 both lie in the range from 10 to 42 that shows one wave.
        EXPECT_EQ(w.speakerLevel(2), 1);
    }
}

// Tempo 55: every mood stores the whole 5 and the slider jumps to 50, or the
// playing mood keeps 5.5 and the slider stays; both play at tempo 5.
// The preferences' log-scale switch reaches the volume sliders at once: a
// press half-way along the track then means 24, not 50 (the tempo slider
// stays linear).
TEST_F(QuickWindowsTest, TheLogScaleSwitchReachesTheVolumeSlidersAtOnce)
{
    VolsWindow& v = volumes();
    miniControlWindow& w = mini();
    const auto halfWay = [](SuperSlider* slider) {
        SliderModel& m = slider->model();
        // The same number is passed as x and as y, so one helper serves horizontal and vertical
        // sliders.
        const int mid = m.LeftMargin + 6 + (m.IsHorizontal ? m.trackWidth : m.trackHeight) / 2;
        return m.GetValueFromCoords(mid, mid);
    };
    // Off comes after on, with the same windows still open, so the way back to the linear scale is
    // checked too.
    for (bool on : { true, false }) {
        SCOPED_TRACE(on);
        core.soundSettings().setLogVolume(on);
        // Index 3, the tempo, is expected at 50 in both rounds. The margin of 1 allows for a press
        // landing on whole pixels.
        for (int i = 0; i < 4; ++i)
            EXPECT_NEAR(halfWay(v.VolumeSuperSlider[i]), on && i < 3 ? 24 : 50, 1) << i;
        EXPECT_NEAR(halfWay(w.MasterSuperSlider), on ? 24 : 50, 1);
    }
}

TEST_F(QuickWindowsTest, TempoKeepsTenthsOnlyForThePlayingMood)
{
    VolsWindow& w = volumes();
    UndoableSuperSlider* tempo = w.VolumeSuperSlider[3];
    userSets(tempo, 50);
    // The pause at tempo 5 is the yardstick for the rest of the test: the slider stands at ten
    // times the tempo.
    const int pauseAtFive = NoteTiming::PauseMean[0];

    userSets(tempo, 55);
    EXPECT_EQ(Mood::Set(Mood::Num, Tempo), 5.5);
    EXPECT_EQ(tempo->value(), 55);
    // The pause is the same as at 50, so the half step is kept in the table but not heard.
    EXPECT_EQ(NoteTiming::PauseMean[0], pauseAtFive);
    EXPECT_EQ(w.uMgr()->undoMenuText(), "Undo Instrument Tempo Slider");

    QTest::mouseClick(w.ChangeAllButton, Qt::LeftButton);
    // Away and back: 55 where the slider stands already would be no change.
    userSets(tempo, 60);
    userSets(tempo, 55);
    // With Change All on, the tenth is dropped before storing: 55 puts 5.0 into every row and the
    // slider goes to 50 to match.
    EXPECT_EQ(column(Tempo), std::vector<double>(size_t(Mood::Set.rows()), 5.0));
    EXPECT_EQ(tempo->value(), 50);
    EXPECT_EQ(NoteTiming::PauseMean[0], pauseAtFive);

    // Faster halves the pauses.
    userSets(tempo, 100);
    // 100 is tempo 10, twice tempo 5. Both pauses are whole numbers, and halving an odd one drops
    // a half, hence the margin of 1.
    EXPECT_NEAR(NoteTiming::PauseMean[0], pauseAtFive / 2, 1);
}

// Muting must not overwrite levels, because with Change All on one click reaches moods whose
// levels all differ and unmuting has to give each its own back.
TEST_F(QuickWindowsTest, MutingWithChangeAllKeepsEveryMoodsOwnLevel)
{
    VolsWindow& w = volumes();
    for (int m = 0; m < Mood::Set.rows(); ++m)
        Mood::Set(m, InstrumentsVolume) = 20 + m;
    Mood::Set(Mood::Num, InstrumentsVolume) = 70;
    // The table was written directly, so the player is told the level too; otherwise the engine
    // would not be playing at the 70 that the table holds.
    core.player().setLevel(1, 70);
    const std::vector<double> own = column(InstrumentsVolume);
    QTest::mouseClick(w.ChangeAllButton, Qt::LeftButton);

    // A muted level is stored as the level plus kMuted, not as 0. Mood 3, for instance, goes from
    // 23 to 23 + kMuted, and nothing is lost, while the engine itself plays at 0.
    QTest::mouseClick(w.VolumeMuteButton[1], Qt::LeftButton);
    EXPECT_EQ(w.uMgr()->undoMenuText(), "Undo Volume mute/un-mute Button");
    EXPECT_EQ(core.engine().play.InstrumentVol, 0);
    for (int m = 0; m < Mood::Set.rows(); ++m)
        EXPECT_EQ(Mood::Set(m, InstrumentsVolume), own[size_t(m)] + VolumeControl::kMuted) << m;
    // The muted slider rests at the kept level; its speaker shows no waves.
    EXPECT_FALSE(w.VolumeSuperSlider[1]->isEnabled());
    EXPECT_EQ(w.VolumeSuperSlider[1]->value(), 70);
    EXPECT_EQ(w.speakerLevel(1), 0);
    // The button's value is true while the sound is on and false while it is muted.
    EXPECT_FALSE(w.VolumeMuteButton[1]->Value());

    QTest::mouseClick(w.VolumeMuteButton[1], Qt::LeftButton);
    // Compared exactly: the second click takes the mark off each row and leaves no trace in any
    // level.
    EXPECT_EQ(column(InstrumentsVolume), own);
    EXPECT_EQ(core.engine().play.InstrumentVol, 70);
    EXPECT_TRUE(w.VolumeSuperSlider[1]->isEnabled());

    // Undo takes the unmute back.
    w.EditUndoAction();
    // The latest step is the unmute, so a single undo leads back to silence and not to the state
    // before both clicks.
    EXPECT_EQ(core.engine().play.InstrumentVol, 0);
}

TEST_F(QuickWindowsTest, SpeakerWavesFollowTheLevel)
{
    VolsWindow& w = volumes();
    // The values sit on both sides of each boundary: up to 9 no waves, 10 to 42 one, 43 to 75 two,
    // from 76 three.
    const std::pair<int, int> levels[] = { { 9, 0 }, { 10, 1 }, { 42, 1 }, { 43, 2 }, { 75, 2 }, { 76, 3 }, { 100, 3 } };
    for (const auto& [value, waves] : levels) {
        // The level is set through the player and not through the slider, so the window has to
        // follow a change it did not make.
        core.player().setLevel(2, value);
        EXPECT_EQ(w.speakerLevel(2), waves) << value;
    }
    core.player().setMuted(2, true);
    // The level is still 100 from the last round; being muted outweighs it.
    EXPECT_EQ(w.speakerLevel(2), 0);
}

// The overall mute here and anywhere else is one switch.
TEST_F(QuickWindowsTest, OverallMuteIsSharedWithTheOtherWindows)
{
    VolsWindow& w = volumes();
    core.player().setMuted(0, true);
    EXPECT_FALSE(w.VolumeMuteButton[0]->Value());
    EXPECT_FALSE(w.VolumeSuperSlider[0]->isEnabled());
    // The mute came from outside the window, yet this click undoes it, which shows that the button
    // holds no state of its own.
    QTest::mouseClick(w.VolumeMuteButton[0], Qt::LeftButton);
    EXPECT_FALSE(core.player().muted(0));
    // The engine returns to the player's level, which was kept while the sound was off.
    EXPECT_EQ(core.engine().play.MasterVolSet, core.player().level(0));
}

// Two things are told apart: whether the window is visible now, and whether it counts as shown. A
// close by the user clears both, a close during quitting leaves the second standing.
TEST_F(QuickWindowsTest, TheCloseBoxForgetsTheWindowButQuittingKeepsIt)
{
    VolsWindow& w = volumes();
    EXPECT_TRUE(core.player().volumesWindowShown());
    EXPECT_TRUE(core.player().volumesWindowVisible());
    w.close();
    EXPECT_FALSE(core.player().volumesWindowShown());

    volumes();
    Quitting::ShutDown = true;
    quick->volumesWindow()->close();
    EXPECT_TRUE(core.player().volumesWindowShown());
    // Back to normal running before the toggles below, so their closing counts as the user's
    // again.
    Quitting::ShutDown = false;

    // The window's button closes a shown window.
    core.player().toggleVolumesWindow(false);
    // The window still counts as shown from the quit, yet this toggle opens it: the toggle goes by
    // what is visible, not by what is remembered.
    EXPECT_TRUE(quick->volumesWindow()->isVisible());
    core.player().toggleVolumesWindow(false);
    EXPECT_FALSE(quick->volumesWindow()->isVisible());
}

// ---- Mini controller -------------------------------------------------------

TEST_F(QuickWindowsTest, MiniControllerFloatsFramelessAndTranslucentAway)
{
    miniControlWindow& w = mini();
    ASSERT_TRUE(w.isVisible());
    EXPECT_EQ(w.size(), QSize(150, 135));
    EXPECT_TRUE(w.windowFlags().testFlag(Qt::FramelessWindowHint));
    EXPECT_TRUE(w.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_EQ(GlobalMethods::WindowRegistry::frame(&w), GlobalMethods::FloatingFrame);
    // 0.3 is asked for; the windows allow no less than 0.5 (kept in 8 bits).
    EXPECT_NEAR(w.windowOpacity(), 0.5, 0.01);
    // The events are sent straight to the window, so the test does not depend on where the pointer
    // happens to be.
    QEvent enter(QEvent::Enter);
    QApplication::sendEvent(&w, &enter);
    EXPECT_DOUBLE_EQ(w.windowOpacity(), 1.0);
    screenshot(w, "mini-controller.png");
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(&w, &leave);
    EXPECT_NEAR(w.windowOpacity(), 0.5, 0.01);

    EXPECT_EQ(miniControlWindow::contextItems(), QStringList({ "Help", "-", "Close" }));
    QAccessibleInterface* slider = QAccessible::queryAccessibleInterface(w.MasterSuperSlider);
    EXPECT_EQ(slider->role(), QAccessible::SpinBox);
    EXPECT_EQ(slider->text(QAccessible::Name), "Overall Volume");
}

TEST_F(QuickWindowsTest, MiniControllerPopupListsEveryMoodAndChangesIt)
{
    miniControlWindow& w = mini();
    ListButton* popup = w.MoodSelectBox;
    ASSERT_EQ(popup->ListCount(), Mood::NumMoods);
    for (int m = 0; m < Mood::NumMoods; ++m)
        EXPECT_EQ(popup->List(m), Mood::Name.at(m));
    // The list is in mood order, so a row's number is the mood's number and the two can be
    // compared directly.
    EXPECT_EQ(popup->MenuValue(), Mood::Num);

    // Set before the value, so that the change counts as the user's choice and reaches Mood::Num.
    popup->userClicked = true;
    popup->setMenuValue(5);
    EXPECT_EQ(Mood::Num, 5);
    EXPECT_EQ(popup->MenuValue(), 5);
    // A change from elsewhere moves the check mark.
    core.moods().setCurrentMood(7);
    EXPECT_EQ(popup->MenuValue(), 7);
    EXPECT_EQ(popup->Caption(), Mood::Name.at(7));
}

// Moving the mini controller's slider while muted brings the sound back at
// the new level, and the volumes window follows.
TEST_F(QuickWindowsTest, MiniControllerSliderUnmutes)
{
    // Both windows are open before anything changes, so what they show later comes from following
    // the change and not from being filled when opened.
    VolsWindow& v = volumes();
    miniControlWindow& w = mini();
    core.player().setMuted(0, true);
    // While muted this slider stands at 0 and can still be moved, unlike the sliders of the
    // volumes window, which are disabled and rest at the kept level.
    EXPECT_EQ(w.MasterSuperSlider->value(), 0);
    userSets(w.MasterSuperSlider, 40);
    EXPECT_FALSE(core.player().muted(0));
    EXPECT_EQ(core.engine().play.MasterVolSet, 40);
    EXPECT_TRUE(v.VolumeMuteButton[0]->Value());
    EXPECT_TRUE(v.VolumeSuperSlider[0]->isEnabled());
    EXPECT_EQ(v.VolumeSuperSlider[0]->value(), 40);
    // The volumes window's slider reaches the mini controller too.
    userSets(v.VolumeSuperSlider[0], 77);
    EXPECT_EQ(w.MasterSuperSlider->value(), 77);
}

TEST_F(QuickWindowsTest, MiniControllerButtonsPlayStepAndShowOrHideWindows)
{
    // What the mini controller asks of the pictures and the main window.
    QObject asked;
    std::vector<int> pictureSteps;
    // The lambdas write to locals of this test, so asked is given as their context: the
    // connections end with it, while the core that sends the signals lives on.
    QObject::connect(&core.requests(), &WindowRequests::pictureStepAsked, &asked,
        [&pictureSteps](int step) { pictureSteps.push_back(step); });
    int mainShown = 0;
    QObject::connect(&core.requests(), &WindowRequests::mainWindowAsked, &asked, [&mainShown] { ++mainShown; });
    miniControlWindow& w = mini();

    QTest::mouseClick(w.PausedMoodButtonCanvas, Qt::LeftButton);
    EXPECT_FALSE(core.player().playing());
    // btnType is 0 while the mood plays and 1 while it is paused.
    EXPECT_EQ(w.PausedMoodButtonCanvas->btnType, 1);
    QTest::mouseClick(w.PausedMoodButtonCanvas, Qt::LeftButton);
    EXPECT_TRUE(core.player().playing());
    EXPECT_EQ(w.PausedMoodButtonCanvas->btnType, 0);

    const int before = Mood::Num;
    QTest::mouseClick(w.ForwardMoodButtonCanvas, Qt::LeftButton);
    // One step forward and one back must end on the mood it began with; before is compared again
    // further down.
    EXPECT_NE(Mood::Num, before);
    QTest::mouseClick(w.BackMoodButtonCanvas, Qt::LeftButton);
    EXPECT_EQ(Mood::Num, before);
    QTest::mouseClick(w.ForwardMoodButtonCanvas, Qt::LeftButton, Qt::AltModifier);
    QTest::mouseClick(w.BackMoodButtonCanvas, Qt::LeftButton, Qt::AltModifier);
    // With Alt held the same two buttons step the pictures, 1 forward and -1 back, and the mood
    // stays where it was.
    EXPECT_EQ(pictureSteps, std::vector<int>({ 1, -1 }));
    EXPECT_EQ(Mood::Num, before);

    // The document windows go and come back; the floating controller stays.
    QWidget document;
    // A plain top-level widget is enough here: the button has to hide windows the program did not
    // open itself as well as its own volumes window.
    document.show();
    VolsWindow& v = volumes();
    // The label tells what the next click does: "-" hides the windows, "+" brings them back.
    ASSERT_EQ(w.GlimWaverButtonCanvas->TextLabel, "-");
    QTest::mouseClick(w.GlimWaverButtonCanvas, Qt::LeftButton);
    EXPECT_FALSE(document.isVisible());
    EXPECT_FALSE(v.isVisible());
    EXPECT_TRUE(w.isVisible());
    EXPECT_EQ(w.GlimWaverButtonCanvas->TextLabel, "+");
    QTest::mouseClick(w.GlimWaverButtonCanvas, Qt::LeftButton);
    EXPECT_TRUE(document.isVisible());
    EXPECT_TRUE(v.isVisible());
    // Two clicks, one request for the main window.
    EXPECT_EQ(mainShown, 1);
    EXPECT_EQ(w.GlimWaverButtonCanvas->TextLabel, "-");
}

// In front, the mini controller has its Pause button focused: Space pauses
// and plays as a click on it does.
TEST_F(QuickWindowsTest, MiniControllerInFrontHasPauseFocusedForSpace)
{
    miniControlWindow& w = mini();
    w.activateWindow();
    // Activation arrives from the window system some time after it is asked for, and there is no
    // focus widget to look at before that.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    ASSERT_EQ(QApplication::focusWidget(), w.PausedMoodButtonCanvas);
    // The key goes to whatever has the focus, so the test fails if the focus leaves the button
    // after the first press.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    EXPECT_FALSE(core.player().playing());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    EXPECT_TRUE(core.player().playing());
}

TEST_F(QuickWindowsTest, ClosingTheMiniControllerForgetsItButQuittingKeepsIt)
{
    mini().close();
    EXPECT_FALSE(MiniControlSettings::ShowMiniControls);
    // Sets the flag to true again, so the second half starts from a window that is open and
    // remembered.
    mini();
    Quitting::ShutDown = true;
    quick->miniController()->close();
    EXPECT_TRUE(MiniControlSettings::ShowMiniControls);
}

// ---- Create a Mood ---------------------------------------------------------

TEST_F(QuickWindowsTest, CreateMakesANamedMoodFirstInTheThemeAndWritesTheMoodFile)
{
    int saves = 0;
    QObject::connect(&core.libraryEvents(), &LibraryEvents::moodFileChanged, [&saves] { ++saves; });
    // Moods are numbered from 0, so the old count is also the number the new mood will get.
    const int before = Mood::NumMoods;
    // createMood() returns once the sheet is done with, so the user's part is queued beforehand
    // and runs while the sheet is open.
    QTimer::singleShot(0, [this] {
        CreateMood* sheet = quick->createSheet();
        ASSERT_NE(sheet, nullptr);
        EXPECT_EQ(sheet->windowTitle().remove(QStringLiteral("[*]")), "Create a Mood");
        EXPECT_EQ(sheet->SpeedSuperSlider->value(), 5);
        userSets(sheet->SpeedSuperSlider, 10);
        userSets(sheet->FeelingSuperSlider, 0);
        screenshot(*sheet, "create-a-mood.png");
        QTest::keyClicks(sheet->Name, QStringLiteral("Dusk"));
        QTest::keyClick(sheet->Name, Qt::Key_Return);
        // If Return did not create the mood, the sheet is closed by hand; left open, it would keep
        // createMood() from returning and the test would hang instead of failing.
        if (sheet->isVisible()) {
            ADD_FAILURE() << "Return did not create";
            sheet->close();
        }
    });
    core.moods().createMood();

    ASSERT_EQ(Mood::NumMoods, before + 1);
    EXPECT_EQ(Mood::Name.at(before), "Dusk");
    EXPECT_TRUE(Mood::Created);
    EXPECT_EQ(saves, 1);
    EXPECT_EQ(Mood::Set(before, OldNoteCount), 16);
    EXPECT_EQ(Mood::Set(before, VolumeVariation), 0);
    // No row highlighted: first in the shown theme.
    EXPECT_EQ(Mood::ThemeRef(Mood::ThemeNum, 1), before);
    // The sheet exists just while it is being asked; afterwards there is none to get hold of.
    EXPECT_EQ(quick->createSheet(), nullptr);
}

// The sheet goes over the window in front, where the command was chosen,
// whichever window that is.
TEST_F(QuickWindowsTest, TheCreateSheetOpensOverTheFrontWindow)
{
    QWidget behind;
    QWidget front;
    // Run once with each window in front, so a sheet tied to one fixed window, or to none, fails
    // in at least one round.
    for (QWidget* first : { &front, &behind }) {
        QWidget* second = first == &front ? &behind : &front;
        first->show();
        second->show();
        // second was shown last, so first has to be raised expressly. This keeps the window in
        // front apart from the one opened most recently.
        GlobalMethods::MoveWindowToFront(first);
        ASSERT_EQ(GlobalMethods::FrontWindow(), first);
        QWidget* parent = nullptr;
        QTimer::singleShot(0, [this, &parent] {
            CreateMood* sheet = quick->createSheet();
            ASSERT_NE(sheet, nullptr);
            // Noted while the sheet is open, because it can no longer be asked once createMood()
            // has returned. Closing it is what lets that call return.
            parent = sheet->parentWidget();
            sheet->close();
        });
        core.moods().createMood();
        EXPECT_EQ(parent, first);
        EXPECT_EQ(quick->createSheet(), nullptr);
    }
}

TEST_F(QuickWindowsTest, AnEmptyNameWarnsAndTheSheetStaysOpen)
{
    std::vector<myMsg::Request> shown;
    // Warnings are collected here instead of being put on the screen, where they would wait for a
    // click.
    myMsg::setPresenter([&shown](const myMsg::Request& r) {
        shown.push_back(r);
        return 0;
    });
    myMsg::AskFirst = false;
    const int before = Mood::NumMoods;
    // Built directly and shown without waiting, so the test can click, look and undo step by step
    // in its own body.
    CreateMood sheet(core, nullptr);
    sheet.show();
    // Moved away from its starting value of 5 first, so that a sheet that was reset by the warning
    // would be noticed.
    userSets(sheet.ImpressionSuperSlider, 9);
    QTest::mouseClick(sheet.CreateButton, Qt::LeftButton);

    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].message, "Please provide a name for this Mood");
    EXPECT_EQ(shown[0].defaultCaption, "Oops!");
    EXPECT_EQ(shown[0].style, 48);
    EXPECT_TRUE(sheet.isVisible());
    EXPECT_EQ(sheet.ImpressionSuperSlider->value(), 9);
    EXPECT_EQ(Mood::NumMoods, before);
    // The sheet must not claim a mood after the refusal, though Create was clicked.
    EXPECT_FALSE(sheet.created());

    // Edit > Undo gives the slider back; Escape cancels without a mood.
    EXPECT_EQ(sheet.uMgr()->undoMenuText(), "Undo Impression Slider");
    sheet.EditUndoAction();
    // The refused click left no step of its own in the history, so one undo reaches the slider's
    // move.
    EXPECT_EQ(sheet.ImpressionSuperSlider->value(), 5);
    QTest::keyClick(sheet.Name, Qt::Key_Escape);
    EXPECT_FALSE(sheet.isVisible());
    EXPECT_EQ(Mood::NumMoods, before);
    EXPECT_EQ(sheet.contextItems(), QStringList({ "Help" }));
}

} // namespace
