/*
 * Stands between a recording state machine and a digital recorder on one side and Qt listeners on
 * the other. Commands are passed to the state machine, then sync() reads state, target, kind and
 * elapsed time back and signals those that differ from the values last announced. Calls the state
 * machine makes on its view come out as signals or as another sync(). Neither attached object is
 * owned here, so attach() has to be called with nullptr before either is destroyed.
 */
#include "core/recording.h"

#include "core/engine_events.h"
#include "recording/digital_recorder.h"

#include <utility>

Recording::Recording(EngineEvents* events, QObject* parent)
    : QObject(parent)
{
    if (events != nullptr)
        connect(events, &EngineEvents::recordingFollowsPlay, this, &Recording::followPlay);
}

Recording::~Recording()
{
    // Nothing is announced on the way out.
    if (m_control != nullptr) {
        // The control outlives this object, and its writePreferences callback captures this; both
        // links are cut so that it cannot call into a destroyed view.
        m_control->setView(nullptr);
        m_control->writePreferences = nullptr;
    }
}

void Recording::attach(RecordingControl* control, DigitalRecorder* recorder)
{
    // Half a pair counts as none, so a set m_control implies a set m_recorder.
    if (control == nullptr || recorder == nullptr) {
        control = nullptr;
        recorder = nullptr;
    }
    // A control that is being replaced must let go of this view. Attaching the same control again
    // skips this step and sets both links anew.
    if (m_control != nullptr && m_control != control) {
        m_control->setView(nullptr);
        m_control->writePreferences = nullptr;
    }
    m_control = control;
    m_recorder = recorder;
    if (m_control != nullptr) {
        m_control->setView(this);
        m_control->writePreferences = [this] { saveSettings(); };
    }
    // After a detach the getters give Stopped, an empty target, Midi and 0, so listeners are told
    // of whatever was different before.
    sync();
}

Recording::State Recording::state() const
{
    if (m_control == nullptr)
        return State::Stopped;
    // Running is tested first and wins over Paused.
    return m_control->recording() ? State::Running : m_control->paused() ? State::Paused : State::Stopped;
}

QString Recording::target() const
{
    return m_control != nullptr ? m_control->targetDisplay() : QString();
}

Recording::Kind Recording::kind() const
{
    // Any method other than 1 reads as Midi, as does having no control.
    return m_control != nullptr && m_control->method() == 1 ? Kind::DigitalAudio : Kind::Midi;
}

std::uint64_t Recording::elapsedSeconds() const
{
    return m_control != nullptr ? m_control->elapsedSeconds() : 0;
}

void Recording::recordCommand()
{
    if (m_control == nullptr)
        return;
    m_control->recordCommand();
    sync();
}

void Recording::stopCommand()
{
    if (m_control == nullptr)
        return;
    m_control->stopCommand();
    sync();
}

void Recording::chooseFileCommand(const FileChooser& choose)
{
    if (m_control == nullptr)
        return;
    // Points at the caller's function for the length of this call only. chooseSaveFile() runs it
    // if the control asks for a file meanwhile, and answers as cancelled at any other time.
    m_chooser = &choose;
    m_control->chooseFileCommand();
    m_chooser = nullptr;
    // The count as the window shows it after the dialog: 0 for a new target.
    m_control->RecordTime();
    sync();
}

bool Recording::finishRecording()
{
    if (m_control == nullptr)
        return false;
    const bool finished = m_control->finishRecording(RecordingControl::Ending::Quiet);
    sync();
    return finished;
}

void Recording::followPlay()
{
    if (m_control == nullptr)
        return;
    m_control->ToggleRecord();
    sync();
}

void Recording::tick()
{
    if (m_control == nullptr)
        return;
    const std::uint64_t seconds = m_control->RecordTime();
    sync();
    // The state is asked again because a listener of sync() may have ended the recording. With a
    // length of 60, a count of 59 goes on and 60 ends it; a length of 0 sets no end.
    if (m_control->recording() && m_control->timerEnabled() && m_control->recordLength() > 0
        && seconds >= static_cast<std::uint64_t>(m_control->recordLength()))
        finishRecording();
}

void Recording::setKind(Kind kind)
{
    if (m_control == nullptr)
        return;
    // The cast relies on the enumerators of Kind having the control's method numbers, 0 and 1.
    m_control->setMethod(static_cast<int>(kind));
    // The target shown takes the kind's extension, but not during a
    // recording, whose file is already named.
    if (state() == State::Stopped)
        m_control->RecordFileNameUpdate();
    sync();
}

void Recording::refreshTarget()
{
    if (m_control == nullptr)
        return;
    m_control->RecordFileNameUpdate();
    sync();
}

void Recording::setSignOn(bool on)
{
    if (m_control != nullptr)
        m_control->setSignOn(on);
}

bool Recording::flipSign()
{
    return m_control != nullptr && m_control->flipSign();
}

bool Recording::timerEnabled() const
{
    return m_control != nullptr && m_control->timerEnabled();
}

void Recording::setTimerEnabled(bool on)
{
    if (m_control != nullptr)
        m_control->setTimerEnabled(on);
}

int Recording::recordLength() const
{
    return m_control != nullptr ? m_control->recordLength() : 0;
}

void Recording::setRecordLength(int seconds)
{
    if (m_control != nullptr)
        m_control->setRecordLength(seconds);
}

RecordingChoices& Recording::choices()
{
    // The assertion is gone in release builds, so callers check attached() first.
    Q_ASSERT(m_control != nullptr);
    return m_control->choices();
}

void Recording::saveSettings()
{
    Q_EMIT settingsToSave();
}

void Recording::prepareDigital()
{
    if (m_recorder != nullptr)
        m_recorder->Initialize();
}

bool Recording::digitalAvailable() const
{
    return m_recorder != nullptr && m_recorder->EnableSound();
}

QString Recording::digitalError() const
{
    return m_recorder != nullptr ? m_recorder->ErrorMsg() : QString();
}

bool Recording::converting() const
{
    return m_recorder != nullptr && m_recorder->IsConverting();
}

std::optional<QString> Recording::chooseSaveFile(const SaveDialog& dialog)
{
    // Calling an empty std::function would throw, so an empty chooser counts as a cancelled
    // dialog.
    if (m_chooser == nullptr || !*m_chooser)
        return std::nullopt;
    return (*m_chooser)(dialog);
}

void Recording::beep()
{
    Q_EMIT refused();
}

void Recording::tell(const RecordingNotice& notice)
{
    Q_EMIT noticed(notice);
}

void Recording::showTarget(const QString&)
{
    // The name passed in is not used; sync() reads the target from the control itself.
    sync();
}

void Recording::showMessage(const QString& message)
{
    Q_EMIT messageChanged(message);
}

void Recording::setMethodEnabled(bool midi, bool digital)
{
    Q_EMIT kindsOffered(midi, digital);
}

void Recording::setFormatEnabled(bool enabled)
{
    Q_EMIT formatOffered(enabled);
}

void Recording::recordingChanged()
{
    sync();
}

void Recording::sync()
{
    const State state = this->state();
    const QString target = this->target();
    const Kind kind = this->kind();
    const std::uint64_t elapsed = elapsedSeconds();
    // Each value is stored before any signal goes, so that a listener that
    // causes another announcement does not repeat this one.
    const bool stateMoved = std::exchange(m_state, state) != state;
    // std::exchange stores the new value and returns the old one for the comparison: with
    // m_elapsed 4 and a count of 5, 5 is stored and the result is true.
    const bool targetMoved = std::exchange(m_target, target) != target;
    const bool kindMoved = std::exchange(m_kind, kind) != kind;
    const bool elapsedMoved = std::exchange(m_elapsed, elapsed) != elapsed;
    // The state goes last, so its listeners have already been told of a new kind, target or time.
    if (kindMoved)
        Q_EMIT kindChanged(kind);
    if (targetMoved)
        Q_EMIT targetChanged(target);
    if (elapsedMoved)
        Q_EMIT elapsedChanged(static_cast<qint64>(elapsed));
    if (stateMoved)
        Q_EMIT stateChanged(state);
}
