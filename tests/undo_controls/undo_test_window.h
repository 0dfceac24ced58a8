#pragma once

#include "undo/undo_stack.h"

#include <QWidget>

// A window with its own history, recording what its controls report the
// way the program's windows do: Modified goes to MakeUndo2 with the
// control's description.
class UndoTestWindow : public QWidget, public UndoHost {
public:
    UndoTestWindow()
        : stack(this)
    {
        resize(400, 200);
        setWindowTitle(QStringLiteral("Test[*]"));
    }
    void setModifiedMark(bool modified) override { setWindowModified(modified); }

    template <class Control> void records(Control* control, const QString& description)
    {
        QObject::connect(control, &Control::Modified, this,
            [this, description](const UndoableActionPtr& action) { stack.MakeUndo2(action, description, 255); });
    }

    UndoStack stack;
};
