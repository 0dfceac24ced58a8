#include "engine/sound_engine.h"

#include "engine/instruments/instrument_voices.h"
#include "engine/instruments/synthesizers.h"
#include "engine/mood_sound.h"
#include "engine/play_control.h"
#include "engine/soundfiles/soundfiles.h"
#include "engine/timing/carbon_timer.h"
#include "engine/timing/timer_service.h"

#include <memory>

SoundEngine::SoundEngine(MoodEngine& engine, TimerService& timers, SoundfileVoices::Mode soundfileMode)
    : m_engine(engine)
    , m_timers(timers)
    , m_voices(m_audio.soundfileMixer(), soundfileMode)
    , m_libraryHooks(engine)
{
    m_player.setEngine(&m_audio);
    m_player.calibrateInBackground = soundfileMode == SoundfileVoices::Mode::Live;
    // The live program reads its SoundFont when an instrument first needs it,
    // off the main thread; an offline render reads it at once, so it repeats.
    if (soundfileMode == SoundfileVoices::Mode::Live)
        m_audio.deferBankLoads([this] {
            QMetaObject::invokeMethod(
                &m_mainThread, [this] { Synthesizers::BankLoadEnded(m_engine, m_player); }, Qt::QueuedConnection);
        });
    m_player.setClock([this] { return m_timers.now(); });
    m_player.setMoodEngine(&m_engine);
    m_engine.setNotePlayer(&m_player);
    CarbonTimer::setTimerService(&m_timers);
    CarbonTimer::allTimerEvents = std::make_unique<theTimerEvents>();
    m_timerWork = m_engine.registerTimerWork();
    m_engine.setSoundfileVoices(&m_voices);
    // The first folder scan opens the playing mood's sounds but must not
    // start them: the start of play does.
    const bool wasStartingUp = Soundfiles::startingUp;
    Soundfiles::startingUp = true;
    m_engine.Init();
    Soundfiles::startingUp = wasStartingUp;
    Mood::setLibraryHooks(&m_libraryHooks);
}

SoundEngine::~SoundEngine()
{
    CarbonTimer::stopAllTimers(m_engine);
    m_engine.recording.MIDIrecOn = false;
    // The sounds belong to the voices, which go before the audio engine.
    m_engine.playback.ReleaseSoundfileSounds();
    if (m_engine.soundfileVoices() == &m_voices)
        m_engine.setSoundfileVoices(nullptr);
    // The callbacks hold the registry's objects: release them before the service goes.
    m_timerWork.clear();
    CarbonTimer::releaseTimers();
    CarbonTimer::setTimerService(nullptr);
    if (m_engine.hasNotePlayer() && &m_engine.notePlayer() == &m_player)
        m_engine.setNotePlayer(nullptr);
    m_player.setMoodEngine(nullptr);
    if (&Mood::libraryHooks() == &m_libraryHooks)
        Mood::setLibraryHooks(nullptr);
}

void SoundEngine::play(int mood)
{
    m_engine.UpdatePlayIt();
    m_engine.LoadSynth(MoodSound::synthNum);
    m_engine.SetMood(mood);
    CarbonTimer::startTimers();
}

void SoundEngine::captureNotes()
{
    m_player.MIDIbeginCapture();
    m_engine.recording.MIDIrecOn = true;
}
