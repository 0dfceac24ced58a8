#pragma once

#include "undo/controls/text_undo_recorder.h"
#include "undo/undoable_action.h"

#include <QLineEdit>

#include <functional>

// A single-line text field whose typing, deleting and Edit commands become
// actions for the window's undo stack: one "Typing" or "Delete" action per
// run, "Paste", "Delete" (Cut) and "Clear" per command. Qt's own undo is off:
// Ctrl+Z and Ctrl+Shift+Z go on to the window's Edit menu. Changes made by
// the program (setText) are never recorded, and end the open run. In a
// password echo mode nothing is recorded, so no action holds the secret.
// Main thread only.
class UndoableTextField : public QLineEdit, public UndoProvider, protected TextUndoRecorder {
    Q_OBJECT
public:
    explicit UndoableTextField(QWidget* parent = nullptr);

    // Tab is typed text instead of moving the focus.
    bool AcceptTabs = false;
    // The owner's KeyDown: true consumes the key (nothing is typed or
    // recorded, the open run stays open).
    std::function<bool(const QString& key)> keyDownHandler;

    using TextUndoRecorder::deletingAction;
    using TextUndoRecorder::typingAction;
    using TextUndoRecorder::userChanged;

    // UndoProvider
    void Undo(const UndoableActionPtr& action) override;
    void FireModifiedEvent(const UndoableActionPtr& action, const QString& menuText) override
    {
        fireModifiedEvent(action, menuText);
    }
    void EndCurrentAction() override { endRuns(); }
    QString ClassName() const override { return QStringLiteral("UndoableTextField"); }

    // The Edit menu's commands, recorded and then done. Paste without text
    // on the clipboard does nothing.
    void EditPaste();
    void EditCut();
    void EditClear();

    // Style setters: the field has one style for all its text. Each applies
    // the style and records a "Style" action whose Undo puts the previous
    // style back.
    void SelBold(bool on);
    void SelItalic(bool on);
    void SelUnderline(bool on);
    void SelTextColor(const QColor& colour);
    void SelTextFont(const QString& family);
    void SelTextSize(int pixels);

    // length characters from the 1-based position start ("" past the end).
    QString TextAtPos(int start, int length) const;

    // The modifiers of the key being handled (Ctrl stands for Command).
    Qt::KeyboardModifiers keyModifiers() const { return m_keyModifiers; }
    // The key as the owner's KeyDown receives it.
    static QString keyString(const QKeyEvent* event);

Q_SIGNALS:
    // First the action (record it), then TextChange (apply the text).
    void Modified(const UndoableActionPtr& action);
    void TextChange();
    void LostFocus();

protected:
    // The owner's key answer; the notifying field tells its receivers first.
    virtual bool keyDown(const QString& key);
    virtual void textChanged_();
    virtual void lostFocus_();

    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void dropEvent(QDropEvent* event) override;

    // TextUndoRecorder
    QString editText() const override { return text(); }
    int editSelStart() const override;
    int editSelEnd() const override;
    int editCaret() const override { return cursorPosition(); }
    QVariant oldContentsOf(const Before& before, int pos, int length) const override;
    QVariant joined(const QVariant& front, const QVariant& back) const override;
    void replaceRange(int pos, int length, const QVariant& contents) override;
    void selectRange(int pos, int length) override;
    void emitModified(const UndoableActionPtr& action) override { Q_EMIT Modified(action); }
    void raiseTextChange() override { textChanged_(); }
    UndoProvider* provider() override { return this; }

private:
    QVariant styleState() const;
    void applyStyleState(const QVariant& state);
    void recordStyle(const std::function<void()>& apply);

    Qt::KeyboardModifiers m_keyModifiers;
    void record(Kind kind, const std::function<void()>& change, const QString& menuText = QString());
};
