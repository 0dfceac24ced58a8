/*
 * Carries a recording from the choice of a target to its stop by changing the switches in the
 * engine's recording state. RecordSelectFile stores the target in RecordFolder, StartRecording
 * opens the MIDI capture or the DigitalRecorder, ToggleRecord pauses and resumes, and
 * StopRecording closes whatever is open, leaves the result in m_lastStop and clears the target.
 * The window's commands sit on top and report through the view, which may be null. While paused,
 * RecOn is false and RecordPaused true, so a test for a recording in progress has to look at both.
 */
#include "recording/recording_control.h"

#include "engine/audio/audio_engine.h"
#include "engine/instruments/qt_note_player.h"
#include "engine/mood_sound.h"
#include "engine/sound_switches.h"
#include "recording/recording_formats.h"
#include "services/error_reporter.h"
#include "services/file_helpers.h"
#include "services/safe_files.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

#include <chrono>

using ErrorReporter::Guarded;

namespace {

bool hasTarget(const MoodEngine& engine)
{
    return !engine.recording.RecordFolder.filePath().isEmpty();
}

double steadyMicroseconds()
{
    using namespace std::chrono;
    // The steady clock does not follow changes of the system time, so the counted time cannot jump
    // with them.
    return double(duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count());
}

// A folder takes a new file, or an existing file may be replaced.
bool writeable(const QFileInfo& item)
{
    // Write permission on the file alone is not enough: both methods put a temporary file in the
    // same folder and rename it over the target, so the folder has to take new entries too.
    if (item.exists())
        return item.isWritable() && !item.isDir() && QFileInfo(item.absolutePath()).isWritable();
    const QFileInfo folder(item.absolutePath());
    return folder.isDir() && folder.isWritable();
}

} // namespace

RecordingControl::RecordingControl(MoodEngine& engine, QTNotePlayer& player, DigitalRecorder& recorder)
    : m_engine(engine)
    , m_player(player)
    , m_recorder(recorder)
    , m_clock(steadyMicroseconds)
{
    m_recorder.onStopNeeded = [this](DigitalRecorder::StopReason reason) { lowDiskStop(reason); };
}

RecordingControl::~RecordingControl()
{
    // The hook captures this, while the recorder is only referenced and can still poll after this
    // object is gone.
    m_recorder.onStopNeeded = nullptr;
}

void RecordingControl::setClock(Microseconds clock)
{
    // An empty function brings the steady clock back; now() calls m_clock without a test, and
    // calling an empty std::function throws.
    m_clock = clock ? std::move(clock) : Microseconds(steadyMicroseconds);
}

double RecordingControl::now() const
{
    return m_clock();
}

QString RecordingControl::creditLine()
{
    return QStringLiteral("Sounds by GlimWaver\n(c) 2026 the GlimWaver developers");
}

void RecordingControl::tell(const QString& message, const QString& explanation, const QString& button)
{
    if (m_view)
        m_view->tell(RecordingNotice { message, explanation, button });
}

void RecordingControl::RecordSelectFile()
{
    Guarded([&] {
        if (!m_view)
            return;
        RecordingView::SaveDialog dialog;
        dialog.prompt = QStringLiteral("Enter Filename for Recording");
        dialog.title = QStringLiteral("Save Audio File");
        dialog.initialFolder = m_engine.recording.RecordDirectory.absoluteFilePath();
        dialog.suggestedName = MovieRecord::GetFilenameWithExt(m_engine, m_engine.recording.RecordFileName);
        dialog.filter = m_engine.recording.theRecordMethod == 0 ? QStringLiteral("audio/midi")
                                                                : QStringLiteral("audio/all");
        dialog.nameFilters = MovieRecord::SaveDialogFilters(m_engine.recording.theRecordMethod);
        const std::optional<QString> chosen = m_view->chooseSaveFile(dialog);
        if (!chosen || chosen->isEmpty())
            return;
        const QFileInfo item(*chosen);
        if (writeable(item)) {
            m_engine.recording.RecordFolder = QFileInfo(item.absoluteFilePath());
            // The count goes back to zero with a new target; StartRecording sets only
            // RecordLastTime and leaves the sum alone.
            m_engine.recording.RecordElapsedTime = 0;
        } else {
            m_view->beep();
            tell(QStringLiteral("Can't save to this folder (it's write protected):"),
                u'\'' + GlobalMethods::DisplayPath(item.absolutePath()) + u'\'', QStringLiteral("Oops!"));
        }
        // Folder and name are remembered after a refusal too, so the next dialog opens where the
        // user just was. An earlier target in RecordFolder survives the refusal.
        m_engine.recording.RecordDirectory = QFileInfo(item.absolutePath());
        m_engine.recording.RecordFileName = item.fileName();
    });
}

bool RecordingControl::openMidi(const QString& path)
{
    if (QFileInfo(path).isDir())
        return false;
    // The file is written whole at the stop, through a temporary file and a
    // rename; a trial temporary file now proves the folder takes it.
    QSaveFile trial(path);
    if (!trial.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return false;
    // Nothing is committed, so the temporary file goes away with trial, and an existing file under
    // path stays as it is until closeMidi replaces it.
    trial.cancelWriting();
    m_midiPath = path;
    m_midiOpen = true;
    return true;
}

void RecordingControl::closeMidi()
{
    StopResult result;
    result.path = m_midiPath;
    const SafeFiles::WriteOutcome written = SafeFiles::WriteWholeFile(m_midiPath, m_player.MIDIendCapture());
    result.recorded = written.written;
    if (!written.written) {
        result.error = written.reason;
        result.path.clear();
    }
    // Cleared after a failed write as well, since the capture has ended and a second stop has
    // nothing to write.
    m_midiOpen = false;
    m_lastStop = result;
}

void RecordingControl::StartRecording()
{
    Guarded([&] {
        // A pause clears RecOn, so RecordPaused is tested too; otherwise a start during a pause
        // would open a second recording over the paused one.
        if (!hasTarget(m_engine) || m_engine.recording.RecOn || m_engine.recording.RecordPaused)
            return;
        const QString path = m_engine.recording.RecordFolder.absoluteFilePath();
        if (m_engine.recording.theRecordMethod == 0) {
            // Created under the name shown, with the method's extension.
            m_engine.recording.MIDIrecOn = openMidi(MovieRecord::GetFilenameWithExt(path, 0));
            if (m_engine.recording.MIDIrecOn)
                m_player.MIDIbeginCapture(creditLine());
        } else if (m_engine.recording.theRecordMethod == 1) {
            m_engine.recording.AudioRecOn = m_recorder.Record(path);
            if (m_engine.recording.AudioRecOn && m_view)
                m_view->setFormatEnabled(false);
        }
        if (m_engine.recording.MIDIrecOn || m_engine.recording.AudioRecOn) {
            m_engine.recording.RecOn = true;
            m_engine.recording.RecordLastTime = static_cast<std::uint64_t>(now());
            m_engine.recording.RecordPaused = false;
            // Starts in the paused state when nothing plays. RecOn is already true and
            // RecordPaused false here, so ToggleRecord takes its pausing branch; called before
            // those lines it would return at once.
            if (SoundSwitches::GlimWaverPausesRecording && !m_engine.play.PlayIt)
                ToggleRecord();
            if (m_view)
                m_view->setMethodEnabled(false, false);
        } else {
            if (m_view)
                m_view->beep();
            tell(QStringLiteral("Can't open file"), m_engine.recording.RecordFolder.fileName(),
                QStringLiteral("grumble"));
        }
    });
}

void RecordingControl::ToggleRecord()
{
    Guarded([&] {
        if (!m_engine.recording.RecOn && !m_engine.recording.RecordPaused)
            return;
        if (m_engine.recording.RecordPaused) {
            m_engine.recording.RecordPaused = false;
            // Counting goes on from now, which leaves the pause out: paused at 10 s on the clock
            // and resumed at 60 s, the 50 s between are not added.
            m_engine.recording.RecordLastTime = static_cast<std::uint64_t>(now());
            if (m_engine.recording.theRecordMethod == 0) {
                m_player.MIDIRestart();
                m_engine.recording.MIDIrecOn = true;
            } else {
                m_recorder.Pause(false);
                m_engine.recording.AudioRecOn = true;
            }
            m_engine.recording.RecOn = true;
        } else {
            m_engine.recording.RecordPaused = true;
            if (m_engine.recording.theRecordMethod == 0)
                m_player.MIDIpause();
            else
                m_recorder.Pause(true);
            m_engine.recording.RecOn = false;
            m_engine.recording.MIDIrecOn = false;
            m_engine.recording.AudioRecOn = false;
        }
        if (m_view)
            m_view->recordingChanged();
    });
}

void RecordingControl::StopRecording()
{
    Guarded([&] {
        if (!hasTarget(m_engine))
            return;
        // Asks what is open, not MIDIrecOn or AudioRecOn, since a paused recording has both false
        // and still has to be closed.
        if (m_midiOpen)
            closeMidi();
        if (m_recorder.isActive()) {
            if (const std::optional<DigitalRecorder::Outcome> outcome = m_recorder.Stop()) {
                StopResult result;
                result.recorded = outcome->recorded;
                result.path = outcome->path;
                result.error = outcome->error;
                result.framesDropped = outcome->framesDropped;
                m_lastStop = result;
            }
            if (m_view)
                m_view->setFormatEnabled(true);
        }
        if (m_view)
            m_view->setMethodEnabled(true, m_recorder.EnableSound());
        m_engine.recording.RecOn = false;
        m_engine.recording.MIDIrecOn = false;
        m_engine.recording.AudioRecOn = false;
        // The target is forgotten after a failure too, so the next recording needs a new choice.
        // Callers that want to name the file must read it before the stop.
        m_engine.recording.RecordFolder = QFileInfo();
        m_engine.recording.RecordPaused = false;
    });
}

std::uint64_t RecordingControl::RecordTime()
{
    return Guarded([&]() -> std::uint64_t {
        if (m_engine.recording.RecOn) {
            // Adds the time since the last call and keeps the sum in microseconds, so fractions
            // survive the whole-second return: a sum of 2,000,000 with 250,000 passed becomes
            // 2,250,000 and returns 2; after three more such steps it returns 3.
            m_engine.recording.RecordElapsedTime
                = static_cast<std::uint64_t>(double(m_engine.recording.RecordElapsedTime) + now()
                    - double(m_engine.recording.RecordLastTime));
            m_engine.recording.RecordLastTime = static_cast<std::uint64_t>(now());
        }
        return m_engine.recording.RecordElapsedTime / 1000000;
    });
}

void RecordingControl::RecordFileNameUpdate()
{
    Guarded([&] {
        if (!hasTarget(m_engine))
            return;
        const QString display = targetDisplay();
        if (m_view) {
            m_view->showTarget(display);
            m_view->showMessage(QStringLiteral("Record File: '") + display + u'\'');
        }
        m_engine.recording.RecordFileName
            = MovieRecord::GetFilenameWithExt(m_engine, m_engine.recording.RecordFileName);
    });
}

void RecordingControl::recordCommand()
{
    if (m_engine.recording.RecOn || m_engine.recording.RecordPaused)
        ToggleRecord();
    else if (hasTarget(m_engine))
        StartRecording();
    else if (m_view)
        m_view->beep();
    // StartRecording does not announce the new state itself, apart from a start that pauses at
    // once, so the window is told here for every branch.
    if (m_view)
        m_view->recordingChanged();
}

bool RecordingControl::finishRecording(Ending ending)
{
    if (!m_engine.recording.RecOn && !m_engine.recording.RecordPaused)
        return false;
    // Read first, because StopRecording clears RecordFolder and targetDisplay() would then be
    // empty.
    const QString target = targetDisplay();
    // Emptied so that a stop without an outcome counts as a failure instead of showing the
    // preceding recording's result.
    m_lastStop.reset();
    StopRecording();
    QString message;
    if (m_lastStop && m_lastStop->recorded) {
        message = QStringLiteral("File Recorded: '") + m_lastStop->path + u'\'';
        // Dropped frames are counted at the mix's rate, so kSampleRate turns them into seconds:
        // half of kSampleRate reads as 0.50 s. arg works on the literal alone, so a percent sign
        // in the path is left untouched.
        if (m_lastStop->framesDropped > 0)
            message += QStringLiteral(" (%1 s of sound were lost: the disk was too slow)")
                           .arg(double(m_lastStop->framesDropped) / AudioEngine::kSampleRate, 0, 'f', 2);
    } else {
        // A failed stop may still carry a path, that of the part that was saved; without one the
        // notice says nothing was kept.
        const QString kept = m_lastStop ? m_lastStop->path : QString();
        const QString reason = m_lastStop ? m_lastStop->error : QString();
        message = QStringLiteral("Recording Failed: '") + target + u'\'';
        tell(QStringLiteral("The recording could not be written to") + u'\n' + u'\'' + target + u'\'',
            (reason.isEmpty() ? QString() : u'(' + reason + QStringLiteral(") "))
                + (kept.isEmpty() ? QStringLiteral("Nothing was kept.")
                                  : QStringLiteral("What was recorded is kept in '") + kept + u'\''),
            QStringLiteral("grumble"));
    }
    if (ending == Ending::StopCommand) {
        if (m_view)
            m_view->showMessage(message);
        if (writePreferences)
            writePreferences();
    }
    if (m_view)
        m_view->recordingChanged();
    return true;
}

void RecordingControl::stopCommand()
{
    if (finishRecording(Ending::StopCommand))
        return;
    // Nothing was running: the first press drops the chosen target, and a second one, with no
    // target left, beeps.
    if (hasTarget(m_engine))
        m_engine.recording.RecordFolder = QFileInfo();
    else if (m_view)
        m_view->beep();
    if (m_view)
        m_view->recordingChanged();
}

void RecordingControl::chooseFileCommand()
{
    if (m_engine.recording.RecOn || m_engine.recording.RecordPaused) {
        if (m_view)
            m_view->beep();
        return;
    }
    RecordSelectFile();
    if (writePreferences)
        writePreferences();
    RecordFileNameUpdate();
}

void RecordingControl::lowDiskStop(DigitalRecorder::StopReason reason)
{
    const QString folder = QFileInfo(m_recorder.target()).absolutePath();
    finishRecording(Ending::StopCommand);
    if (reason == DigitalRecorder::StopReason::SizeLimit) {
        tell(QStringLiteral("Recording was stopped: the file is as long as its type can hold"),
            QStringLiteral("(about 4 GB; FLAC, Ogg Vorbis and MP3 files have no such limit)"), QStringLiteral("grumble"));
        return;
    }
    // WriteFailed gets no notice of its own here; finishRecording tells a failed stop together
    // with its reason.
    if (reason != DigitalRecorder::StopReason::LowDisk)
        return;
    tell(QStringLiteral("Recording was stopped due to low disk space on") + u'\n' + QStringLiteral("volume \"")
            + GlobalMethods::GetVolumeName(folder) + u'"',
        QStringLiteral("(less than 100 MB left)"), QStringLiteral("grumble"));
}

bool RecordingControl::recording() const
{
    return m_engine.recording.RecOn;
}
bool RecordingControl::paused() const
{
    return m_engine.recording.RecordPaused;
}
bool RecordingControl::running() const
{
    return (m_engine.recording.AudioRecOn || m_engine.recording.MIDIrecOn)
        && !m_engine.recording.RecordPaused;
}
bool RecordingControl::targetChosen() const
{
    return hasTarget(m_engine);
}
QString RecordingControl::targetDisplay() const
{
    // Without this test the extension alone, such as ".mid", would come back as the name.
    if (!hasTarget(m_engine))
        return QString();
    return MovieRecord::GetFilenameWithExt(m_engine, m_engine.recording.RecordFolder.absoluteFilePath());
}
int RecordingControl::method() const
{
    return m_engine.recording.theRecordMethod;
}
void RecordingControl::setMethod(int method)
{
    // The method has to stay the same from start to stop, because ToggleRecord picks the note
    // player or the recorder by it each time. StartRecording disables the method buttons and
    // StopRecording sets them again.
    m_engine.recording.theRecordMethod = method;
}
bool RecordingControl::timerEnabled() const
{
    return m_engine.recording.RecordTimerEnabled;
}
void RecordingControl::setTimerEnabled(bool on)
{
    m_engine.recording.RecordTimerEnabled = on;
}
int RecordingControl::recordLength() const
{
    return m_engine.recording.RecordLength;
}
void RecordingControl::setRecordLength(int seconds)
{
    m_engine.recording.RecordLength = std::max(seconds, 0);
}
std::uint64_t RecordingControl::elapsedSeconds() const
{
    // RecordTime is what moves the sum on, so between its calls this value stands still even while
    // recording.
    return m_engine.recording.RecordElapsedTime / 1000000;
}
void RecordingControl::setSignOn(bool on)
{
    m_engine.recording.RecordSignOn = on;
}

bool RecordingControl::flipSign()
{
    m_engine.recording.RecordSignOn = !m_engine.recording.RecordSignOn;
    return m_engine.recording.RecordSignOn;
}
