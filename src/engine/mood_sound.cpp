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

// The engines alive, oldest first; the spare, when there is one, stays first.
// Never destroyed: an engine of static duration may go after it.
std::vector<MoodEngine*>& liveEngines()
{
    static auto* engines = new std::vector<MoodEngine*>();
    return *engines;
}

// The engine engine() gives while no other lives.
std::optional<MoodEngine>& spareEngine()
{
    static std::optional<MoodEngine> spare;
    return spare;
}

void makeSpareEngine()
{
    std::vector<MoodEngine*>& live = liveEngines();
    std::optional<MoodEngine>& spare = spareEngine();
    spare.emplace();
    live.erase(std::find(live.begin(), live.end(), &*spare));
    live.insert(live.begin(), &*spare);
}

} // namespace

MoodEngine& engine()
{
    if (liveEngines().empty())
        makeSpareEngine();
    return *liveEngines().back();
}

void resetModuleState()
{
    if (spareEngine().has_value()) {
        spareEngine().reset();
        makeSpareEngine();
    }
    Mood::ScaleKeyOffset = 0;
    resetSynthState();
}

} // namespace MoodSound

MoodEngine::MoodEngine()
{
    recording.RecordFilePath = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    recording.RecordDirectory = QFileInfo(recording.RecordFilePath);
    MoodSound::liveEngines().push_back(this);
}

MoodEngine::~MoodEngine()
{
    std::vector<MoodEngine*>& live = MoodSound::liveEngines();
    live.erase(std::remove(live.begin(), live.end(), this), live.end());
}

// The mood as a whole. The voices, soundfiles, mood timer and effects that
// these call are still MoodSound's free functions.
using namespace MoodSound;

void MoodEngine::Init()
{
    ErrorReporter::Guarded([this] {
        sweeps.SoundfilePanPhase.resize(kMaxSoundfiles);
        soundfiles.SoundfilePlaying.resize(kMaxSoundfiles);
        soundfiles.SoundfileFadeTime.resize(kMaxSoundfiles);
        soundfiles.SoundfileFadeDeltaTime.resize(kMaxSoundfiles);
        sweeps.dPhase = timerSet(CarbonTimer::theSoundEffectsTimer).Period * kTwoPi;
        GetSoundfiles();
    });
}

void MoodEngine::SetMood(int n)
{
    ErrorReporter::Guarded([this, n] {
        Mood::Num = n;
        play.fadeUpMood = false;
        play.fadeDnMood = false;

        StopSound();

        // A schedule row's minimum play time counts in the same counter, from
        // the row's own start: not from where the suspended mood timer stood.
        if (moodTimer.MoodTimerOn)
            moodTimer.MoodTimerTotal = cell(n, PlayTime);
        else if (moodTimer.MoodTimerSaved)
            moodTimer.MoodTimerTotal = truncated(host().ScheduleMinPlayTime());
        if (moodTimer.MoodTimerOn || moodTimer.MoodTimerSaved) {
            moodTimer.MoodTimeCount = 0;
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
        SetupSoundfileSounds(n);
        host().nextMoodChanged();

        play.InstrumentVol = levelInUse(cell(n, InstrumentsVolume));
        play.SoundfileVol = levelInUse(cell(n, SoundfilesVolume));
        // The effects tick keeps the channel volumes up to date while sound
        // plays; applying them here puts the new mood's levels in force before
        // its first note rather than from the first tick.
        SetInstrumentsVolumes();
        VolumeControl::ReportLevels();

        PauseResumePlay();
        if (!play.PlayIt)
            SetInstValues(n); // ready for a later resume
        host().MoodStarted(n);
    });
}

void MoodEngine::ChangeMood(int n)
{
    Mood::currentMoodRow = Mood::MoodToRow(n, Mood::ThemeNum);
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
