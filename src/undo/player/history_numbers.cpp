/*
 * Drops a history when a signalled renumbering shares a kind bit with named, unless that same
 * history recorded the change.
 */
#include "undo/player/history_numbers.h"

#include "undo/undo_stack.h"

void HistoryNumbers::follow(UndoStack& history, MoodStore& moods, MoodStore::NumberedKinds named)
{
    QObject::connect(&moods, &MoodStore::rowsRenumbered, &history,
        [&history, named](MoodStore::NumberedKinds what, const QObject* recordedBy) {
            if ((what & named) && recordedBy != &history)
                history.DropHistory();
        });
}
