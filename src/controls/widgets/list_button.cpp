/*
 * Runs a painted button with a pop-up menu of checkable entries, and a combo box that tells the
 * user's changes from the program's. A left click, an activating key and an accessibility action
 * all end in clicked(), which shows the menu through SelectMenuItem and passes the picked index to
 * setMenuValue, so value, check mark and caption are in place before raiseAction. The menu's own
 * action list is the only store of rows; mMenuvalue is merely an index into it and may point at
 * nothing. In the combo box a gesture sets userClicked before the base class handles the event,
 * because the index can change inside that call.
 */
#include "controls/widgets/list_button.h"

#include "controls/widgets/control_keys.h"
#include "services/appearance.h"
#include "services/error_reporter.h"
#include "services/globals.h"
#include "state/win_schemes.h"
#include "state/window_colours.h"

#include <QAbstractItemView>
#include <QAction>
#include <QDebug>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QTimer>

namespace {

// Shared by all buttons; while it is empty, runMenu falls back to QMenu::exec.
ListButton::MenuRunner g_runner;

QAction* runMenu(QMenu& menu, const QPoint& at, QAction* placed)
{
    if (g_runner)
        return g_runner(menu, at, placed);
    return menu.exec(at, placed);
}

// While alive, the list opens on its chosen entry: that entry is the active
// one once the menu shows (the keys go on from it, and Qt tells a screen
// reader of the active entry, which is how the opening list is heard), not
// the top one the first Down would reach.
class OpenOnChosen final : public QObject {
public:
    OpenOnChosen(QMenu& menu, QAction* chosen)
        : m_menu(&menu)
        , m_chosen(chosen)
    {
        // With nothing chosen no filter is installed, and the menu opens without an active entry.
        if (chosen != nullptr)
            menu.installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched != m_menu || event->type() != QEvent::Show)
            return false;
        // Once the menu has shown: Qt places it and sets its active entry
        // as it shows.
        QTimer::singleShot(0, m_menu, [menu = m_menu, chosen = m_chosen] {
            if (!menu.isNull() && !chosen.isNull() && menu->isVisible() && menu->activeAction() == nullptr
                && menu->actions().contains(chosen.data()))
                menu->setActiveAction(chosen.data());
        });
        // The filter only watches: the menu must still get its Show event.
        return false;
    }

private:
    // Guarded pointers, copied into the timer's lambda, so the delayed step depends neither on
    // this object nor on the entry still existing when it runs.
    QPointer<QMenu> m_menu;
    QPointer<QAction> m_chosen;
};

} // namespace

ListButton::ListButton(QWidget* parent)
    : QWidget(parent)
    , theList(new QMenu(this))
{
    ControlAccessibility::install();
    setFocusPolicy(Qt::StrongFocus);
}

ListButton::~ListButton() = default;

void ListButton::setMenuRunner(MenuRunner runner)
{
    g_runner = std::move(runner);
}

// Answers nullptr for -1 and for an index past the end; SetValue, List and AddSubRow rely on this
// instead of checking the range themselves.
QAction* ListButton::entry(int i) const
{
    const QList<QAction*> actions = theList->actions();
    if (i < 0 || i >= actions.size())
        return nullptr;
    return actions.at(i);
}

void ListButton::AddRow(const QString& text)
{
    QAction* action = theList->addAction(text);
    action->setCheckable(true);
}

// Walks a copy of the action list, so the indices hold while the menu's own list shrinks.
// removeAction only takes an entry out of the menu; the delete is what frees it.
void ListButton::DeleteAllRows()
{
    const QList<QAction*> actions = theList->actions();
    for (qsizetype i = actions.size() - 1; i >= 0; --i) {
        theList->removeAction(actions.at(i));
        delete actions.at(i);
    }
}

int ListButton::ListCount() const
{
    return static_cast<int>(theList->actions().size());
}

QString ListButton::List(int i) const
{
    const QAction* action = entry(i);
    return action == nullptr ? QString() : action->text();
}

// The old entry is unchecked before the new index is stored, so at most the chosen one carries the
// mark, and choosing the same n again ends checked. The index is stored even where no entry
// exists, in which case the caption stays.
void ListButton::SetValue(int n)
{
    if (QAction* old = entry(mMenuvalue))
        old->setChecked(false);
    mMenuvalue = n;
    if (QAction* chosen = entry(n)) {
        chosen->setChecked(true);
        setCaption(chosen->text());
    }
}

void ListButton::AddSubRow(const QString& text, int item)
{
    // Item 1 is entry 0; item 0 becomes -1 and is refused like any other missing entry.
    QAction* parentEntry = entry(item - 1);
    if (parentEntry == nullptr || parentEntry->menu() == nullptr) {
        qWarning().noquote() << "List button: no submenu at entry" << item;
        return;
    }
    parentEntry->menu()->addAction(text);
}

// The index is checked before any row is removed, so a refused call leaves the old list and value
// untouched.
void ListButton::SetUp(const QStringList& list, int index)
{
    if (index < 0 || index >= list.size()) {
        qWarning().noquote() << "List button: set up with index" << index << "outside a list of" << list.size();
        return;
    }
    // Equal texts resolve to the first of them: for "5", "10", "5" and index 2 this gives 0.
    const int chosen = static_cast<int>(list.indexOf(list.at(index)));
    DeleteAllRows();
    for (const QString& text : list)
        AddRow(text);
    SetValue(chosen);
}

// The value is stored first, so whoever hears Action already reads the new MenuValue and Caption.
void ListButton::setMenuValue(int n)
{
    SetValue(n);
    raiseAction();
}

void ListButton::setCaption(const QString& text)
{
    mCaption = text;
    // sizeHint depends on the caption's width, so the layout has to ask for it again.
    updateGeometry();
    update();
}

QPoint ListButton::anchorPoint() const
{
    // Inside a time-entry control the list opens at the pointer instead,
    // unless the keys opened it (the button has the focus then).
    bool inTimeControl = false;
    // Goes up the whole parent chain, since the control may be several levels above; the test is
    // by class name and needs no header of that class.
    for (const QWidget* w = parentWidget(); w != nullptr && !inTimeControl; w = w->parentWidget())
        inTimeControl = w->inherits("TimeControl");
    if (inTimeControl && !hasFocus()) {
        const QPoint mouse = mapFromGlobal(QCursor::pos());
        return mapToGlobal(QPoint(mouse.x() + 20, mouse.y()));
    }
    // One pixel beyond the right edge, level with the top: a button 80 pixels wide gives x = 81 in
    // its own coordinates.
    return mapToGlobal(QPoint(width() + 1, 0));
}

// Fonts are applied at each opening, so changes to TextLabelFontSize and Bold since the last one
// take effect. Only the caption is changed here; the check mark and mMenuvalue wait for
// setMenuValue, which clicked() calls with the result.
int ListButton::SelectMenuItem()
{
    return ErrorReporter::Guarded([&]() -> int {
        QFont f = theList->font();
        f.setPixelSize(TextLabelFontSize);
        theList->setFont(f);
        for (QAction* action : theList->actions()) {
            QFont af = action->font();
            af.setBold(Bold);
            action->setFont(af);
        }
        QAction* chosen = entry(mMenuvalue);
        // Has to outlive the runMenu call below, as its event filter must still be installed when
        // the menu shows.
        const OpenOnChosen opening(*theList, chosen);
        QAction* picked = runMenu(*theList, anchorPoint(), chosen);
        const int index = picked == nullptr ? -1 : static_cast<int>(theList->actions().indexOf(picked));
        if (index >= 0)
            setCaption(picked->text());
        return index;
    });
}

// userClicked stays true while Action is raised, so a slot can tell the user's choice from a
// program change. A dismissed menu raises nothing, but picking the entry that is already chosen
// does raise Action.
void ListButton::clicked()
{
    userClicked = true;
    if (!HasMenu) {
        raiseAction();
    } else {
        const int chosen = SelectMenuItem();
        if (chosen >= 0)
            setMenuValue(chosen);
    }
    userClicked = false;
}

QSize ListButton::sizeHint() const
{
    QFont f = font();
    f.setPixelSize(TextLabelFontSize);
    f.setBold(Bold);
    // The 28 pixels cover the 22 that paintEvent keeps free with a menu (4 at each side, 14 for
    // the arrows) and leave 6 to spare. A 12-pixel font gives a height of 20.
    return { QFontMetrics(f).horizontalAdvance(mCaption) + 28, TextLabelFontSize + 8 };
}

void ListButton::paintEvent(QPaintEvent*)
{
    QPainter g(this);
    g.setRenderHint(QPainter::Antialiasing, true);
    const QColor face = WinSchemes::CurrentColors[2];
    QLinearGradient shade(0, 0, 0, height());
    shade.setColorAt(0, mPressed ? face.darker(120) : face.lighter(115));
    shade.setColorAt(1, mPressed ? face.darker(140) : face.darker(110));
    g.setBrush(shade);
    g.setPen(QPen(face.darker(160), 1));
    // The half-pixel inset puts the 1-pixel outline on pixel centres, so it is drawn sharp and not
    // cut off at the widget's edge.
    g.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 4, 4);
    const QColor ink = isEnabled() ? WinSchemes::ColorText(face) : palette().color(QPalette::Disabled, QPalette::Text);
    QFont f = font();
    f.setPixelSize(TextLabelFontSize);
    f.setBold(Bold);
    g.setFont(f);
    g.setPen(ink);
    const int arrowSpace = HasMenu ? 14 : 0;
    // At a width of 100 the caption gets 78 pixels with a menu and 92 without; a longer one is
    // shortened in the middle.
    const QRect textRect = rect().adjusted(4, 0, -4 - arrowSpace, 0);
    g.drawText(textRect, Qt::AlignCenter,
        QFontMetrics(f).elidedText(mCaption, Qt::ElideMiddle, textRect.width()));
    if (HasMenu) {
        // The arrows span 7.5 to 13.5 pixels from the right edge, inside the strip kept free of
        // text. At a height of 20 the upper one runs from y = 8.5 to its tip at 5, the lower from
        // 11.5 to 15.
        const double cx = width() - 10.5;
        const double cy = height() / 2.0;
        g.setPen(Qt::NoPen);
        g.setBrush(ink);
        const QPointF up[] = { { cx - 3, cy - 1.5 }, { cx + 3, cy - 1.5 }, { cx, cy - 5 } };
        const QPointF down[] = { { cx - 3, cy + 1.5 }, { cx + 3, cy + 1.5 }, { cx, cy + 5 } };
        g.drawPolygon(up, 3);
        g.drawPolygon(down, 3);
    }
    ControlKeys::paintFocusMark(g, this, QRectF(rect()), 4);
}

void ListButton::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    mPressed = true;
    update();
}

// Only a release that follows a press on this button counts, and letting go outside the button
// cancels the click.
void ListButton::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !mPressed) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    // Cleared before clicked(), which does not return until the menu closes; otherwise the button
    // would be painted pressed all that time.
    mPressed = false;
    update();
    if (isEnabled() && rect().contains(event->position().toPoint()))
        clicked();
}

void ListButton::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Space:
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Down:
        if (isEnabled()) {
            // A key held down opens the list once, not again at every
            // repeat once it has been closed.
            if (!event->isAutoRepeat())
                clicked();
            // Returning without the base class keeps the key from travelling on to the parent,
            // repeats included; a disabled button lets it pass.
            return;
        }
        break;
    default:
        break;
    }
    QWidget::keyPressEvent(event);
}

void ListButton::enterEvent(QEnterEvent* event)
{
    if (Appearance::useTheFinger && isEnabled())
        setCursor(Qt::PointingHandCursor);
    QWidget::enterEvent(event);
}

void ListButton::leaveEvent(QEvent* event)
{
    // Done without looking at useTheFinger, so no hand cursor is left behind if the setting
    // changed while the pointer was inside.
    unsetCursor();
    QWidget::leaveEvent(event);
}

QStringList ListButton::accessibleActions() const
{
    return { HasMenu ? QAccessibleActionInterface::showMenuAction() : QAccessibleActionInterface::pressAction() };
}

// The name can be ignored: accessibleActions offers a single action, and showing the menu and
// pressing both mean clicked().
void ListButton::doAccessibleAction(const QString&)
{
    clicked();
}

PopupMenuUser::PopupMenuUser(QWidget* parent)
    : QComboBox(parent)
{
    connect(this, &QComboBox::currentIndexChanged, this, &PopupMenuUser::indexChanged);
}

// The flag is cleared last, so both changed() and the slots of Change can read who made the
// change.
void PopupMenuUser::indexChanged()
{
    changed();
    Q_EMIT Change();
    userClicked = false;
}

void PopupMenuUser::showPopup()
{
    userClicked = true;
    QComboBox::showPopup();
}

void PopupMenuUser::hidePopup()
{
    QComboBox::hidePopup();
    // A choice is reported right after the pop-up hides, in the same event;
    // a pop-up closed without one must not leave the flag for a later
    // program change.
    QTimer::singleShot(0, this, [this] { userClicked = false; });
}

void PopupMenuUser::mousePressEvent(QMouseEvent* event)
{
    // Set before the base class sees the press, which may open the pop-up from within that call.
    userClicked = true;
    const QPoint p = event->position().toPoint();
    Q_EMIT MouseDown(p.x(), p.y());
    QComboBox::mousePressEvent(event);
}

void PopupMenuUser::mouseReleaseEvent(QMouseEvent* event)
{
    const QPoint p = event->position().toPoint();
    Q_EMIT MouseUp(p.x(), p.y());
    QComboBox::mouseReleaseEvent(event);
}

void PopupMenuUser::keyPressEvent(QKeyEvent* event)
{
    // Arrow keys, Home/End, Page keys and typed letters change the choice
    // from the keyboard: a user change as much as a click.
    userClicked = true;
    QComboBox::keyPressEvent(event);
    // If the key opened the pop-up, the flag must last until a choice is made there. Otherwise any
    // index change has already been reported, and a key that changed nothing must not leave the
    // flag set.
    if (!view()->isVisible())
        userClicked = false;
}

void PopupMenuUser::wheelEvent(QWheelEvent* event)
{
    userClicked = true;
    QComboBox::wheelEvent(event);
    // The base class changes the index within its call, so the flag is no longer needed, even when
    // the wheel was already at the end of the list.
    userClicked = false;
}

void PopupMenuUser::focusOutEvent(QFocusEvent* event)
{
    // The pop-up list takes the focus while open; that is not a loss. As
    // it opens the first time, its list takes the focus once more, for
    // another reason, while the pop-up shows.
    if (event->reason() != Qt::PopupFocusReason && !view()->isVisible()) {
        userClicked = false;
        Q_EMIT LostFocus();
    }
    QComboBox::focusOutEvent(event);
}

void PopupMenuUser::enterEvent(QEnterEvent* event)
{
    if (Appearance::useTheFinger && isEnabled())
        setCursor(Qt::PointingHandCursor);
    QComboBox::enterEvent(event);
}

void PopupMenuUser::leaveEvent(QEvent* event)
{
    unsetCursor();
    QComboBox::leaveEvent(event);
}
