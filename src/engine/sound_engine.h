#pragma once

#include "engine/audio/audio_engine.h"
#include "engine/engine_library_hooks.h"
#include "engine/instruments/qt_note_player.h"
#include "engine/soundfiles/soundfile_voices.h"

#include <QObject>

class MoodEngine;
class TimerService;

// The sound engine assembled in the program's start-up order: the audio
// engine, the note player (installed as MoodSound::notePlayer), the soundfile voices
// (MoodSound::soundfileVoices), the timer registry on the given timer service
// with every timer dormant, and the engine's state, whose start-up scans the
// soundfiles folder MoodSound::GlimWaverSoundfilesPath. The mood model must
// be set up and the folder set first (Mood::SetupNotes, InitMoods,
// InitInstNames). The live program decodes soundfiles on the decoder thread
// (Mode::Live); an offline render decodes them before it plays them, so it
// repeats itself (Mode::Offline).
// While it lives, the mood library commands reach the engine through its
// EngineLibraryHooks unless another set of library hooks is installed after it.
// One instance at a time; it undoes its wiring when destroyed.
// Main thread only.
class SoundEngine {
public:
    SoundEngine(MoodEngine& engine, TimerService& timers, SoundfileVoices::Mode mode);
    ~SoundEngine();
    SoundEngine(const SoundEngine&) = delete;
    SoundEngine& operator=(const SoundEngine&) = delete;

    // The start of play: loads the synthesizer stored in MoodSound::synthNum,
    // makes the mood current and starts the program-wide timers. A synthesizer
    // that cannot load at all goes to the error handler.
    void play(int mood);

    // Captures every note from now on (the MIDI recording's events).
    void captureNotes();

    // The mood engine it plays, its owner's.
    MoodEngine& mood() { return m_engine; }
    AudioEngine& audio() { return m_audio; }
    QTNotePlayer& player() { return m_player; }
    SoundfileVoices& soundfileVoices() { return m_voices; }

private:
    MoodEngine& m_engine;
    TimerService& m_timers;
    // Receives, on the main thread, the end of a bank load on the engine's
    // loader thread. Made before the audio engine, so it goes after it: the
    // engine waits for its loader first, and a load's message still queued
    // then goes with this receiver.
    QObject m_mainThread;
    AudioEngine m_audio;
    QTNotePlayer m_player;
    // After the audio engine, whose mixer it feeds, so that it goes first.
    SoundfileVoices m_voices;
    EngineLibraryHooks m_libraryHooks;
};
