#include "controls/widgets/widget_accessibility.h"

#include "controls/widgets/item_view_accessibility.h"
#include "controls/widgets/told_activations.h"
#include "controls/widgets/told_changes.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAccessibleWidget>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QEvent>
#include <QFocusEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTextDocumentFragment>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QValidator>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <utility>
#include <vector>

namespace ControlAccessibility {

namespace {

const char* const kAnnouncedProperty = "gwAccessibilityAnnounced";

std::function<void()>& afterAct()
{
    static std::function<void()> hook;
    return hook;
}

// A text as it reads: a line break or a run of spaces is one space.
QString asRead(const QString& text)
{
    return text.simplified();
}

// The words of a text as they are heard: its runs of letters and digits,
// whatever the punctuation and line breaks between them.
QStringList wordsOf(const QString& text)
{
    QStringList words;
    QString word;
    for (const QChar c : text) {
        if (c.isLetterOrNumber()) {
            word += c.toLower();
        } else if (!word.isEmpty()) {
            words << word;
            word.clear();
        }
    }
    if (!word.isEmpty())
        words << word;
    return words;
}

// Whether the words of part stand in text, in a row.
bool holdsWords(const QString& text, const QString& part)
{
    const QStringList whole = wordsOf(text);
    const QStringList words = wordsOf(part);
    if (words.isEmpty())
        return false;
    for (qsizetype at = 0; at + words.size() <= whole.size(); ++at) {
        if (whole.mid(at, words.size()) == words)
            return true;
    }
    return false;
}

bool holds(const QString& text, const QString& part)
{
    return asRead(text).contains(asRead(part), Qt::CaseInsensitive);
}

// Whether shown is text cut short for its place ("Mood Timer: Bells a…"):
// its parts around the ellipsis begin and end the whole.
bool shortenedFrom(const QString& shown, const QString& whole)
{
    for (const QString& ellipsis : { QStringLiteral("\u2026"), QStringLiteral("...") }) {
        const qsizetype at = shown.indexOf(ellipsis);
        if (at < 0)
            continue;
        const QString head = asRead(shown.left(at));
        const QString tail = asRead(shown.mid(at + ellipsis.size()));
        const QString read = asRead(whole);
        return read.startsWith(head, Qt::CaseInsensitive) && read.endsWith(tail, Qt::CaseInsensitive)
            && (!head.isEmpty() || !tail.isEmpty());
    }
    return false;
}

// The caption drawn beside a control: the label that names it (whose buddy
// it is, among its siblings), as it reads, without the colon that leads to
// the control ("Add:").
QString captionBeside(const QWidget* control)
{
    const QWidget* parent = control->parentWidget();
    if (parent == nullptr)
        return {};
    for (const QObject* o : parent->children()) {
        const auto* label = qobject_cast<const QLabel*>(o);
        if (label == nullptr || label->buddy() != control)
            continue;
        QString text = asRead(asDrawn(label->text()));
        while (text.endsWith(QLatin1Char(':')))
            text.chop(1);
        return text.trimmed();
    }
    return {};
}

// The name a pop-up's chosen entry is heard after: the caption drawn beside
// it, unless the window's name for it says those words already (spelled
// out, as "Number of Undo levels" for "# of Undo levels:"); else the
// window's name.
QString popUpName(const QWidget* popUp)
{
    const QString given = popUp->accessibleName();
    const QString beside = captionBeside(popUp);
    if (!hasWords(beside) || holdsWords(given, beside))
        return given;
    return beside;
}

// ---- Announcing changes

struct Heard {
    QString name;
    QString value;
    QString description;
    QString text; // of an element read as text
    QAccessible::State state;
};

Heard heardOf(QAccessibleInterface* iface)
{
    QString text;
    if (QAccessibleTextInterface* read = iface->textInterface())
        text = read->text(0, read->characterCount());
    return { iface->text(QAccessible::Name), iface->text(QAccessible::Value),
        iface->text(QAccessible::Description), text, iface->state() };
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
            m_lastOwnCheck = ownCheckOf(m_widget);
            m_lastOwnDescription = m_widget->accessibleDescription();
            return;
        }
        if (now.name != m_last.name) {
            QAccessibleEvent changed(m_widget, QAccessible::NameChanged);
            QAccessible::updateAccessibility(&changed);
        }
        // Qt tells a description the widget is given as it is given.
        const QString ownDescription = m_widget->accessibleDescription();
        if (now.description != m_last.description && ownDescription == m_lastOwnDescription) {
            QAccessibleEvent changed(m_widget, QAccessible::DescriptionChanged);
            QAccessible::updateAccessibility(&changed);
        }
        // An element read as text tells of its new text. AT-SPI takes a
        // value change only from an element with a numeric value, or from a
        // pop-up list (Qt's bridge tells its new name and choice): of any
        // other the bridge tells nothing and prints a warning.
        const bool readAsText = iface->textInterface() != nullptr && iface->valueInterface() == nullptr;
        // Qt's own pop-up list tells each new choice as it makes it.
        const bool takesValue = (iface->valueInterface() != nullptr || iface->role() == QAccessible::ComboBox)
            && qobject_cast<QComboBox*>(m_widget) == nullptr;
        if (now.value != m_last.value && takesValue) {
            QAccessibleValueChangeEvent changed(m_widget, now.value);
            QAccessible::updateAccessibility(&changed);
        }
        if (now.text != m_last.text && readAsText) {
            QAccessibleTextUpdateEvent changed(m_widget, 0, m_last.text, now.text);
            QAccessible::updateAccessibility(&changed);
        }
        QAccessible::State differs;
        // Qt's own button tells each change of its own check as setChecked
        // makes it, with the state its element reads then: told again here,
        // at the next paint, a toggle would be heard twice. A change without
        // one (a drawn toggle, a page tab shown by its caption) is told here.
        const bool ownCheck = ownCheckOf(m_widget);
        differs.checked = now.state.checked != m_last.state.checked && ownCheck == m_lastOwnCheck;
        differs.selected = now.state.selected != m_last.state.selected;
        differs.pressed = now.state.pressed != m_last.state.pressed;
        differs.checkable = now.state.checkable != m_last.state.checkable;
        differs.disabled = now.state.disabled != m_last.state.disabled;
        if (differs.checked || differs.selected || differs.pressed || differs.checkable || differs.disabled) {
            QAccessibleStateChangeEvent changed(m_widget, differs);
            QAccessible::updateAccessibility(&changed);
        }
        m_last = now;
        m_lastOwnCheck = ownCheck;
        m_lastOwnDescription = ownDescription;
    }

    // The check of Qt's own button; none for another control.
    static bool ownCheckOf(const QWidget* widget)
    {
        const auto* button = qobject_cast<const QAbstractButton*>(widget);
        return button != nullptr && button->isChecked();
    }

    QWidget* m_widget;
    bool m_known = false;
    Heard m_last;
    bool m_lastOwnCheck = false;
    QString m_lastOwnDescription;
};

// ---- The parts of a drawn control

// One part of a control of parts: an element with no widget of its own,
// made by the control's interface, which owns it.
class PartInterface final : public QAccessibleInterface, public QAccessibleActionInterface {
public:
    PartInterface(QWidget* widget, AccessibleWidgetInfo* drawn, int index)
        : m_widget(widget)
        , m_drawn(drawn)
        , m_index(index)
    {
    }

    bool isValid() const override { return !m_widget.isNull() && m_index < m_drawn->accessiblePartCount(); }
    QObject* object() const override { return nullptr; }
    QWindow* window() const override
    {
        return m_widget.isNull() ? nullptr : m_widget->window()->windowHandle();
    }
    QAccessibleInterface* focusChild() const override { return nullptr; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QAccessibleInterface* parent() const override { return QAccessible::queryAccessibleInterface(m_widget); }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }

    QString text(QAccessible::Text t) const override
    {
        return t == QAccessible::Name && isValid() ? part().name : QString();
    }
    void setText(QAccessible::Text, const QString&) override { }
    QRect rect() const override
    {
        if (!isValid())
            return {};
        const QRect place = part().place;
        return { m_widget->mapToGlobal(place.topLeft()), place.size() };
    }
    QAccessible::Role role() const override { return QAccessible::Button; }
    QAccessible::State state() const override
    {
        QAccessible::State s;
        if (!isValid()) {
            s.invalid = true;
            return s;
        }
        s.focusable = true;
        s.focused = m_widget->hasFocus() && m_drawn->accessibleFocusedPart() == m_index;
        s.disabled = !part().on || !m_widget->isEnabled();
        s.invisible = !m_widget->isVisible();
        return s;
    }

    void* interface_cast(QAccessible::InterfaceType type) override
    {
        return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this)
                                                    : nullptr;
    }
    QStringList actionNames() const override
    {
        return isValid() && part().on ? QStringList { pressAction() } : QStringList {};
    }
    void doAction(const QString& name) override
    {
        if (name != pressAction() || !isValid() || !part().on)
            return;
        AccessibleWidgetInfo* drawn = m_drawn;
        const int index = m_index;
        actLater(m_widget, [drawn, index] { drawn->pressAccessiblePart(index); });
    }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }

private:
    AccessibleWidgetInfo::AccessiblePart part() const { return m_drawn->accessiblePart(m_index); }

    QPointer<QWidget> m_widget;
    AccessibleWidgetInfo* m_drawn;
    int m_index;
};

// ---- The drawn controls

class WidgetAccessibleInterface final : public QAccessibleWidget,
                                        public QAccessibleValueInterface,
                                        public ReadOnlyText {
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
            const bool choice = m_drawn->accessibleCaptionIsChoice();
            QString name = heardName(choice ? popUpName(widget()) : widget()->accessibleName(),
                m_drawn->accessibleCaption(), widget()->toolTip(), choice);
            if (name.isEmpty())
                name = m_drawn->accessibleText();
            // A value control's text says its value; its name, the words
            // at its scale's ends.
            if (setsValue()) {
                const QString ends = m_drawn->accessibleEnds();
                return ends.isEmpty() ? name : name + QStringLiteral(", ") + ends;
            }
            return withShownValue(name, m_drawn->accessibleShownValue());
        }
        case QAccessible::Value:
            return m_drawn->accessibleValue();
        default:
            return QAccessibleWidget::text(t);
        }
    }

    QAccessible::Role role() const override
    {
        const QAccessible::Role role = m_drawn->accessibleRole();
        if (role == QAccessible::Button)
            return buttonRole(state());
        return setsValue() ? QAccessible::SpinBox : role;
    }

    ~WidgetAccessibleInterface() override
    {
        for (const QAccessible::Id id : m_parts)
            QAccessible::deleteAccessibleInterface(id);
    }

    int childCount() const override
    {
        if (const int parts = m_drawn->accessiblePartCount(); parts > 0)
            return parts;
        return m_drawn->accessibleReadWhole() ? 0 : QAccessibleWidget::childCount();
    }
    QAccessibleInterface* child(int index) const override
    {
        if (m_drawn->accessiblePartCount() > 0)
            return part(index);
        return m_drawn->accessibleReadWhole() ? nullptr : QAccessibleWidget::child(index);
    }
    int indexOfChild(const QAccessibleInterface* child) const override
    {
        if (m_drawn->accessiblePartCount() > 0) {
            for (size_t i = 0; i < m_parts.size(); ++i)
                if (QAccessible::accessibleInterface(m_parts[i]) == child)
                    return int(i);
            return -1;
        }
        return m_drawn->accessibleReadWhole() ? -1 : QAccessibleWidget::indexOfChild(child);
    }
    QAccessibleInterface* focusChild() const override
    {
        if (m_drawn->accessiblePartCount() > 0)
            return widget()->hasFocus() ? part(m_drawn->accessibleFocusedPart()) : nullptr;
        return QAccessibleWidget::focusChild();
    }
    QAccessibleInterface* childAt(int x, int y) const override
    {
        const int parts = m_drawn->accessiblePartCount();
        if (parts == 0)
            return QAccessibleWidget::childAt(x, y);
        const QPoint at = widget()->mapFromGlobal(QPoint(x, y));
        for (int i = 0; i < parts; ++i)
            if (m_drawn->accessiblePart(i).place.contains(at))
                return part(i);
        return nullptr;
    }

    void* interface_cast(QAccessible::InterfaceType type) override
    {
        double value = 0;
        double minimum = 0;
        double maximum = 0;
        if (type == QAccessible::ValueInterface && m_drawn->accessibleRange(value, minimum, maximum))
            return static_cast<QAccessibleValueInterface*>(this);
        if (type == QAccessible::TextInterface
            && (m_drawn->accessibleRole() == QAccessible::StaticText || setsValue()))
            return static_cast<QAccessibleTextInterface*>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    QString wholeText() const override
    {
        const QString value = m_drawn->accessibleValue();
        if (setsValue())
            return value.isEmpty() ? QString::number(range(0).toDouble()) : value;
        return value.isEmpty() ? m_drawn->accessibleCaption() : value;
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

    Relations relations(QAccessible::Relation match) const override
    {
        return withoutLabelsSaid(QAccessibleWidget::relations(match), text(QAccessible::Name), object());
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
    // A slider or a knob: a value the user sets, heard as a spin box whose
    // text is the value as drawn (see AccessibleWidgetInfo).
    bool setsValue() const
    {
        const QAccessible::Role role = m_drawn->accessibleRole();
        return role == QAccessible::Slider || role == QAccessible::Dial;
    }

    QVariant range(int which) const
    {
        double r[3] = { 0, 0, 0 };
        if (!m_drawn->accessibleRange(r[0], r[1], r[2]))
            return {};
        holdValue(r[0], r[1], r[2]);
        return r[which];
    }

    // The part's element, made when first asked for and kept while this
    // interface lives, so a screen reader finds the same element each time.
    QAccessibleInterface* part(int index) const
    {
        if (index < 0 || index >= m_drawn->accessiblePartCount())
            return nullptr;
        while (m_parts.size() <= size_t(index)) {
            m_parts.push_back(QAccessible::registerAccessibleInterface(
                new PartInterface(widget(), m_drawn, int(m_parts.size()))));
        }
        return QAccessible::accessibleInterface(m_parts[size_t(index)]);
    }

    AccessibleWidgetInfo* m_drawn;
    mutable std::vector<QAccessible::Id> m_parts;
};

// ---- Qt's buttons: push buttons, check boxes, radio buttons, tool buttons

AccessiblePageAction* pageOf(const QAbstractButton* button)
{
    const auto* tool = qobject_cast<const QToolButton*>(button);
    return tool != nullptr ? dynamic_cast<AccessiblePageAction*>(tool->defaultAction()) : nullptr;
}

// A toolbar's overflow button, made by Qt with the toolbar, shows the items
// there was no room for: in a main window it unfolds the toolbar, and Qt
// keeps it checked while the toolbar is unfolded (a button that expands,
// not a check box); elsewhere, or where the unfolded toolbar would not fit,
// it pops up a menu of them, and Qt gives it that menu or takes it back as
// the window's size changes.
bool isOverflowButton(const QAbstractButton* button)
{
    return button->objectName() == QLatin1String("qt_toolbar_ext_button");
}

QMenu* menuOf(const QAbstractButton* button)
{
    const auto* tool = qobject_cast<const QToolButton*>(button);
    return tool != nullptr ? tool->menu() : nullptr;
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
        if (isOverflowButton(button()))
            return menuOf(button()) != nullptr ? QAccessible::ButtonMenu : QAccessible::Button;
        if (qobject_cast<QRadioButton*>(button()) != nullptr)
            return QAccessible::RadioButton;
        if (qobject_cast<QCheckBox*>(button()) != nullptr)
            return QAccessible::CheckBox;
        return buttonRole(state());
    }

    QString text(QAccessible::Text t) const override
    {
        if (t != QAccessible::Name)
            return QAccessibleWidget::text(t);
        const AccessiblePageAction* page = pageOf(button());
        const QString shown = page != nullptr ? page->pageName() : asDrawn(button()->text());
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
            // Checked as it shows itself checked too: a click checks it as
            // its page comes, and Qt tells that check as it sets it.
            s.checkable = true;
            s.checked = page->pageShown() || button()->isChecked();
            return s;
        }
        s.pressed = button()->isDown();
        // The button Return presses, drawn with the default frame.
        if (const auto* push = qobject_cast<const QPushButton*>(button()))
            s.defaultButton = push->isDefault();
        if (isOverflowButton(button())) {
            const QMenu* menu = menuOf(button());
            s.expandable = true;
            s.expanded = menu != nullptr ? menu->isVisible() : button()->isChecked();
        } else if (button()->isCheckable()) {
            s.checkable = true;
            s.checked = button()->isChecked();
        }
        return s;
    }

    QStringList actionNames() const override
    {
        QStringList names;
        if (widget()->isEnabled()) {
            const bool overflow = isOverflowButton(button());
            const bool toggles = pageOf(button()) == nullptr && !overflow && button()->isCheckable();
            if (overflow && menuOf(button()) != nullptr)
                names << showMenuAction();
            else
                names << (toggles ? toggleAction() : pressAction());
        }
        return names + QAccessibleWidget::actionNames();
    }

    Relations relations(QAccessible::Relation match) const override
    {
        return withoutLabelsSaid(QAccessibleWidget::relations(match), text(QAccessible::Name), object());
    }

    void doAction(const QString& name) override
    {
        if (name == showMenuAction() && isOverflowButton(button())) {
            auto* tool = static_cast<QToolButton*>(button());
            actLater(tool, [tool] {
                if (tool->menu() != nullptr)
                    tool->showMenu();
            });
            return;
        }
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
        if (isLink())
            return QAccessible::Link;
        return label()->text().isEmpty() && !label()->pixmap().isNull() ? QAccessible::Graphic
                                                                        : QAccessible::StaticText;
    }

    QString text(QAccessible::Text t) const override
    {
        if (t != QAccessible::Name)
            return QAccessibleWidget::text(t);
        return heardName(widget()->accessibleName(), content(), widget()->toolTip());
    }

    // A link (a label that opens its address on a click, which Space on it
    // does too) is pressed as it is clicked.
    QStringList actionNames() const override
    {
        QStringList names;
        if (isLink() && widget()->isEnabled())
            names << pressAction();
        return names + QAccessibleWidget::actionNames();
    }

    void doAction(const QString& name) override
    {
        if (name == pressAction() && isLink()) {
            QLabel* l = label();
            actLater(l, [l] { click(l, l->rect().center()); });
            return;
        }
        QAccessibleWidget::doAction(name);
    }

    QList<QPair<QAccessibleInterface*, QAccessible::Relation>> relations(
        QAccessible::Relation match) const override
    {
        Relations found = withoutLabelsSaid(QAccessibleWidget::relations(match), {}, object());
        if ((match & QAccessible::Labelled) && label()->buddy() != nullptr) {
            if (QAccessibleInterface* buddy = QAccessible::queryAccessibleInterface(label()->buddy()))
                found.append({ buddy, QAccessible::Labelled });
        }
        return found;
    }

private:
    bool isLink() const { return label()->inherits("URLText"); }

    // What the label shows, as plain text.
    QString content() const
    {
        QString text = label()->text();
        const Qt::TextFormat format = label()->textFormat();
        if (format == Qt::RichText || (format == Qt::AutoText && Qt::mightBeRichText(text)))
            text = QTextDocumentFragment::fromHtml(text).toPlainText();
        return asDrawn(text);
    }
};

// ---- Text fields that show a prompt

// The prompt field's text field that is handling the focus coming to it
// (see promptField), if any: its element is then not valid, and nothing Qt
// tells of it in that time reaches a screen reader.
const QObject* g_quietField = nullptr;

// The prompt a prompt field's text field shows (see AccessiblePromptField);
// none while it shows none.
QString promptShownIn(const QLineEdit* field)
{
    const auto* owner = dynamic_cast<const AccessiblePromptField*>(field->parentWidget());
    return owner != nullptr ? owner->accessiblePrompt(field) : QString();
}

// Qt's own interface for a line edit, less what it reads of the text while
// the field shows its owner's prompt: then the field is empty (no value, no
// text, the caret at its start and nothing chosen, and an edit starts from
// nothing), and the whole prompt is its name when its window gave it none,
// so the prompt is said once.
class AccessiblePromptLineEdit final : public QAccessibleWidget,
                                       public QAccessibleTextInterface,
                                       public QAccessibleEditableTextInterface {
public:
    explicit AccessiblePromptLineEdit(QLineEdit* edit)
        : QAccessibleWidget(edit, QAccessible::EditableText)
    {
        addControllingSignal(QStringLiteral("textChanged(const QString&)"));
        addControllingSignal(QStringLiteral("returnPressed()"));
    }

    QLineEdit* lineEdit() const { return static_cast<QLineEdit*>(widget()); }

    // Not while the field handles the focus coming to it (see promptField).
    bool isValid() const override
    {
        return QAccessibleWidget::isValid() && object() != g_quietField;
    }

    void* interface_cast(QAccessible::InterfaceType type) override
    {
        if (type == QAccessible::TextInterface)
            return static_cast<QAccessibleTextInterface*>(this);
        if (type == QAccessible::EditableTextInterface)
            return static_cast<QAccessibleEditableTextInterface*>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        s.readOnly = lineEdit()->isReadOnly();
        s.editable = !lineEdit()->isReadOnly();
        s.passwordEdit = lineEdit()->echoMode() != QLineEdit::Normal;
        s.selectableText = true;
        return s;
    }

    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Value)
            return readText();
        if (t == QAccessible::Name && widget()->accessibleName().isEmpty() && prompting())
            return prompt();
        return QAccessibleWidget::text(t);
    }

    void setText(QAccessible::Text t, const QString& text) override
    {
        if (t != QAccessible::Value) {
            QAccessibleWidget::setText(t, text);
            return;
        }
        edit(text);
    }

    // QAccessibleTextInterface
    void selection(int selectionIndex, int* startOffset, int* endOffset) const override
    {
        *startOffset = 0;
        *endOffset = 0;
        if (selectionIndex != 0 || prompting() || !lineEdit()->hasSelectedText())
            return;
        *startOffset = lineEdit()->selectionStart();
        *endOffset = *startOffset + lineEdit()->selectionLength();
    }
    int selectionCount() const override { return !prompting() && lineEdit()->hasSelectedText() ? 1 : 0; }
    void addSelection(int startOffset, int endOffset) override { setSelection(0, startOffset, endOffset); }
    void removeSelection(int selectionIndex) override
    {
        if (selectionIndex == 0 && !prompting())
            lineEdit()->deselect();
    }
    void setSelection(int selectionIndex, int startOffset, int endOffset) override
    {
        if (selectionIndex == 0 && !prompting())
            lineEdit()->setSelection(startOffset, endOffset - startOffset);
    }
    int cursorPosition() const override { return prompting() ? 0 : lineEdit()->cursorPosition(); }
    void setCursorPosition(int position) override
    {
        if (!prompting())
            lineEdit()->setCursorPosition(position);
    }
    QString text(int startOffset, int endOffset) const override
    {
        if (startOffset > endOffset)
            return {};
        return readText().mid(startOffset, endOffset - startOffset);
    }
    int characterCount() const override { return int(readText().size()); }
    // The field shows the text from its start, less the part the field
    // has scrolled out of view on the left.
    QRect characterRect(int offset) const override
    {
        const QString shown = readText();
        if (offset < 0 || offset >= shown.size())
            return {};
        const QFontMetrics metrics(lineEdit()->font());
        const QRect contents = lineEdit()->contentsRect().marginsRemoved(lineEdit()->textMargins());
        const int scrolled
            = metrics.horizontalAdvance(shown.left(lineEdit()->cursorPositionAt(contents.topLeft())));
        const int x = contents.left() + 2 + metrics.horizontalAdvance(shown.left(offset)) - scrolled;
        QRect r(x, contents.top() + (contents.height() - metrics.height()) / 2,
            metrics.horizontalAdvance(shown.mid(offset, 1)), metrics.height());
        r.moveTo(lineEdit()->mapToGlobal(r.topLeft()));
        return r;
    }
    int offsetAtPoint(const QPoint& point) const override
    {
        return prompting() ? 0 : lineEdit()->cursorPositionAt(lineEdit()->mapFromGlobal(point));
    }
    void scrollToSubstring(int startIndex, int endIndex) override
    {
        if (prompting())
            return;
        lineEdit()->setCursorPosition(endIndex);
        lineEdit()->setCursorPosition(startIndex);
    }
    QString attributes(int /*offset*/, int* startOffset, int* endOffset) const override
    {
        *startOffset = 0;
        *endOffset = characterCount();
        return {};
    }

    // QAccessibleEditableTextInterface
    void deleteText(int startOffset, int endOffset) override
    {
        QString text = typed();
        text.remove(startOffset, endOffset - startOffset);
        edit(text);
    }
    void insertText(int offset, const QString& inserted) override
    {
        QString text = typed();
        text.insert(offset, inserted);
        edit(text);
    }
    void replaceText(int startOffset, int endOffset, const QString& replacement) override
    {
        QString text = typed();
        text.replace(startOffset, endOffset - startOffset, replacement);
        edit(text);
    }

private:
    QString prompt() const { return promptShownIn(lineEdit()); }
    bool prompting() const { return !prompt().isEmpty(); }
    // The text the user typed: none while the prompt shows.
    QString typed() const { return prompting() ? QString() : lineEdit()->text(); }
    // What a screen reader reads: the typed text as the field shows it (a
    // password's marks, nothing at all without echo); nothing while the
    // prompt shows.
    QString readText() const
    {
        if (prompting())
            return {};
        switch (lineEdit()->echoMode()) {
        case QLineEdit::Normal:
            return lineEdit()->text();
        case QLineEdit::NoEcho:
            return {};
        default:
            return QString(lineEdit()->text().size(), QLatin1Char('*'));
        }
    }
    void edit(const QString& text)
    {
        if (lineEdit()->isReadOnly())
            return;
        QString checked = text;
        int at = 0;
        if (const QValidator* validator = lineEdit()->validator();
            validator != nullptr && validator->validate(checked, at) != QValidator::Acceptable)
            return;
        lineEdit()->setText(checked);
    }
};

// The focus coming to a prompt field's text field and leaving it (see
// promptField).
class PromptFocus final : public QObject {
public:
    explicit PromptFocus(QLineEdit* field)
        : QObject(field)
        , m_field(field)
    {
        field->installEventFilter(this);
    }

protected:
    // Installed as the field is made, so the filter runs last of the
    // field's: the field's own event handling is what comes next, and is
    // done here, quietly.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched != m_field || (event->type() != QEvent::FocusIn && event->type() != QEvent::FocusOut)
            || !QAccessible::isActive() || g_quietField != nullptr)
            return false;
        g_quietField = m_field;
        watched->event(event);
        g_quietField = nullptr;
        return true;
    }

private:
    QLineEdit* m_field;
};

// ---- Qt's pop-up lists (combo boxes that are not edited)

// Qt's own interface names such a box by its chosen entry alone on Linux,
// leaving the caption to a relation few readers follow. Here it is named as
// the drawn pop-ups are: the caption beside it (or the window's name for
// it), then the chosen entry ("Add: Celestial Harmony"); its value is the
// entry, its one child the list, and its actions open or close the list.
//
// Its value is also the chosen entry's place in the list, a number: Qt's
// bridge tells a new choice of a pop-up list without one as a new name and
// a changed selection, and a screen reader (Orca, with Qt 6.4, whose
// elements offer no selection to read) says neither; a changed value of the
// focused element it says, by the element's name. The entry is chosen
// through the list, as the mouse chooses it: a number set here chooses
// nothing.
class AccessiblePopUpList final : public QAccessibleWidget, public QAccessibleValueInterface {
public:
    explicit AccessiblePopUpList(QComboBox* box)
        : QAccessibleWidget(box, QAccessible::ComboBox)
    {
        announceChanges(box);
    }

    QComboBox* box() const { return static_cast<QComboBox*>(widget()); }

    void* interface_cast(QAccessible::InterfaceType type) override
    {
        if (type == QAccessible::ValueInterface)
            return static_cast<QAccessibleValueInterface*>(this);
        return QAccessibleWidget::interface_cast(type);
    }
    QVariant currentValue() const override { return box()->currentIndex(); }
    QVariant minimumValue() const override { return std::min(box()->currentIndex(), 0); }
    QVariant maximumValue() const override { return std::max(box()->count() - 1, box()->currentIndex()); }
    QVariant minimumStepSize() const override { return 1; }
    void setCurrentValue(const QVariant& /*value*/) override { }

    Relations relations(QAccessible::Relation match) const override
    {
        return withoutLabelsSaid(QAccessibleWidget::relations(match), text(QAccessible::Name), object());
    }

    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Value)
            return box()->currentText();
        if (t != QAccessible::Name)
            return QAccessibleWidget::text(t);
        const QString name = heardName(popUpName(box()), box()->currentText(), box()->toolTip(), true);
        return name.isEmpty() ? box()->toolTip() : name;
    }

    int childCount() const override { return box()->view() != nullptr ? 1 : 0; }
    QAccessibleInterface* child(int index) const override
    {
        return index == 0 && box()->view() != nullptr ? QAccessible::queryAccessibleInterface(box()->view())
                                                      : nullptr;
    }
    int indexOfChild(const QAccessibleInterface* child) const override
    {
        return child != nullptr && box()->view() != nullptr && child->object() == box()->view() ? 0 : -1;
    }

    QStringList actionNames() const override { return { showMenuAction(), pressAction() }; }
    void doAction(const QString& name) override
    {
        if (name != showMenuAction() && name != pressAction())
            return;
        QComboBox* b = box();
        actLater(b, [b] {
            if (b->view() != nullptr && b->view()->isVisible())
                b->hidePopup();
            else
                b->showPopup();
        });
    }
    QStringList keyBindingsForAction(const QString& /*name*/) const override { return {}; }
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

// ---- Windows

// A screen reader takes a control's window to be the nearest element above
// it read as a window (a frame or a dialog), else the application's element
// that holds it, and says nothing of a focus that moves in a window that is
// not active. So each window of the program is read as the window it is,
// named by its title and active while it is in front:
// - a window Qt would read as a plain widget (a filler) is read as a dialog
//   where its flags make it one (a dialog or a sheet), else as a frame;
// - a main window set inside a window, for its menu bar and toolbar, is a
//   part of that window: Qt reads every QMainWindow as a frame of its own,
//   which is never active.
// A window's description is its instructions, as the window gives them
// (Audio Record's "First, click ..."), never its help tag: a screen reader
// says it with the window, and a help tag a control of it repeats (the
// mood timer's length) would be said twice. A frame reads active as a
// screen reader was told (ToldActivations).
class WindowElement final : public QAccessibleWidget {
public:
    using QAccessibleWidget::QAccessibleWidget;

    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Description)
            return widget()->accessibleDescription();
        return QAccessibleWidget::text(t);
    }

    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        if (role() == QAccessible::Window)
            s.active = ToldActivations::toldActive(widget());
        return s;
    }
};

// The keys back at a control as a pop-up menu closes: Qt hands the control
// its focus back without telling a screen reader where it kept it through
// the menu (it tells a focus it gives anew), and the reader's focus stays in
// the menu gone: nothing is said, or the window once its activation is
// told. The focus is told there, once the event loop is back. A pop-up list
// tells its own return, and a list the layer reads tells its current cell.
//
// A pop-up menu a control opens lies in the window of the control: Qt reads
// every menu as a window of its own, which lies in the program alone, and a
// screen reader says the window again on the way to the control the keys
// come back to ("Mini Control Window. Mood: Bells at Evening push button."),
// as it says each part above a new focus that does not hold the focus
// before. Qt reads a menu as lying in the menu bar that holds it: each
// window with such menus has a bar of its own for them, never shown.
class FocusBackFromPopUp final : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        const QEvent::Type type = event->type();
        if (type == QEvent::Show)
            placeInItsWindow(qobject_cast<QMenu*>(watched));
        if ((type != QEvent::FocusIn && type != QEvent::FocusOut) || !watched->isWidgetType()
            || static_cast<QFocusEvent*>(event)->reason() != Qt::PopupFocusReason)
            return false;
        auto* control = static_cast<QWidget*>(watched);
        // The pop-up opens: Qt tells the control it lost the focus, and keeps
        // it as the focus.
        if (type == QEvent::FocusOut) {
            m_kept = QApplication::focusWidget() == control ? control : nullptr;
            return false;
        }
        if (control != m_kept || QApplication::activePopupWidget() != nullptr)
            return false;
        m_kept.clear();
        if (!QAccessible::isActive() || qobject_cast<QComboBox*>(control) != nullptr
            || qobject_cast<QAbstractItemView*>(control) != nullptr)
            return false;
        const QPointer<QWidget> held(control);
        QTimer::singleShot(0, control, [held] {
            if (held.isNull() || !held->hasFocus() || !QAccessible::isActive()
                || QApplication::activePopupWidget() != nullptr)
                return;
            QAccessibleEvent focus(held.data(), QAccessible::Focus);
            QAccessible::updateAccessibility(&focus);
        });
        return false;
    }

private:
    static void placeInItsWindow(QMenu* menu)
    {
        if (menu == nullptr || menu->parentWidget() == nullptr || qobject_cast<QMenu*>(menu->parentWidget()) != nullptr
            || qobject_cast<QMenuBar*>(menu->parentWidget()) != nullptr)
            return;
        QAction* title = menu->menuAction();
        for (QObject* holder : title->associatedObjects()) {
            // A bar's menu or a submenu lies where it is.
            if (qobject_cast<QMenu*>(holder) != nullptr || qobject_cast<QMenuBar*>(holder) != nullptr)
                return;
        }
        QWidget* window = menu->parentWidget()->window();
        const QString name = QStringLiteral("gwPopUpMenus");
        auto* bar = window->findChild<QMenuBar*>(name, Qt::FindDirectChildrenOnly);
        if (bar == nullptr) {
            bar = new QMenuBar(window);
            bar->setObjectName(name);
            bar->setNativeMenuBar(false);
            bar->setGeometry(0, 0, 0, 0);
            bar->setFocusPolicy(Qt::NoFocus);
            bar->hide();
        }
        bar->addAction(title);
    }

    QPointer<QWidget> m_kept;
};

// The pages a window shows one at a time (the preferences', the mood
// editor's): Qt reads their holder as a layered pane, which has no name, and
// a screen reader says a layered pane wherever the focus comes into it ("layered
// pane" as Tab enters a page, as the window opens, after each pop-up menu). It
// is read as the plain holder it is, which a reader passes over; the page
// shown and its groups say where the focus is.
class PagesElement final : public QAccessibleWidget {
public:
    explicit PagesElement(QStackedWidget* pages)
        : QAccessibleWidget(pages, QAccessible::Client)
    {
    }
};

QAccessibleInterface* windowInterface(const QString& className, QWidget* widget)
{
    if (qobject_cast<QMainWindow*>(widget) != nullptr && !widget->isWindow())
        return new QAccessibleWidget(widget, QAccessible::Client);
    // Reached for QWidget itself only when no class of the widget's above it
    // has an element of its own (a QDialog, a message box, a menu).
    if (className != QLatin1String("QWidget") || !widget->isWindow())
        return nullptr;
    switch (widget->windowType()) {
    case Qt::Dialog:
    case Qt::Sheet:
    case Qt::Drawer:
        return new WindowElement(widget, QAccessible::Dialog);
    case Qt::Window:
    case Qt::Tool:
        return new WindowElement(widget, QAccessible::Window);
    default:
        return nullptr; // pop-ups, tooltips and the like: Qt's own
    }
}

QAccessibleInterface* factory(const QString& className, QObject* object)
{
    auto* widget = qobject_cast<QWidget*>(object);
    if (widget == nullptr)
        return nullptr;
    if (QAccessibleInterface* window = windowInterface(className, widget))
        return window;
    if (auto* drawn = dynamic_cast<AccessibleWidgetInfo*>(widget))
        return new WidgetAccessibleInterface(widget, drawn);
    if (QAccessibleInterface* list = itemViewInterface(widget))
        return list;
    if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
        // A tool button with a menu of its own keeps Qt's interface, which
        // shows the menu; a toolbar's overflow button has one at times.
        if (menuOf(button) != nullptr && !isOverflowButton(button))
            return nullptr;
        return new AccessibleButton(button);
    }
    if (auto* label = qobject_cast<QLabel*>(widget))
        return new AccessibleLabel(label);
    if (auto* box = qobject_cast<QComboBox*>(widget); box != nullptr && !box->isEditable())
        return new AccessiblePopUpList(box);
    if (auto* edit = qobject_cast<QLineEdit*>(widget);
        edit != nullptr && dynamic_cast<AccessiblePromptField*>(edit->parentWidget()) != nullptr)
        return new AccessiblePromptLineEdit(edit);
    if (auto* toolbar = qobject_cast<QToolBar*>(widget); toolbar != nullptr && holdsPages(toolbar))
        return new AccessiblePageTabList(toolbar);
    if (auto* pages = qobject_cast<QStackedWidget*>(widget))
        return new PagesElement(pages);
    return nullptr;
}

} // namespace

void ReadOnlyText::selection(int /*selectionIndex*/, int* startOffset, int* endOffset) const
{
    *startOffset = 0;
    *endOffset = 0;
}

QString ReadOnlyText::text(int startOffset, int endOffset) const
{
    const QString whole = wholeText();
    startOffset = std::clamp(startOffset, 0, int(whole.size()));
    endOffset = std::clamp(endOffset, startOffset, int(whole.size()));
    return whole.mid(startOffset, endOffset - startOffset);
}

int ReadOnlyText::characterCount() const
{
    return int(wholeText().size());
}

QString ReadOnlyText::attributes(int /*offset*/, int* startOffset, int* endOffset) const
{
    *startOffset = 0;
    *endOffset = characterCount();
    return {};
}

QString asDrawn(const QString& caption)
{
    QString shown;
    shown.reserve(caption.size());
    for (qsizetype i = 0; i < caption.size(); ++i) {
        if (caption.at(i) == QLatin1Char('&')) {
            if (i + 1 < caption.size() && caption.at(i + 1) == QLatin1Char('&'))
                shown += caption.at(++i);
            continue;
        }
        shown += caption.at(i);
    }
    return shown;
}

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
    const QString name = asRead(given) == asRead(help) ? QString() : given.trimmed();
    const QString caption = hasWords(shown) ? shown.trimmed() : QString();
    if (caption.isEmpty())
        return name;
    if (name.isEmpty())
        return caption;
    // The same words, said once (a caption broken to fit is read on one
    // line; where only the punctuation differs, the window's name has it).
    if (asRead(name).compare(asRead(caption), Qt::CaseInsensitive) == 0)
        return asRead(caption);
    if (wordsOf(name) == wordsOf(caption))
        return name;
    if (shortenedFrom(caption, name))
        return name;
    if (!shownIsChoice) {
        if (holds(caption, name) || holdsWords(caption, name))
            return caption;
        if (holds(name, caption) || holdsWords(name, caption))
            return name;
    }
    return name + QStringLiteral(": ") + caption;
}

Relations withoutLabelsSaid(Relations relations, const QString& name, const QObject* element)
{
    relations.removeIf([&name, element](const QPair<QAccessibleInterface*, QAccessible::Relation>& r) {
        if (!(r.second & QAccessible::Label) || r.first == nullptr || !r.first->isValid())
            return false;
        if (holdsWords(name, r.first->text(QAccessible::Name)))
            return true;
        for (const QObject* above = element != nullptr ? element->parent() : nullptr; above != nullptr;
             above = above->parent()) {
            if (above == r.first->object())
                return true;
        }
        return false;
    });
    return relations;
}

QString withShownValue(const QString& name, const QString& shownValue)
{
    const QString value = asRead(shownValue);
    if (!hasWords(value) || holdsWords(name, value))
        return name;
    if (name.isEmpty())
        return value;
    return name + QStringLiteral(": ") + value;
}

void holdValue(double value, double& minimum, double& maximum)
{
    minimum = std::min(minimum, value);
    maximum = std::max(maximum, value);
}

QString editCellAction()
{
    return QStringLiteral("Edit");
}

void click(QWidget* target, const QPoint& at, Qt::KeyboardModifiers keys)
{
    const QPointer<QWidget> held(target);
    const QPointF local(at);
    const QPointF global(target->mapToGlobal(at));
    QMouseEvent press(QEvent::MouseButtonPress, local, global, Qt::LeftButton, Qt::LeftButton, keys);
    QCoreApplication::sendEvent(target, &press);
    // The press may have closed the target's window.
    if (held.isNull())
        return;
    QMouseEvent release(QEvent::MouseButtonRelease, local, global, Qt::LeftButton, Qt::NoButton, keys);
    QCoreApplication::sendEvent(target, &release);
}

QAccessible::Role buttonRole(const QAccessible::State& state)
{
    return state.checkable ? QAccessible::CheckBox : QAccessible::Button;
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

void announcePartFocus(QWidget* widget, int part)
{
    if (!QAccessible::isActive())
        return;
    // Told once the event loop is back: Qt tells the focus coming to the
    // widget itself after the widget's own focus handling, and a part told
    // first would be taken back by that news of the whole control (a screen
    // reader then says "panel" and nothing of the part). Told later, it is
    // the last the reader hears, and Orca passes over the whole control's
    // news, left behind by a newer one.
    QPointer<QWidget> target(widget);
    QTimer::singleShot(0, widget, [target, part] {
        auto* drawn = dynamic_cast<AccessibleWidgetInfo*>(target.data());
        if (target.isNull() || !target->hasFocus() || drawn == nullptr
            || drawn->accessibleFocusedPart() != part)
            return;
        QAccessibleEvent focus(target.data(), QAccessible::Focus);
        focus.setChild(part);
        QAccessible::updateAccessibility(&focus);
    });
}

void announcePartOnOff(QWidget* widget, int part)
{
    if (!QAccessible::isActive())
        return;
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(widget);
    QAccessibleInterface* element = iface != nullptr ? iface->child(part) : nullptr;
    if (element == nullptr)
        return;
    QAccessible::State changed;
    changed.disabled = true;
    QAccessibleStateChangeEvent event(element, changed);
    QAccessible::updateAccessibility(&event);
}

void promptField(QLineEdit* field)
{
    new PromptFocus(field);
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
    ToldActivations::install();
    if (QCoreApplication* app = QCoreApplication::instance()) {
        app->installEventFilter(new FocusBackFromPopUp(app));
    }
    tellCurrentCellsOnFocus();
    watchFocusArrivals();
}

} // namespace ControlAccessibility
