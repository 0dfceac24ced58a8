#include "app/program.h"

#include "app/deferred_saving.h"
#include "app/startup.h"
#include "engine/error_report_hooks.h"
#include "engine/play_control.h"
#include "engine/mood_sound.h"
#include "engine/sound_engine.h"
#include "model/builtin_moods.h"
#include "model/instrument_names.h"
#include "model/mood.h"
#include "model/scales.h"
#include "model/mood_library.h"
#include "services/error_reporter.h"
#include "services/globals.h"

#include <QStandardPaths>

GlimWaverProgram::GlimWaverProgram(TimerService& timers, SoundfileVoices::Mode soundfileMode)
    : m_timers(timers)
    , m_mode(soundfileMode)
{
    App::ShutDown = false;
    App::SoundsStarted = false;
    Globals::setHooks(&m_stateHooks);
    MoodSound::setHost(&m_host);
    ErrorReporter::setSoundsStartedSource([] { return App::SoundsStarted; });
}

GlimWaverProgram::~GlimWaverProgram()
{
    if (&Mood::libraryHooks() == &m_libraryHooks)
        Mood::setLibraryHooks(nullptr);
    m_engine.reset();
    MoodSound::setHost(nullptr);
    Globals::setHooks(nullptr);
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
    // Before the loading sequence, so that a failure while loading reports
    // the mood table as loaded so far rather than empty lines.
    MoodSound::InstallErrorReporting();
    if (!Initialize::Play()) {
        App::ShutDown = true;
        return ErrorReporter::QuitOnError() ? ErrorReporter::FatalExitStatus : kNoSynthesizerStatus;
    }
    m_engine = std::make_unique<SoundEngine>(m_timers, m_mode);
    // After the engine, whose own library hooks these extend.
    Mood::setLibraryHooks(&m_libraryHooks);
    Globals::StartPlay();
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
    if (m_engine)
        CarbonTimer::stopAllTimers();
}
