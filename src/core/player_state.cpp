/*
 * Carries out the user's play, volume, mute and mood timer commands and reports the resulting
 * state. The overall level lives in PlayerValues and is handed to the engine by applyOverall; the
 * other sliders' levels are columns of the mood table. A level command records the stored values
 * first, then writes, puts the new level in force and emits levelChanged. The record it returns is
 * what undo needs to restore the old values. Changes made by the engine arrive through
 * EngineEvents and leave by this class's own signals.
 */
#include "core/player_state.h"

#include "core/engine_events.h"
#include "core/mood_store.h"
#include "engine/instruments/note_scheduler.h"
#include "engine/mood_sound.h"
#include "engine/play_control.h"
#include "engine/soundfiles/soundfiles.h"
#include "engine/timing/mood_timer.h"
#include "engine/volume_control.h"
#include "model/mood.h"
#include "model/mood_column.h"
#include "model/mood_tables.h"
#include "services/pending_saves.h"
#include "state/player_values.h"

#include <algorithm>
#include <cmath>

namespace {

using VolumeControl::HasMute;
using VolumeControl::IsSlider;
using VolumeControl::kMuted;
using VolumeControl::WithSound;

// The mood column that holds slider 1..3's level.
int levelColumn(int slider)
{
    // The default stands for slider 3. Callers rule out invalid sliders and slider 0 beforehand,
    // as either would otherwise land on the tempo column.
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

PlayerState::PlayerState(MoodEngine& engine, MoodStore& moods, EngineEvents& events, PlayerValues& values, QObject* parent)
    : QObject(parent)
    , m_engine(engine)
    , m_moods(moods)
    , m_values(values)
{
    // This relay is how playingChanged leaves the class: setPlaying emits nothing itself.
    connect(&events, &EngineEvents::playStateChanged, this, &PlayerState::playingChanged);
    connect(&events, &EngineEvents::levelChanged, this, &PlayerState::levelChanged);
    // The switch and the shuffle state are read when the event arrives, so listeners get the
    // values in force at that moment.
    connect(&events, &EngineEvents::moodTimerChanged, this,
        [this] { Q_EMIT moodTimerChanged(moodTimerOn(), shuffle()); });
    connect(&events, &EngineEvents::moodTimeCounted, this, &PlayerState::moodTimeCounted);
    connect(&events, &EngineEvents::nextMoodChanged, this, &PlayerState::nextMoodChanged);
    connect(&events, &EngineEvents::recordingFollowsPlay, this, &PlayerState::recordingFollowsPlay);
}

bool PlayerState::playing() const
{
    return m_engine.play.PlayIt;
}

int PlayerState::stored(int slider) const
{
    return slider == 0 ? m_values.overallLevel : m_engine.levels.GetSetting(slider);
}

int PlayerState::level(int slider) const
{
    // Takes the mute off the stored value, so a muted slider still shows the level it will return
    // to.
    return WithSound(stored(slider), true);
}

bool PlayerState::muted(int slider) const
{
    // The HasMute test comes first so that the tempo, which has no mute, is never reported as
    // muted.
    return HasMute(slider) && stored(slider) >= kMuted;
}

void PlayerState::applyOverall()
{
    m_engine.levels.SetOverall(m_values.overallInUse());
}

bool PlayerState::moodTimerOn() const
{
    return m_engine.moodTimer.MoodTimerOn;
}

bool PlayerState::shuffle() const
{
    return m_engine.moodTimer.ShuffleChecked;
}

QString PlayerState::nextMoodText() const
{
    return m_engine.getNextMoodUp();
}

PlayChange PlayerState::setPlaying(bool play)
{
    // The old state has to be taken before PlayIt is overwritten. The two engine calls get no
    // argument, so the flag must be set before them.
    const PlayChange change { m_engine.play.PlayIt, play };
    m_engine.play.PlayIt = play;
    m_engine.UpdatePlayIt();
    m_engine.PauseResumePlay();
    return change;
}

PlayChange PlayerState::togglePause()
{
    return setPlaying(!m_engine.play.PlayIt);
}

VolumeChange PlayerState::record(int slider) const
{
    return record(slider, m_values.changeAll, Mood::Num);
}

// Copies the stored levels, mutes included, that a command is about to overwrite. With 12 moods
// and everyMood set, before gets 12 entries and entry m belongs to mood m. Slider 0 leaves
// everyMood false, since there is one overall level. A mood outside the table leaves before empty,
// which undo takes as nothing to restore.
VolumeChange PlayerState::record(int slider, bool everyMood, int mood) const
{
    VolumeChange change;
    if (!IsSlider(slider))
        return change;
    change.slider = slider;
    change.mood = mood;
    if (slider == 0) {
        change.before = { static_cast<double>(m_values.overallLevel) };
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
    // Must precede the write, or the record would hold the new level and undo would restore
    // nothing.
    VolumeChange change = record(slider);
    // A level of 130 becomes 100. The limit also keeps a plain level from reaching the range that
    // means muted.
    level = std::clamp(level, 0, 100);
    if (slider == 0) {
        m_values.overallLevel = level;
        applyOverall();
    } else {
        m_engine.levels.SetVolume(slider, level, m_values.changeAll);
    }
    Q_EMIT levelChanged(slider);
    return change;
}

VolumeChange PlayerState::setMuted(int slider, bool mute)
{
    if (!HasMute(slider))
        return {};
    VolumeChange change = record(slider);
    if (slider == 0) {
        // The level stays encoded in the muted value, so switching the sound back on needs no
        // separately saved level.
        m_values.overallLevel = WithSound(m_values.overallLevel, !mute);
        applyOverall();
    } else {
        // The flag passed says whether the sound is on, hence the negation, as with WithSound
        // above.
        m_engine.levels.MuteToggle(slider, !mute, m_values.changeAll);
    }
    Q_EMIT levelChanged(slider);
    return change;
}

bool PlayerState::volumesChangeAll() const
{
    return m_values.changeAll;
}

void PlayerState::setVolumesChangeAll(bool all)
{
    m_values.changeAll = all;
    Q_EMIT volumesChangeAllChanged(all);
}

void PlayerState::toggleMoodTimer()
{
    m_engine.SetMoodTimer(!m_engine.moodTimer.MoodTimerOn);
}

void PlayerState::setupMoodTimer(QObject* window)
{
    // Relies on a direct connection: the listener must have stored the sheet's settings by the
    // time the signal returns. With a queued connection SetMoodTimer would run before the user had
    // chosen anything.
    Q_EMIT moodTimerSheetRequested(window);
    m_engine.SetMoodTimer();
}

void PlayerState::toggleVolumesWindow(bool menuToggle)
{
    // The window may not have set these callbacks yet, and calling an empty std::function throws.
    // An unset one counts as false, so the toggle then shows the window.
    const bool visible = volumesWindowVisible && volumesWindowVisible();
    const bool minimised = volumesWindowMinimised && volumesWindowMinimised();
    // The menu brings a minimised window forward; the window's own button closes it.
    const bool hide = menuToggle ? visible && !minimised : visible;
    // Stored before either signal goes out, so a listener that asks volumesWindowShown() gets the
    // new state.
    m_values.volumesWindowShown = !hide;
    if (hide)
        Q_EMIT closeVolumesWindow();
    else
        Q_EMIT showVolumesWindow(m_values.volumesWindowLeft, m_values.volumesWindowTop);
}

bool PlayerState::volumesWindowShown() const
{
    return m_values.volumesWindowShown;
}

void PlayerState::setVolumesWindowShown(bool shown)
{
    m_values.volumesWindowShown = shown;
}

void PlayerState::setVolumesWindowPlace(int left, int top)
{
    m_values.volumesWindowLeft = left;
    m_values.volumesWindowTop = top;
}

int PlayerState::moodChangeMode() const
{
    return m_engine.moodTimer.MoodChangeMode;
}

int PlayerState::moodTimeCount() const
{
    return m_engine.moodTimer.MoodTimeCount;
}

bool PlayerState::scheduleCounting() const
{
    return m_engine.moodTimer.scheduleCounting;
}

int PlayerState::moodTimerTotal() const
{
    return m_engine.moodTimer.MoodTimerTotal;
}

void PlayerState::toggleShuffle()
{
    m_engine.ShuffleMood();
}

VolumeChange PlayerState::stepLevel(int slider, int steps)
{
    if (!HasMute(slider))
        return {};
    VolumeChange change = record(slider);
    // From the level playing now (0 while muted), to a multiple of 10; halves
    // round away from zero: 45 one step up gives 60. Only the playing mood.
    const double moved = std::round(m_engine.levels.LevelInUse(slider) / 10.0 + steps) * 10;
    // The limit is applied after rounding: 95 one step up gives 110 and is cut to 100. From 45 one
    // step down, 3.5 rounds to 4 and gives 40.
    const int level = std::clamp(static_cast<int>(moved), 0, 100);
    if (slider == 0) {
        m_values.overallLevel = level;
        applyOverall();
    } else {
        m_engine.levels.SetVolume(slider, level, false);
    }
    Q_EMIT levelChanged(slider);
    return change;
}

VolumeChange PlayerState::toggleOverallMute()
{
    return setMuted(0, !m_values.overallMuted());
}

bool PlayerState::instrumentsOn() const
{
    // The range checks come first because they guard the table read: Mood::Num may name no row.
    return Mood::Num >= 0 && Mood::Num < Mood::Set.rows() && Mood::Set(Mood::Num, PlayInstruments) == 1;
}

bool PlayerState::soundfilesOn() const
{
    return Mood::Num >= 0 && Mood::Num < Mood::Set.rows() && Mood::Set(Mood::Num, PlaySoundfiles) == 1;
}

bool PlayerState::toggleInstruments()
{
    if (!m_engine.play.PlayIt || Mood::Num < 0 || Mood::Num >= Mood::Set.rows())
        return false;
    // The table is written before the scheduler is called, because UpdateInstrumentSound is not
    // told the new switch.
    m_moods.setValue(Mood::Num, PlayInstruments, instrumentsOn() ? 0 : 1);
    m_engine.scheduler.UpdateInstrumentSound();
    return true;
}

bool PlayerState::toggleSoundfiles()
{
    if (!m_engine.play.PlayIt || Mood::Num < 0 || Mood::Num >= Mood::Set.rows())
        return false;
    // Same order as for the instruments: the stored switch first, then the soundfile player's
    // update.
    m_moods.setValue(Mood::Num, PlaySoundfiles, soundfilesOn() ? 0 : 1);
    m_engine.playback.UpdateSoundfileSound();
    return true;
}

void PlayerState::setMoodTimerOn(bool on)
{
    m_engine.SetMoodTimer(on);
}

// Only stores the values. MoodTimerOn is set directly instead of through SetMoodTimer, which
// setupMoodTimer calls once the sheet has closed. A mode of 7 is stored as 0.
void PlayerState::setMoodTimerSettings(bool on, int mode, bool changeAll)
{
    MoodFileExtras::TimerChangeAllMoods = changeAll;
    m_engine.moodTimer.MoodChangeMode = mode >= 0 && mode <= 2 ? mode : 0;
    m_engine.moodTimer.MoodTimerOn = on;
    // Without automatic saving neither file is marked here, though the settings still apply to the
    // running program.
    if (PendingSaves::AutoSaveFiles) {
        PendingSaves::SaveMoods = true;
        PendingSaves::SavePrefs = true;
    }
}

PlayChange PlayerState::undo(const PlayChange& change)
{
    // A command that changed nothing has nothing to take back. The record returned has equal
    // states too, so undoing it is also without effect.
    if (change.before == change.after)
        return { playing(), playing() };
    return setPlaying(change.before);
}

VolumeChange PlayerState::undo(const VolumeChange& change)
{
    const int slider = change.slider;
    if (!IsSlider(slider) || change.before.empty())
        return {};
    // Recorded with the change's own reach and mood, not the present change-all switch or playing
    // mood, so that a redo covers the same levels this undo overwrites.
    VolumeChange inverse = record(slider, change.everyMood, change.mood);
    if (slider == 0) {
        // The stored value goes back as it was, so an overall level that was muted before the
        // change is muted again.
        m_values.overallLevel = static_cast<int>(change.before.front());
    } else {
        const int column = levelColumn(slider);
        if (change.everyMood) {
            // The number of moods may have changed since the record was made. With 5 recorded
            // levels and 4 moods left, the first 4 are written; moods beyond the record keep their
            // levels.
            const int rows = std::min(Mood::Set.rows(), static_cast<int>(change.before.size()));
            for (int m = 0; m < rows; ++m)
                m_moods.setValue(m, column, change.before[static_cast<size_t>(m)]);
        } else if (change.mood >= 0 && change.mood < Mood::Set.rows()) {
            m_moods.setValue(change.mood, column, change.before.front());
        }
        // Another mood plays now: its levels were not touched, nothing to apply.
        if (!change.everyMood && change.mood != Mood::Num)
            return inverse;
    }
    // The stored values are back by now, so this only puts them in force for the playing mood. The
    // tempo goes through the note scheduler instead of the volume commands. Passing false is right
    // even after restoring every mood, since the loop above has already written the others.
    if (slider == 0)
        applyOverall();
    else if (slider == 3)
        m_engine.scheduler.UpdatePauseSustain(Mood::Num);
    else
        m_engine.levels.SetVolume(slider, -1, false); // the restored level, muted or not
    Q_EMIT levelChanged(slider);
    return inverse;
}
