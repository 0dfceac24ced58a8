/*
 * Builds the menu by way of a comma-separated text: text writes the items from the settings,
 * entries splits them into labels, ticks and separators, and fill turns those into actions. On the
 * way back, choiceOf maps an item's label to a choice and perform runs the hook for it. A label
 * changed in text must be changed in choiceOf too, or it yields None.
 */
#include "windows/main_commands/main_context_menu.h"

#include <QAction>
#include <QMenu>

namespace MainContextMenu {

QString text(const Settings& settings)
{
    // The mark goes directly before its label, where entries looks for it.
    const QString tick(kCheckMark);
    QString menu = QStringLiteral("Help,-,");
    if (settings.windowDrag)
        menu += tick;
    menu += QStringLiteral("Window Drag,");
    if (settings.liveResize)
        menu += tick;
    menu += QStringLiteral("Live Resize,");
    if (settings.small)
        menu += tick;
    menu += QStringLiteral("Zoom,-,");
    menu += settings.toolbarVisible ? QStringLiteral("Hide") : QStringLiteral("Show");
    menu += QStringLiteral(" Toolbar");
    return menu;
}

std::vector<Entry> entries(const QString& menuText)
{
    std::vector<Entry> answer;
    // The comma is the only delimiter, so no label may contain one. "Help,-,Zoom" gives an item, a
    // separator and an item.
    for (QString field : menuText.split(QLatin1Char(','))) {
        Entry entry;
        if (field == QLatin1String("-")) {
            entry.separator = true;
        } else {
            // The mark is cut off, leaving the bare label that choiceOf compares; with the mark
            // still on, nothing would match.
            if (field.startsWith(kCheckMark)) {
                field.remove(0, 1);
                entry.ticked = true;
            }
            entry.text = field;
        }
        answer.push_back(entry);
    }
    return answer;
}

Choice choiceOf(const QString& itemText)
{
    const QString name = itemText.toLower();
    if (name == QLatin1String("help"))
        return Choice::Help;
    if (name == QLatin1String("window drag"))
        return Choice::WindowDrag;
    if (name == QLatin1String("live resize"))
        return Choice::LiveResize;
    if (name == QLatin1String("zoom"))
        return Choice::Zoom;
    // Both wordings lead to the same toggle, as the label changes with the toolbar's visibility.
    if (name == QLatin1String("show toolbar") || name == QLatin1String("hide toolbar"))
        return Choice::Toolbar;
    return Choice::None;
}

void fill(QMenu& menu, const Settings& settings)
{
    for (const Entry& entry : entries(text(settings))) {
        if (entry.separator) {
            menu.addSeparator();
            continue;
        }
        QAction* action = menu.addAction(entry.text);
        // Only ticked items are checkable; the others are plain items. No signal is connected
        // here.
        action->setCheckable(entry.ticked);
        action->setChecked(entry.ticked);
    }
}

void perform(Choice choice, const Commands& commands)
{
    // A hook left unset makes its choice do nothing.
    const auto run = [](const std::function<void()>& hook) {
        if (hook)
            hook();
    };
    switch (choice) {
    case Choice::Help:
        run(commands.help);
        break;
    case Choice::WindowDrag:
        run(commands.toggleWindowDrag);
        break;
    case Choice::LiveResize:
        run(commands.toggleLiveResize);
        break;
    case Choice::Zoom:
        run(commands.toggleSmall);
        break;
    case Choice::Toolbar:
        run(commands.toggleToolbar);
        break;
    case Choice::None:
        break;
    }
}

} // namespace MainContextMenu
