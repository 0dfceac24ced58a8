/*
 * Gives the user's sound settings a Qt face without keeping copies: getters read the engine's
 * objects and the program-wide switches, and setters write them directly. Some setters signal on
 * each call, others only when keepValue reports a change. Rescanning and loading a synthesizer
 * depend on whether the engine has a note player. The engine and the library events are held by
 * reference and must outlive this object.
 */
#include "core/sound_settings.h"

#include "core/engine_events.h"
#include "core/kept_value.h"
#include "core/library_events.h"
#include "core/synth_banks.h"
#include "engine/instruments/instrument_voices.h"
#include "engine/instruments/synthesizers.h"
#include "engine/mood_sound.h"
#include "engine/sound_switches.h"
#include "engine/soundfiles/soundfile_inspection.h"
#include "engine/soundfiles/soundfiles.h"

SoundSettings::SoundSettings(MoodEngine& engine, LibraryEvents& library, QObject* parent)
    : QObject(parent)
    , m_engine(engine)
    , m_library(library)
{
}

void SoundSettings::followEngine(EngineEvents& events)
{
    // This connects signal to signal, so the number passes straight through. A second call with
    // the same events would deliver each failure twice.
    connect(&events, &EngineEvents::synthLoadFailed, this, &SoundSettings::synthLoadFailed);
}

int SoundSettings::fadeUpTime() const
{
    return m_engine.play.fadeUpMoodVolTime;
}

void SoundSettings::setFadeUpTime(int seconds)
{
    m_engine.play.fadeUpMoodVolTime = seconds;
    // Only a time above 0 turns the fade on: 5 stores 5 and switches it on, while 0 or a negative
    // time is stored and switches it off.
    m_engine.play.fadeUpMoodOK = seconds > 0;
}

int SoundSettings::fadeDownTime() const
{
    return m_engine.play.fadeDnMoodVolTime;
}

void SoundSettings::setFadeDownTime(int seconds)
{
    m_engine.play.fadeDnMoodVolTime = seconds;
    m_engine.play.fadeDnMoodOK = seconds > 0;
    // Sent even when the time is the same as before, unlike the signals behind keepValue.
    Q_EMIT fadeDownTimeChanged(seconds);
}

bool SoundSettings::fadeUpOn() const
{
    return m_engine.play.fadeUpMoodOK;
}

bool SoundSettings::fadeDownOn() const
{
    return m_engine.play.fadeDnMoodOK;
}

int SoundSettings::soundfileMaxSize() const
{
    return m_engine.soundfiles.SoundfileMaxSize;
}

void SoundSettings::setSoundfileMaxSize(int bytes)
{
    m_engine.soundfiles.SoundfileMaxSize = bytes;
}

void SoundSettings::rescanSoundfiles()
{
    // The playing mood's sounds belong to the engine's voices, which exist
    // only while it runs; before that the folder table alone is rebuilt.
    if (m_engine.hasNotePlayer())
        m_engine.playback.GetSoundfiles();
    else
        m_engine.soundfileFolder.ScanSoundfilesFolder();
    // The scan comes first so that listeners find the new folder table. The second signal belongs
    // to the library object and is emitted on its behalf.
    Q_EMIT soundfilesRescanned();
    Q_EMIT m_library.moodFileChanged();
}

bool SoundSettings::logVolume() const
{
    return SoundSwitches::UseLogVol;
}

void SoundSettings::setLogVolume(bool on)
{
    SoundSwitches::UseLogVol = on;
    Q_EMIT logVolumeChanged(on);
}

QStringList SoundSettings::synthNames() const
{
    return MoodSound::synthNames;
}

int SoundSettings::synthNum() const
{
    return MoodSound::synthNum;
}

int SoundSettings::reloadSynthBanks()
{
    return SynthBanks::reload(m_engine);
}

int SoundSettings::loadSynth(int n)
{
    if (m_engine.hasNotePlayer())
        m_engine.LoadSynth(n);
    // Without a note player n is ignored and the number already in use comes back, so callers
    // should show the result and not n.
    return MoodSound::synthNum;
}

QString SoundSettings::banksFolder() const
{
    return Synthesizers::banksFolder();
}

bool SoundSettings::pausesRecording() const
{
    return SoundSwitches::GlimWaverPausesRecording;
}

void SoundSettings::setPausesRecording(bool on)
{
    // The result of keepValue decides whether the signal goes, so a listener that sets the same
    // value again does not start a loop.
    if (keepValue(SoundSwitches::GlimWaverPausesRecording, on))
        Q_EMIT pausesRecordingChanged(on);
}

bool SoundSettings::dailyRestart() const
{
    return SoundSwitches::RestartEnabled;
}

void SoundSettings::setDailyRestart(bool on)
{
    if (keepValue(SoundSwitches::RestartEnabled, on))
        Q_EMIT dailyRestartChanged(on);
}

bool SoundSettings::randomStartVolume() const
{
    return SoundSwitches::RandomStartVolume;
}

void SoundSettings::setRandomStartVolume(bool on)
{
    if (keepValue(SoundSwitches::RandomStartVolume, on))
        Q_EMIT randomStartVolumeChanged(on);
}

bool SoundSettings::chimesShown() const
{
    return NoteWindows::ShowChimes;
}

void SoundSettings::setChimesShown(bool on)
{
    // The switch is written before the signal, so a listener that asks chimesShown() gets the new
    // value.
    if (keepValue(NoteWindows::ShowChimes, on))
        Q_EMIT chimesShownChanged(on);
}

bool SoundSettings::coloursShown() const
{
    return NoteWindows::ShowColors;
}

void SoundSettings::setColoursShown(bool on)
{
    if (keepValue(NoteWindows::ShowColors, on))
        Q_EMIT coloursShownChanged(on);
}
