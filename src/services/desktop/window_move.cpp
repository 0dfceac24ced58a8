#include "services/desktop/window_move.h"

#include "services/desktop/require_window.h"
#include "services/desktop/window_placement.h"
#include "services/desktop/x_server.h"
#include "services/error_reporter.h"

#include <QCursor>
#include <QEvent>
#include <QGuiApplication>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#ifdef GLIMWAVER_HAVE_XCB
#include <cmath>
#endif

#include <algorithm>

namespace GlobalMethods {
namespace {

#ifdef GLIMWAVER_HAVE_XCB
using XServer::Reply;

bool askXWindowManager(QWidget* window, QPoint pressedAt)
{
    xcb_connection_t* connection = XServer::connection();
    const xcb_window_t client = XServer::windowOf(window);
    if (connection == nullptr || client == XCB_NONE)
        return false;
    const Reply<xcb_query_pointer_reply_t> pointer = XServer::reply(xcb_query_pointer_reply,
        xcb_query_pointer(connection, client), "QueryPointer: the move's start", client);
    if (!pointer || !XServer::windowManagerOffers(pointer->root, "_NET_WM_MOVERESIZE"))
        return false;
    // The press point in the server's pixels: where the pointer is now, less
    // its way since the press in Qt's (scaled) pixels.
    const QPoint travel = QCursor::pos() - pressedAt;
    const qreal ratio = window->devicePixelRatioF();
    const int x = pointer->root_x - static_cast<int>(std::lround(travel.x() * ratio));
    const int y = pointer->root_y - static_cast<int>(std::lround(travel.y() * ratio));

    xcb_client_message_event_t request {};
    request.response_type = XCB_CLIENT_MESSAGE;
    request.format = 32;
    request.window = client;
    request.type = XServer::atom("_NET_WM_MOVERESIZE");
    request.data.data32[0] = static_cast<uint32_t>(x);
    request.data.data32[1] = static_cast<uint32_t>(y);
    request.data.data32[2] = 8; // _NET_WM_MOVERESIZE_MOVE
    request.data.data32[3] = XCB_BUTTON_INDEX_1;
    request.data.data32[4] = 1; // a normal application's request
    // The button's grab is ours until it goes up: the window manager can
    // take the pointer only once it is let go.
    XServer::carriedOut(xcb_ungrab_pointer_checked(connection, XCB_CURRENT_TIME),
        "UngrabPointer: the pointer left to the window manager's move", client);
    return XServer::carriedOut(xcb_send_event_checked(connection, 0, pointer->root,
                                   XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                                   reinterpret_cast<const char*>(&request)),
        "SendEvent: the window manager's move asked for", client);
}
#endif

// Whether the left button is down now: asked of the X server, since Qt
// hears nothing of the pointer while a window manager has it.
bool leftButtonHeld(QWidget* window)
{
#ifdef GLIMWAVER_HAVE_XCB
    if (xcb_connection_t* connection = XServer::connection()) {
        const xcb_window_t id = XServer::windowOf(window);
        if (id == XCB_NONE)
            return false;
        const Reply<xcb_query_pointer_reply_t> pointer = XServer::reply(xcb_query_pointer_reply,
            xcb_query_pointer(connection, id), "QueryPointer: the move's button", id);
        return pointer && (pointer->mask & XCB_BUTTON_MASK_1) != 0;
    }
#endif
    return QGuiApplication::mouseButtons().testFlag(Qt::LeftButton);
}

// Not every window manager keeps a title bar on the screen as it moves a
// window (openbox lets it go past the top): while the button that began
// the move is held, and for a moment after it is let go (the window
// manager's last moves can reach the program after the button is up),
// each place the window is moved to is brought back as far as its title
// bar needs.
class TitleBarKeeper : public QObject {
public:
    explicit TitleBarKeeper(QWidget* window)
        : QObject(window)
        , m_window(window)
    {
        setObjectName(QString::fromLatin1(kName));
        window->installEventFilter(this);
        m_held.setInterval(kHeldCheckMs);
        m_held.callOnTimeout(this, [this] {
            if (leftButtonHeld(m_window))
                return;
            m_held.stop();
            keep();
            m_after.start();
        });
        m_after.setSingleShot(true);
        m_after.setInterval(kAfterMs);
        m_after.callOnTimeout(this, [this] {
            setObjectName(QString()); // a move that begins now has a keeper of its own
            deleteLater();
        });
    }
    // A move begins: watched until the button is up.
    void watch()
    {
        m_after.stop();
        m_held.start();
    }
    static constexpr const char* kName = "GlimWaverTitleBarKeeper";

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == m_window && event->type() == QEvent::Move)
            keep();
        return false;
    }

private:
    void keep() { DragWindowTo(m_window, m_window->pos(), QCursor::pos()); }

    static constexpr int kHeldCheckMs = 50;
    static constexpr int kAfterMs = 1000;
    QWidget* m_window;
    QTimer m_held;
    QTimer m_after;
};

// Asks the window manager to move the shown top-level window: true where
// one takes the request.
bool askWindowManager(QWidget* window, QPoint pressedAt)
{
#ifdef GLIMWAVER_HAVE_XCB
    if (XServer::running())
        return askXWindowManager(window, pressedAt);
#endif
    return window->windowHandle()->startSystemMove();
}

// The screen that holds the point, else the window's own.
ScreenArea screenUnder(QPoint point, QWidget* window)
{
    for (int i = 0; i < ScreenCount(); ++i) {
        const ScreenArea s = Screen(i);
        if (s.full.contains(point))
            return s;
    }
    return Screen(screenNumber(window));
}

} // namespace

bool StartWindowManagerMove(QWidget* window, QPoint pressedAt)
{
    return ErrorReporter::Guarded([&] {
        QWidget* top = requireWindow(window)->window();
        QWindow* handle = top->windowHandle();
        if (handle == nullptr || !top->isVisible()
            || (top->windowState() & (Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen)))
            return false;
        if (!askWindowManager(top, pressedAt))
            return false;
        // Only a keeper has that name.
        auto* keeper = static_cast<TitleBarKeeper*>(
            top->findChild<QObject*>(QString::fromLatin1(TitleBarKeeper::kName), Qt::FindDirectChildrenOnly));
        if (keeper == nullptr)
            keeper = new TitleBarKeeper(top);
        keeper->watch();
        return true;
    });
}

QPoint TitleBarKeptOn(const QRect& frame, int titleBarHeight, const QRect& area)
{
    // 64-bit on the way: a place asked for may be anything.
    const long long kept = std::min(kDraggedWidthKept, frame.width());
    const long long minX = static_cast<long long>(area.left()) - frame.width() + kept;
    const long long maxX = static_cast<long long>(area.left()) + area.width() - kept;
    const long long minY = area.top();
    const long long maxY = static_cast<long long>(area.top()) + area.height() - std::max(titleBarHeight, 1);
    const long long x = std::clamp(static_cast<long long>(frame.left()), minX, std::max(minX, maxX));
    const long long y = std::clamp(static_cast<long long>(frame.top()), minY, std::max(minY, maxY));
    return { static_cast<int>(x), static_cast<int>(y) };
}

void DragWindowTo(QWidget* window, QPoint frameTopLeft, QPoint pointer)
{
    ErrorReporter::Guarded([&] {
        QWidget* top = requireWindow(window)->window();
        const QRect frame = top->frameGeometry();
        const ScreenArea s = screenUnder(pointer, top);
        const QRect area = s.available.isValid() ? s.available : s.full;
        const QPoint place = area.isValid()
            ? TitleBarKeptOn(QRect(frameTopLeft, frame.size()), top->geometry().top() - frame.top(), area)
            : frameTopLeft;
        if (place != top->pos())
            top->move(place);
    });
}

} // namespace GlobalMethods
