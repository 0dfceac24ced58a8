#pragma once

#include "undo/widgets/undo_window.h"

#include <array>
#include <functional>

class QLabel;
class QPushButton;
class RepeatTimeControl;
class TimedPlay;
class TimerControls;
class UndoableCheckBox;
class UndoableGroupBox;
class UndoableRadioButton;
class UndoableSuperSlider;
class UndoableTimeControl;

// The "Sleep Timer" sheet: the sleep and the wake event timers (each a clock
// time or a time from now, on or off), one repeat interval for both, the
// fade length, whether the wake timer's On/Off follows the sleep timer's,
// and the computer sleep and wake option. It changes the sleep and wake
// events only through the core's commands (TimedPlay), its panels editing
// copies that follow the core's announcements: every change is in force at
// once and is recorded on the window's undo stack (preferences marked for
// the deferred save). Done
// keeps everything; Cancel takes back every change since the sheet opened
// and writes the files. While the sheet is open the sleep and wake events
// fire nothing and the panels' present time moves on once a second.
// Main thread only.
class SleepWakeTimerWindow : public UndoWindow {
    Q_OBJECT

public:
    struct Hooks {
        // The option's box was clicked (or its change undone): on asks for
        // permission, off switches the option off (ComputerSleepWake::wakeCheck).
        std::function<void(bool on)> wakeCheck;
        // The help book at topic and anchor.
        std::function<void(int topic, int anchor)> help;
    };

    // The fade time is set through timedPlay (the core), which the sheet follows.
    SleepWakeTimerWindow(TimedPlay& timedPlay, Hooks hooks, QWidget* parent = nullptr);
    ~SleepWakeTimerWindow() override;

    // Fills the sheet from the live settings and shows it on parent; returns at once.
    void startUp(QWidget* parent);
    // Stores the display modes and the time left, ends the open state and
    // closes.
    void allDone();
    // 0 sleep "At:", 1 sleep "In:", 2 wake "At:", 3 wake "In:", 4 repeat; 0 when none.
    int whoHasFocus() const;
    void setSleepWakeOnOffButtons();
    // The option switched by the program (the boxes follow without asking).
    void setComputerOption(bool on);

    QLabel* sleepTimeLabel = nullptr;
    QLabel* wakeTimeLabel = nullptr;
    TimerControls* sleepTimeControl = nullptr;
    TimerControls* wakeTimeControl = nullptr;
    UndoableGroupBox* SleepOnOffGroupBox = nullptr;
    std::array<UndoableRadioButton*, 2> SleepEventTimerOnOffButton {};
    RepeatTimeControl* rtControl = nullptr;
    UndoableGroupBox* WakeOnOffGroupBox = nullptr;
    std::array<UndoableRadioButton*, 2> WakeEventTimerOnOffButton {};
    UndoableCheckBox* LinkSleepWakeCheck = nullptr;
    UndoableCheckBox* sleepWakeComputerCheck = nullptr;
    UndoableSuperSlider* sleepWakeFadeTime = nullptr;
    QPushButton* CancelButton = nullptr;
    QPushButton* doneButton = nullptr;

    // The one open sheet, or nullptr.
    static SleepWakeTimerWindow* openSheet();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void build();
    void SleepEventTimerOnOffButton_Action(int index);
    void WakeEventTimerOnOffButton_Action(int index);
    void LinkSleepWakeCheck_Action();
    void sleepWakeFadeTime_ValueChanged();
    void rtControl_updateTime(double eventTime, double seconds);
    // The panels' copies of the events as the core holds them.
    void loadEvents();
    UndoableTimeControl* focusStop(int h) const;
    void record(const UndoableActionPtr& action, const QString& what);

    TimedPlay& m_timedPlay;
    Hooks m_hooks;
    bool m_closing = false;
};
