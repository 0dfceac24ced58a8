#include "platform/menus/dock_menu.h"

#include "platform/menus/menu_command_handler.h"

#include <QAction>
#include <QCoreApplication>
#include <QIcon>
#include <QMenu>
#include <QSystemTrayIcon>

namespace {

struct DockItem {
    const char* caption;
    const char* code;
};

constexpr DockItem kItems[] = {
    {"Shuffle", "shuf"},
    {"-", "----"},
    {"Pause", "paus"},
    {"Next Mood", "nxtm"},
    {"Previous Mood", "prvm"},
    {"-", "----"},
    {"Zoom", "zmmm"},
    {"-", "----"},
    {"Picture Window", "swsc"},
    {"Chimes Window", "swch"},
    {"Colors Window", "swcs"},
    {"Audio Record Window", "swmd"},
};

} // namespace

DockMenu::DockMenu(QObject* parent)
    : QObject(parent)
{
    for (const DockItem& entry : kItems) {
        m_menu.Append(QString::fromLatin1(entry.caption));
        const int index = m_menu.Count();
        m_menu.SetCommandID(index, QString::fromLatin1(entry.code));
        m_menu.SetEnabled(index, true);
    }
    QMenu* menu = m_menu.Ref();
    connect(menu, &QMenu::triggered, this, [menu](QAction* action) {
        const int index = int(menu->actions().indexOf(action)) + 1;
        if (index < 1)
            return;
        const QString code = MacMenu(menu).CommandID(index);
        CommandEvent event(CommandEvent::ProcessCommand, code, menu, index);
        QCoreApplication::sendEvent(QCoreApplication::instance(), &event);
    });
}

DockMenu::~DockMenu() = default;

bool DockMenu::ShowInTray(const QIcon& icon)
{
    if (!QSystemTrayIcon::isSystemTrayAvailable())
        return false;
    if (!m_tray) {
        m_tray = std::make_unique<QSystemTrayIcon>(icon);
        m_tray->setContextMenu(m_menu.Ref());
        m_tray->setToolTip(QStringLiteral("GlimWaver"));
    }
    m_tray->show();
    return true;
}

void DockMenu::UpdatePlayIt(bool playing)
{
    m_menu.SetText(kPauseItem, playing ? QStringLiteral("Pause") : QStringLiteral("Play"));
}

void DockMenu::SetCheck(int item, bool checked)
{
    m_menu.SetChecked(item, checked);
}
