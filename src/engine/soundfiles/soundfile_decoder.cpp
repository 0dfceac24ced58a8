/*
 * Turns soundfiles into 44.1 kHz stereo, either as an endless loop read in chunks or as one whole
 * buffer. Opening by path goes through the refusal check, then libsndfile, then takeFormat; the
 * handle that results is closed after a probe or passed on for decoding. In the loop reader,
 * samples run from readNative through a stereo fold and, at other rates, through libsamplerate
 * into m_chunk, from which read copies. The decoder thread tops up the stream rings on a wake-up,
 * then decodes at most one whole file; the mutex guards its two lists and the stop flag, and
 * decoding runs outside it.
 */
#include "engine/soundfiles/soundfile_decoder.h"

#include "services/safe_files.h"
#include "services/thread_name.h"
#include <QFile>
#include <QFileInfo>

#include <unistd.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

namespace {

// The reader's buffers m_native, m_input and m_chunk are sized by this, so no single request into
// them may ask for more frames.
constexpr int kChunkFrames = 4096;
// Native frames fed to the converter before the loop's start, taken from the
// file's end; their output is dropped. Longer than the converter's filter,
// so the first frame kept has the same history as every later pass.
constexpr long long kWarmupFrames = 4096;
// A converter with a longer filter needs kWarmupFrames checked against it.
constexpr int kConverter = SRC_SINC_FASTEST;

QString fileNameOf(const QString& path)
{
    return QFileInfo(path).fileName();
}

// The text after the last dot, in upper case to match the refused list: "a.b.m4a" gives "M4A", and
// a name without a dot gives an empty string.
QString extensionOf(const QString& path)
{
    const QString name = fileNameOf(path);
    const qsizetype dot = name.lastIndexOf(u'.');
    return dot < 0 ? QString() : name.mid(dot + 1).toUpper();
}

// The mask strips the container and byte order, so a WAV and an AIFF with the same sample encoding
// give the same width.
int bitsOf(int format)
{
    switch (format & SF_FORMAT_SUBMASK) {
    case SF_FORMAT_PCM_S8:
    case SF_FORMAT_PCM_U8:
    case SF_FORMAT_DPCM_8:
        return 8;
    case SF_FORMAT_DWVW_12:
        return 12;
    case SF_FORMAT_PCM_24:
    case SF_FORMAT_DWVW_24:
    case SF_FORMAT_ALAC_24:
        return 24;
    case SF_FORMAT_ALAC_20:
        return 20;
    case SF_FORMAT_PCM_32:
    case SF_FORMAT_FLOAT:
    case SF_FORMAT_ALAC_32:
        return 32;
    case SF_FORMAT_DOUBLE:
        return 64;
    default:
        // 16-bit PCM, and every compressed format: they decode to 16 bits or more.
        return 16;
    }
}

SNDFILE* openForReading(const QString& path, SF_INFO& info)
{
    // libsndfile wants the format field zero when it opens a file for reading, and a reused info
    // would still hold the last file's values.
    info = SF_INFO {};
    // A sound is read piece by piece: any size, but only a regular file.
    SafeFiles::CheckedFile file = SafeFiles::OpenChecked(path, { .limit = SafeFiles::kNoSizeLimit });
    if (!file.ok())
        return nullptr;
    // libsndfile closes the descriptor, also when the open fails.
    return sf_open_fd(file.release(), SFM_READ, &info, SF_TRUE);
}

QString holdsNoSound(const QString& path)
{
    return QStringLiteral("\"%1\" holds no sound.").arg(fileNameOf(path));
}

// An MP4 or QuickTime file starts with an atom: size, then a tag; raw AAC
// (ADTS) with a frame sync and MPEG layer bits 00, which MP3 never has.
bool headIsRefused(const QByteArray& head)
{
    static const std::array<QByteArray, 6> atoms = { "ftyp", "moov", "mdat", "wide", "free", "pnot" };
    // Bytes 4 to 7. A head shorter than eight bytes gives a shorter tag, which equals none of the
    // four-letter atoms.
    const QByteArray tag = head.mid(4, 4);
    // char may be signed, and then 0xFF would compare as -1; hence the cast.
    const auto byte = [&](int i) { return static_cast<unsigned char>(head.at(i)); };
    // The mask 0xF6 ignores the MPEG version and checksum bits. ADTS bytes FF F1 give F1 & F6 = F0
    // and are refused; MP3 bytes FF FB give F2 and pass. The size test keeps at() inside a
    // one-byte head.
    return std::find(atoms.begin(), atoms.end(), tag) != atoms.end()
        || (head.size() >= 2 && byte(0) == 0xFF && (byte(1) & 0xF6) == 0xF0);
}

// The extension alone is enough to refuse, whatever the file holds.
bool nameIsRefused(const QString& path)
{
    static const QStringList refused = { "MP4", "M4A", "M4B", "M4P", "M4R", "AAC", "MOV", "QT", "MPG4" };
    return refused.contains(extensionOf(path));
}

QString refusalText(const QString& path)
{
    return QStringLiteral(
        "\"%1\" can't be played: MP4, M4A, AAC and QuickTime movie soundfiles are not supported. "
        "Convert it to AIFF, WAV, FLAC, Ogg or MP3.")
        .arg(fileNameOf(path));
}

// Fills format from an opened sound; false (file closed) when it holds none.
bool takeFormat(SNDFILE* file, const SF_INFO& info, const QString& path, SoundfileFormat& format, QString* error)
{
    // Later code divides by the rate, takes remainders by the frame count and reads channel 0 of
    // each frame, so none of the three may be zero.
    if (info.frames <= 0 || info.samplerate <= 0 || info.channels < 1) {
        sf_close(file);
        if (error)
            *error = holdsNoSound(path);
        return false;
    }
    format.frames = info.frames;
    format.sampleRate = info.samplerate;
    format.channels = info.channels;
    format.bits = bitsOf(info.format);
    format.pcm16 = (info.format & SF_FORMAT_SUBMASK) == SF_FORMAT_PCM_16;
    return true;
}

// The opened sound with its format taken; nullptr (file closed) when it did
// not open or holds no sound, with the reason in *error when given.
SNDFILE* withFormat(SNDFILE* file, const SF_INFO& info, const QString& path, SoundfileFormat& format, QString* error)
{
    // A failed open leaves no handle to ask, so the reason comes from libsndfile's handle-less
    // error, read with nullptr.
    if (!file) {
        if (error)
            *error = QStringLiteral("\"%1\" can't be opened as a sound (%2).")
                         .arg(fileNameOf(path), QString::fromUtf8(sf_strerror(nullptr)));
        return nullptr;
    }
    return takeFormat(file, info, path, format, error) ? file : nullptr;
}

// Opens path once: refused formats and files without sound give nullptr,
// with the reason in *error when given.
SNDFILE* openSound(const QString& path, SoundfileFormat& format, QString* error)
{
    // Cleared first, so after a failure the caller finds zero frames and not an earlier file's
    // values.
    format = SoundfileFormat {};
    const QString refusal = SoundfileFormatRefusal(path);
    if (!refusal.isEmpty()) {
        if (error)
            *error = refusal;
        return nullptr;
    }
    SF_INFO info;
    // info is passed by reference, so withFormat sees what openForReading wrote in it, whichever
    // argument is evaluated first.
    return withFormat(openForReading(path, info), info, path, format, error);
}

} // namespace

QString SoundfileFormatRefusal(const QString& path)
{
    bool isRefused = nameIsRefused(path);
    if (!isRefused) {
        // Twelve bytes cover the atom tag and the two sync bytes. A head that can't be read does
        // not count as refused; openSound's own open then reports the failure.
        const SafeFiles::ReadOutcome head = SafeFiles::ReadFileStart(path, 12, SafeFiles::kNoSizeLimit);
        if (head.ok())
            isRefused = headIsRefused(head.contents);
    }
    return isRefused ? refusalText(path) : QString();
}

QString SoundfileFormatRefusal(int descriptor, const QString& name)
{
    char head[12] = {};
    // An error (-1) or an empty file (0) leaves the decision to the name alone. The array has no
    // terminator, so its length is passed on explicitly.
    const ssize_t got = ::pread(descriptor, head, sizeof head, 0);
    const bool isRefused
        = nameIsRefused(name) || (got > 0 && headIsRefused(QByteArray(head, static_cast<qsizetype>(got))));
    return isRefused ? refusalText(name) : QString();
}

bool ProbeSoundfileDescriptor(int descriptor, const QString& name, SoundfileFormat& format, QString* error)
{
    format = SoundfileFormat {};
    const QString refusal = SoundfileFormatRefusal(descriptor, name);
    if (!refusal.isEmpty()) {
        if (error)
            *error = refusal;
        return false;
    }
    // libsndfile takes the descriptor's current offset as the start of the sound, so it has to
    // stand at 0. A descriptor that can't seek, such as a pipe, fails here.
    if (::lseek(descriptor, 0, SEEK_SET) != 0) {
        if (error)
            *error = QStringLiteral("\"%1\" can't be read.").arg(fileNameOf(name));
        return false;
    }
    SF_INFO info {};
    // SF_FALSE leaves the descriptor to the caller, where openForReading hands its own over with
    // SF_TRUE.
    SNDFILE* file = withFormat(sf_open_fd(descriptor, SFM_READ, &info, SF_FALSE), info, name, format, error);
    if (!file)
        return false;
    sf_close(file);
    return true;
}

bool ProbeSoundfile(const QString& path, SoundfileFormat& format, QString* error)
{
    SNDFILE* file = openSound(path, format, error);
    if (!file)
        return false;
    sf_close(file);
    return true;
}

std::unique_ptr<SoundfileLoopReader> SoundfileLoopReader::open(
    const QString& path, bool inMemory, double maxSeconds, QString* error)
{
    SoundfileFormat format;
    SNDFILE* file = openSound(path, format, error);
    if (!file)
        return nullptr;
    return adopt(path, file, format, inMemory, maxSeconds, error);
}

// Takes over file at once: a failing return closes it, either by the sf_close in the memory branch
// or by the reader's destructor when begin fails. Callers must not close it again.
std::unique_ptr<SoundfileLoopReader> SoundfileLoopReader::adopt(const QString& path, SNDFILE* file,
    const SoundfileFormat& format, bool inMemory, double maxSeconds, QString* error)
{
    std::unique_ptr<SoundfileLoopReader> reader(new SoundfileLoopReader);
    reader->m_path = path;
    reader->m_format = format;
    reader->m_file = file;
    reader->m_channels = format.channels;
    reader->m_rate = format.sampleRate;
    reader->m_nativeFrames = format.frames;
    if (inMemory) {
        // Read straight into memory of the length the headers give. A header
        // may understate it: what follows is read on, up to the cap, which
        // keeps memory bounded; only then is anything copied.
        const long long channels = format.channels;
        // 10 seconds at 48000 Hz give a cap of 480001 frames. Without maxSeconds the cap equals
        // the header's count, so nothing past that count is read.
        const long long cap
            = maxSeconds > 0 ? static_cast<long long>(maxSeconds * format.sampleRate) + 1 : format.frames;
        long long frames = std::min(cap, format.frames);
        auto memory = std::make_unique_for_overwrite<float[]>(static_cast<size_t>(frames * channels));
        long long got = 0;
        while (got < frames) {
            const sf_count_t n = sf_readf_float(file, memory.get() + got * channels, frames - got);
            if (n <= 0)
                break;
            got += n;
        }
        // Only a file that delivered its full header count can hold more; a short read has already
        // met its end.
        if (got == frames && frames < cap) {
            std::vector<float> more(static_cast<size_t>(kChunkFrames * channels));
            std::vector<float> extra;
            // extra counts floats, so its size is divided by the channels to get frames. With a
            // cap of 480001 and 400000 frames in memory, the first request is for 4096 frames and
            // the loop ends at 80001 extra ones at the latest.
            while (frames + static_cast<long long>(extra.size()) / channels < cap) {
                const long long want
                    = std::min<long long>(kChunkFrames, cap - frames - static_cast<long long>(extra.size()) / channels);
                const sf_count_t n = sf_readf_float(file, more.data(), want);
                if (n <= 0)
                    break;
                extra.insert(extra.end(), more.begin(), more.begin() + n * channels);
            }
            if (!extra.empty()) {
                const long long total = frames + static_cast<long long>(extra.size()) / channels;
                auto longer = std::make_unique_for_overwrite<float[]>(static_cast<size_t>(total * channels));
                std::copy(memory.get(), memory.get() + frames * channels, longer.get());
                std::copy(extra.begin(), extra.end(), longer.get() + frames * channels);
                memory = std::move(longer);
                got = total;
            }
        }
        reader->m_memory = std::move(memory);
        sf_close(file);
        // A null m_file is what sends readNative and seekNative to the memory copy.
        reader->m_file = nullptr;
        // The frames really read become the loop length. Memory past them was allocated without
        // being filled, so using the header's count would play garbage after a short read.
        reader->m_nativeFrames = got;
        if (got <= 0) {
            if (error)
                *error = holdsNoSound(path);
            return nullptr;
        }
    }
    if (!reader->begin(error))
        return nullptr;
    return reader;
}

SoundfileLoopReader::~SoundfileLoopReader()
{
    if (m_src)
        src_delete(m_src);
    if (m_file)
        sf_close(m_file);
}

// Runs once adopt has set the rate, channels and frame count. The buffers are sized before
// restart, because its seek may use m_native to read forward.
bool SoundfileLoopReader::begin(QString* error)
{
    m_native.resize(static_cast<size_t>(kChunkFrames) * static_cast<size_t>(m_channels));
    m_input.resize(static_cast<size_t>(kChunkFrames) * 2);
    m_chunk.resize(static_cast<size_t>(kChunkFrames) * 2);
    if (m_rate == kOutputRate) {
        m_loopFrames = m_nativeFrames;
    } else {
        // 1000 frames at 48000 Hz make 918.75 output frames, rounded to 919, so m_ratio is 0.919
        // and not 0.91875. One frame at 96000 Hz would round to 0; the floor of 1 keeps the loop
        // and the ratio above zero.
        m_loopFrames = std::max<long long>(
            1, std::llround(static_cast<double>(m_nativeFrames) * kOutputRate / m_rate));
        // Not quite kOutputRate / m_rate: this ratio makes a pass a whole
        // number of output frames, so the loop's end meets its start.
        m_ratio = static_cast<double>(m_loopFrames) / static_cast<double>(m_nativeFrames);
        int status = 0;
        // Two channels, because samples are folded to stereo before conversion, however many the
        // file has.
        m_src = src_new(kConverter, 2, &status);
        if (!m_src) {
            if (error)
                *error = QStringLiteral("\"%1\" can't be converted (%2).")
                             .arg(fileNameOf(m_path), QString::fromUtf8(src_strerror(status)));
            return false;
        }
    }
    restart();
    return true;
}

// Drops input and output still waiting from the old position. m_failed is left alone, so a reader
// that has failed stays silent after a restart.
void SoundfileLoopReader::restart()
{
    m_inputAt = m_inputLeft = 0;
    m_chunkAt = m_chunkCount = 0;
    if (m_src) {
        src_reset(m_src);
        // Starts so that the warm-up ends exactly at the loop's end. 10000 frames give 5904. With
        // 1000 frames, 4096 % 1000 = 96 gives 904: 96 frames, then four full passes. The outer
        // remainder turns a start equal to the length into 0, as when the length divides 4096.
        seekNative((m_nativeFrames - kWarmupFrames % m_nativeFrames) % m_nativeFrames);
        // The same stretch in output frames, for read to drop: at ratio 0.919, 4096 frames become
        // 3764.
        m_warmupOutput = std::llround(static_cast<double>(kWarmupFrames) * m_ratio);
    } else {
        seekNative(0);
        m_warmupOutput = 0;
    }
}

void SoundfileLoopReader::seekNative(long long frame)
{
    // Set before the early return, since memory reads go by this position alone.
    m_nativeAt = frame;
    if (!m_file || m_failed)
        return;
    if (sf_seek(m_file, frame, SEEK_SET) >= 0)
        return;
    // Not seekable: open again and read up to the frame.
    sf_close(m_file);
    SF_INFO info;
    m_file = openForReading(m_path, info);
    // The path may lead to another file by now. A different channel count would not fit m_native,
    // which was sized for the first one.
    if (!m_file || info.channels != m_channels) {
        m_failed = true;
        return;
    }
    long long skipped = 0;
    // m_native is scratch space here. readNative may be half way through filling it, but it seeks
    // only to 0, which skips this loop and leaves its samples intact.
    while (skipped < frame) {
        const sf_count_t got
            = sf_readf_float(m_file, m_native.data(), std::min<long long>(frame - skipped, kChunkFrames));
        if (got <= 0)
            break;
        skipped += got;
    }
}

// Delivers exactly the frames asked for, wrapping at the end of the file as often as needed and
// padding with silence after a failure.
void SoundfileLoopReader::readNative(float* interleaved, int frames)
{
    int done = 0;
    int emptyReads = 0;
    while (done < frames && !m_failed) {
        const int want = frames - done;
        float* to = interleaved + static_cast<size_t>(done) * static_cast<size_t>(m_channels);
        // This means memory and not a lost file: a reopen that fails also sets m_failed, which
        // ends the loop.
        if (!m_file) {
            // Copies no further than the end of the sound. In a 1000-frame loop at position 904, a
            // request for 4096 gets 96 frames, then four passes of 1000, and the position is back
            // at 0.
            const int n = static_cast<int>(std::min<long long>(want, m_nativeFrames - m_nativeAt));
            std::memcpy(to, m_memory.get() + m_nativeAt * m_channels,
                sizeof(float) * static_cast<size_t>(n * m_channels));
            m_nativeAt = (m_nativeAt + n) % m_nativeFrames;
            done += n;
            continue;
        }
        const sf_count_t got = sf_readf_float(m_file, to, want);
        if (got > 0) {
            done += static_cast<int>(got);
            m_nativeAt += got;
            emptyReads = 0;
            continue;
        }
        // The end of the file: on to its start. Two empty reads in a row mean
        // the file gives nothing even from its start.
        if (++emptyReads > 1)
            m_failed = true;
        else
            seekNative(0);
    }
    if (done < frames)
        std::fill(interleaved + static_cast<size_t>(done) * static_cast<size_t>(m_channels),
            interleaved + static_cast<size_t>(frames) * static_cast<size_t>(m_channels), 0.0f);
}

// Leaves m_chunk holding kChunkFrames stereo frames on each way out, silent ones if need be, so
// read can always go on.
void SoundfileLoopReader::nextChunk()
{
    m_chunkAt = 0;
    m_chunkCount = 0;
    const auto toStereo = [this](float* stereo, int frames) {
        for (int i = 0; i < frames; ++i) {
            const float* frame = m_native.data() + static_cast<size_t>(i) * static_cast<size_t>(m_channels);
            float left = frame[0];
            float right = m_channels > 1 ? frame[1] : left;
            // Inside the converter a single NaN would spread to all output frames its filter
            // reaches, so it is replaced before conversion.
            stereo[2 * i] = std::isfinite(left) ? left : 0.0f;
            stereo[2 * i + 1] = std::isfinite(right) ? right : 0.0f;
        }
    };
    if (!m_src) {
        readNative(m_native.data(), kChunkFrames);
        toStereo(m_chunk.data(), kChunkFrames);
        m_chunkCount = kChunkFrames;
        return;
    }
    int stalls = 0;
    while (m_chunkCount < kChunkFrames) {
        // Input the last chunk did not use up is converted first; refilling earlier would lose it.
        if (m_inputLeft == 0) {
            readNative(m_native.data(), kChunkFrames);
            toStereo(m_input.data(), kChunkFrames);
            m_inputAt = 0;
            m_inputLeft = kChunkFrames;
        }
        SRC_DATA data {};
        data.data_in = m_input.data() + 2 * m_inputAt;
        data.input_frames = m_inputLeft;
        data.data_out = m_chunk.data() + 2 * m_chunkCount;
        data.output_frames = kChunkFrames - m_chunkCount;
        data.src_ratio = m_ratio;
        // The loop has no last frame. Marking one would make the converter flush its filter and
        // break the join between passes.
        data.end_of_input = 0;
        const bool progressed
            = src_process(m_src, &data) == 0 && (data.input_frames_used > 0 || data.output_frames_gen > 0);
        // An error, or a call that neither takes input nor gives output, counts as a stall. The
        // first two are tried again; the third within one chunk fills the rest with silence, so
        // the loop can't spin forever.
        if (!progressed && ++stalls > 2) {
            m_failed = true;
            std::fill(m_chunk.begin() + 2 * m_chunkCount, m_chunk.end(), 0.0f);
            m_chunkCount = kChunkFrames;
            return;
        }
        m_inputAt += static_cast<int>(data.input_frames_used);
        m_inputLeft -= static_cast<int>(data.input_frames_used);
        m_chunkCount += static_cast<int>(data.output_frames_gen);
    }
}

void SoundfileLoopReader::read(float* interleaved, int frames)
{
    int done = 0;
    while (done < frames) {
        if (m_chunkAt == m_chunkCount)
            nextChunk();
        const int ready = m_chunkCount - m_chunkAt;
        // Of a first chunk of 4096 frames with 3764 to drop, 332 reach the caller. At 22050 Hz the
        // ratio is 2, and the 8192 warm-up frames use up two whole chunks before anything is
        // copied.
        if (m_warmupOutput > 0) {
            const int drop = static_cast<int>(std::min<long long>(ready, m_warmupOutput));
            m_chunkAt += drop;
            m_warmupOutput -= drop;
            continue;
        }
        const int n = std::min(frames - done, ready);
        std::memcpy(interleaved + 2 * static_cast<size_t>(done),
            m_chunk.data() + 2 * static_cast<size_t>(m_chunkAt), sizeof(float) * 2 * static_cast<size_t>(n));
        m_chunkAt += n;
        done += n;
    }
}

// Both conditions are needed: at another rate the converter produces floats, which 16 bits would
// have to round.
bool SoundfileKeeps16Bits(const SoundfileFormat& format)
{
    return format.pcm16 && format.sampleRate == SoundfileLoopReader::kOutputRate;
}

// buffer is written only once decoding has succeeded, so a failure leaves its contents as they
// were.
bool DecodeSoundfileWhole(const QString& path, double maxSeconds, SoundfileBuffer& buffer, QString* error)
{
    SoundfileFormat format;
    SNDFILE* file = openSound(path, format, error);
    if (!file)
        return false;
    if (SoundfileKeeps16Bits(format)) {
        // The file's own samples, read as they are into their place: a
        // stereo file straight, a mono one doubled in place from the end,
        // wider ones through a chunk keeping the first two channels.
        const long long cap = maxSeconds > 0
            ? std::min(format.frames, static_cast<long long>(maxSeconds * format.sampleRate) + 1)
            : format.frames;
        const int channels = format.channels;
        // Two samples per frame even for a mono file, which leaves the room to double it in place.
        auto pcm = std::make_unique_for_overwrite<std::int16_t[]>(static_cast<size_t>(cap) * 2);
        long long got = 0;
        if (channels <= 2) {
            while (got < cap) {
                const sf_count_t n = sf_readf_short(file, pcm.get() + got * channels, cap - got);
                if (n <= 0)
                    break;
                got += n;
            }
            // For samples a, b, c the steps write places 4 and 5, then 2 and 3, then 0 and 1.
            // Going forward, the first step would overwrite b before it was read.
            if (channels == 1)
                for (long long i = got - 1; i >= 0; --i)
                    pcm[static_cast<size_t>(2 * i)] = pcm[static_cast<size_t>(2 * i + 1)] = pcm[static_cast<size_t>(i)];
        } else {
            // libsndfile writes all channels of a frame, so wider frames would overrun the stereo
            // buffer if read straight into it.
            std::vector<std::int16_t> chunk(static_cast<size_t>(kChunkFrames) * static_cast<size_t>(channels));
            while (got < cap) {
                const sf_count_t n = sf_readf_short(file, chunk.data(), std::min<long long>(kChunkFrames, cap - got));
                if (n <= 0)
                    break;
                for (sf_count_t i = 0; i < n; ++i) {
                    pcm[static_cast<size_t>(2 * (got + i))] = chunk[static_cast<size_t>(i * channels)];
                    pcm[static_cast<size_t>(2 * (got + i) + 1)] = chunk[static_cast<size_t>(i * channels + 1)];
                }
                got += n;
            }
        }
        sf_close(file);
        if (got <= 0) {
            if (error)
                *error = holdsNoSound(path);
            return false;
        }
        buffer.pcm16 = std::move(pcm);
        buffer.frames = got;
        // Stored last: the release order lets a thread that loads ready with acquire see the
        // samples and the frame count set above.
        buffer.ready.store(true, std::memory_order_release);
        return true;
    }
    // The open handle goes along, so the file is not opened twice, and adopt closes it on failure.
    auto reader = SoundfileLoopReader::adopt(path, file, format, true, maxSeconds, error);
    if (!reader)
        return false;
    const long long frames = reader->loopFrames();
    auto samples = std::make_unique_for_overwrite<float[]>(static_cast<size_t>(frames) * 2);
    // Reads exactly one pass, in steps because read takes an int count: 10000 frames go as 4096,
    // 4096 and 1808.
    for (long long at = 0; at < frames; at += kChunkFrames)
        reader->read(samples.get() + 2 * at, static_cast<int>(std::min<long long>(kChunkFrames, frames - at)));
    buffer.samples = std::move(samples);
    buffer.frames = frames;
    buffer.ready.store(true, std::memory_order_release);
    return true;
}

// The thread starts inside the constructor and uses the mutex, the wake and both lists at once, so
// m_thread has to stay the last member declared.
SoundfileDecoder::SoundfileDecoder()
    : m_thread([this] { run(); })
{
}

// The flag is set before the wake, so the woken thread finds it. run looks at it once per wake-up,
// so the join may wait for a round of fills and one whole file.
SoundfileDecoder::~SoundfileDecoder()
{
    {
        std::lock_guard lock(m_mutex);
        m_stop = true;
    }
    m_wake.wake();
    m_thread.join();
}

bool SoundfileDecoder::fill(Stream& stream)
{
    if (!stream.reader) {
        // A failed open leaves reader null, so each later fill tries the path again.
        stream.reader = SoundfileLoopReader::open(stream.path, false);
        // A file that has gone since it was opened as a sound plays silence;
        // the ring is still kept full so no offline render waits on it.
    }
    bool answered = false;
    std::uint32_t request = 0;
    // The reader goes back before the request is answered, and both come before any write, so the
    // frames written after the answer begin at the loop's start.
    if (stream.ring.rewindWanted(request)) {
        if (stream.reader)
            stream.reader->restart();
        stream.ring.rewound(request);
        answered = true;
    }
    bool wrote = false;
    for (;;) {
        // n goes in as the most to write and comes back as the frames that fit at the returned
        // place; zero means the ring is full. A ring's free room may take several rounds.
        int n = kChunkFrames;
        float* to = stream.ring.writeSpan(n);
        if (n <= 0)
            break;
        if (stream.reader)
            stream.reader->read(to, n);
        else
            std::fill(to, to + 2 * n, 0.0f);
        stream.ring.commitWrite(n);
        wrote = true;
    }
    return wrote || answered;
}

// target must be this stream's own ring: the test reads target, while fill writes to ring. The
// loop ends when enough is readable or fill has nothing left to do.
void SoundfileDecoder::Stream::feed(SoundfileStreamRing& target, int frames)
{
    // An answered rewind frees the whole ring only once the render has seen
    // the answer, which readable() does; hence the second pass.
    while (target.readable() < frames && fill(*this)) { }
}

void SoundfileDecoder::addStream(std::shared_ptr<Stream> stream)
{
    // Set before the stream enters the list, so the decoder thread never meets a ring still
    // without its wake.
    stream->ring.setWake(&m_wake);
    {
        std::lock_guard lock(m_mutex);
        m_streams.push_back(std::move(stream));
    }
    m_wake.wake();
}

// run works on a copy of the list, so erasing alone would not stop a fill it is about to start;
// the flag does. A fill already under way may still finish after this returns. Relaxed order is
// enough, since the shared pointer keeps the stream alive and no other data hangs on the flag.
void SoundfileDecoder::removeStream(const std::shared_ptr<Stream>& stream)
{
    stream->cancelled.store(true, std::memory_order_relaxed);
    std::lock_guard lock(m_mutex);
    std::erase(m_streams, stream);
}

// The job keeps only a weak reference, so the caller must hold the buffer until it is ready. Files
// are decoded in the order they were queued.
void SoundfileDecoder::decodeLater(
    const QString& path, double maxSeconds, std::shared_ptr<SoundfileBuffer> buffer)
{
    {
        std::lock_guard lock(m_mutex);
        m_wholeJobs.push_back({ path, maxSeconds, std::move(buffer) });
    }
    m_wake.wake();
}

void SoundfileDecoder::run()
{
    nameThisThread("gw-decoder");
    std::vector<std::shared_ptr<Stream>> streams;
    for (;;) {
        // Waits before it looks at anything, so whoever changes the lists or the stop flag has to
        // wake it afterwards.
        m_wake.wait();
        WholeJob job;
        bool moreJobs = false;
        {
            std::lock_guard lock(m_mutex);
            if (m_stop)
                return;
            // A copy of the shared pointers, so the rings are filled without the lock and adding
            // or removing a stream doesn't wait for a disk.
            streams = m_streams;
            if (!m_wholeJobs.empty()) {
                job = std::move(m_wholeJobs.front());
                m_wholeJobs.pop_front();
                // With three files queued, this is true after the first and second are taken, and
                // the thread wakes itself for the next round both times.
                moreJobs = !m_wholeJobs.empty();
            }
        }
        // Every ring is topped up, not only the one that asked: a wake-up is
        // the costly part, a full ring costs a comparison.
        for (const auto& stream : streams)
            if (!stream->cancelled.load(std::memory_order_relaxed))
                fill(*stream);
        // Locking the weak reference keeps the buffer alive while it is decoded. A failed decode
        // shows only in ready staying unset.
        if (const auto buffer = job.buffer.lock())
            DecodeSoundfileWhole(job.path, job.maxSeconds, *buffer);
        // One file at a time, so the streams are looked at between files.
        if (moreJobs)
            m_wake.wake();
        // The last owner of a stream the main thread has let go may be this
        // thread; it is freed here, outside the lock.
        streams.clear();
        job = WholeJob {};
    }
}
