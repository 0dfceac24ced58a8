#pragma once

#include "services/notice.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <functional>
#include <limits>

// Whole-file reads and writes for the program's own files (preferences, mood
// file, colour schemes), and the checks every file the program reads or
// copies passes first (OpenChecked). None raises; what went wrong comes back
// as a reason the user can read. Any thread; the two test seams are for
// tests only and are set while nothing else writes.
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

// How the checks below take a link at the end of the path: followed to the
// file it names, or refused (as NotARegularFile) for a file that must be the
// item itself, as a leftover of the program's own or an item copied as it
// stands.
enum class Links { Follow, Refuse };

// What a file must be to be opened: at most limit bytes (kNoSizeLimit for a
// file that is read piece by piece, never held whole), and writable too
// when forWriting (the file is changed in place, not replaced).
inline constexpr qint64 kNoSizeLimit = std::numeric_limits<qint64>::max();
struct OpenRule {
    qint64 limit = kLargestReadableFile;
    Links links = Links::Follow;
    bool forWriting = false;
};

// A file opened through the checks every file the program reads or copies
// passes first. The path is looked at (stat, lstat when links are refused)
// and only a regular file within the rule's size is opened at all, so a
// FIFO, a device or a socket is never opened (opening a FIFO waits for a
// writer, a device may act on its open). It is opened without blocking
// (O_NONBLOCK, O_NOCTTY; O_NOFOLLOW when links are refused) and the opened
// descriptor is checked again (fstat) to be a regular file within the size:
// a name that became anything else between the look and the open is
// refused, never read (a file a save put in its place by a rename passes
// as the first did). So what is read is what was checked. Holds the
// descriptor until it is destroyed or released. Any thread.
class CheckedFile {
public:
    CheckedFile() = default;
    CheckedFile(CheckedFile&& other) noexcept;
    CheckedFile& operator=(CheckedFile&& other) noexcept;
    CheckedFile(const CheckedFile&) = delete;
    CheckedFile& operator=(const CheckedFile&) = delete;
    ~CheckedFile();

    bool ok() const { return m_descriptor >= 0; }
    // Read when opened; else why not (Missing, NotARegularFile, TooLarge,
    // NotPermitted, Unreadable), with reason for the user.
    ReadOutcome::Status status() const { return m_status; }
    const QString& reason() const { return m_reason; }
    int descriptor() const { return m_descriptor; }
    qint64 size() const { return m_size; } // bytes, as checked
    // The descriptor for the caller to close (a library that closes what it
    // is given), which this then no longer holds; -1 unless opened.
    int release();

private:
    friend CheckedFile OpenChecked(const QString& path, const OpenRule& rule);
    int m_descriptor = -1;
    ReadOutcome::Status m_status = ReadOutcome::Status::Missing;
    QString m_reason;
    qint64 m_size = 0;
};
CheckedFile OpenChecked(const QString& path, const OpenRule& rule = {});

// Reads path whole when it is a regular file of at most limit bytes, opened
// through OpenChecked.
// Every text file the program reads whole comes through here, and its readers
// take their lines as views into these bytes, the one copy held: a file costs
// about its size, never more than limit.
ReadOutcome ReadWholeFile(const QString& path, qint64 limit = kLargestReadableFile);
// The first `bytes` bytes of a file ReadWholeFile would read, with the same
// checks (a file beyond limit is TooLarge, unread), for a file judged by
// its first line.
ReadOutcome ReadFileStart(const QString& path, qint64 bytes, qint64 limit = kLargestReadableFile);

// The largest settings file read: 64 KiB, far beyond a few lines of keys.
inline constexpr qint64 kLargestSettingsFile = 64 * 1024;
// The values of a settings file in QSettings' INI form, by "group/key", read
// through OpenChecked's checks (at most limit bytes). QSettings opens a file
// by its name itself, which would wait on a FIFO of that name, so it reads
// the checked bytes from a file in memory (memfd), never the path, and no
// copy of them is written anywhere. A missing file reads as no values.
ReadOutcome ReadSettingsFile(const QString& path, QVariantMap& values, qint64 limit = kLargestSettingsFile);

// What became of a copy.
struct CopyOutcome {
    // Copied; Kept: a file of the target's name was there and stays, the
    // copy was not made; Refused: the source is not one the rule lets be
    // read; Failed: the source could not be read through or the copy could
    // not be written, and nothing was left behind; Cancelled: the caller
    // stopped it part way, and nothing was left behind. reason says why, for
    // Refused and Failed.
    enum class Status { Copied, Kept, Refused, Failed, Cancelled };
    Status status = Status::Failed;
    QString reason;
    bool ok() const { return status == Status::Copied || status == Status::Kept; }
};
// Copies the file at from, opened through OpenChecked(from, rule), to the new
// file to, never over anything of that name: it is written as a hidden
// temporary file beside to, takes the permissions the umask gives a new
// file, and is linked into place, so the target appears whole or not at all.
// A source that grows beyond rule.limit while it is copied is refused.
CopyOutcome CopyFile(const QString& from, const QString& to, const OpenRule& rule = {});
// The same from a file already opened and checked, read from its start, at
// most limit bytes of it. cancelled, when given, is asked before every piece
// of 64 KiB, so a copy of any size stops at once when it says so
// (Cancelled); a copy on a thread of its own that a quit may stop.
CopyOutcome CopyOpenedFile(const CheckedFile& from, const QString& to, qint64 limit = kNoSizeLimit,
    const std::function<bool()>& cancelled = {});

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

// Tells the user, in one message, of the files that were not read or not
// copied because they are not what such a file must be (a FIFO, a device, a
// folder, far too large, not ours): message says what was not done ("GlimWaver
// did not read its update settings."), each entry of refused names one file
// and why (RefusedEntry), and goesOn says what the program does without
// them; every file was left as it is. Each file is told once a run, and on
// standard error every time. Main thread only.
void TellOfRefusedFiles(const QString& message, const QStringList& refused, const QString& goesOn);
// One entry of TellOfRefusedFiles' list: the file's path and why.
QString RefusedEntry(const QString& path, const QString& reason);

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
