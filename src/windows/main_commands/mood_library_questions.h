#pragma once

class MoodStore;

// The mood library's commands as the menus offer them: each asks first and
// shows what the command answers, on window (the asking interface's handle:
// a sheet on that window, a box of its own for none). The questions go with
// the don't-skip flag off, so while AskFirst is off none is shown and the
// command goes ahead as if confirmed; any answer but 1 (the default button)
// changes nothing. Main thread only.
namespace MoodLibraryQuestions {

// "Clone a Mood": asks about the mood it would copy, then adds the copy.
void newMood(MoodStore& moods, const void* window);
// "Reset to Original Moods Only": asks, then resets.
void resetAll(MoodStore& moods, const void* window);
// "Check for New Moods": asks, checks, and tells how many moods it added;
// with AskFirst off the check runs silently, without the telling.
void checkForNewMoods(MoodStore& moods, const void* window);

} // namespace MoodLibraryQuestions
