#pragma once

// The playing mood's soundfiles and the soundfiles folder, as far as mood
// loading and play/pause reach them. Soundfile playback is not built yet:
// each call does nothing, so a mood plays its instruments alone.
// Main thread only.
namespace MoodSound {

// Scans the soundfiles folder into the folder table.
void GetSoundfiles();
// Stops and drops the current sounds and opens those of mood m's list; starts nothing.
void SetupSoundfileSounds(int m);
// Plays the soundfiles when the playing mood has them switched on, else stops them.
void UpdateSoundfileSound();
// True while playing starts every soundfile; false silences and stops them all.
void PlaySoundfileSounds(bool play);
// Applies overall volume `volume` (0..100) to every soundfile (negative code)
// or to soundfile `code`.
void SetSoundfileVolume(int code, int volume);
// The 0.5 s tick of the intermittent soundfiles' play, pause and fade periods.
void DoSoundfileFade();

} // namespace MoodSound
