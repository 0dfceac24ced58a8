#include "engine/sound_engine.h"

#include "engine/instruments/instrument_voices.h"
#include "engine/mood_sound.h"
#include "engine/play_control.h"
#include "engine/soundfiles/soundfiles.h"
#include "engine/timing/carbon_timer.h"
#include "engine/timing/timer_service.h"

#include <memory>

SoundEngine::SoundEngine(MoodEngine& engine, TimerService& timers, SoundfileVoices::Mode mode)
    : m_engine(engine)
    , m_timers(timers)
    , m_voices(m_audio.soundfileMixer(), mode)
{
    m_player.setEngine(&m_audio);
    m_player.calibrateInBackground = mode == SoundfileVoices::Mode::Live;
    // The live program reads its SoundFont when an instrument first needs it,
    // off the main thread; an offline render reads it at once, so it repeats.
    if (mode == SoundfileVoices::Mode::Live)
        m_audio.deferBankLoads([this] {
            QMetaObject::invokeMethod(
                &m_mainThread,
                [this] {
                    m_audio.adoptLoadedBank();
                    m_player.bankLoaded();
                },
                Qt::QueuedConnection);
        });
    m_player.setClock([this] { return m_timers.now(); });
    MoodSound::setNotePlayer(&m_player);
    CarbonTimer::setTimerService(&m_timers);
    CarbonTimer::allTimerEvents = std::make_unique<theTimerEvents>();
    MoodSound::setSoundfileVoices(&m_voices);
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
    CarbonTimer::stopAllTimers();
    m_engine.recording.MIDIrecOn = false;
    // The sounds belong to the voices, which go before the audio engine.
    MoodSound::ReleaseSoundfileSounds();
    if (MoodSound::soundfileVoices() == &m_voices)
        MoodSound::setSoundfileVoices(nullptr);
    // The callbacks hold the registry's objects: release them before the service goes.
    CarbonTimer::releaseTimers();
    CarbonTimer::setTimerService(nullptr);
    if (MoodSound::hasNotePlayer() && &MoodSound::notePlayer() == &m_player)
        MoodSound::setNotePlayer(nullptr);
    if (&Mood::libraryHooks() == &m_libraryHooks)
        Mood::setLibraryHooks(nullptr);
}

void SoundEngine::play(int mood)
{
    MoodSound::engine().UpdatePlayIt();
    MoodSound::LoadSynth(MoodSound::synthNum);
    MoodSound::engine().SetMood(mood);
    CarbonTimer::startTimers();
}

void SoundEngine::captureNotes()
{
    m_player.MIDIbeginCapture();
    MoodSound::engine().recording.MIDIrecOn = true;
}
