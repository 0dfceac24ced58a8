#include "services/desktop/window_stacking.h"

#include "services/desktop/compositing.h"
#include "services/desktop/keyboard_requests.h"
#include "services/desktop/require_window.h"
#include "services/desktop/screen_stacking.h"
#include "services/error_reporter.h"
#include "services/event_wait.h"
#include "services/exceptions.h"
#include "services/global_methods.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QTimer>
#include <QWidget>

#include <algorithm>

namespace GlobalMethods {
namespace {

const char* const kFrameProperty = "glimwaverFrame";
const char* const kFixedProperty = "glimwaverFixedSize";
const char* const kMinimumProperty = "glimwaverMinimumSize";
const char* const kMaximumProperty = "glimwaverMaximumSize";

constexpr int kResizableBit = 16;
constexpr int kUnifiedBit = 128;
constexpr int kNoShadowBit = 0x200000;

QList<QPointer<QWidget>> saveWindows;

// Set on a window once it carries the unsaved-changes mark.
const char* const kMarkedProperty = "glimwaverModifiedMark";
const QLatin1String kPlaceholder("[*]");

void keepPlaceholder(QWidget* window)
{
    const QString title = window->windowTitle();
    if (!title.contains(kPlaceholder))
        window->setWindowTitle(title + kPlaceholder);
}

// Puts the mark's placeholder back at the end of each new title of the
// windows it watches, as the title changes.
class PlaceholderKeeper final : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::WindowTitleChange && watched->isWidgetType())
            keepPlaceholder(static_cast<QWidget*>(watched));
        return false;
    }
};

} // namespace

QWidget* requireWindow(QWidget* window)
{
    if (window == nullptr)
        throw NilObjectException();
    return window;
}

// ---- Registry -------------------------------------------------------------------

WindowRegistry::WindowRegistry(QObject* parent)
    : QObject(parent)
{
    if (parent != nullptr)
        parent->installEventFilter(this);
    // A window manager raises a floating window that is clicked (or maps a
    // dialog under it) without the program being told.
    WatchScreenStacking([this] { keepDialogsOnTopLater(); });
}

WindowRegistry& WindowRegistry::instance()
{
    static QPointer<WindowRegistry> registry;
    if (registry.isNull())
        registry = new WindowRegistry(QCoreApplication::instance());
    return *registry;
}

bool WindowRegistry::isWindow(const QWidget* widget)
{
    if (widget == nullptr || !widget->isWindow())
        return false;
    const Qt::WindowType type = widget->windowType();
    return type != Qt::Popup && type != Qt::ToolTip && type != Qt::Desktop;
}

bool WindowRegistry::isDialog(const QWidget* window)
{
    if (!isWindow(window))
        return false;
    const int kind = frame(window);
    if (kind == SheetFrame || kind == MovableModalFrame)
        return true;
    const Qt::WindowType type = window->windowType();
    return kind != FloatingFrame && (type == Qt::Dialog || type == Qt::Sheet || type == Qt::Drawer);
}

void WindowRegistry::setFrame(QWidget* window, int frame)
{
    requireWindow(window)->setProperty(kFrameProperty, frame);
}

int WindowRegistry::frame(const QWidget* window)
{
    const QVariant fixed = window->property(kFrameProperty);
    if (fixed.isValid())
        return fixed.toInt();
    const Qt::WindowType type = window->windowType();
    if (type == Qt::Tool || type == Qt::SplashScreen)
        return FloatingFrame;
    if (window->windowModality() == Qt::WindowModal && window->parentWidget() != nullptr)
        return SheetFrame;
    if (window->windowModality() == Qt::ApplicationModal
        || (window->isModal() && qobject_cast<const QDialog*>(window) != nullptr))
        return MovableModalFrame;
    return DocumentFrame;
}

void WindowRegistry::purge()
{
    m_order.removeIf([](const QPointer<QWidget>& w) { return w.isNull() || !isWindow(w); });
}

QList<QWidget*> WindowRegistry::windows()
{
    purge();
    QList<QWidget*> list;
    for (const QPointer<QWidget>& w : std::as_const(m_order))
        list.append(w);
    for (QWidget* w : QApplication::topLevelWidgets())
        if (isWindow(w) && !list.contains(w))
            list.append(w);
    return list;
}

void WindowRegistry::moveToFront(QWidget* window)
{
    if (!isWindow(window))
        return;
    m_order.removeAll(window);
    m_order.prepend(window);
}

void WindowRegistry::moveBehind(QWidget* window, QWidget* behind)
{
    if (window == behind || !isWindow(window) || !isWindow(behind))
        return;
    const QList<QWidget*> all = windows();
    m_order.clear();
    for (QWidget* w : all) {
        if (w == window)
            continue;
        m_order.append(w);
        if (w == behind)
            m_order.append(window);
    }
}

bool WindowRegistry::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    if (type != QEvent::WindowActivate && type != QEvent::WindowDeactivate && type != QEvent::Show
        && type != QEvent::Hide && type != QEvent::WindowStateChange)
        return false;
    if (!watched->isWidgetType() || !isWindow(static_cast<QWidget*>(watched)))
        return false;
    auto* window = static_cast<QWidget*>(watched);
    switch (type) {
    case QEvent::WindowActivate:
        m_keyboard = window;
        break;
    case QEvent::WindowDeactivate:
        // Qt takes the keyboard from a window as it hides: that window still
        // counts as the one that had it.
        if (m_keyboard == window && !window->isHidden())
            m_keyboard = nullptr;
        keyboardInStepLater();
        return false;
    case QEvent::Hide:
        // The program's own closing or hiding, not a minimise (the window
        // manager's, which gives the keyboard on itself). The window system
        // has been asked to hide it: the keyboard is asked for after that.
        if (!event->spontaneous() && m_keyboard == window)
            keyboardBack();
        // The last floating window gone, the dialogs leave their layer.
        if (frame(window) == FloatingFrame)
            keepDialogsOnTopLater();
        return false;
    case QEvent::WindowStateChange:
        // A floating window minimised or restored.
        if (frame(window) == FloatingFrame)
            keepDialogsOnTopLater();
        return false;
    default:
        break;
    }
    const bool dialog = isDialog(window);
    // As it shows, before the window system maps it: a window manager reads
    // its owner and puts it in its layer as it maps it. (A window restored
    // from the Dock or a task bar shows again as it was.)
    if (type == QEvent::Show && !event->spontaneous())
        NameOwner(window, ownerOf(window));
    if (type == QEvent::Show && dialog)
        SetInTopLayer(window, floatingShown());
    moveToFront(window);
    if (dialog || frame(window) == FloatingFrame)
        keepDialogsOnTopLater();
    return false;
}

QWidget* WindowRegistry::ownerOf(QWidget* window)
{
    if (!isDialog(window))
        return nullptr;
    const auto shown
        = [window](QWidget* w) { return w != nullptr && w != window && w->isVisible() && !w->isMinimized(); };
    QWidget* parent = window->parentWidget() != nullptr ? window->parentWidget()->window() : nullptr;
    if (shown(parent))
        return parent;
    // A sheet answers for its own window alone.
    if (window->windowModality() == Qt::WindowModal)
        return nullptr;
    // Otherwise the program's window in front, which the window manager
    // then keeps under the dialog.
    for (QWidget* w : windows())
        if (shown(w) && frame(w) != FloatingFrame)
            return w;
    return nullptr;
}

void WindowRegistry::keepDialogsOnTopLater()
{
    if (m_keepPending)
        return;
    m_keepPending = true;
    QTimer::singleShot(0, this, [this] {
        m_keepPending = false;
        ErrorReporter::Guarded([this] { keepDialogsOnTop(); });
    });
}

bool WindowRegistry::floatingShown()
{
    const QList<QWidget*> all = windows();
    return std::any_of(all.begin(), all.end(), [](const QWidget* w) {
        return w->isVisible() && !w->isMinimized() && !isDialog(w) && frame(w) == FloatingFrame;
    });
}

void WindowRegistry::keepDialogsOnTop()
{
    QList<QWidget*> dialogs;
    QList<QWidget*> floating;
    for (QWidget* w : windows()) {
        if (!w->isVisible() || w->isMinimized())
            continue;
        if (isDialog(w))
            dialogs.append(w);
        else if (frame(w) == FloatingFrame)
            floating.append(w);
    }
    // Above the floating windows while one is shown; otherwise as any
    // program's dialog, not above other programs' windows.
    for (QWidget* dialog : std::as_const(dialogs))
        SetInTopLayer(dialog, !floating.isEmpty());
    if (dialogs.isEmpty() || floating.isEmpty()) {
        m_askedAt.clear();
        return;
    }
    const std::vector<int> places = ScreenStackingPlaces(dialogs + floating);
    QWidget* lowest = nullptr;
    int lowestPlace = -1;
    for (qsizetype i = 0; i < dialogs.size(); ++i) {
        const int place = places[static_cast<size_t>(i)];
        if (place >= 0 && (lowest == nullptr || place < lowestPlace)) {
            lowest = dialogs.at(i);
            lowestPlace = place;
        }
    }
    // The order of the last request, unchanged since: the window manager
    // did not follow it (one that keeps the floating window above), and
    // asked again it would only send the same order back.
    const bool refused = places == m_askedAt;
    m_askedAt.clear();
    if (lowest == nullptr || refused)
        return;
    bool asked = false;
    for (qsizetype i = 0; i < floating.size(); ++i) {
        if (places[static_cast<size_t>(dialogs.size() + i)] > lowestPlace) {
            StackUnder(floating.at(i), lowest);
            asked = true;
        }
    }
    // Without a window manager the server has followed the request by now;
    // a window manager follows it later, and tells its new order.
    if (asked && ScreenStackingPlaces(dialogs + floating) == places)
        m_askedAt = places;
}

void WindowRegistry::keyboardBack()
{
    ErrorReporter::Guarded([this] {
        QWidget* next = nullptr;
        for (QWidget* w : windows()) {
            if (!w->isVisible() || w->isMinimized()
                || w->windowFlags().testFlag(Qt::WindowDoesNotAcceptFocus))
                continue;
            if (frame(w) != FloatingFrame) {
                next = w;
                break;
            }
            if (next == nullptr)
                next = w;
        }
        if (next != nullptr)
            GiveKeyboard(next);
    });
}

void WindowRegistry::keyboardInStepLater()
{
    if (m_inStepPending)
        return;
    m_inStepPending = true;
    // Once Qt has done with the window system's news of the moment.
    QTimer::singleShot(0, this, [this] {
        m_inStepPending = false;
        ErrorReporter::Guarded([this] { keyboardInStep(); });
    });
}

void WindowRegistry::keyboardInStep()
{
    if (QApplication::activeWindow() != nullptr)
        return;
    QList<QWidget*> shown;
    for (QWidget* w : windows())
        if (w->isVisible() && !w->isMinimized())
            shown.append(w);
    // Qt counts none of the program's windows active, yet the server has the
    // keyboard in one of them: Qt has lost track. So it goes when a window
    // the program activated closes before the window manager gave it the
    // keyboard (a busy one): Qt counts the closing window as the one that had
    // it, and a tenth of a second after it has gone, having heard of no
    // window taking the keyboard, counts none active. The keyboard never left
    // the window it was given back to, so no word of the server's follows to
    // put that right, and that window's shortcuts would go unanswered until
    // the person clicked into another window. Given the keyboard again where
    // it is, the window counts as active once more.
    if (QWidget* holder = KeyboardWindowOf(shown))
        GiveKeyboard(holder);
}

// ---- Thin wrappers ---------------------------------------------------------------

void SetWindowCollapsed(QWidget* window, bool collapse)
{
    requireWindow(window);
    if (collapse) {
        window->showMinimized();
    } else if (window->isMinimized()) {
        window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
        window->show();
    }
}

bool GetWindowCollapsed(QWidget* window)
{
    return requireWindow(window)->isMinimized();
}

void MoveWindowToFront(QWidget* window)
{
    requireWindow(window);
    window->raise();
    KeyboardRequests::askFor(window);
    WindowRegistry::instance().moveToFront(window);
}

void MoveWindowBackwards(QWidget* window, QWidget* behind)
{
    requireWindow(window);
    requireWindow(behind);
    WindowRegistry& registry = WindowRegistry::instance();
    registry.moveBehind(window, behind);
    // Qt can only send a window to the bottom. Lowering the window and then
    // each one behind it, front to back, leaves them in the registry's order
    // under everything in front of the window.
    const QList<QWidget*> order = registry.windows();
    for (qsizetype i = order.indexOf(window); i >= 0 && i < order.size(); ++i)
        if (order.at(i)->isVisible())
            order.at(i)->lower();
}

void SetWindowModified(QWidget* window, bool modified)
{
    requireWindow(window);
    // Qt draws the mark where the title has its placeholder, and says it has
    // none (a warning on the console) when it finds the window marked and
    // the title without one: so the window keeps it in every title it is
    // given from now on, its own re-titling (the editor's mood names, the
    // preferences' page names) included, before Qt looks.
    static QPointer<PlaceholderKeeper> keeper;
    if (keeper.isNull())
        keeper = new PlaceholderKeeper(QCoreApplication::instance());
    if (!window->property(kMarkedProperty).toBool()) {
        window->setProperty(kMarkedProperty, true);
        window->installEventFilter(keeper);
    }
    keepPlaceholder(window);
    window->setWindowModified(modified);
}

void SetWindowAlpha(QWidget* window, double alpha)
{
    ApplyWindowOpacity(requireWindow(window), Limit(alpha, 0.5, 1.0));
}

void SetWindowAttributes(QWidget* window, int attributes, bool on)
{
    requireWindow(window);
    if ((attributes & kResizableBit) != 0) {
        const bool fixed = window->property(kFixedProperty).toBool();
        if (!on && !fixed) {
            window->setProperty(kMinimumProperty, window->minimumSize());
            window->setProperty(kMaximumProperty, window->maximumSize());
            window->setProperty(kFixedProperty, true);
            window->setFixedSize(window->size());
        } else if (on && fixed) {
            window->setMinimumSize(window->property(kMinimumProperty).toSize());
            window->setMaximumSize(window->property(kMaximumProperty).toSize());
            window->setProperty(kFixedProperty, false);
        }
    }
    if ((attributes & kNoShadowBit) != 0
        && window->windowFlags().testFlag(Qt::NoDropShadowWindowHint) != on) {
        // Changing a flag hides the window; a visible one is shown again.
        const bool visible = window->isVisible();
        window->setWindowFlag(Qt::NoDropShadowWindowHint, on);
        if (visible)
            window->show();
    }
    // kUnifiedBit has no effect: the title bar is the window system's on Linux.
}

void SetWindowGrowTab(QWidget* window, bool resizable)
{
    SetWindowAttributes(window, kResizableBit, resizable);
}

void SetWindowShadow(QWidget* window, bool shadow)
{
    SetWindowAttributes(window, kNoShadowBit, !shadow);
}

void SetToolbarAppearance(QWidget* window)
{
    if (!IsOSok)
        return;
    SetWindowAttributes(window, kUnifiedBit, true);
    forceUpdate(window, 0);
    window->update();
}

void SetWindowPort(QWidget* window)
{
    requireWindow(window);
}

int GetContentViewRef(QWidget* window)
{
    requireWindow(window);
    return 0;
}

void SetHIGrowBoxViewTransparent(QWidget* window, bool /*transparent*/)
{
    requireWindow(window);
}

// ---- Front and rear ---------------------------------------------------------------

QWidget* FrontWindow()
{
    return ErrorReporter::Guarded([]() -> QWidget* {
        for (QWidget* w : WindowRegistry::instance().windows()) {
            const int frame = WindowRegistry::frame(w);
            if ((frame == DocumentFrame || frame == SheetFrame) && w->isVisible())
                return w;
        }
        return nullptr;
    });
}

QWidget* BackWindow()
{
    return ErrorReporter::Guarded([]() -> QWidget* {
        const QList<QWidget*> order = WindowRegistry::instance().windows();
        for (auto it = order.crbegin(); it != order.crend(); ++it)
            if (WindowRegistry::frame(*it) == DocumentFrame && (*it)->isVisible())
                return *it;
        return nullptr;
    });
}

bool IsFrontmost(QWidget* window)
{
    return window != nullptr && window == FrontWindow();
}

void CycleWindowsBack()
{
    ErrorReporter::Guarded([] {
        QWidget* front = FrontWindow();
        QWidget* rear = BackWindow();
        if (front != nullptr && rear != nullptr)
            MoveWindowBackwards(front, rear);
    });
}

void CycleWindowsForward()
{
    ErrorReporter::Guarded([] {
        if (QWidget* rear = BackWindow())
            MoveWindowToFront(rear);
    });
}

bool ShouldWeShow(QWidget* window, bool frontRequired)
{
    return ErrorReporter::Guarded([&] {
        requireWindow(window);
        if (!window->isVisible())
            return true;
        if (GetWindowCollapsed(window)) {
            MoveWindowToFront(window);
            return true;
        }
        if (IsFrontmost(window))
            return false;
        if (frontRequired) {
            MoveWindowToFront(window);
            return true;
        }
        return false;
    });
}

void HideWindowsOfType(int frame)
{
    ErrorReporter::Guarded([&] {
        saveWindows.clear();
        const QList<QWidget*> order = WindowRegistry::instance().windows();
        for (auto it = order.crbegin(); it != order.crend(); ++it) {
            if ((*it)->isVisible() && WindowRegistry::frame(*it) == frame) {
                (*it)->hide();
                saveWindows.append(*it);
            }
        }
    });
}

void ShowAllHiddenWindows()
{
    ErrorReporter::Guarded([] {
        // Taken first: showing runs event handlers that might hide again.
        const QList<QPointer<QWidget>> windows = std::exchange(saveWindows, {});
        for (const QPointer<QWidget>& w : windows) {
            if (w.isNull())
                continue;
            w->show();
            w->update();
        }
    });
}

bool anyWindowsSaved()
{
    saveWindows.removeIf([](const QPointer<QWidget>& w) { return w.isNull(); });
    return !saveWindows.isEmpty();
}

void forceUpdate(QObject* object, int ms)
{
    if (object == nullptr)
        throw NilObjectException();
    auto* widget = qobject_cast<QWidget*>(object);
    if (widget == nullptr)
        return;
    const QPointer<QWidget> guard(widget);
    widget->resize(widget->width() + 1, widget->height());
    Wait(ms);
    // The wait runs the event loop; the widget may be gone by now.
    if (guard.isNull())
        return;
    widget->resize(widget->width() - 1, widget->height());
    if (widget->isWindow())
        widget->repaint();
}

void SetAppToFrontmost()
{
    const ProcessSerialNumber self = GetCurrentProcess();
    SetAppToFrontmost(&self);
}

void SetAppToFrontmost(const ProcessSerialNumber* psn)
{
    if (psn == nullptr || psn->pid != GetCurrentProcess().pid)
        return;
    const QList<QWidget*> order = WindowRegistry::instance().windows();
    QWidget* front = nullptr;
    for (auto it = order.crbegin(); it != order.crend(); ++it) {
        if (!(*it)->isVisible())
            continue;
        (*it)->raise();
        front = *it;
    }
    if (front != nullptr)
        KeyboardRequests::askFor(front);
}

std::vector<WindowListEntry> VisibleWindowList()
{
    std::vector<WindowListEntry> list;
    for (QWidget* w : WindowRegistry::instance().windows())
        if (w->isVisible())
            list.push_back({ w->windowTitle().remove(QLatin1String("[*]")), w->isMinimized() });
    return list;
}

} // namespace GlobalMethods
