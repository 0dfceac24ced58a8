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

size_t at(int slider)
{
    return static_cast<size_t>(slider);
}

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

void enableSliders(int slider, bool on)
{
    VolsWindow.VolumeSuperSlider.at(at(slider)).enabled = on;
    if (slider == 0)
        MainWindow.VolumeSuperSlider.enabled = on;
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

int GetMute(int slider, int stored, int& inUse)
{
    if (!HasMute(slider))
        return stored;
    return ErrorReporter::Guarded([&] {
        const bool on = VolsWindow.VolumeMuteButton.at(at(slider));
        if (on) {
            if (stored >= kMuted)
                stored -= kMuted;
            inUse = stored;
        } else {
            inUse = 0;
            if (stored < kMuted)
                stored += kMuted;
        }
        enableSliders(slider, on);
        return stored;
    });
}

void SetMute(int slider)
{
    if (!HasMute(slider))
        return;
    ErrorReporter::Guarded([slider] {
        const bool on = GetSetting(slider) < kMuted;
        if (slider == 0)
            MainWindow.VolumeMuteButton = on;
        VolsWindow.VolumeMuteButton.at(at(slider)) = on;
        enableSliders(slider, on);
    });
}

void MuteToggle(int slider)
{
    if (!HasMute(slider))
        return;
    ErrorReporter::Guarded([slider] {
        if (ChangeAll && slider != 0) {
            const int column = levelColumn(slider);
            for (int m = 0; m < Mood::Set.rows(); ++m) {
                int inUse = 0;
                Mood::Set(m, column) = GetMute(slider, truncated(Mood::Set(m, column)), inUse);
            }
        }
        SetVolume(slider, false, -1);
    });
}

void SetVolume(int slider, bool allowAll, int value)
{
    if (!IsSlider(slider))
        return;
    ErrorReporter::Guarded([=] {
        int stored = value;
        int inUse = value;
        if (value < 0) {
            inUse = 0;
            stored = GetMute(slider, GetSetting(slider), inUse);
        }
        switch (slider) {
        case 0:
            MoodSound::MasterVolSet = inUse;
            MoodSound::MasterVolSave = stored;
            MoodSound::SetMasterVol();
            MiniController.MasterSuperSlider.logValue = Globals::UseLogVol;
            MiniController.MasterSuperSlider.value = inUse;
            break;
        case 1:
            store(InstrumentsVolume, stored, ChangeAll && allowAll);
            MoodSound::InstrumentVol = inUse;
            MoodSound::SetInstrumentsVolumes();
            break;
        case 2:
            store(SoundfilesVolume, stored, ChangeAll && allowAll);
            MoodSound::SoundfileVol = inUse;
            MoodSound::SetSoundfileVolumes(MoodSound::SoundfileStart::GoalOnly, MoodSound::MasterVolSet);
            break;
        case 3: {
            // The tempo has no mute: a "take it from the stored level" keeps the level.
            const int tempo = value < 0 ? stored : value;
            store(Tempo, ChangeAll ? static_cast<double>(tempo / 10) : tempo / 10.0, ChangeAll);
            MoodSound::UpdatePauseSustain(Mood::Num);
            break;
        }
        }
        SetVolumeSlider(slider);
    });
}

void SetVolumeSlider(int slider)
{
    if (!IsSlider(slider))
        return;
    ErrorReporter::Guarded([slider] {
        int shown = GetSetting(slider);
        if (shown >= kMuted)
            shown -= kMuted;
        SetMute(slider);
        if (slider == 0) {
            MainWindow.VolumeSuperSlider.value = shown;
            MainWindow.VolumeSuperSlider.logValue = Globals::UseLogVol;
        }
        SliderControl& control = VolsWindow.VolumeSuperSlider.at(at(slider));
        control.value = shown;
        // The tempo slider is always linear.
        if (HasMute(slider))
            control.logValue = Globals::UseLogVol;
        MoodSound::host().VolumeControlsChanged(slider);
    });
}

void SetVolumeSliders()
{
    ErrorReporter::Guarded([] {
        for (int slider = 0; slider <= 3; ++slider)
            SetVolumeSlider(slider);
    });
}

void SetTempo(int m)
{
    ErrorReporter::Guarded([m] {
        VolsWindow.VolumeSuperSlider.at(3).value
            = truncated(GlobalMethods::Limit(10 * Mood::Set(m, Tempo), 0, 100));
        MoodSound::host().VolumeControlsChanged(3);
    });
}

void VolsWindowToggle(bool toggle)
{
    ErrorReporter::Guarded([toggle] {
        EngineHost& h = MoodSound::host();
        const bool visible = h.VolsWindowVisible();
        // The menu brings a minimised window forward; the window's own button closes it.
        const bool hide = toggle ? visible && !h.VolsWindowMinimised() : visible;
        if (hide) {
            h.CloseVolsWindow();
            ShowVolsWindow = false;
            return;
        }
        SetVolumeSliders();
        VolsWindow.ChangeAllButton = ChangeAll;
        h.ShowVolsWindow(VolsWindowLeft, VolsWindowTop);
        ShowVolsWindow = true;
    });
}

void MuteSync(bool fromMain)
{
    if (fromMain)
        VolsWindow.VolumeMuteButton.at(0) = MainWindow.VolumeMuteButton;
    else
        MainWindow.VolumeMuteButton = VolsWindow.VolumeMuteButton.at(0);
    MoodSound::host().VolumeControlsChanged(0);
}

void resetModuleState()
{
    settings = Settings {};
    VolsWindow = VolsWindowControls {};
    MainWindow = MainWindowControls {};
    MiniController = MiniControllerControls {};
}

} // namespace VolumeControl
