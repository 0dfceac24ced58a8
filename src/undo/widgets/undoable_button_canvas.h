#pragma once

#include "controls/drawn/button_canvas.h"
#include "undo/undoable_action.h"

// The drawn button made undo-aware. A user click reports an action through
// Modified before Action runs, so the window's record exists before the click
// takes effect. Undo and Redo replay the click: a toggle flips its value
// again, Modified reports the replay and Action runs with userClicked set.
// The owner's Action handlers therefore toggle or step (never set), so that
// the replay reverses the change. Main thread only.
class UndoableButtonCanvas : public ButtonCanvas, public UndoProvider {
    Q_OBJECT
public:
    explicit UndoableButtonCanvas(QWidget* parent = nullptr, const DrawnLook* look = nullptr);

    void Undo(const UndoableActionPtr& action) override;
    void FireModifiedEvent(const UndoableActionPtr& action, const QString& menuText) override;
    void EndCurrentAction() override { }
    QString ClassName() const override { return QStringLiteral("UndoableButtonCanvas"); }

Q_SIGNALS:
    void Modified(const UndoableActionPtr& action);

private:
    void reportClick();

    bool m_replaying = false;
};
