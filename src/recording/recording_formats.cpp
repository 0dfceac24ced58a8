/*
 * Turns the row numbers of the recording window's lists into libsndfile formats, sample rates and
 * file names. Constant tables hold the rows, and a row's position is the stored setting, so moving
 * a row changes what a kept choice means. chosenSndfileFormat first repairs the stored rows
 * through clampIndices, then sndfileFormat joins a container with a codec or sample format and
 * lets sf_format_check decide; 0 stands for a combination that cannot be written. The naming
 * functions work on the text of a path, except freeNameBeside, which looks at the disk.
 */
#include "recording/recording_formats.h"

#include "engine/mood_sound.h"
#include "state/kept_settings.h"

#include <QDir>
#include <QFileInfo>

#include <sndfile.h>

#include <algorithm>
#include <array>

namespace MovieRecord {

namespace {

// sizes is a bit set: 1 for 8 bits, 2 for 16 bits, 3 for both, and 0 for neither, as with the
// 24-bit row, whose width is fixed.
struct Compressor {
    const char* code;
    const char* label;
    int subtype; // 0: no encoder here; -1: PCM at the chosen size
    int sizes; // SoundSampleSizes' answer where the compressor applies
};

// QuickTime's compressors, each mapped to the libsndfile sample format that
// does the same job. QDesign, PureVoice and MACE have no encoder here.
constexpr std::array<Compressor, kCompressorRows> kCompressors { {
    { "raw ", "None", -1, 3 },
    { "ima4", "IMA 4:1", SF_FORMAT_IMA_ADPCM, 2 },
    { "alaw", "ALaw 2:1", SF_FORMAT_ALAW, 2 },
    { "ulaw", "mu-Law 2:1", SF_FORMAT_ULAW, 2 },
    { "QDM2", "QDesign Music 2", 0, 0 },
    { "Qclp", "Qualcomm PureVoice", 0, 0 },
    { "MAC3", "MACE 3:1 (8-bit only)", 0, 0 },
    { "MAC6", "MACE 6:1 (8-bit only)", 0, 0 },
    { "fl32", "32-bit Floating Point", SF_FORMAT_FLOAT, 0 },
    { "fl64", "64-bit Floating Point", SF_FORMAT_DOUBLE, 0 },
    { "in24", "24-bit Integer", SF_FORMAT_PCM_24, 0 },
    { "in32", "32-bit Integer", SF_FORMAT_PCM_32, 0 },
} };

// These labels are also the source of the numbers: sampleRateOf parses them as kHz. The array's
// size is fixed, so a row left out would be a null pointer.
constexpr std::array<const char*, kSampleRateRows> kSampleRates { " 8.000", "11.025", "16.000", "22.050", "32.000",
    "44.100" };

// A codec other than 0 leaves only compressor row 0 open, because the container then settles the
// sample format itself. Container 0 keeps a row and its number in the list without making it
// available.
struct Filetype {
    const char* code;
    const char* label;
    const char* ext;
    const char* kind; // the save dialog's "<kind> Files"
    int container; // 0: no writer here
    int codec; // a codec of the container's own, or 0 when the compressor decides
};

constexpr std::array<Filetype, kFiletypeRows> kFiletypes { {
    { "", "No Conversion", "wav", "WAVE", SF_FORMAT_WAV, 0 },
    { "AIFF", "AIFF Lossless", "aiff", "AIFF", SF_FORMAT_AIFF, 0 },
    { "mpg4", "MP4", "mp4", "MP4", 0, 0 },
    { "M4V ", "M4V", "m4v", "M4V", 0, 0 },
    { "ULAW", "Sun Audio", "snd", "Sun Audio", SF_FORMAT_AU, 0 },
    { "VfW ", "AVI", "avi", "AVI", 0, 0 },
    { "WAVE", "WAVE Audio File", "wav", "WAVE", SF_FORMAT_WAV, 0 },
    { "FLAC", "FLAC", "flac", "FLAC", SF_FORMAT_FLAC, 0 },
    { "OggS", "Ogg Vorbis", "ogg", "Ogg Vorbis", SF_FORMAT_OGG, SF_FORMAT_VORBIS },
    { "MPG3", "MP3", "mp3", "MP3", SF_FORMAT_MPEG, SF_FORMAT_MPEG_LAYER_III },
} };

bool inRange(int row, int rows)
{
    return row >= 0 && row < rows;
}

// The file type a name is given: the chosen row, or the first for a row a
// damaged preferences file left out of the table.
const Filetype& namingFiletype()
{
    const int chosen = RecordingSettings::AudioFiletypeIndex;
    return kFiletypes[static_cast<size_t>(inRange(chosen, kFiletypeRows) ? chosen : 0)];
}

bool checks(int format, int sampleRate)
{
    SF_INFO info {};
    info.format = format;
    info.channels = 2;
    info.samplerate = sampleRate;
    return sf_format_check(&info) != 0;
}

// The sample format of a compressor row at a bit size, before the container
// has its say.
int subtypeOf(int compressorRow, int bitsizeIndex, int container)
{
    const int subtype = kCompressors[static_cast<size_t>(compressorRow)].subtype;
    if (subtype != -1)
        return subtype;
    // WAV stores 8-bit samples unsigned; the other containers here take them signed.
    if (bitsizeIndex == 0)
        return container == SF_FORMAT_WAV ? SF_FORMAT_PCM_U8 : SF_FORMAT_PCM_S8;
    return SF_FORMAT_PCM_16;
}

} // namespace

void InitCompressorStrings()
{
    // Emptied first, so a repeated call does not double the rows; the other two Init functions do
    // the same.
    AudioCompressorCodes.clear();
    AudioCompressorLabels.clear();
    for (const Compressor& row : kCompressors) {
        AudioCompressorCodes.append(QString::fromLatin1(row.code));
        AudioCompressorLabels.append(QString::fromLatin1(row.label));
    }
}

void InitSampleRates()
{
    AudioSampleRates.clear();
    for (const char* row : kSampleRates)
        AudioSampleRates.append(QString::fromLatin1(row));
}

void InitFiletypeStrings()
{
    AudioFiletypeCodes.clear();
    AudioFiletypeLabels.clear();
    AudioFiletypeExt.clear();
    for (const Filetype& row : kFiletypes) {
        AudioFiletypeCodes.append(QString::fromLatin1(row.code));
        AudioFiletypeLabels.append(QString::fromLatin1(row.label));
        AudioFiletypeExt.append(QString::fromLatin1(row.ext));
    }
}

int sampleRateOf(int row)
{
    if (!inRange(row, kSampleRateRows))
        return 0;
    // The cast cuts off, and the product can fall just below the whole number, so 0.5 is added
    // first: "22.050" gives about 22050.5 and so 22050.
    return static_cast<int>(QString::fromLatin1(kSampleRates[static_cast<size_t>(row)]).trimmed().toDouble() * 1000.0
        + 0.5);
}

bool filetypeAvailable(int row)
{
    return inRange(row, kFiletypeRows) && kFiletypes[static_cast<size_t>(row)].container != 0;
}

bool compressorAvailable(int compressorRow, int filetypeRow)
{
    if (!inRange(compressorRow, kCompressorRows) || !filetypeAvailable(filetypeRow))
        return false;
    const Filetype& type = kFiletypes[static_cast<size_t>(filetypeRow)];
    if (type.codec != 0)
        return compressorRow == 0;
    if (kCompressors[static_cast<size_t>(compressorRow)].subtype == 0)
        return false;
    // Any size the compressor takes will do; the table's rates are all
    // alike to the containers that have a compressor choice.
    for (int bits = 0; bits < 2; ++bits)
        if (checks(type.container | subtypeOf(compressorRow, bits, type.container), 44100))
            return true;
    return false;
}

int SoundSampleSizes(int compressorRow, int filetypeRow)
{
    if (!compressorAvailable(compressorRow, filetypeRow))
        return 0;
    const Filetype& type = kFiletypes[static_cast<size_t>(filetypeRow)];
    if (type.codec != 0)
        return 0;
    const int sizes = kCompressors[static_cast<size_t>(compressorRow)].sizes;
    // For "None" in a WAV file both sizes pass and the result is 1 + 2 = 3; for IMA 4:1 the mask 2
    // skips the 8-bit pass, so at most 2 comes out.
    int result = 0;
    for (int bits = 0; bits < 2; ++bits) {
        const int flag = bits + 1; // 1 for 8 bits, 2 for 16 bits
        if ((sizes & flag) && checks(type.container | subtypeOf(compressorRow, bits, type.container), 44100))
            result += flag;
    }
    return result;
}

int SoundSampleSizes()
{
    return SoundSampleSizes(RecordingSettings::AudioCompressorIndex, RecordingSettings::AudioFiletypeIndex);
}

int sndfileFormat(int filetypeRow, int compressorRow, int bitsizeIndex, int sampleRate)
{
    if (!compressorAvailable(compressorRow, filetypeRow))
        return 0;
    const Filetype& type = kFiletypes[static_cast<size_t>(filetypeRow)];
    const int sizes = SoundSampleSizes(compressorRow, filetypeRow);
    // A size the compressor does not take gives way to the one it does.
    int bits = std::clamp(bitsizeIndex, 0, 1);
    // For 0 and 3 the chosen size stands. It matters only for "None", as subtypeOf returns the
    // other rows' format without looking at the size.
    if (sizes == 1)
        bits = 0;
    else if (sizes == 2)
        bits = 1;
    const int format = type.container | (type.codec != 0 ? type.codec : subtypeOf(compressorRow, bits, type.container));
    // Checked again at the real rate, because compressorAvailable asked for 44100 only.
    return checks(format, sampleRate) ? format : 0;
}

void clampIndices()
{
    // A row outside the table goes to the first-run choice, while a known type without a writer,
    // such as MP4, becomes WAV.
    if (!inRange(RecordingSettings::AudioFiletypeIndex, kFiletypeRows))
        RecordingSettings::AudioFiletypeIndex = kFirstRunFiletype;
    else if (!filetypeAvailable(RecordingSettings::AudioFiletypeIndex))
        RecordingSettings::AudioFiletypeIndex = kWaveFiletypeRow;
    if (!inRange(RecordingSettings::AudioSampleRateIndex, kSampleRateRows))
        RecordingSettings::AudioSampleRateIndex = kFirstRunSampleRate;
    if (RecordingSettings::AudioBitsizeIndex != 0 && RecordingSettings::AudioBitsizeIndex != 1)
        RecordingSettings::AudioBitsizeIndex = kFirstRunBitsize;
    // Comes last because the answer depends on the file type, which has to be corrected by now.
    // These writes go straight to the settings, so RecordingChoices sends no choicesChanged for
    // them.
    if (!compressorAvailable(RecordingSettings::AudioCompressorIndex, RecordingSettings::AudioFiletypeIndex))
        RecordingSettings::AudioCompressorIndex = kFirstRunCompressor;
}

int chosenSampleRate()
{
    clampIndices();
    return sampleRateOf(RecordingSettings::AudioSampleRateIndex);
}

int chosenSndfileFormat()
{
    clampIndices();
    return sndfileFormat(RecordingSettings::AudioFiletypeIndex, RecordingSettings::AudioCompressorIndex,
        RecordingSettings::AudioBitsizeIndex, sampleRateOf(RecordingSettings::AudioSampleRateIndex));
}

QString GetFilenameWithExt(const QString& name, int method)
{
    QString extension;
    if (method == 0)
        extension = QStringLiteral("mid");
    else if (method == 1)
        extension = QString::fromLatin1(namingFiletype().ext);
    else
        return {};
    // Only the file name loses its extension: a dot in a folder's name
    // is not one.
    const qsizetype slash = name.lastIndexOf(u'/');
    const qsizetype dot = name.lastIndexOf(u'.');
    // With method 0, "/a.b/song" has its last dot before the last slash and becomes
    // "/a.b/song.mid", while "song.wav" becomes "song.mid". Applied to its own result it changes
    // nothing, so callers may pass names that already have the extension.
    const QString base = dot > slash ? name.left(dot) : name;
    return base + u'.' + extension;
}

QString freeNameBeside(const QString& target, const QString& mark)
{
    const QFileInfo info(target);
    const QString base = info.completeBaseName();
    const QString suffix = info.suffix().isEmpty() ? QString() : u'.' + info.suffix();
    for (int n = 1;; ++n) {
        // For "song.wav" and the mark "kept" the tries run "song (kept).wav", "song (kept 2).wav",
        // "song (kept 3).wav" until one is free.
        const QString name = n == 1 ? QStringLiteral("%1 (%2)%3").arg(base, mark, suffix)
                                    : QStringLiteral("%1 (%2 %3)%4").arg(base, mark).arg(n).arg(suffix);
        const QString path = info.dir().filePath(name);
        // exists() follows links and is false for a link whose target is gone; isSymLink() counts
        // that name as taken.
        if (!QFileInfo::exists(path) && !QFileInfo(path).isSymLink())
            return path;
    }
}

QString GetFilenameWithExt(const MoodEngine& engine, const QString& name)
{
    return GetFilenameWithExt(name, engine.recording.theRecordMethod);
}

QStringList SaveDialogFilters(int method)
{
    // With the FLAC row the first entry reads "FLAC Files (*.flac)"; a method other than 0 or 1
    // gets only the last entry.
    QStringList filters;
    if (method == 0)
        filters << QStringLiteral("MIDI Files (*.mid)");
    else if (method == 1)
        filters << QString::fromLatin1(namingFiletype().kind) + QStringLiteral(" Files (*.")
                + QString::fromLatin1(namingFiletype().ext) + u')';
    return filters << QStringLiteral("All Files (*)");
}

} // namespace MovieRecord
