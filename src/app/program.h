#pragma once

#include "core/glimwaver_core.h"
#include "services/globals.h"
#include "engine/soundfiles/soundfile_voices.h"
#include "engine/timing/carbon_timer.h"
#include "pictures/scene_state.h"
#include "services/asker.h"
#include "services/random.h"

#include <memory>

class DigitalRecorder;
class Recording;
class RecordingControl;
class SoundEngine;
class TimerService;
class WindowTimers;

namespace App {
// Set once the start of play has started the mood.
inline bool SoundsStarted = false;
} // namespace App

// The running program below its windows: the core and its file handlers,
// the sound engine on the given timers, the start and the end. The mood
// model's built-in tables (stage 1) are set up by start(); the shared
// random generator is seeded by the caller. One at a time. Main thread only.
class GlimWaverProgram {
public:
    GlimWaverProgram(TimerService& timers, SoundfileVoices::Mode soundfileMode);
    ~GlimWaverProgram();
    GlimWaverProgram(const GlimWaverProgram&) = delete;
    GlimWaverProgram& operator=(const GlimWaverProgram&) = delete;

    // Stage 1 values of the mood model, the loading sequence, the sound
    // engine and the start of play. 0 when the program plays; otherwise the
    // status to quit with (the error handler's or 2 without a synthesizer).
    int start();
    // start() in its two halves, for the application shell, which shows and
    // asks things between them: load() ends when the sound engine exists,
    // play() starts play. Each gives 0 or the status to quit with.
    int load();
    int play();

    // The end: asks everything to stop, writes both files unless the program
    // quits after a failure or play() never ran, and stops the timers. Safe
    // to call twice. 0, or kSaveFailedStatus after a message naming what
    // could not be saved.
    int quit();

    // The sound engine once start() has made it, else nullptr.
    SoundEngine* engine() { return m_engine.get(); }
    // The core that windows observe and change the moods and the player through.
    GlimWaverCore& core() { return m_core; }
    // The pictures as windows see them.
    SceneState& scenes() { return m_scenes; }
    // The windows' own timers once start() has made the engine, else nullptr.
    WindowTimers* windowTimers() { return m_windowTimers.get(); }
    // Recording what the program plays (the core's), once start() has made
    // the engine, else nullptr.
    Recording* recording();

    // The status start() gives when no synthesizer can play.
    static constexpr int kNoSynthesizerStatus = 2;
    // The status quit() gives when a file could not be written: never 0, so
    // a launcher or session can tell that changes were lost.
    static constexpr int kSaveFailedStatus = 3;

private:
    // Shows what the engine, the mood file and the file saves and reads tell
    // in the middle of their work (EngineNotices, MoodFileNotices,
    // SafeFiles::notices) through the asker: installed
    // before anything else of the program exists, taken away after.
    class NoticeSinks {
    public:
        NoticeSinks();
        ~NoticeSinks();
        NoticeSinks(const NoticeSinks&) = delete;
        NoticeSinks& operator=(const NoticeSinks&) = delete;

    private:
        AskingNoticeSink m_asking;
    };

    NoticeSinks m_notices;
    TimerService& m_timers;
    SoundfileVoices::Mode m_mode;
    GlimWaverCore m_core;
    SceneState m_scenes { Random::shared() };
    // The program's periodic work on the timer registry: the deferred save
    // and the picture timer.
    CarbonTimer::TickRegistration m_saveTick;
    CarbonTimer::TickRegistration m_pictureTick;
    std::unique_ptr<SoundEngine> m_engine;
    // On the engine's timer service: made after the engine, gone before it.
    std::unique_ptr<WindowTimers> m_windowTimers;
    // On the engine's tap and note player: made after it, gone before it;
    // the core's recording stands on them meanwhile.
    std::unique_ptr<DigitalRecorder> m_recorder;
    std::unique_ptr<RecordingControl> m_recordingControl;
    bool m_playStarted = false; // play() ran: the files are the program's to write
    bool m_quit = false;
    int m_quitStatus = 0;
};
