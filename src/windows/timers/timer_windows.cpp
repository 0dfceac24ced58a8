/*
 * Turns requests for the mood timer, the picture timer and the play schedule into windows, and
 * writes a finished sheet's values back to the player, the moods and the pictures. For a timer,
 * the current settings are copied into a setup, the sheet edits its own copy, and the stores are
 * touched after Done alone, so Cancel needs no undoing here. The item to change is chosen before
 * the sheet opens and kept until it closes. The schedule differs: it stays open by itself, and one
 * pointer tracks it so that a second request finds the same window.
 */
#include "windows/timers/timer_windows.h"

#include "core/glimwaver_core.h"
#include "core/timer_requests.h"
#include "pictures/scene_state.h"
#include "services/desktop/keyboard_requests.h"
#include "services/error_reporter.h"
#include "windows/timers/time_of_day_window.h"
#include "windows/timers/timer_sheet.h"

#include <QWidget>

namespace {

// Requests carry a plain QObject, so this finds the top-level window it belongs to. A null or
// non-widget sender gives null, and the window then opens without a parent.
QWidget* asWidget(QObject* window)
{
    auto* widget = qobject_cast<QWidget*>(window);
    return widget != nullptr ? widget->window() : nullptr;
}

} // namespace

TimerWindows::TimerWindows(GlimWaverCore& core, SceneState& scenes, QObject* parent)
    : QObject(parent)
    , m_core(core)
    , m_scenes(scenes)
{
    connect(&core.player(), &PlayerState::moodTimerSheetRequested, this,
        [this](QObject* window) { showMoodTimer(asWidget(window)); });
    TimerRequests& requests = TimerRequests::program();
    connect(&requests, &TimerRequests::sceneTimerRequested, this,
        [this](QObject* window) { showSceneTimer(asWidget(window)); });
    connect(&requests, &TimerRequests::scheduleWindowRequested, this,
        [this](QObject* window) { showSchedule(asWidget(window)); });
}

TimerWindows::~TimerWindows()
{
    // The window belongs to the widget it was opened over, if any, not to this object, so it is
    // deleted here. If it has already closed, the pointer is null and the delete does nothing.
    delete m_schedule.data();
}

std::optional<TimerSheetValues> TimerWindows::runSheet(const TimerSheetSetup& setup, QWidget* parent)
{
    TimerSheet sheet(setup, parent);
    // The sheet lives on this stack frame: a listener may use the reference while the sheet runs
    // but must not keep it.
    Q_EMIT sheetShown(sheet);
    if (!sheet.exec())
        return std::nullopt;
    return sheet.values();
}

void TimerWindows::showMoodTimer(QWidget* parent)
{
    ErrorReporter::Guarded([&] {
        MoodStore& moods = m_core.moods();
        PlayerState& player = m_core.player();
        // The mood of the moods list's highlighted row, else the playing one.
        const int row = moods.highlightedRow();
        const QList<int> shown = moods.themeMoods(moods.currentTheme());
        // A row is a position in the current theme's list, not a mood number: with moods 4, 7, 9
        // shown, row 1 means mood 7, while row -1 or 3 falls back to the playing mood.
        const int changeNum = row >= 0 && row < shown.size() ? shown.at(row) : moods.currentMood();
        TimerSheetSetup setup;
        setup.windowTitle = QStringLiteral("Mood Timer");
        setup.titlePrefix = QStringLiteral("Mood Timer: ");
        setup.itemName = moods.name(changeNum);
        setup.changeAll = TimerRequests::moodTimerChangeAll();
        setup.order = player.moodChangeMode();
        setup.markedCount = moods.markedCount();
        setup.timerOn = player.moodTimerOn();
        setup.lengthName = QStringLiteral("Play Length");
        setup.lengthUnit = QStringLiteral("minutes");
        setup.orderCaption = QStringLiteral("Mood Play Order");
        setup.helpText = QStringLiteral("Mood Play Length (minutes)");
        setup.seconds = moods.playTime(changeNum);
        // The play lengths are the mood file's: changes mark both files.
        setup.saveCode = UndoStack::kSaveBoth;
        const std::optional<TimerSheetValues> done = runSheet(setup, parent);
        if (!done)
            return;
        const TimerSheetValues& v = *done;
        player.setMoodTimerSettings(v.TimerOn, v.changeMode, v.ChangeAll);
        if (v.ChangeAll) {
            // Covers every mood in the store by number, not just those of the theme on show.
            for (int m = 0; m < moods.count(); ++m)
                moods.setPlayTime(m, v.TimerSetting);
        } else {
            moods.setPlayTime(changeNum, v.TimerSetting);
        }
    });
}

void TimerWindows::showSceneTimer(QWidget* parent)
{
    if (m_scenes.sceneCount() < 1)
        return;
    ErrorReporter::Guarded([&] {
        const int row = m_scenes.highlightedRow();
        // Rows count from 0 and pictures from 1: row 2 is picture 3, and no highlight (-1) gives
        // 0, which selects the current picture instead.
        int changeNum = row + 1;
        if (changeNum < 1)
            changeNum = m_scenes.picNum();
        TimerSheetSetup setup;
        setup.windowTitle = QStringLiteral("Scene Timer");
        setup.titlePrefix = QStringLiteral("Picture Timer: ");
        setup.itemName = m_scenes.title(changeNum);
        setup.changeAll = TimerRequests::sceneTimerChangeAll();
        setup.order = m_scenes.changeMode();
        setup.markedCount = m_scenes.markedCount();
        setup.timerOn = m_scenes.timerOn();
        setup.lengthName = QStringLiteral("Display Length");
        setup.lengthUnit = QStringLiteral("minutes");
        setup.orderCaption = QStringLiteral("Picture Display Order");
        setup.helpText = QStringLiteral("Picture Display Length (minutes)");
        setup.seconds = m_scenes.displayTime(changeNum);
        setup.saveCode = UndoStack::kSavePrefs;
        const std::optional<TimerSheetValues> done = runSheet(setup, parent);
        if (!done)
            return;
        const TimerSheetValues& v = *done;
        TimerRequests::setSceneTimerSettings(v.TimerOn, v.changeMode, v.ChangeAll);
        if (v.ChangeAll) {
            // Starts at 1 and includes the count, as pictures are numbered from 1.
            for (int n = 1; n <= m_scenes.sceneCount(); ++n)
                m_scenes.setDisplayTime(n, v.TimerSetting);
        } else {
            m_scenes.setDisplayTime(changeNum, v.TimerSetting);
        }
        // Each new length reaches the picture list's Timer cell and the
        // picture window's bar, which keeps the length of the picture it shows.
    });
}

TimeOfDayWindow* TimerWindows::scheduleWindow() const
{
    return m_schedule.data();
}

void TimerWindows::showSchedule(QWidget* parent)
{
    if (m_schedule) {
        m_schedule->raise();
        KeyboardRequests::askFor(m_schedule);
        return;
    }
    ErrorReporter::Guarded([&] {
        auto* window = new TimeOfDayWindow(m_core, parent);
        // Closing must destroy the window, since that is what clears m_schedule; a window merely
        // hidden would be raised by the next request rather than made anew.
        window->setAttribute(Qt::WA_DeleteOnClose);
        m_schedule = window;
        // Stays -1 without a valid highlighted row; unlike the mood timer, there is no fallback to
        // the playing mood.
        int mood = -1;
        const int row = m_core.moods().highlightedRow();
        const QList<int> shown = m_core.moods().themeMoods(m_core.moods().currentTheme());
        if (row >= 0 && row < shown.size())
            mood = shown.at(row);
        window->startUp(mood);
    });
}
