#include "timectl/time_accessibility.h"

#include "timectl/time_control.h"
#include "timectl/time_edit_field.h"
#include "controls/widgets/widget_accessibility.h"

#include <QAccessible>
#include <QAccessibleWidget>

namespace {

class AccessibleTimeControl final : public QAccessibleWidget, public QAccessibleValueInterface {
public:
    explicit AccessibleTimeControl(TimeControl* c)
        : QAccessibleWidget(c, QAccessible::SpinBox)
    {
        addControllingSignal(QStringLiteral("updateTime(double,double)"));
        ControlAccessibility::announceChanges(c);
    }

    void* interface_cast(QAccessible::InterfaceType t) override
    {
        if (t == QAccessible::ValueInterface)
            return static_cast<QAccessibleValueInterface*>(this);
        return QAccessibleWidget::interface_cast(t);
    }

    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Name) {
            const QString own = widget()->accessibleName();
            if (!own.isEmpty())
                return own;
            return control()->IsClock() ? QStringLiteral("Clock time") : QStringLiteral("Duration");
        }
        if (t == QAccessible::Value)
            return control()->accessibleValue();
        return QAccessibleWidget::text(t);
    }

    void setText(QAccessible::Text t, const QString& text) override
    {
        if (t == QAccessible::Value && widget()->isEnabled() && control()->setAccessibleValue(text))
            ControlAccessibility::acted();
    }

    // The control's own value: the duration, or the clock time of day (see
    // TimeControl::accessibleNumber), never the other control's.
    QVariant currentValue() const override { return control()->accessibleNumber(); }
    QVariant minimumValue() const override { return control()->accessibleMinimum(); }
    QVariant maximumValue() const override { return control()->accessibleMaximum(); }
    QVariant minimumStepSize() const override { return 1; }
    void setCurrentValue(const QVariant& v) override
    {
        if (!widget()->isEnabled())
            return;
        control()->setAccessibleNumber(v.toDouble());
        ControlAccessibility::acted();
    }

private:
    TimeControl* control() const { return static_cast<TimeControl*>(widget()); }
};

class AccessibleTimeField final : public QAccessibleWidget, public QAccessibleValueInterface {
public:
    explicit AccessibleTimeField(TimeEditField* f)
        : QAccessibleWidget(f, QAccessible::SpinBox)
    {
        ControlAccessibility::announceChanges(f);
    }

    void* interface_cast(QAccessible::InterfaceType t) override
    {
        if (t == QAccessible::ValueInterface)
            return static_cast<QAccessibleValueInterface*>(this);
        return QAccessibleWidget::interface_cast(t);
    }

    // The digits with their unit, as the field's name gives it ("08 hours").
    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Value) {
            const QString unit = widget()->accessibleName().toLower();
            return unit.isEmpty() ? field()->text() : field()->text() + QLatin1Char(' ') + unit;
        }
        return QAccessibleWidget::text(t);
    }

    QVariant currentValue() const override { return TimeValueModel::fieldNumber(field()->text()); }
    QVariant minimumValue() const override { return 0; }
    QVariant maximumValue() const override { return 99; }
    QVariant minimumStepSize() const override { return 1; }
    void setCurrentValue(const QVariant& v) override
    {
        if (!field()->isEnabled())
            return;
        field()->setText(twoDigitText(v.toInt()));
        Q_EMIT field()->Update();
        ControlAccessibility::acted();
    }

private:
    TimeEditField* field() const { return static_cast<TimeEditField*>(widget()); }
};

QAccessibleInterface* factory(const QString&, QObject* object)
{
    if (auto* control = qobject_cast<TimeControl*>(object))
        return new AccessibleTimeControl(control);
    if (auto* field = qobject_cast<TimeEditField*>(object))
        return new AccessibleTimeField(field);
    return nullptr;
}

} // namespace

namespace TimeAccessibility {

void install()
{
    static const bool installed = [] {
        ControlAccessibility::install();
        QAccessible::installFactory(factory);
        return true;
    }();
    (void)installed;
}

} // namespace TimeAccessibility
