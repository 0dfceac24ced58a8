#include "controls/widgets/widget_accessibility.h"

#include <QAccessibleWidget>
#include <QWidget>

namespace {

class WidgetAccessibleInterface : public QAccessibleWidget, public QAccessibleValueInterface {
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

    void* interface_cast(QAccessible::InterfaceType type) override
    {
        double value = 0;
        double minimum = 0;
        double maximum = 0;
        if (type == QAccessible::ValueInterface && m_drawn->accessibleRange(value, minimum, maximum))
            return static_cast<QAccessibleValueInterface*>(this);
        return QAccessibleWidget::interface_cast(type);
    }
    QVariant currentValue() const override { return range(0); }
    QVariant minimumValue() const override { return range(1); }
    QVariant maximumValue() const override { return range(2); }
    QVariant minimumStepSize() const override { return 1.0; }
    // Read only: the value follows the program.
    void setCurrentValue(const QVariant& /*value*/) override { }

    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        m_drawn->addAccessibleState(s);
        return s;
    }

    QStringList actionNames() const override
    {
        return m_drawn->accessibleActions() + QAccessibleWidget::actionNames();
    }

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
    QVariant range(int which) const
    {
        double r[3] = { 0, 0, 0 };
        if (!m_drawn->accessibleRange(r[0], r[1], r[2]))
            return {};
        return r[which];
    }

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
