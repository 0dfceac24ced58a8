#include "core/player_state.h"

#include "core/engine_events.h"
#include "engine/instruments/note_scheduler.h"
#include "engine/mood_sound.h"
#include "engine/play_control.h"
#include "engine/soundfiles/soundfiles.h"
#include "engine/timing/mood_timer.h"
#include "engine/volume_control.h"
#include "model/mood.h"
#include "model/mood_column.h"

#include <algorithm>

namespace {

using VolumeControl::HasMute;
using VolumeControl::IsSlider;
using VolumeControl::kMuted;

// The mood column that holds slider 1..3's level.
int levelColumn(int slider)
{
    switch (slider) {
    case 1:
        return InstrumentsVolume;
    case 2:
        return SoundfilesVolume;
    default:
        return Tempo;
    }
}

} // namespace

PlayerState::PlayerState(EngineEvents& engine, QObject* parent)
    : QObject(parent)
{
    connect(&engine, &EngineEvents::playStateChanged, this, &PlayerState::playingChanged);
    connect(&engine, &EngineEvents::levelChanged, this, &PlayerState::levelChanged);
    connect(&engine, &EngineEvents::moodTimerChanged, this,
        [this] { Q_EMIT moodTimerChanged(moodTimerOn(), shuffle()); });
    connect(&engine, &EngineEvents::moodTimeCounted, this, &PlayerState::moodTimeCounted);
    connect(&engine, &EngineEvents::UpdateGWnext, this, &PlayerState::nextMoodChanged);
    connect(&engine, &EngineEvents::UpdateGWSleepWake, this, &PlayerState::sleepWakeChanged);
}

bool PlayerState::playing() const
{
    return MoodSound::PlayIt;
}

int PlayerState::level(int slider) const
{
    const int stored = VolumeControl::GetSetting(slider);
    return stored >= kMuted ? stored - kMuted : stored;
}

bool PlayerState::muted(int slider) const
{
    return HasMute(slider) && VolumeControl::GetSetting(slider) >= kMuted;
}

bool PlayerState::moodTimerOn() const
{
    return MoodSound::MoodTimerOn;
}

bool PlayerState::shuffle() const
{
    return MoodSound::ShuffleChecked;
}

QString PlayerState::nextMoodText() const
{
    return MoodSound::getNextMoodUp();
}

PlayChange PlayerState::setPlaying(bool play)
{
    const PlayChange change { MoodSound::PlayIt, play };
    MoodSound::PlayIt = play;
    MoodSound::UpdatePlayIt();
    MoodSound::PauseResumePlay();
    return change;
}

PlayChange PlayerState::togglePause()
{
    return setPlaying(!MoodSound::PlayIt);
}

VolumeChange PlayerState::record(int slider) const
{
    return record(slider, VolumeControl::ChangeAll, Mood::Num);
}

VolumeChange PlayerState::record(int slider, bool everyMood, int mood) const
{
    VolumeChange change;
    if (!IsSlider(slider))
        return change;
    change.slider = slider;
    change.mood = mood;
    if (slider == 0) {
        change.before = { static_cast<double>(MoodSound::MasterVolSave) };
        return change;
    }
    const int column = levelColumn(slider);
    change.everyMood = everyMood;
    if (change.everyMood) {
        for (int m = 0; m < Mood::Set.rows(); ++m)
            change.before.push_back(Mood::Set(m, column));
    } else if (mood >= 0 && mood < Mood::Set.rows()) {
        change.before = { Mood::Set(mood, column) };
    }
    return change;
}

VolumeChange PlayerState::setLevel(int slider, int level)
{
    if (!IsSlider(slider))
        return {};
    VolumeChange change = record(slider);
    VolumeControl::SetVolume(slider, true, std::clamp(level, 0, 100));
    Q_EMIT levelChanged(slider);
    return change;
}

VolumeChange PlayerState::setMuted(int slider, bool mute)
{
    if (!HasMute(slider))
        return {};
    VolumeChange change = record(slider);
    VolumeControl::MuteToggle(slider, !mute);
    Q_EMIT levelChanged(slider);
    return change;
}

bool PlayerState::volumesChangeAll() const
{
    return VolumeControl::ChangeAll;
}

void PlayerState::setVolumesChangeAll(bool all)
{
    VolumeControl::ChangeAll = all;
    Q_EMIT volumesChangeAllChanged(all);
}

void PlayerState::toggleMoodTimer()
{
    MoodSound::MoodTimerOn = !MoodSound::MoodTimerOn;
    MoodSound::SetMoodTimer();
}

void PlayerState::setupMoodTimer(QObject* window)
{
    Q_EMIT moodTimerSheetRequested(window);
    MoodSound::SetMoodTimer();
}

void PlayerState::toggleVolumesWindow(bool menuToggle)
{
    const bool visible = volumesWindowVisible && volumesWindowVisible();
    const bool minimised = volumesWindowMinimised && volumesWindowMinimised();
    // The menu brings a minimised window forward; the window's own button closes it.
    const bool hide = menuToggle ? visible && !minimised : visible;
    VolumeControl::ShowVolsWindow = !hide;
    if (hide)
        Q_EMIT closeVolumesWindow();
    else
        Q_EMIT showVolumesWindow(VolumeControl::VolsWindowLeft, VolumeControl::VolsWindowTop);
}

bool PlayerState::volumesWindowShown() const
{
    return VolumeControl::ShowVolsWindow;
}

void PlayerState::setVolumesWindowShown(bool shown)
{
    VolumeControl::ShowVolsWindow = shown;
}

void PlayerState::setVolumesWindowPlace(int left, int top)
{
    VolumeControl::VolsWindowLeft = left;
    VolumeControl::VolsWindowTop = top;
}

int PlayerState::moodChangeMode() const
{
    return MoodSound::MoodChangeMode;
}

int PlayerState::moodTimeCount() const
{
    return MoodSound::MoodTimeCount;
}

bool PlayerState::scheduleCounting() const
{
    return MoodSound::host().ScheduleCounting();
}

int PlayerState::moodTimerTotal() const
{
    return MoodSound::MoodTimerTotal;
}

void PlayerState::toggleShuffle()
{
    MoodSound::ShuffleMood();
}

VolumeChange PlayerState::stepLevel(int slider, int steps)
{
    if (!HasMute(slider))
        return {};
    VolumeChange change = record(slider);
    const int inUse = slider == 0 ? MoodSound::MasterVolSet
        : slider == 1             ? MoodSound::InstrumentVol
                                  : MoodSound::SoundfileVol;
    MoodSound::VolStep(inUse, slider, steps);
    Q_EMIT levelChanged(slider);
    return change;
}

VolumeChange PlayerState::toggleOverallMute()
{
    VolumeChange change = record(0);
    MoodSound::MuteMasterVol(MoodSound::MasterVolSave <= 100);
    Q_EMIT levelChanged(0);
    return change;
}

bool PlayerState::instrumentsOn() const
{
    return Mood::Num >= 0 && Mood::Num < Mood::Set.rows() && Mood::Set(Mood::Num, PlayInstruments) == 1;
}

bool PlayerState::soundfilesOn() const
{
    return Mood::Num >= 0 && Mood::Num < Mood::Set.rows() && Mood::Set(Mood::Num, PlaySoundfiles) == 1;
}

bool PlayerState::toggleInstruments()
{
    if (!MoodSound::PlayIt || Mood::Num < 0 || Mood::Num >= Mood::Set.rows())
        return false;
    Mood::Set(Mood::Num, PlayInstruments) = instrumentsOn() ? 0 : 1;
    MoodSound::UpdateInstrumentSound();
    return true;
}

bool PlayerState::toggleSoundfiles()
{
    if (!MoodSound::PlayIt || Mood::Num < 0 || Mood::Num >= Mood::Set.rows())
        return false;
    Mood::Set(Mood::Num, PlaySoundfiles) = soundfilesOn() ? 0 : 1;
    MoodSound::UpdateSoundfileSound();
    return true;
}

void PlayerState::setMoodTimerOn(bool on)
{
    MoodSound::MoodTimerOn = on;
    MoodSound::SetMoodTimer();
}

PlayChange PlayerState::undo(const PlayChange& change)
{
    if (change.before == change.after)
        return { playing(), playing() };
    return setPlaying(change.before);
}

VolumeChange PlayerState::undo(const VolumeChange& change)
{
    const int slider = change.slider;
    if (!IsSlider(slider) || change.before.empty())
        return {};
    VolumeChange inverse = record(slider, change.everyMood, change.mood);
    if (slider == 0) {
        MoodSound::MasterVolSave = static_cast<int>(change.before.front());
    } else {
        const int column = levelColumn(slider);
        if (change.everyMood) {
            const int rows = std::min(Mood::Set.rows(), static_cast<int>(change.before.size()));
            for (int m = 0; m < rows; ++m)
                Mood::Set(m, column) = change.before[static_cast<size_t>(m)];
        } else if (change.mood >= 0 && change.mood < Mood::Set.rows()) {
            Mood::Set(change.mood, column) = change.before.front();
        }
        // Another mood plays now: its levels were not touched, nothing to apply.
        if (!change.everyMood && change.mood != Mood::Num)
            return inverse;
    }
    if (slider == 3)
        MoodSound::UpdatePauseSustain(Mood::Num);
    else
        VolumeControl::SetVolume(slider, false, -1); // the restored level, muted or not
    Q_EMIT levelChanged(slider);
    return inverse;
}
