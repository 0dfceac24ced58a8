#pragma once

#include "recording/digital_recorder.h"
#include "recording/recording_choices.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

class MoodEngine;
class QTNotePlayer;

// What a command tells the user when it could not do what was asked, or how
// a recording's end went wrong: shown as a sheet with the caution icon and
// the one button `button` over the recording's window (myMsg's kCautionOk).
struct RecordingNotice {
    QString message;
    QString explanation;
    QString button;
};

// What recording control needs of whoever shows the recording: the core's
// recording object implements it and passes it on to the windows; without
// one nothing is shown and the save dialog answers "cancelled".
// Main thread only.
class RecordingView {
public:
    virtual ~RecordingView() = default;

    struct SaveDialog {
        QString prompt; // "Enter Filename for Recording"
        QString title; // "Save Audio File"
        QString initialFolder;
        QString suggestedName;
        QString filter; // "audio/midi" or "audio/all", the file-type table's names
        // What the dialog offers: the recording's own type first, then every file.
        QStringList nameFilters;
    };
    // The chosen path, or nothing when the user cancels.
    virtual std::optional<QString> chooseSaveFile(const SaveDialog& dialog) = 0;
    virtual void beep() = 0;
    // A notice for the user; the one who shows it decides over which window.
    virtual void tell(const RecordingNotice& notice) = 0;
    // The target as displayed, and the message line under it.
    virtual void showTarget(const QString& displayName) = 0;
    virtual void showMessage(const QString& message) = 0;
    // The method buttons and the digital format lists (rate, compressor and
    // both sample sizes).
    virtual void setMethodEnabled(bool midi, bool digital) = 0;
    virtual void setFormatEnabled(bool enabled) = 0;
    // The recording state changed: the window updates its sign.
    virtual void recordingChanged() = 0;
};

// The recording state machine of MoodSound: choosing the target, starting,
// pausing, resuming and stopping a recording by method 0 (the note player's
// MIDI capture, written as a Standard MIDI File) or 1 (the DigitalRecorder),
// counting the recorded time, and the recording window's commands on top.
// The state lives in the engine's recording switches (RecOn, RecordPaused,
// MIDIrecOn, AudioRecOn, RecordFolder, ...).
// Main thread only.
class RecordingControl {
public:
    using Microseconds = std::function<double()>;

    RecordingControl(MoodEngine& engine, QTNotePlayer& player, DigitalRecorder& recorder);
    ~RecordingControl();
    RecordingControl(const RecordingControl&) = delete;
    RecordingControl& operator=(const RecordingControl&) = delete;

    void setView(RecordingView* view) { m_view = view; }
    // The microsecond clock RecordTime counts on; a steady clock by default.
    void setClock(Microseconds clock);
    // Called after the window's commands change kept settings.
    std::function<void()> writePreferences;

    // --- MoodSound's operations ------------------------------------------
    void RecordSelectFile();
    void StartRecording();
    void ToggleRecord();
    // Ends the recording. Nothing happens without a target.
    void StopRecording();
    std::uint64_t RecordTime();
    void RecordFileNameUpdate();

    // --- The recording window's commands ---------------------------------
    // Record: pauses or resumes a recording, else starts one when a target
    // is chosen, else beeps.
    void recordCommand();
    // Stop: ends a recording (finishRecording as the stop command), else
    // forgets a chosen target, else beeps.
    void stopCommand();
    // Who ends a recording. The stop command, and the poll's stops that
    // stand for it (low disk space, a failed write, a full file), write how
    // it went on the message line and write the preferences; the recording
    // timer, closing the recording window and the quit leave both as they
    // were (the quit writes the preferences itself afterwards).
    enum class Ending { StopCommand, Quiet };
    // Ends a running or paused recording and says how it went: as the stop
    // command, the message line "File Recorded: '<file>'", or "Recording
    // Failed: '<file>'", and the preferences written; whoever ends it, a
    // failure is told in a sheet saying why. Every way a recording ends
    // comes here. False, with nothing done, when no recording runs or is
    // paused.
    bool finishRecording(Ending ending);
    // Choose file: beeps during a recording, else the save dialog.
    void chooseFileCommand();

    // The recording state and settings as the window reads and sets them.
    bool recording() const;
    bool paused() const;
    // A recording (audio or MIDI) has started and is not paused.
    bool running() const;
    bool targetChosen() const;
    // The target as shown: its path with the method's or the file type's
    // extension; empty while none is chosen.
    QString targetDisplay() const;
    int method() const;
    void setMethod(int method);
    bool timerEnabled() const;
    void setTimerEnabled(bool on);
    int recordLength() const;
    void setRecordLength(int seconds);
    // The count as it stands, in whole seconds, without advancing it.
    std::uint64_t elapsedSeconds() const;
    // The blink phase of the window's sign: set, or flipped and returned.
    void setSignOn(bool on);
    bool flipSign();
    // The digital format's choices.
    RecordingChoices& choices() { return m_choices; }

    // How the last stop went; empty before the first.
    struct StopResult {
        bool recorded = false;
        QString path; // the file as it stands ("" when nothing was kept)
        QString error;
        long long framesDropped = 0;
    };
    const std::optional<StopResult>& lastStop() const { return m_lastStop; }

    static QString creditLine();

private:
    double now() const;
    bool openMidi(const QString& path);
    void closeMidi();
    void lowDiskStop(DigitalRecorder::StopReason reason);
    void tell(const QString& message, const QString& explanation, const QString& button);

    MoodEngine& m_engine;
    QTNotePlayer& m_player;
    DigitalRecorder& m_recorder;
    RecordingView* m_view = nullptr;
    Microseconds m_clock;
    bool m_midiOpen = false;
    QString m_midiPath;
    std::optional<StopResult> m_lastStop;
    RecordingChoices m_choices;
};
