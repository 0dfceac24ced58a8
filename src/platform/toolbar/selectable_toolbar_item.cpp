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
    if (GlobalMethods::IsOSok)
        setChecked(true);
    else
        setText(text().toUpper());
    m_isSelected = true;
}

void SelectableToolbarItem::SetUnselected()
{
    if (GlobalMethods::IsOSok)
        setChecked(false);
    else
        setText(titleCase(text()));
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

QString titleCase(const QString& text)
{
    QString result = text.toLower();
    bool wordStart = true;
    for (QChar& c : result) {
        if (c.isLetter()) {
            if (wordStart)
                c = c.toUpper();
            wordStart = false;
        } else {
            wordStart = c.isSpace();
        }
    }
    return result;
}
