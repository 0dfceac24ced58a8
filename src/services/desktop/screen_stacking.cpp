#include "services/desktop/screen_stacking.h"

#include "services/desktop/keyboard_requests.h"
#include "services/desktop/x_server.h"

#include <QAbstractNativeEventFilter>
#include <QByteArray>
#include <QGuiApplication>
#include <QPointer>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <cstring>
#include <optional>
#include <unordered_map>
#include <utility>

namespace GlobalMethods {
namespace {

#ifdef GLIMWAVER_HAVE_XCB
using XServer::Reply;

Reply<xcb_query_tree_reply_t> treeOf(xcb_connection_t* c, xcb_window_t window, const char* why)
{
    return XServer::reply(xcb_query_tree_reply, xcb_query_tree(c, window), why, window);
}

xcb_window_t parentOf(xcb_connection_t* c, xcb_window_t window)
{
    const Reply<xcb_query_tree_reply_t> tree
        = treeOf(c, window, "QueryTree: where a window lies, to put a floating window under a dialog");
    return tree ? tree->parent : XCB_NONE;
}

// The top-level windows bottom to top: the window manager's clients where
// one keeps the list, else the root window's children.
std::vector<xcb_window_t> stackingOrder(xcb_connection_t* c, xcb_window_t root)
{
    std::vector<xcb_window_t> order;
    const xcb_atom_t list = XServer::atom("_NET_CLIENT_LIST_STACKING");
    if (list != XCB_NONE) {
        const Reply<xcb_get_property_reply_t> managed = XServer::reply(xcb_get_property_reply,
            xcb_get_property(c, 0, root, list, XCB_ATOM_WINDOW, 0, 4096),
            "GetProperty: the window manager's stacking order", root);
        if (managed && managed->format == 32 && xcb_get_property_value_length(managed.get()) > 0) {
            const auto* ids = static_cast<const xcb_window_t*>(xcb_get_property_value(managed.get()));
            order.assign(ids, ids + xcb_get_property_value_length(managed.get()) / 4);
        }
    }
    if (!order.empty())
        return order;
    const Reply<xcb_query_tree_reply_t> tree = treeOf(c, root, "QueryTree: the screen's stacking order");
    if (tree) {
        const xcb_window_t* children = xcb_query_tree_children(tree.get());
        order.assign(children, children + xcb_query_tree_children_length(tree.get()));
    }
    return order;
}

// Whether a window manager has taken the window (ICCCM's WM_STATE on it,
// normal or minimised): it then changes the window's states itself, when
// asked.
bool managed(xcb_connection_t* c, xcb_window_t window)
{
    const xcb_atom_t wmState = XServer::atom("WM_STATE");
    if (wmState == XCB_NONE)
        return false;
    const Reply<xcb_get_property_reply_t> state = XServer::reply(xcb_get_property_reply,
        xcb_get_property(c, 0, window, wmState, wmState, 0, 2), "GetProperty: the window's WM_STATE", window);
    if (!state || state->format != 32 || xcb_get_property_value_length(state.get()) < 4)
        return false;
    const uint32_t kind = *static_cast<const uint32_t*>(xcb_get_property_value(state.get()));
    constexpr uint32_t kNormal = 1;
    constexpr uint32_t kIconic = 3;
    return kind == kNormal || kind == kIconic;
}

// The program's last request of each window's layer (kept above or not),
// since the window was last mapped. A window manager writes the states it
// has given a window (_NET_WM_STATE) only once it has handled a request, so
// what the window shows may still be what came before the last request;
// and it takes the states off a window that is withdrawn (EWMH), so a
// window unmapped is asked again. Lives with the application.
class LayerRequests final : public XServer::EventWatch {
public:
    static LayerRequests& instance()
    {
        static QPointer<LayerRequests> requests;
        if (requests.isNull())
            requests = new LayerRequests;
        return *requests;
    }

    // The last request for the window: above (true), not above (false), or
    // none since it was mapped.
    std::optional<bool> lastOf(xcb_window_t window) const
    {
        const auto at = m_asked.find(window);
        return at == m_asked.end() ? std::nullopt : std::optional<bool>(at->second);
    }
    void remember(xcb_window_t window, bool above) { m_asked[window] = above; }
    void forget(xcb_window_t window) { m_asked.erase(window); }

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* /*result*/) override
    {
        if (eventType != "xcb_generic_event_t")
            return false;
        // Qt asks to be told of its own windows' unmapping and end.
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
        switch (event->response_type & 0x7F) {
        case XCB_UNMAP_NOTIFY:
            forget(static_cast<const xcb_unmap_notify_event_t*>(message)->window);
            break;
        case XCB_DESTROY_NOTIFY:
            forget(static_cast<const xcb_destroy_notify_event_t*>(message)->window);
            break;
        default:
            break;
        }
        return false;
    }

private:
    LayerRequests() = default;

    std::unordered_map<xcb_window_t, bool> m_asked;
};

// Takes the window out of its window group (the group flag and leader of
// its WM_HINTS), before it is mapped.
void leaveWindowGroup(xcb_connection_t* c, xcb_window_t window)
{
    if (c == nullptr || window == XCB_NONE)
        return;
    const Reply<xcb_get_property_reply_t> hints = XServer::reply(xcb_get_property_reply,
        xcb_get_property(c, 0, window, XCB_ATOM_WM_HINTS, XCB_ATOM_WM_HINTS, 0, 9),
        "GetProperty: the window's WM_HINTS, to take it out of its group", window);
    constexpr int kFields = 9; // flags, input, state, icon pixmap, window, x, y, mask, group
    constexpr uint32_t kWindowGroupHint = 1U << 6;
    if (!hints || hints->format != 32 || xcb_get_property_value_length(hints.get()) != kFields * 4)
        return;
    uint32_t fields[kFields];
    std::memcpy(fields, xcb_get_property_value(hints.get()), sizeof fields);
    if ((fields[0] & kWindowGroupHint) == 0)
        return;
    fields[0] &= ~kWindowGroupHint;
    fields[kFields - 1] = XCB_NONE;
    XServer::carriedOut(xcb_change_property_checked(c, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_HINTS,
                            XCB_ATOM_WM_HINTS, 32, kFields, fields),
        "ChangeProperty: the window's WM_HINTS, out of its group", window);
}

// Hands the window manager's changes of its list on; lives with the
// application.
class StackingWatch final : public XServer::EventWatch {
public:
    std::function<void()> restacked;

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* /*result*/) override
    {
        if (eventType != "xcb_generic_event_t" || !restacked)
            return false;
        // The list is a property of the root window, where Qt already asks
        // to be told of property changes.
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
        if ((event->response_type & 0x7F) != XCB_PROPERTY_NOTIFY)
            return false;
        const xcb_atom_t changed = static_cast<const xcb_property_notify_event_t*>(message)->atom;
        if (changed != XCB_NONE && changed == XServer::atom("_NET_CLIENT_LIST_STACKING"))
            restacked();
        return false;
    }
};
#endif

} // namespace

void SetInTopLayer(QWidget* window, bool above)
{
#ifdef GLIMWAVER_HAVE_XCB
    xcb_connection_t* c = XServer::connection();
    const xcb_window_t id = XServer::windowOf(window);
    const xcb_atom_t state = XServer::atom("_NET_WM_STATE");
    const xcb_atom_t top = XServer::atom("_NET_WM_STATE_ABOVE");
    if (c == nullptr || id == XCB_NONE || state == XCB_NONE || top == XCB_NONE)
        return;
    LayerRequests& asked = LayerRequests::instance();
    // Not yet mapped (as it shows): whatever was asked before it was last
    // hidden is gone with its states.
    const bool mapped = window->windowHandle()->isVisible();
    if (mapped && asked.lastOf(id) == above)
        return;
    const Reply<xcb_get_property_reply_t> states
        = XServer::reply(xcb_get_property_reply, xcb_get_property(c, 0, id, state, XCB_ATOM_ATOM, 0, 1024),
            "GetProperty: the window's states, to keep it above or not", id);
    if (!states)
        return;
    std::vector<xcb_atom_t> atoms;
    if (states->format == 32) {
        const auto* first = static_cast<const xcb_atom_t*>(xcb_get_property_value(states.get()));
        atoms.assign(first, first + xcb_get_property_value_length(states.get()) / 4);
    }
    if (mapped && managed(c, id)) {
        // The window manager's own request (_NET_WM_STATE to the root
        // window), as from an application.
        const Reply<xcb_query_tree_reply_t> tree = treeOf(c, id, "QueryTree: the window's screen");
        if (!tree)
            return;
        xcb_client_message_event_t request {};
        request.response_type = XCB_CLIENT_MESSAGE;
        request.format = 32;
        request.window = id;
        request.type = state;
        request.data.data32[0] = above ? 1 : 0; // _NET_WM_STATE_ADD, _NET_WM_STATE_REMOVE
        request.data.data32[1] = top;
        request.data.data32[3] = 1; // a normal application's request
        if (XServer::carriedOut(xcb_send_event_checked(c, 0, tree->root,
                                    XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                                    reinterpret_cast<const char*>(&request)),
                above ? "SendEvent: the window put into the layer kept above"
                      : "SendEvent: the window taken out of the layer kept above",
                id))
            asked.remember(id, above);
        return;
    }
    // Written on the window: Qt adds its own states to these as it maps it,
    // and a window manager reads them as it takes it. A window mapped that
    // no window manager has taken yet is asked again the next time: one
    // that is taking it may have read them already.
    const auto kept = std::remove(atoms.begin(), atoms.end(), top);
    const bool wasAbove = kept != atoms.end();
    atoms.erase(kept, atoms.end());
    if (above)
        atoms.push_back(top);
    const bool written = wasAbove == above
        || XServer::carriedOut(xcb_change_property_checked(c, XCB_PROP_MODE_REPLACE, id, state, XCB_ATOM_ATOM,
                                   32, static_cast<uint32_t>(atoms.size()), atoms.data()),
            above ? "ChangeProperty: the window's states, kept above"
                  : "ChangeProperty: the window's states, not kept above",
            id);
    if (written && !mapped)
        asked.remember(id, above);
    else
        asked.forget(id);
#else
    Q_UNUSED(window);
    Q_UNUSED(above);
#endif
}

void NameOwner(QWidget* window, QWidget* owner)
{
#ifdef GLIMWAVER_HAVE_XCB
    if (window == nullptr || !XServer::running())
        return;
    QWindow* handle = window->windowHandle();
    // The kind Qt's X11 plugin gives the window's type, which names an owner.
    Qt::WidgetAttribute kind = Qt::WA_X11NetWmWindowTypeDialog;
    switch (window->windowType()) {
    case Qt::Dialog:
    case Qt::Sheet:
        break;
    case Qt::Tool:
    case Qt::Drawer:
        kind = Qt::WA_X11NetWmWindowTypeUtility;
        break;
    case Qt::SplashScreen:
        kind = Qt::WA_X11NetWmWindowTypeSplash;
        break;
    default:
        return;
    }
    if (handle == nullptr)
        return;
    const xcb_window_t id = XServer::windowOf(window);
    QWindow* ownerHandle = owner != nullptr ? owner->windowHandle() : nullptr;
    // Never one that belongs to this window itself.
    for (const QWindow* up = ownerHandle; up != nullptr; up = up->transientParent())
        if (up == handle)
            ownerHandle = nullptr;
    handle->setTransientParent(ownerHandle);
    // A window manager reads a utility window or splash of the program's
    // group (ICCCM's window group, which Qt gives every window) that names
    // no owner as belonging to every window of the group, and keeps it over
    // them (openbox does, and will not lower it under the program's
    // dialogs): a floating window leaves the group.
    if (ownerHandle == nullptr && kind != Qt::WA_X11NetWmWindowTypeDialog)
        leaveWindowGroup(XServer::connection(), id);
    Qt::WindowFlags flags = window->windowFlags();
    if (ownerHandle == nullptr)
        flags = (flags & ~Qt::WindowType_Mask) | Qt::Window;
    if (handle->flags() == flags)
        return;
    // New flags give the window the kind of its type, which the attribute,
    // set anew after them, puts back.
    handle->setFlags(flags);
    window->setAttribute(kind, false);
    if (ownerHandle == nullptr)
        window->setAttribute(kind);
#else
    Q_UNUSED(window);
    Q_UNUSED(owner);
#endif
}

std::vector<int> ScreenStackingPlaces(const QList<QWidget*>& windows)
{
    std::vector<int> places(static_cast<size_t>(windows.size()), -1);
#ifdef GLIMWAVER_HAVE_XCB
    xcb_connection_t* c = XServer::connection();
    const auto created = std::find_if(
        windows.begin(), windows.end(), [](const QWidget* w) { return XServer::windowOf(w) != XCB_NONE; });
    if (c == nullptr || created == windows.end())
        return places;
    const xcb_window_t first = XServer::windowOf(*created);
    const Reply<xcb_query_tree_reply_t> tree = treeOf(c, first, "QueryTree: the window's screen");
    if (!tree)
        return places;
    const std::vector<xcb_window_t> order = stackingOrder(c, tree->root);
    for (qsizetype i = 0; i < windows.size(); ++i) {
        const xcb_window_t id = XServer::windowOf(windows.at(i));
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
    xcb_connection_t* c = XServer::connection();
    const xcb_window_t lower = XServer::windowOf(window);
    const xcb_window_t upper = XServer::windowOf(over);
    if (c == nullptr || lower == XCB_NONE || upper == XCB_NONE)
        return;
    // Two windows on the root window are stacked one directly under the
    // other. A window in a window manager's frame has no sibling there (the
    // server refuses one), so it is asked to go down, and the window manager
    // lowers it within its layer.
    const xcb_window_t parent = parentOf(c, lower);
    if (parent == XCB_NONE)
        return;
    if (parent == parentOf(c, upper)) {
        const uint32_t values[] = { upper, XCB_STACK_MODE_BELOW };
        XServer::carriedOut(xcb_configure_window_checked(
                                c, lower, XCB_CONFIG_WINDOW_SIBLING | XCB_CONFIG_WINDOW_STACK_MODE, values),
            "ConfigureWindow: a floating window put directly under a dialog", lower);
    } else {
        const uint32_t values[] = { XCB_STACK_MODE_BELOW };
        XServer::carriedOut(xcb_configure_window_checked(c, lower, XCB_CONFIG_WINDOW_STACK_MODE, values),
            "ConfigureWindow: a floating window lowered under a dialog", lower);
    }
#else
    Q_UNUSED(window);
    Q_UNUSED(over);
#endif
}

void GiveKeyboard(QWidget* window)
{
    if (window == nullptr)
        return;
    KeyboardRequests::askFor(window);
#ifdef GLIMWAVER_HAVE_XCB
    xcb_connection_t* c = XServer::connection();
    const xcb_window_t id = XServer::windowOf(window);
    if (c == nullptr || id == XCB_NONE)
        return;
    const Reply<xcb_query_tree_reply_t> tree = treeOf(c, id, "QueryTree: the window's frame");
    // A window manager's frame round it: the window manager gives the
    // keyboard, as it was asked.
    if (!tree || tree->parent != tree->root)
        return;
    XServer::carriedOut(xcb_set_input_focus_checked(c, XCB_INPUT_FOCUS_PARENT, id, XCB_CURRENT_TIME),
        "SetInputFocus: the keyboard given back", id);
#endif
}

QWidget* KeyboardWindowOf(const QList<QWidget*>& windows)
{
#ifdef GLIMWAVER_HAVE_XCB
    xcb_connection_t* c = XServer::connection();
    if (c == nullptr)
        return nullptr;
    const Reply<xcb_get_input_focus_reply_t> focus = XServer::reply(
        xcb_get_input_focus_reply, xcb_get_input_focus(c), "GetInputFocus: where the keyboard is", XCB_NONE);
    if (!focus || focus->focus == XCB_NONE)
        return nullptr;
    for (QWidget* w : windows)
        if (XServer::windowOf(w) == focus->focus)
            return w;
#else
    Q_UNUSED(windows);
#endif
    return nullptr;
}

void WatchScreenStacking(std::function<void()> restacked)
{
#ifdef GLIMWAVER_HAVE_XCB
    static QPointer<StackingWatch> watch;
    if (!XServer::running())
        return;
    if (watch.isNull())
        watch = new StackingWatch;
    watch->restacked = std::move(restacked);
#else
    Q_UNUSED(restacked);
#endif
}

} // namespace GlobalMethods
