#pragma once

#include "engine/timing/event_timer.h"
#include "timectl/undoable_time_control.h"

#include <QLabel>
#include <QWidget>

#include <array>

class UndoableGroupBox;
class UndoableRadioButton;

// The timer panel (240 x 100): sets one wall-clock event timer either as a
// clock time ("At:", field tod) or as a time from now ("In:", field et), with
// the present time on a "Now:" row. Every change of either field goes at once
// into the bound timer and into the other field; the user's changes are
// recorded on the window's undo stack as "Clock" or "Elapsed" "Time Change",
// a switch between the two ways as "At/In" "Radio Button".
//
// Owners bind their live timer (setMyTimer) or load a copy of it
// (loadTimer), choose the mode (timeMode and init, or by switching a radio
// button on), then call setTime; after starting or stopping the timer they
// call setTimerState; while shown they call DisplayCurrentTime once a
// second. The panel never starts or stops the timer. Every time it writes
// is also told by eventTimeChanged, so an owner whose timer belongs to
// someone else loads a copy and hands each change to the timer's owner.
// Until an owner binds or loads one, the panel edits a timer of its own that
// starts at the present time. Main thread only.
class TimerControls : public QWidget {
    Q_OBJECT

public:
    explicit TimerControls(QWidget* parent = nullptr);

    // The timer the panel edits in place; nullptr binds the panel's own.
    void setMyTimer(EventTimer* timer);
    // The panel edits its own timer, a copy of timer (loaded again whenever
    // the owner's timer changes).
    void loadTimer(const EventTimer& timer);
    EventTimer* myTimer() const { return m_timer; }

    // Names the panel's group and controls for the timer it sets, in a
    // window that holds more than one panel: "Sleep" gives the group "Sleep
    // timer", the buttons "Sleep At:" and "Sleep In:", the fields "Sleep At"
    // and "Sleep In" (their parts "Sleep At: Hours" ...). Unnamed they are
    // "Timer", "At:", "In:", "At" and "In".
    void setTimerName(const QString& name);

    // 0 "At:" (clock time), 1 "In:" (time from now).
    int timeMode = 0;
    // The present time as last taken (local wall-clock seconds).
    double NowTime() const { return m_now; }

    void init();
    void setTime();
    void setTimerState(bool isOn);
    void DisplayCurrentTime();
    void DisplayEventStatus();
    void updateSelectedTimeField();

    UndoableTimeControl* tod() const { return m_tod; }
    UndoableTimeControl* et() const { return m_et; }
    UndoableRadioButton* modeSelectRadioButton(int i) const
    {
        return m_modeButtons.at(static_cast<size_t>(i));
    }
    UndoableGroupBox* TimerGroupBox() const { return m_group; }
    // 0 hours, 1 minutes, 2 seconds, 3 days of the present-time row.
    QLabel* currentTime(int i) const { return m_currentTime.at(static_cast<size_t>(i)); }
    QLabel* AMPMdisplay() const { return m_ampm; }

Q_SIGNALS:
    void timerStatus(bool isOn);
    void eventStatus(const QString& text);
    // The panel set its timer's event time and the time left to it.
    void eventTimeChanged(const QDateTime& at, double secondsLeft);

private:
    void modeSelectRadioButton_Action(int index);
    void field_setMode(int mode);
    void tod_updateTime(double eventTime, double duration);
    void et_updateTime(double eventTime, double duration);
    void writeTimer(double eventTime, double duration);

    UndoableGroupBox* m_group = nullptr;
    UndoableTimeControl* m_tod = nullptr;
    UndoableTimeControl* m_et = nullptr;
    std::array<UndoableRadioButton*, 2> m_modeButtons {};
    std::array<QLabel*, 4> m_currentTime {};
    QLabel* m_ampm = nullptr;
    EventTimer m_ownTimer;
    EventTimer* m_timer = &m_ownTimer;
    double m_now = 0;
};
