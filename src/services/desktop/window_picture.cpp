/*
 * Copies part of a widget's rendering onto a canvas of exactly the requested size, then passes it
 * on for the black-and-white step.
 */
#include "services/desktop/window_picture.h"

#include "services/error_reporter.h"
#include "services/exceptions.h"
#include "services/graphics/graphic_utils.h"

#include <QPainter>
#include <QPixmap>
#include <QWidget>

namespace GlobalMethods {

QImage GetWindowPic(QWidget* window, int left, int top, int width, int height)
{
    return ErrorReporter::Guarded([&]() -> QImage {
        if (window == nullptr)
            throw NilObjectException();
        if (width <= 0 || height <= 0)
            return {};
        QImage grab(width, height, QImage::Format_ARGB32);
        // A new QImage's pixels are uninitialised, and the draw below covers only the overlap.
        grab.fill(Qt::black);
        const QRect wanted(left, top, width, height);
        const QRect inside = wanted.intersected(window->rect());
        if (!inside.isEmpty()) {
            QImage pixels = window->grab(inside).toImage();
            pixels.setDevicePixelRatio(1);
            // Scoped to this block, so painting has ended before the canvas is converted.
            QPainter painter(&grab);
            // With left -10 the overlap starts at 0 and lands at x 10; a 200-pixel grab of a
            // 100-wide part is scaled to 100.
            painter.drawImage(QRect(inside.topLeft() - wanted.topLeft(), inside.size()), pixels);
        }
        // Fully opaque, whatever the window's own pixels held.
        grab = grab.convertToFormat(QImage::Format_RGB32).convertToFormat(QImage::Format_ARGB32);
        return GraphicUtils::BlackAndWhite(grab);
    });
}

} // namespace GlobalMethods
