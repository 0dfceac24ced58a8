/*
 * Joins the computer's sleep and wake part to its windows. The constructor routes messages,
 * permission requests and their answers between the two, and hands changes of the option on to the
 * core's signal. openTimerSheet() keeps to one timer sheet at a time.
 */
#include "windows/sleepwake/sleep_wake_windows.h"

#include "core/timed_play.h"
#include "platform/window_toggles.h"
#include "services/desktop/keyboard_requests.h"
#include "sleepwake/power/computer_sleep_wake.h"
#include "windows/sleepwake/sleep_wake_msg_window.h"
#include "windows/sleepwake/sleep_wake_timer_window.h"
#include "windows/sleepwake/wake_permission_window.h"

#include <QApplication>

SleepWakeWindows::SleepWakeWindows(ComputerSleepWake& computer, TimedPlay& timedPlay, QObject* parent)
    : QObject(parent)
    , m_computer(computer)
    , m_timedPlay(timedPlay)
{
    ComputerSleepWake::Hooks hooks = computer.hooks();
    hooks.showMessage = [](const QString& message) { SleepWakeMsgWindow::show(message); };
    computer.setHooks(hooks);
    connect(&computer, &ComputerSleepWake::permissionWanted, this, [this] {
        WakePermissionWindow::open({ [this] { m_computer.checkPermission(); }, [this] { m_computer.cancelPermissionCheck(); } },
            QApplication::activeWindow());
    });
    // The answer may come after the window was cancelled and is gone; it is then dropped.
    connect(&computer, &ComputerSleepWake::permissionChecked, this, [](bool allowed, const QString& why) {
        if (WakePermissionWindow* window = WakePermissionWindow::existing())
            window->checked(allowed, why);
    });
    // Every window that shows the option observes the core's announcement.
    connect(&computer, &ComputerSleepWake::optionChanged, &timedPlay, &TimedPlay::computerSleepAllowedChanged);
}

SleepWakeWindows::~SleepWakeWindows()
{
    // Deleting a null pointer does nothing, so windows that are not open need no test. The
    // permission window's hooks capture this object and must not outlive it.
    delete m_sheet.data();
    delete WakePermissionWindow::existing();
    delete SleepWakeMsgWindow::existing();
}

SleepWakeTimerWindow* SleepWakeWindows::openTimerSheet(QWidget* parent)
{
    if (m_sheet) {
        m_sheet->raise();
        KeyboardRequests::askFor(m_sheet);
        return m_sheet.data();
    }
    SleepWakeTimerWindow::Hooks hooks;
    hooks.wakeCheck = [this](bool on) { m_computer.wakeCheck(on); };
    // m_sheet is read when help is called, by which time the assignment below has filled it.
    hooks.help = [this](int topic, int anchor) { WindowToggles::callForHelp(topic, anchor, m_sheet.data()); };
    m_sheet = new SleepWakeTimerWindow(m_timedPlay, std::move(hooks), parent);
    m_sheet->startUp(parent);
    return m_sheet.data();
}
