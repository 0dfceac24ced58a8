/*
 * Draws a search field around a child edit field and turns that child's events into search state
 * and signals. The first Polish event opens it: the child is laid out, this object registers as
 * its receiver and the prompt is shown. From then on the Handle methods keep hasFocus and
 * pHasSearchText in step with the child, and painting and presses on the clear button go by
 * pHasSearchText. A pick from the recent-search menu goes through setListIndex, which loads the
 * text before telling the owner.
 */
#include "undo/controls/search_field.h"

#include "controls/widgets/control_keys.h"
#include "services/error_reporter.h"

#include <QAction>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>

#include <algorithm>
#include <array>

QString SearchFieldCanvas::LastSelectedText;
QString SearchFieldCanvas::SavedText;

namespace {

// While this is empty, SelectMenuItem runs the menu with QMenu::exec.
SearchFieldCanvas::MenuRunner g_runner;

constexpr int kCapWidth = 18;
constexpr int kClearSize = 14;

// The field's artwork: a white rounded field with a grey rim; the left cap
// carries a magnifier with a small arrow (the recent-search menu), the clear
// button is a grey disc with a white cross.
QImage drawPicture(int which)
{
    // The middle is a single column of pixels, which paintEvent stretches between the caps. The
    // caps are 18 by 22, the clear button pictures 14 by 14.
    const int w = which == 1 ? 1 : (which >= 3 ? kClearSize : kCapWidth);
    const int h = which >= 3 ? kClearSize : SearchFieldCanvas::kFieldHeight;
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    const QColor rim(150, 150, 150);
    if (which == 1) {
        p.fillRect(0, 0, 1, h, Qt::white);
        p.fillRect(0, 0, 1, 1, rim);
        p.fillRect(0, h - 1, 1, 1, rim);
        return image;
    }
    if (which <= 2) {
        // Cap: half of a rounded rectangle twice its width, drawn without
        // antialiasing so that its mask is plainly in or out.
        QPainterPath path;
        // The image clips the body to its outer half. The right cap's body runs from -19 to 17, so
        // its rim lands on the last column, 17.
        const QRectF body = which == 0 ? QRectF(0, 0, 2 * w, h - 1) : QRectF(-w - 1, 0, 2 * w, h - 1);
        path.addRoundedRect(body, 10, 10);
        p.setPen(QPen(rim, 1));
        p.setBrush(Qt::white);
        p.drawPath(path);
        if (which == 0) {
            p.setRenderHint(QPainter::Antialiasing, true);
            p.setPen(QPen(QColor(90, 90, 90), 1.5));
            p.setBrush(Qt::NoBrush);
            p.drawEllipse(QRectF(5, 6, 7, 7));
            p.drawLine(QPointF(11, 12), QPointF(14, 15));
            p.setPen(Qt::NoPen);
            p.setBrush(QColor(90, 90, 90));
            const QPointF arrow[] = { { 5, 16 }, { 9, 16 }, { 7, 18 } };
            p.drawPolygon(arrow, 3);
        }
        return image;
    }
    p.setPen(Qt::NoPen);
    p.setBrush(which == 4 ? QColor(90, 90, 90) : QColor(160, 160, 160));
    // Drawn before antialiasing is switched on, so that the disc's edge pixels are fully opaque or
    // fully clear for maskHit. The cross lies within the disc and may be smoothed.
    p.drawEllipse(QRect(0, 0, w, h));
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setPen(QPen(Qt::white, 1.6));
    p.drawLine(QPointF(4.5, 4.5), QPointF(w - 4.5, h - 4.5));
    p.drawLine(QPointF(w - 4.5, 4.5), QPointF(4.5, h - 4.5));
    return image;
}

// Takes coordinates in the picture's own pixels. The bounds are tested first because QImage::pixel
// needs a valid position.
bool maskHit(const QImage& image, int x, int y)
{
    return x >= 0 && y >= 0 && x < image.width() && y < image.height() && qAlpha(image.pixel(x, y)) == 255;
}

} // namespace

// Built on the first call and shared by every field. A number outside 0 to 4 is clamped, so 7
// gives the pressed clear button.
const QImage& SearchFieldCanvas::picture(int which)
{
    static const std::array<QImage, 5> pictures { drawPicture(0), drawPicture(1), drawPicture(2),
        drawPicture(3), drawPicture(4) };
    return pictures.at(static_cast<size_t>(std::clamp(which, 0, 4)));
}

void SearchFieldCanvas::setMenuRunner(MenuRunner runner)
{
    g_runner = std::move(runner);
}

void SearchFieldCanvas::resetSharedTexts()
{
    LastSelectedText.clear();
    SavedText.clear();
}

SearchFieldCanvas::SearchFieldCanvas(QWidget* parent)
    : QWidget(parent)
    , theList(new QMenu(this))
{
    ControlAccessibility::install();
    setFocusPolicy(Qt::ClickFocus);
    setFixedHeight(kFieldHeight + 2 * kRingMargin);
    // The entry field is the form's: made here, as the window's form would.
    auto* field = new NotifyingEditField(this);
    field->setFrame(false);
    field->setAccessibleName(kPrompt);
    ControlAccessibility::promptField(field);
    // The clear button is drawn under the entry field's last 8 pixels: the
    // field shows the canvas through and keeps its text clear of them.
    QPalette palette = field->palette();
    palette.setColor(QPalette::Base, Qt::transparent);
    field->setPalette(palette);
    field->setAutoFillBackground(false);
    field->setTextMargins(0, 0, 8, 0);
}

// The child field is destroyed by the base destructor, after this part of the object has gone. It
// is unhooked here so that a late event from it cannot reach a half-destroyed receiver.
SearchFieldCanvas::~SearchFieldCanvas()
{
    if (NotifyingEditField* field = pTextField.data())
        field->RemoveEventReceiver(this);
}

bool SearchFieldCanvas::event(QEvent* e)
{
    // Another Polish event must not open the field again: that would reset selectedMenuItem and
    // write the prompt over a search text.
    if (e->type() == QEvent::Polish && !mOpened)
        open();
    return QWidget::event(e);
}

void SearchFieldCanvas::open()
{
    // Before the first show, once the window has placed the field: lay the
    // entry field out, listen to it, show the prompt.
    mOpened = true;
    ErrorReporter::Guarded([&] {
        // Noted here so that the first paint does not lay the child out a second time.
        oldSize = size();
        ResizeTextField();
        if (NotifyingEditField* field = UserText()) {
            field->AddEventReceiver(this);
            selectedMenuItem = -1;
            SetPromptText();
        }
    });
}

// Finds the child when first asked and remembers it; the pointer clears itself if the child is
// destroyed. Only direct children are looked at, and the result is null when there is none. The
// const methods read pTextField directly and so never start the search.
NotifyingEditField* SearchFieldCanvas::UserText()
{
    if (pTextField.isNull())
        pTextField = findChild<NotifyingEditField*>(QString(), Qt::FindDirectChildrenOnly);
    return pTextField.data();
}

void SearchFieldCanvas::setFieldGeometry(const QRect& field)
{
    // The given height is replaced, not kept. A field of 200 by 30 at (10, 10) grows to 208 by 38
    // at (6, 6), then loses 8 in height, leaving 30: the 22-pixel field and two margins of 4.
    setGeometry(field.adjusted(-kRingMargin, -kRingMargin, kRingMargin, kRingMargin)
                    .adjusted(0, 0, 0, kFieldHeight - field.height()));
}

QRect SearchFieldCanvas::fieldRect() const
{
    return { kRingMargin, kRingMargin, width() - 2 * kRingMargin, kFieldHeight };
}

QPoint SearchFieldCanvas::toField(const QPoint& p) const
{
    return p - QPoint(kRingMargin, kRingMargin);
}

void SearchFieldCanvas::ResizeTextField()
{
    NotifyingEditField* field = UserText();
    if (field == nullptr)
        return;
    const QRect f = fieldRect();
    // The child starts 8 pixels past the left cap and ends where the right cap begins. In a field
    // 200 wide it covers 26 to 182, which is 156 pixels. IsClearButtonClick derives the button's
    // place from this width, so the two must change together.
    field->setGeometry(f.x() + 26, f.y() + 3, std::max(0, f.width() - 44), 16);
    // The prompt is cut to the child's width, so a new width needs it set again. With search text
    // or the focus it would overwrite what the user has there.
    if (!pHasSearchText && !hasFocus)
        SetPromptText();
}

// Needs an existing entry field, as the pointer is used without a test.
void SearchFieldCanvas::setEntryColour(const QColor& colour)
{
    NotifyingEditField* field = UserText();
    QPalette palette = field->palette();
    palette.setColor(QPalette::Text, colour);
    field->setPalette(palette);
}

// The prompt is real text in the entry field. pHasSearchText, not the field's content, therefore
// tells whether there is a search, and SearchText returns nothing while that flag is false.
void SearchFieldCanvas::SetPromptText()
{
    NotifyingEditField* field = UserText();
    if (field == nullptr)
        return;
    setEntryColour(kPromptColour);
    // Elided to the room the field really shows text in (its width less the
    // text margins and the line edit's own 2-pixel inset on each side), and
    // shown from its start: a prompt wider than that room would scroll to
    // its end and lose its first letters.
    const QMargins margins = field->textMargins();
    // With a child 156 wide and a right margin of 8, this leaves 144 pixels for the prompt.
    const int room = field->width() - margins.left() - margins.right() - 4;
    field->setText(QFontMetrics(field->font()).elidedText(kPrompt, Qt::ElideRight, std::max(0, room)));
    field->setCursorPosition(0);
}

QString SearchFieldCanvas::SearchText()
{
    NotifyingEditField* field = UserText();
    return field != nullptr && pHasSearchText ? field->text() : QString();
}

void SearchFieldCanvas::setSearchText(const QString& text)
{
    if (NotifyingEditField* field = UserText())
        field->setText(text);
    // Set here outright because HandleTextChange updates the flag only while hasFocus is true, and
    // this method is also used without the focus.
    pHasSearchText = !text.isEmpty();
}

void SearchFieldCanvas::SetFocus()
{
    if (NotifyingEditField* field = UserText())
        field->setFocus(Qt::OtherFocusReason);
    update();
}

void SearchFieldCanvas::HandleTextChange()
{
    // Without the focus a change of text is the program's doing, such as the prompt being put in,
    // and must not count as a search.
    if (!hasFocus)
        return;
    ErrorReporter::Guarded([&] {
        setEntryColour(Qt::black);
        pHasSearchText = !UserText()->text().isEmpty();
        update();
        Q_EMIT TextChanged();
        // Cleared after the signal, so a directly connected slot still sees the value that
        // HandleKeyDown stored for this change.
        SearchAgain = false;
    });
}

// hasFocus is set before anything else, so that slots of GotFocus can read it and so that a text
// change raised by wiping the prompt gets through HandleTextChange, which turns the entry colour
// black. Existing search text is kept.
void SearchFieldCanvas::HandleGotFocus()
{
    ErrorReporter::Guarded([&] {
        hasFocus = true;
        gotFocus();
        if (pHasSearchText)
            update();
        else
            UserText()->setText(QString());
    });
}

void SearchFieldCanvas::HandleLostFocus()
{
    ErrorReporter::Guarded([&] {
        // Cleared first, or the prompt put back below would be taken by HandleTextChange for typed
        // text.
        hasFocus = false;
        NotifyingEditField* field = UserText();
        if (field != nullptr && field->text().isEmpty()) {
            pHasSearchText = false;
            SetPromptText();
        }
        update();
        Q_EMIT LostFocus();
    });
}

// Runs before the entry field acts on the key, because NotifyingEditField::keyDown tells its
// receivers first. The text read here is therefore still without the key's effect.
void SearchFieldCanvas::HandleKeyDown(const QString& key)
{
    if (!hasFocus || key.isEmpty())
        return;
    ErrorReporter::Guarded([&] {
        NotifyingEditField* field = UserText();
        setEntryColour(Qt::black);
        pHasSearchText = !field->text().isEmpty();
        update();
        const int code = key.at(0).unicode();
        const bool command = (field->keyModifiers() & Qt::ControlModifier) != 0;
        if (code == 3 || code == 13) {
            if (SearchIndex >= 0) {
                // The signal comes before ListUpdate, so a directly connected slot can still set
                // LastFoundText, which ListUpdate then moves to the top. A negative SearchIndex
                // means that nothing is accepted and the list stays as it is.
                Q_EMIT TextAccepted();
                ListUpdate(false);
                LastSelectedText = SearchText();
                SearchAgain = true;
            }
        } else if (code == 8) {
            SearchAgain = true;
            Q_EMIT TextChanged();
        } else if (code == 27) {
            // Goes back to the last accepted text, which is shared, so it may come from another
            // search field.
            setSearchText(LastSelectedText);
            field->selectAll();
        } else if (code == u'g' && command) {
            SearchAgain = true;
            setSearchText(SavedText);
            Q_EMIT TextChanged();
            if (SearchIndex >= 0)
                field->end(false);
        } else if (code == 9) {
            // Tab: nothing.
        } else if (code >= 32 && code <= 126 && !command) {
            // The key is added by hand because the field does not hold it yet: with "ja" in the
            // field and "z" pressed, SavedText becomes "jaz".
            SavedText = SearchText() + key;
        }
    });
}

void SearchFieldCanvas::HandleClearButtonAction()
{
    if (clearClickedHandler && clearClickedHandler())
        return;
    pHasSearchText = false;
    // Set before the text is emptied, since HandleTextChange drops changes while this is false and
    // the owner would get no TextChanged.
    hasFocus = true;
    setSearchText(QString());
    LastFoundText.clear();
    SearchAgain = false;
}

// ---- The recent-search menu ------------------------------------------------------

QAction* SearchFieldCanvas::entry(int index) const
{
    // The menu's action list is the only store of the entries, so an index is a position in it and
    // shifts when an earlier entry is added or removed. A bad index gives null, which the callers
    // test.
    const QList<QAction*> actions = theList->actions();
    return index >= 0 && index < actions.size() ? actions.at(index) : nullptr;
}

void SearchFieldCanvas::AppendListItem(const QString& text)
{
    theList->addAction(text)->setCheckable(true);
}

void SearchFieldCanvas::InsertListItem(int index, const QString& text)
{
    if (index < 0 || index > ListCount())
        return;
    auto* action = new QAction(text, theList);
    action->setCheckable(true);
    // An index equal to the count is allowed: entry then returns null, and insertAction with null
    // appends.
    theList->insertAction(entry(index), action);
}

void SearchFieldCanvas::RemoveListItem(int index)
{
    if (QAction* action = entry(index)) {
        theList->removeAction(action);
        // removeAction only detaches the action; the menu would go on owning it until its own end.
        delete action;
    }
}

void SearchFieldCanvas::ClearList()
{
    // Runs backwards so that the indices still to be removed do not shift.
    for (int i = ListCount() - 1; i >= 0; --i)
        RemoveListItem(i);
}

int SearchFieldCanvas::ListCount() const
{
    return static_cast<int>(theList->actions().size());
}

QString SearchFieldCanvas::ListText(int index) const
{
    const QAction* action = entry(index);
    return action == nullptr ? QString() : action->text();
}

// The index and the text are stored before MenuItemSelected, so that the owner's slots can read
// both. The focus comes last: with pHasSearchText already true, HandleGotFocus keeps the text
// instead of wiping it as a prompt.
void SearchFieldCanvas::setListIndex(int index)
{
    if (entry(index) == nullptr)
        return;
    ErrorReporter::Guarded([&] {
        selectedMenuItem = index;
        setSearchText(ListText(index));
        Q_EMIT MenuItemSelected();
        if (NotifyingEditField* field = UserText()) {
            field->setFocus(Qt::OtherFocusReason);
            field->end(false);
        }
    });
}

bool SearchFieldCanvas::ListItemEnabled(int index) const
{
    const QAction* action = entry(index);
    return action != nullptr && action->isEnabled();
}

void SearchFieldCanvas::setListItemEnabled(int index, bool on)
{
    if (QAction* action = entry(index))
        action->setEnabled(on);
}

bool SearchFieldCanvas::ListItemChecked(int index) const
{
    const QAction* action = entry(index);
    return action != nullptr && action->isChecked();
}

void SearchFieldCanvas::setListItemChecked(int index, bool on)
{
    if (QAction* action = entry(index))
        action->setChecked(on);
}

int SearchFieldCanvas::ListItemIndent(int index) const
{
    const QString text = ListText(index);
    int spaces = 0;
    while (spaces < text.size() && text.at(spaces) == u' ')
        ++spaces;
    // Spaces beyond a full group do not count: six leading spaces are an indent of 1.
    return spaces / 4;
}

void SearchFieldCanvas::setListItemIndent(int index, int groups)
{
    QAction* action = entry(index);
    if (action == nullptr || groups <= 0)
        return;
    // Adds to the indent already there rather than replacing it. Two groups on an entry with four
    // leading spaces give twelve, which ListItemIndent reads as 3.
    action->setText(QString(4 * groups, u' ') + action->text());
}

void SearchFieldCanvas::ListUpdate(bool select)
{
    int last = ListCount() - 1;
    bool found = false;
    for (int i = 0; i < ListCount(); ++i) {
        if (ListText(i) == LastFoundText) {
            last = i;
            found = true;
            break;
        }
    }
    // A text already listed is taken from its old place; otherwise the oldest entry goes once the
    // list is full. With 11 entries last is 10, so one is dropped and the insertion brings the
    // count back to 11. With 10 entries last is 9 and the list grows to 11. An empty list gives -1
    // and removes nothing.
    if (found || last >= 10)
        RemoveListItem(last);
    InsertListItem(0, LastFoundText);
    if (select)
        setListIndex(0);
}

// Keeps a single tick by clearing the one at selectedMenuItem before setting the new one. An index
// outside the list only clears the old tick.
void SearchFieldCanvas::ListItemCheckChange(int index)
{
    if (QAction* old = entry(selectedMenuItem))
        old->setChecked(false);
    if (QAction* chosen = entry(index)) {
        selectedMenuItem = index;
        chosen->setChecked(true);
    }
}

// Returns the index of the chosen entry, or -1 when the menu is closed without a choice.
int SearchFieldCanvas::SelectMenuItem()
{
    return ErrorReporter::Guarded([&]() -> int {
        // QRect's bottom is its last row inside, so 1 steps out of the field and 3 more leave a
        // gap. With the field's top at 4, the bottom is 25 and the menu opens at 29.
        const QPoint at = mapToGlobal(fieldRect().bottomLeft() + QPoint(0, 1 + 3));
        QAction* picked = g_runner ? g_runner(*theList, at) : theList->exec(at);
        if (picked == nullptr)
            return -1;
        // Entries are matched by their text, so of two equal ones the first is returned.
        for (int i = 0; i < ListCount(); ++i)
            if (ListText(i) == picked->text())
                return i;
        return -1;
    });
}

// ---- Hit tests, pointer and painting --------------------------------------------------

bool SearchFieldCanvas::IsLeftCapClick(int x, int y)
{
    // This test also changes state: a point within the cap's 18 by 22 pixels sets hasFocus, even
    // where the pixel is clear and the answer is false. HandleTextChange would otherwise drop the
    // text that setListIndex puts in.
    const QImage& mask = picture(0);
    if (x < 0 || x >= mask.width() || y < 0 || y >= mask.height())
        return false;
    // Before the pixel is looked at, so a menu choice that follows reaches
    // the owner.
    hasFocus = true;
    return maskHit(mask, x, y);
}

bool SearchFieldCanvas::IsClearButtonClick(int x, int y) const
{
    if (pTextField.isNull())
        return false;
    const QImage& mask = picture(3);
    // The left edge of the button as paintEvent draws it. In a field 200 wide the child is 156, so
    // d is 174, the same as 200 less the 18-pixel cap and 8 more. The rows counted are 4 to 17.
    const int d = kCapWidth + pTextField->width();
    if (x < d || x >= d + mask.width() || y <= 3 || y >= mask.height() + 4)
        return false;
    return maskHit(mask, x - d, y - 4);
}

// The cap acts on the press, whereas the clear button is only marked here and acts on the release,
// so the user can still slide off it.
void SearchFieldCanvas::mousePressEvent(QMouseEvent* e)
{
    const QPoint p = toField(e->position().toPoint());
    if (IsLeftCapClick(p.x(), p.y())) {
        leftCapClicked();
        e->accept();
        return;
    }
    // The clear button counts only while it is shown.
    if (pHasSearchText && IsClearButtonClick(p.x(), p.y())) {
        ClearButtonPressed = true;
        update();
        MouseDragX = p.x();
        MouseDragY = p.y();
        e->accept();
        return;
    }
    e->ignore();
}

void SearchFieldCanvas::mouseMoveEvent(QMouseEvent* e)
{
    const QPoint p = toField(e->position().toPoint());
    if (!(e->buttons() & Qt::LeftButton) || (p.x() == MouseDragX && p.y() == MouseDragY))
        return;
    // Leaving the button with the mouse held lifts it, and a release there does nothing; sliding
    // back presses it again.
    const bool pressed = IsClearButtonClick(p.x(), p.y());
    if (pressed != ClearButtonPressed) {
        ClearButtonPressed = pressed;
        update();
    }
    MouseDragX = p.x();
    MouseDragY = p.y();
}

void SearchFieldCanvas::mouseReleaseEvent(QMouseEvent*)
{
    if (!ClearButtonPressed)
        return;
    // Reset before the action, so that the owner's handler and the next paint find the button up.
    ClearButtonPressed = false;
    clearClicked();
}

void SearchFieldCanvas::keyPressEvent(QKeyEvent* e)
{
    if (!ControlKeys::presses(e)) {
        QWidget::keyPressEvent(e);
        return;
    }
    leftCapClicked();
    e->accept();
}

void SearchFieldCanvas::leftCapClicked()
{
    // A menu closed without a choice gives -1 and leaves the search text alone.
    const int chosen = SelectMenuItem();
    if (chosen >= 0)
        setListIndex(chosen);
}

void SearchFieldCanvas::clearClicked()
{
    ErrorReporter::Guarded([&] { HandleClearButtonAction(); });
    update();
}

// The canvas can hold the focus itself, apart from its entry field. The owner hears of that too,
// but hasFocus and the prompt are left alone, as they follow the entry field.
void SearchFieldCanvas::focusInEvent(QFocusEvent* e)
{
    gotFocus();
    QWidget::focusInEvent(e);
}

void SearchFieldCanvas::focusOutEvent(QFocusEvent* e)
{
    Q_EMIT LostFocus();
    QWidget::focusOutEvent(e);
}

void SearchFieldCanvas::paintEvent(QPaintEvent*)
{
    if (UserText() == nullptr)
        return;
    // A new size is noticed here, so the child is laid out before the field is drawn around it.
    if (size() != oldSize) {
        ResizeTextField();
        oldSize = size();
    }
    QPainter g(this);
    const QRect f = fieldRect();
    const int w = f.width();
    const int rw = picture(2).width();
    g.drawImage(f.x(), f.y(), picture(0));
    // The width is kept from going negative when the field is narrower than its two caps.
    g.drawImage(
        QRect(f.x() + kCapWidth, f.y(), std::max(0, w - rw - kCapWidth), picture(0).height()), picture(1));
    g.drawImage(f.x() + w - rw, f.y(), picture(2));
    if (pHasSearchText)
        g.drawImage(f.x() + w - rw - 8, f.y() + 4, picture(ClearButtonPressed ? 4 : 3));
    // Without the focus the ring is painted in the parent's window colour, so that it blends into
    // the background.
    const QColor ring = hasFocus && UseFocusRing
        ? kRingColour
        : (parentWidget() != nullptr ? parentWidget()->palette().color(QPalette::Window)
                                     : palette().color(QPalette::Window));
    g.setRenderHint(QPainter::Antialiasing, true);
    g.setPen(QPen(ring, 2));
    g.setBrush(Qt::NoBrush);
    // For a field 200 wide this is 202 by 21 at (3, 4). The pen reaches one pixel further on each
    // side, still inside the 4-pixel margin, and covers the pictures' edges, so the ring is drawn
    // last.
    g.drawRoundedRect(QRectF(f.x() - 2 + 1, f.y() - 1 + 1, w + 4 - 2, kFieldHeight + 1 - 2), 9.5, 9.5);
}

// Empty while the prompt is shown, so that the prompt is not read out as a search.
QString SearchFieldCanvas::accessibleValue() const
{
    return pHasSearchText && !pTextField.isNull() ? pTextField->text() : QString();
}

QString SearchFieldCanvas::accessiblePrompt(const QLineEdit* field) const
{
    if (field == nullptr || field != pTextField.data() || pHasSearchText)
        return {};
    // The prompt as SetPromptText shows it: whole, or cut with an ellipsis.
    const QString shown = field->text();
    // With "Search M" and an ellipsis showing, the last character is dropped and the rest is found
    // at the start of kPrompt. A field emptied by gaining the focus matches neither form and gives
    // an empty string.
    const bool prompt
        = shown == kPrompt || (shown.endsWith(QChar(0x2026)) && kPrompt.startsWith(shown.chopped(1)));
    return prompt ? kPrompt : QString();
}

QStringList SearchFieldCanvas::accessibleActions() const
{
    QStringList names { QAccessibleActionInterface::showMenuAction() };
    if (pHasSearchText)
        names << QStringLiteral("Clear");
    return names;
}

void SearchFieldCanvas::doAccessibleAction(const QString& name)
{
    // Tested again, as the text may have gone since the list of actions was handed out.
    if (name == QLatin1String("Clear") && pHasSearchText)
        clearClicked();
    else if (name == QAccessibleActionInterface::showMenuAction())
        leftCapClicked();
}

MoodEditField::MoodEditField(QWidget* parent)
    : SearchFieldCanvas(parent)
{
}

void MoodEditField::gotFocus()
{
    // Without a callback the row is -1, the same as no highlighted row. This runs both when the
    // entry field gains the focus and when the canvas itself does.
    LastHiliteRow = highlightedRow ? highlightedRow() : -1;
    JustGotHere = true;
    SearchFieldCanvas::gotFocus();
}
