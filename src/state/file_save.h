#pragma once

#include <QByteArray>
#include <QString>

#include <functional>
#include <optional>

// The one way the program saves its own files, the mood file and the
// preferences file: the bytes are taken on the main thread before the file is
// touched, a locked file is waited out (SafeFiles::WriteWhenUnlocked), the
// file is replaced through a synced temporary file and a rename, so a crash,
// a full disk or a failed write leaves the old file whole, and a failure is
// told once, naming the file and the reason (SafeFiles::TellOfFailedSave).
// After a fatal failure nothing is written, and a file the program could not
// read is never written (SafeFiles::IsKept): its saves are passed over and
// count as done. Main thread only (the queued write aside).
namespace FileSave {

// What one save writes.
struct Snapshot {
    QString target;
    QByteArray contents;
};

// What differs between the files.
struct Steps {
    // The file's "changed since saved" flag: cleared by a save that wrote the
    // file or was passed over, and when a queued save is handed over; set
    // again by a save that failed, so deferred saving tries again.
    bool* changed = nullptr;
    // The file a save would replace, for the pass-over check.
    std::function<QString()> path;
    // The checks and the bytes, built before the file is touched; nothing
    // when the file must not be written now, in which case the step has told
    // the user and set the flag itself.
    std::function<std::optional<Snapshot>()> take;
    // After the file was written, on the main thread; may be empty.
    std::function<void()> written;
};

// Writes the file now, after any save still queued (the newest bytes win).
// True when written or passed over. A failure goes to the error handler (false).
bool Save(const Steps& steps);

// The same save without waiting for the disk: the bytes are taken now and the
// flag cleared, so a change made while the write is under way is saved the
// next time; the write runs on the background writer (BackgroundWriter),
// behind every save handed over before it. Once it is over, on the main
// thread: the outcome is handled as Save handles it, then done(written), when
// given. A passed-over save calls done(true) at once; a save refused before
// writing queues nothing and does not call done.
void Queue(const Steps& steps, const std::function<void(bool written)>& done);

} // namespace FileSave
