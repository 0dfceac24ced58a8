#pragma once

#include "services/notice.h"

#include <QByteArray>
#include <QString>

#include <functional>

// Whole-file reads and writes for the program's own files (preferences, mood
// file, colour schemes). Neither raises; what went wrong comes back as a
// reason the user can read. Any thread; the two test seams are for tests
// only and are set while nothing else writes.
namespace SafeFiles {

// The outcome of a write: written, or the reason it was not ("No space left
// on device"). A file that was not written is byte for byte what it was.
struct WriteOutcome {
    bool written = false;
    QString reason;
};

// Replaces path with contents through a temporary file in the same folder
// and a rename. Every byte is written unbuffered and checked, then synced to
// the disk and checked again, before the rename: a full disk, a failed sync
// or a failed rename keeps the old file and leaves no temporary file.
WriteOutcome WriteWholeFile(const QString& path, const QByteArray& contents);

// A file counts as locked while its owner may not write it.
bool IsLocked(const QString& path);

// What became of a save that waited for a locked file.
enum class WriteStatus { Written, Locked, Failed };
struct LockedWriteOutcome {
    WriteStatus status = WriteStatus::Failed;
    QString reason; // with Failed
};

// Waits out a locked file, at most four pauses of 100 ms through sleep (a
// thread's sleep, or a stand-in in tests), then replaces it as
// WriteWholeFile does. Any thread.
LockedWriteOutcome WriteWhenUnlocked(
    const QString& path, const QByteArray& contents, const std::function<void(int ms)>& sleep);

// What stands for fdatasync on the temporary file's descriptor; it returns
// -1 and sets errno on failure. An empty function puts back the system call.
using SyncCall = std::function<int(int descriptor)>;
void setSyncCall(SyncCall call);

// Where the two messages below go: the files are saved and read deep inside
// the state, the mood file and the pictures, which may not show a window, so
// the program installs the sink that shows them; without one they go to
// standard error.
inline NoticeHook notices;

// Tells the user that path could not be saved and why, in one message naming
// the file: once, and again only after a save of it succeeded
// (ForgetFailedSave), so a retry every autosave does not repeat it. Also on
// standard error, every time. Main thread only.
void TellOfFailedSave(const QString& path, const QString& reason);
void ForgetFailedSave(const QString& path);

// The largest preferences or mood file read at all: 64 MiB. Real files stay
// far below a megabyte (each mood is a few hundred short lines, its
// soundfile lists a few kilobytes), so anything this big is damaged or not
// ours: it is refused unread.
inline constexpr qint64 kLargestReadableFile = 64LL * 1024 * 1024;

// The outcome of a read.
struct ReadOutcome {
    // NotPermitted: the file is there but this account may not open it (no
    // read permission on it or on a folder above it). Such a file is not
    // damaged: it is never set aside, and never written over.
    enum class Status { Read, Missing, NotARegularFile, TooLarge, NotPermitted, Unreadable };
    Status status = Status::Missing;
    QByteArray contents; // only when Read
    QString reason; // why not, for the user
    bool ok() const { return status == Status::Read; }
};

// Reads path whole when it is a regular file of at most limit bytes. The
// type and size are checked on the opened descriptor (opened without
// blocking, so a FIFO of that name never stalls the caller).
// Every text file the program reads whole comes through here, and its readers
// take their lines as views into these bytes, the one copy held: a file costs
// about its size, never more than limit.
ReadOutcome ReadWholeFile(const QString& path, qint64 limit = kLargestReadableFile);
// The first `bytes` bytes of a file ReadWholeFile would read, with the same
// checks (a file beyond limit is TooLarge, unread), for a file judged by
// its first line.
ReadOutcome ReadFileStart(const QString& path, qint64 bytes, qint64 limit = kLargestReadableFile);

// A file the program may not read stays as the user left it: once kept, no
// save of this process writes over it or renames it (the writers skip it, see
// IsKept), until ForgetKeptFile. Main thread only.
void KeepUnwritten(const QString& path);
bool IsKept(const QString& path);
void ForgetKeptFile(const QString& path);

// Tells the user once, in one message naming the file, that it could not be
// read for want of permission (read.reason), that it was left as it is and
// is not written while the program runs, what this start goes on with
// (goesOn), and how to give the permission back. `what` names the file for
// the user ("its preferences file", "the mood file"). Main thread only.
void TellOfUnpermittedFile(const QString& what, const QString& path, const ReadOutcome& read, const QString& goesOn);

// The permission bits the user's umask gives any new file (0666 less the
// umask), read from the system each time (the program never sets its umask).
// A file made private while it is written (mkstemp, QTemporaryFile: 0600)
// takes them before it gets the name the user sees; QSaveFile needs nothing
// (a new file follows the umask, a replaced one keeps its permissions).
// Any thread.
unsigned NewFilePermissions();
// Gives the open file descriptor NewFilePermissions (fchmod). False, with
// errno set, when the system refused.
bool GiveNewFilePermissions(int descriptor);

// Removes what a write of finalPath left behind when the process was killed
// between placing its temporary file and the rename: files beside it named
// finalPath + "." + six letters or digits of mixed case (how the temporary
// names are made), regular files of this account, never links. Anything
// else, a name in one case ("GlimWaver Moods.backup") included, is left
// alone. Call before any write of finalPath starts. The number removed.
int SweepStaleTemporaries(const QString& finalPath);

} // namespace SafeFiles
