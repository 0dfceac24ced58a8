/*
 * Drives the timer sheet and the play schedule's window through the commands the program opens
 * them with, then reads the results back from the core, the mood and picture tables and the mood
 * file. The fixture puts module-wide state back before and after a test, because the schedule, the
 * settings and the clock outlive a single window. Time stands still at the fixture's now until a
 * test assigns a new one. A sheet has to be answered from inside its own command, so runSheet()
 * queues the answer, while the schedule's window stays open after its command and is worked on
 * directly.
 */
#include "windows/timers/time_of_day_window.h"
#include "state/pictures.h"
#include "windows/timers/timer_sheet.h"
#include "windows/timers/timer_windows.h"

#include "controls/drawn/button_canvas.h"
#include "controls/listbox/listbox_plus.h"
#include "controls/widgets/add_remove_buttons.h"
#include "core/glimwaver_core.h"
#include "core/play_schedule.h"
#include "core/timer_requests.h"
#include "engine/mood_sound.h"
#include "engine/timing/event_timer.h"
#include "engine_rig.h"
#include "model/mood.h"
#include "model/mood_column.h"
#include "model/mood_tables.h"
#include "moodfile/mood_file.h"
#include "pictures/scene_state.h"
#include "scripted_asker.h"
#include "services/clock.h"
#include "services/globals.h"
#include "services/my_msg.h"
#include "services/random.h"
#include "state/kept_settings.h"
#include "state/text_file_values.h"
#include "state/time_of_day_table.h"
#include "state/window_settings.h"
#include "timectl/repeat_time_control.h"
#include "timectl/time_edit_field.h"
#include "timectl/timer_controls.h"
#include "timers/time_of_day.h"
#include "undo/controls/undoable_choice_controls.h"
#include "undo/widgets/undoable_slider.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QAccessibleValueInterface>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using EngineTest::Rig;

namespace {

// The engine playing mood 0 on virtual time, the core over it, the pictures
// and the timer windows on both, as the program puts them together, with the
// wall clock at 10 January 2026, 11:00:00.
class TimerWindowsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Answer number 1 is given to whatever is asked through the asker, so a question cannot
        // hold up a test.
        asker.answerWith([](const Question&) { return 1; });
        MainWindowSettings::resetModuleState();
        // The lambda reads now at each call, so assigning now in a test moves the wall clock at
        // once. It also holds this, which is why TearDown() takes the source away again before the
        // fixture goes.
        Clock::setSource([this] { return now; });
        ScheduleTable::resetModuleState();
        TimeOfDay::resetTimingState();
        // The stored height is below the window's minimum of 440 on purpose: the schedule tests
        // expect the window to open at 465 by 440.
        ScheduleSettings::TimerWindowWidth = 465;
        ScheduleSettings::TimerWindowHeight = 430;
        // A failed assertion here ends SetUp() before windows is made; TearDown() still runs, and
        // resetting an empty pointer does nothing.
        ASSERT_TRUE(dir.isValid());
        // The mood file lies in the temporary directory, so rows written during a test go there
        // and vanish with it.
        MoodFileName::MoodsFileName = dir.filePath(QStringLiteral("Timers.glwv"));
        core.engineStarted();
        rig.play(0);
        core.moods().refreshCurrentRow();
        windows = std::make_unique<TimerWindows>(core, scenes);
    }
    void TearDown() override
    {
        // The windows go first, while the core, the scenes and the module state they were built on
        // still stand.
        windows.reset();
        Clock::setSource({});
        ScheduleTable::resetModuleState();
        TimeOfDay::resetTimingState();
        myMsg::resetPresenter();
        // The deletion test turns the questions off; a later test must find them on again.
        myMsg::AskFirst = true;
        Pictures::values = Pictures::Values {};
        MainWindowSettings::resetModuleState();
    }

    // The sheet as its command shows it; answer acts on it once it is up
    // (and presses Done or Cancel).
    void runSheet(const std::function<void()>& command, std::function<void(TimerSheet&)> answer)
    {
        // Counts from zero for this one command, so a test can also tell that no sheet came up at
        // all.
        shown = 0;
        const QMetaObject::Connection answering
            = QObject::connect(windows.get(), &TimerWindows::sheetShown, [this, answer](TimerSheet& sheet) {
                  ++shown;
                  // The answer waits for the next turn of the event loop, when the sheet is up.
                  // With the sheet as context, the call is dropped if the sheet is destroyed
                  // first.
                  QTimer::singleShot(0, &sheet, [&sheet, answer] { answer(sheet); });
              });
        // The command has to run an event loop until the sheet closes: the queued answer is
        // carried out in there, and callers check its results as soon as runSheet() returns.
        command();
        // Without this, a second runSheet() in the same test would run the first answer on its
        // sheet too and count the sheet twice.
        QObject::disconnect(answering);
    }
    // A change as the user (or a screen reader) makes it, in the numbers the
    // slider draws: the length slider's track reads minutes.
    static void userSets(QWidget* slider, double value)
    {
        // Goes through the accessibility value rather than the slider's position, which counts
        // ten-second steps: on the length slider 5 means five minutes, so position 30 and a
        // setting of 300 seconds. A failed assertion here leaves this helper, not the calling
        // test.
        QAccessibleInterface* access = QAccessible::queryAccessibleInterface(slider);
        ASSERT_NE(access, nullptr);
        ASSERT_NE(access->valueInterface(), nullptr);
        access->valueInterface()->setCurrentValue(value);
    }
    static void screenshot(QWidget& window, const char* name)
    {
        // Pictures are written only when the variable names a folder; an ordinary run saves
        // nothing.
        const QByteArray folder = qgetenv("GW_SCREENSHOT_DIR");
        if (!folder.isEmpty())
            window.grab().save(QString::fromLocal8Bit(folder) + QLatin1Char('/') + QLatin1String(name));
    }
    // Every control a user can reach is heard by a name.
    static void expectNamedControls(QWidget& window)
    {
        for (QWidget* w : window.findChildren<QWidget*>()) {
            // Besides the known control classes, anything that accepts focus counts as a control,
            // so a new kind of widget is checked without being listed here.
            const bool control = qobject_cast<QAbstractButton*>(w) || qobject_cast<QComboBox*>(w)
                || qobject_cast<SuperSlider*>(w) || qobject_cast<ButtonCanvas*>(w) || qobject_cast<Listbox*>(w)
                || qobject_cast<AddRemoveButtons*>(w) || w->focusPolicy() != Qt::NoFocus;
            // Direct children of a scroll area, such as its viewport and scroll bar containers,
            // are parts of the control around them and need no name of their own. isVisibleTo()
            // asks whether a widget would show with the window, so hidden ones are passed over.
            if (!control || !w->isVisibleTo(&window) || qobject_cast<QAbstractScrollArea*>(w->parentWidget()))
                continue;
            QAccessibleInterface* access = QAccessible::queryAccessibleInterface(w);
            ASSERT_NE(access, nullptr) << w->objectName().toStdString();
            EXPECT_FALSE(access->text(QAccessible::Name).trimmed().isEmpty())
                << w->metaObject()->className() << " " << w->objectName().toStdString();
        }
    }
    // days counts on from 10 January 2026, the day the fixture's clock starts on: at(0, 30, 0, 1)
    // is half past midnight on the 11th.
    QDateTime at(int h, int m, int s = 0, int days = 0) const
    {
        return QDateTime(QDate(2026, 1, 10).addDays(days), QTime(h, m, s));
    }
    // The schedule's window as its command opens it.
    TimeOfDayWindow& openSchedule()
    {
        // This command returns with the window open, so tests act on it straight away and need no
        // queued answer as for the sheet.
        TimerRequests::program().requestScheduleWindow(nullptr);
        TimeOfDayWindow* w = windows->scheduleWindow();
        EXPECT_NE(w, nullptr);
        return *w;
    }
    // A row from the window's controls, as the user sets them and presses +.
    static void addFromControls(TimeOfDayWindow& w, int mood, const QDateTime& start, int repeat, int minPlay)
    {
        w.MoodSelectBox->setCurrentIndex(mood);
        EventTimer& timer = *w.tControls->myTimer();
        // The time is written straight into the panel's timer, and setTime() then takes it up; the
        // other way round the panel would go on with the old time.
        timer.EventTime = start;
        w.tControls->setTime();
        w.rtControl->repeatControl()->setSecondsLeft(repeat);
        w.rtControl->repeatControl()->setEventTime();
        // Set without an undo step, so building a row this way leaves the window's undo list to
        // the changes a test makes as a user.
        w.minMoodPlayTimeSlider->SetValueNoUndo(minPlay);
        // false adds a new row from the controls; true would replace the highlighted one.
        w.setSched(false);
    }
    static QStringList listRow(const TimeOfDayWindow& w, int row)
    {
        QStringList cells;
        // The four columns are the mood's name, the start, the repeat interval and the least play
        // time. Start and repeat carry a day count in front: a repeat of 86400 seconds reads
        // 01/00:00:00, and 90 seconds of play read 01:30.
        for (int c = 0; c < 4; ++c)
            cells << w.eventList->Cell(row, c);
        return cells;
    }

    QDateTime now { QDate(2026, 1, 10), QTime(11, 0, 0) };
    QTemporaryDir dir;
    ScriptedAsker asker;
    // Order matters from here on: members are built from top to bottom and destroyed in reverse.
    // soundOn needs both the rig and the core's engine, schedule refers into the core, and windows
    // is made over the core and the scenes.
    Rig rig { EngineTest::WithoutSound {} };
    GlimWaverCore core;
    EngineTest::SoundOn soundOn { rig, core.engine() };
    SceneState scenes { Random::shared() };
    PlaySchedule& schedule = core.schedule();
    std::unique_ptr<TimerWindows> windows;
    int shown = 0;
};

// ---- The timer sheet ------------------------------------------------------

// A repeat interval the user enters in the schedule's window is handed to the
// core as the default of new rows, announced once; one loaded by the window
// is not, and the controls of a new row start from it.
TEST_F(TimerWindowsTest, TheRepeatTheUserEntersBecomesTheCoresDefaultForNewRows)
{
    // The default is set to zero here and again at the end, since the fixture has no step of its
    // own that puts this value back.
    core.timedPlay().setDefaultRepeatTime(0);
    TimeOfDayWindow& w = openSchedule();
    QSignalSpy defaults(&core.timedPlay(), &TimedPlay::defaultRepeatTimeChanged);
    UndoableTimeControl* repeat = w.rtControl->repeatControl();
    repeat->setSecondsLeft(7200);
    repeat->setEventTime();
    EXPECT_EQ(defaults.count(), 0) << "loaded by the window";
    // Field 1 holds the hours, so one key press takes the loaded 7200 seconds to 10800. Unlike the
    // load above, this counts as the user's entry and reaches the core.
    QTest::keyClick(repeat->time(1), Qt::Key_Up);
    EXPECT_EQ(core.timedPlay().defaultRepeatTime(), 3 * 3600);
    EXPECT_EQ(defaults.count(), 1);
    // The control is emptied by the program, which leaves the core's default alone;
    // updateControls() then has to bring the three hours back from the core.
    repeat->setSecondsLeft(0);
    repeat->setEventTime();
    w.updateControls();
    EXPECT_EQ(repeat->secondsLeft(), 3 * 3600);
    w.close();
    core.timedPlay().setDefaultRepeatTime(0);
}

TEST_F(TimerWindowsTest, TheSheetShowsTheHostsLengthInTenSecondSteps)
{
    // The position is the length divided by ten and rounded down, at most 720, and the setting is
    // the position times ten: 95 gives 9 and 90, 7300 gives 720 and 7200. The label counts minutes
    // past sixty instead of turning to hours.
    const struct {
        int seconds;
        int position;
        int setting;
        const char* label;
    } cases[] = {
        { 95, 9, 90, "01:30 (mm:ss)" }, // the step below
        { 300, 30, 300, "05:00 (mm:ss)" },
        { 0, 0, 0, "00:00 (mm:ss)" },
        { 7300, 720, 7200, "120:00 (mm:ss)" }, // limited to two hours
    };
    for (const auto& c : cases) {
        TimerSheetSetup setup;
        setup.titlePrefix = QStringLiteral("Mood Timer: ");
        setup.itemName = QStringLiteral("Dawn");
        setup.order = 2;
        setup.markedCount = 0;
        setup.timerOn = true;
        setup.changeAll = true;
        setup.seconds = c.seconds;
        TimerSheet sheet(setup, nullptr);
        EXPECT_EQ(sheet.EventTimeSuperSlide->value(), c.position) << c.seconds;
        EXPECT_EQ(sheet.values().TimerSetting, c.setting) << c.seconds;
        EXPECT_EQ(sheet.EventTimeSuperSlide->model().Label, c.label) << c.seconds;
        // The host's other values stand, and nothing is recorded.
        EXPECT_TRUE(sheet.values().TimerOn);
        EXPECT_TRUE(sheet.values().ChangeAll);
        EXPECT_EQ(sheet.values().changeMode, 2);
        // The third button carries a check mark and the number of marked items, shown even when
        // that number is zero.
        EXPECT_EQ(sheet.modeRadioButton[2]->text(), QString(QChar(0x2713)) + QStringLiteral("Marked: 0"));
        EXPECT_EQ(sheet.TimerLabel->text(), "Mood Timer: Dawn");
        EXPECT_FALSE(sheet.uMgr()->HasUndo());
    }
}

TEST_F(TimerWindowsTest, EachChangeOnTheSheetIsUndoneOnItsOwn)
{
    TimerSheetSetup setup;
    setup.seconds = 600;
    TimerSheet sheet(setup, nullptr);
    sheet.show();
    userSets(sheet.EventTimeSuperSlide, 5);
    EXPECT_EQ(sheet.values().TimerSetting, 300);
    EXPECT_EQ(sheet.uMgr()->undoMenuText(), "Undo Interval Time Slider");
    sheet.TimerOnCheck->click();
    EXPECT_EQ(sheet.uMgr()->undoMenuText(), "Undo Timer On Checkbox");
    sheet.modeRadioButton[1]->click();
    EXPECT_EQ(sheet.uMgr()->undoMenuText(), "Undo Order Radio Button");
    EXPECT_EQ(sheet.values().changeMode, 1);

    // Undo runs newest first: the order goes from 1 back to 0, the check box back to off, and the
    // length from 300 to the 600 it was opened with. A change that was merged with its neighbour
    // would break this sequence.
    sheet.uMgr()->Undo();
    EXPECT_EQ(sheet.values().changeMode, 0);
    sheet.uMgr()->Undo();
    EXPECT_FALSE(sheet.values().TimerOn);
    sheet.uMgr()->Undo();
    EXPECT_EQ(sheet.values().TimerSetting, 600);
    EXPECT_EQ(sheet.EventTimeSuperSlide->model().Label, "10:00 (mm:ss)");
    EXPECT_EQ(sheet.contextItems(), QStringList { QStringLiteral("Help") });
    sheet.close();
}

TEST_F(TimerWindowsTest, MoodTimerDoneWritesTheHighlightedMoodOrEveryMood)
{
    const QList<int> shownMoods = core.moods().themeMoods(core.moods().currentTheme());
    // Row 3 is read below as the neighbour that must stay unchanged, so the theme needs at least
    // four moods.
    ASSERT_GT(shownMoods.size(), 3);
    const int edited = shownMoods.at(2);
    // The highlight is a row of the theme's list, not a mood number, so the mood edited is the one
    // listed at row 2.
    core.moods().setHighlightedRow(2);
    const double otherBefore = Mood::Set(shownMoods.at(3), PlayTime);

    QString title;
    runSheet([this] { core.player().setupMoodTimer(nullptr); },
        [&title](TimerSheet& s) {
            title = s.TimerLabel->text();
            userSets(s.EventTimeSuperSlide, 2);
            s.modeRadioButton[1]->click();
            s.done();
        });
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(title, QStringLiteral("Mood Timer: ") + core.moods().name(edited));
    EXPECT_EQ(Mood::Set(edited, PlayTime), 120);
    EXPECT_EQ(Mood::Set(shownMoods.at(3), PlayTime), otherBefore);
    EXPECT_EQ(core.player().moodChangeMode(), 1);

    // Change All: every mood of the table, the slider untouched.
    runSheet([this] { core.player().setupMoodTimer(nullptr); },
        [](TimerSheet& s) {
            // The sheet opens on the 120 seconds saved by the first run, so with the slider left
            // alone that length goes to every mood.
            s.ChangeAllCheck->click();
            s.TimerOnCheck->click();
            s.done();
        });
    for (int m = 0; m < Mood::NumMoods; ++m)
        EXPECT_EQ(Mood::Set(m, PlayTime), 120) << m;
    EXPECT_TRUE(TimerRequests::moodTimerChangeAll());
    EXPECT_TRUE(core.player().moodTimerOn());
}

TEST_F(TimerWindowsTest, MoodTimerCancelLeavesEverythingAsItWas)
{
    // With no row highlighted the sheet falls back to the mood being played, which the title check
    // confirms.
    core.moods().setHighlightedRow(-1);
    const int playing = core.moods().currentMood();
    const double before = Mood::Set(playing, PlayTime);
    const bool onBefore = core.player().moodTimerOn();
    const int modeBefore = core.player().moodChangeMode();
    QString title;
    runSheet([this] { core.player().setupMoodTimer(nullptr); },
        [&title](TimerSheet& s) {
            title = s.TimerLabel->text();
            // All the kinds of control are changed before Cancel, so a value written while the
            // sheet is still open would show in the checks below.
            userSets(s.EventTimeSuperSlide, 0);
            s.TimerOnCheck->click();
            s.ChangeAllCheck->click();
            s.modeRadioButton[2]->click();
            s.cancel();
        });
    EXPECT_EQ(title, QStringLiteral("Mood Timer: ") + core.moods().name(playing));
    EXPECT_EQ(Mood::Set(playing, PlayTime), before);
    EXPECT_EQ(core.player().moodTimerOn(), onBefore);
    EXPECT_EQ(core.player().moodChangeMode(), modeBefore);
    EXPECT_FALSE(TimerRequests::moodTimerChangeAll());
}

TEST_F(TimerWindowsTest, PictureTimerOpensOnlyWithPicturesAndEditsTheHighlightedOne)
{
    // No pictures are loaded yet, so the command opens nothing and the answer is never run.
    runSheet([this] { TimerRequests::program().requestSceneTimer(nullptr); }, [](TimerSheet& s) { s.done(); });
    EXPECT_EQ(shown, 0);

    Pictures::SceneCount = 3;
    // Pictures are numbered from 1; slot 0 of both lists holds the count instead, here 3.
    Pictures::SceneTitle = { QStringLiteral("3"), QStringLiteral("Lake"), QStringLiteral("Hill"), QStringLiteral("Sky") };
    Pictures::SceneTime = { 3, 60, 95, 60 };
    Pictures::PicNum = 1;
    // Highlighted rows count from 0 while pictures count from 1, so row 1 is picture 2, Hill, and
    // not Lake, which is on show.
    scenes.setHighlightedRow(1);
    QString title;
    int position = -1;
    runSheet([this] { TimerRequests::program().requestSceneTimer(nullptr); },
        [&](TimerSheet& s) {
            title = s.TimerLabel->text();
            position = s.EventTimeSuperSlide->value();
            s.TimerOnCheck->click();
            s.done();
        });
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(title, "Picture Timer: Hill");
    EXPECT_EQ(position, 9);
    // Done saves what the slider can show: the 95 seconds became position 9, so 90 are stored
    // although nobody moved it.
    EXPECT_EQ(Pictures::SceneTime[2], 90);
    EXPECT_EQ(Pictures::SceneTime[1], 60);
    EXPECT_TRUE(scenes.timerOn());

    // Change All with nothing highlighted: the picture on show, then all of them.
    scenes.setHighlightedRow(-1);
    runSheet([this] { TimerRequests::program().requestSceneTimer(nullptr); },
        [&](TimerSheet& s) {
            title = s.TimerLabel->text();
            s.ChangeAllCheck->click();
            // Half a minute on the track, which is stored as 30 seconds.
            userSets(s.EventTimeSuperSlide, 0.5);
            s.done();
        });
    EXPECT_EQ(title, "Picture Timer: Lake");
    for (int n = 1; n <= 3; ++n)
        EXPECT_EQ(Pictures::SceneTime[size_t(n)], 30) << n;
}

TEST_F(TimerWindowsTest, SheetsAreHeardAndLookAsDesigned)
{
    core.moods().setHighlightedRow(-1);
    runSheet([this] { core.player().setupMoodTimer(nullptr); },
        [](TimerSheet& s) {
            EXPECT_EQ(s.size(), QSize(460, 170));
            // Qt keeps the [*] placeholder for unsaved changes in the title it returns, so it is
            // removed before comparing.
            EXPECT_EQ(s.windowTitle().remove(QStringLiteral("[*]")), "Mood Timer");
            EXPECT_EQ(s.TimerInterval->title(), "Play Length (minutes)");
            EXPECT_EQ(s.TimerMode->title(), "Mood Play Order");
            expectNamedControls(s);
            screenshot(s, "mood-timer-sheet.png");
            s.done();
        });
    // At least one picture has to exist, or the command would open no sheet and the checks inside
    // the answer would not run.
    Pictures::SceneCount = 1;
    Pictures::SceneTitle = { QStringLiteral("1"), QStringLiteral("Lake") };
    Pictures::SceneTime = { 1, 300 };
    runSheet([this] { TimerRequests::program().requestSceneTimer(nullptr); },
        [](TimerSheet& s) {
            EXPECT_EQ(s.windowTitle().remove(QStringLiteral("[*]")), "Scene Timer");
            EXPECT_EQ(s.TimerInterval->title(), "Display Length (minutes)");
            EXPECT_EQ(s.TimerMode->title(), "Picture Display Order");
            expectNamedControls(s);
            screenshot(s, "picture-timer-sheet.png");
            s.done();
        });
}

// ---- The play schedule's window ------------------------------------------

TEST_F(TimerWindowsTest, ScheduleRowsAreAddedAndListedInFiringOrder)
{
    TimeOfDayWindow& w = openSchedule();
    EXPECT_TRUE(schedule.windowOpen());
    EXPECT_EQ(w.size(), QSize(465, 440)); // a stored height of 430 opens at 440
    EXPECT_EQ(w.windowTitle().remove(QStringLiteral("[*]")), "Mood Play Time");
    EXPECT_EQ(w.WindowTitle->text(), "Timer Off");
    // The On button cannot be chosen while the schedule has no rows.
    EXPECT_FALSE(w.EventTimerOnOffButton[1]->isEnabled());

    // Added out of order on purpose: 14:05 today, 00:30 tomorrow, 12:00 today. The list must sort
    // by date and time, so 00:30 comes last with day count 01, although its clock time is the
    // earliest.
    addFromControls(w, 3, at(14, 5), 86400, 90);
    addFromControls(w, 1, at(0, 30, 0, 1), 0, 0);
    addFromControls(w, 2, at(12, 0), 0, 300);
    ASSERT_EQ(schedule.rowCount(), 3);
    EXPECT_EQ(listRow(w, 0),
        QStringList({ core.moods().name(2), "00/12:00:00 PM", "00/00:00:00", "05:00" }));
    EXPECT_EQ(listRow(w, 1), QStringList({ core.moods().name(3), "00/2:05:00 PM", "01/00:00:00", "01:30" }));
    EXPECT_EQ(listRow(w, 2), QStringList({ core.moods().name(1), "01/12:30:00 AM", "00/00:00:00", "00:00" }));
    // The last mood chosen is the one highlighted after the refill.
    EXPECT_EQ(w.eventList->ListIndex(), 0);
    EXPECT_TRUE(w.updateMoodButton->IsEnabled());

    w.EventTimerOnOffButton[1]->click();
    EXPECT_TRUE(schedule.timerOn());
    EXPECT_EQ(w.WindowTitle->text(), QStringLiteral("Next at 12:00:00 PM: ") + core.moods().name(2));

    // Update moves the highlighted row to its new place.
    w.eventList->setListIndex(0);
    // Two days on at 18:00 is later than both other rows, so the updated row moves from the top to
    // the bottom with day count 02.
    w.tControls->myTimer()->EventTime = at(18, 0, 0, 2);
    w.tControls->setTime();
    w.setSched(true);
    EXPECT_EQ(listRow(w, 2)[1], "02/6:00:00 PM");
    EXPECT_EQ(schedule.row(2).mood, 2);

    // The rows went to the mood file at once and come back from it.
    w.done();
    EXPECT_FALSE(schedule.windowOpen());
    // The table in memory is emptied first, so the rows found after reading can only have come
    // from the file.
    ScheduleTable::resetModuleState();
    MoodsFile::GetMoodsFile(MoodFileName::MoodsFileName);
    ASSERT_EQ(schedule.rowCount(), 3);
    EXPECT_EQ(schedule.row(0).mood, 3);
    EXPECT_EQ(schedule.row(2).start, TextFileValues::TotalSeconds(at(18, 0, 0, 2)));
    EXPECT_TRUE(schedule.timerOn());
}

TEST_F(TimerWindowsTest, DeletingAsksAndAnEmptiedScheduleGoesOff)
{
    // A row is given as mood, start in total seconds, repeat interval and least play time; zero in
    // the last two means no repeat and no least time.
    schedule.addRow({ 1, TextFileValues::TotalSeconds(at(13, 0)), 0, 0 });
    schedule.addRow({ 2, TextFileValues::TotalSeconds(at(14, 0)), 0, 0 });
    schedule.addRow({ 3, TextFileValues::TotalSeconds(at(15, 0)), 0, 0 });
    schedule.setTimerOn(true, false);
    TimeOfDayWindow& w = openSchedule();
    ASSERT_EQ(w.eventList->RowCount(), 3);

    QStringList asked;
    int answer = 2; // Cancel
    // The presenter refers to answer, so changing that variable later changes the next reply. It
    // records the text and the default button, which lets the test check the wording and count the
    // questions.
    myMsg::setPresenter([&](const myMsg::Request& r) {
        asked << r.message + QLatin1Char('|') + r.explanation + QLatin1Char('|') + r.defaultCaption;
        return answer;
    });
    w.eventList->setListIndex(-1);
    w.Clear(); // nothing highlighted: a beep, no question
    EXPECT_TRUE(asked.isEmpty());

    w.eventList->setSelected(0, true);
    w.eventList->setSelected(2, true);
    w.Clear();
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked.at(0),
        "Are You SURE you want to DELETE the 2 highlighted Moods from the Schedule ?|This can NOT be undone!|Delete");
    EXPECT_EQ(schedule.rowCount(), 3);

    answer = 1;
    // With a single row highlighted the question names its mood instead of giving a number.
    // Deleting row 1 moves the row for mood 3 up into its place.
    w.eventList->setListIndex(1);
    w.Clear();
    EXPECT_EQ(asked.at(1),
        QStringLiteral("Are You SURE you want to DELETE the Mood\n\"") + core.moods().name(2)
            + QStringLiteral("\"\nfrom the Schedule ?|This can NOT be undone!|Delete"));
    ASSERT_EQ(schedule.rowCount(), 2);
    EXPECT_EQ(schedule.row(1).mood, 3);

    // With the questions off the rest go without asking.
    myMsg::AskFirst = false;
    w.eventList->setSelected(0, true);
    w.eventList->setSelected(1, true);
    w.Clear();
    // The count stays at the two questions asked earlier, although two more rows were deleted.
    EXPECT_EQ(asked.size(), 2);
    EXPECT_EQ(schedule.rowCount(), 0);
    EXPECT_FALSE(schedule.timerOn());
    EXPECT_TRUE(w.EventTimerOnOffButton[0]->isChecked());
    EXPECT_FALSE(w.EventTimerOnOffButton[1]->isEnabled());
    EXPECT_EQ(w.WindowTitle->text(), "Timer Off");
    w.done();
}

TEST_F(TimerWindowsTest, NothingFiresWhileTheWindowIsOpenAndCancelRevertsTheSettingsNotTheRows)
{
    schedule.addRow({ 4, TextFileValues::TotalSeconds(at(11, 0, 30)), 0, 0 });
    schedule.setTimerOn(true, false);
    TimeOfDayWindow& w = openSchedule();
    EXPECT_TRUE(w.EventTimerOnOffButton[1]->isChecked());

    // Past its start, the row stays while the window is open.
    now = at(11, 1);
    // The schedule's check is called by hand, thirty seconds after the row's start, so the row
    // could fire here if the open window did not hold it back.
    TimeOfDay::DoEventUpdate(core.engine());
    EXPECT_EQ(schedule.rowCount(), 1);

    w.EventTimerOnOffButton[0]->click();
    EXPECT_FALSE(schedule.timerOn());
    EXPECT_EQ(w.uMgr()->undoMenuText(), "Undo On/Off Radio Button");
    // This slider reads seconds, unlike the sheet's length slider: 300 is shown as 05:00 and
    // becomes the schedule's default at once, before the window is closed.
    userSets(w.minMoodPlayTimeSlider, 300);
    EXPECT_EQ(w.TimerValue->text(), "05:00");
    EXPECT_EQ(schedule.defaultMinPlayTime(), 300);
    addFromControls(w, 5, at(16, 0), 0, 60);
    ASSERT_EQ(schedule.rowCount(), 2);

    w.cancel();
    EXPECT_FALSE(schedule.windowOpen());
    // Cancel restores the switch to how it stood at opening, yet the row added meanwhile stays.
    EXPECT_TRUE(schedule.timerOn());
    EXPECT_EQ(schedule.rowCount(), 2);
    // Closed: the event is aimed at the first row again, which is past and fires.
    EXPECT_EQ(core.timedPlay().scheduleEvent().EventTime, at(11, 0, 30));
}

// The start and repeat panels edit a copy of the schedule's event: every
// time and interval the user sets reaches the live event through the core's
// commands (and their undo too), a row is made from what the core holds, and
// what the core is given or the schedule re-aims shows in the window.
TEST_F(TimerWindowsTest, ThePanelsSetTheScheduleEventThroughTheCoreAndFollowIt)
{
    TimedPlay& timed = core.timedPlay();
    timed.setDefaultRepeatTime(0);
    TimeOfDayWindow& w = openSchedule();
    const EventTimer& live = timed.scheduleEvent();
    ASSERT_NE(w.tControls->myTimer(), &live) << "the panel edits a copy";
    // The spy starts after the window has opened, so changes announced while opening are left out
    // of the exact counts below.
    QSignalSpy changes(&timed, &TimedPlay::scheduleEventChanged);

    // The user steps the clock field's hour on.
    QTest::keyClick(w.tControls->tod()->time(1), Qt::Key_Up);
    // One hour on from the clock's 11:00:00 is noon. The time left is measured from now, and the
    // panel's copy has to agree with the live event.
    EXPECT_EQ(live.EventTime, now.addSecs(3600));
    EXPECT_EQ(live.TimeLeft, 3600);
    EXPECT_EQ(w.tControls->myTimer()->EventTime, live.EventTime);
    EXPECT_EQ(changes.count(), 1);

    // And the repeat interval.
    UndoableTimeControl* repeat = w.rtControl->repeatControl();
    QTest::keyClick(repeat->time(1), Qt::Key_Up);
    // The size of the step is read back rather than assumed; what matters is that the live event
    // gets the same interval and turns recurring.
    const double entered = repeat->secondsLeft();
    EXPECT_GT(entered, 0);
    EXPECT_EQ(live.EventInterval, entered);
    EXPECT_TRUE(live.RecurringEvent);
    EXPECT_EQ(changes.count(), 2);

    // Undo goes back through the commands as well.
    w.uMgr()->Undo();
    EXPECT_EQ(live.EventInterval, 0);
    EXPECT_EQ(changes.count(), 3);

    // What the core is given is what the panel holds and what + adds.
    timed.setScheduleTime(at(15, 30), 4.5 * 3600);
    EXPECT_EQ(w.tControls->myTimer()->EventTime, at(15, 30));
    w.tControls->setTime();
    w.MoodSelectBox->setCurrentIndex(2);
    w.setSched(false);
    ASSERT_EQ(schedule.rowCount(), 1);
    EXPECT_EQ(schedule.row(0).start, TextFileValues::TotalSeconds(at(15, 30)));

    // Highlighting a row aims the event at it through the core.
    w.eventList->setListIndex(-1);
    // The event is first moved away to 20:00, nine hours from now, so finding it at 15:30
    // afterwards proves that highlighting the row aimed it again.
    timed.setScheduleTime(at(20, 0), 9 * 3600);
    changes.clear();
    w.eventList->setListIndex(0);
    EXPECT_EQ(live.EventTime, at(15, 30));
    EXPECT_EQ(live.TimeLeft, 4.5 * 3600);
    EXPECT_EQ(w.tControls->myTimer()->EventTime, at(15, 30));
    EXPECT_EQ(w.tControls->tod()->totalSeconds(), TextFileValues::TotalSeconds(at(15, 30)));
    EXPECT_GE(changes.count(), 1);
    w.done();
    timed.setDefaultRepeatTime(0);
}

TEST_F(TimerWindowsTest, RowsThatNameNoMoodAreRefused)
{
    // Mood numbers run from 0 to NumMoods - 1, so the values just outside both ends are refused,
    // and so is an update of row 0 while there are no rows.
    EXPECT_FALSE(schedule.addRow({ -1, TextFileValues::TotalSeconds(at(13, 0)), 0, 0 }));
    EXPECT_FALSE(schedule.addRow({ Mood::NumMoods, TextFileValues::TotalSeconds(at(13, 0)), 0, 0 }));
    EXPECT_FALSE(schedule.updateRow(0, { 1, TextFileValues::TotalSeconds(at(13, 0)), 0, 0 }));
    EXPECT_EQ(schedule.rowCount(), 0);
    // A switch on an empty schedule stays off.
    schedule.setTimerOn(true, true);
    EXPECT_FALSE(schedule.timerOn());

    TimeOfDayWindow& w = openSchedule();
    w.setSched(true); // no row highlighted
    w.MoodSelectBox->setCurrentIndex(-1);
    // The window keeps the chosen mood in myMoodNum beside the box's own index, so both are set to
    // none before trying to add.
    w.myMoodNum = -1;
    w.setSched(false); // no mood chosen
    EXPECT_EQ(schedule.rowCount(), 0);

    // A deleted mood takes its rows along; later moods move down.
    schedule.addRow({ 2, TextFileValues::TotalSeconds(at(13, 0)), 0, 0 });
    schedule.addRow({ 5, TextFileValues::TotalSeconds(at(14, 0)), 0, 0 });
    // The row for mood 2 goes with its mood, and the row for mood 5 now has to point at 4, since
    // later moods move down by one.
    TimeOfDay::forgetMood(2);
    TimeOfDay::setNextEvent(false);
    ASSERT_EQ(schedule.rowCount(), 1);
    EXPECT_EQ(schedule.row(0).mood, 4);
    w.done();
}

TEST_F(TimerWindowsTest, TheSecondOfTwoMoodsOfOneNameIsTheOneScheduled)
{
    // Moods 1 and 4 now share a name, so finding the mood by the text in the box would give 1; the
    // row has to follow the chosen index.
    core.moods().renameMood(4, core.moods().name(1));
    TimeOfDayWindow& w = openSchedule();
    addFromControls(w, 4, at(13, 0), 0, 0);
    ASSERT_EQ(schedule.rowCount(), 1);
    EXPECT_EQ(schedule.row(0).mood, 4);
    w.done();
}

TEST_F(TimerWindowsTest, ScheduleWindowIsHeardAndLooksAsDesigned)
{
    schedule.addRow({ 1, TextFileValues::TotalSeconds(at(13, 0)), 86400, 60 });
    schedule.addRow({ 2, TextFileValues::TotalSeconds(at(7, 30, 0, 1)), 0, 120 });
    schedule.setTimerOn(true, false);
    core.moods().setHighlightedRow(-1);
    TimeOfDayWindow& w = openSchedule();
    EXPECT_EQ(w.minimumSize(), QSize(465, 440));
    EXPECT_EQ(w.eventList->Heading(0), "Next Mood Play Event");
    EXPECT_EQ(w.eventList->Heading(3), "Min Play Time");
    EXPECT_EQ(w.contextItems(), QStringList({ "Help", "-", "Add selected Mood to schedule" }));
    // The menu grows from three entries to six once a row is highlighted.
    w.eventList->setListIndex(0);
    EXPECT_EQ(w.contextItems().size(), 6);
    expectNamedControls(w);
    screenshot(w, "schedule-window.png");
    // A larger window keeps its size for the next opening.
    w.resize(600, 500);
    // The list follows the width with 10 pixels free on either side (600 - 20 = 580), and the Done
    // button keeps to the lower right corner, ending 15 pixels from the right edge and 12 from the
    // bottom.
    EXPECT_EQ(w.eventList->geometry(), QRect(10, 30, 580, 210));
    EXPECT_EQ(w.doneButton->geometry(), QRect(525, 468, 60, 20));
    w.done();
    EXPECT_EQ(schedule.windowSize(), QSize(600, 500));
}

} // namespace
