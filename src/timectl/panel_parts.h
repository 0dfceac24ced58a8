#pragma once

#include "undo/undoable_action.h"

#include <QLabel>
#include <QRect>

// What the timer and repeat panels share: plain labels placed from their
// tables, and recording a field's change on the window that holds the panel.
namespace PanelParts {

// A label at place with a text size in pixels (0: the default size).
QLabel* label(QWidget* parent, const QString& text, const QRect& place, int pixelSize,
    Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter);

// The unit captions "day", "hour", "min", "sec" under a field's digit
// pairs, at the given left edges, from top.
void unitLabels(QWidget* parent, const int (&lefts)[4], int top, int width, Qt::Alignment align);

// Records action on the undo stack of the window that really holds inside,
// as "<what> <kind>", marking the preferences file as changed. On a window
// that keeps no undo history nothing is recorded.
void record(QWidget* inside, const UndoableActionPtr& action, const QString& what);

} // namespace PanelParts
