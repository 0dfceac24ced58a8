#pragma once

#include "engine/audio/soundfile_source.h"

#include <QString>

#include <atomic>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include <samplerate.h>
#include <sndfile.h>

// What the headers of a soundfile say.
struct SoundfileFormat {
    long long frames = 0;
    int sampleRate = 0;
    int channels = 0;
    // Sample size: 8 for 8-bit PCM; 16 for compressed formats (they decode to
    // at least that); else the PCM or float width.
    int bits = 0;
    // Stored as 16-bit integer samples (PCM), which decode exactly.
    bool pcm16 = false;
    double seconds() const { return sampleRate > 0 ? static_cast<double>(frames) / sampleRate : 0; }
};

// The reason path can never be played because of its format (MP4, M4A, AAC
// or a QuickTime movie, which libsndfile cannot decode); empty otherwise.
// Reads at most the file's first bytes. Any thread.
QString SoundfileFormatRefusal(const QString& path);
// The same for a file already open for reading: name gives the extension and
// the message, descriptor the first bytes (read at their place, so the
// descriptor's offset stays). Any thread.
QString SoundfileFormatRefusal(int descriptor, const QString& name);

// Opens path's headers. False, with the reason in *error when given, when it
// is not a sound we can play: missing, not audio, empty, or refused by
// format. Any thread.
bool ProbeSoundfile(const QString& path, SoundfileFormat& format, QString* error = nullptr);
// The same for a file already open for reading: name gives the extension and
// the messages, descriptor the bytes (read from its start; the descriptor is
// left open, at an offset of its own). So a file is judged by what was
// opened, which a rename or a link put in its place meanwhile cannot change.
// Any thread.
bool ProbeSoundfileDescriptor(int descriptor, const QString& name, SoundfileFormat& format, QString* error = nullptr);

// A soundfile as an endless loop of 44.1 kHz interleaved float stereo: mono
// is doubled, beyond two channels the first two are kept, and non-finite
// samples read as silence. Another rate is converted with libsamplerate at
// the ratio that makes one pass exactly loopFrames() frames long, fed with
// the file's own end before its start, so the converted loop wraps without a
// click. The same file gives the same frames whether it is read from disk
// (streamed) or from memory (decoded whole).
// One thread at a time.
class SoundfileLoopReader {
public:
    static constexpr int kOutputRate = 44100;

    // nullptr, with the reason in *error when given, when path does not
    // open. inMemory reads the whole file first (at most maxSeconds of it).
    static std::unique_ptr<SoundfileLoopReader> open(
        const QString& path, bool inMemory, double maxSeconds = 0, QString* error = nullptr);
    ~SoundfileLoopReader();
    SoundfileLoopReader(const SoundfileLoopReader&) = delete;
    SoundfileLoopReader& operator=(const SoundfileLoopReader&) = delete;

    // What the file's headers say.
    const SoundfileFormat& format() const { return m_format; }
    // One pass through the file, in output frames.
    long long loopFrames() const { return m_loopFrames; }
    // The next `frames` frames of the loop. A read error gives silence from
    // then on, never a short read.
    void read(float* interleaved, int frames);
    // Back to the loop's start.
    void restart();

private:
    friend bool DecodeSoundfileWhole(const QString&, double, SoundfileBuffer&, QString*);
    SoundfileLoopReader() = default;
    // The reader over a file already open (which it then owns).
    static std::unique_ptr<SoundfileLoopReader> adopt(const QString& path, SNDFILE* file,
        const SoundfileFormat& format, bool inMemory, double maxSeconds, QString* error);
    bool begin(QString* error);
    void seekNative(long long frame);
    void readNative(float* interleaved, int frames);
    void nextChunk();

    QString m_path;
    SoundfileFormat m_format;
    SNDFILE* m_file = nullptr;
    std::unique_ptr<float[]> m_memory; // the whole file, native channels, when read in memory
    int m_channels = 0;
    int m_rate = 0;
    long long m_nativeFrames = 0;
    long long m_nativeAt = 0;
    long long m_loopFrames = 0;
    bool m_failed = false;

    SRC_STATE* m_src = nullptr;
    double m_ratio = 1;
    long long m_warmupOutput = 0;
    std::vector<float> m_native; // one input chunk, native channels
    std::vector<float> m_input; // one input chunk, stereo
    int m_inputAt = 0;
    int m_inputLeft = 0;
    std::vector<float> m_chunk; // converted output waiting to be read
    int m_chunkAt = 0;
    int m_chunkCount = 0;
};

// True when a file of this format decodes whole to 16-bit samples, which it
// holds exactly: 16-bit PCM at the output rate. Any other decodes to floats.
bool SoundfileKeeps16Bits(const SoundfileFormat& format);

// Decodes path whole into buffer (16-bit or float, as SoundfileKeeps16Bits
// says) and marks it ready; false, leaving it not ready, when the file does
// not decode. Opens the file once and reads it straight into a buffer of its
// length. Any thread but the render.
bool DecodeSoundfileWhole(
    const QString& path, double maxSeconds, SoundfileBuffer& buffer, QString* error = nullptr);

// The one decoder thread: keeps every streamed voice's ring full and decodes
// whole files for the live engine, so neither the main thread nor the render
// waits on a disk or a codec. It sleeps until there is work: a file to
// decode or a stream to add (the main thread wakes it), a ring at half full
// or a rewind (the render wakes it, without waiting; see DecoderWake).
class SoundfileDecoder {
public:
    // One streamed voice: its ring and the reader filling it. Live, the
    // decoder thread fills it; offline, the render does, as its feeder, and
    // the decoder thread never sees it. The reader is opened by whichever
    // thread fills the ring first.
    struct Stream final : SoundfileStreamFeeder {
        Stream(const QString& file, int ringFrames)
            : path(file)
            , ring(ringFrames)
        {
        }
        const QString path;
        SoundfileStreamRing ring;
        std::unique_ptr<SoundfileLoopReader> reader;
        std::atomic<bool> cancelled { false };

        // The offline render's feed: fills the ring on the calling thread.
        void feed(SoundfileStreamRing& target, int frames) override;
    };

    SoundfileDecoder();
    ~SoundfileDecoder();
    SoundfileDecoder(const SoundfileDecoder&) = delete;
    SoundfileDecoder& operator=(const SoundfileDecoder&) = delete;

    // Fills stream's ring as far as it has room, first answering a rewind.
    // True when it wrote anything or answered a rewind. The decoder thread
    // for a live stream; any one thread for an offline one.
    static bool fill(Stream& stream);

    // --- Main thread -------------------------------------------------------
    // From now on the ring wakes this decoder when it needs data.
    void addStream(std::shared_ptr<Stream> stream);
    // The decoder lets go of the stream; its last owner frees it.
    void removeStream(const std::shared_ptr<Stream>& stream);
    void decodeLater(const QString& path, double maxSeconds, std::shared_ptr<SoundfileBuffer> buffer);

private:
    // A file nobody holds any more by the time its turn comes is skipped.
    struct WholeJob {
        QString path;
        double maxSeconds = 0;
        std::weak_ptr<SoundfileBuffer> buffer;
    };
    void run();

    std::mutex m_mutex;
    DecoderWake m_wake;
    std::vector<std::shared_ptr<Stream>> m_streams;
    std::deque<WholeJob> m_wholeJobs;
    bool m_stop = false;
    std::thread m_thread;
};
