#pragma once

#include "services/notice.h"
#include "state/program_folders.h"
#include "state/text_file_values.h"

#include <QString>

#include <functional>
#include <optional>

// The preferences file: finding and reading it at start-up, writing it, and
// the pictures' first titles. It lies in GlimWaverPrefsPath as
// "GlimWaver Prefs2"; a file named "GlimWaver Prefs" is the older name, read
// when the current one is absent and never written. The layout is
// PrefsFileLayout's. Main thread only (the queued write aside).
class MoodEngine;

namespace PrefsFile {

inline const QString kPrefsFileName = QStringLiteral("GlimWaver Prefs2");
inline const QString kOldPrefsFileName = QStringLiteral("GlimWaver Prefs");
// Appended to the name of a preferences file that cannot be read when it is
// set aside; "-2", "-3", ... follow when that name is taken.
inline const QString kSetAsideSuffix = QStringLiteral(".damaged");

// "GlimWaver Prefs2" in the preferences folder.
QString PrefsFilePath();

// The engine whose values the file holds (the volumes, the mood timer, the
// fades, the recording's): the core's, which sets it while it lives. While
// none is set nothing is read, and a save writes nothing and fails.
void setEngine(MoodEngine* engine);
// Sets none when engine is the one set.
void forgetEngine(const MoodEngine* engine);

// The start-up read. Creates the preferences folder; while no picture files
// were found, takes in the "scene..." files older versions left in it and
// counts the pictures again; then reads "GlimWaver Prefs2", else
// "GlimWaver Prefs", by its version line (1 or 2). Without a file the start
// is a first run (FirstTimeRun) and the pictures get their first titles.
//
// A file that cannot be read does not stop every later start: a file without
// a version number (empty, cut short by a crash, not text) or of a version
// this program does not read (an older or a newer program's) is renamed
// aside (its name + kSetAsideSuffix) and the start goes on as if it were
// absent. A failure while reading sets the file aside and then goes to the
// error handler, so the next start is clean. A start that finds no
// "GlimWaver Prefs2" while a set-aside file is there gives back the notice
// naming it, for the caller to show; writing the file ends that.
//
// Values beyond their range (a damaged or hand-edited file) are brought
// within it as they are read (PrefsFileLayout), with one line in the log
// that names the file and says how many, as the mood file's reader does.
//
// A file this account may not read (no permission) is not damaged: one
// message names it, says why and how to give the permission back, this start
// runs on the original settings, and the file is kept as it is
// (SafeFiles::KeepUnwritten): no save of this process writes over it or
// renames it. Other failures go to the error handler.
std::optional<Notice> GetPrefs();

// Reads the version-2 groups from stream (after its version line) into the
// program state and engine. A failure goes to the error handler.
void GetCurrentPrefs(TextFileValues::TextLines& stream, MoodEngine& engine);
// The same for the version-1 layout.
void GetOldPrefs(TextFileValues::TextLines& stream, MoodEngine& engine);

// Replaces "GlimWaver Prefs2" with the current state (through a temporary
// file and a rename, so a crash or a full disk keeps the old file whole),
// then writes the picture data file and clears SavePrefs. While the file is
// locked (its owner may not write it) it waits 100 ms at a time and gives up
// after the fourth wait. Gives up, with SavePrefs set so deferred saving
// tries again, also when the file cannot be written (a full disk, a failed
// sync or rename, a folder that cannot be made): the old file stays byte for
// byte and the user is told once, naming the file and the reason
// (SafeFiles::TellOfFailedSave). True when written, and when passed over
// because the start could not read the file (it is never written then). A
// failure goes to the error handler (false).
bool SavePrefsFile();

// The same save without waiting for the disk: the bytes are taken now and
// SavePrefs is cleared, so a change made while the write is under way is
// saved the next time; the write, with its waits for a locked file, runs on
// the background writer (BackgroundWriter), behind every save handed over
// before it. Once it is over, on the main thread: a failure sets SavePrefs
// again and is told as above, a success writes the picture data; then
// done(written), when given. A folder that cannot be made is told now and
// nothing is queued (SavePrefs stays set, done is not called).
void QueuePrefsFileSave(const std::function<void(bool written)>& done);

// Counts the picture files again and gives every picture without a title
// the title "Scene" + its number and a display time of 60 seconds; entry 0
// of both lists holds the count; the current picture becomes 1, or 0 when
// there are none.
void SetInitialScenes();

} // namespace PrefsFile
