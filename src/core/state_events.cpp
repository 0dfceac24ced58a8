#include "core/state_events.h"

#include "engine/instruments/instrument_voices.h"
#include "engine/instruments/qt_note_player.h"
#include "engine/instruments/synthesizers.h"
#include "engine/mood_sound.h"
#include "engine/volume_control.h"

EngineFileSettings CoreStateHooks::engineFileSettings()
{
    EngineFileSettings s;
    s.synthNum = MoodSound::synthNum;
    s.synthName = MoodSound::synthName;
    s.soundFolderPath = MoodSound::SoundFolderPath;
    s.soundfileChgAll = MoodSound::SoundfileChgAll;
    s.volumesChangeAll = VolumeControl::ChangeAll;
    return s;
}

void CoreStateHooks::setEngineFileSettings(const EngineFileSettings& settings)
{
    MoodSound::synthNum = settings.synthNum;
    MoodSound::synthName = settings.synthName;
    MoodSound::SoundFolderPath = settings.soundFolderPath;
    MoodSound::SoundfileChgAll = settings.soundfileChgAll;
    VolumeControl::ChangeAll = settings.volumesChangeAll;
}

// The engine runs while its note player exists.
void CoreStateHooks::MuteMasterVol(bool mute)
{
    if (!MoodSound::hasNotePlayer())
        return;
    MoodSound::MuteMasterVol(mute);
    // The engine's own change (a mood file's level read), shown as such.
    VolumeControl::ReportLevel(0);
}

void CoreStateHooks::LoadSynth(int n)
{
    if (MoodSound::hasNotePlayer())
        MoodSound::LoadSynth(n);
}

void CoreStateHooks::SetMood(int m)
{
    if (MoodSound::hasNotePlayer())
        MoodSound::SetMood(m);
}
