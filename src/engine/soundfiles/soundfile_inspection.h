#pragma once

#include "engine/soundfiles/soundfile_decoder.h"
#include "services/notice.h"

#include <QFileInfo>
#include <QString>
#include <QStringList>

// The soundfile inspector: a file's duration, channel format and sample
// size, read from its headers with libsndfile. The name is the old
// platform's movie's, through which soundfiles were once inspected. The scan of the soundfiles
// folder makes one per scan.
// Main thread only.
class MoviePlus {
public:
    // Makes path the inspector's file. False when it does not open as a
    // sound (not audio, unreadable, or an MP4/M4A/AAC/MOV file we cannot
    // decode); the inspector then has no file.
    bool OpenMovie(const QString& path);

    // Reads sndFormat and numBits from the file's sound.
    void GetInfo();
    // Seconds: the length in frames over the time scale.
    double Duration() const;
    // Frames per second.
    int TimeScale() const { return m_format.sampleRate; }
    int ChannelCount() const { return m_format.channels; }
    // Sets sndFormat and gives the sample size in bits.
    int NumberOfBits();
    // "Stereo" for more than one channel, else "Mono".
    QString SoundFormat() const;

    QString sndFormat;
    int numBits = 0;

private:
    SoundfileFormat m_format;
    bool m_open = false;
};

class MoodEngine;

// Soundfile inspection and the soundfiles folder table (module MoodSound).
// The table itself (Soundfile, SoundFolderData, NumSoundfolderFiles) and the
// folder and size limit (GlimWaverSoundfilesPath, SoundfileMaxSize) are
// declared with the engine's state.
// Main thread only.
namespace MoodSound {

// True when a file of this name is offered as a sound: an accepted type
// name or extension. Says nothing of what the file holds. Any thread.
bool IsSoundfileName(const QString& fileName);

// Why a file whose name offers a sound is left out when it does not open as
// one (empty, damaged, not audio): one line naming it, as the folder scan
// and a batch of chosen or dropped files tell it. Any thread.
QString DoesNotOpenAsSound(const QString& fileName);

// The one notice naming every soundfile a folder scan or a batch of chosen
// or dropped files left out, one line each (refusals), with the reason.
Notice RefusedSoundfilesNotice(const QStringList& refusals);

// The largest soundfile taken in by a drop or the add commands when no size
// limit is set: 1 GiB, about 100 minutes of CD-quality stereo, far beyond
// any loop a mood plays, and far below what would fill a disk by surprise.
inline constexpr qint64 kLargestImportedSoundfile = 1LL << 30;

// The file type name that the program's file-type table gives a file name's
// extension ("audio/aiff" for ".aif"); empty when the table has none.
QString SoundfileTypeName(const QString& fileName);

} // namespace MoodSound

// One engine's soundfiles folder (MoodEngine::folder): the scan that fills
// the engine's folder table, the lookups in it and the size limit it keeps.
class SoundfileFolder {
public:
    explicit SoundfileFolder(MoodEngine& engine)
        : m_engine(engine)
    {
    }
    SoundfileFolder(const SoundfileFolder&) = delete;
    SoundfileFolder& operator=(const SoundfileFolder&) = delete;

    // True when file is a soundfile the folder may hold: not a folder, within
    // SoundfileMaxSize bytes (0: no limit; a file of exactly the limit passes),
    // of an accepted type name or extension, and opening as a sound (a name
    // alone is never trusted). Failures go to the error handler and give false.
    bool IsSoundfileAndSizeOK(const QFileInfo& file) const;

    // The size limit of a drop: SoundfileMaxSize, or kLargestImportedSoundfile
    // when that is 0.
    qint64 ImportSizeLimit() const;

    // Rebuilds the soundfiles folder table from GlimWaverSoundfilesPath: every
    // accepted file that opens, has a sound and 16 or more bits per sample, in
    // the folder's name order, as (title-cased name, seconds as "###.0", "Mono"
    // or "Stereo", bits). Subfolders are never entered. Does not rebuild the
    // playing mood's sounds: GetSoundfiles is this followed by SetupSoundFiles.
    // Failures go to the error handler.
    void ScanSoundfilesFolder();

    // Why each file the last scan left out although its name offers a sound was
    // left out (a format that cannot be decoded: MP4, M4A, AAC, MOV; or a file
    // that does not open as a sound), one message per file. A scan that leaves
    // any out tells them all in one notice (EngineNotices).
    QStringList SoundfileFormatRefusals() const { return m_refusals; }

    // The first row at or after `from` of the folder table whose name equals
    // name, ignoring case; -1 when there is none. A name from a mood is only ever
    // matched here, never joined into a path.
    int FindSoundfolderRow(const QString& name, int from = 0) const;

private:
    MoodEngine& m_engine;
    QStringList m_refusals;
};
