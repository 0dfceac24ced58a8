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
#include "model/mood_table.h"
#include "model/note_patterns.h"
#include "model/note_selection.h"
#include "services/error_reporter.h"
#include "services/exceptions.h"
#include "services/global_methods.h"
#include "services/globals.h"

#include <QStandardPaths>

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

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

void resetModuleState()
{
    Mood::ScaleKeyOffset = 0;
    resetSynthState();
}

} // namespace MoodSound

// The mood as a whole.
using namespace MoodSound;

MoodEngine::MoodEngine()
{
    recording.RecordFilePath = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    recording.RecordDirectory = QFileInfo(recording.RecordFilePath);
}

MoodEngine::~MoodEngine() = default;

std::vector<CarbonTimer::TickRegistration> MoodEngine::registerTimerWork()
{
    using CarbonTimer::Tick;
    std::vector<CarbonTimer::TickRegistration> work;
    work.push_back(CarbonTimer::onTick(Tick::MoodTimer, [this] { DoOneSecUpdate(); }));
    work.push_back(CarbonTimer::onTick(Tick::SoundEffects, [this] { DoSoundEffects(); }));
    work.push_back(CarbonTimer::onTick(Tick::SoundfileFade, [this] { playback.DoSoundfileFade(); }));
    work.push_back(CarbonTimer::onNoteSlot([this](int slot) { scheduler.noteTimeOver(slot); }));
    return work;
}

void MoodEngine::Init()
{
    ErrorReporter::Guarded([this] {
        sweeps.SoundfilePanPhase.resize(kMaxSoundfiles);
        soundfiles.SoundfilePlaying.resize(kMaxSoundfiles);
        soundfiles.SoundfileFadeTime.resize(kMaxSoundfiles);
        soundfiles.SoundfileFadeDeltaTime.resize(kMaxSoundfiles);
        sweeps.dPhase = timerSet(CarbonTimer::theSoundEffectsTimer).Period * kTwoPi;
        playback.GetSoundfiles();
    });
}

void MoodEngine::SetMood(int n)
{
    ErrorReporter::Guarded([this, n] {
        // The playing mood and its place in the mood timer's list are the
        // mood table's: its owner writes them.
        Mood::tableOwner().setPlayingMood(n);
        play.fadeUpMood = false;
        play.fadeDnMood = false;

        StopSound();

        // A schedule row's minimum play time counts in the same counter, from
        // the row's own start: not from where the suspended mood timer stood.
        if (moodTimer.MoodTimerOn)
            moodTimer.MoodTimerTotal = cell(n, PlayTime);
        else if (moodTimer.MoodTimerSaved)
            moodTimer.MoodTimerTotal = truncated(moodTimer.scheduleMinPlayTime);
        if (moodTimer.MoodTimerOn || moodTimer.MoodTimerSaved) {
            moodTimer.MoodTimeCount = 0;
            host().moodTimeCounted();
        }

        Mood::ScaleKeyOffset = 0;
        Mood::ScaleKeySigma = cell(n, KeyChangeAmount);
        SoundSwitches::RandomKeyChange = Mood::ScaleKeySigma > 0;

        for (int i = 0; i < kInstruments; ++i) {
            Mood::setNotePattern(cell(n, NotePattern + i));
            SetInstNum(i, cell(n, Instrument + i));
            const auto k = static_cast<size_t>(i);
            sweeps.ModEffectsDelta.at(k) = 0;
            sweeps.PitchEffectsDelta.at(k) = 0;
            sweeps.VolEffectsDelta.at(k) = -kPi;
        }

        Mood::GetScaleOctaves();
        SetMoodPanPhase(n);
        playback.SetupSoundfileSounds(n);
        host().nextMoodChanged();

        play.InstrumentVol = levelInUse(cell(n, InstrumentsVolume));
        play.SoundfileVol = levelInUse(cell(n, SoundfilesVolume));
        // The effects tick keeps the channel volumes up to date while sound
        // plays; applying them here puts the new mood's levels in force before
        // its first note rather than from the first tick.
        SetInstrumentsVolumes();
        levels.ReportLevels();

        PauseResumePlay();
        if (!play.PlayIt)
            scheduler.SetInstValues(n); // ready for a later resume
        host().MoodStarted(n);
    });
}

void MoodEngine::SetKeyChange(int v)
{
    Mood::ScaleKeySigma = v;
    SoundSwitches::RandomKeyChange = v > 0;
    if (v == 0) {
        Mood::ScaleKeyOffset = 0;
        host().KeyChanged();
    }
}

void MoodEngine::ChangeMood(int n)
{
    Mood::tableOwner().setPlayingRow(Mood::MoodToRow(n, Mood::ThemeNum));
    SetMood(n);
}

QString MoodEngine::GetCurrentInstList() const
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

QString MoodEngine::GetPlayState() const
{
    return QStringLiteral("Now ") + (play.PlayIt ? QStringLiteral("Playing") : QStringLiteral("Paused"))
        + QStringLiteral(": ");
}
