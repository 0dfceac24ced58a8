#include "windows/main/list_order_undo.h"

std::shared_ptr<ListOrderAction> ListOrderAction::reversed(UndoProvider* sender) const
{
    auto back = std::make_shared<ListOrderAction>(sender);
    back->themes = themes;
    back->theme = theme;
    back->before = after;
    back->after = before;
    back->sortBefore = sortAfter;
    back->sortAfter = sortBefore;
    // The inverse reordering: the theme at k goes back to order[k].
    back->order = order;
    for (int k = 0; k < order.size(); ++k) {
        const int from = order.at(k);
        if (from >= 0 && from < back->order.size())
            back->order[from] = k;
    }
    return back;
}

void ListOrderUndo::report(const std::shared_ptr<ListOrderAction>& action)
{
    FireModifiedEvent(action, QStringLiteral("Sort"));
}

void ListOrderUndo::Undo(const UndoableActionPtr& action)
{
    const auto* entry = dynamic_cast<const ListOrderAction*>(action.get());
    if (entry == nullptr || !m_apply)
        return;
    // An entry whose theme or moods are gone since changes nothing and stays.
    if (!m_apply(*entry))
        return;
    report(entry->reversed(this));
}

void ListOrderUndo::FireModifiedEvent(const UndoableActionPtr& action, const QString& menuText)
{
    action->menuText = menuText;
    if (m_record)
        m_record(action);
}
