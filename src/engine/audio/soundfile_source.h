#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include <semaphore.h>

// What a soundfile voice reads: 44.1 kHz interleaved stereo that loops
// without end. Either a whole decoded file shared by every voice that plays
// it, or a ring that the decoder thread keeps filled for one voice.

// A file decoded whole: one seamless loop of `frames` frames, in one of two
// forms. A file whose samples are 16-bit at the output rate keeps them as
// they are (exact, and half the memory); any other holds floats. Each is
// allocated once at the file's length and written straight, never zeroed
// first nor copied. The decoder fills one of the two and frames, then sets
// ready; from then on nobody writes it. One that fails to decode never
// becomes ready, and plays as silence. Made and freed on the main thread;
// freed only after every voice reading it has come back from the render.
struct SoundfileBuffer {
    std::unique_ptr<float[]> samples; // interleaved stereo
    std::unique_ptr<std::int16_t[]> pcm16; // interleaved stereo, full scale 32768
    long long frames = 0;
    std::atomic<bool> ready { false };
};

// A run of frames that lie together in memory, interleaved stereo: floats,
// or 16-bit samples that kPcm16Scale turns into floats. Only one pointer is
// set.
struct SoundfileSpan {
    static constexpr float kPcm16Scale = 1.0f / 32768.0f;
    const float* samples = nullptr;
    const std::int16_t* pcm16 = nullptr;
    int frames = 0;
};

// How the render, or the main thread, wakes the decoder thread, which
// otherwise sleeps: a flag, so that one request posts once however often it
// is made, and a POSIX semaphore. sem_post never blocks (it is even
// async-signal-safe): an atomic add, and a futex wake only when the decoder
// sleeps, so the audio thread may call wake(). A mutex or a condition
// variable could make it wait for the decoder.
class DecoderWake {
public:
    DecoderWake();
    ~DecoderWake();
    DecoderWake(const DecoderWake&) = delete;
    DecoderWake& operator=(const DecoderWake&) = delete;

    // Any thread, the render included; never blocks.
    void wake();
    // The decoder thread: sleeps until woken. What was asked for before it
    // returns is its to do; a request after it wakes it again.
    void wait();

private:
    std::atomic<bool> m_pending { false };
    sem_t m_semaphore;
};

// The streamed audio of one voice: a fixed ring of stereo frames between the
// decoder thread (producer) and the render (consumer). The stream it carries
// is the file looping without end, so the render never sees the wrap.
//
// Rewinding to the loop's start needs both sides: the render asks and then
// reads nothing; the decoder restarts its reader, marks where the new data
// begins and answers; the render then skips everything before that mark.
class SoundfileStreamRing {
public:
    // Main thread; allocates.
    explicit SoundfileStreamRing(int capacityFrames);

    int capacity() const { return m_capacity; }
    // Who fills the ring live: woken when the ring falls to half full or a
    // rewind is asked for. Set before the render first sees the ring.
    void setWake(DecoderWake* wake) { m_wake = wake; }

    // --- Decoder thread -------------------------------------------------
    int writable() const;
    // Where the next frames go: up to `frames` of them (and of writable())
    // that lie together; their count in `frames`. Publish them with
    // commitWrite() once they are written.
    float* writeSpan(int& frames);
    void commitWrite(int frames);
    // The rewind the render asks for, if it is not answered yet: restart the
    // reader at the loop's start, then call rewound(request) before writing.
    bool rewindWanted(std::uint32_t& request) const;
    void rewound(std::uint32_t request);

    // --- Render; never blocks ----------------------------------------------
    // Frames the render may read now: 0 while a rewind is unanswered.
    int readable();
    // Up to `frames` readable frames that lie together, read in place; give
    // them up with consume() once used.
    SoundfileSpan readSpan(int frames);
    void consume(int frames);
    void requestRewind();

private:
    bool applyRewind();

    std::vector<float> m_samples;
    int m_capacity = 0;
    DecoderWake* m_wake = nullptr;
    alignas(64) std::atomic<std::uint64_t> m_write { 0 };
    alignas(64) std::atomic<std::uint64_t> m_read { 0 };
    std::atomic<std::uint32_t> m_rewindRequest { 0 };
    std::atomic<std::uint32_t> m_rewindDone { 0 };
    std::atomic<std::uint64_t> m_rewindMark { 0 };
    std::uint32_t m_rewindApplied = 0; // render only
};

// How an offline render gets streamed data that is not there yet: no device
// waits for the block, so the render fills the ring itself, on its own
// thread; this keeps an offline render independent of thread timing. The
// live render has no feeder and plays silence instead.
class SoundfileStreamFeeder {
public:
    virtual ~SoundfileStreamFeeder() = default;
    // Returns when ring holds `frames` readable frames, or when its stream
    // can give no more (a ring smaller than `frames`).
    virtual void feed(SoundfileStreamRing& ring, int frames) = 0;
};

// One voice's reader over a buffer or a ring, with its place in the loop.
// Made and freed on the main thread; between its attach and its return the
// render alone uses it.
class SoundfileSource {
public:
    // loopFrames: the length of one pass through the file at 44.1 kHz.
    SoundfileSource(const SoundfileBuffer* buffer, long long loopFrames);
    SoundfileSource(SoundfileStreamRing* ring, long long loopFrames, SoundfileStreamFeeder* feeder);

    // --- Render; never blocks (unless an offline feeder is set) ----------
    // Up to `frames` frames of the loop from the current place, read in
    // place: fewer where the loop wraps or a ring ends, none when the data
    // is not ready yet. advance() past what was used.
    SoundfileSpan peek(int frames);
    void advance(int frames);
    // Back to the loop's start.
    void rewind();
    // The current place within the loop, in frames.
    long long position() const;

    long long loopFrames() const { return m_loopFrames; }
    bool streamed() const { return m_ring != nullptr; }

private:
    const SoundfileBuffer* m_buffer = nullptr;
    SoundfileStreamRing* m_ring = nullptr;
    SoundfileStreamFeeder* m_feeder = nullptr;
    long long m_loopFrames = 0;
    long long m_consumed = 0; // frames since the last rewind
};
