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
// Main thread only (the queued write and the reads on the file work's
// thread aside).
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
// read whole and on the calling thread, then: every editor soundfile row to
// -1 and the built-in moods the table lacks appended; the table is handed to
// its owner (Mood::tableOwner().replaceTable) and announced (themesChanged);
// then the schedule restarted and the file's name on the status label. A
// missing file is not read, and the steps after it still run. A damaged file
// is renamed aside (its name + ".damaged") with one message naming the new
// name; what could be read stays in use, or the table as it was when nothing
// could. A file that cannot be read (not a regular file, or beyond
// SafeFiles::kLargestReadableFile) counts as damaged and is not read at all.
// A file this account may not read (no permission) is not damaged: one
// message names it, says why and how to give the permission back, the table
// stays as it was, and the file is kept as it is (SafeFiles::KeepUnwritten):
// never renamed, and every save of it is passed over (counting as done)
// until the user picks it as a save target. When such a file cannot be moved
// aside either (a rename fails, and a copy through SafeFiles' checks cannot
// be made), no save of this session writes over it: SaveMoodsFile then fails
// for it, with a message. With LeaveAsItIs a damaged file is never renamed:
// it is handled as one that cannot be moved aside. Other failures go to the
// error handler.
void GetMoodsFile(const QString& path, WhenDamaged whenDamaged = WhenDamaged::SetAside);

// Chooses the current mood file at start-up and reads it: the stored one
// (or the one named on the command line) while it is still a mood file, else
// the default file (also when it does not exist yet), whose path then
// replaces the stored one. A stored file other than the default one that
// can be read but is no readable mood file (the switch's check below) is
// left as it is, named in one message with why, and the default file is
// read instead; only the default file is ever set aside. A file to read is
// read and checked on the file work's thread (FileWork) while the program's
// events are served (the start-up window, a stop request), and taken in as
// GetMoodsFile does. A stop request (Quitting::StopRequested) meanwhile gives
// the reading up at once: nothing of it is taken, the moods and files stay
// as they were, and false; else true. A failure goes to the error handler.
bool GetMoodsNameAndFile();

// Makes another mood file current: an empty path does nothing; a path that
// fails the mood-file test only beeps. Otherwise the file is read whole and
// checked as an added mood file is (MoodImport::Prepare; a file of the
// present version must hold every block), and read into a table of its own,
// on the file work's thread (FileWork), in its turn behind the file work
// given before it: the program goes on meanwhile, with the current file, and
// the switch happens afterwards, on the main thread, only once the file is
// read whole. A file that is no readable mood file ("it is empty", "it is
// not a GlimWaver mood file (...)", "it is damaged (...)", why it cannot be
// read) beeps and is named in one message with why; it is left as it is,
// and the current file stays current with its moods and play. Otherwise,
// with the sound muted throughout, the file being left is saved; when that
// fails nothing else happens (beep and a message, the file stays current and
// marked as changed). Then the new file's table and settings go in place
// (never set aside), its synthesizer is loaded, its current mood played and
// an open mood editor reopened. A reading given up (a quit: FileWork::StopAll)
// changes nothing. A failure goes to the error handler.
void Switch2MoodFile(const QString& path);

} // namespace MoodsFile
