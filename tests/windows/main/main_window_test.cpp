#include "windows/main/glimwaver_window.h"

#include "app/program.h"
#include "app/shell/app_shell.h"
#include "controls/drawn/background_canvas.h"
#include "controls/drawn/button_canvas.h"
#include "controls/drawn/divider_canvas.h"
#include "controls/drawn/label_plus.h"
#include "controls/drawn/scrolling_text_canvas.h"
#include "controls/listbox/listbox_plus.h"
#include "controls/sliders/super_slider.h"
#include "controls/widgets/progressbar_canvas.h"
#include "controls/widgets/text_canvas.h"
#include "controls/window_timers.h"
#include "core/glimwaver_core.h"
#include "engine/audio/sdl_output.h"
#include "engine/instruments/synthesizers.h"
#include "engine/mood_sound.h"
#include "engine/sound_engine.h"
#include "engine/timing/carbon_timer.h"
#include "engine/timing/timer_service.h"
#include "engine/volume_control.h"
#include "fresh_program.h"
#include "model/mood.h"
#include "model/mood_lists.h"
#include "model/note_selection.h"
#include "services/error_reporter.h"
#include "services/global_methods.h"
#include "services/globals.h"
#include "services/clock.h"
#include "services/my_msg.h"
#include "sleepwake/sleep_wake.h"
#include "state/kept_settings.h"
#include "state/state_hooks.h"
#include "state/text_file_values.h"
#include "state/time_of_day_table.h"
#include "state/win_schemes.h"
#include "state/window_settings.h"
#include "undo/controls/notifying_edit_field.h"
#include "undo/undo_stack.h"
#include "undo/widgets/undoable_button_canvas.h"
#include "timers/time_of_day.h"
#include "undo/widgets/undoable_slider.h"
#include "timectl/time_edit_field.h"
#include "timectl/timer_controls.h"
#include "timectl/undoable_time_control.h"
#include "windows/main/main_layout.h"
#include "windows/sleepwake/sleep_wake_timer_window.h"
#include "main_window_fixture.h"
#include "state/player_values.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QDir>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPointer>
#include <QScreen>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

TEST_F(MainWindowTest, AFreshWindowHasTheFormsControlsAtTheirPlaces)
{
    ASSERT_TRUE(window->isVisible());
    EXPECT_EQ(window->windowTitle().remove("[*]"), "GlimWaver");
    EXPECT_EQ(window->content()->size(), QSize(610, 350));
    const QSize min = window->minimumSizeHint().expandedTo(window->minimumSize());
    EXPECT_EQ(min.width(), 610);
    EXPECT_EQ(min.height(), 350 + window->menuBar()->sizeHint().height());
    const struct {
        const QWidget* control;
        QRect rect;
    } form[] = {
        { static_cast<const QWidget*>(window->GWtopCanvas), { 0, 0, 610, 62 } },
        { window->Marquee, { 225, 8, 160, 47 } },
        { window->MoodInfoCanvasLine1, { 229, 11, 152, 14 } },
        { window->MoodInfoCanvasLine2, { 229, 25, 152, 14 } },
        { window->PausedMoodButtonCanvas, { 55, 11, 40, 40 } },
        { window->BackMoodButtonCanvas, { 20, 16, 30, 30 } },
        { window->ForwardMoodButtonCanvas, { 100, 16, 30, 30 } },
        // The layout pass puts the volume group 3 pixels left of the form's 140, 193, 211.
        { window->VolumeSuperSlider, { 137, 26, 50, 17 } },
        { window->Speaker, { 190, 24, 16, 14 } },
        { window->VolumeMuteButton, { 208, 27, 10, 10 } },
        { window->VolsButton, { 395, 19, 27, 24 } },
        { window->RecordButton, { 422, 19, 27, 24 } },
        { window->PictureButton, { 449, 19, 27, 24 } },
        { window->MoodsListbox, { 157, 77, 453, 244 } },
        { window->ThemesListbox, { 0, 77, 157, 244 } },
        { window->MoodThemeDivider, { 150, 77, 14, 244 } },
        { window->MoodListLabel, { 158, 62, 452, 15 } },
        { window->ThemeListLabel, { 0, 62, 156, 15 } },
        { static_cast<const QWidget*>(window->GWbottomCanvas), { 0, 322, 610, 28 } },
        { window->AddThemeButtonCanvas, { 5, 326, 23, 20 } },
        { window->EditButtonCanvas, { 200, 326, 70, 20 } },
        { window->SleepWakeTimeButton, { 400, 325, 90, 22 } },
        { window->MoodPlayTimeButton, { 495, 325, 90, 22 } },
        { window->GlimWaverInfoLabel, { 280, 324, 110, 24 } },
    };
    for (const auto& f : form)
        EXPECT_EQ(at(f.control), f.rect) << f.control->objectName().toStdString();

    // The texts a user reads first.
    EXPECT_EQ(window->MoodListLabel->Text(), "Mood List");
    EXPECT_EQ(window->ThemeListLabel->Text(), "Theme List");
    EXPECT_EQ(window->EditButtonCanvas->TextLabel, "Edit Mood");
    EXPECT_EQ(window->AddMoodButtonCanvas->TextLabel, "+");
    EXPECT_EQ(window->DeleteMoodButtonCanvas->TextLabel, "-");
    EXPECT_TRUE(window->GlimWaverInfoLabel->Text().startsWith("File: \""))
        << window->GlimWaverInfoLabel->Text().toStdString();
    EXPECT_EQ(window->SleepWakeTimeButton->TextLabel, "Sleep off");
    EXPECT_EQ(window->SleepWakeTimeButton->Text, "Wake off");
    EXPECT_EQ(window->MoodPlayTimeButton->TextLabel, "No Moods");
    EXPECT_EQ(window->MoodPlayTimeButton->Text, "Scheduled");
    // The lists: every theme, and the shown theme's moods with the playing one selected.
    const MoodStore& moods = program->core().moods();
    ASSERT_GT(moods.themeCount(), 1);
    EXPECT_EQ(window->ThemesListbox->RowCount(), moods.themeCount());
    EXPECT_EQ(window->ThemesListbox->Cell(0, 0), moods.themeName(0));
    EXPECT_EQ(window->MoodsListbox->RowCount(), shownMoods().size());
    EXPECT_EQ(window->MoodsListbox->Cell(Mood::currentMoodRow, 1), moods.name(Mood::Num));
    EXPECT_EQ(window->MoodsListbox->ListIndex(), Mood::currentMoodRow);
}

TEST_F(MainWindowTest, ResizingFollowsTheAnchorsAndTheLayoutPass)
{
    window->resize(1000, 500 + window->height() - window->content()->height());
    QCoreApplication::processEvents();
    ASSERT_EQ(window->content()->size(), QSize(1000, 500));
    EXPECT_EQ(at(window->Marquee), QRect(329, 8, 341, 47));
    EXPECT_EQ(at(window->MoodsListbox), QRect(157, 77, 843, 394));
    EXPECT_EQ(at(static_cast<const QWidget*>(window->GWbottomCanvas)), QRect(0, 472, 1000, 28));
    EXPECT_EQ(at(window->MoodPlayTimeButton).topLeft(), QPoint(885, 475));
    // The sleep/wake button and the information line keep to the right edge too.
    EXPECT_EQ(at(window->SleepWakeTimeButton), QRect(790, 475, 90, 22));
    EXPECT_EQ(at(window->GlimWaverInfoLabel), QRect(280, 474, 500, 24));
    EXPECT_EQ(at(window->AddThemeButtonCanvas).topLeft(), QPoint(5, 476));
    // A user's size is kept for the next run.
    EXPECT_EQ(MainWindowSettings::WindowWidth, 1000);
    EXPECT_EQ(MainWindowSettings::WindowHeight, 500);
    // The window cannot be made smaller than the form.
    window->resize(100, 100);
    EXPECT_EQ(window->content()->size(), QSize(610, 350));
}

// Each click acts on the engine, makes its undo entry with the Edit menu's
// text, and undoing it brings the sound back to where it was.
TEST_F(MainWindowTest, EveryButtonActsOnTheEngineAndUndoesIt)
{
    ASSERT_TRUE(program->core().engine().play.PlayIt);
    QTest::mouseClick(window->PausedMoodButtonCanvas, Qt::LeftButton);
    EXPECT_FALSE(program->core().engine().play.PlayIt);
    EXPECT_EQ(undo().undoMenuText(), "Undo Pause Mood Button");
    EXPECT_EQ(window->PausedMoodButtonCanvas->btnType, 1); // the play triangle
    undo().Undo();
    EXPECT_TRUE(program->core().engine().play.PlayIt);
    EXPECT_EQ(window->PausedMoodButtonCanvas->btnType, 0);
    undo().Redo();
    EXPECT_FALSE(program->core().engine().play.PlayIt);
    undo().Undo();

    // Next and previous walk the shown theme's list, wrapping; undoing a step goes back.
    const QList<int> list = shownMoods();
    ASSERT_GT(list.size(), 2);
    const int start = Mood::Num;
    const int row = list.indexOf(start);
    ASSERT_GE(row, 0);
    QTest::mouseClick(window->ForwardMoodButtonCanvas, Qt::LeftButton);
    EXPECT_EQ(Mood::Num, list.at((row + 1) % list.size()));
    EXPECT_EQ(undo().undoMenuText(), "Undo Next Mood Button");
    EXPECT_EQ(window->MoodsListbox->Cell(Mood::currentMoodRow, 1), Mood::Name.value(Mood::Num));
    undo().Undo();
    EXPECT_EQ(Mood::Num, start);
    QTest::mouseClick(window->BackMoodButtonCanvas, Qt::LeftButton);
    EXPECT_EQ(Mood::Num, list.at((row + list.size() - 1) % list.size()));
    EXPECT_EQ(undo().undoMenuText(), "Undo Previous Mood Button");
    undo().Undo();
    EXPECT_EQ(Mood::Num, start);
    undo().Redo();
    EXPECT_EQ(Mood::Num, list.at((row + list.size() - 1) % list.size()));

    // With Alt the click steps the pictures: the mood stays and nothing is recorded.
    const int entries = undo().index();
    const int moodBefore = Mood::Num;
    std::vector<int> pictureSteps;
    const QMetaObject::Connection steps = QObject::connect(&program->core().requests(),
        &WindowRequests::pictureStepAsked, [&pictureSteps](int step) { pictureSteps.push_back(step); });
    QTest::mouseClick(window->ForwardMoodButtonCanvas, Qt::LeftButton, Qt::AltModifier);
    QTest::mouseClick(window->BackMoodButtonCanvas, Qt::LeftButton, Qt::AltModifier);
    EXPECT_EQ(Mood::Num, moodBefore);
    EXPECT_EQ(undo().index(), entries);
    EXPECT_EQ(pictureSteps, (std::vector<int> { 1, -1 }));
    QObject::disconnect(steps);

    // The mood timer.
    const bool timerBefore = program->core().engine().moodTimer.MoodTimerOn;
    QTest::mouseClick(window->MoodTimerOnButtonCanvas, Qt::LeftButton);
    EXPECT_NE(program->core().engine().moodTimer.MoodTimerOn, timerBefore);
    EXPECT_EQ(undo().undoMenuText(), "Undo Start/Stop Timer Button");
    EXPECT_EQ(
        window->MoodTimerOnButtonCanvas->btnType, program->core().engine().moodTimer.MoodTimerOn ? 100 : 101);
    undo().Undo();
    EXPECT_EQ(program->core().engine().moodTimer.MoodTimerOn, timerBefore);

    // Mute: the overall volume goes silent and the slider is disabled; undo brings it back.
    PlayerState& player = program->core().player();
    ASSERT_FALSE(player.muted(0));
    const int level = player.level(0);
    QTest::mouseClick(window->VolumeMuteButton, Qt::LeftButton);
    EXPECT_TRUE(player.muted(0));
    EXPECT_TRUE(keptPlayerValues().overallMuted());
    EXPECT_FALSE(window->VolumeMuteButton->Value());
    EXPECT_FALSE(window->VolumeSuperSlider->model().enabled());
    EXPECT_EQ(undo().undoMenuText(), "Undo Volume mute/un-mute Button");
    undo().Undo();
    EXPECT_FALSE(player.muted(0));
    EXPECT_EQ(player.level(0), level);
    EXPECT_TRUE(window->VolumeMuteButton->Value());
    undo().Redo();
    EXPECT_TRUE(player.muted(0));
    undo().Undo();

    // The overall volume slider: a click on its track moves the engine's level.
    QTest::mouseClick(
        window->VolumeSuperSlider, Qt::LeftButton, {}, QPoint(window->VolumeSuperSlider->width() - 2, 8));
    const int moved = player.level(0);
    EXPECT_NE(moved, level);
    EXPECT_EQ(window->VolumeSuperSlider->value(), moved);
    EXPECT_EQ(undo().undoMenuText(), "Undo Overall Volume Slider");
    undo().Undo();
    EXPECT_EQ(player.level(0), level);
    EXPECT_EQ(window->VolumeSuperSlider->value(), level);
}

// A change made elsewhere (the menus, another window, the mood timer)
// shows in the panel and leaves no record here.
TEST_F(MainWindowTest, ThePanelFollowsChangesMadeElsewhere)
{
    PlayerState& player = program->core().player();
    const int entries = undo().index();
    // The speaker's waves follow the level, as a screen reader hears them too.
    auto waves
        = [this] { return QAccessible::queryAccessibleInterface(window->Speaker)->text(QAccessible::Value); };
    player.setLevel(0, 9);
    EXPECT_EQ(window->VolumeSuperSlider->value(), 9);
    EXPECT_EQ(waves(), "0");
    player.setLevel(0, 76);
    EXPECT_EQ(waves(), "3");
    player.setMuted(0, true);
    EXPECT_FALSE(window->VolumeSuperSlider->model().enabled());
    EXPECT_FALSE(window->VolumeMuteButton->Value());
    EXPECT_EQ(waves(), "0");
    player.setMuted(0, false);
    player.setPlaying(false);
    EXPECT_EQ(window->PausedMoodButtonCanvas->btnType, 1);
    player.setPlaying(true);
    EXPECT_EQ(undo().index(), entries);

    const QList<int> list = shownMoods();
    const int other = list.at((list.indexOf(Mood::Num) + 1) % list.size());
    program->core().moods().setCurrentMood(other);
    EXPECT_EQ(window->MoodsListbox->ListIndex() >= 0, true);
    EXPECT_EQ(Mood::currentMoodRow, list.indexOf(other));
    EXPECT_TRUE(window->MoodInfoCanvasLine1->machine().Text.value(0).contains(Mood::Name.value(other)))
        << window->MoodInfoCanvasLine1->machine().Text.value(0).toStdString();
}

// The preferences' log-scale switch reaches the overall slider at once: a
// click half-way along its track then sets 24, not 50.
TEST_F(MainWindowTest, TheOverallSliderTakesTheLogScaleAtOnce)
{
    PlayerState& player = program->core().player();
    SoundSettings& settings = program->core().soundSettings();
    SliderModel& m = window->VolumeSuperSlider->model();
    for (bool on : { true, false }) {
        SCOPED_TRACE(on);
        settings.setLogVolume(on);
        QTest::mouseClick(window->VolumeSuperSlider, Qt::LeftButton, {}, QPoint(m.LeftMargin + 6 + m.trackWidth / 2, 8));
        EXPECT_NEAR(player.level(0), on ? 24 : 50, 1);
    }
}

// The overall slider's help tag is the form's until the volumes window opens
// and gives it its own overall slider's.
TEST_F(MainWindowTest, TheVolumesWindowGivesTheOverallSliderItsHelpTag)
{
    EXPECT_EQ(window->VolumeSuperSlider->toolTip(), "Overall Mood Volume");
    program->core().player().toggleVolumesWindow(false);
    EXPECT_EQ(window->VolumeSuperSlider->toolTip(), "Adjusts the Overall Volume for all Moods");
    program->core().player().toggleVolumesWindow(false);
}

// The playing row's speaker shows play or pause, so pausing repaints the list.
TEST_F(MainWindowTest, PausingRepaintsThePlayingRowsSpeaker)
{
    PlayerState& player = program->core().player();
    player.setPlaying(true);
    ASSERT_GE(program->core().moods().currentRow(), 0);
    ASSERT_TRUE(window->MoodsListbox->isVisible());
    QCoreApplication::processEvents();
    struct PaintCounter : QObject {
        int paints = 0;
        bool eventFilter(QObject*, QEvent* e) override
        {
            if (e->type() == QEvent::Paint)
                ++paints;
            return false;
        }
    } counter;
    window->MoodsListbox->viewport()->installEventFilter(&counter);
    player.setPlaying(false);
    QCoreApplication::processEvents();
    EXPECT_GT(counter.paints, 0);
    window->MoodsListbox->viewport()->removeEventFilter(&counter);
}

// The status buttons are written with the status display: the sleep and
// wake events and the schedule's next row, on the 12-hour clock.
TEST_F(MainWindowTest, TheStatusButtonsShowTheTimersWithTheStatusDisplay)
{
    SleepWakeSettings::mySleepTimer.On = true;
    SleepWakeSettings::mySleepTimer.EventTime
        = QDateTime(QDate::currentDate().addDays(1), QTime(22, 30));
    EXPECT_EQ(window->SleepWakeTimeButton->TextLabel, "Sleep off"); // not before the display is refilled
    // A schedule row at 1:07 PM tomorrow, read and started.
    const QDateTime tomorrow(QDate::currentDate().addDays(1), QTime(0, 0));
    ScheduleTable::schedule.redim(1, ScheduleTable::kScheduleColumns);
    ScheduleTable::schedule(0, 0) = shownMoods().at(0);
    ScheduleTable::schedule(0, 1)
        = TextFileValues::NumberText(TextFileValues::TotalSeconds(tomorrow.addSecs(13 * 3600 + 7 * 60)));
    ScheduleTable::schedule(0, 2) = QStringLiteral("0");
    ScheduleTable::schedule(0, 3) = QStringLiteral("0");
    ScheduleTable::timerOn = true;
    StateHooks::installed().scheduleRowsRead();
    Q_EMIT program->core().engineEvents().KeyChanged();
    EXPECT_EQ(window->SleepWakeTimeButton->TextLabel, "Sleep 10:30 PM");
    EXPECT_EQ(window->SleepWakeTimeButton->Text, "Wake off");
    EXPECT_EQ(window->MoodPlayTimeButton->TextLabel, "Scheduled @");
    EXPECT_EQ(window->MoodPlayTimeButton->Text, "1:07 PM");
}

TEST_F(MainWindowTest, TheStatusButtonsAndTheScheduleColumnFollowTheTimersAsTheyChange)
{
    // The sleep event is switched on and re-armed: the button and the
    // information lines follow without anything else asked.
    const QDateTime tomorrow(QDate::currentDate().addDays(1), QTime(0, 0));
    TimedPlay& timed = program->core().timedPlay();
    timed.setSleepWakeLinked(false); // the sleep event alone
    timed.setSleepOn(true);
    timed.setSleepTime(tomorrow.addSecs(21 * 3600 + 5 * 60), 3600);
    EXPECT_EQ(window->SleepWakeTimeButton->TextLabel, "Sleep 9:05 PM");
    EXPECT_EQ(window->SleepWakeTimeButton->Text, "Wake off");
    EXPECT_TRUE(window->MoodInfoCanvasLine1->accessibleName().contains("Sleep at 9:05:00 PM"))
        << window->MoodInfoCanvasLine1->accessibleName().toStdString();

    // A schedule row for the first mood of the shown theme, read and started.
    const int mood = shownMoods().at(0);
    ScheduleTable::schedule.redim(1, ScheduleTable::kScheduleColumns);
    ScheduleTable::schedule(0, 0) = mood;
    ScheduleTable::schedule(0, 1)
        = TextFileValues::NumberText(TextFileValues::TotalSeconds(tomorrow.addSecs(13 * 3600 + 7 * 60)));
    ScheduleTable::schedule(0, 2) = QStringLiteral("0");
    ScheduleTable::schedule(0, 3) = QStringLiteral("0");
    ScheduleTable::timerOn = true;
    StateHooks::installed().scheduleRowsRead(); // as a mood file's read starts them
    EXPECT_EQ(window->MoodPlayTimeButton->TextLabel, "Scheduled @");
    EXPECT_EQ(window->MoodPlayTimeButton->Text, "1:07 PM");
    EXPECT_EQ(window->MoodsListbox->Cell(0, 3), "01/1:07:00 PM");
    EXPECT_EQ(window->MoodsListbox->Cell(1, 3), "not set");
    const QByteArray folder = qgetenv("GW_SCREENSHOT_DIR");
    if (!folder.isEmpty())
        window->grab().save(QString::fromLocal8Bit(folder) + QStringLiteral("/main_window_timers.png"));

    // Emptied, the schedule says so.
    ScheduleTable::initSchedule();
    EXPECT_EQ(window->MoodPlayTimeButton->TextLabel, "No Moods");
}

// The "Sleep Timer" sheet changes the sleep event through its owner, whose
// announcement the status line follows: a time set in the sheet shows at
// once, while the sheet is still open.
TEST_F(MainWindowTest, TheSleepTimeSetInTheSheetShowsOnTheStatusLineAtOnce)
{
    const QDateTime now(QDate(2026, 12, 15), QTime(20, 0));
    Clock::setSource([now] { return now; });
    TimedPlay& timed = program->core().timedPlay();
    timed.setSleepTime(now.addSecs(3600), 3600);
    timed.setSleepOn(true);
    EXPECT_EQ(window->SleepWakeTimeButton->TextLabel, "Sleep 9:00 PM");

    QPointer<SleepWakeTimerWindow> sheet = new SleepWakeTimerWindow(timed, {}, window.get());
    sheet->startUp(window.get());
    ASSERT_TRUE(QTest::qWaitForWindowExposed(sheet.data()));
    QTest::keyClick(sheet->sleepTimeControl->tod()->time(1), Qt::Key_Up);
    ASSERT_EQ(timed.sleepEvent().EventTime, now.addSecs(2 * 3600));
    EXPECT_TRUE(sheet->isVisible());
    EXPECT_EQ(window->SleepWakeTimeButton->TextLabel, "Sleep 10:00 PM");
    EXPECT_TRUE(window->MoodInfoCanvasLine1->accessibleName().contains("Sleep at 10:00:00 PM"))
        << window->MoodInfoCanvasLine1->accessibleName().toStdString();

    sheet->allDone();
    delete sheet.data();
    Clock::setSource({});
}

TEST_F(MainWindowTest, ChoosingAThemeFillsTheMoodsAndChoosingAMoodPlaysIt)
{
    MoodStore& moods = program->core().moods();
    ASSERT_GT(moods.themeCount(), 1);
    window->ThemesListbox->setListIndex(1);
    EXPECT_EQ(moods.currentTheme(), 1);
    const QList<int> theme1 = moods.themeMoods(1);
    ASSERT_EQ(window->MoodsListbox->RowCount(), theme1.size());
    for (int r = 0; r < theme1.size(); ++r)
        EXPECT_EQ(window->MoodsListbox->Cell(r, 1), moods.name(theme1.at(r)));

    // Return on a highlighted row plays its mood.
    const int pick = theme1.size() - 1;
    ASSERT_NE(theme1.at(pick), Mood::Num);
    window->MoodsListbox->setListIndex(pick);
    window->MoodsListbox->setFocus();
    QTest::keyClick(window->MoodsListbox, Qt::Key_Return);
    EXPECT_EQ(Mood::Num, theme1.at(pick));
    EXPECT_EQ(Mood::currentMoodRow, pick);

    // A mood outside the shown theme plays all the same; its row is -1.
    int outside = -1;
    for (int m = 0; m < moods.count() && outside < 0; ++m)
        if (!theme1.contains(m))
            outside = m;
    ASSERT_GE(outside, 0);
    window->ChangeMood(outside, false);
    EXPECT_EQ(Mood::Num, outside);
    EXPECT_EQ(Mood::currentMoodRow, -1);
    // A double-click on the first information line selects the playing
    // mood's row for the editor: none here, so the selection is cleared.
    ASSERT_GE(window->MoodsListbox->ListIndex(), 0);
    QTest::mouseDClick(window->MoodInfoCanvasLine1, Qt::LeftButton);
    EXPECT_EQ(window->MoodsListbox->ListIndex(), -1);
}

TEST_F(MainWindowTest, TheCloseBoxHidesAndTheHiddenStateSurvivesARestart)
{
    const int entries = (QTest::mouseClick(window->PausedMoodButtonCanvas, Qt::LeftButton), undo().index());
    EXPECT_FALSE(window->close());
    EXPECT_FALSE(window->isVisible());
    EXPECT_TRUE(MainWindowSettings::GWwindowHidden);
    // Window > GlimWaver brings it back with its history.
    shell->actions().item("WindowGlimWaver")->trigger();
    EXPECT_TRUE(window->isVisible());
    EXPECT_FALSE(MainWindowSettings::GWwindowHidden);
    EXPECT_EQ(undo().index(), entries);
    window->close();

    // With a tray icon the next start leaves it hidden; without one it shows.
    launch(true);
    EXPECT_TRUE(MainWindowSettings::GWwindowHidden);
    EXPECT_FALSE(window->isVisible());
    launch(false);
    EXPECT_TRUE(window->isVisible());
}

TEST_F(MainWindowTest, StoredPlacesOffTheScreenComeBackAtNoLessThanTheMinimum)
{
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    const struct {
        int left, top, width, height;
    } stored[] = { { -5000, -5000, 610, 350 }, { 99999, 99999, 100000, 100000 }, { 10, 10, -7, 3 } };
    for (const auto& s : stored) {
        SCOPED_TRACE(s.left);
        window->hide();
        MainWindowSettings::GlimWaverLeft = s.left;
        MainWindowSettings::GlimWaverTop = s.top;
        MainWindowSettings::WindowWidth = s.width;
        MainWindowSettings::WindowHeight = s.height;
        window->SetUp();
        const QRect placed(window->pos(), window->size());
        EXPECT_GE(window->content()->width(), 610);
        EXPECT_GE(window->content()->height(), 350);
        EXPECT_GE(placed.intersected(screen).width(), 100);
        EXPECT_GE(placed.intersected(screen).height(), 100);
    }
}

TEST_F(MainWindowTest, SmallModeShowsThePanelAloneAndEachModeKeepsItsPlace)
{
    window->move(40, 50);
    window->resize(800, 400 + window->height() - window->content()->height());
    MainWindowSettings::WindowSmall = true;
    window->UpdateWindowSmall();
    EXPECT_EQ(window->content()->size(), QSize(445, 62));
    EXPECT_EQ(window->minimumWidth(), window->maximumWidth()); // not resizable
    EXPECT_FALSE(window->MoodsListbox->isVisible());
    EXPECT_FALSE(window->SleepWakeTimeButton->isVisible());
    EXPECT_TRUE(window->Marquee->isVisible());
    EXPECT_EQ(at(window->VolumeSuperSlider), QRect(312, 26, 85, 17));
    window->move(300, 20);

    MainWindowSettings::WindowSmall = false;
    window->UpdateWindowSmall();
    EXPECT_EQ(window->content()->size(), QSize(800, 400));
    EXPECT_EQ(window->pos(), QPoint(40, 50));
    EXPECT_TRUE(window->MoodsListbox->isVisible());
    MainWindowSettings::WindowSmall = true;
    window->UpdateWindowSmall();
    EXPECT_EQ(window->pos(), QPoint(300, 20));

    // On a desktop the window slides there; it ends at the same bounds.
    window->animateModeSwitch = true;
    MainWindowSettings::WindowSmall = false;
    window->UpdateWindowSmall();
    EXPECT_TRUE(window->modeSwitching());
    for (int waited = 0; window->modeSwitching() && waited < 5000; waited += 20)
        QTest::qWait(20);
    EXPECT_FALSE(window->modeSwitching());
    EXPECT_EQ(window->content()->size(), QSize(800, 400));
    EXPECT_EQ(window->pos(), QPoint(40, 50));
    EXPECT_TRUE(window->MoodsListbox->isVisible());
    EXPECT_EQ(MainWindowSettings::GlimWaverSmallLeft, 300); // the slide stored no place on the way
}

TEST_F(MainWindowTest, TheDividerKeepsTheMoodsListAHundredWide)
{
    window->MoodThemeDivider->controlLength = 200;
    window->MoodThemeDivider->forceChange();
    EXPECT_EQ(MainWindowSettings::ThemeWidth, 200);
    EXPECT_EQ(window->MoodThemeDivider->adjMax, 510);
    EXPECT_EQ(window->ThemeListLabel->width(), 199);
    // A themes list wider than the window allows gives way, and gets its width back.
    MainWindowSettings::ThemeWidth = 560;
    window->AdjWinContents();
    EXPECT_EQ(window->MoodsListbox->width(), 100);
    window->resize(1000, window->height());
    EXPECT_EQ(window->ThemesListbox->width(), 560);
}

TEST_F(MainWindowTest, TheTickerRunsOnlyWhileTheWindowShows)
{
    eventTimerClass& ticker = program->windowTimers()->theMarqueeScrollTimer();
    EXPECT_TRUE(ticker.isArmed(0));
    window->close();
    EXPECT_FALSE(ticker.isArmed(0));
    window->SetUp();
    EXPECT_TRUE(ticker.isArmed(0));
    // Minimised: the ticker rests and the state is kept for the next run.
    window->showMinimized();
    EXPECT_TRUE(MainWindowSettings::WindowMinimized[0]);
    EXPECT_FALSE(ticker.isArmed(0));
    window->showNormal();
    EXPECT_FALSE(MainWindowSettings::WindowMinimized[0]);
    EXPECT_TRUE(ticker.isArmed(0));
}

} // namespace

namespace {

// Dragging the window by its background moves it only while the preference
// is on, never with the right button, and only once the pointer has gone
// the drag distance (Qt's 10 pixels here) with the button held: a click
// whose pointer slips a few pixels moves nothing. (Offscreen no window
// manager takes the move: the window follows the pointer itself.)
TEST_F(MainWindowTest, DraggingTheBackgroundMovesTheWindowWhileThePreferenceIsOn)
{
    const struct {
        const char* what;
        bool windowDrag;
        Qt::MouseButton button;
        QPoint travel;
        bool moves;
    } cases[] = { { "drag on", true, Qt::LeftButton, { 30, 20 }, true },
        { "drag off", false, Qt::LeftButton, { 30, 20 }, false },
        { "right button", true, Qt::RightButton, { 30, 20 }, false },
        { "a click that slips", true, Qt::LeftButton, { 4, 3 }, false } };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        MainWindowSettings::WindowDrag = c.windowDrag;
        window->move(100, 100);
        const QPoint start = window->pos();
        // A spot of the top panel that no control covers.
        const QPoint spot(300, 58);
        ASSERT_EQ(window->content()->childAt(spot), nullptr); // the panel lets the mouse through
        QTest::mousePress(window->content(), c.button, {}, spot);
        QMouseEvent move(QEvent::MouseMove, QPointF(spot + c.travel),
            window->content()->mapToGlobal(QPointF(spot + c.travel)), Qt::NoButton, c.button, {});
        QCoreApplication::sendEvent(window->content(), &move);
        QTest::mouseRelease(window->content(), c.button, {}, spot + c.travel);
        EXPECT_EQ(window->pos(), c.moves ? start + c.travel : start);
    }
}

// While muted the overall volume slider rests: neither the mouse nor a
// screen reader's value change brings the sound back behind the ticked Mute.
TEST_F(MainWindowTest, WhileMutedTheVolumeSliderRests)
{
    PlayerState& player = program->core().player();
    const int level = player.level(0);
    QTest::mouseClick(window->VolumeMuteButton, Qt::LeftButton);
    ASSERT_TRUE(player.muted(0));
    EXPECT_FALSE(window->VolumeSuperSlider->isEnabled());

    SuperSlider* slider = window->VolumeSuperSlider;
    QTest::mousePress(slider, Qt::LeftButton, {}, QPoint(2, 8));
    QTest::mouseMove(slider, QPoint(slider->width() - 2, 8));
    QTest::mouseRelease(slider, Qt::LeftButton, {}, QPoint(slider->width() - 2, 8));
    QAccessibleInterface* access = QAccessible::queryAccessibleInterface(slider);
    ASSERT_NE(access, nullptr);
    ASSERT_NE(access->valueInterface(), nullptr);
    access->valueInterface()->setCurrentValue(level > 50 ? 10 : 90);
    EXPECT_TRUE(access->state().disabled);
    EXPECT_TRUE(player.muted(0));
    EXPECT_EQ(player.level(0), level);
    EXPECT_TRUE(keptPlayerValues().overallMuted());

    QTest::mouseClick(window->VolumeMuteButton, Qt::LeftButton);
    EXPECT_FALSE(player.muted(0));
    EXPECT_TRUE(slider->isEnabled());
}

// The running mood timer's bar is drawn in the status display's colours:
// the elapsed part, the two times and the play order on it, never one
// black bar; a screen reader hears the order and the time as they are
// drawn, as text: no progress bar, whose share a screen reader would call
// out in percent as the timer runs.
TEST_F(MainWindowTest, TheMoodTimerBarShowsItsTimesAndOrderInTheDisplayColours)
{
    QTest::mouseClick(window->MoodTimerOnButtonCanvas, Qt::LeftButton);
    ASSERT_TRUE(program->core().player().moodTimerOn());
    ProgressbarCanvas* bar = window->MoodProgressbarCanvas;
    EXPECT_NE(bar->backColor(), QColor(Qt::black));
    EXPECT_NE(bar->barColor(), bar->backColor());
    EXPECT_NE(bar->textColor(), bar->barColor());
    const QImage image = bar->grab().toImage();
    int textPixels = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            textPixels
                += image.pixelColor(x, y) != bar->backColor() && image.pixelColor(x, y) != bar->barColor()
                ? 1
                : 0;
    EXPECT_GT(textPixels, 60); // the times and the order are drawn on the bar

    QAccessibleInterface* access = QAccessible::queryAccessibleInterface(bar);
    ASSERT_NE(access, nullptr);
    EXPECT_EQ(access->role(), QAccessible::StaticText);
    EXPECT_EQ(access->text(QAccessible::Name), "Play In Order");
    const int total = bar->TotalTime();
    ASSERT_GT(total, 0);
    const QString shown = "00:00 of " + GlobalMethods::MinSec(total);
    EXPECT_EQ(access->text(QAccessible::Value), shown);
    ASSERT_NE(access->textInterface(), nullptr);
    EXPECT_EQ(access->textInterface()->text(0, access->textInterface()->characterCount()), shown);
    EXPECT_EQ(access->valueInterface(), nullptr);
}

// The search field's grey prompt fits the field and starts with its first
// letter, at the narrowest width of the window and at a wider one.
TEST_F(MainWindowTest, TheSearchPromptIsShownFromItsStart)
{
    for (const int width : { 610, 900 }) {
        SCOPED_TRACE(width);
        window->resize(width, window->height());
        QApplication::processEvents();
        QLineEdit* field = window->MoodNotifyingEditField;
        const QString prompt = field->text();
        ASSERT_FALSE(prompt.isEmpty());
        EXPECT_TRUE(prompt.startsWith("Se")) << prompt.toStdString();
        const QMargins margins = field->textMargins();
        EXPECT_LE(QFontMetrics(field->font()).horizontalAdvance(prompt),
            field->width() - margins.left() - margins.right() - 4);
        EXPECT_EQ(field->cursorPosition(), 0);
    }
}

// What a screen reader hears: the playing mood on the information lines,
// named lists, buttons named by what they do, and toggles whose state is
// the sound's.
TEST_F(MainWindowTest, ScreenReadersHearWhatIsShownAndPlaying)
{
    auto access = [](QWidget* w) {
        QAccessibleInterface* a = QAccessible::queryAccessibleInterface(w);
        EXPECT_NE(a, nullptr);
        return a;
    };
    EXPECT_TRUE(
        access(window->MoodInfoCanvasLine1)->text(QAccessible::Name).contains(Mood::Name.value(Mood::Num)))
        << access(window->MoodInfoCanvasLine1)->text(QAccessible::Name).toStdString();
    EXPECT_EQ(access(window->MoodInfoCanvasLine1)->text(QAccessible::Description), "Mood name, Instruments");
    EXPECT_FALSE(access(window->MoodInfoCanvasLine2)->text(QAccessible::Name).isEmpty());
    EXPECT_NE(access(window->MoodInfoCanvasLine2)->text(QAccessible::Name), "Mood file name, Soundfiles");

    const struct {
        QWidget* control;
        const char* name;
    } names[] = {
        { window->MoodsListbox, "Moods List" },
        { window->ThemesListbox, "Themes List" },
        { window->AddThemeButtonCanvas, "Add a Theme" },
        { window->RemoveThemeButtonCanvas, "Delete Themes" },
        { window->AddMoodButtonCanvas, "Add a Mood" },
        { window->DeleteMoodButtonCanvas, "Delete Moods" },
        { window->EditButtonCanvas, "Edit Mood" },
        { window->SleepWakeTimeButton, "Sleep off, Wake off" },
    };
    for (const auto& n : names)
        EXPECT_EQ(access(n.control)->text(QAccessible::Name), n.name) << n.name;

    // The pause button says what its face shows; the toggles read as on
    // exactly while running or muted, the timer's face after its name.
    PlayerState& player = program->core().player();
    QAccessibleInterface* pause = access(window->PausedMoodButtonCanvas);
    for (int click = 0; click < 2; ++click) {
        EXPECT_EQ(pause->text(QAccessible::Name), player.playing() ? "Pause" : "Play");
        EXPECT_FALSE(pause->state().checkable);
        QTest::mouseClick(window->PausedMoodButtonCanvas, Qt::LeftButton);
    }
    const struct {
        QWidget* button;
        std::function<QString()> name;
        std::function<bool()> on;
    } toggles[] = {
        { window->MoodTimerOnButtonCanvas,
            [&player] { return player.moodTimerOn() ? QStringLiteral("Mood Timer: Pause") : QStringLiteral("Mood Timer: Play"); },
            [&player] { return player.moodTimerOn(); } },
        { window->VolumeMuteButton, [] { return QStringLiteral("Mute Overall Volume"); },
            [&player] { return player.muted(0); } },
    };
    for (const auto& t : toggles) {
        QAccessibleInterface* a = access(t.button);
        SCOPED_TRACE(a->text(QAccessible::Name).toStdString());
        for (int click = 0; click < 2; ++click) {
            EXPECT_EQ(a->text(QAccessible::Name), t.name());
            EXPECT_TRUE(a->state().checkable);
            EXPECT_EQ(bool(a->state().checked), t.on());
            QTest::mouseClick(t.button, Qt::LeftButton);
        }
        EXPECT_EQ(bool(a->state().checked), t.on());
    }
}

} // namespace
