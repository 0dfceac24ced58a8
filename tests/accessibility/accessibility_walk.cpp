/*
 * Performs a widget's action either with mouse events or through its accessibility interface, and
 * writes the visible windows out as text so the two outcomes can be compared line by line.
 * actionable() lists what can be acted on, pathOf() and find() carry an element from one widget
 * tree to a like one, byMouse() or byAccessibility() acts, settle() lets the results arrive, and
 * shownWindows() and difference() compare them. ScreenReader records the accessibility events sent
 * meanwhile, partly as they are sent and partly from a zero timer, so the event loop must run
 * before its records are read. Those records are shared by the whole file, so one ScreenReader may
 * exist at a time. ModalCloser dismisses modal windows and pop-ups that would otherwise hold up
 * the run.
 */
#include "accessibility_walk.h"

#include "controls/sliders/rotary_knob.h"
#include "controls/sliders/super_slider.h"
#include "controls/widgets/add_remove_buttons.h"
#include "services/appearance.h"
#include "undo/controls/search_field.h"
#include "undo/widgets/undo_window.h"
#include "undo/undo_stack.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDialog>
#include <QMenu>
#include <QMetaEnum>
#include <QPointer>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QWheelEvent>
#include <QWidget>
#include <QtGui/private/qguiapplication_p.h>
#include <qpa/qplatformaccessibility.h>
#include <qpa/qplatformintegration.h>

#include <algorithm>
#include <utility>
#include <vector>

namespace AccessibilityWalk {

namespace {

// Gives one part of a path: the object name or, without one, the class name and its position among
// the unnamed siblings of that class. The second unnamed QLabel of a parent gives "QLabel#1",
// however many named labels stand before it. An object without a parent gives #0. Siblings that
// share an object name share a step.
QString step(const QObject* object)
{
    if (!object->objectName().isEmpty())
        return object->objectName();
    const QObject* parent = object->parent();
    int count = 0;
    if (parent != nullptr) {
        for (const QObject* sibling : parent->children()) {
            if (sibling == object)
                break;
            if (sibling->objectName().isEmpty()
                && qstrcmp(sibling->metaObject()->className(), object->metaObject()->className()) == 0)
                ++count;
        }
    }
    return QString::fromLatin1(object->metaObject()->className()) + QLatin1Char('#') + QString::number(count);
}

// The flags are written in a fixed order, so equal states give equal text. Focus is not among
// them: two windows that differ just in where the focus is read the same here.
QString states(QAccessible::State s)
{
    QStringList names;
    if (s.disabled)
        names << QStringLiteral("disabled");
    if (s.invisible)
        names << QStringLiteral("invisible");
    if (s.checkable)
        names << QStringLiteral("checkable");
    if (s.checked)
        names << QStringLiteral("checked");
    if (s.pressed)
        names << QStringLiteral("pressed");
    if (s.selected)
        names << QStringLiteral("selected");
    if (s.expanded)
        names << QStringLiteral("expanded");
    if (s.defaultButton)
        names << QStringLiteral("default");
    return names.join(QLatin1Char(','));
}

// Writes the element and then its children, depth first, one line an element, indented two spaces
// a level. A ticked box named Snap at depth 1 starts with two spaces and CheckBox "Snap", and ends
// with [checkable,checked]. Invisible elements are written too, marked as such, unlike in
// addActionable().
void addTree(QAccessibleInterface* iface, int depth, QStringList& lines)
{
    if (iface == nullptr || !iface->isValid())
        return;
    static const QMetaEnum roles = QMetaEnum::fromType<QAccessible::Role>();
    QString line = QString(depth * 2, QLatin1Char(' ')) + QString::fromLatin1(roles.valueToKey(iface->role()))
        + QStringLiteral(" \"") + iface->text(QAccessible::Name) + QLatin1Char('"');
    if (const QString value = iface->text(QAccessible::Value); !value.isEmpty())
        line += QStringLiteral(" = \"") + value + QLatin1Char('"');
    if (const QString description = iface->text(QAccessible::Description); !description.isEmpty())
        line += QStringLiteral(" (") + description + QLatin1Char(')');
    if (QAccessibleValueInterface* value = iface->valueInterface())
        line += QStringLiteral(" value ") + value->currentValue().toString();
    if (const QString s = states(iface->state()); !s.isEmpty())
        line += QStringLiteral(" [") + s + QLatin1Char(']');
    lines << line;
    const int count = iface->childCount();
    for (int i = 0; i < count; ++i)
        addTree(iface->child(i), depth + 1, lines);
}

// A user's action of the element, when it has one: its first.
QString userAction(QAccessibleInterface* iface)
{
    QAccessibleActionInterface* actions = iface->actionInterface();
    if (actions == nullptr)
        return {};
    const QStringList names = actions->actionNames();
    // Focusing is passed over because it merely moves the focus. An element that offers nothing
    // else gives an empty string, which addActionable() takes as nothing to do.
    for (const QString& name : names) {
        if (name == QAccessibleActionInterface::setFocusAction())
            continue;
        return name;
    }
    return {};
}

// Collects in the same parent-first order as addTree(). An invisible widget ends its whole branch,
// while a disabled one is just left out itself and its children are still visited.
void addActionable(QAccessibleInterface* iface, std::vector<Actionable>& out)
{
    if (iface == nullptr || !iface->isValid())
        return;
    auto* widget = qobject_cast<QWidget*>(iface->object());
    if (widget == nullptr)
        return; // a list's cells and a menu bar's items are not walked
    if (!widget->isVisible())
        return;
    const QString action = userAction(iface);
    if (!action.isEmpty() && widget->isEnabled())
        out.push_back({ widget, action });
    const int count = iface->childCount();
    for (int i = 0; i < count; ++i)
        addActionable(iface->child(i), out);
}

// Where a click does what the action does.
QPoint clickPoint(const Actionable& element)
{
    QWidget* w = element.widget;
    // Qt takes a click on these just over the indicator and its label, so the centre of a wide,
    // short-labelled box would miss. Eight pixels from the left edge lands on the indicator in a
    // left-to-right layout.
    if (qobject_cast<QCheckBox*>(w) != nullptr || qobject_cast<QRadioButton*>(w) != nullptr)
        return { 8, w->height() / 2 };
    // One widget carries both actions, so the action's name picks the place: x = 34 for "Remove",
    // x = 11 for any other.
    if (qobject_cast<AddRemoveButtons*>(w) != nullptr)
        return { element.action == QLatin1String("Remove") ? 34 : 11, w->height() / 2 };
    if (qobject_cast<SearchFieldCanvas*>(w) != nullptr)
        return { 12, w->height() / 2 };
    return w->rect().center();
}

void wheel(QWidget* w, bool up)
{
    // The program's own controls turn the wheel's way round with the user's
    // setting; Qt's step up with the wheel turned away from the user.
    const bool own = qobject_cast<SuperSlider*>(w) != nullptr || qobject_cast<RotaryKnob*>(w) != nullptr;
    // 120 is Qt's angle delta for one notch of an ordinary wheel.
    int delta = up ? 120 : -120;
    // Cancels the user's setting in advance. For a step up, a sign of 1 sends -120 and a sign of
    // -1 sends 120, so the same step is asked for whichever way the setting stands.
    if (own)
        delta = -delta * Appearance::mouseWheelSign;
    const QPoint at = w->rect().center();
    QWheelEvent event(QPointF(at), QPointF(w->mapToGlobal(at)), QPoint(), QPoint(0, delta), Qt::NoButton,
        Qt::NoModifier, Qt::NoScrollPhase, false);
    // sendEvent() delivers at once and does not take the event over, so the event can live on the
    // stack. postEvent() would need one on the heap.
    QApplication::sendEvent(w, &event);
}

} // namespace

// Joins the steps from below top down to the widget, such as "panel/QPushButton#1". The widget top
// itself gives an empty path. If top is not above the widget, the path runs from the outermost
// parent instead.
QString pathOf(const QWidget* widget, const QWidget* top)
{
    QStringList steps;
    for (const QObject* o = widget; o != nullptr && o != top; o = o->parent())
        steps.prepend(step(o));
    return steps.join(QLatin1Char('/'));
}

// Undoes pathOf() by matching step() against the children at each level. An empty path gives top
// itself. A part that matches nothing gives null, and so does a path that ends at an object that
// is not a widget.
QWidget* find(QWidget* top, const QString& path)
{
    QObject* at = top;
    for (const QString& part : path.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        QObject* next = nullptr;
        for (QObject* child : at->children()) {
            // The first match wins, so siblings with the same object name all lead to the earliest
            // of them. A slash inside an object name would be split into two parts and not be
            // matched.
            if (step(child) == part) {
                next = child;
                break;
            }
        }
        if (next == nullptr)
            return nullptr;
        at = next;
    }
    return qobject_cast<QWidget*>(at);
}

QString tree(QAccessibleInterface* iface)
{
    QStringList lines;
    addTree(iface, 0, lines);
    return lines.join(QLatin1Char('\n'));
}

QString shownWindows()
{
    QList<QWidget*> windows;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w->isVisible())
            windows << w;
    }
    // Qt promises no order for the top-level widgets, so they are sorted by title and then class
    // to make two runs comparable. Windows alike in both may still come in either order.
    std::sort(windows.begin(), windows.end(), [](const QWidget* a, const QWidget* b) {
        return std::pair(a->windowTitle(), QString::fromLatin1(a->metaObject()->className()))
            < std::pair(b->windowTitle(), QString::fromLatin1(b->metaObject()->className()));
    });
    QStringList lines;
    for (QWidget* w : windows) {
        lines << QStringLiteral("window %1 \"%2\"%3")
                     .arg(QString::fromLatin1(w->metaObject()->className()), w->windowTitle(),
                         w->isWindowModified() ? QStringLiteral(" modified") : QString());
        // The undo texts are written as well, so an action that leaves a different undo history
        // shows up even where the elements read alike.
        if (auto* undo = dynamic_cast<UndoWindow*>(w); undo != nullptr && undo->uMgr() != nullptr)
            lines << QStringLiteral("undo \"%1\" redo \"%2\"")
                         .arg(undo->uMgr()->undoMenuText(), undo->uMgr()->redoMenuText());
        lines << tree(QAccessible::queryAccessibleInterface(w));
    }
    return lines.join(QLatin1Char('\n'));
}

// The list is a snapshot: widgets created or shown by a later action are not in it until this is
// called again.
std::vector<Actionable> actionable(QWidget* top)
{
    std::vector<Actionable> out;
    addActionable(QAccessible::queryAccessibleInterface(top), out);
    return out;
}

// Increase and decrease become one notch of the wheel over the widget's centre. Any other action
// becomes a left click at the place clickPoint() picks for it.
void byMouse(const Actionable& element)
{
    if (element.action == QAccessibleActionInterface::increaseAction())
        wheel(element.widget, true);
    else if (element.action == QAccessibleActionInterface::decreaseAction())
        wheel(element.widget, false);
    else
        QTest::mouseClick(element.widget, Qt::LeftButton, {}, clickPoint(element));
}

// Asks for the action by the name that userAction() found. Without an action interface nothing
// happens and nothing is reported, so the caller sees it just as a missing effect.
void byAccessibility(const Actionable& element)
{
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(element.widget);
    if (iface != nullptr && iface->actionInterface() != nullptr)
        iface->actionInterface()->doAction(element.action);
}

void settle()
{
    // Handling one event can post others or start zero timers, such as the late reads of
    // readEvent() and the closing in ModalCloser, so one pass may not be enough. The fixed count
    // also ends the loop when something keeps posting events.
    for (int round = 0; round < 4; ++round) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    }
}

QString roleName(QAccessibleInterface* iface)
{
    return QString::fromLatin1(QMetaEnum::fromType<QAccessible::Role>().valueToKey(iface->role()));
}

// Compares the objects behind the elements, not the interface pointers. Elements without an object
// are passed over, and the search starts at the parent, so an element is not its own ancestor.
bool isAncestor(QAccessibleInterface* maybe, QAccessibleInterface* of)
{
    for (QAccessibleInterface* at = of->parent(); at != nullptr; at = at->parent()) {
        if (at->object() != nullptr && at->object() == maybe->object())
            return true;
    }
    return false;
}

// Qt gives a titled group box as a label of the widgets directly inside it. Leaving out ancestors
// keeps the labels that stand beside the element.
QList<QAccessibleInterface*> labelsOf(QAccessibleInterface* iface)
{
    QList<QAccessibleInterface*> labels;
    for (const auto& [label, relation] : iface->relations(QAccessible::Label)) {
        if (label != nullptr && label->isValid() && !isAncestor(label, iface))
            labels << label;
    }
    return labels;
}

// Labels replace the element's own name instead of adding to it, and several are joined with
// spaces. A label with an empty name still counts, so the result can be empty though the element
// has a name.
QString labelOrName(QAccessibleInterface* iface)
{
    QStringList labels;
    for (QAccessibleInterface* label : labelsOf(iface))
        labels << label->text(QAccessible::Name);
    return labels.isEmpty() ? iface->text(QAccessible::Name) : labels.join(QLatin1Char(' '));
}

// Takes the first column whose description contains the heading, so "Name" also finds "File Name"
// if that comes first. Gives -1 when no column matches.
int columnHeaded(QAccessibleTableInterface* table, const char* heading)
{
    for (int c = 0; c < table->columnCount(); ++c) {
        if (table->columnDescription(c).contains(QString::fromUtf8(heading)))
            return c;
    }
    return -1;
}

bool clickToolbarButtonOf(QAction* item)
{
    for (QObject* shown : item->associatedObjects()) {
        auto* button = qobject_cast<QWidget*>(shown);
        // An action's associated objects include the tool bar and any menu holding it, besides the
        // button. A closed menu fails the visibility test, and the tool bar is ruled out because
        // its centre need not be over this button.
        if (button != nullptr && button->isVisible() && qobject_cast<QToolBar*>(button) == nullptr) {
            QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
            settle();
            return true;
        }
    }
    return false;
}

// Sits on the application and so sees windows shown from anywhere, even from inside a nested
// exec(). It logs a modal window or pop-up and has it closed from the event loop, but lets the
// Show event through untouched.
class ModalCloser::Filter : public QObject {
public:
    Filter(QStringList& log, std::vector<QWidget*> keep)
        : m_log(log)
        , m_keep(std::move(keep))
    {
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::Show || !watched->isWidgetType())
            return false;
        auto* w = static_cast<QWidget*>(watched);
        // Child widgets get Show events too, so anything that is not a window is passed over, as
        // are the windows the caller asked to keep.
        if (!w->isWindow() || std::find(m_keep.begin(), m_keep.end(), w) != m_keep.end())
            return false;
        const bool popup = w->windowType() == Qt::Popup || qobject_cast<QMenu*>(w) != nullptr;
        if (!popup && !w->isModal())
            return false;
        m_log << QStringLiteral("shown %1 \"%2\"")
                     .arg(QString::fromLatin1(w->metaObject()->className()), w->windowTitle());
        QPointer<QWidget> shown(w);
        // Closing waits for the event loop because exec() shows the dialog before it enters its
        // own loop. A reject() during the Show event would come too early to end that loop. The
        // window is the timer's context, so the timer goes with it if the window is deleted first.
        QTimer::singleShot(0, w, [shown] {
            if (shown.isNull())
                return;
            if (auto* dialog = qobject_cast<QDialog*>(shown.data()))
                dialog->reject();
            else if (auto* combo = qobject_cast<QComboBox*>(shown->parentWidget()))
                combo->hidePopup(); // as Escape closes a pop-up list
            else
                shown->close();
        });
        return false;
    }

private:
    // A reference to the caller's list, which must outlive the ModalCloser.
    QStringList& m_log;
    std::vector<QWidget*> m_keep;
};

ModalCloser::ModalCloser(QStringList& log, std::vector<QWidget*> keep)
    : m_filter(new Filter(log, std::move(keep)))
{
    qApp->installEventFilter(m_filter);
}

// A closing already scheduled still runs after this, as the timer belongs to the shown window and
// its lambda holds nothing of the filter.
ModalCloser::~ModalCloser()
{
    qApp->removeEventFilter(m_filter);
    delete m_filter;
}

namespace {

// Qt's message handler and accessibility update handler are plain functions with no place for an
// object of the caller's, so what they record is kept here and not in ScreenReader.
QStringList g_warnings;
QStringList g_namesChanged;
// The object pointers in these lists serve as keys to compare with a widget. They are not
// followed, so an entry may outlast its object.
std::vector<std::pair<const QObject*, bool>> g_checksTold;
std::vector<std::pair<const QObject*, bool>> g_cellChecksTold;
QStringList g_notificationsSaid;
std::vector<std::pair<const QObject*, bool>> g_activationsTold;
std::vector<std::pair<const QObject*, QAccessible::Event>> g_told;
std::vector<std::pair<const QObject*, QString>> g_valuesTold;
QStringList g_focusTold;
QStringList g_windowsSaidWithFocus;
// The elements above the focus told last, as AT-SPI reads them.
std::vector<QAccessible::Id> g_aboveFocus;
std::vector<std::pair<const QObject*, QString>> g_descriptionsSaid;
// The element the focus was told at last, as AT-SPI names it: its object
// and child (-1: the object's own element).
std::pair<const QObject*, int> g_focusAt { nullptr, -1 };
QtMessageHandler g_previousHandler = nullptr;

// Keeps a copy of the messages that mention QAccessible and passes every message on, so the usual
// output stays complete.
void keepAccessibilityWarnings(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (message.contains(QLatin1String("QAccessible")))
        g_warnings << message;
    if (g_previousHandler != nullptr)
        g_previousHandler(type, context, message);
}

// Qt's accessibility turned on or off as a screen reader's bridge turns it:
// by the platform's accessibility, which QAccessible::isActive() asks and
// the offscreen platform keeps off (QAccessible::setActive only tells
// observers). Without it Qt sends no accessibility event at all.
void platformAccessibility(bool on)
{
    QPlatformIntegration* platform = QGuiApplicationPrivate::platformIntegration();
    QPlatformAccessibility* accessibility = platform != nullptr ? platform->accessibility() : nullptr;
    if (accessibility != nullptr)
        accessibility->setActive(on);
}

// Each event read as AT-SPI reads it: Qt's bridge reads the element's role
// as the event is sent, and the state of a state change; the screen reader
// asks the element's name, value and state once the program is back in its
// event loop.
void readEvent(QAccessibleEvent* event)
{
    QAccessibleInterface* iface = event->accessibleInterface();
    if (iface == nullptr || !iface->isValid())
        return;
    const QAccessible::Role role = iface->role();
    // Recorded at once and for any type of event, so toldOf() gives the order of sending and needs
    // no event loop.
    g_told.emplace_back(event->object(), event->type());
    // Qt's AT-SPI bridge takes a value change only from an element with a
    // value, or a pop-up list; of any other it prints this and tells nothing.
    if (event->type() == QAccessible::ValueChanged && iface->valueInterface() == nullptr
        && role != QAccessible::ComboBox) {
        g_warnings << QStringLiteral("ValueChanged event and no ValueInterface or ComboBox: ")
                + iface->text(QAccessible::Name);
    }
    if (event->type() == QAccessible::StateChanged) {
        // changedStates() tells which flags changed, not what they changed to, so the new value
        // comes from the element itself.
        const QAccessible::State now = iface->state();
        // A child index below 0 means the object's own element. A change with a child index, such
        // as a cell of a list, goes to the separate list under the object that holds it.
        if (event->child() < 0 && static_cast<QAccessibleStateChangeEvent*>(event)->changedStates().checked)
            g_checksTold.emplace_back(event->object(), now.checked);
        else if (static_cast<QAccessibleStateChangeEvent*>(event)->changedStates().checked)
            g_cellChecksTold.emplace_back(event->object(), now.checked);
        // Qt's bridge tells a window's activation of a frame alone, as the
        // frame reads then.
        else if (static_cast<QAccessibleStateChangeEvent*>(event)->changedStates().active
            && role == QAccessible::Window)
            g_activationsTold.emplace_back(event->object(), now.active);
    }
    if (event->type() == QAccessible::Focus) {
        g_focusAt = { event->object(), event->child() };
        // Orca says the windows and groups on the way to a new focus that
        // do not hold the focus before it: here the windows.
        std::vector<QAccessible::Id> above;
        QStringList windows;
        for (QAccessibleInterface* at = iface->parent(); at != nullptr; at = at->parent()) {
            const QAccessible::Id id = QAccessible::uniqueId(at);
            above.push_back(id);
            if ((at->role() == QAccessible::Window || at->role() == QAccessible::Dialog)
                && std::find(g_aboveFocus.begin(), g_aboveFocus.end(), id) == g_aboveFocus.end())
                windows.prepend(at->text(QAccessible::Name));
            if (at->role() == QAccessible::Application)
                break;
        }
        // For the first focus there is no earlier path to compare with, and each window on the way
        // would count as new, so nothing is recorded then.
        if (!g_aboveFocus.empty())
            g_windowsSaidWithFocus << windows;
        g_aboveFocus = std::move(above);
    }
    // Orca says a notification as it is shown, without its role in a status
    // bar, by the name it reads once the program is back in its event loop;
    // one whose window (the nearest frame, dialog or alert above it) is a
    // dialog after the dialog's name and role, as its context.
    bool notificationShown = false;
    bool inStatusBar = false;
    QString context;
    if (event->type() == QAccessible::ObjectShow && role == QAccessible::Notification) {
        notificationShown = true;
        // The climb stops at the nearest window, so a status bar counts just when it lies inside
        // that window. A notification "Done" in a dialog "Export" becomes "Export dialog
        // notification Done", or "Export dialog Done" when it is in the dialog's status bar.
        for (QAccessibleInterface* at = iface->parent(); at != nullptr; at = at->parent()) {
            inStatusBar = inStatusBar || at->role() == QAccessible::StatusBar;
            if (at->role() == QAccessible::Dialog) {
                context = at->text(QAccessible::Name) + QStringLiteral(" dialog ");
                break;
            }
            if (at->role() == QAccessible::Window || at->role() == QAccessible::Border
                || at->role() == QAccessible::AlertMessage)
                break;
        }
    }
    // Qt's bridge sends the description it reads as it tells the change;
    // an empty one a reader does not say.
    if (event->type() == QAccessible::DescriptionChanged && g_focusAt == std::pair<const QObject*, int>(event->object(), event->child())) {
        if (const QString description = iface->text(QAccessible::Description); !description.isEmpty())
            g_descriptionsSaid.emplace_back(event->object(), description);
    }
    // The late read goes by id because the interface may be deleted before the timer fires.
    // Looking the id up again then gives null or an invalid element, and the read is dropped.
    const QAccessible::Id id = QAccessible::uniqueId(iface);
    const QAccessible::Event type = event->type();
    const QPointer<QObject> object(event->object());
    QTimer::singleShot(0, qApp, [id, type, object, notificationShown, inStatusBar, context] {
        QAccessibleInterface* read = QAccessible::accessibleInterface(id);
        if (read == nullptr || !read->isValid())
            return;
        const QString name = read->text(QAccessible::Name);
        if (notificationShown)
            g_notificationsSaid << context + (inStatusBar ? QString() : QStringLiteral("notification "))
                    + name;
        // The results are dropped on purpose: the calls run the element's code at the moment a
        // screen reader would ask, and a QAccessible message they cause is kept in g_warnings.
        read->text(QAccessible::Value);
        read->state();
        if (type == QAccessible::NameChanged)
            g_namesChanged << name;
        // The description is read here for a new focus, while a change of it during the focus is
        // recorded above as it is told. Both end in the same list.
        if (type == QAccessible::Focus) {
            if (const QString description = read->text(QAccessible::Description); !description.isEmpty())
                g_descriptionsSaid.emplace_back(object.data(), description);
            g_focusTold << QString::fromLatin1(
                               QMetaEnum::fromType<QAccessible::Role>().valueToKey(read->role()))
                    + QStringLiteral(": ") + name;
        }
        if (type == QAccessible::ValueChanged) {
            QString said;
            // Text comes before number, so a spin box, which has both interfaces, gives what it
            // displays, suffix included. An element with neither still adds an entry, an empty
            // one.
            if (QAccessibleTextInterface* text = read->textInterface())
                said = text->text(0, text->characterCount());
            else if (QAccessibleValueInterface* value = read->valueInterface())
                said = value->currentValue().toString();
            g_valuesTold.emplace_back(object.data(), said);
        }
    });
}

// Qt's bridge also tells a window's activation as the window system hands
// the window its activation or takes it: from an event filter on the
// application that takes the window system's own (spontaneous) events alone
// and that the bridge puts first again whenever a screen reader's client
// starts or stops listening (putFirst).
class WindowActivations final : public QObject {
public:
    using QObject::QObject;

protected:
    // Adds to the same list as the state changes in readEvent(), so one activation told both ways
    // appears twice. Returning false lets the event travel on to the window.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        const QEvent::Type type = event->type();
        if (!event->spontaneous() || (type != QEvent::WindowActivate && type != QEvent::WindowDeactivate)
            || !watched->isWidgetType() || !static_cast<QWidget*>(watched)->isWindow())
            return false;
        QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(watched);
        if (iface != nullptr && iface->isValid() && iface->role() == QAccessible::Window)
            g_activationsTold.emplace_back(watched, type == QEvent::WindowActivate);
        return false;
    }
};

WindowActivations* g_windowActivations = nullptr;

} // namespace

// The lists are emptied and the handlers put in place before accessibility is turned on, so no
// event sent from then on is missed or mixed with those of an earlier ScreenReader.
ScreenReader::ScreenReader()
{
    g_warnings.clear();
    g_namesChanged.clear();
    g_checksTold.clear();
    g_cellChecksTold.clear();
    g_notificationsSaid.clear();
    g_activationsTold.clear();
    g_told.clear();
    g_valuesTold.clear();
    g_focusTold.clear();
    g_windowsSaidWithFocus.clear();
    g_descriptionsSaid.clear();
    g_focusAt = { nullptr, -1 };
    g_aboveFocus.clear();
    g_previousHandler = qInstallMessageHandler(keepAccessibilityWarnings);
    QAccessible::installUpdateHandler(readEvent);
    platformAccessibility(true);
    g_windowActivations = new WindowActivations(qApp);
    qApp->installEventFilter(g_windowActivations);
}

ScreenReader::~ScreenReader()
{
    // Deleting the filter also takes it off the application, and the exchange leaves no dangling
    // pointer behind. Accessibility goes off before the handlers are removed, so they are still
    // there for whatever switching it off sends.
    delete std::exchange(g_windowActivations, nullptr);
    platformAccessibility(false);
    QAccessible::installUpdateHandler(nullptr);
    qInstallMessageHandler(g_previousHandler);
}

QStringList ScreenReader::warnings() const
{
    return g_warnings;
}

// Counts exact matches with the name as read after the event loop ran, not as it was when the
// event was sent. Two quick changes can therefore both count for the later name.
int ScreenReader::nameChangesTo(const QString& name) const
{
    return int(g_namesChanged.count(name));
}

// One entry for each change told, oldest first: ticking and then clearing a box gives true, false.
// A change told twice appears twice.
std::vector<bool> ScreenReader::checksToldFor(const QWidget* widget) const
{
    std::vector<bool> told;
    for (const auto& [object, checked] : g_checksTold) {
        if (object == widget)
            told.push_back(checked);
    }
    return told;
}

std::vector<bool> ScreenReader::activationsToldOf(const QWidget* window) const
{
    std::vector<bool> told;
    for (const auto& [object, active] : g_activationsTold) {
        if (object == window)
            told.push_back(active);
    }
    return told;
}

std::vector<QAccessible::Event> ScreenReader::toldOf(const QWidget* widget) const
{
    std::vector<QAccessible::Event> told;
    for (const auto& [object, type] : g_told) {
        if (object == widget)
            told.push_back(type);
    }
    return told;
}

// Filled by the late reads, so it stays empty until the event loop has run after the change.
QStringList ScreenReader::valuesToldFor(const QWidget* widget) const
{
    QStringList told;
    for (const auto& [object, said] : g_valuesTold) {
        if (object == widget)
            told << said;
    }
    return told;
}

QStringList ScreenReader::focusTold() const
{
    return g_focusTold;
}

QStringList ScreenReader::windowsSaidWithFocus() const
{
    return g_windowsSaidWithFocus;
}

QStringList ScreenReader::descriptionsSaidOf(const QWidget* widget) const
{
    QStringList said;
    for (const auto& [object, description] : g_descriptionsSaid) {
        if (object == widget)
            said << description;
    }
    return said;
}

// Entries are kept under the list widget without the cell's index, so changes in different rows
// come back as one sequence.
std::vector<bool> ScreenReader::cellChecksToldFor(const QWidget* list) const
{
    std::vector<bool> told;
    for (const auto& [object, checked] : g_cellChecksTold) {
        if (object == list)
            told.push_back(checked);
    }
    return told;
}

QStringList ScreenReader::notificationsSaid() const
{
    return g_notificationsSaid;
}

// Keeps the warnings, the name changes and the place of the focus, so the next focus is still
// compared with the one before. Reads still waiting in the event loop would land in the emptied
// lists, so settle() belongs before this.
void ScreenReader::forget()
{
    g_checksTold.clear();
    g_cellChecksTold.clear();
    g_notificationsSaid.clear();
    g_activationsTold.clear();
    g_told.clear();
    g_valuesTold.clear();
    g_focusTold.clear();
    g_windowsSaidWithFocus.clear();
    g_descriptionsSaid.clear();
}

void ScreenReader::putFirst()
{
    // Installing a filter that is already installed moves it to the front, as Qt runs the filter
    // installed last first.
    qApp->installEventFilter(g_windowActivations);
}

QString difference(const QString& expected, const QString& actual)
{
    const QStringList a = expected.split(QLatin1Char('\n'));
    const QStringList b = actual.split(QLatin1Char('\n'));
    QStringList out;
    const qsizetype n = std::max(a.size(), b.size());
    for (qsizetype i = 0; i < n && out.size() < 12; ++i) {
        // value() gives an empty string past the end, so the shorter text needs no check of its
        // own.
        const QString left = a.value(i);
        const QString right = b.value(i);
        // Both texts go into one arg() call, so a "%3" inside the first is not taken for the place
        // of the second.
        if (left != right)
            out << QStringLiteral("  line %1\n    click: %2\n    access: %3").arg(i).arg(left, right);
    }
    return out.join(QLatin1Char('\n'));
}

} // namespace AccessibilityWalk
