#include "engine/sound_effects.h"

#include "engine/mood_timer.h"
#include "services/error_reporter.h"

namespace MoodSound {

void SetMoodPanPhase(int m)
{
    (void)m;
}

void DoSoundEffects()
{
    ErrorReporter::Guarded([] { DoMoodFade(); });
}

} // namespace MoodSound
