/*
 * Turns edits of a text into undoable actions by comparing the text before and after each change.
 * recordChange runs the change, textDifference reduces it to one replaced stretch, and that
 * stretch either extends the open typing or deleting run or is fired as a new action. replay
 * applies an action and fires its inverse, so undo and redo take the same path. m_busy and
 * m_replaying mark the recorder's own work, when caret moves end no run and nested changes are not
 * recorded.
 */
#include "undo/controls/text_undo_recorder.h"

#include "services/error_reporter.h"

#include <algorithm>

// The caret settles where a change in repeated letters took place. Typing "a" at 1 in "aa" gives
// "aaa" with the caret at 2: the prefix stops at the old selection start, 1, and the suffix may
// take only the 1 character after the caret. The result is position 1, nothing removed, "a"
// inserted.
TextDifference textDifference(const QString& before, const QString& after, int oldSelStart, int newCaret)
{
    const int b = static_cast<int>(before.size());
    const int a = static_cast<int>(after.size());
    newCaret = std::clamp(newCaret, 0, a);
    const int maxPrefix = std::max(0, std::min({ oldSelStart, newCaret, a, b }));
    int p = 0;
    while (p < maxPrefix && before[p] == after[p])
        ++p;
    // The limits a - p and b - p keep the suffix from overlapping the prefix, so neither length
    // below can go negative.
    const int maxSuffix = std::max(0, std::min({ a - newCaret, a - p, b - p }));
    int s = 0;
    while (s < maxSuffix && before[b - 1 - s] == after[a - 1 - s])
        ++s;
    TextDifference d;
    d.pos = p;
    d.removed = b - p - s;
    d.inserted = after.mid(p, a - p - s);
    return d;
}

bool isTextUndoShortcut(const QKeyEvent* event)
{
    return event->matches(QKeySequence::Undo) || event->matches(QKeySequence::Redo);
}

bool passTextUndoShortcut(QEvent* event)
{
    if (event->type() != QEvent::ShortcutOverride || !isTextUndoShortcut(static_cast<QKeyEvent*>(event)))
        return false;
    // An ignored ShortcutOverride leaves the key to the shortcuts instead of the text widget. The
    // result true tells the caller that the event has been dealt with.
    event->ignore();
    return true;
}

bool isTypedText(const QString& key)
{
    return !key.isEmpty() && key.at(0) >= QLatin1Char(' ') && key.at(0) != QChar(0x7f);
}

void TextUndoRecorder::fireModified(const UndoableActionPtr& action, const QString& menuText, bool endFirst)
{
    if (endFirst)
        endRuns();
    action->menuText = menuText;
    emitModified(action);
}

void TextUndoRecorder::fireModifiedEvent(const UndoableActionPtr& action, const QString& menuText)
{
    ErrorReporter::Guarded([&] { fireModified(action, menuText, true); });
}

int TextUndoRecorder::contentsLength(const QVariant& contents) const
{
    return contents.isValid() ? static_cast<int>(contents.toString().size()) : 0;
}

void TextUndoRecorder::caretMoved()
{
    // A caret move by the user ends the run, so that later typing becomes an action of its own.
    if (!m_busy && !m_replaying)
        endRuns();
}

void TextUndoRecorder::baseTextChanged()
{
    if (m_busy) {
        // Held back until recordChange has dealt with the action, then raised once by
        // flushTextChange, however many changes came in between.
        m_textChangePending = true;
        return;
    }
    raiseTextChange();
    userChanged = false;
}

void TextUndoRecorder::flushTextChange()
{
    if (!m_textChangePending)
        return;
    m_textChangePending = false;
    raiseTextChange();
    userChanged = false;
}

void TextUndoRecorder::recordChange(Kind kind, const std::function<void()>& change, const QString& menuText)
{
    // A change inside a change (a drop into the area during its own drag) is
    // part of the outer one.
    if (m_busy || m_replaying) {
        change();
        return;
    }
    Before before;
    before.text = editText();
    before.selStart = editSelStart();
    before.selEnd = editSelEnd();
    // Only a change that can remove text needs the styles of what it removes.
    if (kind != Kind::Typing || before.selEnd > before.selStart)
        before.styled = styledSnapshot();
    m_busy = true;
    try {
        change();
    } catch (...) {
        // Left set, this would make each later change look nested, and none would be recorded.
        m_busy = false;
        throw;
    }
    m_busy = false;

    ErrorReporter::Guarded([&] {
        const TextDifference d = textDifference(before.text, editText(), before.selStart, editCaret());
        if (d.empty()) {
            // A key that changes nothing, such as Backspace at the start, leaves an open run as it
            // is.
            if (kind == Kind::Other)
                endRuns();
            return;
        }
        if (kind == Kind::Typing) {
            deletingAction.reset();
            // A run at 5 holding "ab" goes on only with an insertion at 7 that removes nothing.
            // The action already fired is lengthened through the shared pointer, so no second
            // Modified is raised.
            if (typingAction && d.removed == 0
                && d.pos == typingAction->pos + contentsLength(typingAction->newContents)) {
                typingAction->newContents = typingAction->newContents.toString() + d.inserted;
                return;
            }
            // A new run, as a direct Modified: going through the provider's
            // FireModifiedEvent would end the run just opened.
            auto action = std::make_shared<ChangeAction>(
                provider(), d.pos, oldContentsOf(before, d.pos, d.removed), QVariant(d.inserted));
            typingAction = action;
            fireModified(action, QStringLiteral("Typing"), false);
            return;
        }
        if (kind == Kind::Delete && d.inserted.isEmpty()) {
            typingAction.reset();
            const QVariant removed = oldContentsOf(before, d.pos, d.removed);
            // With a run at 4, deleting forward removes at 4 again and the text goes behind what
            // is held. Backspace removes the character at 3, and 3 + 1 is 4, so it goes in front
            // and the run now starts at 3.
            if (deletingAction) {
                if (d.pos == deletingAction->pos) { // forward: the caret stays
                    deletingAction->oldContents = joined(deletingAction->oldContents, removed);
                    return;
                }
                if (d.pos + d.removed == deletingAction->pos) { // backward
                    deletingAction->pos = d.pos;
                    deletingAction->oldContents = joined(removed, deletingAction->oldContents);
                    return;
                }
            }
            auto action = std::make_shared<ChangeAction>(provider(), d.pos, removed, QVariant(QString()));
            deletingAction = action;
            typingAction.reset();
            fireModified(action, QStringLiteral("Delete"), false);
            return;
        }
        // Anything else is one action of its own.
        endRuns();
        const QString text = !menuText.isEmpty() ? menuText
            : d.inserted.isEmpty()               ? QStringLiteral("Delete")
                                                 : QStringLiteral("Typing");
        auto action = std::make_shared<ChangeAction>(
            provider(), d.pos, oldContentsOf(before, d.pos, d.removed), QVariant(d.inserted));
        fireModified(action, text, true);
    });
    flushTextChange();
}

void TextUndoRecorder::replay(const UndoableActionPtr& action)
{
    auto change = std::dynamic_pointer_cast<ChangeAction>(action);
    if (!change)
        return;
    ErrorReporter::Guarded([&] {
        endRuns();
        userChanged = true;
        // Keeps the caret moves and changes caused by the replacement from being recorded as new
        // edits.
        m_replaying = true;
        const int length = static_cast<int>(editText().size());
        // Position and length are clamped to the present text, which may be shorter than when the
        // action was recorded.
        const int pos = std::clamp(change->pos, 0, length);
        const int replaced = std::clamp(contentsLength(change->newContents), 0, length - pos);
        replaceRange(pos, replaced, change->oldContents);
        selectRange(pos, contentsLength(change->oldContents));
        m_replaying = false;
        // The contents are swapped: undoing typed "cat" takes it out, and replaying this inverse
        // puts it back.
        auto inverse = std::make_shared<ChangeAction>(provider(), pos, change->newContents, change->oldContents);
        fireModified(inverse, QString(), true);
        userChanged = false;
    });
    // Repeated for the case that the guarded block was left early.
    m_replaying = false;
}
