/*
 * Turns soundfiles into endless stereo loops at kOutputRate, fed piece by piece into a stream's
 * ring or decoded whole into a buffer. SoundfileLoopReader::open checks the file and prepares the
 * reader; read then draws on nextChunk, which folds what readNative delivers to stereo and
 * converts its rate when needed. SoundfileDecoder owns one thread that keeps the rings full and
 * takes whole-file jobs in turn. Its mutex guards the lists and flags only, and decoding happens
 * outside it, so adding or removing work does not wait for a decode.
 */
#include "engine/soundfile_decoder.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstring>
#include <optional>

namespace {

// Sizes m_native, m_input and m_chunk, so no single read into them may ask for more frames than
// this.
constexpr int kChunkFrames = 4096;
// Native frames fed to the converter before the loop's start, taken from the
// file's end; their output is dropped. Longer than the converter's filter,
// so the first frame kept has the same history as every later pass.
constexpr long long kWarmupFrames = 4096;
// Another converter may have a longer filter; kWarmupFrames must stay longer than it.
constexpr int kConverter = SRC_SINC_FASTEST;

QString fileNameOf(const QString& path)
{
    return QFileInfo(path).fileName();
}

// Looks at the file name only, so a dot in a folder name does not count. The upper case makes the
// test against the refused list ignore case: "song.m4a" gives "M4A", and a name without a dot
// gives an empty string.
QString extensionOf(const QString& path)
{
    const QString name = fileNameOf(path);
    const qsizetype dot = name.lastIndexOf(u'.');
    return dot < 0 ? QString() : name.mid(dot + 1).toUpper();
}

int bitsOf(int format)
{
    // The mask drops the container type and the byte order and leaves the sample encoding.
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

// The caller owns the handle and must close it; null means the open failed. libsndfile wants the
// format field zero before it reads a header, hence the cleared info.
SNDFILE* openForReading(const QString& path, SF_INFO& info)
{
    info = SF_INFO {};
    return sf_open(QFile::encodeName(path).constData(), SFM_READ, &info);
}

} // namespace

// Returns an empty string when the file is not refused. That includes a file that can't be read
// here: ProbeSoundfile's own open reports it. The contents are checked as well as the extension,
// so a renamed file is still recognised.
QString SoundfileFormatRefusal(const QString& path)
{
    static const QStringList refused = { "MP4", "M4A", "M4B", "M4P", "M4R", "AAC", "MOV", "QT", "MPG4" };
    bool isRefused = refused.contains(extensionOf(path));
    if (!isRefused) {
        QFile file(path);
        if (file.open(QIODevice::ReadOnly)) {
            const QByteArray head = file.read(12);
            // An MP4 or QuickTime file starts with an atom: size, then a tag.
            static const std::array<QByteArray, 6> atoms = { "ftyp", "moov", "mdat", "wide", "free", "pnot" };
            // A file shorter than this gives a short or empty tag, which matches none of the
            // atoms.
            const QByteArray tag = head.mid(4, 4);
            isRefused = std::find(atoms.begin(), atoms.end(), tag) != atoms.end();
            // Raw AAC (ADTS): a frame sync with MPEG layer bits 00, which MP3 never has.
            const auto byte = [&](int i) { return static_cast<unsigned char>(head.at(i)); };
            // The mask ignores the MPEG version and checksum bits: FF F1 gives F0 and is refused,
            // while an MP3's FF FB gives F2 and passes.
            isRefused = isRefused || (head.size() >= 2 && byte(0) == 0xFF && (byte(1) & 0xF6) == 0xF0);
        }
    }
    if (!isRefused)
        return {};
    return QStringLiteral(
        "\"%1\" can't be played: MP4, M4A, AAC and QuickTime movie soundfiles are not supported. "
        "Convert it to AIFF, WAV, FLAC, Ogg or MP3.")
        .arg(fileNameOf(path));
}

// The format is cleared first, so after a failure it holds no values from an earlier call. The
// error pointer may be null.
bool ProbeSoundfile(const QString& path, SoundfileFormat& format, QString* error)
{
    format = SoundfileFormat {};
    const QString refusal = SoundfileFormatRefusal(path);
    if (!refusal.isEmpty()) {
        if (error)
            *error = refusal;
        return false;
    }
    SF_INFO info;
    SNDFILE* file = openForReading(path, info);
    if (!file) {
        // Without a handle sf_strerror tells why the last open failed, so it has to be asked
        // before another open.
        if (error)
            *error = QStringLiteral("\"%1\" can't be opened as a sound (%2).")
                         .arg(fileNameOf(path), QString::fromUtf8(sf_strerror(nullptr)));
        return false;
    }
    sf_close(file);
    if (info.frames <= 0 || info.samplerate <= 0 || info.channels < 1) {
        if (error)
            *error = QStringLiteral("\"%1\" holds no sound.").arg(fileNameOf(path));
        return false;
    }
    format.frames = info.frames;
    format.sampleRate = info.samplerate;
    format.channels = info.channels;
    format.bits = bitsOf(info.format);
    // The bit count can't stand in for this: bitsOf also gives 16 for compressed formats.
    format.pcm16 = (info.format & SF_FORMAT_SUBMASK) == SF_FORMAT_PCM_16;
    return true;
}

std::unique_ptr<SoundfileLoopReader> SoundfileLoopReader::open(
    const QString& path, bool inMemory, double maxSeconds, QString* error)
{
    SoundfileFormat format;
    if (!ProbeSoundfile(path, format, error))
        return nullptr;
    std::unique_ptr<SoundfileLoopReader> reader(new SoundfileLoopReader);
    reader->m_path = path;
    reader->m_format = format;
    SF_INFO info;
    reader->m_file = openForReading(path, info);
    if (!reader->m_file) {
        if (error)
            *error = QStringLiteral("\"%1\" can't be opened as a sound.").arg(fileNameOf(path));
        return nullptr;
    }
    reader->m_channels = info.channels;
    reader->m_rate = info.samplerate;
    reader->m_nativeFrames = info.frames;
    // Reads until the cap or the end of the data. With maxSeconds 10 at 44100 Hz the cap is 441001
    // frames; without a limit it is the header's count.
    if (inMemory) {
        // A header may understate the length; the cap keeps memory bounded.
        const long long cap
            = maxSeconds > 0 ? static_cast<long long>(maxSeconds * info.samplerate) + 1 : info.frames;
        std::vector<float>& memory = reader->m_memory;
        memory.reserve(static_cast<size_t>(std::min<long long>(cap, info.frames) * info.channels));
        long long frames = 0;
        while (frames < cap) {
            const long long want = std::min<long long>(cap - frames, 65536);
            // Makes room before each read; the resize after the loop cuts off what the last read
            // did not fill.
            memory.resize(static_cast<size_t>((frames + want) * info.channels));
            const sf_count_t got
                = sf_readf_float(reader->m_file, memory.data() + frames * info.channels, want);
            if (got <= 0)
                break;
            frames += got;
        }
        memory.resize(static_cast<size_t>(frames * info.channels));
        memory.shrink_to_fit();
        // A null m_file is what sends readNative to the memory. The length becomes the frames
        // really read, and this must come before begin(), which works out the loop length from it.
        sf_close(reader->m_file);
        reader->m_file = nullptr;
        reader->m_nativeFrames = frames;
        if (frames <= 0) {
            if (error)
                *error = QStringLiteral("\"%1\" holds no sound.").arg(fileNameOf(path));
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

bool SoundfileLoopReader::begin(QString* error)
{
    // m_native holds the file's own channels; the other two buffers are already stereo, which is
    // why the converter is made for 2 channels.
    m_native.resize(static_cast<size_t>(kChunkFrames) * static_cast<size_t>(m_channels));
    m_input.resize(static_cast<size_t>(kChunkFrames) * 2);
    m_chunk.resize(static_cast<size_t>(kChunkFrames) * 2);
    if (m_rate == kOutputRate) {
        m_loopFrames = m_nativeFrames;
    } else {
        // If the output rate is 1.5 times the file's, 1001 native frames would make 1501.5; the
        // loop becomes 1502 frames and the ratio 1502 / 1001. The minimum of 1 keeps a tiny file
        // at a high rate from rounding to an empty loop.
        m_loopFrames = std::max<long long>(
            1, std::llround(static_cast<double>(m_nativeFrames) * kOutputRate / m_rate));
        // Not quite kOutputRate / m_rate: this ratio makes a pass a whole
        // number of output frames, so the loop's end meets its start.
        m_ratio = static_cast<double>(m_loopFrames) / static_cast<double>(m_nativeFrames);
        int status = 0;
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

// Drops everything buffered and starts the loop anew; begin uses it for the first start and the
// decoder for a rewind.
void SoundfileLoopReader::restart()
{
    m_inputAt = m_inputLeft = 0;
    m_chunkAt = m_chunkCount = 0;
    if (m_src) {
        src_reset(m_src);
        // Starts so that kWarmupFrames frames end exactly at the loop's start, going round a short
        // file several times. With 1000 frames it seeks to 904: 96 frames to the end, then four
        // whole passes, 4096 in all. The outer remainder turns a result equal to the length into
        // 0.
        seekNative((m_nativeFrames - kWarmupFrames % m_nativeFrames) % m_nativeFrames);
        m_warmupOutput = std::llround(static_cast<double>(kWarmupFrames) * m_ratio);
    } else {
        seekNative(0);
        m_warmupOutput = 0;
    }
}

void SoundfileLoopReader::seekNative(long long frame)
{
    // For a reader in memory this index is the whole seek.
    m_nativeAt = frame;
    if (!m_file || m_failed)
        return;
    if (sf_seek(m_file, frame, SEEK_SET) >= 0)
        return;
    // Not seekable: open again and read up to the frame.
    sf_close(m_file);
    SF_INFO info;
    m_file = openForReading(m_path, info);
    if (!m_file || info.channels != m_channels) {
        // A different channel count would no longer fit m_native. The flag also keeps readNative
        // out of its memory branch, which a null m_file would otherwise select.
        m_failed = true;
        return;
    }
    // m_native serves as scratch space here. readNative may be filling it when it calls this, but
    // it seeks only to frame 0, which skips nothing, so the frames already placed there survive.
    long long skipped = 0;
    while (skipped < frame) {
        const sf_count_t got
            = sf_readf_float(m_file, m_native.data(), std::min<long long>(frame - skipped, kChunkFrames));
        if (got <= 0)
            break;
        skipped += got;
    }
}

// Delivers exactly the frames asked for, going round the file as often as needed, and silence once
// the reader has failed.
void SoundfileLoopReader::readNative(float* interleaved, int frames)
{
    int done = 0;
    int emptyReads = 0;
    while (done < frames && !m_failed) {
        const int want = frames - done;
        float* to = interleaved + static_cast<size_t>(done) * static_cast<size_t>(m_channels);
        if (!m_file) {
            // Copies up to the end of the memory, then wraps. With 1000 frames, from 900, a
            // request for 4096 takes 100, three times 1000, then 996.
            const int n = static_cast<int>(std::min<long long>(want, m_nativeFrames - m_nativeAt));
            std::memcpy(to, m_memory.data() + m_nativeAt * m_channels,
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

void SoundfileLoopReader::nextChunk()
{
    m_chunkAt = 0;
    m_chunkCount = 0;
    // Mono goes to both sides, and of more than two channels the first two are kept. Values that
    // are not finite become 0 before conversion, where the filter would spread them over their
    // neighbours.
    const auto toStereo = [this](float* stereo, int frames) {
        for (int i = 0; i < frames; ++i) {
            const float* frame = m_native.data() + static_cast<size_t>(i) * static_cast<size_t>(m_channels);
            float left = frame[0];
            float right = m_channels > 1 ? frame[1] : left;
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
        // Input the converter did not use stays for the next round or the next call; reading more
        // only when it is gone keeps the stream unbroken.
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
        // The loop has no end, so the converter is never told to flush its tail.
        data.end_of_input = 0;
        const bool progressed
            = src_process(m_src, &data) == 0 && (data.input_frames_used > 0 || data.output_frames_gen > 0);
        // Two rounds without progress are tolerated in one chunk. The third fails the reader and
        // fills up with silence, as the loop would otherwise not end.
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

// Fills the whole request. It takes no lock, so one thread at a time may use a reader.
void SoundfileLoopReader::read(float* interleaved, int frames)
{
    int done = 0;
    while (done < frames) {
        if (m_chunkAt == m_chunkCount)
            nextChunk();
        const int ready = m_chunkCount - m_chunkAt;
        // Drops the warm-up before anything is delivered, across chunks if need be: at ratio 1.5
        // it is 6144 frames, so the first chunk of 4096 goes entirely and the second loses 2048.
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

// Both conditions are needed, because rate conversion makes values between the 16-bit steps.
bool SoundfileKeeps16Bits(const SoundfileFormat& format)
{
    return format.pcm16 && format.sampleRate == SoundfileLoopReader::kOutputRate;
}

// Decodes one pass of the loop. On failure the buffer is left untouched and its ready flag is not
// set.
bool DecodeSoundfileWhole(const QString& path, double maxSeconds, SoundfileBuffer& buffer, QString* error)
{
    auto reader = SoundfileLoopReader::open(path, true, maxSeconds, error);
    if (!reader)
        return false;
    const long long frames = reader->loopFrames();
    const size_t samples = static_cast<size_t>(frames) * 2;
    if (SoundfileKeeps16Bits(reader->format())) {
        // The reader's floats are these 16-bit samples over 32768, exactly.
        buffer.pcm16.resize(samples);
        std::vector<float> chunk(static_cast<size_t>(kChunkFrames) * 2);
        for (long long at = 0; at < frames; at += kChunkFrames) {
            const int n = static_cast<int>(std::min<long long>(kChunkFrames, frames - at));
            reader->read(chunk.data(), n);
            std::transform(chunk.begin(), chunk.begin() + 2 * n, buffer.pcm16.begin() + 2 * at, [](float x) {
                // Scales and rounds to the nearest step, the cast dropping the fraction: 0.25
                // gives 8192.5 and so 8192. The clamp matters at the top, where 1.0 would be
                // 32768, one more than 16 bits hold.
                const float v = std::clamp(x * 32768.0f, -32768.0f, 32767.0f);
                return static_cast<std::int16_t>(v + (v < 0 ? -0.5f : 0.5f));
            });
        }
    } else {
        buffer.samples.resize(samples);
        for (long long at = 0; at < frames; at += kChunkFrames)
            reader->read(buffer.samples.data() + 2 * at,
                static_cast<int>(std::min<long long>(kChunkFrames, frames - at)));
    }
    buffer.frames = frames;
    // Must come last: a thread that reads the flag with acquire order and finds it true also sees
    // the samples and the frame count.
    buffer.ready.store(true, std::memory_order_release);
    return true;
}

// The thread may enter run() at once, so the members it uses must be constructed before m_thread.
SoundfileDecoder::SoundfileDecoder()
    : m_thread([this] { run(); })
{
}

SoundfileDecoder::~SoundfileDecoder()
{
    {
        // Setting the flag under the lock keeps the thread from missing it between its check and
        // its wait. A decode under way is finished before the join returns; jobs still queued are
        // dropped.
        std::lock_guard lock(m_mutex);
        m_stop = true;
    }
    m_work.notify_all();
    m_thread.join();
}

// Fills the ring until it has no room and tells whether it did anything. The file is opened at the
// first call, on the calling thread.
bool SoundfileDecoder::fill(Stream& stream)
{
    if (!stream.reader) {
        stream.reader = SoundfileLoopReader::open(stream.path, false);
        // A file that has gone since it was opened as a sound plays silence;
        // the ring is still kept full so no offline render waits on it.
    }
    bool answered = false;
    std::uint32_t request = 0;
    // The reader goes back before the ring gets its answer, so frames written after the answer
    // come from the loop's start.
    if (stream.ring.rewindWanted(request)) {
        if (stream.reader)
            stream.reader->restart();
        stream.ring.rewound(request);
        answered = true;
    }
    bool wrote = false;
    for (;;) {
        // Goes in as the most wanted and comes back as what the span can take; 0 or less means the
        // ring is full.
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

// Decodes on the caller's thread until enough is readable. It also ends when fill has nothing left
// to do, so asking for more than the ring holds does not loop forever.
void SoundfileDecoder::Stream::feed(SoundfileStreamRing& target, int frames)
{
    // An answered rewind frees the whole ring only once the render has seen
    // the answer, which readable() does; hence the second pass.
    while (target.readable() < frames && fill(*this)) { }
}

void SoundfileDecoder::addStream(std::shared_ptr<Stream> stream)
{
    {
        // The thread may be decoding rather than waiting, and a notification would then be lost;
        // m_wake makes it skip its next wait.
        std::lock_guard lock(m_mutex);
        m_streams.push_back(std::move(stream));
        m_wake = true;
    }
    m_work.notify_one();
}

void SoundfileDecoder::removeStream(const std::shared_ptr<Stream>& stream)
{
    // The thread may hold its own copy of the list, where erasing has no effect; the flag makes it
    // skip the stream there. A fill already running still finishes, on a stream its shared pointer
    // keeps alive.
    stream->cancelled.store(true, std::memory_order_relaxed);
    std::lock_guard lock(m_mutex);
    std::erase(m_streams, stream);
}

// Returns at once; the buffer's ready flag tells when the samples are there. A decode that fails
// leaves the flag unset and passes no message on.
void SoundfileDecoder::decodeLater(
    const QString& path, double maxSeconds, std::shared_ptr<SoundfileBuffer> buffer)
{
    {
        std::lock_guard lock(m_mutex);
        m_wholeJobs.push_back({ path, maxSeconds, std::move(buffer) });
        m_wake = true;
    }
    m_work.notify_one();
}

void SoundfileDecoder::run()
{
    std::vector<std::shared_ptr<Stream>> streams;
    for (;;) {
        std::optional<WholeJob> job;
        {
            std::lock_guard lock(m_mutex);
            if (m_stop)
                return;
            // Copying the shared pointers keeps the streams alive while they are filled without
            // the lock.
            streams = m_streams;
            // At most one whole file a round, after the streams, so that a long queue can't starve
            // the rings.
            if (!m_wholeJobs.empty()) {
                job = std::move(m_wholeJobs.front());
                m_wholeJobs.pop_front();
            }
        }
        bool busy = false;
        // fill stands left of the || on purpose: the other way round, the first busy stream would
        // keep the later ones from being filled.
        for (const auto& stream : streams)
            if (!stream->cancelled.load(std::memory_order_relaxed))
                busy = fill(*stream) || busy;
        if (job) {
            DecodeSoundfileWhole(job->path, job->maxSeconds, *job->buffer);
            busy = true;
        }
        // The last owner of a stream the main thread has let go may be this
        // thread; it is freed here, outside the lock.
        streams.clear();
        job.reset();
        std::unique_lock lock(m_mutex);
        if (m_stop)
            return;
        // Nothing in this code signals that a ring has drained, so the thread looks again after 10
        // ms at the latest. After a busy round it goes straight on.
        if (!busy && !m_wake)
            m_work.wait_for(lock, std::chrono::milliseconds(10));
        m_wake = false;
    }
}
