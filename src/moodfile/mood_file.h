#pragma once

#include "model/mood_table.h"
#include "model/mood_tables.h"

#include <QString>

#include <functional>
#include <optional>
#include <vector>

// The current mood file: writing it, reading it, choosing it at start-up and
// switching to another. A file is named by its absolute path, which is also
// the saved file reference kept in MoodFileName::MoodsFileName.
// Main thread only (the queued write aside).
namespace MoodsFile {

inline const QString kDefaultMoodFileName = QStringLiteral("GlimWaver Moods");
inline const QString kMoodFileSuffix = QStringLiteral("glwv");

// "GlimWaver Moods" in the preferences folder (GlimWaverPrefsPath).
QString DefaultMoodFilePath();

// The mood-file test of start-up and switching: an existing file that ends in
// ".glwv", is the default mood file, or has no extension and begins like a
// mood file (a version number, a mood count of at least 1, a parameter count):
// mood files of the Mac versions carry no extension.
bool IsMoodFile(const QString& path);

// A file counts as locked while its owner may not write it. The writers wait
// for such a file 100 ms at a time and give up after the fourth wait.
bool IsFileLocked(const QString& path);

// Writes the moods `indices` (at least one, each a row of the table), in that
// order, to the current mood file (MoodsFileName; the default file when it is
// empty, whose path is then stored there). The file is replaced through a
// temporary file and a rename, so a crash, a full disk or a failed write
// leaves the old file whole. True when the file was written, and SaveMoods is
// then cleared; false when the file stayed locked or could not be written,
// with SaveMoods set so deferred saving tries again; a write that failed is
// told once, naming the file and the reason (SafeFiles::TellOfFailedSave).
// A failure goes to the error handler (false).
bool SaveMoodsFile(const std::vector<int>& indices);
// All moods in table order, then the file's name on the status label. With no
// moods nothing is written and the label is left alone; true.
bool SaveMoodsFile();
// The same save of all moods without waiting for the disk: the bytes are
// taken now and SaveMoods is cleared, so a change made while the write is
// under way is saved the next time; the write, with its waits for a locked
// file, runs on the background writer (BackgroundWriter), behind every save
// handed over before it. Once it is over, on the main thread: a failure sets
// SaveMoods again and is told as above; then done(written), when given. A
// save refused before writing is told now and nothing is queued (SaveMoods
// stays set, done is not called).
void QueueMoodsFileSave(const std::function<void(bool written)>& done);

// What becomes of a file GetMoodsFile finds damaged: the program's own mood
// file goes aside at start-up; a file the user chose stays as it is.
enum class WhenDamaged { SetAside, LeaveAsItIs };

// Makes the file the program's mood table and settings (see MoodFileLayout),
// then: every editor soundfile row to -1 and the built-in moods the table
// lacks appended; the table is handed to its owner
// (Mood::tableOwner().replaceTable) and announced (themesChanged); then the
// schedule restarted and the file's name on the status label. A missing file is not read, and the steps
// after it still run. A damaged file is renamed aside (its name + ".damaged")
// with one message naming the new name; what could be read stays in use, or
// the table as it was when nothing could. A file that cannot be read (not a
// regular file, or beyond SafeFiles::kLargestReadableFile) counts as damaged
// and is not read at all. A file this account may not read (no permission) is
// not damaged: one message names it, says why and how to give the permission
// back, the table stays as it was, and the file is kept as it is
// (SafeFiles::KeepUnwritten): never renamed, and every save of it is passed
// over (counting as done) until the user picks it as a save target. When such a file cannot be moved
// aside either, no save of this session writes over it: SaveMoodsFile then
// fails for it, with a message. With LeaveAsItIs a damaged file is never
// renamed: it is handled as one that cannot be moved aside. Other failures
// go to the error handler.
void GetMoodsFile(const QString& path, WhenDamaged whenDamaged = WhenDamaged::SetAside);

// Why the file at path cannot become the current mood file, in words that
// follow its name in a message ("it is empty", "it is not a GlimWaver mood
// file (it has no version line)", "it is damaged (...)", why it cannot be
// read); none when it can. It is read whole and checked as an added mood
// file is (MoodImport::Parse), and a file of the present version must hold
// every block. Nothing changes, on disk or in the program.
std::optional<QString> OpenRefusal(const QString& path);

// The settings older files lack: every picture's display time becomes
// SceneTimeOld; the table's moods from `from` on get soundfiles and
// instruments on and the play time MoodTimeOld. The as-loaded copies are not
// changed.
void FixOldMoods(Mood::TableValues& table, int from = 0);

// Chooses the current mood file at start-up and reads it: the stored one
// (or the one named on the command line) while it is still a mood file, else
// the default file (also when it does not exist yet), whose path then
// replaces the stored one. A stored file other than the default one that
// can be read but is no readable mood file (OpenRefusal) is left as it is,
// named in one message with why, and the default file is read instead; only
// the default file is ever set aside. A failure goes to the error handler.
void GetMoodsNameAndFile();

// Makes another mood file current: an empty path does nothing; a path that
// fails the mood-file test only beeps. A file that is no readable mood file
// (OpenRefusal) beeps and is named in one message with why; it is left as it
// is, and the current file stays current with its moods and play. Otherwise,
// with the sound muted throughout, the file being left is saved; when that
// fails nothing else happens (beep and a message, the file stays current and
// marked as changed). Then the new file is read (never set aside), its
// synthesizer loaded, its current mood played and an open mood editor
// reopened. A failure goes to the error handler.
void Switch2MoodFile(const QString& path);

} // namespace MoodsFile
