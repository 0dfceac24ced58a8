/*
 * Reads the files out of a drag's data for a list's owner, and paints a drag's picture translucent
 * before handing it to the QDrag.
 */
#include "controls/listbox/drag_image.h"

#include "services/error_reporter.h"

#include <QDrag>
#include <QMimeData>
#include <QPainter>
#include <QPixmap>

// The data pointer is read once, here, so the mime data has to be set on the drag before the item
// is made.
DragItem::DragItem(QDrag* drag)
    : m_drag(drag)
    , m_data(drag != nullptr ? drag->mimeData() : nullptr)
{
}

DragItem::DragItem(const QMimeData* data)
    : m_data(data)
{
}

QList<QUrl> DragItem::files() const
{
    QList<QUrl> result;
    if (m_data == nullptr || !m_data->hasUrls())
        return result;
    // Web addresses are left out, so data with URLs can still give an empty list.
    for (const QUrl& url : m_data->urls())
        if (url.isLocalFile())
            result.append(url);
    return result;
}

bool DragItem::hasFiles() const
{
    return !files().isEmpty();
}

namespace DragImages {

double DragImageOpacity(int imageFlags)
{
    switch (imageFlags) {
    case DragImageFlags::Dark:
        return 0.8;
    case DragImageFlags::Darker:
        return 0.9;
    default:
        return imageFlags >= DragImageFlags::Opaque ? 1.0 : 0.65;
    }
}

void SetDragImage(QDrag* drag, const QImage& picture, int offsetX, int offsetY, int imageFlags)
{
    ErrorReporter::Guarded([&] {
        if (drag == nullptr || picture.isNull())
            return;
        QImage shown(picture.size(), QImage::Format_ARGB32_Premultiplied);
        // A new QImage holds undefined pixels; without the fill they would show through the
        // translucent picture.
        shown.fill(Qt::transparent);
        {
            // The painter lives in its own scope so that it has finished with the image before the
            // pixmap is made from it.
            QPainter p(&shown);
            p.setOpacity(DragImageOpacity(imageFlags));
            p.drawImage(0, 0, picture);
        }
        drag->setPixmap(QPixmap::fromImage(shown));
        // The offset is the picture's corner seen from the pointer; Qt's hot
        // spot is the pointer seen from the corner.
        drag->setHotSpot(QPoint(-offsetX, -offsetY));
    });
}

} // namespace DragImages
