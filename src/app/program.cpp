#include "app/program.h"

#include "app/deferred_saving.h"
#include "app/startup.h"
#include "controls/window_timers.h"
#include "engine/engine_notices.h"
#include "engine/error_report_hooks.h"
#include "engine/play_control.h"
#include "engine/mood_sound.h"
#include "engine/timing/mood_timer.h"
#include "engine/sound_engine.h"
#include "model/builtin_moods.h"
#include "model/instrument_names.h"
#include "model/mood.h"
#include "model/scales.h"
#include "pictures/scene_data.h"
#include "recording/digital_recorder.h"
#include "recording/recording_control.h"
#include "recording/unfinished_recordings.h"
#include "model/mood_library.h"
#include "model/mood_tables.h"
#include "moodfile/mood_file.h"
#include "moodfile/mood_file_commands.h"
#include "moodfile/mood_file_notices.h"
#include "services/asker.h"
#include "services/error_reporter.h"
#include "services/globals.h"
#include "services/my_msg.h"
#include "services/pending_saves.h"
#include "services/quitting.h"
#include "services/safe_files.h"
#include "state/prefs_file.h"
#include "state/program_folders.h"
#include "state/win_schemes.h"
#include "state/window_settings.h"
#include "undo/undo_stack.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QStringList>

#include <cstdio>
#include <vector>

namespace {
// A digital recording the last run could not finish (killed, or the
// computer went off) is kept under a name of its own: said once, here.
void tellOfRecoveredRecordings(const std::vector<UnfinishedRecordings::Recovered>& recovered)
{
    for (const UnfinishedRecordings::Recovered& r : recovered) {
        const QString kept = QDir::toNativeSeparators(r.path);
        std::fprintf(stderr, "GlimWaver: a recording to %s was cut short; what was recorded is in %s.\n",
            qPrintable(QDir::toNativeSeparators(r.target)), qPrintable(kept));
        myMsg::Box(QStringLiteral("A recording was cut short when GlimWaver last ended."),
            QStringLiteral("What it had recorded is kept as \"%1\".").arg(kept), QStringLiteral("OK"),
            myMsg::kCautionOk, true);
    }
}
} // namespace

GlimWaverProgram::NoticeSinks::NoticeSinks()
{
    EngineNotices::hook.install(&m_asking);
    MoodFileNotices::hook.install(&m_asking);
    SafeFiles::notices.install(&m_asking);
}

GlimWaverProgram::NoticeSinks::~NoticeSinks()
{
    EngineNotices::hook.install(nullptr);
    MoodFileNotices::hook.install(nullptr);
    SafeFiles::notices.install(nullptr);
}

GlimWaverProgram::GlimWaverProgram(TimerService& timers, SoundfileVoices::Mode soundfileMode)
    : m_timers(timers)
    , m_mode(soundfileMode)
{
    Quitting::ShutDown = false;
    App::SoundsStarted = false;
    // The program's own handlers: the files. Windows connect theirs when
    // they exist.
    m_saveTick = CarbonTimer::onTick(CarbonTimer::Tick::Save, [] { DeferredSaving::DoSave(); });
    QObject::connect(
        &m_core.libraryEvents(), &LibraryEvents::moodFileChanged, [] { MoodsFile::SaveMoodsFile(); });
    QObject::connect(&m_core.libraryEvents(), &LibraryEvents::savesDue, [] { DeferredSaving::ForceSave(); });
    // The pictures: the data file follows every preferences save, and the
    // one-second tick counts the picture timer while the picture window shows.
    QObject::connect(&m_core.stateEvents(), &StateEvents::sceneDataChanged, [] { SceneSupport::SaveSceneData(); });
    m_pictureTick = CarbonTimer::onTick(CarbonTimer::Tick::OneSecond, [this] {
        if (m_scenes.windowVisible())
            m_scenes.countSecond();
    });
    // The recording's notices show over its window while one shows it (the
    // window shows them), else on their own; its settings are kept at once.
    Recording& recording = m_core.recording();
    QObject::connect(&recording, &Recording::noticed, [&recording](const RecordingNotice& notice) {
        if (!recording.windowOpen())
            Ask::Sheet(notice.message, notice.explanation, notice.button, Ask::kCautionOk, nullptr);
    });
    QObject::connect(&recording, &Recording::settingsToSave, [] { PrefsFile::SavePrefsFile(); });
    // Any window's picture step (the main window's and the mini
    // controller's Alt + back or forward) moves the program's pictures.
    QObject::connect(&m_core.requests(), &WindowRequests::pictureStepAsked,
        [this](int step) { m_scenes.SelectSequentialScene(step); });
    // The built-in moods replaced every mood and both files were written:
    // no window's undo may reach back into the moods that went.
    QObject::connect(&m_core.moods(), &MoodStore::moodsReset, [] { UndoStack::ResetAllUndo(); });
    ErrorReporter::setSoundsStartedSource([] { return App::SoundsStarted; });
}

Recording* GlimWaverProgram::recording()
{
    return m_core.recording().attached() ? &m_core.recording() : nullptr;
}

GlimWaverProgram::~GlimWaverProgram()
{
    m_core.engineStopping();
    m_core.recording().attach(nullptr, nullptr);
    m_recordingControl.reset();
    m_recorder.reset();
    m_windowTimers.reset();
    m_engine.reset();
    ErrorReporter::setSoundsStartedSource(nullptr);
    ErrorReporter::setTimerStopper(nullptr);
    App::SoundsStarted = false;
}

int GlimWaverProgram::start()
{
    if (const int status = load(); status != 0)
        return status;
    return play();
}

int GlimWaverProgram::load()
{
    ErrorReporter::FirstLaunchDate = QDateTime::currentDateTime();
    // The preferences folder is known only once the application has its name
    // and the user's folders are final.
    if (ProgramFolders::GlimWaverPrefsPath.isEmpty())
        ProgramFolders::GlimWaverPrefsPath
            = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QStringLiteral("/GlimWaver");
    Mood::SetupNotes();
    Mood::InstallBuiltinMoods(false);
    Mood::InitInstNames();
    // The colour schemes' first-run values before the preferences are read,
    // so that a first run writes the same file the next start reads and writes.
    WinSchemes::StartUp();
    // Before the loading sequence, so that a failure while loading reports
    // the mood table as loaded so far rather than empty lines.
    MoodSound::InstallErrorReporting(m_core.engine());
    MainWindowSettings::InstallStateReport();
    if (!Initialize::Play(m_core.engine())) {
        Quitting::ShutDown = true;
        if (ErrorReporter::QuitOnError())
            return ErrorReporter::FatalExitStatus;
        // Stopped, not failed: the end the stop request asked for.
        return Quitting::StartUpReadGivenUp ? 0 : kNoSynthesizerStatus;
    }
    // The current scheme's colours are the working colours again, whether
    // the preferences set it or the first run did.
    WinSchemes::setCurrent();
    m_engine = std::make_unique<SoundEngine>(m_core.engine(), m_timers, m_mode);
    m_windowTimers = std::make_unique<WindowTimers>();
    tellOfRecoveredRecordings(UnfinishedRecordings::recover());
    m_recorder = std::make_unique<DigitalRecorder>(m_engine->audio().captureTap(), AudioEngine::kSampleRate);
    m_recordingControl = std::make_unique<RecordingControl>(m_core.engine(), m_engine->player(), *m_recorder);
    m_core.recording().attach(m_recordingControl.get(), m_recorder.get());
    ErrorReporter::setTimerStopper([this] {
        CarbonTimer::stopAllTimers(m_core.engine());
        if (m_windowTimers)
            m_windowTimers->stopTimers();
    });
    // After the engine, whose own library hooks these extend.
    m_core.engineStarted();
    return ErrorReporter::QuitOnError() ? ErrorReporter::FatalExitStatus : 0;
}

int GlimWaverProgram::play()
{
    if (!m_engine)
        return ErrorReporter::QuitOnError() ? ErrorReporter::FatalExitStatus : kNoSynthesizerStatus;
    m_playStarted = true;
    Initialize::StartPlay(m_core.engine());
    if (App::SoundsStarted)
        m_windowTimers->startTimers();
    return ErrorReporter::QuitOnError() ? ErrorReporter::FatalExitStatus : 0;
}

int GlimWaverProgram::quit()
{
    if (m_quit)
        return m_quitStatus;
    m_quit = true;
    Quitting::ShutDown = true;
    // A copy of dropped soundfiles under way stops and leaves nothing behind;
    // a mood file still being read to open is given up, and the current one
    // stays current.
    MoodFileCommands::StopAddingFiles();
    if (m_engine) {
        // A mood timer a schedule row had taken over is stored as the user
        // set it, and fades still pending are dropped, before anything is written.
        MoodEngine& engine = m_core.engine();
        ErrorReporter::Guarded([&engine] { engine.restoreMoodTimer(); });
        engine.play.fadeUpMood = false;
        engine.play.fadeDnMood = false;
    }
    // A recording still running at the quit is finished, not lost, and a
    // failure to write it is told, as at any other end of a recording.
    m_core.recording().finishRecording();
    // Before the start of play nothing is written: the files read so far are
    // as they were (after an unanswered reset question not even read), and a
    // first run writes its files only as play starts, so a start that a stop
    // request ended is a first run again, with its question, next time.
    if (m_playStarted && !ErrorReporter::QuitOnError()) {
        try {
            DeferredSaving::ForceSave();
        } catch (...) {
            ErrorReporter::HandleCurrentException();
        }
        QStringList unsaved;
        if (PendingSaves::SavePrefs)
            unsaved << QFileInfo(PrefsFile::PrefsFilePath()).fileName();
        // Without moods there is nothing to write, and nothing was lost.
        if (PendingSaves::SaveMoods && Mood::NumMoods >= 1)
            unsaved << QFileInfo(MoodFileName::MoodsFileName.isEmpty() ? MoodsFile::DefaultMoodFilePath()
                                                                   : MoodFileName::MoodsFileName)
                           .fileName();
        if (PendingSaves::SceneDataUnsaved)
            unsaved << QFileInfo(SceneSupport::SceneDataFile).fileName();
        if (!unsaved.isEmpty() && !ErrorReporter::QuitOnError()) {
            m_quitStatus = kSaveFailedStatus;
            std::fprintf(stderr, "GlimWaver quit without saving %s.\n",
                qPrintable(unsaved.join(QStringLiteral(" and "))));
            myMsg::Box(QStringLiteral("GlimWaver quits without saving all its changes."),
                QStringLiteral("These files could not be written and keep what they held before: \"%1\".")
                    .arg(unsaved.join(QStringLiteral("\", \""))),
                QStringLiteral("OK"), myMsg::kCautionOk, true);
        }
    }
    if (m_engine) {
        CarbonTimer::stopAllTimers(m_core.engine());
        m_windowTimers->stopTimers();
    }
    return m_quitStatus;
}
