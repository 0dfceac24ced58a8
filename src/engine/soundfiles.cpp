/*
 * Empty bodies that satisfy the linker; the casts to void only keep unused parameters from raising
 * compiler warnings.
 */
#include "engine/soundfiles.h"

namespace MoodSound {

void GetSoundfiles() { }

void SetupSoundfileSounds(int m)
{
    (void)m;
}

void UpdateSoundfileSound() { }

void PlaySoundfileSounds(bool play)
{
    (void)play;
}

void SetSoundfileVolume(int code, int volume)
{
    (void)code;
    (void)volume;
}

void DoSoundfileFade() { }

} // namespace MoodSound
