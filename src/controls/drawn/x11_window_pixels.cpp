#include "controls/drawn/x11_window_pixels.h"

#include "services/desktop/x_server.h"

#include <QAbstractEventDispatcher>
#include <QGuiApplication>
#include <QImage>
#include <QPointer>
#include <QSysInfo>
#include <QThread>

#if defined(GLIMWAVER_HAVE_XCB) && QT_CONFIG(xcb)
#include <algorithm>

namespace {

// The connection Qt's xcb platform draws through; none elsewhere or once
// the application is gone.
xcb_connection_t* qtXcbConnection()
{
    return XServer::connection();
}

// The depth of visual when a QImage of Format_RGB32 is its pixel layout;
// 0 otherwise.
quint8 rgb32DepthOf(const xcb_setup_t* setup, xcb_visualid_t visual)
{
    const quint8 ourOrder = QSysInfo::ByteOrder == QSysInfo::LittleEndian ? XCB_IMAGE_ORDER_LSB_FIRST
                                                                          : XCB_IMAGE_ORDER_MSB_FIRST;
    if (setup->image_byte_order != ourOrder)
        return 0;
    quint8 depth = 0;
    for (auto screen = xcb_setup_roots_iterator(setup); screen.rem != 0 && depth == 0;
         xcb_screen_next(&screen)) {
        for (auto d = xcb_screen_allowed_depths_iterator(screen.data); d.rem != 0 && depth == 0;
             xcb_depth_next(&d)) {
            for (auto v = xcb_depth_visuals_iterator(d.data); v.rem != 0; xcb_visualtype_next(&v)) {
                const xcb_visualtype_t& type = *v.data;
                if (type.visual_id != visual)
                    continue;
                if (type._class == XCB_VISUAL_CLASS_TRUE_COLOR && type.red_mask == 0xff0000u
                    && type.green_mask == 0xff00u && type.blue_mask == 0xffu
                    && (d.data->depth == 24 || d.data->depth == 32))
                    depth = d.data->depth;
                break;
            }
        }
    }
    if (depth == 0)
        return 0;
    for (auto f = xcb_setup_pixmap_formats_iterator(setup); f.rem != 0; xcb_format_next(&f))
        if (f.data->depth == depth)
            return f.data->bits_per_pixel == 32 && f.data->scanline_pad <= 32 ? depth : 0;
    return 0;
}

// Sends what the puts of one pass of the event loop queued, in one write,
// as the pass ends: the information lines step on the same beat, and each
// write wakes the X server. The dispatcher says when a pass ends, waiting or
// not (aboutToBlock before it sleeps, awake after a pass); without one the
// puts go out at once.
void sendAtTheEndOfThePass(xcb_connection_t* c)
{
    static bool queued = false;
    static QPointer<QAbstractEventDispatcher> hooked;
    QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance(QThread::currentThread());
    if (dispatcher == nullptr) {
        xcb_flush(c);
        return;
    }
    if (hooked != dispatcher) {
        hooked = dispatcher;
        const auto send = [] {
            if (!queued)
                return;
            queued = false;
            if (xcb_connection_t* connection = qtXcbConnection())
                xcb_flush(connection);
        };
        QObject::connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, dispatcher, send);
        QObject::connect(dispatcher, &QAbstractEventDispatcher::awake, dispatcher, send);
    }
    queued = true;
}

// Puts the rows top to bottom of image at the same place of drawable, in
// bands the server takes (its request limit is in 4-byte units; a put's
// header takes 24 bytes).
void putRows(xcb_connection_t* c, xcb_drawable_t drawable, xcb_gcontext_t gc, quint8 depth,
    const QImage& image, int top, int bottom)
{
    const auto bytesPerLine = static_cast<quint32>(image.bytesPerLine());
    const quint32 limit = quint32(xcb_get_setup(c)->maximum_request_length) * 4;
    const int band = static_cast<int>(std::max<quint32>(1, (limit - 24) / bytesPerLine));
    for (int y = top; y <= bottom; y += band) {
        const int height = std::min(band, bottom - y + 1);
        XServer::watch(
            xcb_put_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, drawable, gc, static_cast<quint16>(image.width()),
                static_cast<quint16>(height), 0, static_cast<qint16>(y), 0, depth,
                bytesPerLine * static_cast<quint32>(height), image.constScanLine(y)),
            "PutImage: the ticker's frame", drawable);
    }
}

} // namespace

X11WindowPixels::~X11WindowPixels()
{
    release();
}

bool X11WindowPixels::available()
{
    return qtXcbConnection() != nullptr;
}

bool X11WindowPixels::bind(quintptr window)
{
    if (window == m_window && window != 0)
        return bound();
    release();
    xcb_connection_t* c = qtXcbConnection();
    if (c == nullptr || window == 0)
        return false;
    m_window = window;
    const auto id = static_cast<xcb_window_t>(window);
    const XServer::Reply<xcb_get_window_attributes_reply_t> attributes
        = XServer::reply(xcb_get_window_attributes_reply, xcb_get_window_attributes(c, id),
            "GetWindowAttributes: the ticker's window", id);
    if (!attributes)
        return false;
    m_depth = rgb32DepthOf(xcb_get_setup(c), attributes->visual);
    if (m_depth == 0)
        return false;
    // No exposure events for what a put cannot draw: the window's own
    // exposures repaint it.
    const quint32 values[] = { 0 };
    const xcb_gcontext_t gc = xcb_generate_id(c);
    if (!XServer::carriedOut(xcb_create_gc_checked(c, gc, id, XCB_GC_GRAPHICS_EXPOSURES, values),
            "CreateGC: the ticker's graphics context", id))
        return false;
    m_gc = gc;
    return true;
}

void X11WindowPixels::release()
{
    dropKept();
    if (m_gc != 0) {
        // Without the application its connection is closed, and the
        // server freed the context with it.
        if (xcb_connection_t* c = qtXcbConnection())
            XServer::watch(xcb_free_gc(c, m_gc), "FreeGC: the ticker's graphics context",
                static_cast<quint32>(m_window));
    }
    m_gc = 0;
    m_window = 0;
    m_depth = 0;
}

bool X11WindowPixels::put(const QImage& image, const QRect& rows)
{
    xcb_connection_t* c = bound() ? qtXcbConnection() : nullptr;
    if (c == nullptr || image.format() != QImage::Format_RGB32 || image.width() > 0xffff)
        return false;
    const int top = std::max(rows.top(), 0);
    const int bottom = std::min(rows.bottom(), image.height() - 1);
    if (rows.isEmpty() || image.isNull() || top > bottom)
        return false;
    putRows(c, static_cast<xcb_drawable_t>(m_window), m_gc, m_depth, image, top, bottom);
    sendAtTheEndOfThePass(c);
    return true;
}

bool X11WindowPixels::keep(const QImage& image)
{
    dropKept();
    xcb_connection_t* c = bound() ? qtXcbConnection() : nullptr;
    // A pixmap's sides are 16-bit; a put's offsets too.
    if (c == nullptr || image.format() != QImage::Format_RGB32 || image.isNull() || image.width() > 0x7fff
        || image.height() > 0x7fff)
        return false;
    const xcb_pixmap_t pixmap = xcb_generate_id(c);
    XServer::watch(xcb_create_pixmap(c, m_depth, pixmap, static_cast<xcb_drawable_t>(m_window),
                       static_cast<quint16>(image.width()), static_cast<quint16>(image.height())),
        "CreatePixmap: the ticker's kept line", static_cast<quint32>(m_window));
    putRows(c, pixmap, m_gc, m_depth, image, 0, image.height() - 1);
    sendAtTheEndOfThePass(c);
    m_pixmap = pixmap;
    m_keptSize = image.size();
    m_keptImage = image.cacheKey();
    return true;
}

bool X11WindowPixels::keeps(const QImage& image) const
{
    return m_pixmap != 0 && image.cacheKey() == m_keptImage && image.size() == m_keptSize;
}

bool X11WindowPixels::showKept(const QRect& source)
{
    xcb_connection_t* c = m_pixmap != 0 ? qtXcbConnection() : nullptr;
    if (c == nullptr || source.isEmpty() || !QRect(QPoint(0, 0), m_keptSize).contains(source))
        return false;
    XServer::watch(xcb_copy_area(c, m_pixmap, static_cast<xcb_drawable_t>(m_window), m_gc,
                       static_cast<qint16>(source.x()), static_cast<qint16>(source.y()), 0, 0,
                       static_cast<quint16>(source.width()), static_cast<quint16>(source.height())),
        "CopyArea: the ticker's step", static_cast<quint32>(m_window));
    sendAtTheEndOfThePass(c);
    return true;
}

void X11WindowPixels::dropKept()
{
    if (m_pixmap != 0) {
        if (xcb_connection_t* c = qtXcbConnection())
            XServer::watch(xcb_free_pixmap(c, m_pixmap), "FreePixmap: the ticker's kept line",
                static_cast<quint32>(m_window));
    }
    m_pixmap = 0;
    m_keptSize = QSize();
    m_keptImage = 0;
}

#else

X11WindowPixels::~X11WindowPixels() = default;

bool X11WindowPixels::available()
{
    return false;
}

bool X11WindowPixels::bind(quintptr)
{
    return false;
}

void X11WindowPixels::release() { }

bool X11WindowPixels::put(const QImage&, const QRect&)
{
    return false;
}

bool X11WindowPixels::keep(const QImage&)
{
    return false;
}

bool X11WindowPixels::keeps(const QImage&) const
{
    return false;
}

bool X11WindowPixels::showKept(const QRect&)
{
    return false;
}

void X11WindowPixels::dropKept() { }

#endif
