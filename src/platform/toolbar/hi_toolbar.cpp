/*
 * Builds a QToolBar on a main window, fills it with items made from identifiers, and saves and
 * restores their order. Create comes first: it makes the QToolBar the item methods work on and
 * brings back the saved arrangement, after which InitializeToolbar adds the default set if the
 * toolbar is still empty. The owner supplies items through ItemCreated, and MakeItem falls back on
 * built-in separators, spaces and a customise button. The QToolBar itself holds the item list, so
 * positions, counts and the saved arrangement are read from its actions. Changes to items, display
 * and layout are reported through TriggerEvent.
 */
#include "platform/toolbar/hi_toolbar.h"

#include "platform/toolbar/hi_toolbar_module.h"
#include "platform/toolbar/toolbar_arrangement.h"
#include "platform/toolbar/toolbar_customize_dialog.h"
#include "platform/toolbar/toolbar_properties.h"
#include "services/desktop/focus_helpers.h"
#include "services/exceptions.h"

#include <QAction>
#include <QApplication>
#include <QMainWindow>
#include <QPainter>
#include <QPixmap>
#include <QStyle>

namespace {

QList<QAction*> itemActions(const QToolBar* toolbar)
{
    // Only actions carrying the identifier property count as items, so the positions used by
    // InsertItem, RemoveItem and Arrangement skip anything else on the toolbar. The list is a
    // copy, which lets callers remove and delete actions while walking it.
    QList<QAction*> items;
    if (toolbar == nullptr)
        return items;
    for (QAction* action : toolbar->actions()) {
        if (action->property(kToolbarIdentifierProperty).isValid())
            items.append(action);
    }
    return items;
}

// The glyph the customisation dialog shows for a separator or a space.
QIcon spacerGlyph(const QString& identifier)
{
    QPixmap pixmap(24, 24);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setPen(QPen(QColor(0x60, 0x60, 0x60), 1, Qt::DotLine));
    if (identifier == HIToolbarModule::kSeparatorIdentifier) {
        p.setPen(QPen(QColor(0x60, 0x60, 0x60), 1));
        p.drawLine(12, 2, 12, 21);
    } else {
        // Both kinds of space get the dotted frame. The flexible one adds a solid double-headed
        // arrow at height 11, from x 5 to x 18.
        p.drawRect(2, 5, 19, 13);
        if (identifier == HIToolbarModule::kFlexibleSpaceIdentifier) {
            p.setPen(QPen(QColor(0x60, 0x60, 0x60), 1));
            p.drawLine(5, 11, 18, 11);
            p.drawLine(5, 11, 8, 8);
            p.drawLine(5, 11, 8, 14);
            p.drawLine(18, 11, 15, 8);
            p.drawLine(18, 11, 15, 14);
        }
    }
    return QIcon(pixmap);
}

// The face of a standard item: its caption, and for the customise item its
// icon and action. False for any other identifier.
bool giveStandardFace(HIToolbarItem& item)
{
    const QString identifier = item.Identifier();
    QString caption;
    if (identifier == HIToolbarModule::kSeparatorIdentifier) {
        caption = QStringLiteral("Separator");
    } else if (identifier == HIToolbarModule::kSpaceIdentifier) {
        caption = QStringLiteral("Space");
    } else if (identifier == HIToolbarModule::kFlexibleSpaceIdentifier) {
        caption = QStringLiteral("Flexible Space");
    } else if (identifier == HIToolbarModule::kCustomizeIdentifier) {
        caption = QStringLiteral("Customize");
        item.SetHelpTag(QStringLiteral("Customize this toolbar"));
        item.Handle()->setIcon(QIcon::fromTheme(
            QStringLiteral("configure"), QApplication::style()->standardIcon(QStyle::SP_FileDialogListView)));
        // The item's constructor has already connected a click handler to this action. Qt runs
        // handlers in the order of connection, so ItemClicked is raised before the sheet opens.
        QAction* action = item.Handle();
        // Found through the registry at each click: the toolbar object may
        // have been destroyed while its QToolBar stays on the window.
        QObject::connect(action, &QAction::triggered, action, [action] {
            if (HIToolbar* owner = HIToolbarModule::FindToolbar(qobject_cast<QToolBar*>(action->parent())))
                owner->ShowCustomizationSheet();
        });
    } else {
        return false;
    }
    // A caption or spacer icon the owner has set is kept and only gaps are filled. The customise
    // item differs: its icon and help text were set above whatever the owner chose.
    if (item.Caption().isEmpty())
        item.SetCaption(caption);
    if (item.Handle()->icon().isNull() && identifier != HIToolbarModule::kCustomizeIdentifier)
        item.Handle()->setIcon(spacerGlyph(identifier));
    return true;
}

} // namespace

HIToolbar::~HIToolbar()
{
    // Saves the arrangement while the toolbar's state is still whole. The sheet goes next because
    // it was built with a reference to this object and its accepted handler captures it.
    Destroy();
    delete m_sheet.data();
    // A QToolBar that was added to a window belongs to that window and stays there. One without a
    // parent, as Create leaves it after a null window, has no other owner.
    if (m_handle && m_handle->parent() == nullptr)
        delete m_handle.data();
}

bool HIToolbar::Create(QMainWindow* window, const QString& identifier, const QString& applicationIdentifier)
{
    m_window = window;
    m_applicationIdentifier = applicationIdentifier;
    if (identifier.isEmpty()) {
        HandleError(kParamErr);
        return false;
    }
    if (!m_handle)
        m_handle = new QToolBar;
    // The object name serves as the toolbar's identifier from here on: Identifier reads it back,
    // and saving files the arrangement under the same key that is loaded below.
    m_handle->setObjectName(identifier);
    m_handle->setWindowTitle(QStringLiteral("Toolbar"));
    m_handle->setMovable(false);
    m_handle->setFloatable(false);
    GlobalMethods::TabIntoToolbar(m_handle, QStringLiteral("More Toolbar Items"));
    // The configurable bit starts cleared, and SetIsCustomizable fails while there is no QToolBar,
    // so customisation has to be switched on after Create.
    m_attributes = kAutoSavesConfig;
    applyDisplay();
    // The registry tells toolbars apart by their QToolBar, so this has to follow its creation.
    HIToolbarModule::Append(this);

    requireWindow();
    window->addToolBar(Qt::TopToolBarArea, m_handle);
    // What the user arranged last time comes back before anything else
    // fills the toolbar; identifiers nobody knows any more are left out.
    if (const auto saved = ToolbarArrangement::Load(m_applicationIdentifier, identifier)) {
        // MakeItem asks the owner through ItemCreated, so the owner must be ready to answer before
        // it calls Create. Going straight to addItem means that restoring raises no ItemAdded.
        for (const QString& id : *saved) {
            if (auto item = MakeItem(id))
                addItem(*item, -1);
        }
    }
    m_handle->setVisible(true);
    // Nothing has changed since the arrangement was read.
    return true;
}

QString HIToolbar::Identifier() const
{
    return m_handle ? m_handle->objectName() : QString();
}

QWidget* HIToolbar::requireWindow() const
{
    // The pointer is a QPointer, so this throws after the window has been destroyed as well as
    // before Create.
    if (!m_window)
        throw NilObjectException();
    return m_window;
}

void HIToolbar::RegisterToolbarItem(const QString& identifier)
{
    // A repeated identifier is ignored and keeps its first place in the order.
    if (IndexOf(identifier) < 0)
        m_identifiers.append(identifier);
}

int HIToolbar::IndexOf(const QString& identifier) const
{
    return int(m_identifiers.indexOf(identifier));
}

QString HIToolbar::Item(int index) const
{
    if (index < 0 || index >= Count())
        throw OutOfBoundsException();
    return m_identifiers.at(index);
}

QStringList HIToolbar::GetDefaultItems()
{
    QStringList identifiers;
    DefaultItems(identifiers);
    return identifiers;
}

QStringList HIToolbar::GetDefaultIdentifiers()
{
    QStringList answer;
    for (const QString& identifier : GetDefaultItems()) {
        // With A and B registered and a default set of A, X, A, the answer is A, A.
        if (IndexOf(identifier) >= 0)
            answer.append(identifier);
    }
    return answer;
}

bool HIToolbar::CreateItem(HIToolbarItem& item)
{
    return ItemCreated(item);
}

// Public way in to the protected event; the click handler of HIToolbarItem calls it.
void HIToolbar::ClickItem(const QString& identifier)
{
    ItemClicked(identifier);
}

void HIToolbar::TriggerEvent(int kind)
{
    switch (kind) {
    case 5:
        ItemAdded();
        break;
    case 6:
        ItemRemoved();
        break;
    case 7:
        DisplayModeChanged();
        break;
    case 8:
        DisplaySizeChanged();
        break;
    case 9:
        LayoutChanged();
        break;
    default:
        break;
    }
}

void HIToolbar::HandleError(int status)
{
    Error(status);
}

void HIToolbar::DefaultItems(QStringList&) { }

// Declines every identifier, so without an override MakeItem yields standard items only and
// InsertItem adds nothing.
bool HIToolbar::ItemCreated(HIToolbarItem&)
{
    return false;
}

void HIToolbar::Error(int) { }

void HIToolbar::ItemClicked(const QString&) { }

void HIToolbar::addItem(HIToolbarItem& item, int index)
{
    const QList<QAction*> items = itemActions(m_handle);
    // With items A and B, index 1 inserts before B. Index -1 or 2 gives null, which insertAction
    // takes as "at the end".
    QAction* before = index >= 0 && index < items.size() ? items.at(index) : nullptr;
    m_handle->insertAction(before, item.Handle());
    // Ownership passes to the QToolBar here; otherwise the action would be deleted along with the
    // caller's short-lived item object.
    item.adoptInto(m_handle);
}

void HIToolbar::AppendItem(const QString& identifier)
{
    InsertItem(-1, identifier);
}

void HIToolbar::InsertItem(int index, const QString& identifier)
{
    if (!m_handle) {
        HandleError(kNoToolbarErr);
        return;
    }
    HIToolbarItem item(identifier);
    // Asks the owner directly and not through MakeItem, so a standard identifier gets no built-in
    // fallback here. When declined, the local item deletes its unused action on return.
    if (!CreateItem(item))
        return;
    addItem(item, index);
    TriggerEvent(5);
}

void HIToolbar::RemoveItem(int index)
{
    const QList<QAction*> items = itemActions(m_handle);
    if (index < 0 || index >= items.size()) {
        HandleError(kParamErr);
        return;
    }
    QAction* action = items.at(index);
    // removeAction only detaches the action. It is still a child of the QToolBar and would live as
    // long as the toolbar if it were not deleted.
    m_handle->removeAction(action);
    delete action;
    TriggerEvent(6);
}

void HIToolbar::RemoveItem(const QString& identifier)
{
    // Arrangement and RemoveItem(int) count the same actions, so the position carries over. An
    // identifier that is not found is passed over without an error, unlike a bad index.
    const int index = int(Arrangement().indexOf(identifier));
    if (index >= 0)
        RemoveItem(index);
}

std::vector<HIToolbarItem> HIToolbar::Items() const
{
    std::vector<HIToolbarItem> items;
    // Wrapped items do not own their actions, so dropping the vector leaves the toolbar unchanged.
    for (QAction* action : itemActions(m_handle))
        items.push_back(HIToolbarItem::wrap(action));
    return items;
}

std::unique_ptr<HIToolbarItem> HIToolbar::Item(const QString& identifier) const
{
    for (QAction* action : itemActions(m_handle)) {
        if (action->property(kToolbarIdentifierProperty).toString() == identifier)
            return std::make_unique<HIToolbarItem>(HIToolbarItem::wrap(action));
    }
    return nullptr;
}

QStringList HIToolbar::Arrangement() const
{
    QStringList identifiers;
    for (QAction* action : itemActions(m_handle))
        identifiers.append(action->property(kToolbarIdentifierProperty).toString());
    return identifiers;
}

int HIToolbar::toolbarItemCount() const
{
    return int(itemActions(m_handle).size());
}

void HIToolbar::InitializeToolbar()
{
    // Items restored by Create count too, so a saved arrangement wins over the default set. A user
    // who saved an empty toolbar gets the defaults again.
    if (toolbarItemCount() >= 1)
        return;
    for (const QString& identifier : GetDefaultItems())
        AppendItem(identifier);
    SetDisplayMode(0);
    SetDisplaySize(0);
}

void HIToolbar::deleteAll()
{
    int n = toolbarItemCount() - 1;
    // n is the last index, not the count. With A B C D E, n is 4 and the pass removes A, C and E;
    // B and D give n = 1 and B goes; D gives n = 0 and goes last, leaving n = -1.
    while (n >= 0) {
        // Each removal shifts the later items down: every second item goes.
        for (int i = 0; i <= n / 2; ++i)
            RemoveItem(i);
        // A pass removes at least one item, so the count can only hold up if an ItemRemoved
        // handler puts items back.
        const int left = toolbarItemCount() - 1;
        if (left >= n) {
            // Nothing went in this pass: it would never end.
            HandleError(kParamErr);
            return;
        }
        n = left;
    }
}

bool HIToolbar::Visible() const
{
    requireWindow();
    // isHidden looks at the toolbar's own state, so a toolbar in a window that is not on screen
    // yet still counts as visible.
    return m_handle && !m_handle->isHidden();
}

void HIToolbar::SetVisible(bool visible)
{
    requireWindow();
    if (m_handle)
        m_handle->setVisible(visible);
}

bool HIToolbar::IsCustomizable() const
{
    if (!m_handle)
        return false;
    return (m_attributes & kIsConfigurable) != 0;
}

void HIToolbar::SetIsCustomizable(bool customizable)
{
    if (!m_handle) {
        HandleError(kNoToolbarErr);
        return;
    }
    // The other bits are kept: 1 becomes 3 when switched on and 1 again when switched off.
    m_attributes = customizable ? (m_attributes | kIsConfigurable) : (m_attributes & ~kIsConfigurable);
}

void HIToolbar::SetDisplayMode(int mode)
{
    // The range check also protects applyDisplay, which uses the mode as an index into a table of
    // four styles.
    if (!m_handle || mode < 0 || mode > 3) {
        HandleError(kParamErr);
        return;
    }
    const bool changed = mode != m_displayMode;
    m_displayMode = mode;
    applyDisplay();
    if (changed)
        TriggerEvent(7);
}

void HIToolbar::SetDisplaySize(int size)
{
    if (!m_handle || size < 0 || size > 2) {
        HandleError(kParamErr);
        return;
    }
    // Compared before the new value is stored, so setting the same size again reapplies it but
    // raises no event.
    const bool changed = size != m_displaySize;
    m_displaySize = size;
    applyDisplay();
    if (changed)
        TriggerEvent(8);
}

void HIToolbar::applyDisplay()
{
    if (!m_handle)
        return;
    static constexpr Qt::ToolButtonStyle kStyles[] = { Qt::ToolButtonTextUnderIcon,
        Qt::ToolButtonTextUnderIcon, Qt::ToolButtonIconOnly, Qt::ToolButtonTextOnly };
    m_handle->setToolButtonStyle(kStyles[m_displayMode]);
    // Sizes 0 and 1 both give 32 pixel icons, size 2 gives 24.
    const int side = m_displaySize == 2 ? 24 : 32;
    m_handle->setIconSize(QSize(side, side));
}

std::unique_ptr<HIToolbarItem> HIToolbar::MakeItem(const QString& identifier)
{
    auto item = std::make_unique<HIToolbarItem>(identifier);
    // The owner is asked first, so its version of a standard item wins. For other identifiers
    // giveStandardFace changes nothing, and its answer is not needed here.
    if (CreateItem(*item)) {
        giveStandardFace(*item);
        return item;
    }
    // Declined standard items are the toolbar's own to make.
    if (HIToolbarModule::IsStandardIdentifier(identifier) && giveStandardFace(*item)) {
        // ItemCreated was handed this same item before it declined and may have disabled it.
        item->SetEnabled(true);
        return item;
    }
    return nullptr;
}

void HIToolbar::ApplyArrangement(const QStringList& identifiers)
{
    if (!m_handle)
        return;
    // Going from three items to two raises ItemRemoved three times, ItemAdded twice and
    // LayoutChanged once.
    for (QAction* action : itemActions(m_handle)) {
        m_handle->removeAction(action);
        delete action;
        TriggerEvent(6);
    }
    for (const QString& identifier : identifiers) {
        if (auto item = MakeItem(identifier)) {
            addItem(*item, -1);
            TriggerEvent(5);
        }
    }
    TriggerEvent(9);
    // Saves what the toolbar now holds, not the list passed in, so identifiers that produced no
    // item drop out of the saved arrangement.
    SynchronizePreferences();
}

void HIToolbar::ShowCustomizationSheet()
{
    if (!m_handle || !m_window || !IsCustomizable())
        return;
    // The dialog is kept between openings and its accepted signal is connected once. Connecting at
    // each opening would apply the arrangement several times over.
    if (!m_sheet) {
        m_sheet = new ToolbarCustomizeDialog(*this, m_window);
        QObject::connect(m_sheet, &QDialog::accepted, m_handle, [this] {
            if (m_sheet)
                ApplyArrangement(m_sheet->arrangement());
        });
    }
    m_sheet->reset();
    m_sheet->open();
}

bool HIToolbar::SynchronizePreferences()
{
    // With the QToolBar gone there is nothing to read, and returning here keeps the saved
    // arrangement from being replaced by an empty one.
    if (!m_handle)
        return false;
    return ToolbarArrangement::Save(m_applicationIdentifier, Identifier(), Arrangement());
}

void HIToolbar::Destroy()
{
    // Being registered marks a toolbar as still to be saved, so the destructor's call after an
    // explicit Destroy does not save again.
    if (HIToolbarModule::IndexOf(this) < 0)
        return;
    SynchronizePreferences();
    HIToolbarModule::Remove(this);
}
