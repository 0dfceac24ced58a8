#include "services/safe_files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QSaveFile>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <mutex>

namespace SafeFiles {
namespace {

std::mutex g_syncMutex;
SyncCall g_syncCall;

int syncDescriptor(int descriptor)
{
    SyncCall call;
    {
        const std::lock_guard<std::mutex> lock(g_syncMutex);
        call = g_syncCall;
    }
    if (call)
        return call(descriptor);
    return ::fdatasync(descriptor);
}

QSet<QString>& toldOfFailure()
{
    static QSet<QString> paths;
    return paths;
}


QString errnoText(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

QString keyOf(const QString& path)
{
    return QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

QSet<QString>& keptFiles()
{
    static QSet<QString> paths;
    return paths;
}

// QSaveFile's temporary names: the final name, a dot and six random letters.
bool isTemporaryOf(const QString& name, const QString& finalName)
{
    if (name.size() != finalName.size() + 7 || !name.startsWith(finalName) || name.at(finalName.size()) != u'.')
        return false;
    bool upper = false;
    bool lower = false;
    for (const QChar c : QStringView(name).mid(finalName.size() + 1)) {
        if (c.unicode() >= 'A' && c.unicode() <= 'Z')
            upper = true;
        else if (c.unicode() >= 'a' && c.unicode() <= 'z')
            lower = true;
        else if (c.unicode() < '0' || c.unicode() > '9')
            return false;
    }
    // A suffix in one case could be a word the user chose.
    return upper && lower;
}

} // namespace

void setSyncCall(SyncCall call)
{
    const std::lock_guard<std::mutex> lock(g_syncMutex);
    g_syncCall = std::move(call);
}

bool IsLocked(const QString& path)
{
    const QFileInfo info(path);
    return info.exists() && !(info.permissions() & QFileDevice::WriteOwner);
}

LockedWriteOutcome WriteWhenUnlocked(
    const QString& path, const QByteArray& contents, const std::function<void(int ms)>& sleep)
{
    constexpr int kLockWaitMs = 100;
    constexpr int kLockWaits = 4;
    for (int waits = 0; IsLocked(path);) {
        sleep(kLockWaitMs);
        if (++waits == kLockWaits)
            return { WriteStatus::Locked, {} };
    }
    const WriteOutcome outcome = WriteWholeFile(path, contents);
    if (!outcome.written)
        return { WriteStatus::Failed, outcome.reason };
    return { WriteStatus::Written, {} };
}

void TellOfFailedSave(const QString& path, const QString& reason)
{
    const QString shown = QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath());
    std::fprintf(stderr, "GlimWaver could not save %s: %s\n", qPrintable(shown), qPrintable(reason));
    if (toldOfFailure().contains(shown))
        return;
    toldOfFailure().insert(shown);
    notices.tell(Notice(QStringLiteral("GlimWaver could not save \"%1\".").arg(QFileInfo(path).fileName()),
        QStringLiteral("%1 (%2)\n\nThe file was left as it was. Your changes are kept and GlimWaver tries "
                       "again later.")
            .arg(reason, shown),
        QStringLiteral("OK")));
}

void ForgetFailedSave(const QString& path)
{
    toldOfFailure().remove(QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath()));
}

WriteOutcome WriteWholeFile(const QString& path, const QByteArray& contents)
{
    // Unbuffered: a buffered QSaveFile reports every write as done and meets
    // a full disk only in commit(), whose final flush failure this Qt does
    // not stop from renaming the short file over the good one.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return { false, file.errorString() };
    qint64 done = 0;
    while (done < contents.size()) {
        const qint64 n = file.write(contents.constData() + done, contents.size() - done);
        if (n <= 0) {
            const QString reason = file.errorString();
            file.cancelWriting();
            return { false, reason };
        }
        done += n;
    }
    if (!file.flush()) {
        const QString reason = file.errorString();
        file.cancelWriting();
        return { false, reason };
    }
    // The rename must not reach the disk before the data it names.
    if (syncDescriptor(file.handle()) != 0) {
        const QString reason = errnoText(errno);
        file.cancelWriting();
        return { false, reason };
    }
    if (!file.commit())
        return { false, file.errorString() };
    return { true, {} };
}

namespace {

// The file's bytes, at most `keep` of them, when it is a regular file of at
// most limit bytes; a read of all of them (keep < 0) reads to the end and
// holds the limit there too.
ReadOutcome readFile(const QString& path, qint64 limit, qint64 keep)
{
    ReadOutcome outcome;
    const QByteArray name = QFile::encodeName(path);
    // O_NONBLOCK: opening a FIFO for reading would otherwise wait for a writer.
    const int fd = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        const int error = errno;
        outcome.status = error == ENOENT     ? ReadOutcome::Status::Missing
            : error == EACCES || error == EPERM ? ReadOutcome::Status::NotPermitted
                                                : ReadOutcome::Status::Unreadable;
        outcome.reason = errnoText(error);
        return outcome;
    }
    struct stat info { };
    if (::fstat(fd, &info) != 0) {
        outcome.status = ReadOutcome::Status::Unreadable;
        outcome.reason = errnoText(errno);
    } else if (!S_ISREG(info.st_mode)) {
        outcome.status = ReadOutcome::Status::NotARegularFile;
        outcome.reason = QStringLiteral("It is not a regular file.");
    } else if (info.st_size > limit) {
        outcome.status = ReadOutcome::Status::TooLarge;
        outcome.reason = QStringLiteral("It holds %1 bytes, far more than such a file ever does.")
                             .arg(static_cast<qint64>(info.st_size));
    } else {
        // Read to the end rather than to the size seen: the file may still
        // grow or shrink, and the limit holds either way. Read into the one
        // buffer the caller keeps, nothing beside it.
        const qint64 wanted
            = keep < 0 ? static_cast<qint64>(info.st_size) : std::min<qint64>(keep, info.st_size);
        outcome.contents.reserve(static_cast<qsizetype>(wanted));
        char buffer[64 * 1024];
        for (;;) {
            const qint64 room = keep < 0 ? qint64(sizeof buffer)
                                         : std::min<qint64>(sizeof buffer, keep - outcome.contents.size());
            const ssize_t n = room > 0 ? ::read(fd, buffer, static_cast<size_t>(room)) : 0;
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0) {
                outcome.status = ReadOutcome::Status::Unreadable;
                outcome.reason = errnoText(errno);
                outcome.contents.clear();
                break;
            }
            if (n == 0) {
                outcome.status = ReadOutcome::Status::Read;
                break;
            }
            if (outcome.contents.size() + n > limit) {
                outcome.status = ReadOutcome::Status::TooLarge;
                outcome.reason = QStringLiteral("It holds more than %1 bytes, far more than such a file ever does.")
                                     .arg(limit);
                outcome.contents.clear();
                break;
            }
            outcome.contents.append(buffer, static_cast<qsizetype>(n));
        }
    }
    ::close(fd);
    return outcome;
}

} // namespace

ReadOutcome ReadWholeFile(const QString& path, qint64 limit)
{
    return readFile(path, limit, -1);
}

ReadOutcome ReadFileStart(const QString& path, qint64 bytes, qint64 limit)
{
    return readFile(path, limit, std::max<qint64>(bytes, 0));
}

void KeepUnwritten(const QString& path)
{
    keptFiles().insert(keyOf(path));
}

bool IsKept(const QString& path)
{
    return !keptFiles().isEmpty() && keptFiles().contains(keyOf(path));
}

void ForgetKeptFile(const QString& path)
{
    keptFiles().remove(keyOf(path));
}

void TellOfUnpermittedFile(const QString& what, const QString& path, const ReadOutcome& read, const QString& goesOn)
{
    const QString shown = QDir::toNativeSeparators(keyOf(path));
    notices.tell(Notice(QStringLiteral("GlimWaver may not read %1 \"%2\".").arg(what, QFileInfo(path).fileName()),
        QStringLiteral("%1 (%2)\n\nThe file is not damaged: it was left as it is, and GlimWaver does not write "
                       "over it while it runs, so changes made now are not kept in it. %3\n\nTo use the file, "
                       "give your account permission to read and write it (for example: chmod u+rw \"%2\") "
                       "and start GlimWaver again.")
            .arg(read.reason, shown, goesOn),
        QStringLiteral("OK")));
}

unsigned NewFilePermissions()
{
    // Linux says the umask in the process's status without changing it.
    QFile status(QStringLiteral("/proc/self/status"));
    if (status.open(QIODevice::ReadOnly)) {
        for (const QByteArray& line : status.readAll().split('\n')) {
            if (!line.startsWith("Umask:"))
                continue;
            bool ok = false;
            const unsigned mask = line.mid(6).trimmed().toUInt(&ok, 8);
            if (ok)
                return 0666U & ~mask;
        }
    }
    // umask() cannot be read without being set: set to the strictest mask
    // for that instant, so a file another thread makes meanwhile is only
    // more private, never open to others.
    const mode_t mask = ::umask(0077);
    ::umask(mask);
    return 0666U & ~static_cast<unsigned>(mask);
}

bool GiveNewFilePermissions(int descriptor)
{
    return ::fchmod(descriptor, static_cast<mode_t>(NewFilePermissions())) == 0;
}

int SweepStaleTemporaries(const QString& finalPath)
{
    const QFileInfo target(finalPath);
    const QString finalName = target.fileName();
    if (finalName.isEmpty())
        return 0;
    const QDir folder = target.absoluteDir();
    int removed = 0;
    const QStringList names = folder.entryList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoSymLinks | QDir::NoDotAndDotDot);
    for (const QString& name : names) {
        if (!isTemporaryOf(name, finalName))
            continue;
        const QByteArray local = QFile::encodeName(folder.filePath(name));
        struct stat info { };
        // lstat: a link of that name is not ours, whatever it points to.
        if (::lstat(local.constData(), &info) != 0 || !S_ISREG(info.st_mode) || info.st_uid != ::geteuid())
            continue;
        if (::unlink(local.constData()) == 0) {
            std::fprintf(stderr, "GlimWaver removed %s, left behind by a save that was cut short.\n",
                local.constData());
            ++removed;
        }
    }
    return removed;
}

} // namespace SafeFiles
