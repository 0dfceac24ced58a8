/*
 * Points the program-wide hooks of the model, state and engine at this core's own members, and
 * takes them back on destruction. The library hooks are set apart, from engineStarted() to
 * engineStopping().
 */
#include "core/glimwaver_core.h"

#include "model/mood_library.h"
#include "model/mood_table.h"
#include "services/globals.h"
#include "state/prefs_file.h"

GlimWaverCore::GlimWaverCore()
{
    PrefsFile::setEngine(&m_engine);
    MoodSound::setHost(&m_engineHost);
    m_stateHooks.setPlayer(&m_player);
    StateHooks::install(&m_stateHooks);
    Mood::setHooks(&m_moods.modelHooks());
    Mood::setTableOwner(&m_moods.tableOwner());
    m_timedPlay.followFadeDownTime(m_soundSettings);
    m_soundSettings.followEngine(m_engineHost.events());
}

GlimWaverCore::~GlimWaverCore()
{
    // Does nothing more if the engine was already stopped, as the library hooks are then no longer
    // this core's.
    engineStopping();
    if (&Mood::hooks() == &m_moods.modelHooks())
        Mood::setHooks(nullptr);
    // Cleared only while still this core's, so an owner set since then stays in place.
    if (&Mood::tableOwner() == &m_moods.tableOwner())
        Mood::setTableOwner(nullptr);
    if (&StateHooks::installed() == &m_stateHooks)
        StateHooks::install(nullptr);
    if (&MoodSound::host() == &m_engineHost)
        MoodSound::setHost(nullptr);
    PrefsFile::forgetEngine(&m_engine);
}

void GlimWaverCore::engineStarted()
{
    Mood::setLibraryHooks(&m_libraryHooks);
}

void GlimWaverCore::engineStopping()
{
    if (&Mood::libraryHooks() == &m_libraryHooks)
        Mood::setLibraryHooks(nullptr);
}
