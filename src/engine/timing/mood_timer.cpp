#include "engine/timing/mood_timer.h"

#include "engine/engine_host.h"
#include "engine/instruments/instrument_voices.h"
#include "engine/instruments/qt_note_player.h"
#include "engine/mood_sound.h"
#include "engine/sound_effects.h"
#include "engine/soundfiles/soundfiles.h"
#include "engine/timing/carbon_timer.h"
#include "model/mood.h"
#include "model/mood_column.h"
#include "model/mood_lists.h"
#include "services/clock.h"
#include "services/error_reporter.h"
#include "services/global_methods.h"
#include "services/globals.h"
#include "services/quitting.h"
#include "services/random.h"

#include <algorithm>
#include <cmath>

using CarbonTimer::timerSet;
using GlobalMethods::truncated;

namespace MoodSound {
namespace {

double playTime(int m)
{
    return Mood::Set(m, PlayTime);
}

int themeCount()
{
    return Mood::ThemeRef(Mood::ThemeNum, 0);
}

int moodInRow(int row)
{
    return Mood::ThemeRef(Mood::ThemeNum, row + 1);
}

// Where a fade-up stands t seconds into it, in volume units. A fade time of 0
// (the preferences switch a fade on only above 0) would divide by zero: the
// fade is then at its end at once.
double fadeUpPlace(const PlayState& play, double t)
{
    return play.fadeUpMoodVolTime > 0
        ? play.fadeMoodVol + (play.MasterVolSet - play.fadeMoodVol) * t / play.fadeUpMoodVolTime
        : static_cast<double>(play.MasterVolSet);
}

// Where a fade-down stands t seconds before its end, in volume units.
double fadeDownPlace(const PlayState& play, double t)
{
    return play.fadeDnMoodVolTime > 0 ? play.fadeMoodVol * t / play.fadeDnMoodVolTime : 0.0;
}

} // namespace
} // namespace MoodSound

using namespace MoodSound;

void MoodEngine::DoOneSecUpdate()
{
    ErrorReporter::Guarded([this] {
        if (play.PlayIt && !play.fadeDnMood && !play.fadeUpMood) {
            if (moodTimer.MoodTimerOn) {
                ++moodTimer.MoodTimeCount;
                if (playTime(Mood::Num) < moodTimer.MoodTimeCount) {
                    moodTimer.byTimer = true;
                    NextMood();
                } else {
                    host().moodTimeCounted();
                }
            }
            if (moodTimer.scheduleCounting) {
                ++moodTimer.MoodTimeCount;
                if (moodTimer.scheduleMinPlayTime < moodTimer.MoodTimeCount) {
                    moodTimer.byTimer = true;
                    fadeChangeMood(kSavedMood, false);
                } else {
                    host().moodTimeCounted();
                }
            }
        }
    });
}

void MoodEngine::fadeChangeMood(int n, bool schedule)
{
    ErrorReporter::Guarded([&] {
        moodTimer.scheduleCounting = false;
        moodTimer.TODeventOn = schedule;
        play.fadeUpMood = false;
        play.fadeDnMood = false;
        play.fadeMoodVol = notePlayer().GetMasterVolume();

        if (!schedule) {
            if (n < 0)
                n = moodTimer.MoodTimerSaved ? moodTimer.savedMoodNum : Mood::Num;
            // A saved mood may have been deleted while the schedule row played.
            if (n >= Mood::NumMoods)
                n = Mood::Num;
            moodTimer.savedMoodNum = n;
        } else {
            // A schedule row may name a mood deleted since it was set.
            if (n < 0 || n >= Mood::NumMoods)
                n = Mood::Num;
            moodTimer.byTimer = true;
            if (moodTimer.MoodTimerOn) {
                moodTimer.MoodTimerOn = false;
                if (!moodTimer.MoodTimerSaved) {
                    moodTimer.savedMoodNum = Mood::Num;
                    moodTimer.savedMoodTimeCount = moodTimer.MoodTimeCount;
                    moodTimer.MoodTimerSaved = true;
                }
            }
        }
        play.theNextMood = n;

        // The effects tick fades down and then changes the mood. It runs only
        // while sound plays, and starting sound drops a pending fade-down:
        // while paused a schedule row would be lost and the mood timer left
        // suspended, so a change then happens at once.
        if (play.fadeDnMoodOK && moodTimer.byTimer && play.PlayIt) {
            play.fadeTime = play.fadeDnMoodVolTime;
            play.fadeDnMood = true;
        } else {
            if (!schedule)
                restoreMoodTimer();
            else if (moodTimer.MoodTimerSaved)
                moodTimer.scheduleCounting = true;
            ChangeMood(n);
        }
    });
    moodTimer.byTimer = false;
}

void MoodEngine::fadeChangeMoodRow(int row)
{
    if (row >= 0 && row < Mood::ThemeRef.cols() - 1)
        fadeChangeMood(moodInRow(row), false);
}

void MoodEngine::restoreMoodTimer()
{
    if (!moodTimer.MoodTimerSaved)
        return;
    moodTimer.MoodTimerSaved = false;
    moodTimer.MoodTimeCount = moodTimer.savedMoodTimeCount;
    moodTimer.MoodTimerOn = true;
    moodTimer.scheduleCounting = false;
    moodTimer.TODeventOn = false;
    if (!Quitting::ShutDown)
        SetMoodTimer();
}

void MoodEngine::CancelMoodTimer()
{
    moodTimer.MoodTimerOn = false;
    moodTimer.MoodTimeCount = 0;
    moodTimer.byTimer = false;
    UpdateMoodTimer();
}

void MoodEngine::SetMoodTimer()
{
    ErrorReporter::Guarded([this] {
        UpdateMoodTimer();
        if (moodTimer.MoodTimerOn) {
            if (moodTimer.MoodChangeMode == 2 && Mood::NumUserMoods > 0
                && !Mood::InMoodTimerList(Mood::Num))
                selectMood(1, 2);
        } else {
            moodTimer.MoodTimerSaved = false;
        }
        host().nextMoodChanged();
    });
}

void MoodEngine::SetMoodTimer(bool on)
{
    moodTimer.MoodTimerOn = on;
    SetMoodTimer();
}

void MoodEngine::selectMood(int step, int mode)
{
    ErrorReporter::Guarded([=, this] {
        const int n = getNextMoodNum(step, mode);
        if (n < 0)
            CancelMoodTimer();
        else
            fadeChangeMood(n, false);
    });
}

int MoodEngine::getNextMoodNum(int step, int mode)
{
    int result = -1;
    ErrorReporter::Guarded([&] {
        if (mode < 0)
            mode = moodTimer.MoodChangeMode;
        switch (mode) {
        case 0:
            result = SelectRandomMood();
            break;
        case 1:
            result = SelectSequentialMood(step);
            break;
        case 2:
            result = SelectListMood(step);
            break;
        default:
            result = -1;
        }
    });
    return result;
}

int MoodSound::SelectRandomMood()
{
    const int count = themeCount();
    if (count < 1)
        return -1;
    return moodInRow(Random::shared().InRange(0, count - 1));
}

int MoodSound::SelectSequentialMood(int step)
{
    const int last = themeCount() - 1;
    if (last < 0)
        return -1;
    int r = Mood::currentMoodRow + step;
    if (r > last)
        r = 0;
    else if (r < 0)
        r = last;
    return moodInRow(r);
}

int MoodSound::SelectListMood(int step)
{
    const int last = themeCount() - 1;
    int c = Mood::MoodToRow(Mood::Num, Mood::ThemeNum);
    if (c < 0 && last >= 0)
        c = last;
    if (c < 0)
        return -1;
    // Every row is tested once, the start row last. With a step of more than
    // one row the walk might never come back to the start row, so it is
    // bounded by the row count as well.
    int f = c;
    for (int tested = 0; tested <= last; ++tested) {
        f += step;
        if (f > last)
            f = 0;
        else if (f < 0)
            f = last;
        const int m = moodInRow(f);
        if (Mood::InMoodTimerList(m))
            return m;
        if (f == c)
            break;
    }
    return SelectSequentialMood(step);
}

void MoodEngine::NextMood()
{
    selectMood(1, kTimerOrder);
}

void MoodEngine::PreviousMood()
{
    selectMood(-1, kTimerOrder);
}

void MoodEngine::ShuffleMood()
{
    ErrorReporter::Guarded([this] {
        moodTimer.MoodTimerOn = !moodTimer.ShuffleChecked;
        moodTimer.MoodChangeMode = moodTimer.MoodTimerOn ? 0 : 1;
        SetMoodTimer();
    });
}

void MoodEngine::UpdateMoodTimer()
{
    ErrorReporter::Guarded([this] {
        EngineHost& h = host();
        if (moodTimer.MoodTimerOn && Mood::ShownThemeCount() < 1)
            moodTimer.MoodTimerOn = false;
        moodTimer.ShuffleChecked = moodTimer.MoodChangeMode == 0;
        moodTimer.MoodTimerTotal = truncated(playTime(Mood::Num));
        h.moodTimerChanged();
    });
}

QString MoodEngine::getNextMoodUp()
{
    return ErrorReporter::Guarded([this]() -> QString {
        const int next = getNextMoodNum(1, kTimerOrder);
        const QDateTime now = Clock::now();
        const QDateTime timerTime = now.addMSecs(static_cast<qint64>(
            std::llround((playTime(Mood::Num) - moodTimer.MoodTimeCount) * 1000.0)));

        const std::optional<ScheduledStart> scheduled
            = m_schedule != nullptr ? m_schedule->nextScheduledStart() : std::nullopt;
        QString name;
        QDateTime when;
        if (scheduled && (!moodTimer.MoodTimerOn || scheduled->at < timerTime)) {
            name = Mood::Name.value(scheduled->mood);
            when = scheduled->at;
        } else if (!moodTimer.MoodTimerOn || next < 0) {
            return QStringLiteral("(Mood Timers Off)");
        } else {
            name = moodTimer.MoodChangeMode == 0 ? QStringLiteral("a Shuffled Mood...")
                                                          : Mood::Name.value(next);
            when = timerTime;
        }
        return QStringLiteral("At ") + GlobalMethods::shortTime12US(when) + QStringLiteral(": ") + name;
    });
}

void MoodEngine::DoMoodFade()
{
    const double period = timerSet(CarbonTimer::theSoundEffectsTimer).Period;
    // The volume units move as they always have (what the overall volume
    // reads); what is heard glides over each tick to the next tick's place
    // on the fade's curve, the instruments and soundfiles staying at the
    // overall volume under it.
    const auto gainOf = [this](double place) {
        return play.MasterVolSet > 0 ? FadeGain(place / play.MasterVolSet) : 0.0;
    };
    if (play.fadeUpMood) {
        play.fadeTime += period;
        const auto placeAt = [this](double t) { return fadeUpPlace(play, t); };
        const int level = truncated(placeAt(play.fadeTime));
        playback.SetSoundfileVolumes(SoundfileStart::GoalOnly, play.MasterVolSet);
        notePlayer().FadeMasterVolume(
            level, play.MasterVolSet, gainOf(placeAt(play.fadeTime + period)), period);
        if (level >= play.MasterVolSet)
            SetMasterVol();
    } else if (play.fadeDnMood) {
        play.fadeTime = std::max(0.0, play.fadeTime - period);
        const auto placeAt = [this](double t) { return fadeDownPlace(play, t); };
        const int level = truncated(placeAt(play.fadeTime));
        notePlayer().FadeMasterVolume(level, play.MasterVolSet,
            gainOf(placeAt(std::max(0.0, play.fadeTime - period))), period);
        playback.SetSoundfileVolumes(SoundfileStart::GoalOnly, play.MasterVolSet);
        if (level <= 0) {
            ChangeMood(play.theNextMood);
            if (!moodTimer.TODeventOn)
                restoreMoodTimer();
            else if (moodTimer.MoodTimerSaved)
                moodTimer.scheduleCounting = true;
        }
    }
}

std::optional<int> MoodEngine::StopMoodFade()
{
    if (!play.fadeUpMood && !play.fadeDnMood)
        return std::nullopt;
    // Each tick glides what is heard from its place to the next tick's: the
    // lower of the two is at most what sounds now.
    const double period = timerSet(CarbonTimer::theSoundEffectsTimer).Period;
    const double place = play.fadeUpMood ? fadeUpPlace(play, play.fadeTime)
                                         : fadeDownPlace(play, std::max(0.0, play.fadeTime - period));
    const double gain = play.MasterVolSet > 0 ? FadeGain(place / play.MasterVolSet) : 0.0;
    const bool changeGivenUp = play.fadeDnMood;
    play.fadeUpMood = false;
    play.fadeDnMood = false;
    if (changeGivenUp) {
        // The mood timer's count stays past the play time, so its change
        // comes again at the next count; a schedule row's mood never started,
        // so the mood timer it suspended is given back as it was.
        moodTimer.TODeventOn = false;
        restoreMoodTimer();
    }
    return truncated(GlobalMethods::Limit(play.MasterVolSet * gain, 0, 100));
}
