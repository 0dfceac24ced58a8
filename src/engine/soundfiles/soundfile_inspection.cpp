#include "engine/soundfiles/soundfile_inspection.h"

#include "engine/mood_sound.h"

#include "model/soundfile_groups.h"
#include "engine/engine_notices.h"
#include "services/error_reporter.h"
#include "services/global_methods.h"
#include "services/my_msg.h"

#include <QDir>
#include <QHash>

#include <algorithm>

namespace {

// The program's file-type table for soundfiles: extension to type name.
const QHash<QString, QString>& typeNames()
{
    static const QHash<QString, QString> table = {
        { "AIFF", "audio/aiff" },
        { "AIF", "audio/aiff" },
        { "MP3", "audio/mpeg" },
        { "MP4", "audio/mp4" },
        { "M4A", "audio/mp4" },
        { "WAV", "audio/wav" },
        { "CAF", "audio/caf" },
        { "MOV", "video/quicktime" },
    };
    return table;
}

// Taken without opening the file.
const QStringList& acceptedTypeNames()
{
    static const QStringList names = { "audio/aiff", "audio/mpeg", "audio/mp4", "audio/mp3", "audio/wav",
        "audio/caf", "audio/Thicketvale", "video/quicktime" };
    return names;
}

// Taken when the file opens as a sound. FLAC and Ogg are what this platform
// decodes in place of the formats it cannot (AAC, MP4).
const QStringList& acceptedExtensions()
{
    static const QStringList extensions = { "MP3", "MP4", "MPG4", "MPEG", "MPG", "M4A", "AIFF", "AIF", "AIFC",
        "MOV", "WAV", "CAF", "FLAC", "OGG", "OGA" };
    return extensions;
}

QString GetFileExtension(const QString& name)
{
    const qsizetype dot = name.lastIndexOf(u'.');
    return (dot < 0 ? name : name.mid(dot + 1)).toUpper();
}

bool opensAsSound(const QString& path)
{
    SoundfileFormat format;
    return ProbeSoundfile(path, format);
}

} // namespace

// --- MoviePlus ------------------------------------------------------------------

bool MoviePlus::OpenMovie(const QString& path)
{
    m_open = ProbeSoundfile(path, m_format);
    if (!m_open)
        m_format = SoundfileFormat {};
    return m_open;
}

void MoviePlus::GetInfo()
{
    sndFormat = SoundFormat();
    numBits = m_format.bits;
}

double MoviePlus::Duration() const
{
    return m_format.seconds();
}

int MoviePlus::NumberOfBits()
{
    sndFormat = SoundFormat();
    return m_format.bits;
}

QString MoviePlus::SoundFormat() const
{
    return m_format.channels > 1 ? QStringLiteral("Stereo") : QStringLiteral("Mono");
}

// --- MoodSound ------------------------------------------------------------------

namespace MoodSound {

QString SoundfileTypeName(const QString& fileName)
{
    const qsizetype dot = fileName.lastIndexOf(u'.');
    if (dot < 0)
        return {};
    return typeNames().value(fileName.mid(dot + 1).toUpper());
}

bool IsSoundfileName(const QString& fileName)
{
    return acceptedTypeNames().contains(SoundfileTypeName(fileName), Qt::CaseInsensitive)
        || acceptedExtensions().contains(GetFileExtension(fileName));
}

// A file the user put there, or chose, to be played: named rather than left
// out unseen.
QString DoesNotOpenAsSound(const QString& fileName)
{
    return QStringLiteral("\"%1\" can't be played: it does not open as a sound.").arg(fileName);
}

Notice RefusedSoundfilesNotice(const QStringList& refusals)
{
    return { QStringLiteral("Some soundfiles can't be played"), refusals.join(u'\n') };
}

} // namespace MoodSound

using namespace MoodSound;

qint64 SoundfileFolder::ImportSizeLimit() const
{
    return m_engine.soundfiles.SoundfileMaxSize > 0 ? m_engine.soundfiles.SoundfileMaxSize
                                                    : kLargestImportedSoundfile;
}

namespace {

// A regular file (or a link to one) within the size limit, named as a sound;
// not opened. Opening a FIFO or a device to look at it could wait for ever.
bool candidateByNameAndSize(const QFileInfo& item, qint64 maxSize)
{
    if (!item.isFile())
        return false;
    // The size is the data alone: files here have no resource fork.
    if (maxSize != 0 && item.size() > maxSize)
        return false;
    return IsSoundfileName(item.fileName());
}

} // namespace

bool SoundfileFolder::IsSoundfileAndSizeOK(const QFileInfo& file) const
{
    return ErrorReporter::Guarded([&] {
        QFileInfo item(file);
        item.refresh();
        // Taken only when it opens as a sound: a name is only a claim.
        return candidateByNameAndSize(item, m_engine.soundfiles.SoundfileMaxSize)
            && opensAsSound(item.absoluteFilePath());
    });
}

void SoundfileFolder::ScanSoundfilesFolder()
{
    ErrorReporter::Guarded([this] {
        MoviePlus inspector;
        m_refusals.clear();
        m_engine.soundfiles.Soundfile.clear();
        QFileInfoList items;
        const QString folder = m_engine.soundfiles.GlimWaverSoundfilesPath.absoluteFilePath();
        if (!m_engine.soundfiles.GlimWaverSoundfilesPath.filePath().isEmpty() && QFileInfo(folder).isDir())
            items = QDir(folder).entryInfoList(
                QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                QDir::Name | QDir::IgnoreCase);
        m_engine.soundfiles.SoundFolderData.redim(static_cast<int>(items.size()), 4);
        int i = 0;
        for (const QFileInfo& item : items) {
            // Opened once, by the inspector below.
            if (!candidateByNameAndSize(item, m_engine.soundfiles.SoundfileMaxSize))
                continue;
            if (!inspector.OpenMovie(item.absoluteFilePath())) {
                // A format we cannot decode says so; any other file named as
                // a sound that does not open is named too.
                const QString refusal = SoundfileFormatRefusal(item.absoluteFilePath());
                m_refusals.append(refusal.isEmpty() ? DoesNotOpenAsSound(item.fileName()) : refusal);
                continue;
            }
            inspector.GetInfo();
            if (inspector.numBits < 16)
                continue;
            m_engine.soundfiles.Soundfile.push_back(item);
            m_engine.soundfiles.SoundFolderData(i, 0) = Mood::TitleCase(item.fileName());
            m_engine.soundfiles.SoundFolderData(i, 1)
                = GlobalMethods::Format(inspector.Duration(), QStringLiteral("###.0"));
            m_engine.soundfiles.SoundFolderData(i, 2) = inspector.sndFormat;
            m_engine.soundfiles.SoundFolderData(i, 3) = QString::number(inspector.numBits);
            ++i;
        }
        Mood::NumSoundfolderFiles = i;
        m_engine.soundfiles.SoundFolderData.redim(i, 4);
        // One message for the whole scan, however many files it names.
        if (!m_refusals.isEmpty())
            EngineNotices::hook.tell(RefusedSoundfilesNotice(m_refusals));
    });
}

int SoundfileFolder::FindSoundfolderRow(const QString& name, int from) const
{
    const int rows = std::min(Mood::NumSoundfolderFiles, m_engine.soundfiles.SoundFolderData.rows());
    for (int j = std::max(from, 0); j < rows; ++j)
        if (m_engine.soundfiles.SoundFolderData(j, 0).compare(name, Qt::CaseInsensitive) == 0)
            return j;
    return -1;
}
