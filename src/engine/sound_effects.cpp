#include "engine/sound_effects.h"

namespace MoodSound {

void SetMoodPanPhase(int m)
{
    (void)m;
}

} // namespace MoodSound
