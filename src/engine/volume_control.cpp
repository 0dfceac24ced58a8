#include "engine/volume_control.h"

#include "engine/engine_access.h"
#include "engine/instrument_voices.h"
#include "engine/mood_sound.h"
#include "engine/note_scheduler.h"
#include "engine/soundfiles.h"
#include "model/mood.h"
#include "model/mood_column.h"
#include "services/error_reporter.h"
#include "services/global_methods.h"

using EngineAccess::truncated;

namespace VolumeControl {
namespace {

// Column `column` of every mood, or of the playing mood only.
void store(int column, double value, bool everyMood)
{
    if (!everyMood) {
        Mood::Set(Mood::Num, column) = value;
        return;
    }
    for (int m = 0; m < Mood::Set.rows(); ++m)
        Mood::Set(m, column) = value;
}

} // namespace

int GetSetting(int slider)
{
    return ErrorReporter::Guarded([slider] {
        switch (slider) {
        case 0:
            return MoodSound::MasterVolSave;
        case 1:
            return truncated(Mood::Set(Mood::Num, InstrumentsVolume));
        case 2:
            return truncated(Mood::Set(Mood::Num, SoundfilesVolume));
        case 3:
            return truncated(GlobalMethods::Limit(10 * Mood::Set(Mood::Num, Tempo), 0, 100));
        default:
            return 0;
        }
    });
}

void SetVolume(int slider, bool allowAll, int value)
{
    ErrorReporter::Guarded([=] {
        if (slider < 0 || slider > 3)
            return;
        int stored = value;
        int inUse = value;
        if (value < 0) {
            // Until the mute buttons exist their state is the stored level's.
            stored = GetSetting(slider);
            inUse = stored >= 101 ? 0 : stored;
        }
        switch (slider) {
        case 0:
            MoodSound::MasterVolSet = inUse;
            MoodSound::MasterVolSave = stored;
            MoodSound::SetMasterVol();
            break;
        case 1:
            store(InstrumentsVolume, stored, ChangeAll && allowAll);
            MoodSound::InstrumentVol = inUse;
            MoodSound::SetInstrumentsVolumes();
            break;
        case 2:
            store(SoundfilesVolume, stored, ChangeAll && allowAll);
            MoodSound::SoundfileVol = inUse;
            MoodSound::SetSoundfileVolume(-4, MoodSound::MasterVolSet);
            break;
        case 3:
            // Every mood gets a whole tempo, the playing one keeps the fraction.
            store(Tempo, ChangeAll ? static_cast<double>(value / 10) : value / 10.0, ChangeAll);
            MoodSound::UpdatePauseSustain(Mood::Num);
            break;
        }
        SetVolumeSlider(slider);
    });
}

void SetVolumeSlider(int slider)
{
    (void)slider;
}

void SetVolumeSliders()
{
    for (int slider = 0; slider <= 3; ++slider)
        SetVolumeSlider(slider);
}

void SetTempo(int m)
{
    (void)m;
}

} // namespace VolumeControl
