/*
 * Keeps a button's enabled state equal to a menu action's, through one lambda run at once and on
 * each change.
 */
#include "controls/drawn/menu_item_button.h"

#include "controls/drawn/button_canvas.h"

#include <QAction>
#include <QPointer>

void FollowMenuItem(ButtonCanvas* button, QAction* item)
{
    if (button == nullptr || item == nullptr)
        return;
    auto follow = [button = QPointer<ButtonCanvas>(button), item = QPointer<QAction>(item)] {
        if (button && item && button->isEnabled() != item->isEnabled())
            button->setIsEnabled(item->isEnabled());
    };
    // The button is the context: its going ends the following.
    QObject::connect(item, &QAction::changed, button, follow);
    // The signal reports only later changes, so the present state is copied here.
    follow();
}
