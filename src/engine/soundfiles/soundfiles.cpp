#include "engine/soundfiles/soundfiles.h"

#include "engine/engine_host.h"
#include "engine/mood_sound.h"
#include "engine/sound_effects.h"
#include "engine/sound_switches.h"
#include "engine/soundfiles/soundfile_inspection.h"
#include "engine/timing/carbon_timer.h"
#include "model/mood.h"
#include "model/mood_column.h"
#include "model/soundfile_groups.h"
#include "services/error_reporter.h"
#include "services/exceptions.h"
#include "services/global_methods.h"
#include "services/globals.h"
#include "services/random.h"

#include <QCoreApplication>
#include <QDir>

#include <algorithm>
#include <cmath>

using CarbonTimer::timerSet;
using GlobalMethods::truncated;

namespace MoodSound {
namespace {

// Settings of a soundfile (SoundfileData's second index).
enum Setting {
    MinPause = 0,
    MaxPause = 1,
    Volume = 2,
    PanSetting = 3,
    MinPlay = 4,
    MaxPlay = 5,
    FadeSeconds = 6,
    Mode = 7,
};

// A stored volume of 101 or more is muted and keeps the volume + 101.
constexpr int kMutedVolume = 101;

size_t at(int k)
{
    return static_cast<size_t>(k);
}

int setting(int k, int index)
{
    return engine().soundfiles.SoundfileData(k, index);
}

bool intermittent(int k)
{
    return setting(k, Mode) == 1;
}

// The opened soundfiles: NumSoundfiles, never more than there are sounds.
int openedCount()
{
    return std::clamp(engine().soundfiles.NumSoundfiles, 0, static_cast<int>(SoundObject.size()));
}

bool opened(int k)
{
    return k >= 0 && k < openedCount() && SoundObject[at(k)] != nullptr;
}

SoundfileSound& sound(int k)
{
    if (!opened(k))
        throw OutOfBoundsException(QStringLiteral("soundfile %1 has no sound").arg(k));
    return *SoundObject[at(k)];
}

double playingMoodColumn(int column)
{
    return Mood::Set(Mood::Num, column);
}

// The seconds a pause or play period lasts, between a minimum and a maximum
// setting. A mood file may hold a minimum above its maximum (the editor never
// writes one): the period is then drawn between the two all the same, rather
// than always taking the minimum.
double drawSeconds(int k, int minSetting, int maxSetting)
{
    const int a = setting(k, minSetting);
    const int b = setting(k, maxSetting);
    return Random::shared().InRange(std::min(a, b), std::max(a, b));
}

double fadeTickSeconds()
{
    return timerSet(CarbonTimer::theFadeTimer).Period;
}

} // namespace

void GetSoundfiles()
{
    ErrorReporter::Guarded([] {
        ScanSoundfilesFolder();
        SetupSoundFiles();
    });
}

void GetSoundfileData(const QString& entry, int k)
{
    ErrorReporter::Guarded([&] {
        const Mood::SoundfileEntry decoded = Mood::SoundfileEntry::parse(entry);
        for (int i = 0; i < kSoundfileSettings; ++i)
            engine().soundfiles.SoundfileData(k, i) = decoded.settings.at(at(i));
    });
}

void ReleaseSoundfileSounds()
{
    for (auto it = SoundObject.rbegin(); it != SoundObject.rend(); ++it)
        it->reset();
    SoundObject.clear();
    engine().soundfiles.NumSoundfiles = 0;
    engine().soundfiles.Available.assign(kMaxSoundfiles, false);
}

void SetupSoundfileSounds(int m)
{
    ErrorReporter::Guarded([m] {
        // A file the mood shares with the sounds closed here is not decoded again.
        const SoundfileVoices::KeepDecoded keep(soundfileVoices());
        for (int k = static_cast<int>(SoundObject.size()) - 1; k >= 0; --k) {
            if (opened(k))
                StopSoundfilePlaying(k);
            SoundObject[at(k)].reset();
        }
        ReleaseSoundfileSounds();
        if (Mood::NumSoundfolderFiles == 0)
            return;

        if (m < 0 || m >= Mood::SoundFileList.size())
            throw OutOfBoundsException(QStringLiteral("no soundfile list for mood %1").arg(m));
        const QStringList entries = Mood::SoundFileListEntries(Mood::SoundFileList.at(m));
        for (int e = 0; e < entries.size(); ++e) {
            const QString& entry = entries.at(e);
            const QString name = entry.mid(kSoundfileSettings);
            std::unique_ptr<SoundfileSound> opening;
            for (int j = FindSoundfolderRow(name); j >= 0 && !opening; j = FindSoundfolderRow(name, j + 1)) {
                if (j >= static_cast<int>(engine().soundfiles.Soundfile.size()))
                    break;
                // The row may be older than the file: it could have gone since the scan.
                QFileInfo file = engine().soundfiles.Soundfile.at(at(j));
                file.refresh();
                if (file.exists())
                    opening = OpenAsSound(file);
            }
            if (!opening)
                continue;
            SoundObject.push_back(std::move(opening));
            GetSoundfileData(entry, engine().soundfiles.NumSoundfiles);
            engine().soundfiles.Available.at(at(e)) = true;
            ++engine().soundfiles.NumSoundfiles;
        }
        for (int k = 0; k < engine().soundfiles.NumSoundfiles; ++k) {
            sound(k).SetVolume(0);
            engine().soundfiles.SoundfileGoalVol.at(at(k)) = 0;
            engine().soundfiles.SoundfileFadeTime.at(at(k)) = 0;
        }
    });
}

void SetupSoundFiles()
{
    ErrorReporter::Guarded([] {
        SetupSoundfileSounds(Mood::Num);
        UpdateSoundfileSound();
        host().SoundfilesChanged(Mood::Num);
    });
}

void UpdateSoundfileSound()
{
    ErrorReporter::Guarded(
        [] { PlaySoundfileSounds(playingMoodColumn(PlaySoundfiles) == 1 && !Soundfiles::startingUp); });
}

void PlaySoundfileSounds(bool play)
{
    ErrorReporter::Guarded([play] {
        if (play && engine().play.PlayIt) {
            SetSoundfilePan();
            SetSoundfilesPlaying();
            SetSoundfileVolumes(
                SoundSwitches::RandomStartVolume ? SoundfileStart::RandomPlace : SoundfileStart::Full,
                engine().play.fadeUpMood ? 0 : engine().play.MasterVolSet);
            return;
        }
        for (int k = 0; k < openedCount(); ++k) {
            if (!opened(k))
                continue;
            sound(k).SetVolume(0);
            StopSoundfilePlaying(k);
        }
    });
}

void SetSoundfilesPlaying()
{
    ErrorReporter::Guarded([] {
        for (int k = 0; k < openedCount(); ++k)
            StartSoundfilePlaying(k);
    });
}

void StartSoundfilePlaying(int k)
{
    ErrorReporter::Guarded([k] {
        if (!opened(k))
            return;
        engine().soundfiles.SoundfilePauseTimeLeft.at(at(k)) = drawSeconds(k, MinPause, MaxPause);
        engine().soundfiles.SoundfilePlayTimeLeft.at(at(k)) = drawSeconds(k, MinPlay, MaxPlay);
        if (!sound(k).IsPlaying())
            sound(k).PlayLooping();
        engine().soundfiles.SoundfilePlaying.at(at(k)) = true;
    });
}

void StopSoundfilePlaying(int k)
{
    ErrorReporter::Guarded([k] {
        if (!opened(k))
            return;
        sound(k).Stop();
        engine().soundfiles.SoundfilePlaying.at(at(k)) = false;
    });
}

namespace {

// Soundfile k's goal at overall volume `volume`; 0 when its setting is muted.
int soundfileGoal(int k, int volume)
{
    // The product is whole before it is scaled, as the volumes are.
    const double factor
        = static_cast<double>(volume * engine().play.SoundfileVol) / (engine().play.SFvolNormalize * 100);
    const int s = setting(k, Volume);
    return s >= kMutedVolume ? 0 : truncated(GlobalMethods::Limit(factor * s, 0, 100));
}

} // namespace

void SetSoundfileVolume(int k, int volume)
{
    ErrorReporter::Guarded([k, volume] {
        if (!opened(k))
            return;
        const int goal = soundfileGoal(k, volume);
        int level = goal;
        if (setting(k, Volume) >= kMutedVolume) {
            level = 0;
        } else if (intermittent(k)) {
            // A fade under way goes on from a place shifted by the change of goal.
            level = truncated(GlobalMethods::Limit(
                goal - engine().soundfiles.SoundfileGoalVol.at(at(k)) + sound(k).Volume(), 0, 100));
        } else {
            engine().soundfiles.SoundfileFadeDeltaTime.at(at(k)) = 0;
        }
        sound(k).SetVolume(level);
        engine().soundfiles.SoundfileGoalVol.at(at(k)) = goal;
    });
}

void SetSoundfileVolumes(SoundfileStart start, int volume)
{
    ErrorReporter::Guarded([start, volume] {
        for (int k = 0; k < openedCount(); ++k) {
            if (!opened(k))
                continue;
            const int goal = soundfileGoal(k, volume);
            if (setting(k, Volume) >= kMutedVolume) {
                sound(k).SetVolume(0);
            } else if (!intermittent(k)) {
                sound(k).SetVolume(goal);
                engine().soundfiles.SoundfileFadeDeltaTime.at(at(k)) = 0;
            } else if (start == SoundfileStart::RandomPlace) {
                // Half fade in from silence, half start somewhere in a fade-out.
                const double period = fadeTickSeconds();
                const double delta = period * (1 - 2 * Random::shared().InRange(0, 1));
                engine().soundfiles.SoundfileFadeDeltaTime.at(at(k)) = delta;
                engine().soundfiles.SoundfileFadeTime.at(at(k))
                    = delta < 0 ? setting(k, FadeSeconds) * Random::shared().Number() : 0;
            } else if (start == SoundfileStart::Full) {
                sound(k).SetVolume(goal);
                engine().soundfiles.SoundfilePlaying.at(at(k)) = true;
                engine().soundfiles.SoundfileFadeDeltaTime.at(at(k)) = 0;
                engine().soundfiles.SoundfilePauseTimeLeft.at(at(k)) = 0;
            }
            engine().soundfiles.SoundfileGoalVol.at(at(k)) = goal;
        }
    });
}

void SetSoundfileVolumeNormal(int k)
{
    ErrorReporter::Guarded([k] {
        if (!opened(k))
            return;
        const int mode = setting(k, Mode);
        engine().soundfiles.SoundfileData(k, Mode) = 0;
        SetSoundfileVolume(k, engine().play.MasterVolSet);
        engine().soundfiles.SoundfileData(k, Mode) = mode;
    });
}

void SetSoundfilePan()
{
    ErrorReporter::Guarded([] {
        SetSoundfilePanDelta();
        for (int k = 0; k < openedCount(); ++k)
            SetSoundfilePanPhase(k);
    });
}

void SetSoundfilePanDelta()
{
    ErrorReporter::Guarded([] {
        engine().sweeps.MoveSoundfileSounds = playingMoodColumn(SoundfileMotionEnable) == 1
            && playingMoodColumn(PlaySoundfiles) == 1 && openedCount() > 0;
    });
}

void SetSoundfilePanPhase(int k)
{
    ErrorReporter::Guarded([k] {
        if (!opened(k))
            return;
        const int pan = truncated(GlobalMethods::Limit(setting(k, PanSetting), -100, 100));
        sound(k).SetPan(pan);
        engine().sweeps.SoundfilePanPhase.at(at(k)) = std::asin(pan / 100.0);
    });
}

void DoSoundfileFade()
{
    ErrorReporter::Guarded([] {
        if (!(playingMoodColumn(PlaySoundfiles) > 0))
            return;
        const double period = fadeTickSeconds();
        for (int k = 0; k < openedCount(); ++k) {
            if (!opened(k) || !intermittent(k))
                continue;
            const size_t i = at(k);
            // Play periods and pauses count only outside fades.
            if (engine().soundfiles.SoundfilePlaying.at(i)
                && engine().soundfiles.SoundfileFadeDeltaTime.at(i) == 0) {
                engine().soundfiles.SoundfilePlayTimeLeft.at(i) -= period;
                if (engine().soundfiles.SoundfilePlayTimeLeft.at(i) < 0) {
                    engine().soundfiles.SoundfileFadeTime.at(i) = setting(k, FadeSeconds);
                    engine().soundfiles.SoundfileFadeDeltaTime.at(i) = -period;
                    engine().soundfiles.SoundfilePlayTimeLeft.at(i) = drawSeconds(k, MinPlay, MaxPlay);
                }
            }
            if (!engine().soundfiles.SoundfilePlaying.at(i)
                && engine().soundfiles.SoundfileFadeDeltaTime.at(i) == 0) {
                engine().soundfiles.SoundfilePauseTimeLeft.at(i) -= period;
                if (engine().soundfiles.SoundfilePauseTimeLeft.at(i) < 0) {
                    engine().soundfiles.SoundfileFadeTime.at(i) = 0;
                    engine().soundfiles.SoundfileFadeDeltaTime.at(i) = period;
                    engine().soundfiles.SoundfilePauseTimeLeft.at(i) = drawSeconds(k, MinPause, MaxPause);
                    engine().soundfiles.SoundfilePlaying.at(i) = true;
                }
            }

            const double delta = engine().soundfiles.SoundfileFadeDeltaTime.at(i);
            const int goal = engine().soundfiles.SoundfileGoalVol.at(i);
            if (delta == 0) {
                if (engine().soundfiles.SoundfilePlaying.at(i))
                    sound(k).SetVolume(goal);
                continue;
            }
            engine().soundfiles.SoundfileFadeTime.at(i)
                = std::max(0.0, engine().soundfiles.SoundfileFadeTime.at(i) + delta);
            // A fade time of 0 switches in a single tick.
            const double fadeSeconds = std::max(0.1, static_cast<double>(setting(k, FadeSeconds)));
            const auto levelAt = [&](double at) {
                return truncated(GlobalMethods::Limit(goal * at / fadeSeconds, 0, std::max(goal, 0)));
            };
            const int level = levelAt(engine().soundfiles.SoundfileFadeTime.at(i));
            if (delta > 0 && level == goal) {
                engine().soundfiles.SoundfileFadeDeltaTime.at(i) = 0;
            } else if (delta < 0 && level == 0) {
                // The pause begins: the sound loops on, silent.
                engine().soundfiles.SoundfileFadeDeltaTime.at(i) = 0;
                engine().soundfiles.SoundfilePlaying.at(i) = false;
            }
            if (engine().soundfiles.SoundfileFadeDeltaTime.at(i) == 0) {
                sound(k).SetVolume(level);
            } else {
                // The fade goes on: the sound glides over the tick to the
                // level the next tick will set, instead of stepping to it.
                // Along the fade's curve in decibels, not the volume units.
                const double next = std::max(0.0, engine().soundfiles.SoundfileFadeTime.at(i) + delta);
                sound(k).GlideVolume(level, goal * FadeGain(std::min(next / fadeSeconds, 1.0)), period);
            }
        }
    });
}

QString BuiltinSoundfilesFolder()
{
    const QString exeDir = QCoreApplication::applicationDirPath();
    for (const char* up : { "/..", "/../.." }) {
        const QString folder = QDir::cleanPath(
            exeDir + QLatin1String(up) + QStringLiteral("/share/glimwaver/GlimWaver Soundfiles"));
        if (QFileInfo(folder).isDir())
            return folder;
    }
    return {};
}

} // namespace MoodSound
