#include "controls/widgets/told_activations.h"

#include "services/desktop/first_look.h"
#include "services/desktop/keyboard_requests.h"

#include <QAccessible>
#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QFocusEvent>
#include <QPointer>
#include <QWidget>
#include <QWindow>

#include <cstdint>
#include <utility>

// The rule: a screen reader hears which of the program's frames has the
// keyboard from here alone.
// - Held: while the program's choice of window stands (the window it asked
//   the keyboard for, the one it has just shown, the one the keyboard goes
//   to as the window that had it closes) and the reader is in a frame still
//   shown, every move of the keyboard among the program's windows but the
//   chosen window's taking it: the window manager's detours, however slow.
// - A hold ends, and the choice with it, at the person's next key or click
//   that reaches the program, and as the program loses the keyboard to
//   another program.
// - Told, once: what differs between the frame the reader was last told and
//   the one with the keyboard now (the one left, then the one reached), as
//   each move comes where nothing is held, else as the hold ends (with the
//   focus in the frame reached) or the chosen window takes the keyboard. A
//   round trip back to the told frame tells nothing.
//
// Qt's AT-SPI bridge tells a window's activation from an application event
// filter that takes only the window system's own (spontaneous) events, and
// it puts that filter first again whenever a screen reader's client starts
// or stops listening. So this sees each event before any filter (FirstLook),
// hands every frame's activation to the frame as a copy the bridge passes
// over (the frame still draws itself active or not at once), and tells the
// news itself as a change of the frame's active state, which the bridge
// sends as the window's activation, read from the element as it is then. A
// frame's element reads active as told: a screen reader follows no focus in
// a frame it was not told has the keyboard (Orca passes over a focus in a
// window that does not read active), so a detour's focus is not heard
// either.
//
// Qt also tells a frame's activation from its element each time the window
// gains or loses the keyboard, reading the element before the change (the
// window that loses the keyboard activated, the one that gains it
// deactivated; and as a pop-up takes the keyboard and gives it back, its
// window activated again: "Bells at Evening checked. Mini Control Window
// frame."). That news is never told.
namespace ToldActivations {

namespace {

bool isPersonsInput(QEvent::Type type)
{
    // A key the menus' shortcuts take comes as ShortcutOverride alone.
    return type == QEvent::KeyPress || type == QEvent::ShortcutOverride || type == QEvent::MouseButtonPress
        || type == QEvent::MouseButtonDblClick;
}

// A window shown to be worked in, which the window manager gives the
// keyboard (not a pop-up, a tip or a window shown behind).
bool takesTheKeyboard(const QWidget* window)
{
    const Qt::WindowType kind = window->windowType();
    return kind != Qt::Popup && kind != Qt::ToolTip && kind != Qt::SplashScreen
        && !window->testAttribute(Qt::WA_ShowWithoutActivating)
        && !window->testAttribute(Qt::WA_X11DoNotAcceptFocus);
}

// A window a screen reader says as it is activated (Qt's bridge tells the
// activation of a frame alone).
bool isFrame(QWidget* widget)
{
    if (!widget->isWindow())
        return false;
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(widget);
    return iface != nullptr && iface->isValid() && iface->role() == QAccessible::Window;
}

QWidget* frameOf(const QWindow* window)
{
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w->windowHandle() == window)
            return isFrame(w) ? w : nullptr;
    }
    return nullptr;
}

QWidget* frameWithTheKeyboard()
{
    QWidget* active = QApplication::activeWindow();
    return active != nullptr && isFrame(active) ? active : nullptr;
}

// The frame's activation as its element reads now.
void tellActivationOf(QWidget* frame)
{
    QAccessible::State changed;
    changed.active = true;
    QAccessibleStateChangeEvent event(frame, changed);
    QAccessible::updateAccessibility(&event);
}

// The focus in the frame, as Qt tells it after a window's activation: a
// reader takes an activation told for the window itself.
void tellFocusIn(const QWidget* frame)
{
    QWidget* focus = QApplication::focusWidget();
    if (focus == nullptr || focus->window() != frame)
        return;
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(focus);
    if (iface == nullptr || !iface->isValid())
        return;
    QAccessibleEvent event(focus, QAccessible::Focus);
    if (QAccessibleInterface* child = iface->focusChild(); child != nullptr && child != iface) {
        const int index = iface->indexOfChild(child);
        if (index >= 0)
            event.setChild(index);
    }
    QAccessible::updateAccessibility(&event);
}

class Activations {
public:
    bool look(QObject* receiver, QEvent* event)
    {
        const QEvent::Type type = event->type();
        if (type == QEvent::Show || type == QEvent::Hide) {
            if (receiver->isWidgetType() && static_cast<QWidget*>(receiver)->isWindow())
                windowShownOrHidden(static_cast<QWidget*>(receiver), type == QEvent::Show);
            return false;
        }
        if (isPersonsInput(type)) {
            noteRequests();
            if (choiceStands()) {
                m_chosen = nullptr;
                m_afterClose = false;
                tell(true);
            }
            return false;
        }
        // Only then: asked first, QAccessible::isActive() sets up Qt's
        // bridge, whose start sends events of its own through here.
        if ((type == QEvent::FocusIn || type == QEvent::FocusOut) && receiver->isWindowType()) {
            if (!QAccessible::isActive() || frameOf(static_cast<QWindow*>(receiver)) == nullptr)
                return false;
            // Tab into the window gives its first or last control the focus
            // as Qt handles it.
            const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
            return !(type == QEvent::FocusIn
                && (reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason));
        }
        if ((type == QEvent::WindowActivate || type == QEvent::WindowDeactivate) && event->spontaneous()
            && receiver->isWidgetType() && static_cast<QWidget*>(receiver)->isWindow()) {
            auto* window = static_cast<QWidget*>(receiver);
            if (!isFrame(window))
                return false;
            m_watching = true;
            if (!QAccessible::isActive()) {
                m_told = frameWithTheKeyboard();
                return false;
            }
            activation(window, type);
            return true;
        }
        return false;
    }

    bool toldActive(const QWidget* frame) const
    {
        return m_watching ? frame == m_told : frame->isActiveWindow();
    }

private:
    bool choiceStands() const { return !m_chosen.isNull() || m_afterClose; }

    // Held only where the reader is in a frame still shown: at the start, or
    // once the frame it was in has gone, each change is told at once.
    bool holding() const { return choiceStands() && !m_told.isNull() && m_told->isVisible(); }

    void windowShownOrHidden(QWidget* window, bool shown)
    {
        noteRequests();
        if (shown) {
            if (takesTheKeyboard(window)) {
                m_chosen = window;
                m_afterClose = false;
            }
            return;
        }
        // The keyboard goes on from the window that was to have it, or that
        // had it where no other one was chosen, to the one Qt or the window
        // manager gives it next: the program's doing.
        const bool chosenGone = m_chosen.isNull() || !m_chosen->isVisible();
        if (window == m_chosen || (window == m_told && chosenGone)) {
            m_chosen = nullptr;
            m_afterClose = true;
            tell(true);
        }
    }

    void activation(QWidget* window, QEvent::Type type)
    {
        noteRequests();
        const bool in = type == QEvent::WindowActivate;
        if (in && m_afterClose) {
            m_afterClose = false;
            if (m_chosen.isNull())
                m_chosen = window;
        }
        // Qt activates the new window first, then deactivates the old one;
        // none is active once the keyboard has gone to another program.
        QWidget* active = QApplication::activeWindow();
        if (!in && active == nullptr && holding()) {
            m_chosen = nullptr;
            m_afterClose = false;
        }
        QEvent copy(type);
        QCoreApplication::sendEvent(window, &copy);
        if (!holding() || (!m_chosen.isNull() && active == m_chosen))
            tell(false);
    }

    // The program's requests made since the last look: the latest is the
    // window it means to have the keyboard.
    void noteRequests()
    {
        const KeyboardRequests::Request request = KeyboardRequests::last();
        if (request.serial == m_requestsSeen)
            return;
        m_requestsSeen = request.serial;
        m_chosen = request.window;
        m_afterClose = false;
    }

    // What differs between the frame the reader was told and the one with
    // the keyboard now, the element of each reading as told; and, told
    // outside Qt's own activation (which tells the focus next), the focus.
    void tell(bool withFocus)
    {
        QWidget* now = frameWithTheKeyboard();
        if (!QAccessible::isActive() || now == m_told) {
            m_told = now;
            return;
        }
        const QPointer<QWidget> was = std::exchange(m_told, now);
        if (!was.isNull())
            tellActivationOf(was.data());
        if (now != nullptr) {
            tellActivationOf(now);
            if (withFocus)
                tellFocusIn(now);
        }
    }

    // Whether the program's application hands the events here.
    bool m_watching = false;
    QPointer<QWidget> m_told;
    // The window the program means to have the keyboard, while that stands;
    // and whether the window that had it has just closed, the next one to
    // have it being the program's doing.
    QPointer<QWidget> m_chosen;
    bool m_afterClose = false;
    std::uint64_t m_requestsSeen = 0;
};

Activations& activations()
{
    static Activations told;
    return told;
}

bool look(QObject* receiver, QEvent* event)
{
    return activations().look(receiver, event);
}

} // namespace

void install()
{
    FirstLook::setWatch(look);
}

bool toldActive(const QWidget* frame)
{
    return activations().toldActive(frame);
}

} // namespace ToldActivations
