#include "engine/volume_control.h"

#include "engine/engine_host.h"
#include "engine/instruments/instrument_voices.h"
#include "engine/instruments/note_scheduler.h"
#include "engine/mood_sound.h"
#include "engine/soundfiles/soundfiles.h"
#include "model/mood.h"
#include "model/mood_column.h"
#include "services/error_reporter.h"
#include "services/global_methods.h"
#include "services/globals.h"

using GlobalMethods::truncated;

namespace VolumeControl {
namespace {

// The mood column that holds slider 1's or 2's level.
int levelColumn(int slider)
{
    return slider == 1 ? InstrumentsVolume : SoundfilesVolume;
}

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

// SetVolume, with value -1 taking the stored level with its sound on or off.
void apply(int slider, int value, bool everyMood, bool soundOn)
{
    int stored = value;
    int inUse = value;
    if (value < 0) {
        stored = WithSound(GetSetting(slider), soundOn);
        inUse = soundOn ? stored : 0;
    }
    switch (slider) {
    case 1:
        store(InstrumentsVolume, stored, everyMood);
        MoodSound::engine().play.InstrumentVol = inUse;
        MoodSound::engine().SetInstrumentsVolumes();
        break;
    case 2:
        store(SoundfilesVolume, stored, everyMood);
        MoodSound::engine().play.SoundfileVol = inUse;
        MoodSound::SetSoundfileVolumes(
            MoodSound::SoundfileStart::GoalOnly, MoodSound::engine().play.MasterVolSet);
        break;
    case 3:
        // The tempo has no mute; a whole tempo for every mood.
        store(Tempo, everyMood ? static_cast<double>(stored / 10) : stored / 10.0, everyMood);
        MoodSound::UpdatePauseSustain(Mood::Num);
        break;
    default:
        break;
    }
}

} // namespace

int GetSetting(int slider)
{
    return ErrorReporter::Guarded([slider] {
        switch (slider) {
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

void SetOverall(int inUse)
{
    ErrorReporter::Guarded([inUse] {
        MoodSound::engine().play.MasterVolSet = inUse;
        MoodSound::engine().SetMasterVol();
    });
}

int LevelInUse(int slider)
{
    switch (slider) {
    case 0:
        return MoodSound::engine().play.MasterVolSet;
    case 1:
        return MoodSound::engine().play.InstrumentVol;
    case 2:
        return MoodSound::engine().play.SoundfileVol;
    default:
        return 0;
    }
}

void MuteToggle(int slider, bool soundOn, bool everyMood)
{
    if (slider != 1 && slider != 2)
        return;
    ErrorReporter::Guarded([=] {
        if (everyMood) {
            const int column = levelColumn(slider);
            for (int m = 0; m < Mood::Set.rows(); ++m)
                Mood::Set(m, column) = WithSound(truncated(Mood::Set(m, column)), soundOn);
        }
        apply(slider, -1, false, soundOn);
    });
}

void SetVolume(int slider, int value, bool everyMood)
{
    if (slider < 1 || slider > 3)
        return;
    ErrorReporter::Guarded([=] { apply(slider, value, everyMood, GetSetting(slider) < kMuted); });
}

void ReportLevel(int slider)
{
    if (IsSlider(slider))
        MoodSound::host().levelChanged(slider);
}

void ReportLevels()
{
    for (int slider = 0; slider <= 3; ++slider)
        ReportLevel(slider);
}

} // namespace VolumeControl
