#pragma once

#include "undo/undo_stack.h"

#include <QApplication>
#include <QTest>
#include <QWidget>

// A shown, active window for the time controls, so that focus moves and key
// events reach the focused field as they do for a user, with an undo stack
// that records what a control reports as MakeUndo2 does on the program's
// windows.
class TimeTestWindow : public QWidget, public UndoHost {
public:
    TimeTestWindow()
        : stack(this)
    {
        resize(300, 160);
    }
    void setModifiedMark(bool) override { }

    void open()
    {
        show();
        QApplication::setActiveWindow(this);
    }

    template <class Control> void records(Control* control, const QString& what)
    {
        QObject::connect(control, &Control::Modified, this,
            [this, what](const UndoableActionPtr& action) { stack.MakeUndo2(action, what, UndoStack::kSavePrefs); });
    }

    size_t entries() const { return stack.actions().size(); }

    UndoStack stack;
};

// Keys as the user types them, to whichever widget has the focus: digits and
// letters as themselves, '^' Up, 'v' Down, '<' Left, '>' Right, '~' Backspace,
// '#' Delete.
inline void typeKeys(const QString& keys)
{
    for (const QChar c : keys) {
        QWidget* target = QApplication::focusWidget();
        if (target == nullptr)
            return;
        switch (c.unicode()) {
        case '^':
            QTest::keyClick(target, Qt::Key_Up);
            break;
        case 'v':
            QTest::keyClick(target, Qt::Key_Down);
            break;
        case '<':
            QTest::keyClick(target, Qt::Key_Left);
            break;
        case '>':
            QTest::keyClick(target, Qt::Key_Right);
            break;
        case '~':
            QTest::keyClick(target, Qt::Key_Backspace);
            break;
        case '#':
            QTest::keyClick(target, Qt::Key_Delete);
            break;
        default:
            QTest::keyClick(target, c.toLatin1());
            break;
        }
    }
}
