#include "undo/controls/undoable_text_area.h"

#include "services/error_reporter.h"
#include "undo/controls/undoable_text_field.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QTextCursor>

namespace {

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
    if (!Styled || !isStyled(before.styled)) {
        StyleRun plain = DefaultStyleRun();
        plain.Text = before.text.mid(pos, length);
        return QVariant::fromValue(StyledText { plain });
    }
    return QVariant::fromValue(StyledRuns::slice(before.styled.value<StyledText>(), pos, length));
}

QVariant UndoableTextArea::joined(const QVariant& front, const QVariant& back) const
{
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
    setSelection(pos, length);
    if (isStyled(contents)) {
        setSelStyledText(contents.value<StyledText>());
    } else {
        QTextCursor c = textCursor();
        c.insertText(contents.isValid() ? contents.toString() : QString());
        setTextCursor(c);
    }
}

void UndoableTextArea::fireModified(const UndoableActionPtr& action, const QString& menuText, bool endFirst)
{
    if (endFirst)
        endRuns();
    action->menuText = menuText;
    Q_EMIT Modified(action);
}

void UndoableTextArea::Undo(const UndoableActionPtr& action)
{
    replay(action);
}

void UndoableTextArea::FireModifiedEvent(const UndoableActionPtr& action, const QString& menuText)
{
    ErrorReporter::Guarded([&] { fireModified(action, menuText, true); });
}

bool UndoableTextArea::event(QEvent* e)
{
    if (e->type() == QEvent::ShortcutOverride && isTextUndoShortcut(static_cast<QKeyEvent*>(e))) {
        e->ignore();
        return true;
    }
    return StyledTextArea::event(e);
}

void UndoableTextArea::keyPressEvent(QKeyEvent* e)
{
    if (isTextUndoShortcut(e)) {
        e->ignore();
        return;
    }
    if (e->matches(QKeySequence::Paste)) {
        EditPaste();
        return;
    }
    if (e->matches(QKeySequence::Cut)) {
        EditCut();
        return;
    }
    userChanged = true;
    const int code = e->key();
    QString key = e->text();
    const bool enter = code == Qt::Key_Enter;
    const bool lineBreak = code == Qt::Key_Return;
    if (enter || (lineBreak && !MultiLine)) {
        endRuns();
        keyDown(key);
        return; // a single line takes no break, and Enter ends the entry
    }
    if (keyDown(key))
        return;
    const bool command = (e->modifiers() & Qt::ControlModifier) != 0;
    if (code == Qt::Key_Tab && !AcceptTabs) {
        endRuns();
        e->ignore();
        return;
    }
    const bool printable = !key.isEmpty() && key.at(0) >= QLatin1Char(' ') && key.at(0) != QChar(0x7f);
    if (!command && (printable || lineBreak || code == Qt::Key_Tab)) {
        recordChange(Kind::Typing, [&] { StyledTextArea::keyPressEvent(e); });
        return;
    }
    if (code == Qt::Key_Backspace || code == Qt::Key_Delete) {
        recordChange(Kind::Delete, [&] { StyledTextArea::keyPressEvent(e); });
        return;
    }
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
    ErrorReporter::Guarded([&] {
        endRuns();
        Q_EMIT LostFocus();
    });
    StyledTextArea::focusOutEvent(e);
}

void UndoableTextArea::mousePressEvent(QMouseEvent* e)
{
    const QPoint p = e->position().toPoint();
    Q_EMIT MouseDown(p.x(), p.y());
    StyledTextArea::mousePressEvent(e);
}

void UndoableTextArea::mouseMoveEvent(QMouseEvent* e)
{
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
    recordChange(Kind::Other, [&] { textCursor().removeSelectedText(); }, QStringLiteral("Clear"));
}

void UndoableTextArea::contextMenuEvent(QContextMenuEvent* e)
{
    QMenu menu(this);
    const bool writable = !isReadOnly();
    const bool selected = textCursor().hasSelection();
    menu.addAction(tr("Cu&t"), this, &UndoableTextArea::EditCut)->setEnabled(writable && selected);
    menu.addAction(tr("&Copy"), this, &QTextEdit::copy)->setEnabled(selected);
    menu.addAction(tr("&Paste"), this, &UndoableTextArea::EditPaste)->setEnabled(writable && canPaste());
    menu.addAction(tr("Delete"), this, &UndoableTextArea::EditClear)->setEnabled(writable && selected);
    menu.addSeparator();
    menu.addAction(tr("Select All"), this, &QTextEdit::selectAll);
    menu.exec(e->globalPos());
}

void UndoableTextArea::recordStyle(const std::function<void()>& apply)
{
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
        QTextCharFormat format;
        format.setProperty(QTextFormat::FontPixelSize, pixels);
        textCursor().mergeCharFormat(format);
    });
}

void UndoableTextArea::SetTextAndStyle(const StyledText& runs)
{
    ErrorReporter::Guarded([&] {
        const StyledText before = allRuns();
        endRuns();
        {
            // Recorded below as one "Style" action, not key by key.
            const QSignalBlocker quiet(this);
            clear();
            setSelection(0, 0);
            setSelStyledText(runs);
        }
        const StyledText after = allRuns();
        auto action = std::make_shared<ChangeAction>(
            this, 0, QVariant::fromValue(before), QVariant::fromValue(after));
        fireModified(action, QStringLiteral("Style"), true);
    });
    Q_EMIT TextChange();
}
