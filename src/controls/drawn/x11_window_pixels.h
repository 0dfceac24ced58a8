#pragma once

#include <QRect>
#include <QSize>
#include <QtGlobal>

class QImage;

// Puts pixels straight into one X window through the X connection Qt's xcb
// platform opened, without Qt's repaint pass or backing store and without
// waiting for the server: a put is a request written to the socket, never
// answered. Only for a window whose pixels are laid out as a QImage of
// Format_RGB32 on this machine (a 24 or 32-bit TrueColor visual of 8-bit
// red, green, blue masks, 32 bits a pixel, the server's byte order ours);
// bind() finds that out. Built without xcb, or on another platform, nothing
// binds. Main thread only.
class X11WindowPixels {
public:
    X11WindowPixels() = default;
    ~X11WindowPixels();
    X11WindowPixels(const X11WindowPixels&) = delete;
    X11WindowPixels& operator=(const X11WindowPixels&) = delete;

    // The program draws on an X server this class can put to.
    static bool available();

    // Binds to window (an X window id, 0 for none): asks the server once for
    // its visual (a round trip) and makes its graphics context. True when
    // puts can go to it; the same window again answers without asking.
    bool bind(quintptr window);
    // Lets the window go (its graphics context freed).
    void release();
    quintptr window() const { return m_window; }
    bool bound() const { return m_gc != 0; }

    // Puts the rows of image that rows covers (clipped to the image) at the
    // same place of the window. They are sent when the event loop's pass
    // ends, together with the pass's other puts (a reply waited for on the
    // connection sends them first). image is Format_RGB32; rows are split
    // into requests the server takes. False when not bound or
    // nothing is put.
    bool put(const QImage& image, const QRect& rows);

    // Keeps image on the server, in a pixmap of the window's depth, in place
    // of the one kept before: copies from it then cost a request of a few
    // bytes instead of the pixels. Sent as puts are. False when not bound,
    // image is not Format_RGB32 or is too large for a pixmap.
    bool keep(const QImage& image);
    // image (the same data, unchanged since) is the one kept.
    bool keeps(const QImage& image) const;
    // Copies source, a rectangle of the kept image, to the window's top left
    // corner; sent as puts are. False when nothing is kept or source does
    // not lie within it.
    bool showKept(const QRect& source);

private:
    // Frees the kept pixmap.
    void dropKept();

    quintptr m_window = 0;
    quint32 m_gc = 0;
    quint8 m_depth = 0;
    quint32 m_pixmap = 0;
    QSize m_keptSize;
    qint64 m_keptImage = 0; // its cacheKey
};
