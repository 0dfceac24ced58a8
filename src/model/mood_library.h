#pragma once

#include <functional>
#include <vector>

// The library commands' calls up into the sound engine, the program state
// and the mood file, which the mood model may not include (what they change
// of the moods is told as the model's events, MoodModelHooks, and as the
// commands' answers). Every method does nothing by default. The sound engine
// installs EngineLibraryHooks (engine/), which does the engine's part; the
// core derives from it for the rest.
// Main thread only.
class MoodLibraryHooks {
public:
    virtual ~MoodLibraryHooks() = default;

    // --- Sound engine ---------------------------------------------------------
    // MoodSound.SetMood: makes mood m current and plays it unless paused.
    virtual void SetMood(int m) { (void)m; }
    // MoodSound.LoadDefaultSynth.
    virtual void LoadDefaultSynth() { }
    // MoodSound.GetSoundfiles: scans the soundfiles folder again.
    virtual void GetSoundfiles() { }
    // MoodSound.SoundfileChgAll: the editor's soundfile edits go to all moods.
    virtual void SetSoundfileChgAll(bool all) { (void)all; }
    // Play on: MoodSound.PlayIt set, UpdatePlayIt, PauseResumePlay.
    virtual void StartPlaying() { }

    // --- What happened to the files ------------------------------------------
    // Something the mood file keeps changed: the current mood file is written.
    virtual void moodFileChanged() { }
    // What the files keep was replaced: the preferences and the mood file are
    // written now.
    virtual void savesDue() { }
    // The built-in moods are about to come back: the schedule empties and
    // switches off.
    virtual void moodsResetStarted() { }
};

// The commands that manage the library of moods as a whole. They ask
// nothing: whoever offers a command asks first and calls it on a yes, and
// shows what it answers. Commands marked "failures go to the error handler"
// hand a failure to ErrorReporter::HandleError and return normally.
// Main thread only.
namespace Mood {

// nullptr restores the default, which does nothing.
void setLibraryHooks(MoodLibraryHooks* hooks);
MoodLibraryHooks& libraryHooks();

// The mood New Mood copies: the highlighted mood (Mood::HighlightedRow of
// the shown theme), the playing mood when no row is highlighted; -1 when
// that names no mood of the table.
int NewMoodSource();
// Adds a copy of NewMoodSource() named "New Mood" at the highlighted row
// and saves the mood file. False when there is no mood to copy. Failures go
// to the error handler.
bool NewMood();
// Runs showCreateWindow, the create-a-mood window, which returns when it has
// closed, having added its mood itself and set Mood::Created; saves the
// mood file when it created a mood. Failures go to the caller.
void Create(const std::function<void()>& showCreateWindow);
// Replaces every mood by the 37 built-in moods, switches to the default mood
// file, empties the schedule and the mood-timer list, loads the default
// synthesizer, plays, and writes both files. False when a failure stopped it
// (the error handler has it). Nothing done before it can be undone.
bool ResetAll();
// A fresh mood table for a new mood file: the built-in moods, no marked
// moods, the default synthesizer; saves nothing. Failures go to the error handler.
void SetupMoodsFile();
// Restores the moods of list rows rows[0..last] of the shown theme to their
// session copies (values, name, soundfile list), the playing one at once, and
// writes both files. Nothing for last < 0. Answers whether moods were
// restored. Failures go to the error handler.
bool RestoreSessionSettings(const std::vector<int>& rows, int last);
// Restores the moods of list rows rows[0..last] whose name is a built-in
// mood's to that mood's values and soundfiles, its scale and note patterns
// found by name where they have moved; the restored values become the session
// copies too. Moods with other names are left alone. Answers whether moods
// were restored. Failures go to the error handler.
bool RestoreOriginalSettings(const std::vector<int>& rows, int last);
// Appends each of the built-in moods 28..36 that no mood's name matches
// (ignoring case) at the end of the table and of "All Moods"; gives how many.
// Saves nothing. Failures go to the error handler (then 0).
int check4newMoods();

} // namespace Mood
