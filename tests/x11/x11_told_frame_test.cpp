// A shown window's kept place on a real X server (the suite's own) while a
// window manager, played by the test, frames it step by step in the order
// mutter may take: it starts, writes the frame's size on the window, and
// only then puts the window into its frame. Until the frame is told the
// window has no place to keep (a place taken then would count the content's
// corner as the frame's); once told, its place is the frame's corner; with
// no window manager, the window is its own frame.
#include "services/desktop/window_placement.h"
#include "services/desktop/x_server.h"

#include <QAbstractNativeEventFilter>
#include <QApplication>
#include <QMargins>
#include <QMoveEvent>
#include <QPoint>
#include <QRect>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>

#ifdef GLIMWAVER_HAVE_XCB
#include <xcb/xcb.h>

namespace {

struct Disconnect {
    void operator()(xcb_connection_t* c) const { xcb_disconnect(c); }
};

const QRect kContent(300, 200, 240, 160);
// Left, top, right, bottom, as a window manager's title bar and borders.
const QMargins kFrame(2, 24, 2, 3);

// The number of requests the program's connection to the server has sent
// since `since`, a number requestsNow gave: each request has the next
// sequence number, and each of these asks for one more (a NoOperation).
uint32_t requestsNow()
{
    return xcb_no_operation(XServer::connection()).sequence;
}
uint32_t requestsSince(uint32_t since)
{
    return requestsNow() - since - 1;
}

// Keeps its frame's place as it moves, as the program's windows do, and
// counts the requests the program sends for each move: from the move's
// coming to the application's event filters (where the program's own
// filters read it) to the end of the window's own moveEvent.
class PlaceKeepingWindow : public QWidget {
public:
    PlaceKeepingWindow() = default;
    ~PlaceKeepingWindow() override { qApp->removeEventFilter(&m_moves); }
    PlaceKeepingWindow(const PlaceKeepingWindow&) = delete;
    PlaceKeepingWindow& operator=(const PlaceKeepingWindow&) = delete;

    // From now on, after the program's own filters are installed.
    void countRequests()
    {
        qApp->installEventFilter(&m_moves);
        moveRequests = 0;
    }

    std::optional<QPoint> kept;
    uint32_t moveRequests = 0;

protected:
    void moveEvent(QMoveEvent* event) override
    {
        QWidget::moveEvent(event);
        int top = 0;
        int left = 0;
        if (GlobalMethods::keepFramePlace(this, top, left))
            kept = QPoint(left, top);
        if (m_moves.since) {
            moveRequests += requestsSince(*m_moves.since);
            m_moves.since.reset();
        }
    }

private:
    // The application's filters are asked last installed first: this one
    // before the program's.
    struct MoveStart : QObject {
        explicit MoveStart(QWidget* of)
            : window(of)
        {
        }
        QWidget* window;
        std::optional<uint32_t> since;
        bool eventFilter(QObject* watched, QEvent* event) override
        {
            if (watched == window && event->type() == QEvent::Move)
                since = requestsNow();
            return false;
        }
    };
    MoveStart m_moves { this };
};

// The last mark the program has had written on its window.
class MarkSeen : public QAbstractNativeEventFilter {
public:
    MarkSeen(xcb_window_t window, xcb_atom_t mark)
        : m_window(window)
        , m_mark(mark)
    {
        qApp->installNativeEventFilter(this);
    }
    ~MarkSeen() override { qApp->removeNativeEventFilter(this); }
    MarkSeen(const MarkSeen&) = delete;
    MarkSeen& operator=(const MarkSeen&) = delete;

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* /*result*/) override
    {
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
        if (eventType == "xcb_generic_event_t" && (event->response_type & 0x7F) == XCB_PROPERTY_NOTIFY
            && static_cast<const xcb_property_notify_event_t*>(message)->window == m_window
            && static_cast<const xcb_property_notify_event_t*>(message)->atom == m_mark)
            ++marks;
        return false;
    }
    uint32_t marks = 0;

private:
    xcb_window_t m_window;
    xcb_atom_t m_mark;
};

class ToldFrame : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(XServer::running());
        wm.reset(xcb_connect(nullptr, nullptr));
        ASSERT_EQ(xcb_connection_has_error(wm.get()), 0);
        root = xcb_setup_roots_iterator(xcb_get_setup(wm.get())).data->root;
        // Shown where the test wants it, as if dragged there.
        window.setGeometry(kContent);
        GlobalMethods::setPlaceOnShow(false);
        window.show();
        GlobalMethods::setPlaceOnShow(true);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        client = XServer::windowOf(&window);
        ASSERT_NE(client, 0U);
        markSeen = std::make_unique<MarkSeen>(client, atom("GLIMWAVER_TEST_MARK"));
    }
    void TearDown() override
    {
        // The window back on the root before its frame goes (the frame's
        // children go with it), and the window manager's marks gone with it.
        if (frame != XCB_NONE) {
            xcb_reparent_window(wm.get(), client, root, int16_t(kContent.x()), int16_t(kContent.y()));
            xcb_destroy_window(wm.get(), frame);
        }
        xcb_delete_property(wm.get(), client, atom("_NET_FRAME_EXTENTS"));
        xcb_delete_property(wm.get(), root, atom("_NET_SUPPORTED"));
        if (owner != XCB_NONE)
            xcb_destroy_window(wm.get(), owner); // and its selection with it
        roundTrip();
        programHasSeenIt();
        QTest::qWait(50);
    }

    xcb_atom_t atom(const char* name) const
    {
        std::unique_ptr<xcb_intern_atom_reply_t, decltype(&free)> reply(
            xcb_intern_atom_reply(
                wm.get(), xcb_intern_atom(wm.get(), 0, uint16_t(strlen(name)), name), nullptr),
            &free);
        return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    }
    void roundTrip() const
    {
        free(xcb_get_input_focus_reply(wm.get(), xcb_get_input_focus(wm.get()), nullptr));
    }
    // The program has had every event the window manager caused so far:
    // the server sends a client its events in order, so once a mark written
    // after them has reached the program, they have too.
    void programHasSeenIt()
    {
        const uint32_t mark = ++marks;
        xcb_change_property(wm.get(), XCB_PROP_MODE_REPLACE, client, atom("GLIMWAVER_TEST_MARK"),
            XCB_ATOM_CARDINAL, 32, 1, &mark);
        roundTrip();
        ASSERT_TRUE(QTest::qWaitFor([&] { return markSeen->marks == mark; }, 3000))
            << "the program has not had the window manager's events: mark " << mark << ", seen "
            << markSeen->marks;
    }

    // It owns the screen's WM_S0 selection and says it writes frames'
    // sizes (_NET_SUPPORTED), or says nothing of them.
    void windowManagerStarts(bool writesFrameSizes = true)
    {
        owner = xcb_generate_id(wm.get());
        xcb_create_window(wm.get(), XCB_COPY_FROM_PARENT, owner, root, -10, -10, 1, 1, 0,
            XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT, 0, nullptr);
        xcb_set_selection_owner(wm.get(), owner, atom("WM_S0"), XCB_CURRENT_TIME);
        const xcb_atom_t supported = atom(writesFrameSizes ? "_NET_FRAME_EXTENTS" : "_NET_WM_NAME");
        xcb_change_property(
            wm.get(), XCB_PROP_MODE_REPLACE, root, atom("_NET_SUPPORTED"), XCB_ATOM_ATOM, 32, 1, &supported);
        roundTrip();
        programHasSeenIt();
    }
    // _NET_FRAME_EXTENTS: left, right, top, bottom.
    void frameSizeWritten()
    {
        const uint32_t size[] = { uint32_t(kFrame.left()), uint32_t(kFrame.right()), uint32_t(kFrame.top()),
            uint32_t(kFrame.bottom()) };
        xcb_change_property(wm.get(), XCB_PROP_MODE_REPLACE, client, atom("_NET_FRAME_EXTENTS"),
            XCB_ATOM_CARDINAL, 32, 4, size);
        roundTrip();
        programHasSeenIt();
    }
    // A frame round the window where it stands, and the window put into it.
    void putIntoFrame()
    {
        const QRect outer = kContent.marginsAdded(kFrame);
        frame = xcb_generate_id(wm.get());
        xcb_create_window(wm.get(), XCB_COPY_FROM_PARENT, frame, root, int16_t(outer.x()), int16_t(outer.y()),
            uint16_t(outer.width()), uint16_t(outer.height()), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
            XCB_COPY_FROM_PARENT, 0, nullptr);
        xcb_map_window(wm.get(), frame);
        xcb_reparent_window(wm.get(), client, frame, int16_t(kFrame.left()), int16_t(kFrame.top()));
        roundTrip();
        programHasSeenIt();
    }
    std::optional<QPoint> place() { return GlobalMethods::framePlace(&window); }

    // The frame moved by the window manager, as in a drag: the frame put
    // there, and the window told where it now is on the screen (a window
    // manager's synthetic ConfigureNotify, as ICCCM asks of it).
    void frameMovedTo(QPoint corner)
    {
        const uint32_t at[] = { uint32_t(corner.x()), uint32_t(corner.y()) };
        xcb_configure_window(wm.get(), frame, XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y, at);
        xcb_configure_notify_event_t moved {};
        moved.response_type = XCB_CONFIGURE_NOTIFY;
        moved.event = client;
        moved.window = client;
        moved.x = int16_t(corner.x() + kFrame.left());
        moved.y = int16_t(corner.y() + kFrame.top());
        moved.width = uint16_t(kContent.width());
        moved.height = uint16_t(kContent.height());
        xcb_send_event(
            wm.get(), 0, client, XCB_EVENT_MASK_STRUCTURE_NOTIFY, reinterpret_cast<const char*>(&moved));
        roundTrip();
    }

    std::unique_ptr<xcb_connection_t, Disconnect> wm;
    xcb_window_t root = XCB_NONE;
    xcb_window_t owner = XCB_NONE;
    xcb_window_t frame = XCB_NONE;
    quint32 client = 0;
    PlaceKeepingWindow window;
    uint32_t marks = 0;
    std::unique_ptr<MarkSeen> markSeen;
};

TEST_F(ToldFrame, AWindowKeepsItsFramesCornerOnlyOnceTheWindowManagerHasToldTheFrame)
{
    EXPECT_EQ(place(), std::optional<QPoint>(kContent.topLeft())) << "with no window manager";
    windowManagerStarts();
    EXPECT_EQ(place(), std::nullopt) << "under a window manager that has told no frame";
    frameSizeWritten();
    EXPECT_EQ(place(), std::nullopt) << "its frame's size written, the window not yet in that frame";
    putIntoFrame();
    const QPoint corner = kContent.marginsAdded(kFrame).topLeft();
    EXPECT_TRUE(QTest::qWaitFor([&] { return place() == std::optional<QPoint>(corner); }, 3000))
        << "in its frame, it is at " << (place() ? place()->x() : -1) << "," << (place() ? place()->y() : -1);
    window.hide();
    EXPECT_EQ(place(), std::nullopt) << "hidden";
}

// A window manager that writes no frame's size: the frame is the window it
// puts the window into; a window it leaves where it is has none.
TEST_F(ToldFrame, WhereNoFrameSizeIsWrittenTheFrameIsTheWindowThatHoldsIt)
{
    windowManagerStarts(false);
    EXPECT_EQ(place(), std::optional<QPoint>(kContent.topLeft())) << "not put into a frame";
    putIntoFrame();
    const QPoint corner = kContent.marginsAdded(kFrame).topLeft();
    EXPECT_TRUE(QTest::qWaitFor([&] { return place() == std::optional<QPoint>(corner); }, 3000))
        << "in its frame, it is at " << (place() ? place()->x() : -1) << "," << (place() ? place()->y() : -1);
}

// A drag on a remote display stutters if each move waits for the server:
// the window manager moves the frame, and the program keeps the window's
// frame's place at each step without asking the server anything. (Qt's xcb
// platform asks the frame's size itself once a move, before the program
// hears of the move.) What it keeps of the window manager goes with it: a
// window manager that ends, its frame's size left written on the window,
// leaves the window its own frame.
TEST_F(ToldFrame, ADragsMovesAreKeptWithoutAskingTheServer)
{
    windowManagerStarts();
    frameSizeWritten();
    putIntoFrame();
    QPoint corner = kContent.marginsAdded(kFrame).topLeft();
    ASSERT_TRUE(QTest::qWaitFor([&] { return place() == std::optional<QPoint>(corner); }, 3000));
    // The program's filters as it runs, and the counting after them.
    GlobalMethods::installOpenPlacement();
    window.countRequests();
    for (int step = 0; step < 10; ++step) {
        corner += QPoint(7, 4);
        frameMovedTo(corner);
        ASSERT_TRUE(QTest::qWaitFor([&] { return window.kept == std::optional<QPoint>(corner); }, 3000))
            << "step " << step << ": the window keeps " << (window.kept ? window.kept->x() : -1) << ","
            << (window.kept ? window.kept->y() : -1) << " for a frame at " << corner.x() << "," << corner.y();
    }
    EXPECT_EQ(window.moveRequests, 0U) << "requests sent to the server over a drag of 10 moves";

    // The server puts the window back on the screen where it was as its
    // window manager ends.
    const QPoint content = corner + QPoint(kFrame.left(), kFrame.top());
    xcb_reparent_window(wm.get(), client, root, int16_t(content.x()), int16_t(content.y()));
    xcb_destroy_window(wm.get(), frame);
    xcb_destroy_window(wm.get(), owner);
    frame = owner = XCB_NONE;
    roundTrip();
    programHasSeenIt();
    EXPECT_TRUE(QTest::qWaitFor([&] { return place() == std::optional<QPoint>(content); }, 3000))
        << "with its window manager gone, it is at " << (place() ? place()->x() : -1) << ","
        << (place() ? place()->y() : -1);
}

} // namespace

#endif
