#include "recording/digital_recorder.h"

#include "engine/audio/capture_tap.h"
#include "recording/recording_formats.h"
#include "recording/unfinished_recordings.h"
#include "services/error_reporter.h"
#include "services/file_helpers.h"
#include "services/safe_files.h"
#include "services/thread_name.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <samplerate.h>
#include <sndfile.h>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

constexpr std::size_t kDrainFrames = 4096;
// How often the writer makes sure what it wrote is on the disk.
constexpr auto kSyncInterval = std::chrono::seconds(2);
// MP3's compression level at a constant bitrate: 192 kbit/s at 44.1 kHz.
constexpr double kMp3CompressionLevel = 0.4;

// A recording cut short (the program killed, the computer off) stays
// playable at any moment. WAV, AIFF (and AIFC) and Sun Audio count their
// data in the header, which is rewritten after every block written. FLAC and
// Ogg Vorbis need nothing: their streams are read to their end (FLAC's
// header says "length unknown" until the close). MP3 is written at a
// constant bitrate, whose length players take from the file's size: a
// variable bitrate's length lives in a tag written only at the close, and
// without it a player takes the first frame's rate for all of them.
void keepReadableWhenCutShort(SNDFILE* file, int container)
{
    switch (container) {
    case SF_FORMAT_WAV:
    case SF_FORMAT_AIFF:
    case SF_FORMAT_AU:
        sf_command(file, SFC_SET_UPDATE_HEADER_AUTO, nullptr, SF_TRUE);
        break;
    case SF_FORMAT_MPEG: {
        int mode = SF_BITRATE_MODE_CONSTANT;
        sf_command(file, SFC_SET_BITRATE_MODE, &mode, sizeof mode);
        double level = kMp3CompressionLevel;
        sf_command(file, SFC_SET_COMPRESSION_LEVEL, &level, sizeof level);
        break;
    }
    default:
        break;
    }
}

// Bytes one stereo frame takes in the file (an upper bound for the
// compressed sample formats).
long long bytesPerFrame(int format)
{
    switch (format & SF_FORMAT_SUBMASK) {
    case SF_FORMAT_PCM_S8:
    case SF_FORMAT_PCM_U8:
    case SF_FORMAT_ULAW:
    case SF_FORMAT_ALAW:
    case SF_FORMAT_IMA_ADPCM:
        return 2;
    case SF_FORMAT_PCM_24:
        return 6;
    case SF_FORMAT_PCM_32:
    case SF_FORMAT_FLOAT:
        return 8;
    case SF_FORMAT_DOUBLE:
        return 16;
    default:
        return 4;
    }
}

QString systemError(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

} // namespace

struct DigitalRecorder::SessionFile {
    SNDFILE* file = nullptr;
    int fd = -1;
    SRC_STATE* resampler = nullptr;
    double ratio = 1.0;
    std::vector<float> in = std::vector<float>(kDrainFrames * 2);
    std::vector<float> out;
};

DigitalRecorder::DigitalRecorder(CaptureTap& tap, int sourceRate)
    : m_tap(tap)
    , m_sourceRate(sourceRate)
{
    m_pollTimer.setInterval(1000);
    m_pollTimer.callOnTimeout([this] { Idle(); });
}

DigitalRecorder::~DigitalRecorder()
{
    Stop();
}

void DigitalRecorder::Initialize()
{
    ErrorReporter::Guarded([&] {
        MovieRecord::InitFiletypeStrings();
        if (m_active)
            return;
        m_errorMsg.clear();
        // The mix is ours: recording needs no device, only the tap's ring,
        // which a recording's start makes and its stop frees.
        m_enableSound = true;
    });
}

bool DigitalRecorder::Record(const QString& file)
{
    return ErrorReporter::Guarded([&] {
        m_converting = false;
        if (file.isEmpty() || m_active)
            return false;
        const QString target = QFileInfo(MovieRecord::GetFilenameWithExt(file, 1)).absoluteFilePath();
        if (QFileInfo(target).isDir())
            return false;
        const int format = MovieRecord::chosenSndfileFormat();
        const int rate = MovieRecord::chosenSampleRate();
        if (format == 0 || rate <= 0)
            return false;

        // A unique name made with O_EXCL: a link placed in a shared folder
        // cannot redirect the write, and no file of the user's is touched.
        QByteArray pattern = QFile::encodeName(QFileInfo(target).dir().filePath(QStringLiteral("tempRecord-XXXXXX.tmp")));
        const int fd = mkstemps(pattern.data(), 4);
        if (fd < 0)
            return false;
        const QString tempPath = QFile::decodeName(pattern);

        SF_INFO info {};
        info.channels = 2;
        info.samplerate = rate;
        info.format = format;
        SNDFILE* sndfile = sf_open_fd(fd, SFM_WRITE, &info, SF_FALSE);
        if (!sndfile) {
            ::close(fd);
            ::unlink(pattern.constData());
            return false;
        }
        // Floats beyond full scale are clipped, not wrapped.
        sf_command(sndfile, SFC_SET_CLIPPING, nullptr, SF_TRUE);
        const int container = format & SF_FORMAT_TYPEMASK;
        keepReadableWhenCutShort(sndfile, container);
        // WAV, AIFF and Sun Audio count their data in 32 bits.
        m_frameLimit = container == SF_FORMAT_WAV || container == SF_FORMAT_AIFF || container == SF_FORMAT_AU
            ? kSizeLimitBytes / bytesPerFrame(format)
            : 0;

        auto* session = new SessionFile;
        session->file = sndfile;
        session->fd = fd;
        if (rate != m_sourceRate) {
            int error = 0;
            session->resampler = src_new(SRC_SINC_FASTEST, 2, &error);
            session->ratio = double(rate) / double(m_sourceRate);
        }
        session->out.resize(static_cast<size_t>(std::ceil(kDrainFrames * session->ratio) + 64) * 2);

        m_session = session;
        m_target = target;
        m_tempPath = tempPath;
        UnfinishedRecordings::note(tempPath, target);
        m_written = 0;
        m_writeFailed = false;
        m_writeError.clear();
        m_quit = false;
        m_tap.arm();
        m_writer = std::thread([this] {
            nameThisThread("gw-recorder");
            writerLoop();
        });
        m_active = true;
        m_pollTimer.start();
        return true;
    });
}

void DigitalRecorder::Pause(bool paused)
{
    if (m_active)
        m_tap.setTaking(!paused);
}

void DigitalRecorder::writerLoop()
{
    auto synced = std::chrono::steady_clock::now();
    std::unique_lock lock(m_mutex);
    while (!m_quit) {
        lock.unlock();
        drain(false);
        // What a kill leaves is written already; what a power cut leaves is
        // what reached the disk, so that is made sure of every few seconds.
        if (const auto now = std::chrono::steady_clock::now(); now - synced >= kSyncInterval) {
            ::fdatasync(m_session->fd);
            synced = now;
        }
        lock.lock();
        ++m_drains;
        m_drained.notify_all();
        m_wake.wait_for(lock, std::chrono::milliseconds(20), [this] { return m_quit; });
    }
    lock.unlock();
    drain(true);
    lock.lock();
    ++m_drains;
    m_drained.notify_all();
}

// Writer thread.
void DigitalRecorder::drain(bool endOfInput)
{
    SessionFile& s = *m_session;
    for (;;) {
        const std::size_t frames = m_tap.pop(s.in.data(), kDrainFrames);
        if (frames == 0 && !(endOfInput && s.resampler))
            return;
        if (!s.resampler) {
            writeFrames(s.in.data(), static_cast<long long>(frames));
            continue;
        }
        SRC_DATA data {};
        data.data_in = s.in.data();
        data.input_frames = static_cast<long>(frames);
        data.src_ratio = s.ratio;
        data.end_of_input = frames == 0 ? 1 : 0;
        for (;;) {
            data.data_out = s.out.data();
            data.output_frames = static_cast<long>(s.out.size() / 2);
            if (src_process(s.resampler, &data) != 0)
                break;
            writeFrames(s.out.data(), data.output_frames_gen);
            data.data_in += data.input_frames_used * 2;
            data.input_frames -= data.input_frames_used;
            if (data.input_frames <= 0 && (data.end_of_input == 0 || data.output_frames_gen == 0))
                break;
        }
        if (frames == 0)
            return;
    }
}

// Writer thread.
void DigitalRecorder::writeFrames(const float* frames, long long count)
{
    if (count <= 0 || m_writeFailed.load())
        return;
    const sf_count_t done = sf_writef_float(m_session->file, frames, count);
    m_written.fetch_add(done);
    if (done != count) {
        const int error = errno;
        const char* reason = sf_strerror(m_session->file);
        m_writeError = reason && *reason ? QString::fromUtf8(reason) : systemError(error);
        m_writeFailed.store(true);
    }
}

void DigitalRecorder::finishWriter()
{
    {
        std::lock_guard lock(m_mutex);
        m_quit = true;
    }
    m_wake.notify_all();
    if (m_writer.joinable())
        m_writer.join();
}

void DigitalRecorder::waitUntilWritten()
{
    if (!m_active)
        return;
    // Two drains after this moment: the second began after every frame in
    // the ring now was there.
    std::unique_lock lock(m_mutex);
    const unsigned long long target = m_drains + 2;
    m_wake.notify_all();
    m_drained.wait(lock, [&] { return m_drains >= target || m_writeFailed.load(); });
}

long long DigitalRecorder::framesDropped() const
{
    return m_tap.dropped();
}

std::optional<DigitalRecorder::Outcome> DigitalRecorder::Stop()
{
    if (!m_active || m_stopping)
        return std::nullopt;
    m_stopping = true;
    m_converting = true;
    m_pollTimer.stop();
    m_tap.disarm();
    finishWriter();
    // The writer has taken what the ring held: its megabyte goes until the
    // next recording.
    m_tap.release();

    Outcome outcome;
    outcome.framesWritten = m_written.load();
    outcome.framesDropped = m_tap.dropped();
    outcome.writeFailed = m_writeFailed.load();
    outcome.error = m_writeError;

    SessionFile* s = m_session;
    m_session = nullptr;
    if (s->resampler)
        src_delete(s->resampler);
    // libsndfile writes the header's sizes at the close: its result, the
    // sync and the descriptor's close all count.
    bool closed = sf_close(s->file) == 0;
    if (!closed && outcome.error.isEmpty())
        outcome.error = QString::fromUtf8(sf_strerror(nullptr));
    // Private while it is written (mkstemps makes it 0600); the file the
    // user finds takes what the umask gives any new file.
    if (closed && !SafeFiles::GiveNewFilePermissions(s->fd))
        qWarning("The recording %s keeps its private permissions: %s", qPrintable(m_tempPath),
            std::strerror(errno));
    if (::fsync(s->fd) != 0) {
        if (outcome.error.isEmpty())
            outcome.error = systemError(errno);
        closed = false;
    }
    if (::close(s->fd) != 0) {
        if (outcome.error.isEmpty())
            outcome.error = systemError(errno);
        closed = false;
    }
    delete s;

    const QByteArray temp = QFile::encodeName(m_tempPath);
    if (!closed) {
        // The file's header is not written: nothing readable to keep.
        ::unlink(temp.constData());
        outcome.path.clear();
    } else if (outcome.writeFailed) {
        // What was written before the failure is a whole file of its own;
        // it is kept, but never under the target's name.
        outcome.path = MovieRecord::freeNameBeside(m_target, QStringLiteral("incomplete"));
        if (std::rename(temp.constData(), QFile::encodeName(outcome.path).constData()) != 0)
            outcome.path = m_tempPath;
    } else if (std::rename(temp.constData(), QFile::encodeName(m_target).constData()) == 0) {
        outcome.recorded = true;
        outcome.path = m_target;
    } else {
        outcome.error = systemError(errno);
        outcome.path = m_tempPath;
    }

    UnfinishedRecordings::forget();
    m_active = false;
    m_converting = false;
    m_stopping = false;
    return outcome;
}

void DigitalRecorder::CloseStuff()
{
    m_pollTimer.stop();
    if (m_enableSound)
        Stop();
}

void DigitalRecorder::Idle()
{
    ErrorReporter::Guarded([&] {
        if (!m_active || m_stopping)
            return;
        std::optional<StopReason> reason;
        if (m_writeFailed.load())
            reason = StopReason::WriteFailed;
        else if (m_frameLimit > 0 && m_written.load() >= m_frameLimit)
            reason = StopReason::SizeLimit;
        else if (GlobalMethods::DiskSpaceLow(QFileInfo(m_target).absolutePath()))
            reason = StopReason::LowDisk;
        if (!reason)
            return;
        if (onStopNeeded)
            onStopNeeded(*reason);
        else
            Stop();
    });
}
