/*
 * Passes each hook call on to the static modules that hold the state or do the work; the hook
 * objects keep nothing themselves. The two settings methods mirror each other field by field, so a
 * field added to one must be added to the other, or a value is lost between reading and restoring.
 */
#include "app/app_hooks.h"

#include "app/deferred_saving.h"
#include "app/program.h"
#include "app/status_display.h"
#include "engine/mood_sound.h"
#include "engine/qt_note_player.h"
#include "engine/synthesizers.h"
#include "engine/volume_control.h"
#include "moodfile/mood_file.h"

EngineFileSettings AppStateHooks::engineFileSettings()
{
    EngineFileSettings s;
    s.synthNum = MoodSound::synthNum;
    s.synthName = MoodSound::synthName;
    s.soundFolderPath = MoodSound::SoundFolderPath;
    s.soundfileChgAll = MoodSound::SoundfileChgAll;
    s.volumesChangeAll = VolumeControl::ChangeAll;
    return s;
}

void AppStateHooks::setEngineFileSettings(const EngineFileSettings& settings)
{
    // Only the values are stored here; LoadSynth is a separate call.
    MoodSound::synthNum = settings.synthNum;
    MoodSound::synthName = settings.synthName;
    MoodSound::SoundFolderPath = settings.soundFolderPath;
    MoodSound::SoundfileChgAll = settings.soundfileChgAll;
    VolumeControl::ChangeAll = settings.volumesChangeAll;
}

void AppStateHooks::MuteMasterVol(bool mute)
{
    if (App::QTplayer)
        MoodSound::MuteMasterVol(mute);
}

void AppStateHooks::LoadSynth(int n)
{
    if (App::QTplayer)
        MoodSound::LoadSynth(n);
}

void AppStateHooks::SetMood(int m)
{
    if (App::QTplayer)
        MoodSound::SetMood(m);
}

bool AppEngineHost::ShuttingDown() const
{
    return App::ShutDown;
}

void AppEngineHost::DoSave()
{
    // The qualifier is needed: a bare DoSave() would find this method and call itself without end.
    // The same holds for the other forwards below.
    Globals::DoSave();
}

QString AppEngineHost::FormatSoundfiles(const QString& list, bool all) const
{
    return Globals::FormatSoundfiles(list, all);
}

void AppLibraryHooks::SaveMoodsFile()
{
    Globals::SaveMoodsFile();
}

void AppLibraryHooks::ForceSave()
{
    Globals::ForceSave();
}
