#include "moodfile/soundfile_intake.h"

#include "engine/soundfiles/soundfile_decoder.h"
#include "engine/soundfiles/soundfile_inspection.h"
#include "services/file_helpers.h"
#include "services/safe_files.h"
#include "state/window_helpers.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <limits>

namespace SoundfileIntake {
namespace {

namespace fs = std::filesystem;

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

// Why a file named as a sound could not be opened to be copied.
QString notOpened(const QString& path, const QString& name, const SafeFiles::CheckedFile& file, qint64 limit)
{
    if (file.status() == SafeFiles::ReadOutcome::Status::TooLarge)
        return tooLarge(name, limit);
    struct stat info { };
    if (::lstat(local(path).constData(), &info) == 0 && S_ISLNK(info.st_mode))
        return isALink(name);
    return cannotBeRead(name);
}

} // namespace

bool CopyOpenedSoundfile(const SafeFiles::CheckedFile& file, const QString& name, const QString& destination,
    qint64 sizeLimit, const std::function<bool()>& cancelled, bool* failed, QString* refusal)
{
    const auto refuse = [&](const QString& why) {
        if (refusal)
            *refusal = why;
        return false;
    };
    if (!file.ok())
        return refuse(cannotBeRead(name));
    if (file.size() > sizeLimit)
        return refuse(tooLarge(name, sizeLimit));
    SoundfileFormat format;
    if (!ProbeSoundfileDescriptor(file.descriptor(), name, format)) {
        const QString formatRefusal = SoundfileFormatRefusal(file.descriptor(), name);
        return refuse(formatRefusal.isEmpty() ? MoodSound::DoesNotOpenAsSound(name) : formatRefusal);
    }
    // The folder scan lists no such file: copied, it would only sit there.
    if (format.bits < 16)
        return refuse(tooFewBits(name));
    // Joined by hand: QDir::filePath takes a name that starts with ':' for a
    // resource path and drops the folder, which would land the copy in the
    // working directory.
    const SafeFiles::CopyOutcome copied
        = SafeFiles::CopyOpenedFile(file, destination + QLatin1Char('/') + name, sizeLimit, cancelled);
    switch (copied.status) {
    case SafeFiles::CopyOutcome::Status::Copied:
    case SafeFiles::CopyOutcome::Status::Kept: // a file of that name is kept, never replaced
        return true;
    case SafeFiles::CopyOutcome::Status::Refused: // it grew beyond the limit while it was copied
        return refuse(tooLarge(name, sizeLimit));
    case SafeFiles::CopyOutcome::Status::Failed:
        if (failed)
            *failed = true;
        return false;
    case SafeFiles::CopyOutcome::Status::Cancelled:
        break;
    }
    return false;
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
        // Links refused: one put in the file's place since the walk is not
        // followed; nor does a FIFO stall the walk.
        const SafeFiles::CheckedFile source
            = SafeFiles::OpenChecked(path, { .limit = batch.sizeLimit, .links = SafeFiles::Links::Refuse });
        const QString name = QDir(path).dirName();
        bool failed = false;
        QString refusal;
        if (!source.ok()) {
            outcome.refused << notOpened(path, name, source, batch.sizeLimit);
        } else if (CopyOpenedSoundfile(
                       source, name, batch.destination, batch.sizeLimit, cancelled, &failed, &refusal)) {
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
