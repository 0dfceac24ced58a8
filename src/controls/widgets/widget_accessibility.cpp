#include "controls/widgets/widget_accessibility.h"

#include <QAccessibleWidget>
#include <QWidget>

namespace {

class WidgetAccessibleInterface : public QAccessibleWidget {
public:
    WidgetAccessibleInterface(QWidget* widget, AccessibleWidgetInfo* drawn)
        : QAccessibleWidget(widget, drawn->accessibleRole())
        , m_drawn(drawn)
    {
    }

    QString text(QAccessible::Text t) const override
    {
        switch (t) {
        case QAccessible::Name: {
            const QString own = widget()->accessibleName();
            return own.isEmpty() ? m_drawn->accessibleText() : own;
        }
        case QAccessible::Value:
            return m_drawn->accessibleValue();
        default:
            return QAccessibleWidget::text(t);
        }
    }

    QAccessible::Role role() const override { return m_drawn->accessibleRole(); }

    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        m_drawn->addAccessibleState(s);
        return s;
    }

    QStringList actionNames() const override { return m_drawn->accessibleActions() + QAccessibleWidget::actionNames(); }

    void doAction(const QString& name) override
    {
        if (m_drawn->accessibleActions().contains(name)) {
            if (widget()->isEnabled())
                m_drawn->doAccessibleAction(name);
            return;
        }
        QAccessibleWidget::doAction(name);
    }

private:
    AccessibleWidgetInfo* m_drawn;
};

QAccessibleInterface* widgetAccessibleFactory(const QString& /*className*/, QObject* object)
{
    auto* widget = qobject_cast<QWidget*>(object);
    if (widget == nullptr)
        return nullptr;
    auto* drawn = dynamic_cast<AccessibleWidgetInfo*>(widget);
    if (drawn == nullptr)
        return nullptr;
    return new WidgetAccessibleInterface(widget, drawn);
}

} // namespace

void installWidgetAccessibility()
{
    static bool installed = false;
    if (installed)
        return;
    installed = true;
    QAccessible::installFactory(widgetAccessibleFactory);
}
