#include "controls/sliders/slider_accessible.h"

#include "controls/sliders/rotary_knob.h"
#include "controls/sliders/super_slider.h"
#include "services/globals.h"

#include <QAccessible>
#include <QAccessibleWidget>

#include <algorithm>

namespace {

class AccessibleDrawnControl : public QAccessibleWidget, public QAccessibleValueInterface {
public:
    AccessibleDrawnControl(QWidget* w, QAccessible::Role role)
        : QAccessibleWidget(w, role)
    {
        addControllingSignal(QStringLiteral("ValueChanged()"));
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
            if (!widget()->accessibleName().isEmpty())
                return widget()->accessibleName();
            const QString label = controlLabel();
            return label.isEmpty() ? kindName() : label;
        }
        if (t == QAccessible::Value)
            return valueText();
        return QAccessibleWidget::text(t);
    }

    QStringList actionNames() const override
    {
        return { increaseAction(), decreaseAction(), setFocusAction() };
    }
    void doAction(const QString& name) override
    {
        if (!widget()->isEnabled())
            return;
        if (name == increaseAction())
            step(+1);
        else if (name == decreaseAction())
            step(-1);
        else
            QAccessibleWidget::doAction(name);
    }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }

protected:
    virtual QString controlLabel() const = 0;
    virtual QString kindName() const = 0;
    virtual QString valueText() const = 0;
    virtual void step(int direction) = 0;
};

class AccessibleSlider final : public AccessibleDrawnControl {
public:
    explicit AccessibleSlider(SuperSlider* s)
        : AccessibleDrawnControl(s, QAccessible::Slider)
    {
    }

    QVariant currentValue() const override { return slider()->value(); }
    QVariant minimumValue() const override
    {
        const auto& m = slider()->model();
        return int(m.Minimum * m.valueScaleFactor + m.valueOffset);
    }
    QVariant maximumValue() const override
    {
        const auto& m = slider()->model();
        return int(m.Maximum * m.valueScaleFactor + m.valueOffset);
    }
    QVariant minimumStepSize() const override { return slider()->model().valueScaleFactor; }
    void setCurrentValue(const QVariant& v) override
    {
        if (!slider()->isEnabled())
            return;
        slider()->model().userChanged = true;
        slider()->setValue(v.toInt());
    }

protected:
    QString controlLabel() const override { return slider()->model().Label; }
    QString kindName() const override { return QStringLiteral("Slider"); }
    QString valueText() const override
    {
        const auto& m = slider()->model();
        return QString::number(m.value() * m.displayScaleFactor) + m.units;
    }
    void step(int direction) override
    {
        const auto& m = slider()->model();
        setCurrentValue(int(m.value() + direction * m.valueScaleFactor));
    }

private:
    SuperSlider* slider() const { return static_cast<SuperSlider*>(widget()); }
};

class AccessibleKnob final : public AccessibleDrawnControl {
public:
    explicit AccessibleKnob(RotaryKnob* k)
        : AccessibleDrawnControl(k, QAccessible::Dial)
    {
    }

    QVariant currentValue() const override { return knob()->Value(); }
    QVariant minimumValue() const override { return knob()->model().MinScaled; }
    QVariant maximumValue() const override { return knob()->model().MaxScaled; }
    QVariant minimumStepSize() const override { return knob()->model().valueScaleFactor; }
    void setCurrentValue(const QVariant& v) override
    {
        if (!knob()->isEnabled())
            return;
        KnobModel& m = knob()->model();
        m.userChanged = true;
        m.Value = std::clamp(
            v.toDouble(), std::min(m.MinScaled, m.MaxScaled), std::max(m.MinScaled, m.MaxScaled));
        m.Update();
    }

protected:
    QString controlLabel() const override { return knob()->model().Label; }
    QString kindName() const override { return QStringLiteral("Knob"); }
    QString valueText() const override { return knob()->Caption(); }
    void step(int direction) override
    {
        setCurrentValue(knob()->Value() + direction * knob()->model().valueScaleFactor);
    }

private:
    RotaryKnob* knob() const { return static_cast<RotaryKnob*>(widget()); }
};

QAccessibleInterface* factory(const QString&, QObject* object)
{
    if (auto* slider = qobject_cast<SuperSlider*>(object))
        return new AccessibleSlider(slider);
    if (auto* knob = qobject_cast<RotaryKnob*>(object))
        return new AccessibleKnob(knob);
    return nullptr;
}

} // namespace

namespace SliderAccessible {

void install()
{
    static const bool installed = [] {
        QAccessible::installFactory(factory);
        return true;
    }();
    (void)installed;
}

} // namespace SliderAccessible
