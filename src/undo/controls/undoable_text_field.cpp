/*
 * Makes a single-line text field record its edits as undoable actions. Keys, compositions, drops
 * and the Edit commands all pass through record, which keeps a field with hidden text out of the
 * history and otherwise calls recordChange. Style changes concern the whole field, since a
 * QLineEdit has one font and one text colour: recordStyle stores both in a QVariantMap before and
 * after. Undo tells the two sorts of action apart by that map type and restores styles itself,
 * leaving the rest to replay.
 */
#include "undo/controls/undoable_text_field.h"

#include "services/error_reporter.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMimeData>

UndoableTextField::UndoableTextField(QWidget* parent)
    : QLineEdit(parent)
{
    connect(this, &QLineEdit::textChanged, this, [this] { baseTextChanged(); });
    connect(this, &QLineEdit::cursorPositionChanged, this, [this] { caretMoved(); });
    connect(this, &QLineEdit::selectionChanged, this, [this] { caretMoved(); });
}

int UndoableTextField::editSelStart() const
{
    // QLineEdit reports -1 when nothing is selected, so both ends fall back to the caret and the
    // selection has length 0.
    return hasSelectedText() ? QLineEdit::selectionStart() : cursorPosition();
}

int UndoableTextField::editSelEnd() const
{
    return hasSelectedText() ? QLineEdit::selectionEnd() : cursorPosition();
}

QString UndoableTextField::TextAtPos(int start, int length) const
{
    // Positions count from 1 here: in "hello", start 2 and length 3 give "ell". A length running
    // past the end is cut short.
    if (start < 1 || length <= 0)
        return {};
    return text().mid(start - 1, length);
}

QVariant UndoableTextField::oldContentsOf(const Before& before, int pos, int length) const
{
    return QVariant(before.text.mid(pos, length));
}

QVariant UndoableTextField::joined(const QVariant& front, const QVariant& back) const
{
    // An invalid variant converts to an empty string, so either side may hold nothing.
    return QVariant(front.toString() + back.toString());
}

void UndoableTextField::replaceRange(int pos, int length, const QVariant& contents)
{
    // insert() replaces the selection, so empty contents delete the range and length 0 inserts at
    // pos. The field's maximum length and validator still apply to what is inserted.
    setSelection(pos, length);
    insert(contents.toString());
}

void UndoableTextField::selectRange(int pos, int length)
{
    // For an empty range, placing the caret also drops any selection.
    if (length > 0)
        setSelection(pos, length);
    else
        setCursorPosition(pos);
}

void UndoableTextField::Undo(const UndoableActionPtr& action)
{
    auto change = std::dynamic_pointer_cast<ChangeAction>(action);
    // Text actions of this field hold strings, so a map marks a style change. An action that is
    // not a ChangeAction fails the cast and goes to replay.
    if (change && change->oldContents.metaType() == QMetaType::fromType<QVariantMap>()) {
        // A style change: the style before it comes back, and the inverse
        // holds the style that was undone.
        ErrorReporter::Guarded([&] {
            endRuns();
            // Must be read before the old style is applied. If bold is undone, now holds bold and
            // the inverse goes from bold to plain, so undoing the inverse brings bold back.
            const QVariant now = styleState();
            applyStyleState(change->oldContents);
            auto inverse = std::make_shared<ChangeAction>(this, change->pos, now, change->oldContents);
            fireModified(inverse, QString(), true);
        });
        return;
    }
    replay(action);
}

QVariant UndoableTextField::styleState() const
{
    // Everything a style setter can change must be held here and restored in applyStyleState. A
    // property missing from the map would look unchanged to recordStyle and would not be undone.
    QVariantMap state;
    state.insert(QStringLiteral("font"), font());
    state.insert(QStringLiteral("colour"), palette().color(QPalette::Text));
    return state;
}

void UndoableTextField::applyStyleState(const QVariant& state)
{
    // The keys must match those in styleState; a missing one would yield a default font or an
    // invalid colour.
    const QVariantMap map = state.toMap();
    setFont(map.value(QStringLiteral("font")).value<QFont>());
    QPalette p = palette();
    p.setColor(QPalette::Text, map.value(QStringLiteral("colour")).value<QColor>());
    setPalette(p);
}

void UndoableTextField::recordStyle(const std::function<void()>& apply)
{
    ErrorReporter::Guarded([&] {
        const QVariant before = styleState();
        apply();
        const QVariant after = styleState();
        // Setting a style the field already has, such as bold on bold text, leaves both maps equal
        // and records nothing.
        if (before == after)
            return;
        auto action = std::make_shared<ChangeAction>(this, editSelStart(), before, after);
        fireModified(action, QStringLiteral("Style"), true);
    });
}

void UndoableTextField::SelBold(bool on)
{
    recordStyle([&] {
        // Starts from a copy of the present font so that family, size and the other attributes
        // survive the change.
        QFont f = font();
        f.setBold(on);
        setFont(f);
    });
}

void UndoableTextField::SelItalic(bool on)
{
    recordStyle([&] {
        QFont f = font();
        f.setItalic(on);
        setFont(f);
    });
}

void UndoableTextField::SelUnderline(bool on)
{
    recordStyle([&] {
        QFont f = font();
        f.setUnderline(on);
        setFont(f);
    });
}

void UndoableTextField::SelTextColor(const QColor& colour)
{
    recordStyle([&] {
        QPalette p = palette();
        // Without a colour group given, this sets the text colour for the active, inactive and
        // disabled states alike.
        p.setColor(QPalette::Text, colour);
        setPalette(p);
    });
}

void UndoableTextField::SelTextFont(const QString& family)
{
    recordStyle([&] {
        QFont f = font();
        f.setFamilies({ family });
        setFont(f);
    });
}

void UndoableTextField::SelTextSize(int pixels)
{
    // QFont accepts only pixel sizes above zero, so other values leave before anything is
    // recorded.
    if (pixels <= 0)
        return;
    recordStyle([&] {
        QFont f = font();
        f.setPixelSize(pixels);
        setFont(f);
    });
}

QString UndoableTextField::keyString(const QKeyEvent* e)
{
    const int code = e->key();
    if (code == Qt::Key_Tab)
        return QStringLiteral("\t");
    // A letter with Ctrl arrives as a control character; the owner asks for
    // the letter (Ctrl+G is "g" with Ctrl held).
    if ((e->modifiers() & Qt::ControlModifier) && code >= Qt::Key_A && code <= Qt::Key_Z) {
        // For Ctrl+G the offset from Key_A is 6, and 'a' plus 6 is 'g'; with Shift held as well
        // the result is "G".
        const QChar letter(u'a' + (code - Qt::Key_A));
        return (e->modifiers() & Qt::ShiftModifier) ? QString(letter.toUpper()) : QString(letter);
    }
    return e->text();
}

bool UndoableTextField::keyDown(const QString& key)
{
    return keyDownHandler ? keyDownHandler(key) : false;
}

void UndoableTextField::textChanged_()
{
    Q_EMIT TextChange();
}

void UndoableTextField::lostFocus_()
{
    Q_EMIT LostFocus();
}

bool UndoableTextField::event(QEvent* e)
{
    if (passTextUndoShortcut(e))
        return true;
    // QWidget's event handling would use Tab to move the focus before keyPressEvent saw it, so an
    // accepted Tab is delivered directly. With a modifier held, or with AcceptTabs off, it takes
    // the normal route.
    if (e->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(e);
        if (key->key() == Qt::Key_Tab && AcceptTabs && key->modifiers() == Qt::NoModifier) {
            keyPressEvent(key);
            return true;
        }
    }
    return QLineEdit::event(e);
}

void UndoableTextField::keyPressEvent(QKeyEvent* e)
{
    if (takeEditKey(*this, e))
        return;
    userChanged = true;
    const int code = e->key();
    const QString key = keyString(e);
    // Stored before keyDown runs, so it already describes this key while the handler is working.
    m_keyModifiers = e->modifiers();
    if (code == Qt::Key_Enter || code == Qt::Key_Return) {
        endRuns();
        // Unless the handler takes the key, QLineEdit gets it and can emit returnPressed.
        if (!keyDown(key))
            QLineEdit::keyPressEvent(e);
        return;
    }
    if (keyDown(key))
        return;
    const bool command = (e->modifiers() & Qt::ControlModifier) != 0;
    if (!command && (isTypedText(key) || (code == Qt::Key_Tab && AcceptTabs))) {
        record(Kind::Typing, [&] {
            // QLineEdit's key handling does not type a tab character, so it is inserted
            // explicitly, inside the recorded change.
            if (code == Qt::Key_Tab)
                insert(QStringLiteral("\t"));
            else
                QLineEdit::keyPressEvent(e);
        });
        return;
    }
    // Ctrl is not tested, so deleting a whole word with Ctrl+Backspace counts as Delete too.
    if (code == Qt::Key_Backspace || code == Qt::Key_Delete) {
        record(Kind::Delete, [&] { QLineEdit::keyPressEvent(e); });
        return;
    }
    // Arrows, Home/End and other bindings: they end the runs, and anything
    // they change in the text is still recorded as its own action.
    endRuns();
    record(Kind::Other, [&] { QLineEdit::keyPressEvent(e); });
}

// Text-editing paths must call this and not recordChange directly, or the echo mode check is
// bypassed. For hidden text the change still runs, after any open run has ended.
void UndoableTextField::record(Kind kind, const std::function<void()>& change, const QString& menuText)
{
    // A password never goes into the history: no action may hold it.
    if (echoMode() != QLineEdit::Normal) {
        endRuns();
        change();
        return;
    }
    recordChange(kind, change, menuText);
}

void UndoableTextField::inputMethodEvent(QInputMethodEvent* e)
{
    // A committed composition is typed text: it joins the run when it lands
    // where the run ended, and starts its own action otherwise.
    userChanged = true;
    record(Kind::Typing, [&] { QLineEdit::inputMethodEvent(e); });
}

void UndoableTextField::focusOutEvent(QFocusEvent* e)
{
    ErrorReporter::Guarded([&] {
        // Closes the last run before LostFocus is emitted, so listeners do not find typing still
        // in progress.
        endRuns();
        lostFocus_();
    });
    QLineEdit::focusOutEvent(e);
}

void UndoableTextField::EditPaste()
{
    if (isReadOnly())
        return;
    const QMimeData* clip = QApplication::clipboard()->mimeData();
    if (clip == nullptr || !clip->hasText())
        return;
    userChanged = true;
    record(Kind::Other, [&] { paste(); }, QStringLiteral("Paste"));
}

void UndoableTextField::EditCut()
{
    // QLineEdit copies nothing to the clipboard unless the echo mode is Normal, so cutting hidden
    // text would merely delete it.
    if (isReadOnly() || echoMode() != QLineEdit::Normal)
        return;
    userChanged = true;
    record(Kind::Other, [&] { cut(); }, QStringLiteral("Delete"));
}

void UndoableTextField::EditClear()
{
    if (isReadOnly())
        return;
    userChanged = true;
    // del() removes the selection or, when there is none, the character right of the caret. The
    // context menu offers Clear only with a selection.
    record(Kind::Other, [&] { del(); }, QStringLiteral("Clear"));
}

void UndoableTextField::contextMenuEvent(QContextMenuEvent* e)
{
    const bool writable = !isReadOnly();
    const bool normal = echoMode() == QLineEdit::Normal;
    const QMimeData* clip = QApplication::clipboard()->mimeData();
    TextEditMenu enabled;
    // Cut and copy need visible text because they would put it on the clipboard; clearing does
    // not, so it stays available for a password.
    enabled.cut = writable && normal && hasSelectedText();
    enabled.copy = normal && hasSelectedText();
    enabled.paste = writable && clip != nullptr && clip->hasText();
    enabled.clear = writable && hasSelectedText();
    enabled.selectAll = !text().isEmpty();
    showTextEditMenu<UndoableTextField, QLineEdit>(this, e->globalPos(), enabled);
}

void UndoableTextField::dropEvent(QDropEvent* e)
{
    userChanged = true;
    // A drop is recorded under the same menu word as a paste, and through record, so hidden text
    // stays out of the history here too.
    record(Kind::Other, [&] { QLineEdit::dropEvent(e); }, QStringLiteral("Paste"));
}
