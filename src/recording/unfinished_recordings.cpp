#include "recording/unfinished_recordings.h"

#include "recording/recording_formats.h"
#include "services/safe_files.h"
#include "state/program_folders.h"
#include "state/text_file_values.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <sndfile.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <vector>

namespace UnfinishedRecordings {

namespace {

const QString kNoteName = QStringLiteral("Unfinished Recording");
// Far more than the note's two lines of Base64.
constexpr qint64 kNoteBytes = 64 * 1024;

// Whole bytes to a descriptor, however many calls that takes.
bool writeAll(int fd, const QByteArray& bytes)
{
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.constData() + done, static_cast<size_t>(bytes.size() - done));
        if (n <= 0)
            return false;
        done += n;
    }
    return true;
}

// The note through a temporary file of this account only (mkstemp makes it
// 0600) and a rename, so a kill while it is written leaves the old note or
// the new one, never half of one.
bool writePrivately(const QString& path, const QByteArray& bytes)
{
    QByteArray pattern = QFile::encodeName(path + QStringLiteral(".XXXXXX"));
    const int fd = ::mkstemp(pattern.data());
    if (fd < 0)
        return false;
    const bool written = writeAll(fd, bytes) && ::fdatasync(fd) == 0;
    if (::close(fd) != 0 || !written
        || ::rename(pattern.constData(), QFile::encodeName(path).constData()) != 0) {
        ::unlink(pattern.constData());
        return false;
    }
    return true;
}

// A leftover the recorder made for target: a regular file of this account
// (never a link), named as the recorder names its temporary files, in the
// target's folder. A note changed by anyone else names nothing else.
bool isOurLeftover(const QString& temp, const QString& target)
{
    static const QRegularExpression name(QStringLiteral("^tempRecord-[A-Za-z0-9]{6}\\.tmp$"));
    const QFileInfo info(temp);
    if (!name.match(info.fileName()).hasMatch() || info.absolutePath() != QFileInfo(target).absolutePath())
        return false;
    struct stat st { };
    return ::lstat(QFile::encodeName(temp).constData(), &st) == 0 && S_ISREG(st.st_mode)
        && st.st_uid == ::geteuid();
}

// The leftover as it stands, never a link: checked before it is opened.
SafeFiles::CheckedFile openLeftover(const QString& path, bool forWriting = false)
{
    return SafeFiles::OpenChecked(path,
        { .limit = SafeFiles::kNoSizeLimit, .links = SafeFiles::Links::Refuse, .forWriting = forWriting });
}

// The frames libsndfile reads from the opened file, or -1 when it holds no sound.
long long framesIn(const SafeFiles::CheckedFile& opened, SF_INFO& info)
{
    SNDFILE* file = sf_open_fd(opened.descriptor(), SFM_READ, &info, SF_FALSE);
    if (file == nullptr)
        return -1;
    std::vector<float> block(4096 * static_cast<size_t>(std::max(info.channels, 1)));
    long long frames = 0;
    sf_count_t n = 0;
    while ((n = sf_readf_float(file, block.data(), 4096)) > 0)
        frames += n;
    sf_close(file);
    return frames;
}

// A FLAC stream cut short says "length unknown" (0 samples in its STREAMINFO
// block): decoders play it to its end, but a program that takes the length
// from the header (libsndfile reports it as endless) does not know how long
// it is. The count of whole frames read is written in.
void completeFlacLength(const QString& path, long long frames)
{
    const SafeFiles::CheckedFile file = openLeftover(path, true);
    if (!file.ok())
        return;
    const int fd = file.descriptor();
    // "fLaC", then the first metadata block's header (type 0, STREAMINFO, 34
    // bytes); its bytes 10 to 17 hold the sample rate (20 bits), the channels
    // (3), the bits per sample (5) and the total samples (36).
    std::array<unsigned char, 26> head {};
    if (::pread(fd, head.data(), head.size(), 0) == static_cast<ssize_t>(head.size()) && head[0] == 'f'
        && head[1] == 'L' && head[2] == 'a' && head[3] == 'C' && (head[4] & 0x7F) == 0 && head[7] == 34) {
        const unsigned long long total = (static_cast<unsigned long long>(head[21] & 0x0F) << 32)
            | (static_cast<unsigned long long>(head[22]) << 24)
            | (static_cast<unsigned long long>(head[23]) << 16)
            | (static_cast<unsigned long long>(head[24]) << 8) | head[25];
        if (total == 0 && frames > 0 && frames < (1LL << 36)) {
            const auto n = static_cast<unsigned long long>(frames);
            std::array<unsigned char, 5> field { static_cast<unsigned char>(
                                                     (head[21] & 0xF0) | ((n >> 32) & 0x0F)),
                static_cast<unsigned char>(n >> 24), static_cast<unsigned char>(n >> 16),
                static_cast<unsigned char>(n >> 8), static_cast<unsigned char>(n) };
            if (::pwrite(fd, field.data(), field.size(), 21) == static_cast<ssize_t>(field.size()))
                ::fdatasync(fd);
        }
    }
}

} // namespace

QString notePath()
{
    if (ProgramFolders::GlimWaverSupportPath.isEmpty())
        return {};
    return QDir(ProgramFolders::GlimWaverSupportPath).filePath(kNoteName);
}

bool note(const QString& tempPath, const QString& target)
{
    const QString path = notePath();
    if (path.isEmpty() || !QDir().mkpath(QFileInfo(path).absolutePath()))
        return false;
    const QString text = TextFileValues::ReferenceText(QFileInfo(tempPath).absoluteFilePath()) + u'\n'
        + TextFileValues::ReferenceText(QFileInfo(target).absoluteFilePath()) + u'\n';
    if (writePrivately(path, text.toUtf8()))
        return true;
    std::fprintf(stderr,
        "GlimWaver: the recording to %s cannot be noted in %s; a crash would not be recovered.\n",
        qPrintable(target), qPrintable(path));
    return false;
}

void forget()
{
    const QString path = notePath();
    if (!path.isEmpty())
        QFile::remove(path);
}

std::vector<Recovered> recover()
{
    std::vector<Recovered> recovered;
    const QString path = notePath();
    if (path.isEmpty())
        return recovered;
    // Two short lines of the program's own: anything else of that name (a
    // FIFO, a device, a folder) is left where it is, unread, and told.
    const SafeFiles::ReadOutcome note = SafeFiles::ReadFileStart(path, kNoteBytes);
    if (note.status == SafeFiles::ReadOutcome::Status::Missing)
        return recovered;
    if (!note.ok()) {
        SafeFiles::TellOfRefusedFiles(
            QStringLiteral("GlimWaver did not read the note of a recording cut short."),
            { SafeFiles::RefusedEntry(path, note.reason) },
            QStringLiteral(
                "No recording is recovered from it; the next recording writes a note of its own."));
        return recovered;
    }
    TextFileValues::TextLines lines(note.contents);
    const QString temp = TextFileValues::ReadReference(lines.take());
    const QString target = TextFileValues::ReadReference(lines.take());
    const SafeFiles::CheckedFile leftover
        = !temp.isEmpty() && !target.isEmpty() && isOurLeftover(temp, target) ? openLeftover(temp)
                                                                              : SafeFiles::CheckedFile();
    if (leftover.ok()) {
        SF_INFO info {};
        const long long frames = framesIn(leftover, info);
        if (frames <= 0) {
            // Cut short before any sound: nothing to keep.
            QFile::remove(temp);
        } else {
            if ((info.format & SF_FORMAT_TYPEMASK) == SF_FORMAT_FLAC)
                completeFlacLength(temp, frames);
            // The recorder's leftover was private while it was written: the
            // kept file takes what the umask gives any new file, as a
            // finished recording does.
            SafeFiles::GiveNewFilePermissions(leftover.descriptor());
            const QString kept = MovieRecord::freeNameBeside(target, QStringLiteral("recovered"));
            if (::rename(QFile::encodeName(temp).constData(), QFile::encodeName(kept).constData()) == 0)
                recovered.push_back({ kept, target });
            else
                recovered.push_back({ temp, target });
        }
    }
    QFile::remove(path);
    return recovered;
}

} // namespace UnfinishedRecordings
