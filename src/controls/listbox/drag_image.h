#pragma once

#include <QImage>
#include <QList>
#include <QPoint>
#include <QUrl>

class QDrag;
class QMimeData;

// What a list tells its owner about a drag: on a drag's start the QDrag
// being prepared (its data can still be filled), while something is dragged
// over or dropped on a list only the data it carries. Main thread only.
class DragItem {
public:
    explicit DragItem(QDrag* drag);
    explicit DragItem(const QMimeData* data);

    // The drag being prepared; null once the drag is under way.
    QDrag* drag() const { return m_drag; }
    // The data the drag carries; null for none.
    const QMimeData* data() const { return m_data; }
    // True when the drag carries at least one local file.
    bool hasFiles() const;
    QList<QUrl> files() const;

private:
    QDrag* m_drag = nullptr;
    const QMimeData* m_data = nullptr;
};

// Image flags of a drag picture, the translucency it is shown with.
namespace DragImageFlags {
inline constexpr int Standard = 0;
inline constexpr int Dark = 1;
inline constexpr int Darker = 2;
inline constexpr int Opaque = 3;
} // namespace DragImageFlags

namespace DragImages {

// The opacity a drag picture is shown with for its image flags: 0.65
// standard, 0.8 dark, 0.9 darker, opaque for 3 and more; a negative flag
// counts as standard.
double DragImageOpacity(int imageFlags);

// Gives the drag being prepared its picture: the picture's top-left corner
// lies at (offsetX, offsetY) from the pointer, shown with the translucency of
// imageFlags. A null picture, or no drag, leaves the drag as it is. Failures
// go to the error handler.
void SetDragImage(QDrag* drag, const QImage& picture, int offsetX, int offsetY, int imageFlags);

} // namespace DragImages
