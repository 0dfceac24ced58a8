#pragma once

#include "core/engine_events.h"
#include "core/library_events.h"
#include "core/mood_editing.h"
#include "core/mood_store.h"
#include "core/piano_channel.h"
#include "core/play_schedule.h"
#include "core/player_state.h"
#include "core/program_options.h"
#include "core/recording.h"
#include "core/sound_settings.h"
#include "core/soundfile_editing.h"
#include "core/state_events.h"
#include "core/timed_play.h"
#include "core/window_requests.h"
#include "engine/mood_sound.h"
#include "state/player_values.h"

// The notifying core: the one implementation of the lower layers' upward
// calls (EngineHost, StateHooks, MoodModelHooks, MoodLibraryHooks), whose
// events leave as signals of the mood store and the player state (the
// state's on StateEvents), and the mood store and player state that windows,
// menus, the tray and undo read, follow and change. It owns the program's one
// mood engine, made before anything else (the preferences, read later,
// restore some of its values), and hands a reference to each object above
// the engine that plays on it; windows never see it. Construction installs
// the engine host, the state hooks and the model hooks, and gives the
// preferences file the engine; engineStarted() installs the library
// commands' hooks over the engine's own, engineStopping() puts the model's
// default back before the engine goes. Destruction uninstalls whatever is
// still installed. One at a time. Main thread only.
class GlimWaverCore {
public:
    GlimWaverCore();
    ~GlimWaverCore();
    GlimWaverCore(const GlimWaverCore&) = delete;
    GlimWaverCore& operator=(const GlimWaverCore&) = delete;

    void engineStarted();
    void engineStopping();

    // The program's one mood engine, for the objects above it that play on it.
    MoodEngine& engine() { return m_engine; }
    MoodStore& moods() { return m_moods; }
    PlayerState& player() { return m_player; }
    PianoChannel& piano() { return m_piano; }
    SoundSettings& soundSettings() { return m_soundSettings; }
    MoodEditing& editing() { return m_editing; }
    SoundfileEditing& soundfileEditing() { return m_soundfileEditing; }
    // The play schedule's and the sleep and wake events' joins, and the
    // sleep and wake settings windows change (fade time, switches, link,
    // computer sleep).
    TimedPlay& timedPlay() { return m_timedPlay; }
    // The play schedule's rows and switch as the schedule's window edits them.
    PlaySchedule& schedule() { return m_schedule; }
    // The program's own switches (update check, zoom box, dimmed lists).
    ProgramOptions& options() { return m_options; }
    // Recording what the program plays; the program attaches its state
    // machine and recorder once the engine runs.
    Recording& recording() { return m_recording; }
    // What windows ask of the pictures and the main window.
    WindowRequests& requests() { return m_requests; }

    // The upward calls as signals, and the hooks whose answers the layers
    // above provide.
    EngineEvents& engineEvents() { return m_engineHost.events(); }
    StateEvents& stateEvents() { return m_stateHooks.events(); }
    LibraryEvents& libraryEvents() { return m_libraryEvents; }
    CoreEngineHost& engineHost() { return m_engineHost; }
    CoreStateHooks& stateHooks() { return m_stateHooks; }
    CoreLibraryHooks& libraryHooks() { return m_libraryHooks; }

private:
    // First: everything below holds a reference to it.
    MoodEngine m_engine;
    CoreEngineHost m_engineHost;
    CoreStateHooks m_stateHooks { m_engine };
    LibraryEvents m_libraryEvents;
    CoreLibraryHooks m_libraryHooks { m_engine, m_libraryEvents };
    MoodStore m_moods { m_engine, m_engineHost.events(), m_stateHooks.events() };
    PlayerState m_player { m_engine, m_moods, m_engineHost.events(), keptPlayerValues() };
    PianoChannel m_piano { m_engine };
    TimedPlay m_timedPlay { m_engine, m_moods, m_stateHooks.events(), m_libraryEvents };
    SoundSettings m_soundSettings { m_engine, m_libraryEvents };
    MoodEditing m_editing { m_engine, m_moods };
    SoundfileEditing m_soundfileEditing { m_engine, m_moods };
    PlaySchedule m_schedule { m_timedPlay };
    ProgramOptions m_options;
    Recording m_recording { &m_engineHost.events() };
    WindowRequests m_requests;
};
