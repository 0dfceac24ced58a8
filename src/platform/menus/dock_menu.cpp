/*
 * Builds the tray menu from a fixed table and connects it to the rest of the program. A chosen
 * item travels from QMenu::triggered through its command code into a CommandEvent sent to the
 * application object, while clicks on the icon itself become the Activated signal. The menu exists
 * from construction on; the tray icon is made on first demand.
 */
#include "platform/menus/dock_menu.h"

#include "platform/menus/menu_command_handler.h"
#include "services/desktop/x_server.h"

#include <QAction>
#include <QCoreApplication>
#include <QIcon>
#include <QMenu>
#include <QSystemTrayIcon>

namespace {

// Row order is a contract with the item numbers in the header, which count from 1 and include
// separators: with separators at 2, 6 and 8, "Picture Window" is item 9. Moving a row means
// changing those constants.
const QList<MacMenuItem>& dockItems()
{
    static const QList<MacMenuItem> items = {
        { QStringLiteral("Shuffle"), QStringLiteral("shuf") },
        { QStringLiteral("-"), QStringLiteral("----") },
        { QStringLiteral("Pause"), QStringLiteral("paus") },
        { QStringLiteral("Next Mood"), QStringLiteral("nxtm") },
        { QStringLiteral("Previous Mood"), QStringLiteral("prvm") },
        { QStringLiteral("-"), QStringLiteral("----") },
        { QStringLiteral("Zoom"), QStringLiteral("zmmm") },
        { QStringLiteral("-"), QStringLiteral("----") },
        { QStringLiteral("Picture Window"), QStringLiteral("swsc") },
        { QStringLiteral("Chimes Window"), QStringLiteral("swch") },
        { QStringLiteral("Colors Window"), QStringLiteral("swcs") },
        { QStringLiteral("Audio Record Window"), QStringLiteral("swmd") },
    };
    return items;
}

} // namespace

DockMenu::DockMenu(QObject* parent)
    : QObject(parent)
{
    m_menu.AppendTable(dockItems());
    QMenu* menu = m_menu.Ref();
    connect(menu, &QMenu::triggered, this, [menu](QAction* action) {
        // indexOf gives -1 for an action that is not directly in this menu, which becomes 0 and is
        // ignored.
        const int index = int(menu->actions().indexOf(action)) + 1;
        if (index < 1)
            return;
        const QString code = MacMenu(menu).CommandID(index);
        // The event may live on the stack because sendEvent delivers it before returning; a posted
        // event could not.
        CommandEvent event(CommandEvent::ProcessCommand, code, menu, index);
        QCoreApplication::sendEvent(QCoreApplication::instance(), &event);
    });
}

// Defined here, where QSystemTrayIcon is a complete type, as the unique_ptr needs. The icon is
// destroyed before the menu it refers to, being declared after it.
DockMenu::~DockMenu() = default;

bool DockMenu::ShowInTray(const QIcon& icon)
{
    const bool tray = QSystemTrayIcon::isSystemTrayAvailable();
    // Qt's X11 tray icon follows the tray's selection owner by itself.
    if (tray || XServer::running())
        makeTrayIcon(icon)->show();
    return tray;
}

QSystemTrayIcon* DockMenu::makeTrayIcon(const QIcon& icon)
{
    // Later calls return the existing icon and ignore the icon argument.
    if (!m_tray) {
        m_tray = std::make_unique<QSystemTrayIcon>(icon);
        m_tray->setContextMenu(m_menu.Ref());
        m_tray->setToolTip(QStringLiteral("GlimWaver"));
        // The context click opens the menu; any other click on the icon is
        // the way back to the program's window.
        connect(m_tray.get(), &QSystemTrayIcon::activated, this,
            [this](QSystemTrayIcon::ActivationReason reason) {
                if (reason == QSystemTrayIcon::Trigger || reason == QSystemTrayIcon::DoubleClick
                    || reason == QSystemTrayIcon::MiddleClick)
                    Q_EMIT Activated();
            });
    }
    return m_tray.get();
}

void DockMenu::UpdatePlayIt(bool playing)
{
    m_menu.SetText(kPauseItem, playing ? QStringLiteral("Pause") : QStringLiteral("Play"));
}

void DockMenu::SetCheck(int item, bool checked)
{
    m_menu.SetChecked(item, checked);
}
