/*
 * Turns user edits in a styled text area into undoable actions. Keys, compositions, drags, drops
 * and the Edit commands wrap the base class's own handling in recordChange, with a Kind and in
 * some cases a menu word, while the signals connected in the constructor tell the recorder about
 * text and caret changes. Style setters take another path: they compare the styled runs before and
 * after and fire a ChangeAction themselves. Undo hands an action to replay, for which this class
 * supplies the text operations, such as replaceRange and joined.
 */
#include "undo/controls/undoable_text_area.h"

#include "services/error_reporter.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QTextCursor>

namespace {

// Tests for the exact stored type, not for convertibility, so a plain string or an invalid variant
// is never taken for styled runs.
bool isStyled(const QVariant& v)
{
    return v.metaType() == QMetaType::fromType<StyledText>();
}

} // namespace

UndoableTextArea::UndoableTextArea(QWidget* parent)
    : StyledTextArea(parent)
{
    connect(this, &QTextEdit::textChanged, this, [this] { baseTextChanged(); });
    connect(this, &QTextEdit::cursorPositionChanged, this, [this] { caretMoved(); });
    connect(this, &QTextEdit::selectionChanged, this, [this] { caretMoved(); });
}

QString UndoableTextArea::contentsText(const QVariant& contents)
{
    // Styled contents give the run texts in order: runs "ab" and "c" read as "abc". An invalid
    // variant reads as empty text.
    if (isStyled(contents)) {
        QString text;
        for (const StyleRun& run : contents.value<StyledText>())
            text += run.Text;
        return text;
    }
    return contents.isValid() ? contents.toString() : QString();
}

int UndoableTextArea::contentsLength(const QVariant& contents) const
{
    return static_cast<int>(contentsText(contents).size());
}

QVariant UndoableTextArea::styledSnapshot() const
{
    return QVariant::fromValue(allRuns());
}

QVariant UndoableTextArea::oldContentsOf(const Before& before, int pos, int length) const
{
    // Nothing replaced holds nothing, as an empty selection reads.
    if (length <= 0)
        return {};
    // Without a styled snapshot the replaced text takes the default style, but it is still wrapped
    // as a StyledText, which joined relies on. With the text "hello", pos 1 and length 3 the run
    // holds "ell".
    if (!Styled || !isStyled(before.styled)) {
        StyleRun plain = DefaultStyleRun();
        plain.Text = before.text.mid(pos, length);
        return QVariant::fromValue(StyledText { plain });
    }
    return QVariant::fromValue(StyledRuns::slice(before.styled.value<StyledText>(), pos, length));
}

QVariant UndoableTextArea::joined(const QVariant& front, const QVariant& back) const
{
    // An invalid variant, as oldContentsOf returns when nothing was replaced, counts here as no
    // runs.
    StyledText runs = isStyled(front) ? front.value<StyledText>() : StyledText {};
    const StyledText tail = isStyled(back) ? back.value<StyledText>() : StyledText {};
    // Neighbours of one style stay one run, so a long deletion holds as many
    // runs as it crossed styles, not as many as keys.
    for (const StyleRun& piece : tail)
        StyledRuns::append(runs, piece);
    return QVariant::fromValue(runs);
}

void UndoableTextArea::replaceRange(int pos, int length, const QVariant& contents)
{
    // Selecting first makes either branch a replacement; with length 0 the contents are inserted
    // at pos. Invalid contents insert nothing, so the range is just deleted.
    setSelection(pos, length);
    if (isStyled(contents)) {
        setSelStyledText(contents.value<StyledText>());
    } else {
        // textCursor() returns a copy, so it is set back to leave the visible caret after the
        // inserted text.
        QTextCursor c = textCursor();
        c.insertText(contents.isValid() ? contents.toString() : QString());
        setTextCursor(c);
    }
}

void UndoableTextArea::Undo(const UndoableActionPtr& action)
{
    replay(action);
}

bool UndoableTextArea::event(QEvent* e)
{
    return passTextUndoShortcut(e) || StyledTextArea::event(e);
}

void UndoableTextArea::keyPressEvent(QKeyEvent* e)
{
    // A key claimed here returns before userChanged is set and before keyDownHandler could see it.
    if (takeEditKey(*this, e))
        return;
    userChanged = true;
    const int code = e->key();
    QString key = e->text();
    const bool enter = code == Qt::Key_Enter;
    const bool lineBreak = code == Qt::Key_Return;
    // The handler's answer is not needed here, as the key inserts nothing whether it was handled
    // or not.
    if (enter || (lineBreak && !MultiLine)) {
        endRuns();
        keyDown(key);
        return; // a single line takes no break, and Enter ends the entry
    }
    // A handler that returns true swallows the key: the base class never sees it, and an open run
    // stays open.
    if (keyDown(key))
        return;
    const bool command = (e->modifiers() & Qt::ControlModifier) != 0;
    // An ignored key event goes on to the parent widget, so a Tab that is not accepted leaves the
    // text alone.
    if (code == Qt::Key_Tab && !AcceptTabs) {
        endRuns();
        e->ignore();
        return;
    }
    // With Ctrl held a key is a command, not typing. A Return that gets this far is in a
    // multi-line area, since the single-line case returned above.
    if (!command && (isTypedText(key) || lineBreak || code == Qt::Key_Tab)) {
        recordChange(Kind::Typing, [&] { StyledTextArea::keyPressEvent(e); });
        return;
    }
    // Ctrl is not tested here, so Ctrl+Backspace, which removes a word, is also recorded as
    // Delete.
    if (code == Qt::Key_Backspace || code == Qt::Key_Delete) {
        recordChange(Kind::Delete, [&] { StyledTextArea::keyPressEvent(e); });
        return;
    }
    // Ending the runs first means that text typed after a caret move starts a new action.
    endRuns();
    recordChange(Kind::Other, [&] { StyledTextArea::keyPressEvent(e); });
}

bool UndoableTextArea::keyDown(const QString& key)
{
    return keyDownHandler ? keyDownHandler(key) : false;
}

void UndoableTextArea::inputMethodEvent(QInputMethodEvent* e)
{
    userChanged = true;
    recordChange(Kind::Typing, [&] { StyledTextArea::inputMethodEvent(e); });
}

void UndoableTextArea::focusOutEvent(QFocusEvent* e)
{
    // The runs end before LostFocus goes out, so a directly connected slot finds the last typing
    // already closed.
    ErrorReporter::Guarded([&] {
        endRuns();
        Q_EMIT LostFocus();
    });
    StyledTextArea::focusOutEvent(e);
}

void UndoableTextArea::mousePressEvent(QMouseEvent* e)
{
    const QPoint p = e->position().toPoint();
    // Emitted before the base class handles the press, so a directly connected slot still sees the
    // old caret and selection.
    Q_EMIT MouseDown(p.x(), p.y());
    StyledTextArea::mousePressEvent(e);
}

void UndoableTextArea::mouseMoveEvent(QMouseEvent* e)
{
    // With no left button or no selection there is no text to drag away, so the move needs no
    // recording.
    if (!(e->buttons() & Qt::LeftButton) || !textCursor().hasSelection()) {
        StyledTextArea::mouseMoveEvent(e);
        return;
    }
    // A drag out of the area can move the selection away: recorded as one
    // change together with a drop back into the area.
    recordChange(Kind::Other, [&] { StyledTextArea::mouseMoveEvent(e); }, QStringLiteral("Delete"));
}

void UndoableTextArea::dropEvent(QDropEvent* e)
{
    userChanged = true;
    recordChange(Kind::Other, [&] { StyledTextArea::dropEvent(e); }, QStringLiteral("Paste"));
}

void UndoableTextArea::enterEvent(QEnterEvent* e)
{
    Q_EMIT MouseEnter();
    StyledTextArea::enterEvent(e);
}

void UndoableTextArea::leaveEvent(QEvent* e)
{
    Q_EMIT MouseExit();
    StyledTextArea::leaveEvent(e);
}

void UndoableTextArea::EditPaste()
{
    // These checks come before userChanged is set, so a refused paste leaves the flag as it was.
    if (isReadOnly())
        return;
    const QMimeData* clip = QApplication::clipboard()->mimeData();
    if (clip == nullptr || !canInsertFromMimeData(clip))
        return;
    userChanged = true;
    recordChange(Kind::Other, [&] { paste(); }, QStringLiteral("Paste"));
}

void UndoableTextArea::EditCut()
{
    if (isReadOnly())
        return;
    userChanged = true;
    recordChange(Kind::Other, [&] { cut(); }, QStringLiteral("Delete"));
}

void UndoableTextArea::EditClear()
{
    if (isReadOnly())
        return;
    userChanged = true;
    // Removing through a cursor copy changes the shared document, and unlike cut() it leaves the
    // clipboard alone.
    recordChange(Kind::Other, [&] { textCursor().removeSelectedText(); }, QStringLiteral("Clear"));
}

void UndoableTextArea::contextMenuEvent(QContextMenuEvent* e)
{
    const bool writable = !isReadOnly();
    const bool selected = textCursor().hasSelection();
    TextEditMenu enabled;
    enabled.cut = writable && selected;
    enabled.copy = selected;
    enabled.paste = writable && canPaste();
    enabled.clear = writable && selected;
    showTextEditMenu<UndoableTextArea, QTextEdit>(this, e->globalPos(), enabled);
}

void UndoableTextArea::recordStyle(const std::function<void()>& apply)
{
    // The selection is put back after apply so that both snapshots cover the same range. If they
    // are equal, or there was none before, the style is still applied but no action is fired.
    ErrorReporter::Guarded([&] {
        const int start = SelStart();
        const int length = SelLength();
        const auto before = SelStyledText();
        apply();
        setSelection(start, length);
        const auto after = SelStyledText();
        if (!before || before == after)
            return;
        auto action = std::make_shared<ChangeAction>(
            this, start, QVariant::fromValue(*before), QVariant::fromValue(after.value_or(StyledText {})));
        fireModified(action, QStringLiteral("Style"), true);
    });
}

void UndoableTextArea::SelBold(bool on)
{
    recordStyle([&] { setFontWeight(on ? QFont::Bold : QFont::Normal); });
}

void UndoableTextArea::SelItalic(bool on)
{
    recordStyle([&] { setFontItalic(on); });
}

void UndoableTextArea::SelUnderline(bool on)
{
    recordStyle([&] { setFontUnderline(on); });
}

void UndoableTextArea::SelTextColor(const QColor& colour)
{
    recordStyle([&] { setTextColor(colour); });
}

void UndoableTextArea::SelTextFont(const QString& family)
{
    recordStyle([&] { setFontFamily(family); });
}

void UndoableTextArea::SelTextSize(int pixels)
{
    recordStyle([&] {
        // The size is in pixels, while QTextEdit's own setter takes points, so the property is
        // merged directly. Merging keeps the other attributes of the characters.
        QTextCharFormat format;
        format.setProperty(QTextFormat::FontPixelSize, pixels);
        textCursor().mergeCharFormat(format);
    });
}

void UndoableTextArea::SetTextAndStyle(const StyledText& runs)
{
    ErrorReporter::Guarded([&] {
        // The old runs must be read before clear(), and open runs must end before the text they
        // refer to is replaced.
        const StyledText before = allRuns();
        endRuns();
        {
            // Recorded below as one "Style" action, not key by key.
            const QSignalBlocker quiet(this);
            clear();
            setSelection(0, 0);
            setSelStyledText(runs);
        }
        // Read back from the area, so the action holds what it now contains. The signal blocker's
        // scope must have closed by this point, or the Modified signal would be lost.
        const StyledText after = allRuns();
        auto action = std::make_shared<ChangeAction>(
            this, 0, QVariant::fromValue(before), QVariant::fromValue(after));
        fireModified(action, QStringLiteral("Style"), true);
    });
    // The blocked textChanged never reached baseTextChanged, so the change is announced here by
    // hand.
    Q_EMIT TextChange();
}
