#include "engine/mood_sound.h"

#include "engine/engine_host.h"
#include "engine/instruments/instrument_voices.h"
#include "engine/instruments/note_scheduler.h"
#include "engine/play_control.h"
#include "engine/sound_effects.h"
#include "engine/sound_switches.h"
#include "engine/soundfiles/soundfiles.h"
#include "engine/timing/carbon_timer.h"
#include "engine/volume_control.h"
#include "model/mood_column.h"
#include "model/mood_lists.h"
#include "model/note_patterns.h"
#include "model/note_selection.h"
#include "services/error_reporter.h"
#include "services/exceptions.h"
#include "services/global_methods.h"
#include "services/globals.h"

#include <QStandardPaths>

#include <algorithm>
#include <cmath>

using CarbonTimer::timerSet;
using GlobalMethods::truncated;

namespace MoodSound {
namespace {

// The program's own constants for pi and 2 pi, not the full-precision ones.
constexpr double kPi = 3.14159265358979;
constexpr double kTwoPi = 6.283185307;

int cell(int m, int column)
{
    return truncated(Mood::Set(m, column));
}

// A stored level of 101 or more is muted: nothing is in use.
int levelInUse(int stored)
{
    return stored >= 101 ? 0 : stored;
}

} // namespace

void Init()
{
    ErrorReporter::Guarded([] {
        SoundfilePanPhase.resize(kMaxSoundfiles);
        SoundfilePlaying.resize(kMaxSoundfiles);
        SoundfileFadeTime.resize(kMaxSoundfiles);
        SoundfileFadeDeltaTime.resize(kMaxSoundfiles);
        dPhase = timerSet(CarbonTimer::theSoundEffectsTimer).Period * kTwoPi;
        GetSoundfiles();
    });
}

void SetMood(int n)
{
    ErrorReporter::Guarded([n] {
        Mood::Num = n;
        fadeUpMood = false;
        fadeDnMood = false;

        StopSound();

        // A schedule row's minimum play time counts in the same counter, from
        // the row's own start: not from where the suspended mood timer stood.
        if (MoodTimerOn)
            MoodTimerTotal = cell(n, PlayTime);
        else if (MoodTimerSaved)
            MoodTimerTotal = truncated(host().ScheduleMinPlayTime());
        if (MoodTimerOn || MoodTimerSaved) {
            MoodTimeCount = 0;
            host().moodTimeCounted();
        }

        Mood::UserMoodIndex = -1;
        const int marked
            = std::min<int>(Mood::NumUserMoods, static_cast<int>(Mood::UserMoodNums.size()));
        for (int k = 0; k < marked; ++k) {
            if (Mood::UserMoodNums[static_cast<size_t>(k)] == n + 1) {
                Mood::UserMoodIndex = k;
                break;
            }
        }

        ScaleKeyOffset = 0;
        Mood::ScaleKeySigma = cell(n, KeyChangeAmount);
        SoundSwitches::RandomKeyChange = Mood::ScaleKeySigma > 0;

        for (int i = 0; i < kInstruments; ++i) {
            Mood::setNotePattern(cell(n, NotePattern + i));
            SetInstNum(i, cell(n, Instrument + i));
            const auto k = static_cast<size_t>(i);
            ModEffectsDelta.at(k) = 0;
            PitchEffectsDelta.at(k) = 0;
            VolEffectsDelta.at(k) = -kPi;
        }

        Mood::GetScaleOctaves();
        SetMoodPanPhase(n);
        SetupSoundfileSounds(n);
        host().nextMoodChanged();

        InstrumentVol = levelInUse(cell(n, InstrumentsVolume));
        SoundfileVol = levelInUse(cell(n, SoundfilesVolume));
        // The effects tick keeps the channel volumes up to date while sound
        // plays; applying them here puts the new mood's levels in force before
        // its first note rather than from the first tick.
        SetInstrumentsVolumes();
        VolumeControl::ReportLevels();

        PauseResumePlay();
        if (!PlayIt)
            SetInstValues(n); // ready for a later resume
        host().MoodStarted(n);
    });
}

void ChangeMood(int n)
{
    Mood::currentMoodRow = Mood::MoodToRow(n, Mood::ThemeNum);
    SetMood(n);
}

QString GetCurrentInstList()
{
    QString list;
    ErrorReporter::Guarded([&list] {
        for (int i = 0; i < kInstruments; ++i) {
            const int k = truncated(
                GlobalMethods::Limit(static_cast<double>(cell(Mood::Num, Instrument + i)) - 1, 0, 127));
            if (k >= Mood::InstrumentName.size())
                throw OutOfBoundsException(QStringLiteral("instrument name %1").arg(k));
            list += Mood::InstrumentName.at(k) + QStringLiteral(", ");
        }
        list.chop(2);
    });
    return list;
}

QString GetPlayState()
{
    return QStringLiteral("Now ") + (PlayIt ? QStringLiteral("Playing") : QStringLiteral("Paused"))
        + QStringLiteral(": ");
}

void resetModuleState()
{
    playState = {};
    moodTimerState = {};
    noteSlots = {};
    sweeps = {};
    soundfileTables = {};
    recordingSwitches = {};
    ScaleKeyOffset = 0;
    MoodPanDelta = 0;
    SoundfilePanDelta = 0;
    resetSynthState();
    RecordFilePath = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    RecordDirectory = QFileInfo(RecordFilePath);
}

} // namespace MoodSound
