#include "services/desktop/compositing.h"

#include <QApplication>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#ifdef GLIMWAVER_HAVE_XCB
#include <QByteArray>
#include <xcb/xcb.h>
#endif

#include <cstdlib>

namespace GlobalMethods {
namespace {

const char* const kOpacityProperty = "glimwaverOpacity";

std::function<bool()> g_source;
bool g_composed = true;
QPointer<QTimer> g_watch;

#ifdef GLIMWAVER_HAVE_XCB
// The screen number of the display name (":0.1" is screen 1).
int displayScreen()
{
    const QByteArray display = qgetenv("DISPLAY");
    const qsizetype colon = display.lastIndexOf(':');
    const qsizetype dot = display.indexOf('.', colon < 0 ? 0 : colon);
    return dot < 0 ? 0 : std::atoi(display.constData() + dot + 1);
}

bool xServerComposes()
{
    auto* x11 = qApp != nullptr ? qApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    xcb_connection_t* connection = x11 != nullptr ? x11->connection() : nullptr;
    if (connection == nullptr)
        return true;
    const QByteArray name = "_NET_WM_CM_S" + QByteArray::number(displayScreen());
    xcb_intern_atom_reply_t* atom = xcb_intern_atom_reply(connection,
        xcb_intern_atom(connection, 0, static_cast<uint16_t>(name.size()), name.constData()), nullptr);
    if (atom == nullptr)
        return false;
    xcb_get_selection_owner_reply_t* owner
        = xcb_get_selection_owner_reply(connection, xcb_get_selection_owner(connection, atom->atom), nullptr);
    const bool owned = owner != nullptr && owner->owner != XCB_NONE;
    free(owner);
    free(atom);
    return owned;
}
#endif

bool askComposed()
{
    if (g_source)
        return g_source();
#ifdef GLIMWAVER_HAVE_XCB
    if (QGuiApplication::platformName() == QLatin1String("xcb"))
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
