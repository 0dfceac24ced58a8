// The program's requests to a real X server (the suite's own, with no
// window manager) on windows that another client destroys under them: each
// refusal is said once in the log through the program's one home for the X
// server, Qt prints no X error for it, and the program goes on.
#include "services/desktop/screen_stacking.h"
#include "services/desktop/x_server.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QLoggingCategory>
#include <QStringList>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#ifdef GLIMWAVER_HAVE_XCB
#include <xcb/xcb.h>

namespace {

QStringList g_heard;

void hear(QtMsgType, const QMessageLogContext&, const QString& message)
{
    g_heard << message;
}

// Everything the program sent has been carried out, and every error the
// server sent for it handled (by the program or by Qt).
void settle()
{
    XServer::reply(xcb_get_input_focus_reply, xcb_get_input_focus(XServer::connection()), "GetInputFocus", 0);
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
}

class XServerRequests : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(XServer::running());
        other.reset(xcb_connect(nullptr, nullptr));
        ASSERT_EQ(xcb_connection_has_error(other.get()), 0);
        for (auto& w : windows) {
            w = std::make_unique<QWidget>();
            w->resize(120, 80);
            w->show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(w.get()));
        }
        settle();
        g_heard.clear();
        previous = qInstallMessageHandler(hear);
        // Qt reports an X error that nothing handled in its X11 plugin's
        // log, whose debug lines are off unless asked for.
        QLoggingCategory::setFilterRules(QStringLiteral("qt.qpa.xcb.debug=true"));
    }
    void TearDown() override
    {
        // Qt's own requests on the destroyed window as it lets its widget go
        // are Qt's to report.
        for (auto& w : windows)
            w.reset();
        settle();
        QLoggingCategory::setFilterRules(QString());
        qInstallMessageHandler(previous);
    }

    // The window destroyed by another client, as another program or a
    // window manager can.
    xcb_window_t destroyUnder(QWidget* window)
    {
        const xcb_window_t id = XServer::windowOf(window);
        xcb_destroy_window(other.get(), id);
        free(xcb_get_input_focus_reply(other.get(), xcb_get_input_focus(other.get()), nullptr));
        return id;
    }

    // The top-level windows bottom to top, as the server stacks them.
    std::vector<xcb_window_t> stacking()
    {
        std::vector<xcb_window_t> order;
        const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(other.get())).data->root;
        XServer::Reply<xcb_query_tree_reply_t> tree(
            xcb_query_tree_reply(other.get(), xcb_query_tree(other.get(), root), nullptr));
        if (tree)
            order.assign(xcb_query_tree_children(tree.get()),
                xcb_query_tree_children(tree.get()) + xcb_query_tree_children_length(tree.get()));
        return order;
    }
    bool under(QWidget* lower, QWidget* upper)
    {
        const std::vector<xcb_window_t> order = stacking();
        const auto low = std::find(order.begin(), order.end(), XServer::windowOf(lower));
        const auto up = std::find(order.begin(), order.end(), XServer::windowOf(upper));
        return low != order.end() && up != order.end() && low < up;
    }

    // What was said of the window, and Qt's reports of X errors.
    QStringList toldOf(xcb_window_t window) const
    {
        const QString id = QStringLiteral("0x%1").arg(window, 0, 16);
        QStringList told;
        for (const QString& m : g_heard)
            if (m.contains(id))
                told << m;
        return told;
    }
    static QStringList qtErrors()
    {
        QStringList errors;
        for (const QString& m : g_heard)
            if (m.contains(QLatin1String("XCB error")))
                errors << m;
        return errors;
    }

    std::unique_ptr<xcb_connection_t, decltype(&xcb_disconnect)> other { nullptr, &xcb_disconnect };
    std::unique_ptr<QWidget> windows[3];
    QtMessageHandler previous = nullptr;
};

// A floating window put under a dialog (the restack), the dialog kept above
// (its state): each asked twice of a window that is gone.
TEST_F(XServerRequests, ARequestOnAWindowDestroyedUnderItIsToldOnceAndTheProgramGoesOn)
{
    QWidget* gone = windows[0].get();
    QWidget* dialog = windows[1].get();
    QWidget* floating = windows[2].get();
    const xcb_window_t id = destroyUnder(gone);
    for (int twice = 0; twice < 2; ++twice) {
        GlobalMethods::StackUnder(gone, dialog);
        GlobalMethods::SetInTopLayer(gone, true);
    }
    const uint32_t below[] = { XCB_STACK_MODE_BELOW };
    EXPECT_FALSE(XServer::carriedOut(
        xcb_configure_window_checked(XServer::connection(), id, XCB_CONFIG_WINDOW_STACK_MODE, below),
        "ConfigureWindow: lowered by the test", id));
    settle();

    const QStringList told = toldOf(id);
    EXPECT_TRUE(qtErrors().isEmpty()) << g_heard.join(u'\n').toStdString();
    // The restack, the state and the test's own request, each once.
    EXPECT_EQ(told.size(), 3) << told.join(u'\n').toStdString();
    for (const char* what : { "under a dialog", "the window's states", "lowered by the test" })
        EXPECT_EQ(told.filter(QLatin1String(what)).size(), 1) << what << "\n"
                                                              << told.join(u'\n').toStdString();
    EXPECT_EQ(told.filter(QLatin1String("BadWindow")).size(), 3) << told.join(u'\n').toStdString();

    // The program goes on: its windows still stack as asked.
    GlobalMethods::StackUnder(dialog, floating);
    EXPECT_TRUE(under(dialog, floating));
    GlobalMethods::StackUnder(floating, dialog);
    EXPECT_TRUE(under(floating, dialog));
    const uint32_t above[] = { XCB_STACK_MODE_ABOVE };
    const xcb_window_t live = XServer::windowOf(floating);
    EXPECT_TRUE(XServer::carriedOut(
        xcb_configure_window_checked(XServer::connection(), live, XCB_CONFIG_WINDOW_STACK_MODE, above),
        "ConfigureWindow: raised by the test", live));
    EXPECT_TRUE(under(dialog, floating));
    settle();
    EXPECT_TRUE(toldOf(live).isEmpty()) << toldOf(live).join(u'\n').toStdString();
    EXPECT_TRUE(qtErrors().isEmpty()) << g_heard.join(u'\n').toStdString();
}

// Requests not waited for (as the ticker puts its frames): the error comes
// later, with the events, and is told once, not by Qt.
TEST_F(XServerRequests, AnErrorOfARequestNotWaitedForIsToldOnceWhenItComes)
{
    QWidget* gone = windows[0].get();
    const xcb_window_t id = destroyUnder(gone);
    xcb_connection_t* c = XServer::connection();
    for (int twice = 0; twice < 2; ++twice)
        XServer::watch(xcb_clear_area(c, 0, id, 0, 0, 10, 10), "ClearArea: cleared by the test", id);
    // And one on a live window, carried out.
    const xcb_window_t live = XServer::windowOf(windows[1].get());
    XServer::watch(xcb_clear_area(c, 0, live, 0, 0, 10, 10), "ClearArea: cleared by the test", live);
    xcb_flush(c);
    // The error comes with the events, as the event loop handles them.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !toldOf(id).isEmpty(); }, 5000))
        << g_heard.join(u'\n').toStdString();
    settle();
    const QStringList told = toldOf(id);
    EXPECT_EQ(told.size(), 1) << told.join(u'\n').toStdString();
    EXPECT_EQ(told.filter(QLatin1String("cleared by the test")).size(), 1) << told.join(u'\n').toStdString();
    EXPECT_TRUE(toldOf(live).isEmpty()) << toldOf(live).join(u'\n').toStdString();
    EXPECT_TRUE(qtErrors().isEmpty()) << g_heard.join(u'\n').toStdString();
}

// The server's atoms, asked once: the same as another client is given.
TEST_F(XServerRequests, AnAtomIsTheServersOwn)
{
    for (const char* name : { "_NET_WM_STATE", "_NET_WM_STATE_ABOVE", "WM_STATE" }) {
        XServer::Reply<xcb_intern_atom_reply_t> theirs(xcb_intern_atom_reply(other.get(),
            xcb_intern_atom(other.get(), 0, static_cast<uint16_t>(strlen(name)), name), nullptr));
        ASSERT_TRUE(theirs);
        EXPECT_EQ(XServer::atom(name), theirs->atom) << name;
        EXPECT_EQ(XServer::atom(name), theirs->atom) << name << ", asked again";
    }
}

} // namespace

#endif
