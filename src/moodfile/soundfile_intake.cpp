#include "moodfile/soundfile_intake.h"

#include "engine/soundfiles/soundfile_decoder.h"
#include "engine/soundfiles/soundfile_inspection.h"
#include "services/file_helpers.h"
#include "services/safe_files.h"
#include "state/window_helpers.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <limits>
#include <vector>

namespace SoundfileIntake {
namespace {

namespace fs = std::filesystem;

constexpr qint64 kPiece = 1 << 20; // bytes copied between two looks at the cancel flag
constexpr qint64 kProgressEveryMs = 100;

QByteArray local(const QString& path)
{
    return QFile::encodeName(path);
}

struct Found {
    QStringList soundfiles; // links named as sounds too: they are named as not taken
    QStringList moodFiles; // in walk order
};

// Why a file named as a sound is not taken, each line naming the file as the
// folder scan's lines do (MoodSound::DoesNotOpenAsSound).
QString isALink(const QString& name)
{
    return QStringLiteral("\"%1\" can't be played: it is a link; add the file it leads to instead.")
        .arg(name);
}

QString cannotBeRead(const QString& name)
{
    return QStringLiteral("\"%1\" can't be played: it can't be read.").arg(name);
}

// The limit as the preferences' "Maximum Soundfile Size" shows it.
QString tooLarge(const QString& name, qint64 limit)
{
    const int bytes = static_cast<int>(std::min<qint64>(limit, std::numeric_limits<int>::max()));
    return QStringLiteral("\"%1\" can't be played: it is larger than %2, the largest soundfile taken.")
        .arg(name, WindowHelpers::FormattedSizeString(bytes));
}

QString tooFewBits(const QString& name)
{
    return QStringLiteral("\"%1\" can't be played: its samples have fewer than 16 bits.").arg(name);
}

// lstat only: a link, at the top or inside, is passed over unread.
void walk(const QString& item, Found& found, const std::function<bool()>& cancelled)
{
    if (item.isEmpty() || cancelled())
        return;
    struct stat info { };
    if (::lstat(local(item).constData(), &info) != 0)
        return;
    if (S_ISDIR(info.st_mode)) {
        QStringList names;
        std::error_code ec;
        for (fs::directory_iterator it(fs::path(local(item).toStdString()), ec), end; !ec && it != end;
             it.increment(ec))
            names << QFile::decodeName(QByteArray::fromStdString(it->path().filename().string()));
        std::sort(names.begin(), names.end(),
            [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
        for (auto it = names.crbegin(); it != names.crend(); ++it)
            walk(QDir(item).filePath(*it), found, cancelled);
        return;
    }
    const bool link = S_ISLNK(info.st_mode);
    if (!S_ISREG(info.st_mode) && !link)
        return;
    const QString name = QDir(item).dirName();
    // A link goes with the soundfiles only to be named: its open refuses it.
    if (MoodSound::IsSoundfileName(name))
        found.soundfiles << item;
    else if (!link && GlobalMethods::GetFileExtension(name) == QLatin1String("GLWV"))
        found.moodFiles << item;
}

struct Descriptor {
    int fd = -1;
    ~Descriptor()
    {
        if (fd >= 0)
            ::close(fd);
    }
};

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

enum class Copied { Done, Failed, Cancelled, TooLarge };

// The bytes of source into out, at most limit of them.
Copied copyBytes(int source, int out, qint64 limit, const std::function<bool()>& cancelled)
{
    if (::lseek(source, 0, SEEK_SET) != 0)
        return Copied::Failed;
    std::vector<char> buffer(static_cast<size_t>(kPiece));
    qint64 total = 0;
    for (;;) {
        if (cancelled())
            return Copied::Cancelled;
        const ssize_t n = ::read(source, buffer.data(), buffer.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return Copied::Failed;
        if (n == 0)
            return Copied::Done;
        total += n;
        // The file may have grown since it was measured: the limit holds.
        if (total > limit)
            return Copied::TooLarge;
        if (!writeAll(out, buffer.data(), n))
            return Copied::Failed;
    }
}

} // namespace

bool CopyOpenedSoundfile(int descriptor, const QString& name, const QString& destination, qint64 sizeLimit,
    const std::function<bool()>& cancelled, bool* failed, QString* refusal)
{
    const auto refuse = [&](const QString& why) {
        if (refusal)
            *refusal = why;
        return false;
    };
    struct stat info { };
    if (::fstat(descriptor, &info) != 0 || !S_ISREG(info.st_mode))
        return refuse(cannotBeRead(name));
    if (info.st_size > sizeLimit)
        return refuse(tooLarge(name, sizeLimit));
    SoundfileFormat format;
    if (!ProbeSoundfileDescriptor(descriptor, name, format)) {
        const QString formatRefusal = SoundfileFormatRefusal(descriptor, name);
        return refuse(formatRefusal.isEmpty() ? MoodSound::DoesNotOpenAsSound(name) : formatRefusal);
    }
    // The folder scan lists no such file: copied, it would only sit there.
    if (format.bits < 16)
        return refuse(tooFewBits(name));
    // Joined by hand: QDir::filePath takes a name that starts with ':' for a
    // resource path and drops the folder, which would land the copy in the
    // working directory.
    const QString target = destination + QLatin1Char('/') + name;
    struct stat existing { };
    if (::lstat(local(target).constData(), &existing) == 0)
        return true; // a file of that name is kept, never replaced
    const auto fail = [&] {
        if (failed)
            *failed = true;
        return false;
    };
    // Hidden while it is written, and never followed: mkstemp creates it.
    QByteArray temporary = local(QDir(destination).filePath(QStringLiteral(".glimwaver-copy-XXXXXX")));
    Descriptor out { ::mkostemp(temporary.data(), O_CLOEXEC) };
    if (out.fd < 0)
        return fail();
    // mkstemp makes it private; a soundfile takes what the umask gives any new file.
    SafeFiles::GiveNewFilePermissions(out.fd);
    const Copied copied = copyBytes(descriptor, out.fd, sizeLimit, cancelled);
    const bool closed = ::close(out.fd) == 0;
    out.fd = -1;
    if (copied != Copied::Done || !closed) {
        ::unlink(temporary.constData());
        if (copied == Copied::Failed || (copied == Copied::Done && !closed))
            return fail();
        return copied == Copied::TooLarge ? refuse(tooLarge(name, sizeLimit)) : false;
    }
    // link, not rename: a file of that name that appeared meanwhile stays.
    const bool linked = ::link(temporary.constData(), local(target).constData()) == 0;
    const int linkError = errno;
    ::unlink(temporary.constData());
    if (linked || linkError == EEXIST)
        return true;
    return fail();
}

Outcome Run(const Batch& batch, const Progress& progress, const std::function<bool()>& cancelled)
{
    Outcome outcome;
    Found found;
    for (const QString& item : batch.items)
        walk(item, found, cancelled);
    outcome.moodFiles = found.moodFiles;
    const int total = static_cast<int>(found.soundfiles.size());
    QElapsedTimer sinceProgress;
    sinceProgress.start();
    if (progress && total > 0)
        progress(0, total);
    int done = 0;
    for (const QString& path : found.soundfiles) {
        if (cancelled()) {
            outcome.cancelled = true;
            break;
        }
        // O_NOFOLLOW: a link put in the file's place since the walk is not
        // opened; O_NONBLOCK: nor does a FIFO stall the walk.
        Descriptor source { ::open(local(path).constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY) };
        const int openError = errno;
        const QString name = QDir(path).dirName();
        bool failed = false;
        QString refusal;
        if (source.fd < 0) {
            outcome.refused << (openError == ELOOP ? isALink(name) : cannotBeRead(name));
        } else if (CopyOpenedSoundfile(
                       source.fd, name, batch.destination, batch.sizeLimit, cancelled, &failed, &refusal)) {
            outcome.soundfilesTaken = true;
            ++outcome.soundfilesCopied;
        } else if (failed) {
            outcome.failedCopies << name;
        } else if (!refusal.isEmpty()) {
            outcome.refused << refusal;
        }
        ++done;
        if (progress && (sinceProgress.elapsed() >= kProgressEveryMs || done == total)) {
            progress(done, total);
            sinceProgress.restart();
        }
    }
    if (cancelled())
        outcome.cancelled = true;
    return outcome;
}

} // namespace SoundfileIntake
