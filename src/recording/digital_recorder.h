#pragma once

#include <QString>
#include <QTimer>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

class CaptureTap;

// Records the program's own mix as digital audio. The render pushes every
// finished block into the audio engine's CaptureTap; a writer thread of this
// recorder takes the frames out, resamples them to the chosen rate
// (libsamplerate) and writes them in the chosen format (libsndfile) to a
// temporary file of a unique name in the target's folder. Stop() closes that
// file and renames it over the target, so the target is only ever replaced
// by a complete new file. Until then the temporary file is readable at any
// moment, with what was written so far, and is synced to the disk every two
// seconds; a recording cut short is taken in at the next start
// (UnfinishedRecordings). No output device is switched: only the program's
// own sound is recorded, and it stays audible.
// Main thread only, except where a member says otherwise.
class DigitalRecorder {
public:
    // WAV, AIFF and Sun Audio files hold at most 4 GiB; a recording stops
    // a little before (about 6.5 hours of 16-bit stereo at 44.1 kHz).
    static constexpr long long kSizeLimitBytes = 4200000000LL;

    explicit DigitalRecorder(CaptureTap& tap, int sourceRate);
    // A recording still running is stopped and its file finished.
    ~DigitalRecorder();
    DigitalRecorder(const DigitalRecorder&) = delete;
    DigitalRecorder& operator=(const DigitalRecorder&) = delete;

    // Makes digital recording available (EnableSound) and fills the
    // file-type table. A recording that runs or is paused is left alone.
    void Initialize();
    bool EnableSound() const { return m_enableSound; }
    const QString& ErrorMsg() const { return m_errorMsg; }

    // Starts recording into file, under the name GetFilenameWithExt gives it
    // for the chosen file type, with the chosen rate and sample format.
    // False, with nothing changed on disk, when there is no file, the
    // target is a folder, the folder takes no new file or the format
    // cannot be written; also while a recording runs.
    bool Record(const QString& file);
    // True pauses taking frames, false resumes; the file stays open.
    void Pause(bool paused);

    struct Outcome {
        bool recorded = false; // a complete file stands under path
        QString path; // the file as it stands: the target, or the kept part
        QString error; // why the recording is not (wholly) there
        bool writeFailed = false; // writing failed while recording (a full disk)
        long long framesWritten = 0; // at the file's rate
        long long framesDropped = 0; // at the mix's rate, lost to a full ring
    };
    // Ends the recording: the rest of the ring is written, the file closed
    // and renamed over the target. Without a recording (or while one is
    // already being finished) nothing happens and no outcome is given.
    std::optional<Outcome> Stop();
    // The window closes during a recording: stops it, keeping the file. The
    // name is the old movie export's teardown's; here it stops the
    // once-a-second poll (a QTimer) and, while digital recording is
    // available, calls Stop(): for a running recording the writer thread
    // writes the rest of the ring, libsndfile closes the file and it is
    // renamed over the target.
    void CloseStuff();

    bool isActive() const { return m_active; }
    // True while a stopped recording's file is being closed and renamed.
    bool IsConverting() const { return m_converting; }
    // The target of the running recording.
    const QString& target() const { return m_target; }

    // The poll, once a second while recording (the first one second after
    // the start): a write failure, a full file or low disk space on the
    // target's volume (GlobalMethods::DiskSpaceLow, so free space that
    // cannot be read is asked again at the next poll) calls the stop hook
    // with the reason.
    enum class StopReason { LowDisk, WriteFailed, SizeLimit };
    std::function<void(StopReason)> onStopNeeded;
    void Idle();
    bool pollTimerActive() const { return m_pollTimer.isActive(); }

    // Blocks until the writer has taken everything the ring holds now (or
    // writing failed). For offline renders and tests, which render faster
    // than real time.
    void waitUntilWritten();

    // Frames the ring dropped so far in this recording. Any thread.
    long long framesDropped() const;
    // Frames written to the file so far. Any thread.
    long long framesWritten() const { return m_written.load(); }

private:
    void writerLoop();
    void drain(bool endOfInput);
    void writeFrames(const float* frames, long long count);
    void finishWriter();

    CaptureTap& m_tap;
    const int m_sourceRate;
    bool m_enableSound = false;
    QString m_errorMsg;
    bool m_active = false;
    bool m_stopping = false;
    bool m_converting = false;
    QString m_target;
    QString m_tempPath;
    QTimer m_pollTimer;
    long long m_frameLimit = 0; // frames the file's type can hold; 0 for no limit

    // The writer's session; the thread owns these between start and join.
    struct SessionFile;
    SessionFile* m_session = nullptr;
    std::thread m_writer;
    std::mutex m_mutex;
    std::condition_variable m_wake; // to the writer: frames wait, or quit
    std::condition_variable m_drained; // from the writer: a drain is done
    bool m_quit = false;
    unsigned long long m_drains = 0;
    std::atomic<bool> m_writeFailed { false };
    std::atomic<long long> m_written { 0 };
    QString m_writeError; // set by the writer before m_writeFailed
};
