#pragma once

#include "controls/widgets/list_button.h"
#include "timectl/time_control.h"
#include "undo/undo_stack.h"

#include <QApplication>
#include <QTest>
#include <QWidget>

#include <cctype>
#include <string>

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
        QObject::connect(control, &Control::Modified, this, [this, what](const UndoableActionPtr& action) {
            stack.MakeUndo2(action, what, UndoStack::kSavePrefs);
        });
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

// What a control shows: "dd/hh:mm:ss", with " AM" or " PM" in clock form.
inline QString shown(const TimeControl& c)
{
    QString text
        = c.time(0)->text() + u'/' + c.time(1)->text() + u':' + c.time(2)->text() + u':' + c.time(3)->text();
    if (c.IsClock())
        text += u' ' + c.aButton()->Caption();
    return text;
}

// A table row's name as a test name: letters and digits, the rest '_'.
struct CaseName {
    template <class Info> std::string operator()(const Info& info) const
    {
        std::string name = info.param.name;
        for (char& ch : name)
            if (!std::isalnum(static_cast<unsigned char>(ch)))
                ch = '_';
        return name;
    }
};
