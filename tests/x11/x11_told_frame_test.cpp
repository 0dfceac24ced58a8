// A shown window's kept place on a real X server (the suite's own) while a
// window manager, played by the test, frames it step by step in the order
// mutter may take: it starts, writes the frame's size on the window, and
// only then puts the window into its frame. Until the frame is told the
// window has no place to keep (a place taken then would count the content's
// corner as the frame's); once told, its place is the frame's corner; with
// no window manager, the window is its own frame.
#include "services/desktop/window_placement.h"
#include "services/desktop/x_server.h"

#include <QMargins>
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
    }
    // _NET_FRAME_EXTENTS: left, right, top, bottom.
    void frameSizeWritten()
    {
        const uint32_t size[] = { uint32_t(kFrame.left()), uint32_t(kFrame.right()), uint32_t(kFrame.top()),
            uint32_t(kFrame.bottom()) };
        xcb_change_property(wm.get(), XCB_PROP_MODE_REPLACE, client, atom("_NET_FRAME_EXTENTS"),
            XCB_ATOM_CARDINAL, 32, 4, size);
        roundTrip();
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
    }
    std::optional<QPoint> place() { return GlobalMethods::framePlace(&window); }

    std::unique_ptr<xcb_connection_t, Disconnect> wm;
    xcb_window_t root = XCB_NONE;
    xcb_window_t owner = XCB_NONE;
    xcb_window_t frame = XCB_NONE;
    quint32 client = 0;
    QWidget window;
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

} // namespace

#endif
