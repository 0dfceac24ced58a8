#include "services/desktop/screen_stacking.h"

#include <QAbstractNativeEventFilter>
#include <QByteArray>
#include <QGuiApplication>
#include <QPointer>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <cstdlib>
#include <utility>

#ifdef GLIMWAVER_HAVE_XCB
#include <xcb/xcb.h>
#endif

namespace GlobalMethods {
namespace {

#ifdef GLIMWAVER_HAVE_XCB
// The window's X window, as Qt's window has it now (none before it is
// made): the id the widget keeps is not made anew with the window.
xcb_window_t xWindow(const QWidget* window)
{
    const QWindow* handle = window != nullptr ? window->windowHandle() : nullptr;
    return handle != nullptr && handle->handle() != nullptr ? static_cast<xcb_window_t>(handle->winId())
                                                            : XCB_NONE;
}

xcb_connection_t* connection()
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return nullptr;
    auto* x11 = qGuiApp != nullptr ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 != nullptr ? x11->connection() : nullptr;
}

xcb_window_t parentOf(xcb_connection_t* c, xcb_window_t window)
{
    xcb_query_tree_reply_t* tree = xcb_query_tree_reply(c, xcb_query_tree(c, window), nullptr);
    const xcb_window_t parent = tree != nullptr ? tree->parent : XCB_NONE;
    std::free(tree);
    return parent;
}

xcb_atom_t internAtom(xcb_connection_t* c, const QByteArray& name)
{
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
        c, xcb_intern_atom(c, 0, static_cast<uint16_t>(name.size()), name.constData()), nullptr);
    const xcb_atom_t atom = reply != nullptr ? reply->atom : XCB_NONE;
    std::free(reply);
    return atom;
}

// The window manager's list of its windows, bottom to top.
xcb_atom_t stackingAtom(xcb_connection_t* c)
{
    static const xcb_atom_t atom = internAtom(c, "_NET_CLIENT_LIST_STACKING");
    return atom;
}

// The top-level windows bottom to top: the window manager's clients where
// one keeps the list, else the root window's children.
std::vector<xcb_window_t> stackingOrder(xcb_connection_t* c, xcb_window_t root)
{
    std::vector<xcb_window_t> order;
    xcb_get_property_reply_t* managed = xcb_get_property_reply(
        c, xcb_get_property(c, 0, root, stackingAtom(c), XCB_ATOM_WINDOW, 0, 4096), nullptr);
    if (managed != nullptr && managed->format == 32 && xcb_get_property_value_length(managed) > 0) {
        const auto* ids = static_cast<const xcb_window_t*>(xcb_get_property_value(managed));
        order.assign(ids, ids + xcb_get_property_value_length(managed) / 4);
    }
    std::free(managed);
    if (!order.empty())
        return order;
    xcb_query_tree_reply_t* tree = xcb_query_tree_reply(c, xcb_query_tree(c, root), nullptr);
    if (tree != nullptr) {
        const xcb_window_t* children = xcb_query_tree_children(tree);
        order.assign(children, children + xcb_query_tree_children_length(tree));
    }
    std::free(tree);
    return order;
}

// Hands the window manager's changes of its list on; lives with the
// application.
class StackingWatch final : public QObject, public QAbstractNativeEventFilter {
public:
    explicit StackingWatch(xcb_connection_t* c)
        : QObject(qGuiApp)
        , m_atom(stackingAtom(c))
    {
        qGuiApp->installNativeEventFilter(this);
    }
    ~StackingWatch() override
    {
        if (qGuiApp != nullptr)
            qGuiApp->removeNativeEventFilter(this);
    }
    StackingWatch(const StackingWatch&) = delete;
    StackingWatch& operator=(const StackingWatch&) = delete;

    std::function<void()> restacked;

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* /*result*/) override
    {
        if (eventType != "xcb_generic_event_t" || !restacked)
            return false;
        // The list is a property of the root window, where Qt already asks
        // to be told of property changes.
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
        if ((event->response_type & 0x7F) == XCB_PROPERTY_NOTIFY
            && static_cast<const xcb_property_notify_event_t*>(message)->atom == m_atom)
            restacked();
        return false;
    }

private:
    xcb_atom_t m_atom;
};
#endif

} // namespace

void ShowInTopLayer(QWidget* window)
{
#ifdef GLIMWAVER_HAVE_XCB
    xcb_connection_t* c = connection();
    const xcb_window_t id = xWindow(window);
    if (c == nullptr || id == XCB_NONE)
        return;
    static const xcb_atom_t state = internAtom(c, "_NET_WM_STATE");
    static const xcb_atom_t above = internAtom(c, "_NET_WM_STATE_ABOVE");
    // Added to the states the window has: Qt adds its own to them as it maps
    // the window, and a window manager clears them all when it is withdrawn.
    xcb_get_property_reply_t* states
        = xcb_get_property_reply(c, xcb_get_property(c, 0, id, state, XCB_ATOM_ATOM, 0, 1024), nullptr);
    bool marked = false;
    if (states != nullptr && states->format == 32) {
        const auto* atoms = static_cast<const xcb_atom_t*>(xcb_get_property_value(states));
        const int count = xcb_get_property_value_length(states) / 4;
        marked = std::find(atoms, atoms + count, above) != atoms + count;
    }
    std::free(states);
    if (!marked)
        xcb_change_property(c, XCB_PROP_MODE_APPEND, id, state, XCB_ATOM_ATOM, 32, 1, &above);
#else
    Q_UNUSED(window);
#endif
}

std::vector<int> ScreenStackingPlaces(const QList<QWidget*>& windows)
{
    std::vector<int> places(static_cast<size_t>(windows.size()), -1);
#ifdef GLIMWAVER_HAVE_XCB
    xcb_connection_t* c = connection();
    const auto created = std::find_if(
        windows.begin(), windows.end(), [](const QWidget* w) { return xWindow(w) != XCB_NONE; });
    if (c == nullptr || created == windows.end())
        return places;
    xcb_query_tree_reply_t* tree = xcb_query_tree_reply(c, xcb_query_tree(c, xWindow(*created)), nullptr);
    const xcb_window_t root = tree != nullptr ? tree->root : XCB_NONE;
    std::free(tree);
    if (root == XCB_NONE)
        return places;
    const std::vector<xcb_window_t> order = stackingOrder(c, root);
    for (qsizetype i = 0; i < windows.size(); ++i) {
        const xcb_window_t id = xWindow(windows.at(i));
        const auto at = std::find(order.begin(), order.end(), id);
        if (id != XCB_NONE && at != order.end())
            places[static_cast<size_t>(i)] = static_cast<int>(at - order.begin());
    }
#endif
    return places;
}

void StackUnder(QWidget* window, QWidget* over)
{
#ifdef GLIMWAVER_HAVE_XCB
    xcb_connection_t* c = connection();
    const xcb_window_t lower = xWindow(window);
    const xcb_window_t upper = xWindow(over);
    if (c == nullptr || lower == XCB_NONE || upper == XCB_NONE)
        return;
    // Two windows on the root window are stacked one directly under the
    // other. A window in a window manager's frame has no sibling there (the
    // server refuses one), so it is asked to go down, and the window manager
    // lowers it within its layer.
    if (parentOf(c, lower) == parentOf(c, upper)) {
        const uint32_t values[] = { upper, XCB_STACK_MODE_BELOW };
        xcb_configure_window(c, lower, XCB_CONFIG_WINDOW_SIBLING | XCB_CONFIG_WINDOW_STACK_MODE, values);
    } else {
        const uint32_t values[] = { XCB_STACK_MODE_BELOW };
        xcb_configure_window(c, lower, XCB_CONFIG_WINDOW_STACK_MODE, values);
    }
    xcb_flush(c);
#else
    Q_UNUSED(window);
    Q_UNUSED(over);
#endif
}

void GiveKeyboard(QWidget* window)
{
    if (window == nullptr)
        return;
    window->activateWindow();
#ifdef GLIMWAVER_HAVE_XCB
    xcb_connection_t* c = connection();
    const xcb_window_t id = xWindow(window);
    if (c == nullptr || id == XCB_NONE)
        return;
    xcb_query_tree_reply_t* tree = xcb_query_tree_reply(c, xcb_query_tree(c, id), nullptr);
    const bool framed = tree == nullptr || tree->parent != tree->root;
    std::free(tree);
    // A window manager's frame round it: the window manager gives the
    // keyboard, as it was asked.
    if (framed)
        return;
    xcb_set_input_focus(c, XCB_INPUT_FOCUS_PARENT, id, XCB_CURRENT_TIME);
    xcb_flush(c);
#endif
}

void WatchScreenStacking(std::function<void()> restacked)
{
#ifdef GLIMWAVER_HAVE_XCB
    static QPointer<StackingWatch> watch;
    xcb_connection_t* c = connection();
    if (c == nullptr)
        return;
    if (watch.isNull())
        watch = new StackingWatch(c);
    watch->restacked = std::move(restacked);
#else
    Q_UNUSED(restacked);
#endif
}

} // namespace GlobalMethods
