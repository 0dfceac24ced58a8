#include "controls/drawn/drawn_accessibility.h"

#include "controls/drawn/background_canvas.h"
#include "controls/drawn/button_canvas.h"
#include "controls/drawn/divider_canvas.h"
#include "controls/drawn/scrolling_text_canvas.h"

#include <QAccessible>
#include <QAccessibleWidget>

namespace {

// What a textless button shows, by symbol code.
QString symbolName(int code)
{
    switch (code) {
    case 0:
        return QStringLiteral("Pause");
    case 1:
        return QStringLiteral("Play");
    case 2:
        return QStringLiteral("Next");
    case 3:
        return QStringLiteral("Previous");
    case 4:
        return QStringLiteral("Settings");
    case 6:
        return QStringLiteral("Dot");
    case 7:
        return QStringLiteral("Lamp");
    default:
        return QStringLiteral("Button");
    }
}

class AccessibleButtonCanvas final : public QAccessibleWidget {
public:
    explicit AccessibleButtonCanvas(QWidget* w)
        : QAccessibleWidget(w, QAccessible::Button)
    {
    }

    ButtonCanvas* button() const { return static_cast<ButtonCanvas*>(widget()); }

    QString text(QAccessible::Text t) const override
    {
        const ButtonCanvas* b = button();
        switch (t) {
        case QAccessible::Name:
            if (!b->accessibleName().isEmpty())
                return b->accessibleName();
            // A two-line button (the status buttons) is heard with both lines.
            if (!b->TextLabel.isEmpty())
                return b->Text.isEmpty() ? b->TextLabel : b->TextLabel + QStringLiteral(", ") + b->Text;
            if (!b->toolTip().isEmpty())
                return b->toolTip();
            if (!b->Text.isEmpty())
                return b->Text;
            return symbolName(b->btnType % 100);
        case QAccessible::Value:
            if (const std::optional<bool> checked = b->accessibleChecked())
                return *checked ? QStringLiteral("on") : QStringLiteral("off");
            if (b->ButtonType == 0)
                return {};
            return b->Value() ? QStringLiteral("on") : QStringLiteral("off");
        default:
            return QAccessibleWidget::text(t);
        }
    }

    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        const ButtonCanvas* b = button();
        s.pressed = b->isPressed();
        s.disabled = !b->IsEnabled() || !b->isEnabled();
        if (const std::optional<bool> checked = b->accessibleChecked()) {
            s.checkable = true;
            s.checked = *checked;
        } else if (b->ButtonType != 0) {
            s.checkable = true;
            s.checked = b->Value();
        }
        return s;
    }

    QStringList actionNames() const override
    {
        QStringList names { pressAction() };
        if (button()->ButtonType == 1)
            names << toggleAction();
        return names;
    }

    void doAction(const QString& name) override
    {
        if (name == pressAction() || name == toggleAction())
            button()->click();
    }
};

class AccessibleTicker final : public QAccessibleWidget {
public:
    explicit AccessibleTicker(QWidget* w)
        : QAccessibleWidget(w, QAccessible::StaticText)
    {
    }

    QString text(QAccessible::Text t) const override
    {
        const auto* ticker = static_cast<ScrollingTextCanvas*>(widget());
        if (t == QAccessible::Name) {
            if (!ticker->accessibleName().isEmpty())
                return ticker->accessibleName();
            return ticker->toolTip();
        }
        if (t == QAccessible::Value)
            return ticker->machine().textString1;
        return QAccessibleWidget::text(t);
    }

    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        s.readOnly = true;
        return s;
    }
};

class AccessibleDivider final : public QAccessibleWidget {
public:
    explicit AccessibleDivider(QWidget* w)
        : QAccessibleWidget(w, QAccessible::Splitter)
    {
    }

    QString text(QAccessible::Text t) const override
    {
        const auto* divider = static_cast<DividerCanvas*>(widget());
        if (t == QAccessible::Name && divider->accessibleName().isEmpty())
            return QStringLiteral("Splitter");
        if (t == QAccessible::Value)
            return QString::number(divider->controlLength);
        return QAccessibleWidget::text(t);
    }
};

class AccessiblePanel final : public QAccessibleWidget {
public:
    explicit AccessiblePanel(QWidget* w, QAccessible::Role role)
        : QAccessibleWidget(w, role)
    {
    }

    QString text(QAccessible::Text t) const override
    {
        if (auto* panel = qobject_cast<backgroundcanvas*>(widget())) {
            if (t == QAccessible::Name && panel->accessibleName().isEmpty())
                return panel->Label;
            if (t == QAccessible::Value)
                return panel->Text;
        }
        return QAccessibleWidget::text(t);
    }

    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        if (auto* panel = qobject_cast<backgroundcanvas*>(widget()))
            s.disabled = s.disabled || !panel->IsEnabled;
        return s;
    }
};

QAccessibleInterface* drawnFactory(const QString& className, QObject* object)
{
    if (object == nullptr || !object->isWidgetType())
        return nullptr;
    auto* w = static_cast<QWidget*>(object);
    if (className == QLatin1String("ButtonCanvas"))
        return new AccessibleButtonCanvas(w);
    if (className == QLatin1String("ScrollingTextCanvas"))
        return new AccessibleTicker(w);
    if (className == QLatin1String("DividerCanvas"))
        return new AccessibleDivider(w);
    if (className == QLatin1String("backgroundcanvas"))
        return new AccessiblePanel(w, QAccessible::Pane);
    if (className == QLatin1String("MarqueeCanvas"))
        return new AccessiblePanel(w, QAccessible::Pane);
    return nullptr;
}

} // namespace

void installDrawnAccessibility()
{
    static bool installed = false;
    if (installed)
        return;
    installed = true;
    QAccessible::installFactory(drawnFactory);
}
