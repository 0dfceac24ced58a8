#pragma once

#include <vector>

class QWidget;

// The library commands' calls up into the sound engine, the program state,
// the mood file and the windows, which the mood model may not include (what
// they change of the moods is told as the model's events, MoodModelHooks).
// Every method does nothing by default (FrontWindow gives none). The sound engine installs EngineLibraryHooks (engine/), which does
// the engine's part; the application derives from it for the rest.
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

    // --- What happened to the files and the windows' content ------------------
    // Something the mood file keeps changed: the current mood file is written.
    virtual void moodFileChanged() { }
    // What the files keep was replaced: the preferences and the mood file are
    // written now.
    virtual void savesDue() { }
    // The built-in moods are about to come back: the schedule empties and
    // switches off.
    virtual void moodsResetStarted() { }
    // The main window's information line is to show text code (0: the mood
    // file's name).
    virtual void statusLineChanged(int code) { (void)code; }
    // The moods changed behind the mood editor's back: an open editor reloads
    // (window bounds, edited mood, controls); a closed one ignores it.
    virtual void moodsReplaced() { }
    // A mood is to be made in the create-a-mood window, modal within the
    // front window; returns when it has closed. The window adds its mood
    // itself and sets Mood::Created.
    virtual void moodCreationAsked() { }
    // Nothing done before now can be undone: every open window's undo
    // history empties.
    virtual void undoHistoriesVoided() { }

    // --- Windows ------------------------------------------------------------------
    // The front-most visible document or sheet window; none when there is none.
    virtual QWidget* FrontWindow() const { return nullptr; }
};

// The commands that manage the library of moods as a whole. The questions
// are sheets (Ask::Sheet) on the given window with the don't-skip flag off,
// so while AskFirst is off none is shown and the command goes ahead as if
// confirmed; any answer but 1 (the default button) changes nothing. Commands
// marked "failures go to the error handler" hand a failure to
// ErrorReporter::HandleError and return normally.
// Main thread only.
namespace Mood {

// nullptr restores the default, which does nothing.
void setLibraryHooks(MoodLibraryHooks* hooks);
MoodLibraryHooks& libraryHooks();

// Asks, then adds a copy of the highlighted mood (Mood::HighlightedRow; the
// playing mood when no row is highlighted) named "New Mood" at the highlighted row, and saves the
// mood file. Failures go to the error handler.
void NewMood(QWidget* window);
// Asks for the create-a-mood window and saves the mood file when it created
// a mood. Failures go to the caller.
void Create();
// Asks, then replaces every mood by the 37 built-in moods, switches to the
// default mood file, empties the schedule and the mood-timer list, loads the
// default synthesizer, plays, and writes both files. Failures go to the
// error handler.
void ResetAll(QWidget* window);
// A fresh mood table for a new mood file: the built-in moods, no marked
// moods, the default synthesizer; saves nothing. Failures go to the error handler.
void SetupMoodsFile();
// Restores the moods of list rows rows[0..last] of the shown theme to their
// session copies (values, name, soundfile list), the playing one at once, and
// writes both files. Nothing for last < 0. Failures go to the error handler.
void RestoreSessionSettings(const std::vector<int>& rows, int last);
// Restores the moods of list rows rows[0..last] whose name is a built-in
// mood's to that mood's values and soundfiles, its scale and note patterns
// found by name where they have moved; the restored values become the session
// copies too. Moods with other names are left alone. Failures go to the error
// handler.
void RestoreOriginalSettings(const std::vector<int>& rows, int last);
// Appends each of the built-in moods 28..36 that no mood's name matches
// (ignoring case) at the end of the table and of "All Moods"; gives how many.
// Saves nothing. Failures go to the error handler (then 0).
int check4newMoods();
// The "Check for New Moods" command: asks, checks, and tells how many moods
// it added. Failures go to the error handler.
void check4newMoodsSetup();

} // namespace Mood
