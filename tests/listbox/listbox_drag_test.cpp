// Row drags out of a list, drags over it, and drag reorder.
#include "listbox_fixture.h"

#include <QDrag>
#include <QDragEnterEvent>
#include <QMimeData>
#include <QScrollBar>
#include <QUrl>

using namespace ListboxTypes;

namespace {

// Drives a list with synthetic mouse and drag events and checks what it drags, marks, scrolls and
// reorders. For drags out of the list, recordDrags first puts in a runner that notes each drag
// here and returns at once, then dragFrom makes the gesture. For drags over it, a test accepts a
// mime type, sends enter, and then dragOver or a drop straight to the viewport. The reorder test
// joins the two, sending its drop from inside the runner.
struct RecordedDrag {
    int runs = 0;
    QPoint hotSpot;
    QImage picture;
};

} // namespace

class ListboxDragTest : public ListFixture {
protected:
    // Starts a drag as the mouse does: press, then move with the button held.
    void dragFrom(const QPoint& p)
    {
        QTest::mousePress(list->viewport(), Qt::LeftButton, {}, p);
        QTest::mouseMove(list->viewport(), p + QPoint(0, 2));
        QTest::mouseMove(list->viewport(), p + QPoint(0, 30));
        QTest::mouseRelease(list->viewport(), Qt::LeftButton, {}, p + QPoint(0, 30));
    }

    // The runner is set on the Listbox class, not on one list, and keeps a reference to `into`, so
    // the record must outlive every drag that is run with it. Call this before dragFrom.
    void recordDrags(RecordedDrag& into, std::function<void(QDrag&)> during = {})
    {
        Listbox::setDragRunner([&into, during](QDrag& drag) {
            ++into.runs;
            into.hotSpot = drag.hotSpot();
            into.picture = drag.pixmap().toImage();
            // The drag and its mime data still exist here, so `during` can send events that use
            // them.
            if (during)
                during(drag);
            return Qt::MoveAction;
        });
    }

    // Sends a drag-over in the list's own coordinates (heading included).
    void dragOver(const QMimeData& data, int y)
    {
        const QPoint vp = list->viewport()->mapFrom(list.get(), QPoint(20, y));
        QDragMoveEvent move(vp, Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, {});
        QApplication::sendEvent(list->viewport(), &move);
    }

    void enter(const QMimeData& data)
    {
        QDragEnterEvent e(QPoint(20, 20), Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, {});
        QApplication::sendEvent(list->viewport(), &e);
    }
};

TEST_F(ListboxDragTest, OneRowGetsItsImageWhereThePointerGrabbedIt)
{
    ListboxPlus& l = make(20, 3);
    l.setEnableDrag(true);
    l.events.DragRow = [](DragItem&, int) { return true; };
    l.setScrollPosition(4); // row 5 is the second visible row, 34 pixels below the list's top
    // The rows are 18 pixels high, so the first visible one, row 4, starts at 16 and row 5 at 16 +
    // 18 = 34.
    ASSERT_EQ(l.YFromRow(5), 34);
    l.setListIndex(5);
    RecordedDrag d;
    recordDrags(d);
    // 40 pixels from the list's left, 5 below the row's top.
    dragFrom(l.viewport()->mapFrom(&l, QPoint(40, 39)));
    ASSERT_EQ(d.runs, 1);
    // The press at y 39 is 39 - 34 = 5 pixels into the row, and the image starts at the list's
    // left edge, so the row picture lies exactly over the row it came from.
    EXPECT_EQ(d.hotSpot, QPoint(40, 5));
    EXPECT_EQ(d.picture.size(), QSize(l.width() - 15, 18));
    EXPECT_EQ(l.MarkRows, (QList<int> { 5 }));
    // The dark translucency of a row image, over its frame colour.
    EXPECT_NEAR(d.picture.pixelColor(0, 0).alpha(), 204, 2);
    EXPECT_EQ(l.ListIndex(), 5);
}

TEST_F(ListboxDragTest, SeveralRowsGetACountBadge)
{
    ListboxPlus& l = make(10, 2);
    l.setEnableDrag(true);
    l.setSelectionType(Listbox::SelectionMultiple);
    l.events.DragRow = [](DragItem&, int) { return true; };
    for (int r : { 2, 3, 4 })
        l.setSelected(r, true);
    RecordedDrag d;
    recordDrags(d);
    const QPoint press = cellPoint(3, 0, 50);
    dragFrom(press);
    ASSERT_EQ(d.runs, 1);
    // Pressing one selected row drags the whole selection, not just row 3.
    EXPECT_EQ(l.MarkRows, (QList<int> { 2, 3, 4 }));
    // dy is the row's top seen from the press, zero or negative. For a press 9 pixels into the row
    // it is -9 and the hot spot's y is 4, which puts the badge's top 5 pixels below the row's top
    // wherever in the row the press was.
    const int dy = l.YFromRow(3) - l.mouseDownY();
    EXPECT_EQ(d.hotSpot, QPoint(-12, -(dy + 5)));
    ASSERT_EQ(d.picture.size(), QSize(24, 24));
    EXPECT_EQ(d.picture.pixelColor(0, 0).alpha(), 0) << "corners outside the disc are clear";
    const QColor top = d.picture.pixelColor(12, 2);
    EXPECT_GT(top.red(), 150);
    EXPECT_LT(top.green(), 40);
}

TEST_F(ListboxDragTest, BadgeIsARedDiscWithTheCountInWhite)
{
    ListboxPlus& l = make(1, 1);
    const QImage badge = l.CountBadge(3);
    ASSERT_EQ(badge.size(), QSize(24, 24));
    // Counts bright pixels in the middle 12 by 12 of the badge. Lightness is the mean of the
    // largest and smallest channel, so even full red reaches only about 127 and cannot pass for
    // the white digit.
    int white = 0;
    for (int y = 6; y < 18; ++y)
        for (int x = 6; x < 18; ++x)
            if (badge.pixelColor(x, y).lightness() > 200)
                ++white;
    EXPECT_GT(white, 5);
    // The shade falls from the top to the bottom.
    EXPECT_GT(badge.pixelColor(12, 1).red(), badge.pixelColor(12, 22).red());
}

TEST_F(ListboxDragTest, PendingClickEditNeverOpensAfterADrag)
{
    ListboxPlus& l = make(6, 3);
    l.setEnableDrag(true);
    l.firstEditCol = 1;
    l.lastEditCol = 1;
    l.events.DragRow = [](DragItem&, int) { return true; };
    RecordedDrag d;
    recordDrags(d);
    const QPoint onText = cellPoint(2, 1, 6);
    click(onText);
    // The click has to leave the cell waiting as an edit candidate first, or the drag would have
    // nothing to cancel.
    ASSERT_TRUE(waitFor([&] { return l.editCandidateRow() == 2; }));
    dragFrom(onText);
    ASSERT_EQ(d.runs, 1);
    // Waits past the click interval, since an editor still pending would open only then.
    QTest::qWait(kInterval + 60);
    EXPECT_EQ(l.ActiveCell(), nullptr);
}

TEST_F(ListboxDragTest, OwnerRefusingTheRowDragStopsIt)
{
    // No DragRow handler is set, unlike in the tests above, so nothing answers true for the row
    // and the runner is not reached.
    ListboxPlus& l = make(6, 2);
    l.setEnableDrag(true);
    l.setListIndex(1);
    RecordedDrag d;
    recordDrags(d);
    dragFrom(cellPoint(1, 0, 30));
    EXPECT_EQ(d.runs, 0);
}

TEST_F(ListboxDragTest, DragOverScrollsOneRowPerEventAndLimitsTheDropRow)
{
    ListboxPlus& l = make(30, 2, 300, 200);
    l.acceptDropType(Listbox::kRowsMimeType);
    QMimeData data;
    data.setData(Listbox::kRowsMimeType, "0");
    enter(data);
    l.setScrollPosition(5);

    dragOver(data, 5); // in the heading: the row above the first visible one
    EXPECT_EQ(l.DropRow, 4);
    EXPECT_EQ(l.ScrollPosition(), 4);
    dragOver(data, 5);
    EXPECT_EQ(l.ScrollPosition(), 3);

    const int maxTop = l.verticalScrollBar()->maximum();
    // Each event scrolls at most one row, so 40 are more than enough to reach the end of 30 rows;
    // the extra ones check that scrolling stops there.
    for (int i = 0; i < 40; ++i)
        dragOver(data, l.height() - 1);
    EXPECT_EQ(l.ScrollPosition(), maxTop);
    EXPECT_LE(l.ScrollPosition(), l.RowCount() - 1);

    // A point far below the list is held to the last row, 30 - 1 = 29.
    dragOver(data, 5000);
    EXPECT_EQ(l.DropRow, 29);
}

TEST_F(ListboxDragTest, EmptyListTakesDragsWithoutScrolling)
{
    ListboxPlus& l = make(0, 2);
    l.acceptDropType(QStringLiteral("text/uri-list"));
    QMimeData data;
    data.setUrls({ QUrl::fromLocalFile(QStringLiteral("/tmp/a.wav")) });
    enter(data);
    EXPECT_TRUE(l.folderItemDrag);
    // Heights from the top edge downwards, where a list with rows would scroll or pick another
    // drop row.
    for (int y : { 0, 5, 100, 199 })
        dragOver(data, y);
    EXPECT_EQ(l.DropRow, 0);
    EXPECT_EQ(l.ScrollPosition(), 0);
    QDropEvent drop(QPointF(20, 20), Qt::CopyAction, &data, Qt::LeftButton, {});
    QApplication::sendEvent(l.viewport(), &drop);

    QMimeData text;
    text.setText(QStringLiteral("x"));
    l.acceptDropType(QStringLiteral("text/plain"));
    enter(text);
    // The flag follows the latest drag to enter: the file drag set it, and plain text clears it
    // again.
    EXPECT_FALSE(l.folderItemDrag);
}

TEST_F(ListboxDragTest, DropOnTheSameListReordersTheRows)
{
    ListboxPlus& l = make(6, 1);
    l.setEnableDragReorder(true);
    l.setListIndex(1);
    QList<int> reorders;
    bool doneDuringReorder = false;
    // Returning false leaves the move to the list, as the cell texts below show. The flag is
    // copied here because it is true only during the reorder and is false again once the drag
    // ends.
    l.events.DragReorderRows = [&](int position, int) {
        reorders.append(position);
        doneDuringReorder = l.DragReorderDone;
        return false;
    };
    RecordedDrag d;
    recordDrags(d, [this](QDrag& drag) {
        const QRect target = list->visualRect(list->listModel()->index(4, 0));
        // A point in the lower part of row 4 means the gap after it, which is position 5.
        const QPoint lower(20, target.bottom() - 2);
        QDragEnterEvent e(lower, Qt::MoveAction, drag.mimeData(), Qt::LeftButton, {});
        QApplication::sendEvent(list->viewport(), &e);
        QDragMoveEvent m(lower, Qt::MoveAction, drag.mimeData(), Qt::LeftButton, {});
        QApplication::sendEvent(list->viewport(), &m);
        QDropEvent drop(lower, Qt::MoveAction, drag.mimeData(), Qt::LeftButton, {});
        QApplication::sendEvent(list->viewport(), &drop);
    });
    dragFrom(cellPoint(1, 0, 30));
    ASSERT_EQ(d.runs, 1);
    // The position counts the rows as they were before the move. Taking row 1 out shifts the later
    // ones up, so the row dropped at 5 ends at index 4, between r4c0 and r5c0.
    EXPECT_EQ(reorders, (QList<int> { 5 }));
    EXPECT_TRUE(doneDuringReorder);
    EXPECT_FALSE(l.DragReorderDone);
    EXPECT_EQ(l.Cell(-1, 0), QStringLiteral("r0c0\rr2c0\rr3c0\rr4c0\rr1c0\rr5c0"));
    EXPECT_EQ(l.ListIndex(), 4) << "the moved row stays selected";
}

TEST_F(ListboxDragTest, RowImageDrawsOnlyAlignedTextsInAFrame)
{
    // 30 rows and 10 usable rows: the image leaves out the scroll bar's 15 pixels.
    ListboxPlus& l = make(30, 3, 300, (10 + 2) * 18 + 16);
    ASSERT_EQ(l.numRowsVisible(), 10);
    l.setColumnAlignment(0, AlignLeft);
    l.setColumnAlignment(2, AlignRight);
    QImage img = l.RowImage(0);
    ASSERT_EQ(img.width(), 285);
    // Counts dark pixels between two columns of the image. The frame is itself dark, so 3 pixels
    // are left out at the top and bottom here, and at the outer sides by the callers.
    const auto darkIn = [&](int x0, int x1) {
        int n = 0;
        for (int y = 3; y < img.height() - 3; ++y)
            for (int x = x0; x < x1; ++x)
                if (img.pixelColor(x, y).lightness() < 128)
                    ++n;
        return n;
    };
    const int w0 = l.ColumnWidthActual(0);
    const int w1 = l.ColumnWidthActual(1);
    EXPECT_GT(darkIn(3, w0), 0);
    EXPECT_EQ(darkIn(w0, w0 + w1), 0) << "a default cell in a default column is blank";
    EXPECT_GT(darkIn(w0 + w1, img.width() - 3), 0);
    // rgb() fills the top byte with an opaque alpha, so the mask leaves only the colour to
    // compare.
    EXPECT_EQ(img.pixelColor(0, 5).rgb() & 0xFFFFFF, 0x101010u);

    // 11 rows fit without the scroll bar: the full width.
    ListboxPlus& small = make(11, 3, 300, (10 + 2) * 18 + 16);
    EXPECT_EQ(small.RowImage(0).width(), 300);
}
