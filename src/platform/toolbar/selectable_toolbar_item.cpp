#include "platform/toolbar/selectable_toolbar_item.h"

#include "services/system_info.h"

SelectableToolbarItem::SelectableToolbarItem(const QString& caption, QObject* parent)
    : QAction(caption, parent)
    , m_caption(caption)
{
    ControlAccessibility::install();
    setCheckable(true);
    connect(this, &QAction::triggered, this, &SelectableToolbarItem::Event_Action);
}

void SelectableToolbarItem::SetSelected()
{
    if (GlobalMethods::IsOSok) {
        setChecked(true);
    } else {
        // The caption as shown while unselected, which the owner may have
        // changed since; it comes back as it is when unselected.
        if (!m_isSelected)
            m_caption = text();
        setText(m_caption.toUpper());
    }
    m_isSelected = true;
}

void SelectableToolbarItem::SetUnselected()
{
    if (GlobalMethods::IsOSok)
        setChecked(false);
    else if (m_isSelected)
        setText(m_caption);
    m_isSelected = false;
}

void SelectableToolbarItem::Event_Action()
{
    // The click has already flipped the checked state; the selection decides.
    if (Toggle && m_isSelected)
        SetUnselected();
    else
        SetSelected();
    if (!GlobalMethods::IsOSok)
        setChecked(false);
    Q_EMIT Action();
}
