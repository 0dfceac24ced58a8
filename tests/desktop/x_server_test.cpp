#include "services/desktop/screen_stacking.h"
#include "services/desktop/x_server.h"

#include <QByteArray>
#include <QGuiApplication>
#include <QList>
#include <QStringList>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

#include <functional>
#include <vector>

// The X server's one home, where there is no X server (this suite runs
// offscreen), and the keeping of the atoms a server gives.
namespace {

// An asking of the server that answers from a list, one answer a call, and
// counts the calls for each name.
struct Server {
    QList<quint32> answers;
    QStringList asked;
    quint32 operator()(const QByteArray& name)
    {
        asked << QString::fromLatin1(name);
        return answers.isEmpty() ? 0 : answers.takeFirst();
    }
};

// A name the server answered is asked once; one it gave no atom for (0, a
// reply that did not come) is asked again the next time, and kept once
// answered.
TEST(AtomCacheTest, AnAtomTheServerDidNotGiveIsAskedAgainAndAGivenOneIsKept)
{
    struct Case {
        const char* what;
        QList<quint32> answers; // the server's, call after call
        std::vector<quint32> got; // what three lookups of one name give
        int asked; // how many times the server is asked
    };
    const Case cases[] = {
        { "answered at once", { 301 }, { 301, 301, 301 }, 1 },
        { "no answer once, then answered", { 0, 302 }, { 0, 302, 302 }, 2 },
        { "no answer twice, then answered", { 0, 0, 303 }, { 0, 0, 303 }, 3 },
        { "never answered", {}, { 0, 0, 0 }, 3 },
    };
    for (const Case& c : cases) {
        XServer::AtomCache cache;
        Server server { c.answers, {} };
        std::vector<quint32> got;
        for (int i = 0; i < 3; ++i)
            got.push_back(cache.atom("_NET_WM_STATE", std::ref(server)));
        EXPECT_EQ(got, c.got) << c.what;
        EXPECT_EQ(server.asked.size(), c.asked) << c.what;
    }
}

TEST(AtomCacheTest, EachNameIsKeptOnItsOwn)
{
    XServer::AtomCache cache;
    Server server { { 0, 401, 402 }, {} };
    EXPECT_EQ(cache.atom("WM_STATE", std::ref(server)), 0u);
    EXPECT_EQ(cache.atom("_NET_WM_STATE", std::ref(server)), 401u);
    EXPECT_EQ(cache.atom("WM_STATE", std::ref(server)), 402u);
    EXPECT_EQ(cache.atom("_NET_WM_STATE", std::ref(server)), 401u);
    EXPECT_EQ(server.asked, (QStringList { "WM_STATE", "_NET_WM_STATE", "WM_STATE" }));
}

// Offscreen there is no server: every window and atom is none, nothing is
// asked, and the stacking requests on shown windows do nothing and say
// nothing.
TEST(XServerTest, WithoutAnXServerEverythingIsNoneAndNothingIsAsked)
{
    ASSERT_NE(QGuiApplication::platformName(), QStringLiteral("xcb"));
    EXPECT_FALSE(XServer::running());
#ifdef GLIMWAVER_HAVE_XCB
    EXPECT_EQ(XServer::connection(), nullptr);
#endif
    for (const char* name : { "_NET_WM_STATE", "_NET_WM_STATE", "WM_S0" })
        EXPECT_EQ(XServer::atom(name), 0u) << name;

    QWidget dialog;
    QWidget floating;
    dialog.show();
    floating.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    EXPECT_EQ(XServer::windowOf(&dialog), 0u);
    EXPECT_EQ(XServer::windowOf(nullptr), 0u);

    static QStringList heard;
    heard.clear();
    const QtMessageHandler previous = qInstallMessageHandler(
        [](QtMsgType, const QMessageLogContext&, const QString& message) { heard << message; });
    GlobalMethods::SetInTopLayer(&dialog, true);
    GlobalMethods::SetInTopLayer(&dialog, false);
    GlobalMethods::StackUnder(&floating, &dialog);
    GlobalMethods::GiveKeyboard(&dialog);
    const std::vector<int> places = GlobalMethods::ScreenStackingPlaces({ &dialog, &floating });
    qInstallMessageHandler(previous);
    EXPECT_EQ(places, (std::vector<int> { -1, -1 }));
    heard.removeIf(
        [](const QString& m) { return m.startsWith(QLatin1String("This plugin does not support")); });
    EXPECT_TRUE(heard.isEmpty()) << heard.join(u'\n').toStdString();
}

} // namespace
