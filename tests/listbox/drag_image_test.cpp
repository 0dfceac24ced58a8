// The picture a drag shows under the pointer.
#include "controls/listbox/drag_image.h"

#include <QDrag>
#include <QMimeData>
#include <QWidget>

#include <gtest/gtest.h>

// Sets a picture on a QDrag and reads it back from the drag's own pixmap and hot spot, so no drag
// has to run. The last test asks a DragItem which local files its mime data holds.
TEST(DragImageTest, MissingPictureLeavesTheDragAlone)
{
    QWidget source;
    QDrag drag(&source);
    drag.setHotSpot(QPoint(3, 4));
    DragImages::SetDragImage(&drag, QImage(), 12, 5, 1);
    DragImages::SetDragImage(nullptr, QImage(8, 8, QImage::Format_ARGB32), 12, 5, 1);
    EXPECT_TRUE(drag.pixmap().isNull());
    EXPECT_EQ(drag.hotSpot(), QPoint(3, 4));
}

TEST(DragImageTest, OffsetPlacesThePictureCornerFromThePointer)
{
    QWidget source;
    // The picture is opaque black, so the alpha read back is the opacity the flags chose: 166 of
    // 255 is 65%, 204 is 80%, 230 is 90%.
    for (auto [flags, alpha] : { std::pair { 0, 166 }, std::pair { 1, 204 }, std::pair { 2, 230 }, std::pair { 3, 255 } }) {
        QDrag drag(&source);
        QImage picture(10, 6, QImage::Format_ARGB32);
        picture.fill(Qt::black);
        DragImages::SetDragImage(&drag, picture, 12, 5, flags);
        // A hot spot is measured from the picture's corner, so a corner 12 right of and 5 below
        // the pointer gives negative values.
        EXPECT_EQ(drag.hotSpot(), QPoint(-12, -5));
        const QImage shown = drag.pixmap().toImage();
        ASSERT_EQ(shown.size(), QSize(10, 6));
        EXPECT_NEAR(shown.pixelColor(4, 3).alpha(), alpha, 2) << flags;
    }
}

TEST(DragImageTest, DragItemSeesLocalFilesOnly)
{
    QMimeData data;
    data.setUrls({ QUrl(QStringLiteral("https://example.org/a.wav")) });
    EXPECT_FALSE(DragItem(&data).hasFiles());
    data.setUrls({ QUrl(QStringLiteral("https://example.org/a.wav")), QUrl::fromLocalFile(QStringLiteral("/tmp/b.wav")) });
    EXPECT_TRUE(DragItem(&data).hasFiles());
    EXPECT_EQ(DragItem(&data).files().size(), 1);
    EXPECT_FALSE(DragItem(static_cast<const QMimeData*>(nullptr)).hasFiles());
}
