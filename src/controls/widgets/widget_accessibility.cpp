#include "controls/widgets/widget_accessibility.h"

#include <QAbstractButton>
#include <QAccessibleWidget>
#include <QCheckBox>
#include <QEvent>
#include <QLabel>
#include <QPointer>
#include <QRadioButton>
#include <QTextDocumentFragment>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QWidget>

namespace ControlAccessibility {

namespace {

const char* const kAnnouncedProperty = "gwAccessibilityAnnounced";

std::function<void()>& afterAct()
{
    static std::function<void()> hook;
    return hook;
}

// "&File" and "Vol&&Tempo" as they read: a single "&" marks a shortcut.
QString withoutMnemonic(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text.at(i) == QLatin1Char('&') && i + 1 < text.size()) {
            ++i;
        }
        out += text.at(i);
    }
    return out;
}

bool holds(const QString& text, const QString& part)
{
    return text.contains(part, Qt::CaseInsensitive);
}

// Whether shown is text cut short for its place ("Mood Timer: Bells a…"):
// its parts around the ellipsis begin and end the whole.
bool shortenedFrom(const QString& shown, const QString& whole)
{
    for (const QString& ellipsis : { QStringLiteral("\u2026"), QStringLiteral("...") }) {
        const qsizetype at = shown.indexOf(ellipsis);
        if (at < 0)
            continue;
        const QString head = shown.left(at).trimmed();
        const QString tail = shown.mid(at + ellipsis.size()).trimmed();
        return whole.startsWith(head, Qt::CaseInsensitive) && whole.endsWith(tail, Qt::CaseInsensitive)
            && (!head.isEmpty() || !tail.isEmpty());
    }
    return false;
}

// ---- Announcing changes

struct Heard {
    QString name;
    QString value;
    QString description;
    QAccessible::State state;
};

Heard heardOf(QAccessibleInterface* iface)
{
    return { iface->text(QAccessible::Name), iface->text(QAccessible::Value), iface->text(QAccessible::Description),
        iface->state() };
}

class Announcer final : public QObject {
public:
    explicit Announcer(QWidget* widget)
        : QObject(widget)
        , m_widget(widget)
    {
        widget->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == m_widget && event->type() == QEvent::Paint && QAccessible::isActive())
            compare();
        return false;
    }

private:
    void compare()
    {
        QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(m_widget);
        if (iface == nullptr || !iface->isValid())
            return;
        const Heard now = heardOf(iface);
        if (!m_known) {
            m_known = true;
            m_last = now;
            return;
        }
        if (now.name != m_last.name) {
            QAccessibleEvent changed(m_widget, QAccessible::NameChanged);
            QAccessible::updateAccessibility(&changed);
        }
        if (now.description != m_last.description) {
            QAccessibleEvent changed(m_widget, QAccessible::DescriptionChanged);
            QAccessible::updateAccessibility(&changed);
        }
        if (now.value != m_last.value) {
            QAccessibleValueChangeEvent changed(m_widget, now.value);
            QAccessible::updateAccessibility(&changed);
        }
        QAccessible::State differs;
        differs.checked = now.state.checked != m_last.state.checked;
        differs.selected = now.state.selected != m_last.state.selected;
        differs.pressed = now.state.pressed != m_last.state.pressed;
        differs.checkable = now.state.checkable != m_last.state.checkable;
        differs.disabled = now.state.disabled != m_last.state.disabled;
        if (differs.checked || differs.selected || differs.pressed || differs.checkable || differs.disabled) {
            QAccessibleStateChangeEvent changed(m_widget, differs);
            QAccessible::updateAccessibility(&changed);
        }
        m_last = now;
    }

    QWidget* m_widget;
    bool m_known = false;
    Heard m_last;
};

// ---- The drawn controls

class WidgetAccessibleInterface final : public QAccessibleWidget, public QAccessibleValueInterface {
public:
    WidgetAccessibleInterface(QWidget* widget, AccessibleWidgetInfo* drawn)
        : QAccessibleWidget(widget, drawn->accessibleRole())
        , m_drawn(drawn)
    {
        announceChanges(widget);
    }

    QString text(QAccessible::Text t) const override
    {
        switch (t) {
        case QAccessible::Name: {
            const QString name = heardName(widget()->accessibleName(), m_drawn->accessibleCaption(),
                widget()->toolTip(), m_drawn->accessibleCaptionIsChoice());
            return name.isEmpty() ? m_drawn->accessibleText() : name;
        }
        case QAccessible::Value:
            return m_drawn->accessibleValue();
        default:
            return QAccessibleWidget::text(t);
        }
    }

    QAccessible::Role role() const override { return m_drawn->accessibleRole(); }

    int childCount() const override { return m_drawn->accessibleReadWhole() ? 0 : QAccessibleWidget::childCount(); }
    QAccessibleInterface* child(int index) const override
    {
        return m_drawn->accessibleReadWhole() ? nullptr : QAccessibleWidget::child(index);
    }
    int indexOfChild(const QAccessibleInterface* child) const override
    {
        return m_drawn->accessibleReadWhole() ? -1 : QAccessibleWidget::indexOfChild(child);
    }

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
    QVariant minimumStepSize() const override { return m_drawn->accessibleStep(); }
    void setCurrentValue(const QVariant& value) override
    {
        if (widget()->isEnabled() && m_drawn->setAccessibleNumber(value.toDouble()))
            acted();
    }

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
            AccessibleWidgetInfo* drawn = m_drawn;
            actLater(widget(), [drawn, name] { drawn->doAccessibleAction(name); });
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

// ---- Qt's buttons: push buttons, check boxes, radio buttons, tool buttons

AccessiblePageAction* pageOf(const QAbstractButton* button)
{
    const auto* tool = qobject_cast<const QToolButton*>(button);
    return tool != nullptr ? dynamic_cast<AccessiblePageAction*>(tool->defaultAction()) : nullptr;
}

class AccessibleButton final : public QAccessibleWidget {
public:
    explicit AccessibleButton(QAbstractButton* button)
        : QAccessibleWidget(button, QAccessible::Button)
    {
        announceChanges(button);
    }

    QAbstractButton* button() const { return static_cast<QAbstractButton*>(widget()); }

    QAccessible::Role role() const override
    {
        if (pageOf(button()) != nullptr)
            return QAccessible::PageTab;
        if (qobject_cast<QRadioButton*>(button()) != nullptr)
            return QAccessible::RadioButton;
        if (qobject_cast<QCheckBox*>(button()) != nullptr || button()->isCheckable())
            return QAccessible::CheckBox;
        return QAccessible::Button;
    }

    QString text(QAccessible::Text t) const override
    {
        if (t != QAccessible::Name)
            return QAccessibleWidget::text(t);
        const AccessiblePageAction* page = pageOf(button());
        const QString shown = page != nullptr ? page->pageName() : withoutMnemonic(button()->text());
        QString name = heardName(widget()->accessibleName(), shown, widget()->toolTip());
        if (name.isEmpty())
            name = widget()->toolTip();
        return name;
    }

    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        if (const AccessiblePageAction* page = pageOf(button())) {
            s.selectable = true;
            s.selected = page->pageShown();
            s.checkable = true;
            s.checked = page->pageShown();
            return s;
        }
        s.pressed = button()->isDown();
        if (button()->isCheckable()) {
            s.checkable = true;
            s.checked = button()->isChecked();
        }
        return s;
    }

    QStringList actionNames() const override
    {
        QStringList names;
        if (widget()->isEnabled()) {
            const bool toggles = pageOf(button()) == nullptr && button()->isCheckable();
            names << (toggles ? toggleAction() : pressAction());
        }
        return names + QAccessibleWidget::actionNames();
    }

    void doAction(const QString& name) override
    {
        if (name == pressAction() || name == toggleAction()) {
            QAbstractButton* b = button();
            actLater(b, [b] { b->click(); });
            return;
        }
        QAccessibleWidget::doAction(name);
    }
};

// ---- Labels

class AccessibleLabel final : public QAccessibleWidget {
public:
    explicit AccessibleLabel(QLabel* label)
        : QAccessibleWidget(label, QAccessible::StaticText)
    {
        announceChanges(label);
    }

    QLabel* label() const { return static_cast<QLabel*>(widget()); }

    QAccessible::Role role() const override
    {
        return label()->text().isEmpty() && !label()->pixmap().isNull() ? QAccessible::Graphic
                                                                        : QAccessible::StaticText;
    }

    QString text(QAccessible::Text t) const override
    {
        if (t != QAccessible::Name)
            return QAccessibleWidget::text(t);
        return heardName(widget()->accessibleName(), content(), widget()->toolTip());
    }

    QList<QPair<QAccessibleInterface*, QAccessible::Relation>> relations(
        QAccessible::Relation match) const override
    {
        QList<QPair<QAccessibleInterface*, QAccessible::Relation>> found = QAccessibleWidget::relations(match);
        if ((match & QAccessible::Labelled) && label()->buddy() != nullptr) {
            if (QAccessibleInterface* buddy = QAccessible::queryAccessibleInterface(label()->buddy()))
                found.append({ buddy, QAccessible::Labelled });
        }
        return found;
    }

private:
    // What the label shows, as plain text.
    QString content() const
    {
        QString text = label()->text();
        const Qt::TextFormat format = label()->textFormat();
        if (format == Qt::RichText || (format == Qt::AutoText && Qt::mightBeRichText(text)))
            text = QTextDocumentFragment::fromHtml(text).toPlainText();
        return withoutMnemonic(text);
    }
};

// ---- Page toolbars

bool holdsPages(const QToolBar* toolbar)
{
    for (QAction* action : toolbar->actions()) {
        if (dynamic_cast<AccessiblePageAction*>(action) != nullptr)
            return true;
    }
    return false;
}

class AccessiblePageTabList final : public QAccessibleWidget {
public:
    explicit AccessiblePageTabList(QToolBar* toolbar)
        : QAccessibleWidget(toolbar, QAccessible::PageTabList)
    {
    }
};

QAccessibleInterface* factory(const QString& /*className*/, QObject* object)
{
    auto* widget = qobject_cast<QWidget*>(object);
    if (widget == nullptr)
        return nullptr;
    if (auto* drawn = dynamic_cast<AccessibleWidgetInfo*>(widget))
        return new WidgetAccessibleInterface(widget, drawn);
    if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
        // A tool button with a menu of its own (the toolbar's overflow
        // button) keeps Qt's interface, which shows the menu.
        const auto* tool = qobject_cast<QToolButton*>(button);
        if (tool != nullptr && (tool->menu() != nullptr || tool->objectName() == QLatin1String("qt_toolbar_ext_button")))
            return nullptr;
        return new AccessibleButton(button);
    }
    if (auto* label = qobject_cast<QLabel*>(widget))
        return new AccessibleLabel(label);
    if (auto* toolbar = qobject_cast<QToolBar*>(widget); toolbar != nullptr && holdsPages(toolbar))
        return new AccessiblePageTabList(toolbar);
    return nullptr;
}

} // namespace

bool hasWords(const QString& text)
{
    for (const QChar c : text) {
        if (c.isLetterOrNumber())
            return true;
    }
    return false;
}

QString heardName(const QString& given, const QString& shown, const QString& help, bool shownIsChoice)
{
    const QString name = given.trimmed() == help.trimmed() ? QString() : given.trimmed();
    const QString caption = hasWords(shown) ? shown.trimmed() : QString();
    if (caption.isEmpty())
        return name;
    if (name.isEmpty() || name.compare(caption, Qt::CaseInsensitive) == 0)
        return caption;
    if (shortenedFrom(caption, name))
        return name;
    if (!shownIsChoice) {
        if (holds(caption, name))
            return caption;
        if (holds(name, caption))
            return name;
    }
    return name + QStringLiteral(": ") + caption;
}

QStringList stepActions()
{
    return { QAccessibleActionInterface::increaseAction(), QAccessibleActionInterface::decreaseAction() };
}

int stepOf(const QString& action)
{
    if (action == QAccessibleActionInterface::increaseAction())
        return 1;
    return action == QAccessibleActionInterface::decreaseAction() ? -1 : 0;
}

void actLater(QWidget* widget, std::function<void()> act)
{
    QPointer<QWidget> target(widget);
    QTimer::singleShot(0, widget, [target, act = std::move(act)] {
        if (target.isNull() || !target->isEnabled())
            return;
        act();
        acted();
    });
}

void setAfterAct(std::function<void()> hook)
{
    afterAct() = std::move(hook);
}

void acted()
{
    if (afterAct())
        afterAct()();
}

void announceChanges(QWidget* widget)
{
    if (widget->property(kAnnouncedProperty).toBool())
        return;
    widget->setProperty(kAnnouncedProperty, true);
    new Announcer(widget);
}

void install()
{
    static bool installed = false;
    if (installed)
        return;
    installed = true;
    QAccessible::installFactory(factory);
}

} // namespace ControlAccessibility
