/*
 * Plays the current mood's soundfiles: opens the files its list names, sets their volumes and
 * pans, and takes the intermittent ones through playing, fading out, pausing and fading in.
 * GetSoundfiles scans the folder, then goes through SetupSoundFiles to SetupSoundfileSounds, which
 * fills SoundObject, and on to PlaySoundfileSounds, which starts or silences the sounds. After
 * that, DoSoundfileFade moves the intermittent ones on by one fade timer period per call.
 * SoundObject and the per-soundfile tables in m_engine.soundfiles share the soundfile number k as
 * index, so a sound has to enter or leave all of them together, with NumSoundfiles in step.
 */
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
#include "services/file_helpers.h"
#include "services/global_methods.h"
#include "services/globals.h"
#include "services/random.h"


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
    // Exactly 1 means intermittent; any other value is treated as continuous.
    Mode = 7,
};

// A stored volume of 101 or more is muted and keeps the volume + 101.
constexpr int kMutedVolume = 101;

// A negative k would turn into a huge index, so the range is tested first or the element is read
// through a checked .at().
size_t at(int k)
{
    return static_cast<size_t>(k);
}

double playingMoodColumn(int column)
{
    return Mood::Set(Mood::Num, column);
}

// Fades and countdowns step by the timer's own period, so they stay in real seconds if that period
// changes. Throws when the fade timer set has not been created.
double fadeTickSeconds()
{
    return timerSet(CarbonTimer::theFadeTimer).Period;
}

} // namespace
} // namespace MoodSound

using namespace MoodSound;

// Null means that there are no voices, that the path is missing or a folder, or that the voices
// returned no sound; callers then skip the file instead of failing.
std::unique_ptr<SoundfileSound> MoodEngine::OpenAsSound(const QFileInfo& file) const
{
    if (!m_voices || !file.exists() || file.isDir())
        return nullptr;
    return m_voices->open(file);
}

int SoundfilePlayback::setting(int k, int index) const
{
    return m_engine.soundfiles.SoundfileData(k, index);
}

bool SoundfilePlayback::intermittent(int k) const
{
    return setting(k, Mode) == 1;
}

// The opened soundfiles: NumSoundfiles, never more than there are sounds.
int SoundfilePlayback::openedCount() const
{
    return std::clamp(m_engine.soundfiles.NumSoundfiles, 0, static_cast<int>(SoundObject.size()));
}

// The range test must come first, since SoundObject[] itself checks nothing.
bool SoundfilePlayback::opened(int k) const
{
    return k >= 0 && k < openedCount() && SoundObject[at(k)] != nullptr;
}

// Throws rather than returning null, so callers test opened(k) first wherever a missing sound is
// to be passed over quietly.
SoundfileSound& SoundfilePlayback::sound(int k)
{
    if (!opened(k))
        throw OutOfBoundsException(QStringLiteral("soundfile %1 has no sound").arg(k));
    return *SoundObject[at(k)];
}

// The seconds a pause or play period lasts, between a minimum and a maximum
// setting. A mood file may hold a minimum above its maximum (the editor never
// writes one): the period is then drawn between the two all the same, rather
// than always taking the minimum.
double SoundfilePlayback::drawSeconds(int k, int minSetting, int maxSetting) const
{
    // With a minimum of 30 and a maximum of 10, the draw is made between 10 and 30.
    const int a = setting(k, minSetting);
    const int b = setting(k, maxSetting);
    return Random::shared().InRange(std::min(a, b), std::max(a, b));
}

// The scan has to come first: SetupSoundfileSounds looks the mood's file names up in the folder
// table that the scan fills.
void SoundfilePlayback::GetSoundfiles()
{
    ErrorReporter::Guarded([this] {
        m_engine.soundfileFolder.ScanSoundfilesFolder();
        SetupSoundFiles();
    });
}

// The whole entry is parsed before the first write, so a parse that throws leaves row k as it was.
void SoundfilePlayback::GetSoundfileData(const QString& entry, int k)
{
    ErrorReporter::Guarded([&] {
        const Mood::SoundfileEntry decoded = Mood::SoundfileEntry::parse(entry);
        for (int i = 0; i < kSoundfileSettings; ++i)
            m_engine.soundfiles.SoundfileData(k, i) = decoded.settings.at(at(i));
    });
}

// Clears only SoundObject, the count and the flags by entry. Goals, fade times and playing flags
// keep their old values, so whoever opens new sounds has to reset what they rely on.
void SoundfilePlayback::ReleaseSoundfileSounds()
{
    for (auto it = SoundObject.rbegin(); it != SoundObject.rend(); ++it)
        it->reset();
    SoundObject.clear();
    m_engine.soundfiles.NumSoundfiles = 0;
    m_engine.soundfiles.Available.assign(kMaxSoundfiles, false);
}

namespace {

// Element k leaves; the others above move down one and the last place takes
// a first-run value, so the table keeps its size.
template <class V>
void dropElement(V& v, int k)
{
    if (k >= 0 && k < static_cast<int>(v.size())) {
        v.erase(v.begin() + k);
        v.push_back({});
    }
}

} // namespace

// With three sounds, RemoveVoice(1) makes sound 2 the new sound 1 and leaves NumSoundfiles at 2.
// Available is indexed by list entry, not by k, so it is left alone here; SetEntryVoices brings it
// up to date.
void SoundfilePlayback::RemoveVoice(int k)
{
    if (k < 0 || k >= static_cast<int>(SoundObject.size()))
        return;
    // Must run while k still names this sound and NumSoundfiles still counts it, or opened(k)
    // would test the wrong one.
    StopSoundfilePlaying(k);
    SoundObject[at(k)].reset();
    SoundObject.erase(SoundObject.begin() + k);
    SoundfileTables& t = m_engine.soundfiles;
    // Copies upwards from k, so each row is read before it is overwritten.
    for (int r = k; r + 1 < t.SoundfileData.rows(); ++r)
        for (int i = 0; i < t.SoundfileData.cols(); ++i)
            t.SoundfileData(r, i) = t.SoundfileData(r + 1, i);
    dropElement(t.SoundfilePlaying, k);
    dropElement(t.SoundfilePauseTimeLeft, k);
    dropElement(t.SoundfilePlayTimeLeft, k);
    dropElement(t.SoundfileGoalVol, k);
    dropElement(t.SoundfileFadeTime, k);
    dropElement(t.SoundfileFadeDeltaTime, k);
    dropElement(m_engine.sweeps.SoundfilePanPhase, k);
    t.NumSoundfiles = std::max(0, t.NumSoundfiles - 1);
}

// Every test that can refuse comes before the first write, which is how a false return leaves the
// tables untouched. The new number k is the old count, and it must equal SoundObject's size or the
// settings would land in another sound's row.
bool SoundfilePlayback::AppendVoice(int row, const QString& entry)
{
    SoundfileTables& t = m_engine.soundfiles;
    const int k = t.NumSoundfiles;
    if (row < 0 || row >= static_cast<int>(t.Soundfile.size()) || k != static_cast<int>(SoundObject.size())
        || k >= kMaxSoundfiles)
        return false;
    QFileInfo file = t.Soundfile.at(at(row));
    // The row may be older than the file: it could have gone since the scan.
    file.refresh();
    if (!file.exists())
        return false;
    std::unique_ptr<SoundfileSound> opening = m_engine.OpenAsSound(file);
    if (!opening)
        return false;
    opening->SetVolume(0);
    SoundObject.push_back(std::move(opening));
    GetSoundfileData(entry, k);
    // The goal has to match the silent start: SetSoundfileVolume shifts an intermittent sound by
    // the change of goal, so a leftover goal would put it at the wrong level.
    t.SoundfileGoalVol.at(at(k)) = 0;
    t.SoundfileFadeTime.at(at(k)) = 0;
    ++t.NumSoundfiles;
    return true;
}

// A settings list shorter than a row changes only the leading settings; the rest of the row stays.
void SoundfilePlayback::RestartVoice(int k, const std::vector<int>& settings)
{
    SoundfileTables& t = m_engine.soundfiles;
    if (k < 0 || k >= t.NumSoundfiles || k >= t.SoundfileData.rows())
        return;
    for (int i = 0; i < kSoundfileSettings && i < static_cast<int>(settings.size()); ++i)
        t.SoundfileData(k, i) = settings[at(i)];
    if (playingMoodColumn(PlaySoundfiles) == 1 && m_engine.play.PlayIt) {
        SetSoundfilePanDelta();
        SetSoundfilePanPhase(k);
        // Uses the continuous path, so even an intermittent soundfile is heard at its goal at
        // once, with no fade under way.
        SetSoundfileVolumeNormal(k);
        StartSoundfilePlaying(k);
    } else {
        StopSoundfilePlaying(k);
    }
    host().SoundfilesChanged(Mood::Num);
}

// A new time setting is only stored: the countdown already running keeps its drawn length, and a
// fade reads its seconds afresh at each step.
void SoundfilePlayback::SetVoiceSetting(int k, int index, int value)
{
    SoundfileTables& t = m_engine.soundfiles;
    if (k < 0 || k >= t.NumSoundfiles || k >= t.SoundfileData.rows() || index < 0 || index >= kSoundfileSettings)
        return;
    t.SoundfileData(k, index) = value;
    if (index == Volume || index == Mode)
        SetSoundfileVolume(k, m_engine.play.MasterVolSet);
    else if (index == PanSetting)
        SetSoundfilePanPhase(k);
}

// With voices {0, -1, 1} and two sounds open, entries 0 and 2 become available and entry 1 and
// those from 3 on do not.
void SoundfilePlayback::SetEntryVoices(const std::vector<int>& voiceOfEntry)
{
    std::vector<bool>& available = m_engine.soundfiles.Available;
    for (int e = 0; e < static_cast<int>(available.size()); ++e) {
        const int k = e < static_cast<int>(voiceOfEntry.size()) ? voiceOfEntry[at(e)] : -1;
        available[at(e)] = k >= 0 && k < m_engine.soundfiles.NumSoundfiles;
    }
}

void SoundfilePlayback::SetupSoundfileSounds(int m)
{
    ErrorReporter::Guarded([this, m] {
        // A file the mood shares with the sounds closed here is not decoded again.
        const SoundfileVoices::KeepDecoded keep(m_engine.soundfileVoices());
        // Stopping has to come before ReleaseSoundfileSounds, which sets NumSoundfiles to 0: from
        // then on opened() is false for every k, and the playing flags would stay set.
        for (int k = static_cast<int>(SoundObject.size()) - 1; k >= 0; --k) {
            if (opened(k))
                StopSoundfilePlaying(k);
            SoundObject[at(k)].reset();
        }
        ReleaseSoundfileSounds();
        if (Mood::NumSoundfolderFiles == 0)
            return;

        // By now the old sounds are closed, so a mood number out of range leaves no sounds open.
        if (m < 0 || m >= Mood::SoundFileList.size())
            throw OutOfBoundsException(QStringLiteral("no soundfile list for mood %1").arg(m));
        const QStringList entries = Mood::SoundFileListEntries(Mood::SoundFileList.at(m));
        for (int e = 0; e < entries.size(); ++e) {
            const QString& entry = entries.at(e);
            // An entry starts with one character per setting; the file name is the rest.
            const QString name = entry.mid(kSoundfileSettings);
            std::unique_ptr<SoundfileSound> opening;
            // Several rows may carry the same name. When one row's file is gone or does not open,
            // the search goes on from the row after it.
            for (int j = m_engine.soundfileFolder.FindSoundfolderRow(name); j >= 0 && !opening;
                 j = m_engine.soundfileFolder.FindSoundfolderRow(name, j + 1)) {
                if (j >= static_cast<int>(m_engine.soundfiles.Soundfile.size()))
                    break;
                // The row may be older than the file: it could have gone since the scan.
                QFileInfo file = m_engine.soundfiles.Soundfile.at(at(j));
                file.refresh();
                if (file.exists())
                    opening = m_engine.OpenAsSound(file);
            }
            // A skipped entry uses up no soundfile number. If the second of three entries fails,
            // the third becomes soundfile 1, while its Available flag is still number 2.
            if (!opening)
                continue;
            SoundObject.push_back(std::move(opening));
            GetSoundfileData(entry, m_engine.soundfiles.NumSoundfiles);
            m_engine.soundfiles.Available.at(at(e)) = true;
            ++m_engine.soundfiles.NumSoundfiles;
        }
        // The tables may still hold values of the last mood's sounds. With volume and goal both 0,
        // a first change to goal 40 moves an intermittent sound by 40 - 0 + 0, so to exactly 40.
        for (int k = 0; k < m_engine.soundfiles.NumSoundfiles; ++k) {
            sound(k).SetVolume(0);
            m_engine.soundfiles.SoundfileGoalVol.at(at(k)) = 0;
            m_engine.soundfiles.SoundfileFadeTime.at(at(k)) = 0;
        }
    });
}

void SoundfilePlayback::SetupSoundFiles()
{
    ErrorReporter::Guarded([this] {
        SetupSoundfileSounds(Mood::Num);
        UpdateSoundfileSound();
        host().SoundfilesChanged(Mood::Num);
    });
}

// Also the way to stop: when the mood has its soundfiles off, or during start-up, false is passed
// on and every sound is silenced.
void SoundfilePlayback::UpdateSoundfileSound()
{
    ErrorReporter::Guarded(
        [this] { PlaySoundfileSounds(playingMoodColumn(PlaySoundfiles) == 1 && !Soundfiles::startingUp); });
}

void SoundfilePlayback::PlaySoundfileSounds(bool play)
{
    ErrorReporter::Guarded([this, play] {
        if (play && m_engine.play.PlayIt) {
            SetSoundfilePan();
            // Starting comes before the volumes: StartSoundfilePlaying draws a pause time, which
            // would overwrite the 0 that SoundfileStart::Full stores.
            SetSoundfilesPlaying();
            // Under a fade-up they wait at 0 for its first tick, unless it
            // began over silence: then it covers them from the start.
            const bool waitForFade = m_engine.play.fadeUpMood && !m_engine.play.fadeUpOverSilence;
            SetSoundfileVolumes(
                SoundSwitches::RandomStartVolume ? SoundfileStart::RandomPlace : SoundfileStart::Full,
                waitForFade ? 0 : m_engine.play.MasterVolSet);
            if (!waitForFade)
                StartSoundfileFades();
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

void SoundfilePlayback::SetSoundfilesPlaying()
{
    ErrorReporter::Guarded([this] {
        for (int k = 0; k < openedCount(); ++k)
            StartSoundfilePlaying(k);
    });
}

// Sets the playing flag and both countdowns but neither volume nor fade, which the callers set. A
// sound already looping is not started again, so it keeps its place.
void SoundfilePlayback::StartSoundfilePlaying(int k)
{
    ErrorReporter::Guarded([this, k] {
        if (!opened(k))
            return;
        m_engine.soundfiles.SoundfilePauseTimeLeft.at(at(k)) = drawSeconds(k, MinPause, MaxPause);
        m_engine.soundfiles.SoundfilePlayTimeLeft.at(at(k)) = drawSeconds(k, MinPlay, MaxPlay);
        if (!sound(k).IsPlaying())
            sound(k).PlayLooping();
        m_engine.soundfiles.SoundfilePlaying.at(at(k)) = true;
    });
}

void SoundfilePlayback::StopSoundfilePlaying(int k)
{
    ErrorReporter::Guarded([this, k] {
        if (!opened(k))
            return;
        sound(k).Stop();
        m_engine.soundfiles.SoundfilePlaying.at(at(k)) = false;
    });
}

// Soundfile k's goal at overall volume `volume`; 0 when its setting is muted.
int SoundfilePlayback::soundfileGoal(int k, int volume) const
{
    // The product is whole before it is scaled, as the volumes are.
    const double factor
        = static_cast<double>(volume * m_engine.play.SoundfileVol) / (m_engine.play.SFvolNormalize * 100);
    // With volume 50, SoundfileVol 50 and SFvolNormalize 50 the factor is 2500 / 5000 = 0.5, so a
    // setting of 60 gives a goal of 30.
    const int s = setting(k, Volume);
    return s >= kMutedVolume ? 0 : truncated(GlobalMethods::Limit(factor * s, 0, 100));
}

// For an intermittent sound at 25 whose goal falls from 60 to 40, the level becomes 40 - 60 + 25 =
// 5; a fall to 20 would give -15, held at 0. The old goal is needed for this, so the new one is
// stored last.
void SoundfilePlayback::SetSoundfileVolume(int k, int volume)
{
    ErrorReporter::Guarded([this, k, volume] {
        if (!opened(k))
            return;
        const int goal = soundfileGoal(k, volume);
        int level = goal;
        if (setting(k, Volume) >= kMutedVolume) {
            level = 0;
        } else if (intermittent(k)) {
            // A fade under way goes on from a place shifted by the change of goal.
            level = truncated(GlobalMethods::Limit(
                goal - m_engine.soundfiles.SoundfileGoalVol.at(at(k)) + sound(k).Volume(), 0, 100));
        } else {
            m_engine.soundfiles.SoundfileFadeDeltaTime.at(at(k)) = 0;
        }
        sound(k).SetVolume(level);
        m_engine.soundfiles.SoundfileGoalVol.at(at(k)) = goal;
    });
}

// With GoalOnly an intermittent sound matches neither start branch below: its level and fade stay,
// and only the goal stored at the end changes.
void SoundfilePlayback::SetSoundfileVolumes(SoundfileStart start, int volume)
{
    ErrorReporter::Guarded([this, start, volume] {
        for (int k = 0; k < openedCount(); ++k) {
            if (!opened(k))
                continue;
            const int goal = soundfileGoal(k, volume);
            if (setting(k, Volume) >= kMutedVolume) {
                sound(k).SetVolume(0);
            } else if (!intermittent(k)) {
                sound(k).SetVolume(goal);
                m_engine.soundfiles.SoundfileFadeDeltaTime.at(at(k)) = 0;
            } else if (start == SoundfileStart::RandomPlace) {
                // Half fade in from silence, half start somewhere in a fade-out.
                const double period = fadeTickSeconds();
                // With a 0.5 s period, a draw of 0 gives +0.5, a fade-in, and a draw of 1 gives
                // -0.5, a fade-out. The volume is not set here; applyFadeLevel derives it from the
                // fade time.
                const double delta = period * (1 - 2 * Random::shared().InRange(0, 1));
                m_engine.soundfiles.SoundfileFadeDeltaTime.at(at(k)) = delta;
                m_engine.soundfiles.SoundfileFadeTime.at(at(k))
                    = delta < 0 ? setting(k, FadeSeconds) * Random::shared().Number() : 0;
            } else if (start == SoundfileStart::Full) {
                sound(k).SetVolume(goal);
                m_engine.soundfiles.SoundfilePlaying.at(at(k)) = true;
                m_engine.soundfiles.SoundfileFadeDeltaTime.at(at(k)) = 0;
                // With 0 left, the first tick that counts this pause takes it below 0 and starts
                // the fade-in.
                m_engine.soundfiles.SoundfilePauseTimeLeft.at(at(k)) = 0;
            }
            m_engine.soundfiles.SoundfileGoalVol.at(at(k)) = goal;
        }
    });
}

// Switches the Mode setting to continuous for the length of one call, so that SetSoundfileVolume
// jumps to the goal and ends any fade, then puts the real mode back.
void SoundfilePlayback::SetSoundfileVolumeNormal(int k)
{
    ErrorReporter::Guarded([this, k] {
        if (!opened(k))
            return;
        const int mode = setting(k, Mode);
        m_engine.soundfiles.SoundfileData(k, Mode) = 0;
        SetSoundfileVolume(k, m_engine.play.MasterVolSet);
        m_engine.soundfiles.SoundfileData(k, Mode) = mode;
    });
}

void SoundfilePlayback::SetSoundfilePan()
{
    ErrorReporter::Guarded([this] {
        SetSoundfilePanDelta();
        for (int k = 0; k < openedCount(); ++k)
            SetSoundfilePanPhase(k);
    });
}

// Depends on the number of open sounds as well as on the mood's columns, so it has to be worked
// out again after either changes.
void SoundfilePlayback::SetSoundfilePanDelta()
{
    ErrorReporter::Guarded([this] {
        m_engine.sweeps.MoveSoundfileSounds = playingMoodColumn(SoundfileMotionEnable) == 1
            && playingMoodColumn(PlaySoundfiles) == 1 && openedCount() > 0;
    });
}

void SoundfilePlayback::SetSoundfilePanPhase(int k)
{
    ErrorReporter::Guarded([this, k] {
        if (!opened(k))
            return;
        // The limit keeps pan / 100 within -1..1, outside which asin has no result. A pan of 50
        // gives a phase of about 0.524, whose sine is 0.5 again, so a sweep starting there begins
        // at the set pan.
        const int pan = truncated(GlobalMethods::Limit(setting(k, PanSetting), -100, 100));
        sound(k).SetPan(pan);
        m_engine.sweeps.SoundfilePanPhase.at(at(k)) = std::asin(pan / 100.0);
    });
}

// The state of a sound lies in two values: the playing flag and the sign of
// SoundfileFadeDeltaTime, which is negative fading out, positive fading in and 0 otherwise. The
// flag stays true through both fades and is false only in the pause.
void SoundfilePlayback::DoSoundfileFade()
{
    ErrorReporter::Guarded([this] {
        if (!(playingMoodColumn(PlaySoundfiles) > 0))
            return;
        const double period = fadeTickSeconds();
        for (int k = 0; k < openedCount(); ++k) {
            if (!opened(k) || !intermittent(k))
                continue;
            const size_t i = at(k);
            // Play periods and pauses count only outside fades.
            if (m_engine.soundfiles.SoundfilePlaying.at(i)
                && m_engine.soundfiles.SoundfileFadeDeltaTime.at(i) == 0) {
                m_engine.soundfiles.SoundfilePlayTimeLeft.at(i) -= period;
                // The test is strictly below 0: with 1 s left and a 0.5 s period, the ticks leave
                // 0.5, 0 and -0.5, and the third starts the fade-out. The next play period is
                // drawn now, ready for when the sound is back.
                if (m_engine.soundfiles.SoundfilePlayTimeLeft.at(i) < 0) {
                    m_engine.soundfiles.SoundfileFadeTime.at(i) = setting(k, FadeSeconds);
                    m_engine.soundfiles.SoundfileFadeDeltaTime.at(i) = -period;
                    m_engine.soundfiles.SoundfilePlayTimeLeft.at(i) = drawSeconds(k, MinPlay, MaxPlay);
                }
            }
            // A fade-out started just above has made the delta nonzero, so one tick cannot start
            // both fades.
            if (!m_engine.soundfiles.SoundfilePlaying.at(i)
                && m_engine.soundfiles.SoundfileFadeDeltaTime.at(i) == 0) {
                m_engine.soundfiles.SoundfilePauseTimeLeft.at(i) -= period;
                if (m_engine.soundfiles.SoundfilePauseTimeLeft.at(i) < 0) {
                    m_engine.soundfiles.SoundfileFadeTime.at(i) = 0;
                    m_engine.soundfiles.SoundfileFadeDeltaTime.at(i) = period;
                    m_engine.soundfiles.SoundfilePauseTimeLeft.at(i) = drawSeconds(k, MinPause, MaxPause);
                    m_engine.soundfiles.SoundfilePlaying.at(i) = true;
                }
            }

            // Runs in the same tick that starts a fade, so the fade's first step is taken at once.
            applyFadeLevel(k, true);
        }
    });
}

void SoundfilePlayback::StartSoundfileFades()
{
    ErrorReporter::Guarded([this] {
        if (!(playingMoodColumn(PlaySoundfiles) > 0))
            return;
        for (int k = 0; k < openedCount(); ++k)
            if (opened(k) && intermittent(k))
                applyFadeLevel(k, false);
    });
}

// The level is the goal times the fade time over the fade's length. With goal 80 and a 4 s
// fade-out, the first tick moves the time from 4 to 3.5 and gives level 70, the next gives 60.
// Without advance, neither the time nor the state changes, only the sound's volume.
void SoundfilePlayback::applyFadeLevel(int k, bool advance)
{
    const size_t i = at(k);
    const double period = fadeTickSeconds();
    const double delta = m_engine.soundfiles.SoundfileFadeDeltaTime.at(i);
    const int goal = m_engine.soundfiles.SoundfileGoalVol.at(i);
    // No fade: a playing sound is held at its goal, which also picks up a goal changed since the
    // last tick. A paused one is left silent.
    if (delta == 0) {
        if (m_engine.soundfiles.SoundfilePlaying.at(i))
            sound(k).SetVolume(goal);
        return;
    }
    if (advance)
        m_engine.soundfiles.SoundfileFadeTime.at(i) = std::max(0.0, m_engine.soundfiles.SoundfileFadeTime.at(i) + delta);
    // A fade time of 0 switches in a single tick.
    const double fadeSeconds = std::max(0.1, static_cast<double>(setting(k, FadeSeconds)));
    const auto levelAt = [&](double at) {
        return truncated(GlobalMethods::Limit(goal * at / fadeSeconds, 0, std::max(goal, 0)));
    };
    // A fade-in may run past its length; the limit then holds the level at the goal, which the
    // test below needs to see the end. A goal of 0 ends a fade-in on its first tick.
    const int level = levelAt(m_engine.soundfiles.SoundfileFadeTime.at(i));
    if (advance && delta > 0 && level == goal) {
        m_engine.soundfiles.SoundfileFadeDeltaTime.at(i) = 0;
    } else if (advance && delta < 0 && level == 0) {
        // The pause begins: the sound loops on, silent.
        m_engine.soundfiles.SoundfileFadeDeltaTime.at(i) = 0;
        m_engine.soundfiles.SoundfilePlaying.at(i) = false;
    }
    // Read from the table again, not from delta, because the lines above may just have ended the
    // fade.
    if (m_engine.soundfiles.SoundfileFadeDeltaTime.at(i) == 0) {
        sound(k).SetVolume(level);
    } else {
        // The fade goes on: the sound glides over the tick to the level the
        // next tick will set, instead of stepping to it. Along the fade's
        // curve in decibels, not the volume units.
        const double next = std::max(0.0, m_engine.soundfiles.SoundfileFadeTime.at(i) + delta);
        sound(k).GlideVolume(level, goal * FadeGain(std::min(next / fadeSeconds, 1.0)), period);
    }
}

namespace MoodSound {

QString BuiltinSoundfilesFolder()
{
    return GlobalMethods::InstalledData(QStringLiteral("GlimWaver Soundfiles"));
}

} // namespace MoodSound
