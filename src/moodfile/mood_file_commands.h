#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>
#include <optional>
#include <vector>

// Bringing files in, and the File menu's mood-file commands. Dialogs go
// through the file chooser (services/file_chooser.h), messages go to the
// program through MoodFileNotices; `window` is the front window's opaque
// handle (null for none), on which dialogs and messages are shown as sheets.
// Main thread only; every operation hands a failure to the error handler.
class MoodEngine;

namespace MoodFileCommands {

// What one batch of AddToFiles took in.
struct AddedFiles {
    bool soundfiles = false; // at least one soundfile copied (or already there)
    bool moodFiles = false; // at least one mood file merged
};

// Takes in a batch of dropped or chosen items (empty paths stand for items
// that are no files). The disk work runs on the file work's thread while
// the program goes on (FileWork, SoundfileIntake), its progress on the info
// label:
// folders are searched whole, links are never followed (at the top or
// inside), and a file named as a sound is copied into the soundfiles folder
// only when it opens as a sound and is within the size limit
// (MoodSound::ImportSizeLimit), never over a file of the same name; the
// ".glwv" files met are read and checked there too (MoodImport::Prepare).
// Then, on the main thread and once per batch: those files are merged
// (MoodImport::AddPrepared, as AddAMoodFile), in the order met; the files named as sounds that were not
// taken (no sound, a format that cannot be played, too large, a link) are
// named, each with why, in one notice as the folder scan names the files it
// leaves out (MoodSound::RefusedSoundfilesNotice); soundfiles that could not
// be copied are named in one message; new soundfiles rescan the folder once; merged mood
// files reset the editor's soundfile rows, reopen an open mood editor,
// restart the playing mood when the merge asked for it, restart the
// schedule, refill the themes list and save the mood file. A batch that took
// nothing beeps; an empty list does nothing. done(added) last, when given.
// A batch waits its turn behind the file work given before it (another
// batch, a mood file being opened), and what comes after waits for it. The
// soundfiles folder, the rescan and the restart are engine's.
void AddToFiles(
    MoodEngine& engine, const QStringList& paths, std::function<void(const AddedFiles&)> done = {});
// A drop: its local files in order, each other item as no file.
void DroppedFiles(
    MoodEngine& engine, const QList<QUrl>& urls, std::function<void(const AddedFiles&)> done = {});
// True while a batch, or other file work, is under way or waiting
// (FileWork::Busy).
bool AddingFiles();
// Stops the batch under way (a copy in hand leaves nothing behind), drops
// the waiting ones and waits for the thread; nothing of them is merged or
// told. A mood file being opened is given up with them (FileWork::StopAll).
// For quitting.
void StopAddingFiles();

// The save dialog of the three save commands: "Save Mood File". Cancelled:
// a beep and none. A folder the user may not write: a beep, the message
// "Can't save to this folder (it's write protected):" naming the folder, and none.
std::optional<QString> GetSaveMoodsFile(const void* window);

// "Save Selected Moods...": writes the moods of the selected rows of the
// moods list (rows of the shown theme, in list order) to a chosen file,
// after writing the preferences and the current mood file; the current mood
// file stays current. No rows: a beep and "No rows (Moods) are selected.".
void SaveSelectedMoods(const std::vector<int>& selectedRows, const void* window);
// "Save Mood File As...": all moods to a chosen file, which becomes current.
void SaveAllMoods(const void* window);
// "New Mood File...": writes the current mood file, then makes a chosen file
// current holding only the built-in moods. When the current file cannot be
// written nothing else happens, so the user's moods are never dropped unsaved.
void SaveNewMoodFile(const void* window);
// "Open Mood File...": a chosen mood file becomes current (Switch2MoodFile).
void OpenMoodFile(const void* window);
// "Add Mood File(s)...": the chosen files are added as one batch (AddToFiles).
void AddMoodFiles(MoodEngine& engine, const void* window);

} // namespace MoodFileCommands
