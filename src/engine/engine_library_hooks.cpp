#include "engine/engine_library_hooks.h"

#include "engine/instruments/synthesizers.h"
#include "engine/mood_sound.h"
#include "engine/play_control.h"
#include "engine/soundfiles/soundfiles.h"

void EngineLibraryHooks::SetMood(int m)
{
    MoodSound::engine().SetMood(m);
}

void EngineLibraryHooks::LoadDefaultSynth()
{
    MoodSound::LoadDefaultSynth();
}

void EngineLibraryHooks::GetSoundfiles()
{
    MoodSound::GetSoundfiles();
}

void EngineLibraryHooks::SetSoundfileChgAll(bool all)
{
    MoodSound::engine().soundfiles.SoundfileChgAll = all;
}

void EngineLibraryHooks::StartPlaying()
{
    MoodSound::engine().play.PlayIt = true;
    MoodSound::engine().UpdatePlayIt();
    MoodSound::engine().PauseResumePlay();
}
