#pragma once

#include <QAccessible>
#include <QString>
#include <QStringList>

// What a custom-painted control tells the accessibility layer, so that screen
// readers and black-box UI tests can read and press it as they do Qt's own
// controls. A drawn widget inherits this beside QWidget; the factory that
// installWidgetAccessibility() registers builds the interface for any widget
// that does. Main thread only.
class AccessibleWidgetInfo {
public:
    virtual ~AccessibleWidgetInfo() = default;

    virtual QAccessible::Role accessibleRole() const = 0;
    // The name when the widget has no accessibleName of its own (a textless
    // control still needs one).
    virtual QString accessibleText() const = 0;
    virtual QString accessibleValue() const { return {}; }
    // A control with a numeric value (a progress bar) gives it here and
    // answers true; screen readers then read it as a value with its range.
    virtual bool accessibleRange(double& /*value*/, double& /*minimum*/, double& /*maximum*/) const
    {
        return false;
    }
    // Added to the widget's own state (focus, disabled, invisible).
    virtual void addAccessibleState(QAccessible::State& /*state*/) const { }
    // Action names (QAccessibleActionInterface's standard names or our own)
    // and how each is done; an unknown name does nothing.
    virtual QStringList accessibleActions() const { return {}; }
    virtual void doAccessibleAction(const QString& /*name*/) { }
};

// Registers the factory once; every drawn widget calls it in its constructor.
void installWidgetAccessibility();
