#pragma once

#include "engine/audio/soundfile_mixer.h"
#include "engine/soundfiles/soundfile_decoder.h"

#include <QFileInfo>
#include <QString>

#include <array>
#include <map>
#include <memory>
#include <vector>

class SoundfileVoices;

// One soundfile opened as a sound: a voice of the mixer, looping its file.
// The stand-in for the framework's sound object: PlayLooping, Stop,
// IsPlaying, Volume (0..100) and Pan (-100..100), plus mute and pause.
// Destroying it gives the voice back (fading out if it sounds).
// Main thread only; never blocks.
class SoundfileSound {
public:
    ~SoundfileSound();
    SoundfileSound(const SoundfileSound&) = delete;
    SoundfileSound& operator=(const SoundfileSound&) = delete;

    // Starts looping from the file's start unless it plays already. A Stop
    // whose fade has not finished is taken back: it carries on from there.
    void PlayLooping();
    // Fades out and stops.
    void Stop();
    // True from PlayLooping to Stop; a paused or muted sound still plays.
    bool IsPlaying() const { return m_playing; }

    // 0..100, clamped; the level the sound has while playing, ramped.
    int Volume() const { return m_volume; }
    void SetVolume(int volume);
    // -100 (left) .. 100 (right), clamped: a balance, the centre leaving both
    // sides of a stereo file at their level.
    int Pan() const { return m_pan; }
    void SetPan(int pan);
    // Glides: the volume (pan) is `now`, as SetVolume (SetPan) leaves it,
    // while the sound moves evenly on towards `next` over `seconds`, the
    // time until the caller sets `next` itself. A fade or a sweep driven by
    // a timer then moves smoothly between its ticks' values.
    // A fade's `next` may lie between whole volumes.
    void GlideVolume(int now, double next, double seconds);
    void GlidePan(int next, double seconds);
    // Muted, the sound keeps looping silently and its place keeps moving, as
    // at volume 0: a pause of an intermittent soundfile is silence, not a stop.
    bool Mute() const { return m_muted; }
    void SetMute(bool muted);
    // Paused, the sound fades out and holds its place in the loop, still
    // counting as playing; unpaused, it fades in from that place.
    bool Paused() const { return m_paused; }
    void SetPaused(bool paused);

    // The file's length in seconds.
    double Duration() const { return m_seconds; }
    // True when the file streams from disk rather than being decoded whole.
    bool Streamed() const { return m_streamed; }
    // The place within the loop, in 44.1 kHz frames, as of the last block.
    long long Position() const;

private:
    friend class SoundfileVoices;
    SoundfileSound(SoundfileVoices& owner, int slot, double seconds, bool streamed);
    void send(SoundfileVoiceCommand::Kind kind);

    SoundfileVoices& m_owner;
    const int m_slot;
    const double m_seconds;
    const bool m_streamed;
    bool m_playing = false;
    int m_volume = 100;
    int m_pan = 0;
    bool m_muted = false;
    bool m_paused = false;
};

// Opens soundfiles as voices of one engine's soundfile mixer and owns what
// they read. Short files, up to wholeDecodeSeconds(), are decoded whole,
// resampled once and shared by every voice of the same file, within a memory
// budget (16-bit files at 44.1 kHz keep their 16-bit samples); longer files
// (and any beyond the budget) stream from disk through the one decoder
// thread into a ring of kRingSeconds per voice. A loop of a few seconds costs
// about as much whole as a ring would, and a longer one held whole costs
// about 10 MB a minute, so streaming keeps the player's memory under half a
// megabyte per soundfile whatever the files' lengths.
//
// Live: decoding happens on the decoder thread; a voice whose data is not
// ready plays silence. Offline: whole files decode before open() returns and
// the offline render fills streamed rings itself, so a render is repeatable.
//
// Sounds must be destroyed before the voices that opened them.
// Main thread only.
class SoundfileVoices {
public:
    enum class Mode { Live, Offline };
    static constexpr double kWholeDecodeSeconds = 3.0;
    // The decoder tops a ring up when it falls to half full, so the render
    // has well over a third of a second in hand (four of the live output's
    // blocks) while the decoder reads the disk.
    static constexpr double kRingSeconds = 0.75;
    static constexpr long long kWholeDecodeBudgetBytes = 128LL * 1024 * 1024;

    SoundfileVoices(SoundfileMixer& mixer, Mode mode);
    ~SoundfileVoices();
    SoundfileVoices(const SoundfileVoices&) = delete;
    SoundfileVoices& operator=(const SoundfileVoices&) = delete;

    // Opens a soundfile as a sound, silent and stopped, volume 100, centred.
    // nullptr, with the reason in *error when given, when the file does not
    // open as a sound (missing, not audio, MP4/M4A/AAC/MOV) or every voice is
    // taken. Reads the file's headers; never decodes on this thread while live.
    std::unique_ptr<SoundfileSound> open(const QString& path, QString* error = nullptr);
    std::unique_ptr<SoundfileSound> open(const QFileInfo& file, QString* error = nullptr)
    {
        return open(file.absoluteFilePath(), error);
    }

    // Files up to this many seconds decode whole; longer ones stream.
    double wholeDecodeSeconds() const { return m_wholeDecodeSeconds; }
    void setWholeDecodeSeconds(double seconds) { m_wholeDecodeSeconds = seconds; }

    // While one lives, a decoded file whose last sound is released stays
    // decoded, so sounds closed and opened again at once (a mood change; the
    // start of play after the first folder scan) reuse it instead of
    // decoding it again; when it ends, those not opened again are let go.
    // voices may be nullptr.
    class KeepDecoded {
    public:
        explicit KeepDecoded(SoundfileVoices* voices);
        ~KeepDecoded();
        KeepDecoded(const KeepDecoded&) = delete;
        KeepDecoded& operator=(const KeepDecoded&) = delete;

    private:
        SoundfileVoices* m_voices;
    };

    // Frees what the render has given back. Every other call does this too.
    void collect();
    int voicesInUse() const;
    // Bytes held by whole decoded files still in use.
    long long decodedBytes() const;

private:
    friend class SoundfileSound;
    struct Held {
        std::unique_ptr<SoundfileSource> source;
        std::shared_ptr<SoundfileBuffer> buffer;
        std::shared_ptr<SoundfileDecoder::Stream> stream;
    };
    struct Slot {
        bool used = false;
        bool detachPending = false; // the Detach found the queue full
        Held held;
    };

    // The shared decoded file, decoding it when no voice holds it yet;
    // nullptr when it does not fit the budget (it then streams), or, with
    // failed set, when it does not decode.
    std::shared_ptr<SoundfileBuffer> wholeBuffer(
        const QString& path, const SoundfileFormat& format, bool& failed);
    bool post(const SoundfileVoiceCommand& command);
    void release(int slot);
    void retire(Held held);

    SoundfileMixer& m_mixer;
    const Mode m_mode;
    double m_wholeDecodeSeconds = kWholeDecodeSeconds;
    std::array<Slot, SoundfileMixer::kMaxVoices> m_slots;
    // Sources of released voices, until the render gives them back.
    std::vector<Held> m_retired;
    // Whole decoded files by path, size and time, shared while any voice
    // uses them, with their size in bytes.
    struct Decoded {
        std::weak_ptr<SoundfileBuffer> buffer;
        long long bytes = 0;
    };
    std::map<QString, Decoded> m_decoded;
    int m_keepDepth = 0;
    std::vector<std::shared_ptr<SoundfileBuffer>> m_kept;
    SoundfileDecoder m_decoder;
};
