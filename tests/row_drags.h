#pragma once

// Rows of the program's lists dragged as the desktop runs a drag: pressed,
// moved past the drag distance, and the drag's data handed to the list
// under the drop (entered, moved over, dropped). Main thread only.

#include "controls/listbox/listbox.h"

#include <QApplication>
#include <QDrag>
#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QTest>

namespace RowDrags {

// A point in row of list, near its top or its bottom edge.
inline QPoint rowPoint(Listbox& list, int row, bool lowerHalf)
{
    const QRect r = list.visualRect(list.listModel()->index(row, 0));
    return QPoint(r.left() + 10, lowerHalf ? r.bottom() - 2 : r.top() + 2);
}

// Drags the highlighted rows of from (row itself when it is not one of
// them), pressed at row, onto row of to: above it, or below with lowerHalf.
inline void drag(Listbox& from, int row, Listbox& to, int toRow, bool lowerHalf,
    Qt::DropAction action = Qt::MoveAction)
{
    Listbox::setDragRunner([&](QDrag& d) {
        const QPoint at = rowPoint(to, toRow, lowerHalf);
        QDragEnterEvent enter(at, action, d.mimeData(), Qt::LeftButton, {});
        QApplication::sendEvent(to.viewport(), &enter);
        QDragMoveEvent move(at, action, d.mimeData(), Qt::LeftButton, {});
        QApplication::sendEvent(to.viewport(), &move);
        QDropEvent drop(at, action, d.mimeData(), Qt::LeftButton, {});
        QApplication::sendEvent(to.viewport(), &drop);
        return action;
    });
    const QPoint p = from.visualRect(from.listModel()->index(row, 1)).center();
    QTest::mousePress(from.viewport(), Qt::LeftButton, {}, p);
    QTest::mouseMove(from.viewport(), p + QPoint(0, 2));
    QTest::mouseMove(from.viewport(), p + QPoint(0, 30));
    QTest::mouseRelease(from.viewport(), Qt::LeftButton, {}, p + QPoint(0, 30));
    Listbox::setDragRunner({});
}

} // namespace RowDrags
