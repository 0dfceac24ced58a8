#include "core/glimwaver_core.h"

#include "model/mood_library.h"
#include "services/globals.h"

GlimWaverCore::GlimWaverCore()
{
    MoodSound::setHost(&m_engineHost);
    m_stateHooks.setPlayer(&m_player);
    StateHooks::install(&m_stateHooks);
    Mood::setHooks(&m_modelHooks);
    m_timedPlay.followFadeDownTime(m_soundSettings);
}

GlimWaverCore::~GlimWaverCore()
{
    engineStopping();
    if (&Mood::hooks() == &m_modelHooks)
        Mood::setHooks(nullptr);
    if (&StateHooks::installed() == &m_stateHooks)
        StateHooks::install(nullptr);
    if (&MoodSound::host() == &m_engineHost)
        MoodSound::setHost(nullptr);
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
