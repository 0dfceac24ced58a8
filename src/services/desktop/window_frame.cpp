#include "services/desktop/window_frame.h"

#include "services/desktop/x_server.h"

#include <QAbstractNativeEventFilter>
#include <QApplication>
#include <QPointer>
#include <QRect>
#include <QTimer>
#include <QWidget>

#include <cmath>
#include <unordered_map>
#include <utility>

namespace GlobalMethods {
namespace {

bool framesItself(const QWidget* window)
{
    return window->windowFlags().testFlag(Qt::FramelessWindowHint)
        || window->windowType() == Qt::SplashScreen;
}

#ifdef GLIMWAVER_HAVE_XCB
using XServer::Reply;

// Where no size is written: the frame is the root's child window that holds
// the window.
std::optional<QMargins> holdingFrame(
    xcb_connection_t* c, xcb_window_t client, xcb_window_t parent, xcb_window_t root)
{
    xcb_window_t frame = parent;
    for (int depth = 0; depth < 8; ++depth) {
        const Reply<xcb_query_tree_reply_t> up = XServer::reply(xcb_query_tree_reply,
            xcb_query_tree(c, frame), "QueryTree: the window manager's frame round a window", frame);
        if (!up)
            return std::nullopt;
        if (up->parent == root || up->parent == XCB_NONE)
            break;
        frame = up->parent;
    }
    const auto offsetAsked = xcb_translate_coordinates(c, client, frame, 0, 0);
    const auto frameAsked = xcb_get_geometry(c, frame);
    const auto clientAsked = xcb_get_geometry(c, client);
    const Reply<xcb_translate_coordinates_reply_t> offset = XServer::reply(xcb_translate_coordinates_reply,
        offsetAsked, "TranslateCoordinates: a window's place in its frame", client);
    const Reply<xcb_get_geometry_reply_t> outer
        = XServer::reply(xcb_get_geometry_reply, frameAsked, "GetGeometry: a window's frame", frame);
    const Reply<xcb_get_geometry_reply_t> inner
        = XServer::reply(xcb_get_geometry_reply, clientAsked, "GetGeometry: a framed window", client);
    if (!offset || !outer || !inner)
        return std::nullopt;
    return QMargins(offset->dst_x, offset->dst_y, outer->width - inner->width - offset->dst_x,
        outer->height - inner->height - offset->dst_y);
}

// A window's frame as the server told it, and what makes the program ask
// again.
struct ServerFrame {
    // In the server's pixels: none while not yet told.
    std::optional<QMargins> frame;
    // Shown on the screen (its frame too): a window that is not is asked
    // again once it is exposed.
    bool viewable = false;
    // Counted from the window that holds it, where no size is written: a
    // change of its place in that window is a change of its frame.
    bool held = false;
    // The window manager's news counted when asked (windowManagerChanges).
    quint64 managerChanges = 0;
};

// The frame in the server's pixels, as told now.
ServerFrame askServerFrame(xcb_window_t client)
{
    ServerFrame told;
    told.managerChanges = XServer::windowManagerChanges();
    xcb_connection_t* c = XServer::connection();
    const xcb_atom_t extents = XServer::atom("_NET_FRAME_EXTENTS");
    if (c == nullptr || client == XCB_NONE || extents == XCB_ATOM_NONE)
        return told;
    // Asked together, answered in one wait.
    const auto attributesAsked = xcb_get_window_attributes(c, client);
    const auto treeAsked = xcb_query_tree(c, client);
    const auto extentsAsked = xcb_get_property(c, 0, client, extents, XCB_ATOM_CARDINAL, 0, 4);
    const Reply<xcb_get_window_attributes_reply_t> attributes
        = XServer::reply(xcb_get_window_attributes_reply, attributesAsked,
            "GetWindowAttributes: whether a window is shown, for its frame", client);
    const Reply<xcb_query_tree_reply_t> tree = XServer::reply(
        xcb_query_tree_reply, treeAsked, "QueryTree: whether a window is in its frame", client);
    const Reply<xcb_get_property_reply_t> written = XServer::reply(
        xcb_get_property_reply, extentsAsked, "GetProperty: the size of a window's frame", client);
    if (!attributes || !tree || attributes->map_state != XCB_MAP_STATE_VIEWABLE)
        return told;
    told.viewable = true;
    if (XServer::windowManagerOf(tree->root) == XCB_NONE) {
        told.frame = QMargins();
        return told;
    }
    const bool inFrame = tree->parent != tree->root;
    if (!XServer::windowManagerOffers(tree->root, "_NET_FRAME_EXTENTS")) {
        told.held = inFrame;
        told.frame = inFrame ? holdingFrame(c, client, tree->parent, tree->root) : QMargins();
        return told;
    }
    if (!written || written->format != 32 || xcb_get_property_value_length(written.get()) != 16)
        return told;
    // Written left, right, top, bottom.
    const auto* size = static_cast<const uint32_t*>(xcb_get_property_value(written.get()));
    const QMargins frame(static_cast<int>(size[0]), static_cast<int>(size[2]), static_cast<int>(size[1]),
        static_cast<int>(size[3]));
    // A frame's size can be written before the window is in that frame.
    if (frame.isNull() || inFrame)
        told.frame = frame;
    return told;
}

QWidget* widgetOfX(xcb_window_t id)
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (XServer::windowOf(w) == id)
            return w;
    return nullptr;
}

// Keeps each window's frame as told, from the events the server sends of
// it (Qt asks for its windows' structure and property changes), so that a
// window's moves ask the server nothing: the frame is asked when first
// needed and again once the window manager may have told it anew. Hands
// that news on (told). Lives with the application.
class FrameWatch final : public XServer::EventWatch {
public:
    std::function<void(QWidget*)> told;

    static FrameWatch& instance()
    {
        if (s_watch.isNull())
            s_watch = new FrameWatch;
        return *s_watch;
    }

    std::optional<QMargins> frameOf(xcb_window_t client)
    {
        if (client == XCB_NONE)
            return std::nullopt;
        auto kept = m_frames.find(client);
        if (kept == m_frames.end() || kept->second.managerChanges != XServer::windowManagerChanges())
            kept = m_frames.insert_or_assign(client, askServerFrame(client)).first;
        return kept->second.frame;
    }

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* /*result*/) override
    {
        if (eventType != "xcb_generic_event_t")
            return false;
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
        xcb_window_t id = XCB_NONE;
        switch (event->response_type & 0x7F) {
        case XCB_PROPERTY_NOTIFY: {
            const auto* changed = static_cast<const xcb_property_notify_event_t*>(message);
            if (changed->atom != XCB_ATOM_NONE && changed->atom == XServer::atom("_NET_FRAME_EXTENTS")) {
                id = changed->window;
                m_frames.erase(id);
            }
            break;
        }
        case XCB_REPARENT_NOTIFY:
            id = static_cast<const xcb_reparent_notify_event_t*>(message)->window;
            m_frames.erase(id);
            break;
        case XCB_MAP_NOTIFY:
            m_frames.erase(static_cast<const xcb_map_notify_event_t*>(message)->window);
            break;
        case XCB_UNMAP_NOTIFY:
            m_frames.erase(static_cast<const xcb_unmap_notify_event_t*>(message)->window);
            break;
        case XCB_DESTROY_NOTIFY:
            m_frames.erase(static_cast<const xcb_destroy_notify_event_t*>(message)->window);
            break;
        case XCB_CONFIGURE_NOTIFY: {
            // The server's own: the window moved or sized in the window that
            // holds it. A window manager's (sent, as it moves the frame) tell
            // where the frame is, not what it is.
            if ((event->response_type & 0x80) != 0)
                break;
            const xcb_window_t configured = static_cast<const xcb_configure_notify_event_t*>(message)->window;
            if (const auto kept = m_frames.find(configured); kept != m_frames.end() && kept->second.held)
                m_frames.erase(kept);
            break;
        }
        case XCB_EXPOSE: {
            const xcb_window_t exposed = static_cast<const xcb_expose_event_t*>(message)->window;
            if (const auto kept = m_frames.find(exposed); kept != m_frames.end() && !kept->second.viewable)
                m_frames.erase(kept);
            break;
        }
        default:
            break;
        }
        // Passed on once Qt has handled the event itself.
        if (id != XCB_NONE && told)
            QTimer::singleShot(0, this, [this, id] {
                if (QWidget* w = widgetOfX(id); w != nullptr && told)
                    told(w);
            });
        return false;
    }

private:
    FrameWatch() = default;

    static inline QPointer<FrameWatch> s_watch;
    std::unordered_map<xcb_window_t, ServerFrame> m_frames;
};
#endif

} // namespace

QMargins qtFrame(const QWidget* window)
{
    const QRect frame = window->frameGeometry();
    const QRect content = window->geometry();
    return { content.left() - frame.left(), content.top() - frame.top(), frame.right() - content.right(),
        frame.bottom() - content.bottom() };
}

std::optional<QMargins> toldFrame(const QWidget* window)
{
    if (window == nullptr || !window->isVisible())
        return std::nullopt;
    if (framesItself(window))
        return QMargins();
#ifdef GLIMWAVER_HAVE_XCB
    if (XServer::running()) {
        const std::optional<QMargins> frame = FrameWatch::instance().frameOf(XServer::windowOf(window));
        if (!frame)
            return std::nullopt;
        const qreal ratio = window->devicePixelRatioF();
        const auto scaled = [ratio](int pixels) { return static_cast<int>(std::lround(pixels / ratio)); };
        return QMargins(
            scaled(frame->left()), scaled(frame->top()), scaled(frame->right()), scaled(frame->bottom()));
    }
#endif
    return qtFrame(window);
}

void watchToldFrames(std::function<void(QWidget*)> told)
{
#ifdef GLIMWAVER_HAVE_XCB
    if (qGuiApp == nullptr || !XServer::running())
        return;
    FrameWatch::instance().told = std::move(told);
#else
    (void)told;
#endif
}

} // namespace GlobalMethods
