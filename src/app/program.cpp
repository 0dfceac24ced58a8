#include "app/program.h"

#include "app/deferred_saving.h"
#include "app/startup.h"
#include "app/status_display.h"
#include "controls/window_timers.h"
#include "engine/error_report_hooks.h"
#include "engine/play_control.h"
#include "engine/mood_sound.h"
#include "engine/sound_engine.h"
#include "model/builtin_moods.h"
#include "model/instrument_names.h"
#include "model/mood.h"
#include "model/scales.h"
#include "model/mood_library.h"
#include "moodfile/mood_file.h"
#include "services/error_reporter.h"
#include "services/globals.h"

#include <QStandardPaths>

GlimWaverProgram::GlimWaverProgram(TimerService& timers, SoundfileVoices::Mode soundfileMode)
    : m_timers(timers)
    , m_mode(soundfileMode)
{
    App::ShutDown = false;
    App::SoundsStarted = false;
    // The program's own answers and handlers: quitting, the soundfile texts
    // and the files. Windows connect theirs when they exist.
    CoreEngineHost& host = m_core.engineHost();
    host.shuttingDown = [] { return App::ShutDown; };
    host.formatSoundfiles
        = [](const QString& list, bool all) { return Globals::FormatSoundfiles(list, all); };
    QObject::connect(&m_core.engineEvents(), &EngineEvents::DoSave, [] { Globals::DoSave(); });
    QObject::connect(
        &m_core.libraryEvents(), &LibraryEvents::SaveMoodsFile, [] { Globals::SaveMoodsFile(); });
    QObject::connect(&m_core.libraryEvents(), &LibraryEvents::ForceSave, [] { Globals::ForceSave(); });
    ErrorReporter::setSoundsStartedSource([] { return App::SoundsStarted; });
}

GlimWaverProgram::~GlimWaverProgram()
{
    m_core.engineStopping();
    m_windowTimers.reset();
    m_engine.reset();
    ErrorReporter::setSoundsStartedSource(nullptr);
    ErrorReporter::setTimerStopper(nullptr);
    App::SoundsStarted = false;
}

int GlimWaverProgram::start()
{
    Globals::FirstLaunchDate = QDateTime::currentDateTime();
    // The preferences folder is known only once the application has its name
    // and the user's folders are final.
    if (Globals::GlimWaverPrefsPath.isEmpty())
        Globals::GlimWaverPrefsPath
            = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QStringLiteral("/GlimWaver");
    Mood::SetupNotes();
    Mood::InitMoods(Mood::NumBuiltinMoods);
    Mood::InitInstNames();
    if (!Initialize::Play()) {
        App::ShutDown = true;
        return ErrorReporter::QuitOnError() ? ErrorReporter::FatalExitStatus : kNoSynthesizerStatus;
    }
    m_engine = std::make_unique<SoundEngine>(m_timers, m_mode);
    MoodSound::InstallErrorReporting();
    m_windowTimers = std::make_unique<WindowTimers>();
    ErrorReporter::setTimerStopper([this] {
        CarbonTimer::stopAllTimers();
        if (m_windowTimers)
            m_windowTimers->stopTimers();
    });
    // After the engine, whose own library hooks these extend.
    m_core.engineStarted();
    Globals::StartPlay();
    if (App::SoundsStarted)
        m_windowTimers->startTimers();
    return ErrorReporter::QuitOnError() ? ErrorReporter::FatalExitStatus : 0;
}

void GlimWaverProgram::quit()
{
    if (m_quit)
        return;
    m_quit = true;
    App::ShutDown = true;
    if (!ErrorReporter::QuitOnError()) {
        try {
            Globals::ForceSave();
        } catch (...) {
            ErrorReporter::HandleCurrentException();
        }
    }
    if (m_engine) {
        CarbonTimer::stopAllTimers();
        m_windowTimers->stopTimers();
    }
}
