/*
 * Gives screen readers two spin boxes, one for a whole time control and one for each of its digit
 * fields. The factory picks the interface by the object's type, and the interfaces hold no value
 * of their own: reads come from the widgets at the moment of the call. Writes go the way of a
 * user's edit, through the control's setters or the field's Update signal, and are refused on a
 * disabled widget. ControlAccessibility::acted is called only after a write has been passed on.
 */
#include "timectl/time_accessibility.h"

#include "timectl/time_control.h"
#include "timectl/time_edit_field.h"
#include "controls/widgets/widget_accessibility.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QLabel>

namespace {

// Each is a spin box whose text is its value as drawn ("08 hours", "9:00:00
// PM"): screen readers say a spin box's text where they would say its bare
// number (see widget_accessibility.h).
class AccessibleTimeControl final : public QAccessibleWidget,
                                    public QAccessibleValueInterface,
                                    public ControlAccessibility::ReadOnlyText {
public:
    explicit AccessibleTimeControl(TimeControl* c)
        : QAccessibleWidget(c, QAccessible::SpinBox)
    {
        // Qt reports the receivers of this signal as objects that the control governs, so the text
        // must match the signal's signature.
        addControllingSignal(QStringLiteral("updateTime(double,double)"));
        ControlAccessibility::announceChanges(c);
    }

    void* interface_cast(QAccessible::InterfaceType t) override
    {
        // The casts are needed because each interface is a separate base at its own offset.
        // Returning plain this through the void pointer would give the caller a wrong address.
        if (t == QAccessible::ValueInterface)
            return static_cast<QAccessibleValueInterface*>(this);
        if (t == QAccessible::TextInterface)
            return static_cast<QAccessibleTextInterface*>(this);
        return QAccessibleWidget::interface_cast(t);
    }

    QString wholeText() const override { return control()->accessibleValue(); }

    // The owner's name with the time shown: "At: 9:30:00 PM", "Repeat
    // Every: 1 day".
    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Name) {
            QString own = widget()->accessibleName();
            // An owner that set no name still gets a spoken one, chosen by the kind of control.
            if (own.isEmpty())
                own = control()->IsClock() ? QStringLiteral("Clock time") : QStringLiteral("Duration");
            return ControlAccessibility::withShownValue(own, control()->accessibleTimeWords());
        }
        if (t == QAccessible::Value)
            return control()->accessibleValue();
        return QAccessibleWidget::text(t);
    }

    // The digit fields, the button and the arrows; the separators between
    // the digits are read as part of the value, not as elements of their own.
    int childCount() const override { return int(parts().size()); }
    QAccessibleInterface* child(int index) const override
    {
        const QList<QWidget*> list = parts();
        // An index out of range gives null.
        return index >= 0 && index < list.size() ? QAccessible::queryAccessibleInterface(list.at(index)) : nullptr;
    }
    int indexOfChild(const QAccessibleInterface* child) const override
    {
        if (child == nullptr)
            return -1;
        // A child that is not a widget casts to null, which is not in the list, so the result is
        // -1 here too.
        return int(parts().indexOf(qobject_cast<QWidget*>(child->object())));
    }

    void setText(QAccessible::Text t, const QString& text) override
    {
        // The tests run from left to right, so a disabled control is never asked to parse the
        // text, and a text that setAccessibleValue cannot read changes nothing and is not reported
        // as an action.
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
        // No range check is made here; the number goes to the model, which SetEventTime applies.
        control()->setAccessibleNumber(v.toDouble());
        ControlAccessibility::acted();
    }

private:
    TimeControl* control() const { return static_cast<TimeControl*>(widget()); }

    // Rebuilt at each call from the child widgets in their stacking order, which starts as the
    // order of creation: digit fields, button, up arrow, down arrow. childCount, child and
    // indexOfChild all use this list, so their indexes agree as long as the children stay the
    // same.
    QList<QWidget*> parts() const
    {
        QList<QWidget*> list;
        for (QObject* o : widget()->children()) {
            auto* w = qobject_cast<QWidget*>(o);
            // Objects that are not widgets, and child widgets that open as windows of their own,
            // are not parts of the control.
            if (w == nullptr || w->isWindow())
                continue;
            const auto* label = qobject_cast<QLabel*>(w);
            // A label is left out only if it has neither an accessible name nor words in its text,
            // so a named or worded label added later would be read.
            if (label != nullptr && label->accessibleName().isEmpty() && !ControlAccessibility::hasWords(label->text()))
                continue;
            list << w;
        }
        return list;
    }
};

// Reads and sets one pair of digits. It knows nothing of the limits of the whole time, which the
// owning control works out after each change.
class AccessibleTimeField final : public QAccessibleWidget,
                                  public QAccessibleValueInterface,
                                  public ControlAccessibility::ReadOnlyText {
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
        if (t == QAccessible::TextInterface)
            return static_cast<QAccessibleTextInterface*>(this);
        return QAccessibleWidget::interface_cast(t);
    }

    // The digits with their unit ("08 hours").
    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Value)
            return wholeText();
        return QAccessibleWidget::text(t);
    }

    QString wholeText() const override
    {
        const QString unit = field()->unit.toLower();
        // With the text "08" and the unit "Hours" this gives "08 hours"; without a unit the digits
        // stand alone.
        return unit.isEmpty() ? field()->text() : field()->text() + QLatin1Char(' ') + unit;
    }

    QVariant currentValue() const override { return TimeValueModel::fieldNumber(field()->text()); }
    QVariant minimumValue() const override { return 0; }
    // The largest number that two digits can show, not the limit of the unit.
    QVariant maximumValue() const override { return 99; }
    QVariant minimumStepSize() const override { return 1; }
    void setCurrentValue(const QVariant& v) override
    {
        if (!field()->isEnabled())
            return;
        // The text must be in place before Update is emitted, because the control answers that
        // signal by reading all four fields again.
        field()->setText(twoDigitText(v.toInt()));
        Q_EMIT field()->Update();
        ControlAccessibility::acted();
    }

private:
    TimeEditField* field() const { return static_cast<TimeEditField*>(widget()); }
};

// qobject_cast also accepts derived classes, such as an undoable control, so the class name Qt
// passes is not needed. Null tells Qt that this factory does not handle the object.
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
    // The initializer of a local static runs once, however many controls call this. Qt asks the
    // factory installed last first, so this one comes ahead of any that
    // ControlAccessibility::install adds.
    static const bool installed = [] {
        ControlAccessibility::install();
        QAccessible::installFactory(factory);
        return true;
    }();
    (void)installed;
}

} // namespace TimeAccessibility
