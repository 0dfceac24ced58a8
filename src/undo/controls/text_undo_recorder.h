#pragma once

#include "undo/undoable_action.h"

#include <QKeyEvent>
#include <QMenu>
#include <QString>
#include <QVariant>

#include <functional>
#include <memory>

// The typing history shared by the undoable text field and text area.
//
// A change is recorded from the text as it stood before and after the
// widget applied it, so an action always describes what really changed,
// whatever Qt's key bindings did (a word deleted with Ctrl+Backspace, an
// input method's commit, a drop). Typed keys join one "Typing" run while
// each lands where the last one ended; Backspace and Delete join one
// "Delete" run while each removes text next to the last removal. The owner
// hears Modified at the first change of a run, and the run's action grows in
// place afterwards. A run ends at Enter (and Return where it is no text), a
// key that is neither text nor deletion, loss of focus, any other recorded
// change, and any caret or selection move that is not the run's own key
// (the mouse, arrow keys, the program), so an undo never restores text that
// was never there. Main thread only.
class TextUndoRecorder {
public:
    enum class Kind { Typing, Delete, Other };

    virtual ~TextUndoRecorder() = default;

    // The open runs; at most one is set.
    std::shared_ptr<ChangeAction> typingAction;
    std::shared_ptr<ChangeAction> deletingAction;
    // True from the start of a key press, an Edit command or an Undo until
    // the next text change has been told to the owner.
    bool userChanged = false;

    void endRuns()
    {
        typingAction.reset();
        deletingAction.reset();
    }

    // Runs change, which edits the text, and records what it did. Typing and
    // Delete join or open runs; Other records one action under menuText when
    // the text changed. The owner hears Modified before TextChange.
    void recordChange(Kind kind, const std::function<void()>& change, const QString& menuText = QString());

    // Hooks for the widget's signals.
    void caretMoved();
    void baseTextChanged();

    // Puts oldContents back selected, as a user change, and reports the
    // inverse action through fireModified with an empty menu text.
    void replay(const UndoableActionPtr& action);

    // Stores menuText in the action and hands it to the owner (emitModified),
    // ending the runs first when asked.
    void fireModified(const UndoableActionPtr& action, const QString& menuText, bool endFirst);
    // UndoProvider::FireModifiedEvent of both controls: fireModified after
    // ending the runs, a failure to the error handler.
    void fireModifiedEvent(const UndoableActionPtr& action, const QString& menuText);

    bool recording() const { return m_busy; }

protected:
    struct Before {
        QString text;
        int selStart = 0;
        int selEnd = 0;
        QVariant styled; // the area's runs, when asked for
    };

    virtual QString editText() const = 0;
    virtual int editSelStart() const = 0;
    virtual int editSelEnd() const = 0;
    virtual int editCaret() const = 0;
    // The styled snapshot, when the widget keeps styles (empty otherwise).
    virtual QVariant styledSnapshot() const { return {}; }
    // The replaced text as an action holds it: plain text for the field,
    // styled runs (or nothing for an empty range) for the area.
    virtual QVariant oldContentsOf(const Before& before, int pos, int length) const = 0;
    // front + back, as held contents.
    virtual QVariant joined(const QVariant& front, const QVariant& back) const = 0;
    virtual int contentsLength(const QVariant& contents) const;
    // Selects length characters from pos and replaces them by contents.
    virtual void replaceRange(int pos, int length, const QVariant& contents) = 0;
    virtual void selectRange(int pos, int length) = 0;
    // Raises the control's Modified signal.
    virtual void emitModified(const UndoableActionPtr& action) = 0;
    virtual void raiseTextChange() = 0;
    virtual UndoProvider* provider() = 0;

private:
    void flushTextChange();

    bool m_busy = false;
    bool m_replaying = false;
    bool m_textChangePending = false;
};

// The change between two texts, anchored at the caret so that repeated
// letters are placed where the edit really was: the edit starts at or before
// both the old selection start and the new caret, and ends at or after the
// new caret.
struct TextDifference {
    int pos = 0;
    int removed = 0;
    QString inserted;
    bool empty() const { return removed == 0 && inserted.isEmpty(); }
};
TextDifference textDifference(const QString& before, const QString& after, int oldSelStart, int newCaret);

// True for the key sequences of Qt's own text undo and redo, which the
// undoable text controls leave to the window.
bool isTextUndoShortcut(const QKeyEvent* event);
// An event() step of both controls: the shortcut check of Qt's own undo and
// redo is not taken, so the window's Undo and Redo shortcuts fire. True when
// the event was that check.
bool passTextUndoShortcut(QEvent* event);
// A key's text that types a character (not a control character or DEL).
bool isTypedText(const QString& key);

// The keys both undoable text controls answer before any other: Qt's own
// undo and redo go on to the window (the key is ignored), Paste and Cut are
// the control's Edit commands. True when the key was one of them.
template <class Control> bool takeEditKey(Control& control, QKeyEvent* event)
{
    if (isTextUndoShortcut(event)) {
        event->ignore();
        return true;
    }
    if (event->matches(QKeySequence::Paste)) {
        control.EditPaste();
        return true;
    }
    if (event->matches(QKeySequence::Cut)) {
        control.EditCut();
        return true;
    }
    return false;
}

// The context menu of both controls, routing every change through the
// recorder (Qt's own menu would undo through Qt's history): Cut, Copy,
// Paste, Delete and Select All, each enabled as the control says.
struct TextEditMenu {
    bool cut = false;
    bool copy = false;
    bool paste = false;
    bool clear = false;
    bool selectAll = true;
};
template <class Control, class Base>
void showTextEditMenu(Control* control, const QPoint& at, const TextEditMenu& enabled)
{
    QMenu menu(control);
    menu.addAction(Control::tr("Cu&t"), control, &Control::EditCut)->setEnabled(enabled.cut);
    menu.addAction(Control::tr("&Copy"), control, &Base::copy)->setEnabled(enabled.copy);
    menu.addAction(Control::tr("&Paste"), control, &Control::EditPaste)->setEnabled(enabled.paste);
    menu.addAction(Control::tr("Delete"), control, &Control::EditClear)->setEnabled(enabled.clear);
    menu.addSeparator();
    menu.addAction(Control::tr("Select All"), control, &Base::selectAll)->setEnabled(enabled.selectAll);
    menu.exec(at);
}
