#include "controls/drawn/drawn_accessibility.h"

#include "controls/drawn/background_canvas.h"
#include "controls/drawn/button_canvas.h"
#include "controls/drawn/divider_canvas.h"
#include "controls/drawn/scrolling_text_canvas.h"
#include "controls/widgets/widget_accessibility.h"

#include <QAccessible>
#include <QAccessibleWidget>

namespace {

using ControlAccessibility::heardName;

// The symbol code a face draws (its type without the colour hundreds).
int symbolOf(const ButtonCanvas* b)
{
    return b->btnType % 100;
}

// What a textless face shows, by symbol code.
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

// A face that shows what pressing does next (play or pause) says it in words.
bool playStateFace(int code)
{
    return code == 0 || code == 1;
}

class AccessibleButtonCanvas final : public QAccessibleWidget {
public:
    explicit AccessibleButtonCanvas(QWidget* w)
        : QAccessibleWidget(w, QAccessible::Button)
    {
        ControlAccessibility::announceChanges(w);
    }

    ButtonCanvas* button() const { return static_cast<ButtonCanvas*>(widget()); }

    // A toggle or a lamp heard with its on/off state; a latch as the radio
    // button it is, one of buttons that choose one, which a click on it
    // leaves chosen (a check box would promise a second click takes it
    // back); a push button and a face named by what it does next (Pause,
    // Play) as buttons.
    QAccessible::Role role() const override
    {
        if (isLatch())
            return QAccessible::RadioButton;
        return ControlAccessibility::buttonRole(state());
    }

    QString text(QAccessible::Text t) const override
    {
        const ButtonCanvas* b = button();
        switch (t) {
        case QAccessible::Name: {
            QString name = heardName(givenName(), shownWords(), b->toolTip());
            if (name.isEmpty())
                name = b->toolTip();
            if (name.isEmpty())
                name = b->Text;
            return name.isEmpty() ? symbolName(symbolOf(b)) : name;
        }
        case QAccessible::Value:
            if (namedByFace())
                return {};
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
        if (namedByFace())
            return s;
        if (const std::optional<bool> checked = b->accessibleChecked()) {
            s.checkable = true;
            s.checked = *checked;
        } else if (b->ButtonType != 0) {
            s.checkable = true;
            s.checked = b->Value();
        }
        return s;
    }

    ControlAccessibility::Relations relations(QAccessible::Relation match) const override
    {
        return ControlAccessibility::withoutLabelsSaid(
            QAccessibleWidget::relations(match), text(QAccessible::Name), object());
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
        if (name == pressAction() || name == toggleAction()) {
            ButtonCanvas* b = button();
            ControlAccessibility::actLater(b, [b] { b->click(); });
        }
    }

private:
    // The window's name for the button; a name that only named a play-state
    // face ("Pause") gives way to the face shown now.
    QString givenName() const
    {
        const QString given = button()->accessibleName();
        if (playStateFace(symbolOf(button()))
            && (given.compare(symbolName(0), Qt::CaseInsensitive) == 0
                || given.compare(symbolName(1), Qt::CaseInsensitive) == 0))
            return {};
        return given;
    }

    // The words the face draws: its two text lines (a two-line button, like
    // the status buttons, is heard with both, as its window says they read),
    // or a play-state face's word.
    QString shownWords() const
    {
        const ButtonCanvas* b = button();
        const int code = symbolOf(b);
        if (code == 5) {
            if (!b->accessibleLines().isEmpty())
                return b->accessibleLines();
            if (b->TextLabel.isEmpty())
                return b->Text;
            return b->Text.isEmpty() ? b->TextLabel : b->TextLabel + QStringLiteral(", ") + b->Text;
        }
        return playStateFace(code) ? symbolName(code) : QString();
    }

    // A play-state face with no other name says its state in its name
    // ("Play" while paused), so it is no toggle besides.
    bool namedByFace() const { return playStateFace(symbolOf(button())) && givenName().isEmpty(); }

    // Its on/off state is its Value, which a click sets and another button
    // clears.
    bool isLatch() const
    {
        const ButtonCanvas* b = button();
        return b->ButtonType == 2 && !namedByFace() && !b->accessibleChecked().has_value();
    }
};

class AccessibleTicker final : public QAccessibleWidget {
public:
    explicit AccessibleTicker(QWidget* w)
        : QAccessibleWidget(w, QAccessible::StaticText)
    {
        ControlAccessibility::announceChanges(w);
    }

    QString text(QAccessible::Text t) const override
    {
        const auto* ticker = static_cast<ScrollingTextCanvas*>(widget());
        if (t == QAccessible::Name) {
            // What it shows is the lines it shows in turn, heard at once.
            QStringList lines;
            for (const QString& line : ticker->machine().Text) {
                if (!line.isEmpty())
                    lines << line;
            }
            const QString name
                = heardName(ticker->accessibleName(), lines.join(QStringLiteral(", ")), ticker->toolTip());
            return name.isEmpty() ? ticker->toolTip() : name;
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
        ControlAccessibility::announceChanges(w);
    }

    QString text(QAccessible::Text t) const override
    {
        if (auto* panel = qobject_cast<backgroundcanvas*>(widget())) {
            if (t == QAccessible::Name)
                return heardName(panel->accessibleName(), panel->Label, panel->toolTip());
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
    ControlAccessibility::install();
    QAccessible::installFactory(drawnFactory);
}
