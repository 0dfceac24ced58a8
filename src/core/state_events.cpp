/*
 * Carries settings and commands between the state code and the running parts of the program. The
 * file settings travel as one struct, collected from the engine's and the player's variables and
 * later spread back to them, while the commands go straight on once the engine has its note
 * player.
 */
#include "core/state_events.h"

#include "core/player_state.h"

#include "engine/instruments/instrument_voices.h"
#include "engine/instruments/qt_note_player.h"
#include "engine/instruments/synthesizers.h"
#include "engine/mood_sound.h"

EngineFileSettings CoreStateHooks::engineFileSettings()
{
    EngineFileSettings s;
    s.synthNum = MoodSound::synthNum;
    s.synthName = MoodSound::synthName;
    s.soundFolderPath = m_engine.soundfiles.SoundFolderPath;
    s.soundfileChgAll = m_engine.soundfiles.SoundfileChgAll;
    // Without a player the switch reads as false.
    s.volumesChangeAll = m_player != nullptr && m_player->volumesChangeAll();
    return s;
}

void CoreStateHooks::setEngineFileSettings(const EngineFileSettings& settings)
{
    MoodSound::synthNum = settings.synthNum;
    MoodSound::synthName = settings.synthName;
    // These are plain stores; a bank is loaded through LoadSynth.
    m_engine.soundfiles.SoundFolderPath = settings.soundFolderPath;
    m_engine.soundfiles.SoundfileChgAll = settings.soundfileChgAll;
    if (m_player != nullptr)
        m_player->setVolumesChangeAll(settings.volumesChangeAll);
}

// The engine runs while its note player exists.
void CoreStateHooks::MuteMasterVol(bool mute)
{
    if (m_engine.hasNotePlayer() && m_player != nullptr)
        m_player->setMuted(0, mute);
}

void CoreStateHooks::LoadSynth(int n)
{
    if (m_engine.hasNotePlayer())
        m_engine.LoadSynth(n);
}

void CoreStateHooks::SetMood(int m)
{
    if (m_engine.hasNotePlayer())
        m_engine.SetMood(m);
}
