#pragma once

#include "engine/sound_switches.h"
#include "engine/soundfiles/soundfile_voices.h"

#include <QString>

#include <memory>
#include <vector>

class MoodEngine;

namespace Soundfiles {
// True while the application initialises the sound engine at start-up: the
// first folder scan then opens the playing mood's sounds but starts none.
inline bool startingUp = false;
} // namespace Soundfiles

// Soundfile playback (module MoodSound): the playing mood's soundfiles opened
// as sounds of its engine's SoundfileVoices, their 12 settings, their
// volumes, pans and start phases of the soundfile pan sweep, and the
// play/pause/fade machine of intermittent soundfiles on the 0.5 s fade tick.
//
// Soundfile numbers k count the sounds that opened, in list order; entry
// numbers e count every entry of the list (Available is by entry). A pause
// of an intermittent soundfile is silence, not a stop: the sound loops on at
// volume 0. Volumes are 0..100 and already hold the overall volume.
//
// Every operation hands a failure to the error handler and returns normally.
// A soundfile number outside 0..NumSoundfiles - 1 is ignored.
// Main thread only.
namespace MoodSound {

enum class SoundfileStart {
    RandomPlace, // half fade in from silence, half start somewhere in a fade-out
    Full, // play at the goal from the start
    GoalOnly, // only the goal changes; the fade tick brings the volume there
};

} // namespace MoodSound

// One engine's soundfile playback (MoodEngine::playback): its sounds, and
// the operations on them, which read and write the engine's soundfile tables.
class SoundfilePlayback {
public:
    using SoundfileStart = MoodSound::SoundfileStart;

    explicit SoundfilePlayback(MoodEngine& engine)
        : m_engine(engine)
    {
    }
    SoundfilePlayback(const SoundfilePlayback&) = delete;
    SoundfilePlayback& operator=(const SoundfilePlayback&) = delete;

    // One sound per opened soundfile of the playing mood, in soundfile-number
    // order. The sounds belong to the engine's voices and must be released
    // (ReleaseSoundfileSounds) before those voices go.
    std::vector<std::unique_ptr<SoundfileSound>> SoundObject;

    // Scans the soundfiles folder into the folder table, then rebuilds the
    // playing mood's sounds from it (SetupSoundFiles).
    void GetSoundfiles();

    // Decodes entry's 12 settings into SoundfileData(k, 0..11), the pan as -100..100.
    void GetSoundfileData(const QString& entry, int k);
    // Stops and drops the current sounds, then opens those of mood m's list: each
    // entry's name is matched, ignoring case, against the folder table (never
    // joined into a path); the first row whose file still exists and opens wins.
    // At most 32 entries are read. Every opened sound starts silent; nothing is
    // started.
    void SetupSoundfileSounds(int m);
    // After a folder scan: rebuilds the playing mood's sounds, plays or stops
    // them, and refreshes the moods list, the status display and an open mood
    // editor's soundfile page.
    void SetupSoundFiles();
    // Plays the soundfiles when the playing mood has them on (column
    // PlaySoundfiles = 1) and start-up is over, else stops them.
    void UpdateSoundfileSound();
    // True while PlayIt: sets pans, starts every soundfile and sets their start
    // volumes (random fade positions when SoundSwitches::RandomStartVolume is set, else
    // full volume; 0 while a fade-up runs that did not begin over silence),
    // the intermittent ones' fades in force at once. False, or true while
    // paused: every soundfile silent and stopped.
    void PlaySoundfileSounds(bool play);
    // StartSoundfilePlaying for every soundfile in number order.
    void SetSoundfilesPlaying();
    // Draws soundfile k's first pause and play period (between the smaller and
    // the larger of each min/max pair) and starts its sound looping.
    void StartSoundfilePlaying(int k);
    // Stops soundfile k's sound.
    void StopSoundfilePlaying(int k);
    // Applies overall volume `volume` (0..100) with SoundfileVol and each
    // soundfile's own volume setting: goal = volume x SoundfileVol /
    // (SFvolNormalize x 100) x setting, whole and within 0..100, 0 when the
    // setting is muted (101 or more). SetSoundfileVolume sets soundfile k: a
    // continuous one jumps to its goal, an intermittent one shifts by the change
    // of goal. SetSoundfileVolumes sets every soundfile: muted ones go silent,
    // continuous ones jump to their goal, intermittent ones as `start` says.
    void SetSoundfileVolume(int k, int volume);
    void SetSoundfileVolumes(SoundfileStart start, int volume);
    // Soundfile k at its goal volume at once, as if it were continuous.
    void SetSoundfileVolumeNormal(int k);
    // SetSoundfilePanDelta, then SetSoundfilePanPhase for every soundfile.
    void SetSoundfilePan();
    // The soundfile pan sweep runs when the playing mood has it and its
    // soundfiles on and has at least one sound.
    void SetSoundfilePanDelta();
    // Soundfile k's pan, and asin(pan / 100) as its sweep start phase.
    void SetSoundfilePanPhase(int k);
    // One 0.5 s step of the intermittent soundfiles: playing, fading out,
    // paused (silent, still looping) and fading in. Continuous soundfiles and a
    // mood with its soundfiles off are left alone.
    void DoSoundfileFade();
    // The intermittent soundfiles' fades in force from their start, not from
    // the first 0.5 s step: each sound glides from where it is to the level
    // its fade has at the first step, as each step glides to the next one's.
    void StartSoundfileFades();

    // Drops every sound and clears the availability flags. The engine calls it
    // before its voices go.
    void ReleaseSoundfileSounds();

    // ---- One voice at a time, as the mood editor's soundfile page changes
    // the playing mood's list. Each keeps every per-soundfile table (the
    // sound, its 12 settings, its playing flag, pause and play time left,
    // goal volume, fade time and position, pan phase) and NumSoundfiles in
    // step, so nobody outside the engine edits them one by one.
    // Stops soundfile k and takes it out: soundfile k + 1 becomes k, and so
    // on; each table's freed last place takes its first-run value (the
    // settings' last row stays as it was). A number outside the sounds
    // changes nothing.
    void RemoveVoice(int k);
    // Opens the file of the soundfiles folder's row as a new last soundfile
    // with entry's 12 settings, silent and not started (goal volume and fade
    // time 0). False, and nothing changes, when the row is outside the
    // folder table, its file has gone or does not open, 32 soundfiles are
    // open already or the sounds are out of step with NumSoundfiles.
    bool AppendVoice(int row, const QString& entry);
    // Soundfile k takes these settings (the first 12) and, while the playing
    // mood has its soundfiles on and play is not paused, starts at its volume
    // and pan; else it stops. The now-playing display follows
    // (SoundfilesChanged).
    void RestartVoice(int k, const std::vector<int>& settings);
    // Soundfile k takes setting index's value and applies it: the volume and
    // the mode to its volume, the pan to its pan; times are drawn at the next
    // period.
    void SetVoiceSetting(int k, int index, int value);
    // Which soundfile each list entry plays (-1: none): entry e is marked
    // available when its soundfile is open, every entry beyond voiceOfEntry
    // not.
    void SetEntryVoices(const std::vector<int>& voiceOfEntry);

private:
    int setting(int k, int index) const;
    bool intermittent(int k) const;
    int openedCount() const;
    bool opened(int k) const;
    SoundfileSound& sound(int k);
    double drawSeconds(int k, int minSetting, int maxSetting) const;
    int soundfileGoal(int k, int volume) const;
    // Intermittent soundfile k's volume from its fade, moved on by one step
    // first when advance is set.
    void applyFadeLevel(int k, bool advance);

    MoodEngine& m_engine;
};

namespace MoodSound {

// The built-in soundfiles folder that comes with the program, found from the
// executable's folder (<exe dir>/../share/glimwaver/GlimWaver Soundfiles,
// then one level further up, as in the build tree); empty when neither
// exists. Needs the application object.
QString BuiltinSoundfilesFolder();

} // namespace MoodSound
