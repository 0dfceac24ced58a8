#pragma once

#include "controls/widgets/styled_text_area.h"
#include "undo/controls/text_undo_recorder.h"
#include "undo/undoable_action.h"

#include <functional>

Q_DECLARE_METATYPE(StyledText)

// The styled text area made undo-aware like the text field: one "Typing" or
// "Delete" action per run, the Edit commands one action each, and style
// changes as "Style" actions whose Undo restores the previous styles.
// Replaced text is held with its styles (a StyledText in the action's
// contents), so Undo puts characters back bold, italic, coloured as they
// were; typed text is held plain. In a multi-line area Return is typed text
// and joins the run. Qt's own undo is off. Main thread only.
class UndoableTextArea : public StyledTextArea, public UndoProvider, protected TextUndoRecorder {
    Q_OBJECT
public:
    explicit UndoableTextArea(QWidget* parent = nullptr);

    bool MultiLine = true;
    bool AcceptTabs = false;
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
    QString ClassName() const override { return QStringLiteral("UndoableTextArea"); }

    void EditPaste();
    void EditCut();
    void EditClear();

    // Style setters: each applies to the selection and records "Style".
    void SelBold(bool on);
    void SelItalic(bool on);
    void SelUnderline(bool on);
    void SelTextColor(const QColor& colour);
    void SelTextFont(const QString& family);
    void SelTextSize(int pixels);
    // Replaces the whole text and its styles and records "Style".
    void SetTextAndStyle(const StyledText& runs);

    // The text of held contents, styled or plain.
    static QString contentsText(const QVariant& contents);

Q_SIGNALS:
    void Modified(const UndoableActionPtr& action);
    void TextChange();
    void LostFocus();
    void MouseDown(int x, int y);
    void MouseEnter();
    void MouseExit();

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void dropEvent(QDropEvent* event) override;

    QString editText() const override { return toPlainText(); }
    int editSelStart() const override { return SelStart(); }
    int editSelEnd() const override { return SelStart() + SelLength(); }
    int editCaret() const override { return textCursor().position(); }
    QVariant styledSnapshot() const override;
    QVariant oldContentsOf(const Before& before, int pos, int length) const override;
    QVariant joined(const QVariant& front, const QVariant& back) const override;
    int contentsLength(const QVariant& contents) const override;
    void replaceRange(int pos, int length, const QVariant& contents) override;
    void selectRange(int pos, int length) override { setSelection(pos, length); }
    void emitModified(const UndoableActionPtr& action) override { Q_EMIT Modified(action); }
    void raiseTextChange() override { Q_EMIT TextChange(); }
    UndoProvider* provider() override { return this; }

private:
    bool keyDown(const QString& key);
    void recordStyle(const std::function<void()>& apply);
};
