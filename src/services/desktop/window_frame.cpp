#include "services/desktop/window_frame.h"

#include "services/desktop/x_server.h"

#include <QAbstractNativeEventFilter>
#include <QApplication>
#include <QPointer>
#include <QRect>
#include <QTimer>
#include <QWidget>

#include <cmath>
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

// The frame in the server's pixels, as told now.
std::optional<QMargins> serverFrame(const QWidget* window)
{
    xcb_connection_t* c = XServer::connection();
    const xcb_window_t client = XServer::windowOf(window);
    const xcb_atom_t extents = XServer::atom("_NET_FRAME_EXTENTS");
    if (c == nullptr || client == XCB_NONE || extents == XCB_ATOM_NONE)
        return std::nullopt;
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
        return std::nullopt;
    if (XServer::windowManagerOf(tree->root) == XCB_NONE)
        return QMargins();
    const bool inFrame = tree->parent != tree->root;
    // Asked each time: a window manager that takes over may say otherwise.
    if (!XServer::windowManagerOffers(tree->root, "_NET_FRAME_EXTENTS"))
        return inFrame ? holdingFrame(c, client, tree->parent, tree->root) : QMargins();
    if (!written || written->format != 32 || xcb_get_property_value_length(written.get()) != 16)
        return std::nullopt;
    // Written left, right, top, bottom.
    const auto* size = static_cast<const uint32_t*>(xcb_get_property_value(written.get()));
    const QMargins frame(static_cast<int>(size[0]), static_cast<int>(size[2]), static_cast<int>(size[1]),
        static_cast<int>(size[3]));
    // A frame's size can be written before the window is in that frame.
    if (!frame.isNull() && !inFrame)
        return std::nullopt;
    return frame;
}

QWidget* widgetOfX(xcb_window_t id)
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (XServer::windowOf(w) == id)
            return w;
    return nullptr;
}

// Hands on the window manager's news of a window's frame; lives with the
// application.
class FrameWatch final : public XServer::EventWatch {
public:
    std::function<void(QWidget*)> told;

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* /*result*/) override
    {
        if (eventType != "xcb_generic_event_t" || !told)
            return false;
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
        xcb_window_t id = XCB_NONE;
        switch (event->response_type & 0x7F) {
        case XCB_PROPERTY_NOTIFY: {
            const auto* changed = static_cast<const xcb_property_notify_event_t*>(message);
            if (changed->atom != XCB_ATOM_NONE && changed->atom == XServer::atom("_NET_FRAME_EXTENTS"))
                id = changed->window;
            break;
        }
        case XCB_REPARENT_NOTIFY:
            id = static_cast<const xcb_reparent_notify_event_t*>(message)->window;
            break;
        default:
            break;
        }
        // Passed on once Qt has handled the event itself.
        if (id != XCB_NONE)
            QTimer::singleShot(0, this, [this, id] {
                if (QWidget* w = widgetOfX(id); w != nullptr && told)
                    told(w);
            });
        return false;
    }
};

QPointer<FrameWatch> g_frameWatch;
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
        const std::optional<QMargins> frame = serverFrame(window);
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
    if (g_frameWatch.isNull())
        g_frameWatch = new FrameWatch;
    g_frameWatch->told = std::move(told);
#else
    (void)told;
#endif
}

} // namespace GlobalMethods
