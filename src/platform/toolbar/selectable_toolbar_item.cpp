#include "platform/toolbar/selectable_toolbar_item.h"

#include "services/system_info.h"

#include <QAbstractButton>
#include <QKeyEvent>
#include <QToolBar>

SelectableToolbarItem::SelectableToolbarItem(const QString& caption, QObject* parent)
    : QAction(caption, parent)
    , m_caption(caption)
{
    ControlAccessibility::install();
    setCheckable(true);
    connect(this, &QAction::triggered, this, &SelectableToolbarItem::Event_Action);
}

void SelectableToolbarItem::addTo(QToolBar* toolbar)
{
    toolbar->addAction(this);
    if (QWidget* button = toolbar->widgetForAction(this))
        button->installEventFilter(this);
}

bool SelectableToolbarItem::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
        auto* button = qobject_cast<QAbstractButton*>(watched);
        if (enter && button != nullptr && (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
            // A held key shows the page once, and its repeats go no further.
            if (!key->isAutoRepeat())
                button->click();
            return true;
        }
    }
    return QAction::eventFilter(watched, event);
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
