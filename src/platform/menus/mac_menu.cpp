/*
 * Wraps a QMenu in an interface that numbers items from 1 and keeps their extra data as dynamic
 * properties on the Qt objects. Because the state lives there, several short-lived wrappers can
 * refer to one menu and agree. Item methods resolve their index through at(), so an index out of
 * range or a null menu gives an empty answer or no action. A menu made by the default constructor
 * is deleted with its wrapper until SetSubmenu or Duplicate hands it to a parent menu. Show and
 * PopUp run the menu and turn the chosen action back into an item number.
 */
#include "platform/menus/mac_menu.h"

#include <QAction>
#include <QFont>
#include <QIcon>
#include <QMenu>
#include <QWidget>

namespace {

// The item's own text as given, kept beside the escaped text Qt shows.
constexpr const char* kTextProperty = "gwItemText";
// These have no counterpart in QAction or QMenu. As properties they last as long as the Qt object,
// not the wrapper that set them.
constexpr const char* kCommandProperty = "gwCommandID";
constexpr const char* kIndentProperty = "gwIndent";
constexpr const char* kMenuIDProperty = "gwMenuID";
const QString kSeparatorText = QStringLiteral("-");

// Qt reads "&" as a mnemonic marker; mood names may carry it.
QString shownText(const QString& text)
{
    QString shown = text;
    shown.replace(QLatin1Char('&'), QLatin1String("&&"));
    return shown;
}

// Qt menus have no indent of their own: leading spaces stand in for it.
void applyText(QAction* action)
{
    const QString text = action->property(kTextProperty).toString();
    // Set in both directions, so an item changed from "-" to another text stops being a separator.
    action->setSeparator(text == kSeparatorText);
    if (text == kSeparatorText)
        return;
    const int indent = qMax(action->property(kIndentProperty).toInt(), 0);
    // The visible text is rebuilt from the stored text each time, so repeated calls never pile up
    // spaces or ampersands. "R&B" at indent 2 becomes eight spaces and "R&&B", which Qt shows as
    // "R&B".
    action->setText(QString(indent * 4, QLatin1Char(' ')) + shownText(text));
}

// The menu is the item's parent and will delete it, but the item is not in the menu's list until
// the caller adds it.
QAction* makeItem(QMenu* menu, const QString& text)
{
    auto* action = new QAction(menu);
    action->setProperty(kTextProperty, text);
    applyText(action);
    return action;
}

// 0 stands for a null menu as well as for one that never received an ID.
int menuIDOf(const QMenu* menu)
{
    return menu == nullptr ? 0 : menu->property(kMenuIDProperty).toInt();
}

// Depth first, as the menu tree is numbered: the menu with that ID.
QMenu* findMenu(QMenu* menu, int id)
{
    if (menu == nullptr)
        return nullptr;
    if (menuIDOf(menu) == id)
        return menu;
    for (QAction* action : menu->actions()) {
        if (QMenu* found = findMenu(action->menu(), id))
            return found;
    }
    return nullptr;
}

// The menu of the tree that holds action, depth first.
QMenu* holderOf(QMenu* menu, const QAction* action)
{
    if (menu == nullptr)
        return nullptr;
    if (menu->actions().contains(const_cast<QAction*>(action)))
        return menu;
    for (QAction* item : menu->actions()) {
        if (QMenu* found = holderOf(item->menu(), action))
            return found;
    }
    return nullptr;
}

} // namespace

MacMenu::MacMenu()
    : m_ref(new QMenu)
    , m_owned(true)
{
    m_ref->setProperty(kMenuIDProperty, kNewMenuID);
}

MacMenu::MacMenu(QMenu* ref)
    : m_ref(ref)
{
}

// Makes an independent deep copy with the same menu ID; signal connections are not copied. A null
// source gives a wrapper around no menu, never a null pointer.
std::unique_ptr<MacMenu> MacMenu::Duplicate(const MacMenu* menu)
{
    if (menu == nullptr || menu->m_ref == nullptr)
        return std::make_unique<MacMenu>(nullptr);
    auto copy = std::make_unique<MacMenu>();
    copy->m_ref->setProperty(kMenuIDProperty, menu->MenuID());
    copy->m_ref->setFont(menu->m_ref->font());
    for (QAction* source : menu->m_ref->actions()) {
        QAction* item = makeItem(copy->m_ref, source->property(kTextProperty).toString());
        item->setProperty(kIndentProperty, source->property(kIndentProperty));
        // makeItem drew the text before the indent was known, so it is drawn again.
        applyText(item);
        // Must precede setChecked, which has no effect on an item that is not checkable.
        item->setCheckable(source->isCheckable());
        item->setChecked(source->isChecked());
        item->setEnabled(source->isEnabled());
        item->setFont(source->font());
        item->setIcon(source->icon());
        item->setProperty(kCommandProperty, source->property(kCommandProperty));
        if (source->menu() != nullptr) {
            // Copied as well, so the copy never points into a menu that
            // ends with the original.
            const MacMenu sourceSub(source->menu());
            std::unique_ptr<MacMenu> sub = Duplicate(&sourceSub);
            // Passing the window flags keeps the submenu a popup; setParent without them would
            // turn it into a plain child widget.
            sub->m_ref->setParent(copy->m_ref, sub->m_ref->windowFlags());
            // The parent menu owns the submenu now. Without this, sub would delete it at the end
            // of this block, while the item still refers to it.
            sub->m_owned = false;
            item->setMenu(sub->m_ref);
        }
        copy->m_ref->addAction(item);
    }
    return copy;
}

MacMenu::~MacMenu()
{
    if (m_owned)
        delete m_ref.data();
}

int MacMenu::MenuID() const
{
    return menuIDOf(m_ref);
}

// Compares the menus referred to, not the wrappers, so two results of Submenu for the same item
// are equal.
bool MacMenu::Equals(const MacMenu* other) const
{
    return other != nullptr && other->m_ref == m_ref;
}

// The one place where item numbers become list positions. With three items, 1 is the first and 3
// the last, while 0 and 4 give null.
QAction* MacMenu::at(int index) const
{
    if (m_ref == nullptr)
        return nullptr;
    const QList<QAction*> items = m_ref->actions();
    if (index < 1 || index > items.size())
        return nullptr;
    return items.at(index - 1);
}

int MacMenu::Count() const
{
    return m_ref == nullptr ? 0 : int(m_ref->actions().size());
}

void MacMenu::Append(const QString& text)
{
    if (m_ref != nullptr)
        m_ref->addAction(makeItem(m_ref, text));
}

void MacMenu::AppendTable(const QList<MacMenuItem>& rows)
{
    for (const MacMenuItem& row : rows) {
        Append(row.text);
        // The row just appended is the last one, so Count() is its number.
        SetCommandID(Count(), row.commandID);
        SetEnabled(Count(), true);
    }
}

void MacMenu::Insert(int index, const QString& text)
{
    // Count() + 1 is allowed and appends: with three items, 4 adds at the end and 5 is ignored.
    // The test comes before makeItem so that no unused item is left on the menu.
    if (m_ref == nullptr || index < 1 || index > Count() + 1)
        return;
    QAction* before = index <= Count() ? at(index) : nullptr;
    m_ref->insertAction(before, makeItem(m_ref, text));
}

void MacMenu::Remove(int index)
{
    if (QAction* item = at(index)) {
        m_ref->removeAction(item);
        // An action with another parent is only taken out of the menu, since its owner still has
        // to delete it.
        if (item->parent() == m_ref)
            delete item;
    }
}

QString MacMenu::Text(int index) const
{
    const QAction* item = at(index);
    return item == nullptr ? QString() : item->property(kTextProperty).toString();
}

void MacMenu::SetText(int index, const QString& text)
{
    QAction* item = at(index);
    if (item == nullptr)
        return;
    item->setProperty(kTextProperty, text);
    applyText(item);
}

// Compares the stored text exactly, without the indent or doubled ampersands Qt shows. The first
// match wins; -1 means none, as item numbers start at 1.
int MacMenu::IndexOf(const QString& text) const
{
    for (int i = 1; i <= Count(); ++i) {
        if (Text(i) == text)
            return i;
    }
    return -1;
}

bool MacMenu::Checked(int index) const
{
    const QAction* item = at(index);
    return item != nullptr && item->isCheckable() && item->isChecked();
}

void MacMenu::SetChecked(int index, bool checked)
{
    QAction* item = at(index);
    if (item == nullptr)
        return;
    // An unchecked item shows no mark at all, not an empty box.
    item->setCheckable(checked);
    // Comes second because Qt ignores it while the item is not checkable.
    item->setChecked(checked);
}

bool MacMenu::Bold(int index) const
{
    const QAction* item = at(index);
    return item != nullptr && item->font().bold();
}

void MacMenu::SetBold(int index, bool bold)
{
    if (QAction* item = at(index)) {
        // font() gives a copy, so the change must be set back; starting from the item's own font
        // keeps its other attributes.
        QFont font = item->font();
        font.setBold(bold);
        item->setFont(font);
    }
}

bool MacMenu::Underline(int index) const
{
    const QAction* item = at(index);
    return item != nullptr && item->font().underline();
}

void MacMenu::SetUnderline(int index, bool underline)
{
    if (QAction* item = at(index)) {
        QFont font = item->font();
        font.setUnderline(underline);
        item->setFont(font);
    }
}

bool MacMenu::Enabled(int index) const
{
    const QAction* item = at(index);
    return item != nullptr && item->isEnabled();
}

void MacMenu::SetEnabled(int index, bool enabled)
{
    if (QAction* item = at(index))
        item->setEnabled(enabled);
}

QString MacMenu::CommandID(int index) const
{
    const QAction* item = at(index);
    return item == nullptr ? QString() : item->property(kCommandProperty).toString();
}

void MacMenu::SetCommandID(int index, const QString& code)
{
    if (QAction* item = at(index))
        item->setProperty(kCommandProperty, code.left(4));
}

void MacMenu::SetIcon(int index, const QString& selector)
{
    if (QAction* item = at(index))
        item->setIcon(QIcon::fromTheme(selector));
}

int MacMenu::Indent(int index) const
{
    const QAction* item = at(index);
    return item == nullptr ? 0 : item->property(kIndentProperty).toInt();
}

void MacMenu::SetIndent(int index, int level)
{
    QAction* item = at(index);
    if (item == nullptr || item->isSeparator())
        return;
    // A negative level is stored and returned by Indent as given, but drawn as 0.
    item->setProperty(kIndentProperty, level);
    applyText(item);
}

QString MacMenu::TextFont(int index) const
{
    const QAction* item = at(index);
    return item == nullptr ? QString() : item->font().family();
}

void MacMenu::SetTextFont(int index, const QString& family)
{
    QAction* item = at(index);
    if (item == nullptr)
        return;
    QFont font = item->font();
    // An empty family returns the item to the menu's current family; a later change of the menu's
    // font is not followed by this call's choice.
    font.setFamily(family.isEmpty() ? m_ref->font().family() : family);
    item->setFont(font);
}

QString MacMenu::TextFont() const
{
    return m_ref == nullptr ? QString() : m_ref->font().family();
}

void MacMenu::SetTextFont(const QString& family)
{
    if (m_ref == nullptr)
        return;
    QFont font = m_ref->font();
    // For the menu itself an empty family means the application's default font.
    font.setFamily(family.isEmpty() ? QFont().family() : family);
    m_ref->setFont(font);
}

int MacMenu::TextSize() const
{
    if (m_ref == nullptr)
        return 0;
    // Qt answers -1 for a font sized in points, which is reported here as 0.
    const int pixels = m_ref->font().pixelSize();
    return pixels > 0 ? pixels : 0;
}

void MacMenu::SetTextSize(int pixels)
{
    if (m_ref == nullptr || pixels <= 0)
        return;
    QFont font = m_ref->font();
    font.setPixelSize(pixels);
    m_ref->setFont(font);
}

// Each call makes a new wrapper for the caller to own; null means the item is missing or has no
// submenu.
std::unique_ptr<MacMenu> MacMenu::Submenu(int index) const
{
    const QAction* item = at(index);
    if (item == nullptr || item->menu() == nullptr)
        return nullptr;
    return std::make_unique<MacMenu>(item->menu());
}

// Attaches sub to an item and, if sub owned its menu, passes ownership to this menu. The wrapper
// stays usable but no longer deletes the menu. Separators are refused.
void MacMenu::SetSubmenu(int index, MacMenu* sub)
{
    QAction* item = at(index);
    if (sub == nullptr || sub->m_ref == nullptr || item == nullptr || item->isSeparator())
        return;
    item->setMenu(sub->m_ref);
    if (sub->m_owned) {
        // The parent menu keeps it from now on, as the item refers to it.
        sub->m_ref->setParent(m_ref, sub->m_ref->windowFlags());
        sub->m_owned = false;
    }
    // Each attachment gives the submenu a new ID, replacing the one it had, so an ID read before
    // this call no longer finds it.
    ++m_lastMenuIDAssigned;
    sub->m_ref->setProperty(kMenuIDProperty, m_lastMenuIDAssigned);
}

QPoint MacMenu::screenPoint(QWidget* from, int x, int y) const
{
    // Without a widget the point is taken as screen coordinates already.
    return from == nullptr ? QPoint(x, y) : from->mapToGlobal(QPoint(x, y));
}

void MacMenu::Show(QWidget* from, int x, int y)
{
    if (m_ref == nullptr)
        return;
    // exec blocks until the menu closes and returns null when it is dismissed. The first item is
    // placed at the point.
    QAction* chosen = m_ref->exec(screenPoint(from, x, y), at(1));
    if (chosen == nullptr)
        return;
    QMenu* holder = holderOf(m_ref, chosen);
    QMenu* found = findMenu(m_ref, menuIDOf(holder));
    if (found == nullptr)
        return;
    // The choice may come from a submenu, so the signal carries a wrapper and an item number of
    // its own menu. The wrapper is local: receivers must use it during the signal and not keep it.
    MacMenu wrapper(found);
    Q_EMIT Action(&wrapper, int(holder->actions().indexOf(chosen)) + 1);
}

// Opens with the given item at the point and returns the choice instead of emitting Action. 0
// means nothing was chosen. The number counts within the menu holding the choice, so the third
// entry of a submenu also gives 3.
int MacMenu::PopUp(QWidget* from, int x, int y, int item)
{
    if (m_ref == nullptr)
        return 0;
    QAction* chosen = m_ref->exec(screenPoint(from, x, y), at(item));
    if (chosen == nullptr)
        return 0;
    QMenu* holder = holderOf(m_ref, chosen);
    return holder == nullptr ? 0 : int(holder->actions().indexOf(chosen)) + 1;
}
