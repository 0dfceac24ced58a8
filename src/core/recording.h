#pragma once

#include "recording/recording_control.h"

#include <QObject>
#include <QString>

#include <cstdint>
#include <functional>
#include <optional>

class DigitalRecorder;
class EngineEvents;
class RecordingChoices;

// The recording as windows, menus and the tray see it: its state (stopped,
// running or paused), its target (the file as shown, and the kind: a MIDI
// file or digital audio) and its elapsed time, the commands that change them,
// and a signal after every change, whoever made it (the recording window,
// Mood > Record Audio..., pausing play, the recording timer, low disk space,
// the quit). It stands on RecordingControl's state machine, whose one view it
// is, and on the digital recorder; the program attaches both once its engine
// runs, and detaches them before they go. Until then it is stopped and its
// commands do nothing. Play pausing or resuming a recording that follows it
// (EngineEvents::recordingFollowsPlay) reaches the state machine here.
// Main thread only.
class Recording final : public QObject, private RecordingView {
    Q_OBJECT
public:
    enum class State { Stopped, Running, Paused };
    // The recording method's values.
    enum class Kind { Midi = 0, DigitalAudio = 1 };
    using SaveDialog = RecordingView::SaveDialog;
    // Answers the save dialog: the chosen path, or nothing when cancelled.
    using FileChooser = std::function<std::optional<QString>(const SaveDialog&)>;

    explicit Recording(EngineEvents* events = nullptr, QObject* parent = nullptr);
    ~Recording() override;
    Recording(const Recording&) = delete;
    Recording& operator=(const Recording&) = delete;

    // The state machine and the recorder it records through; nullptr for
    // either detaches both. The signals then say what changed.
    void attach(RecordingControl* control, DigitalRecorder* recorder);
    bool attached() const { return m_control != nullptr; }

    // --- What it is --------------------------------------------------------
    State state() const;
    // A recording runs and is not paused (the menus' check mark).
    bool recording() const { return state() == State::Running; }
    bool paused() const { return state() == State::Paused; }
    bool targetChosen() const { return !target().isEmpty(); }
    // The target as shown ("" while none is chosen).
    QString target() const;
    Kind kind() const;
    // Whole seconds recorded, as last counted (tick() counts).
    std::uint64_t elapsedSeconds() const;

    // --- The commands ------------------------------------------------------
    // Record: pauses or resumes a recording, else starts one when a target
    // is chosen; else refused().
    void recordCommand();
    // Stop: ends a recording, else forgets a chosen target; else refused().
    void stopCommand();
    // Choose the target: refused() during a recording, else the save dialog,
    // answered by `choose`.
    void chooseFileCommand(const FileChooser& choose);
    // Ends a running or paused recording, as closing the recording window
    // and the quit do: a notice when it failed, and the message line and
    // the preferences file left as they were (only the stop command writes
    // them). False, with nothing done, when none runs.
    bool finishRecording();
    // Pauses a running recording or resumes a paused one, as play does.
    void followPlay();
    // The one-second count: advances the elapsed time while running, and
    // ends the recording once it reaches the recording timer's length, when
    // the timer is on (as finishRecording does: the message line and the
    // preferences file are kept).
    void tick();
    void setKind(Kind kind);
    // Refreshes the target as shown (after a file type change).
    void refreshTarget();
    // The blink phase of the "Recording" sign: set, or flipped and returned.
    void setSignOn(bool on);
    bool flipSign();

    // --- The kept settings -------------------------------------------------
    bool timerEnabled() const;
    void setTimerEnabled(bool on);
    int recordLength() const;
    void setRecordLength(int seconds);
    // The digital format's choices (attached only).
    RecordingChoices& choices();
    // Asks for the preferences file to be written (settingsToSave()).
    void saveSettings();

    // --- The digital recorder ----------------------------------------------
    // Looks for the digital recorder's encoders again.
    void prepareDigital();
    bool digitalAvailable() const;
    QString digitalError() const;
    // A digital recording is being converted to its file type.
    bool converting() const;

    // --- Who shows it ------------------------------------------------------
    // Whether a window shows the recording and its notices; while none does,
    // the program shows the notices itself.
    void setWindowOpen(bool open) { m_windowOpen = open; }
    bool windowOpen() const { return m_windowOpen; }

Q_SIGNALS:
    void stateChanged(Recording::State state);
    void targetChanged(const QString& target);
    void kindChanged(Recording::Kind kind);
    void elapsedChanged(qint64 seconds);
    // The recording's message line ("Record File: '...'"; "File Recorded: '...'"
    // when the stop command or low disk space ended a recording).
    void messageChanged(const QString& message);
    // Which kinds a new recording may take (none during a recording), and
    // whether the digital format may change.
    void kindsOffered(bool midi, bool digitalAudio);
    void formatOffered(bool enabled);
    // A command could not be done (no target, a recording under way): the
    // window beeps.
    void refused();
    // How a command failed or a recording ended badly, for the user.
    void noticed(const RecordingNotice& notice);
    // A setting changed: the preferences file is to be written.
    void settingsToSave();

private:
    // RecordingView: the state machine's calls, passed on as signals.
    std::optional<QString> chooseSaveFile(const SaveDialog& dialog) override;
    void beep() override;
    void tell(const RecordingNotice& notice) override;
    void showTarget(const QString& displayName) override;
    void showMessage(const QString& message) override;
    void setMethodEnabled(bool midi, bool digital) override;
    void setFormatEnabled(bool enabled) override;
    void recordingChanged() override;

    // Announces what changed since the last announcement.
    void sync();

    RecordingControl* m_control = nullptr;
    DigitalRecorder* m_recorder = nullptr;
    const FileChooser* m_chooser = nullptr;
    // As last announced.
    State m_state = State::Stopped;
    QString m_target;
    Kind m_kind = Kind::Midi;
    std::uint64_t m_elapsed = 0;
    bool m_windowOpen = false;
};
