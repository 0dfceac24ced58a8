#pragma once

#include "timectl/time_control.h"
#include "undo/undoable_action.h"

// The time-entry control made undo-aware: every user change of its value
// (a typed digit, an arrow or wheel step, AM/PM or Reset) is one "Time
// Change" action holding the value before it, reported through Modified;
// the owner records it on its window's undo stack with MakeUndo2. Undo and
// Redo put the other value back through setEventTime, so the owner hears
// updateTime and applies a restored value as it applies a typed one. Values
// set by code and values restored by undo record nothing of their own.
//
// Changes are recorded only while the form agrees with myTimeMode (clock
// with 0, duration with 1). Main thread only.
class UndoableTimeControl : public TimeControl, public UndoProvider {
    Q_OBJECT

public:
    explicit UndoableTimeControl(bool isClock, QWidget* parent = nullptr);

    // The value the next recorded action restores.
    void initUndo(double value) { oldTime = value; }
    double undoStartValue() const { return oldTime; }

    void Undo(const UndoableActionPtr& action) override;
    void FireModifiedEvent(const UndoableActionPtr& action, const QString& menuText) override;
    void EndCurrentAction() override { }
    QString ClassName() const override { return QStringLiteral("UndoableTimeControl"); }

Q_SIGNALS:
    void Modified(const UndoableActionPtr& action);

protected:
    void onTimeInit(double value) override { initUndo(value); }
    void onSaveTime(double value) override;

private:
    void theValueChanged();

    double currentTime = 0;
    double oldTime = 0;
};
