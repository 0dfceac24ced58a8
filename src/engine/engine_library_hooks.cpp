/*
 * Passes the library's commands straight on to the engine it refers to, keeping no state of its
 * own.
 */
#include "engine/engine_library_hooks.h"

#include "engine/instruments/synthesizers.h"
#include "engine/mood_sound.h"
#include "engine/play_control.h"
#include "engine/soundfiles/soundfiles.h"

void EngineLibraryHooks::SetMood(int m)
{
    m_engine.SetMood(m);
}

void EngineLibraryHooks::LoadDefaultSynth()
{
    m_engine.LoadDefaultSynth();
}

void EngineLibraryHooks::GetSoundfiles()
{
    m_engine.playback.GetSoundfiles();
}

void EngineLibraryHooks::SetSoundfileChgAll(bool all)
{
    m_engine.soundfiles.SoundfileChgAll = all;
}

void EngineLibraryHooks::StartPlaying()
{
    // Set before the two calls, so that both run with play already on.
    m_engine.play.PlayIt = true;
    m_engine.UpdatePlayIt();
    m_engine.PauseResumePlay();
}
