#pragma once

#include "core/mood_store.h"

class UndoStack;

// A window's history whose entries name moods, a theme's rows, themes,
// scales or note patterns by their numbers (named) follows the core's
// renumberings (MoodStore::rowsRenumbered): once a change has given any of
// those other numbers, the history is dropped (UndoStack::DropHistory), so
// no entry acts on what now stands under its number; unless the history
// records that change itself, which keeps its own entries in step. The
// connection ends with the history. Main thread only.
namespace HistoryNumbers {
void follow(UndoStack& history, MoodStore& moods, MoodStore::NumberedKinds named);
}
