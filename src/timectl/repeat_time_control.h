#pragma once

#include "timectl/undoable_time_control.h"

#include <QWidget>

// The repeat-interval panel (190 x 80): "Repeat Every:" over one undoable
// duration field, 0 (no repeat) to 31 days. Every new value goes to the owner
// through updateTime; the user's changes are recorded on the window's undo
// stack as "Repeat" "Time Change", and an interval the user enters (typed,
// stepped or reset; not loaded by code, not restored by undo) is also told
// by intervalEntered, which owners hand to the core as the default repeat
// interval of new schedule rows (TimedPlay::setDefaultRepeatTime). Owners load an interval by
// setting repeatControl()'s secondsLeft and calling its setEventTime.
// Right after it is made, the focus waits on the second hours digit.
// Main thread only.
class RepeatTimeControl : public QWidget {
    Q_OBJECT

public:
    explicit RepeatTimeControl(QWidget* parent = nullptr);

    UndoableTimeControl* repeatControl() const { return m_field; }

Q_SIGNALS:
    void updateTime(double eventTime, double interval);
    // The user entered interval (after updateTime).
    void intervalEntered(double interval);

private:
    void repeatControl_updateTime(double eventTime, double interval);

    UndoableTimeControl* m_field = nullptr;
};
