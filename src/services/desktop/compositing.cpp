/*
 * Keeps the opacity each window asked for in a property on the window, and shows it only while
 * windows are composed. ApplyWindowOpacity records the wish and, for a translucent window, keeps a
 * timer running. Each tick compares a fresh answer with g_composed and refreshes the windows when
 * it differs; the timer stops once no translucent window is left.
 */
#include "services/desktop/compositing.h"

#include "services/desktop/x_server.h"

#include <QApplication>
#include <QByteArray>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <cstdlib>

namespace GlobalMethods {
namespace {

const char* const kOpacityProperty = "glimwaverOpacity";

// When empty, the X server or the platform's default answers.
std::function<bool()> g_source;
// The answer the windows were last shown with, which the timer compares against.
bool g_composed = true;
// The application owns the timer; the QPointer turns null when it is deleted.
QPointer<QTimer> g_watch;

#ifdef GLIMWAVER_HAVE_XCB
// The screen number of the display name (":0.1" is screen 1).
int displayScreen()
{
    const QByteArray display = qgetenv("DISPLAY");
    const qsizetype colon = display.lastIndexOf(':');
    // Searched from the colon on, so dots in a host name don't count: "my.host:0.1" gives 1,
    // "my.host:0" gives 0.
    const qsizetype dot = display.indexOf('.', colon < 0 ? 0 : colon);
    return dot < 0 ? 0 : std::atoi(display.constData() + dot + 1);
}

bool xServerComposes()
{
    xcb_connection_t* connection = XServer::connection();
    if (connection == nullptr)
        return true;
    const QByteArray name = "_NET_WM_CM_S" + QByteArray::number(displayScreen());
    const xcb_atom_t selection = XServer::atom(name.constData());
    if (selection == XCB_NONE)
        return false;
    const XServer::Reply<xcb_get_selection_owner_reply_t> owner
        = XServer::reply(xcb_get_selection_owner_reply, xcb_get_selection_owner(connection, selection),
            "GetSelectionOwner: the compositing manager", 0);
    return owner && owner->owner != XCB_NONE;
}
#endif

bool askComposed()
{
    if (g_source)
        return g_source();
#ifdef GLIMWAVER_HAVE_XCB
    if (XServer::running())
        return xServerComposes();
#endif
    return true;
}

double shownOpacity(double asked)
{
    return g_composed ? asked : 1.0;
}

QList<QWidget*> translucentWindows()
{
    QList<QWidget*> list;
    // A window that never asked has an invalid property, which would read as 0.0 and pass for
    // translucent without the first test.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->property(kOpacityProperty).isValid() && w->property(kOpacityProperty).toDouble() < 1.0)
            list.append(w);
    return list;
}

void watchCompositor()
{
    if (!g_watch.isNull() || QCoreApplication::instance() == nullptr)
        return;
    g_watch = new QTimer(QCoreApplication::instance());
    g_watch->setInterval(kCompositorCheckMs);
    QObject::connect(g_watch.data(), &QTimer::timeout, [] {
        if (translucentWindows().isEmpty()) {
            g_watch->stop();
            return;
        }
        // The refresh asks again and stores the answer in g_composed, so one change leads to one
        // refresh.
        if (askComposed() != g_composed)
            RefreshWindowOpacities();
    });
    g_watch->start();
}

} // namespace

bool CompositingManagerRunning()
{
    return askComposed();
}

void setCompositingSource(std::function<bool()> source)
{
    g_source = std::move(source);
}

void ApplyWindowOpacity(QWidget* window, double opacity)
{
    window->setProperty(kOpacityProperty, opacity);
    g_composed = askComposed();
    window->setWindowOpacity(shownOpacity(opacity));
    if (opacity < 1.0) {
        watchCompositor();
        // watchCompositor leaves an existing timer alone, so one that stopped itself is started
        // again here.
        if (!g_watch.isNull() && !g_watch->isActive())
            g_watch->start();
    }
}

void RefreshWindowOpacities()
{
    g_composed = askComposed();
    for (QWidget* w : QApplication::topLevelWidgets()) {
        const QVariant asked = w->property(kOpacityProperty);
        if (asked.isValid())
            w->setWindowOpacity(shownOpacity(asked.toDouble()));
    }
}

} // namespace GlobalMethods
