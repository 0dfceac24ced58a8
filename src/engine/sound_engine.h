#pragma once

#include "engine/audio/audio_engine.h"
#include "engine/engine_library_hooks.h"
#include "engine/qt_note_player.h"

class TimerService;

// The sound engine assembled in the program's start-up order: the audio
// engine, the note player (App::QTplayer), the timer registry on the given
// timer service with every timer dormant, and the engine's state. The mood
// model must be set up first (Mood::SetupNotes, InitMoods, InitInstNames).
// While it lives, the mood library commands reach the engine through its
// EngineLibraryHooks unless another set of library hooks is installed after it.
// One instance at a time; it undoes its wiring when destroyed.
// Main thread only.
class SoundEngine {
public:
    explicit SoundEngine(TimerService& timers);
    ~SoundEngine();
    SoundEngine(const SoundEngine&) = delete;
    SoundEngine& operator=(const SoundEngine&) = delete;

    // The start of play: loads the synthesizer stored in MoodSound::synthNum,
    // makes the mood current and starts the program-wide timers. A synthesizer
    // that cannot load at all goes to the error handler.
    void play(int mood);

    // Captures every note from now on (the MIDI recording's events).
    void captureNotes();

    AudioEngine& audio() { return m_audio; }
    QTNotePlayer& player() { return m_player; }

private:
    TimerService& m_timers;
    AudioEngine m_audio;
    QTNotePlayer m_player;
    EngineLibraryHooks m_libraryHooks;
};
