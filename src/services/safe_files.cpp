#include "services/safe_files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QSet>
#include <QSettings>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <utility>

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

QSet<QString>& toldOfRefusal()
{
    static QSet<QString> entries;
    return entries;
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

ReadOutcome::Status statusOfError(int error)
{
    return error == ENOENT                  ? ReadOutcome::Status::Missing
        : error == EACCES || error == EPERM ? ReadOutcome::Status::NotPermitted
                                            : ReadOutcome::Status::Unreadable;
}

QString notARegularFile(const struct stat& info)
{
    return S_ISLNK(info.st_mode) ? QStringLiteral("It is a link, not the file itself.")
                                 : QStringLiteral("It is not a regular file.");
}

QString tooLarge(qint64 size)
{
    return QStringLiteral("It holds %1 bytes, far more than such a file ever does.").arg(size);
}

// Found as it was read: the file grew past the limit after it was measured.
QString grownBeyond(qint64 limit)
{
    return QStringLiteral("It holds more than %1 bytes, far more than such a file ever does.").arg(limit);
}

} // namespace

CheckedFile::CheckedFile(CheckedFile&& other) noexcept
    : m_descriptor(std::exchange(other.m_descriptor, -1))
    , m_status(other.m_status)
    , m_reason(std::move(other.m_reason))
    , m_size(other.m_size)
{
}

CheckedFile& CheckedFile::operator=(CheckedFile&& other) noexcept
{
    if (this != &other) {
        if (m_descriptor >= 0)
            ::close(m_descriptor);
        m_descriptor = std::exchange(other.m_descriptor, -1);
        m_status = other.m_status;
        m_reason = std::move(other.m_reason);
        m_size = other.m_size;
    }
    return *this;
}

CheckedFile::~CheckedFile()
{
    if (m_descriptor >= 0)
        ::close(m_descriptor);
}

int CheckedFile::release()
{
    return std::exchange(m_descriptor, -1);
}

CheckedFile OpenChecked(const QString& path, const OpenRule& rule)
{
    CheckedFile file;
    const auto refuse = [&file](ReadOutcome::Status status, const QString& reason) {
        file.m_status = status;
        file.m_reason = reason;
        return std::move(file);
    };
    const QByteArray name = QFile::encodeName(path);
    if (name.isEmpty())
        return refuse(ReadOutcome::Status::Missing, errnoText(ENOENT));
    // Looked at before anything is opened: a FIFO, a device or a socket is
    // refused unopened.
    struct stat seen { };
    if ((rule.links == Links::Refuse ? ::lstat(name.constData(), &seen) : ::stat(name.constData(), &seen))
        != 0) {
        const int error = errno;
        return refuse(statusOfError(error), errnoText(error));
    }
    if (!S_ISREG(seen.st_mode))
        return refuse(ReadOutcome::Status::NotARegularFile, notARegularFile(seen));
    if (seen.st_size > rule.limit)
        return refuse(ReadOutcome::Status::TooLarge, tooLarge(static_cast<qint64>(seen.st_size)));
    // O_NONBLOCK: should the name have become a FIFO since the look, the open
    // does not wait for a writer; the descriptor's own type decides below.
    const int flags = (rule.forWriting ? O_RDWR : O_RDONLY) | O_NONBLOCK | O_CLOEXEC | O_NOCTTY
        | (rule.links == Links::Refuse ? O_NOFOLLOW : 0);
    int fd = -1;
    do
        fd = ::open(name.constData(), flags);
    while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        const int error = errno;
        if (error == ELOOP && rule.links == Links::Refuse)
            return refuse(
                ReadOutcome::Status::NotARegularFile, QStringLiteral("It is a link, not the file itself."));
        return refuse(statusOfError(error), errnoText(error));
    }
    struct stat opened { };
    if (::fstat(fd, &opened) != 0) {
        const int error = errno;
        ::close(fd);
        return refuse(ReadOutcome::Status::Unreadable, errnoText(error));
    }
    // Another regular file may have taken the name meanwhile (a save
    // replaces its file by a rename); it is read if it passes as well.
    if (!S_ISREG(opened.st_mode)) {
        ::close(fd);
        return refuse(ReadOutcome::Status::NotARegularFile, notARegularFile(opened));
    }
    if (opened.st_size > rule.limit) {
        ::close(fd);
        return refuse(ReadOutcome::Status::TooLarge, tooLarge(static_cast<qint64>(opened.st_size)));
    }
    file.m_descriptor = fd;
    file.m_status = ReadOutcome::Status::Read;
    file.m_size = static_cast<qint64>(opened.st_size);
    return file;
}

namespace {

// The file's bytes, at most `keep` of them, when it is a regular file of at
// most limit bytes; a read of all of them (keep < 0) reads to the end and
// holds the limit there too.
ReadOutcome readFile(const QString& path, qint64 limit, qint64 keep)
{
    ReadOutcome outcome;
    const CheckedFile file = OpenChecked(path, { .limit = limit });
    outcome.status = file.status();
    outcome.reason = file.reason();
    if (!file.ok())
        return outcome;
    // Read to the end rather than to the size seen: the file may still
    // grow or shrink, and the limit holds either way. Read into the one
    // buffer the caller keeps, nothing beside it.
    const qint64 wanted = keep < 0 ? file.size() : std::min<qint64>(keep, file.size());
    outcome.contents.reserve(static_cast<qsizetype>(wanted));
    char buffer[64 * 1024];
    for (;;) {
        const qint64 room = keep < 0 ? qint64(sizeof buffer)
                                     : std::min<qint64>(sizeof buffer, keep - outcome.contents.size());
        const ssize_t n = room > 0 ? ::read(file.descriptor(), buffer, static_cast<size_t>(room)) : 0;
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
            outcome.reason = grownBeyond(limit);
            outcome.contents.clear();
            break;
        }
        outcome.contents.append(buffer, static_cast<qsizetype>(n));
    }
    return outcome;
}

bool writeAll(int fd, const char* data, qint64 size)
{
    while (size > 0) {
        const ssize_t n = ::write(fd, data, static_cast<size_t>(size));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        data += n;
        size -= n;
    }
    return true;
}

// QSettings keeps what it read of a file by the file's name, and takes it
// again, unread, for a file of that name, size and modification time. A
// file in memory is named by its descriptor's number, which comes round
// again at the next read, within the same millisecond for one right after
// another: each is given a modification time no other one has.
bool giveTimeOfItsOwn(int descriptor)
{
    static std::atomic<long long> given { 0 };
    const timespec times[2] = { { 0, UTIME_OMIT }, { ++given, 0 } };
    return ::futimens(descriptor, times) == 0;
}

CopyOutcome copyRefused(const QString& reason)
{
    return { CopyOutcome::Status::Refused, reason };
}

CopyOutcome copyFailed(const QString& reason)
{
    return { CopyOutcome::Status::Failed, reason };
}

CopyOutcome copyDone(CopyOutcome::Status status)
{
    return { status, {} };
}

bool exists(const QString& path)
{
    struct stat info { };
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0;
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

ReadOutcome ReadSettingsFile(const QString& path, QVariantMap& values, qint64 limit)
{
    values.clear();
    ReadOutcome read = ReadWholeFile(path, limit);
    if (!read.ok())
        return read;
    // QSettings reads only by name, and these files may hold a password
    // (the error report's mail account): it is given the checked bytes in a
    // file that lives in memory alone, never a copy on disk. Each has a name
    // of its own while it is open, and a modification time of its own.
    const int memory = ::memfd_create("glimwaver-settings", MFD_CLOEXEC);
    if (memory < 0 || !writeAll(memory, read.contents.constData(), read.contents.size())
        || !giveTimeOfItsOwn(memory)) {
        read.status = ReadOutcome::Status::Unreadable;
        read.reason = errnoText(errno);
    } else {
        const QSettings settings(QStringLiteral("/proc/self/fd/%1").arg(memory), QSettings::IniFormat);
        for (const QString& key : settings.allKeys())
            values.insert(key, settings.value(key));
    }
    if (memory >= 0)
        ::close(memory);
    read.contents.clear();
    return read;
}

CopyOutcome CopyOpenedFile(
    const CheckedFile& from, const QString& to, qint64 limit, const std::function<bool()>& cancelled)
{
    if (!from.ok())
        return copyRefused(from.reason());
    if (exists(to))
        return copyDone(CopyOutcome::Status::Kept);
    // Hidden while it is written, and never followed: mkstemp creates it.
    QByteArray temporary
        = QFile::encodeName(QFileInfo(to).absolutePath() + QStringLiteral("/.glimwaver-copy-XXXXXX"));
    const int out = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (out < 0)
        return copyFailed(errnoText(errno));
    // mkstemp makes it private; a copy takes what the umask gives any new file.
    GiveNewFilePermissions(out);
    CopyOutcome outcome = copyDone(CopyOutcome::Status::Copied);
    if (::lseek(from.descriptor(), 0, SEEK_SET) != 0) {
        outcome = copyFailed(errnoText(errno));
    } else {
        char buffer[64 * 1024];
        qint64 total = 0;
        for (;;) {
            if (cancelled && cancelled()) {
                outcome = copyDone(CopyOutcome::Status::Cancelled);
                break;
            }
            const ssize_t n = ::read(from.descriptor(), buffer, sizeof buffer);
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0) {
                outcome = copyFailed(errnoText(errno));
                break;
            }
            if (n == 0)
                break;
            total += n;
            // The file may have grown since it was measured: the limit holds.
            if (total > limit) {
                outcome = copyRefused(grownBeyond(limit));
                break;
            }
            if (!writeAll(out, buffer, n)) {
                outcome = copyFailed(errnoText(errno));
                break;
            }
        }
    }
    if (::close(out) != 0 && outcome.status == CopyOutcome::Status::Copied)
        outcome = copyFailed(errnoText(errno));
    // link, not rename: a file of that name that appeared meanwhile stays.
    if (outcome.status == CopyOutcome::Status::Copied
        && ::link(temporary.constData(), QFile::encodeName(to).constData()) != 0)
        outcome = errno == EEXIST ? copyDone(CopyOutcome::Status::Kept) : copyFailed(errnoText(errno));
    ::unlink(temporary.constData());
    return outcome;
}

CopyOutcome CopyFile(const QString& from, const QString& to, const OpenRule& rule)
{
    if (exists(to))
        return copyDone(CopyOutcome::Status::Kept);
    return CopyOpenedFile(OpenChecked(from, rule), to, rule.limit);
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

QString RefusedEntry(const QString& path, const QString& reason)
{
    return QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(keyOf(path)), reason);
}

void TellOfRefusedFiles(const QString& message, const QStringList& refused, const QString& goesOn)
{
    // Told once a run for each file: a check that runs again (the update
    // check, the next start's steps within one run) says nothing new.
    QStringList fresh;
    for (const QString& entry : refused) {
        std::fprintf(stderr, "%s %s\n", qPrintable(message), qPrintable(entry));
        if (!toldOfRefusal().contains(entry)) {
            toldOfRefusal().insert(entry);
            fresh << entry;
        }
    }
    if (fresh.isEmpty())
        return;
    notices.tell(Notice(message,
        QStringLiteral("%1\n\n%2 left as %3. %4")
            .arg(fresh.join(QLatin1Char('\n')),
                fresh.size() == 1 ? QStringLiteral("It was") : QStringLiteral("They were"),
                fresh.size() == 1 ? QStringLiteral("it is") : QStringLiteral("they are"), goesOn),
        QStringLiteral("OK")));
}

unsigned NewFilePermissions()
{
    // Linux says the umask in the process's status without changing it.
    const ReadOutcome status = ReadWholeFile(QStringLiteral("/proc/self/status"), kLargestSettingsFile);
    if (status.ok()) {
        for (const QByteArray& line : status.contents.split('\n')) {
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
