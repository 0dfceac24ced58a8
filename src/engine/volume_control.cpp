/*
 * Changes the volumes and the tempo of the playing engine. A layer volume lives in two places: the
 * mood table keeps the stored level, mute included, and the play state holds the level in force,
 * which is 0 while muted. SetVolume and MuteToggle both end in apply, which writes the two and
 * then has the engine follow; the overall level has no cell in the table and goes to the play
 * state alone.
 */
#include "engine/volume_control.h"

#include "engine/engine_host.h"
#include "engine/instruments/instrument_voices.h"
#include "engine/instruments/note_scheduler.h"
#include "engine/mood_sound.h"
#include "engine/soundfiles/soundfiles.h"
#include "model/mood.h"
#include "model/mood_column.h"
#include "model/mood_table.h"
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

// Column `column` of every mood, or of the playing mood only: the mood
// table's, written by its owner. The engine's working copies of the levels
// in force (play.InstrumentVol, play.SoundfileVol) are its own.
void store(int column, double value, bool everyMood)
{
    MoodTableOwner& owner = Mood::tableOwner();
    if (!everyMood) {
        owner.setValue(Mood::Num, column, value);
        return;
    }
    for (int m = 0; m < Mood::Set.rows(); ++m)
        owner.setValue(m, column, value);
}

} // namespace
} // namespace VolumeControl

using namespace VolumeControl;

// A value below 0 asks for the playing mood's stored level with its mute set by soundOn: a stored
// 50 with the sound off becomes 151 and plays at 0, and 151 with the sound on becomes 50 in both
// places. Failures leave this method, so its callers wrap it in Guarded.
void LevelCommands::apply(int slider, int value, bool everyMood, bool soundOn)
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
        m_engine.play.InstrumentVol = inUse;
        m_engine.SetInstrumentsVolumes();
        break;
    case 2:
        store(SoundfilesVolume, stored, everyMood);
        m_engine.play.SoundfileVol = inUse;
        m_engine.playback.SetSoundfileVolumes(
            MoodSound::SoundfileStart::GoalOnly, m_engine.play.MasterVolSet);
        break;
    case 3:
        // The tempo has no mute; a whole tempo for every mood.
        store(Tempo, everyMood ? static_cast<double>(stored / 10) : stored / 10.0, everyMood);
        m_engine.scheduler.UpdatePauseSustain(Mood::Num);
        break;
    default:
        break;
    }
}

int LevelCommands::GetSetting(int slider) const
{
    return ErrorReporter::Guarded([slider] {
        switch (slider) {
        case 1:
            return truncated(Mood::Set(Mood::Num, InstrumentsVolume));
        case 2:
            return truncated(Mood::Set(Mood::Num, SoundfilesVolume));
        case 3:
            // Tempo 4.5 reads as 45; the cap at 100 keeps the result below kMuted, so a tempo
            // never counts as muted.
            return truncated(GlobalMethods::Limit(10 * Mood::Set(Mood::Num, Tempo), 0, 100));
        default:
            return 0;
        }
    });
}

void LevelCommands::SetOverall(int inUse)
{
    ErrorReporter::Guarded([this, inUse] {
        m_engine.play.MasterVolSet = inUse;
        m_engine.SetMasterVol();
    });
}

int LevelCommands::LevelInUse(int slider) const
{
    switch (slider) {
    case 0:
        return m_engine.play.MasterVolSet;
    case 1:
        return m_engine.play.InstrumentVol;
    case 2:
        return m_engine.play.SoundfileVol;
    default:
        return 0;
    }
}

void LevelCommands::MuteToggle(int slider, bool soundOn, bool everyMood)
{
    if (slider != 1 && slider != 2)
        return;
    ErrorReporter::Guarded([=, this] {
        // Each mood's own level is converted: 40 and 160 with the sound off become 141 and 160.
        // Letting apply store for every mood would write the playing mood's level over them all.
        if (everyMood) {
            const int column = levelColumn(slider);
            for (int m = 0; m < Mood::Set.rows(); ++m)
                Mood::tableOwner().setValue(m, column, WithSound(truncated(Mood::Set(m, column)), soundOn));
        }
        // The playing mood may be converted already; WithSound then changes nothing, and the call
        // just puts the level in force.
        apply(slider, -1, false, soundOn);
    });
}

void LevelCommands::SetVolume(int slider, int value, bool everyMood)
{
    if (slider < 1 || slider > 3)
        return;
    // The mute state is read before anything is stored, so value -1 keeps it: a stored 151 stays
    // 151 and plays at 0.
    ErrorReporter::Guarded([=, this] { apply(slider, value, everyMood, GetSetting(slider) < kMuted); });
}

void LevelCommands::ReportLevel(int slider)
{
    if (IsSlider(slider))
        MoodSound::host().levelChanged(slider);
}

void LevelCommands::ReportLevels()
{
    for (int slider = 0; slider <= 3; ++slider)
        ReportLevel(slider);
}
