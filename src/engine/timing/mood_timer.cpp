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

} // namespace

void DoOneSecUpdate()
{
    ErrorReporter::Guarded([] {
        if (engine().play.PlayIt && !engine().play.fadeDnMood && !engine().play.fadeUpMood) {
            if (engine().moodTimer.MoodTimerOn) {
                ++engine().moodTimer.MoodTimeCount;
                if (playTime(Mood::Num) < engine().moodTimer.MoodTimeCount) {
                    engine().moodTimer.byTimer = true;
                    NextMood();
                } else {
                    host().moodTimeCounted();
                }
            }
            if (host().ScheduleCounting()) {
                ++engine().moodTimer.MoodTimeCount;
                if (host().ScheduleMinPlayTime() < engine().moodTimer.MoodTimeCount) {
                    engine().moodTimer.byTimer = true;
                    fadeChangeMood(kSavedMood, false);
                } else {
                    host().moodTimeCounted();
                }
            }
        }
    });
}

void fadeChangeMood(int n, bool schedule)
{
    ErrorReporter::Guarded([&] {
        host().SetScheduleCounting(false);
        engine().moodTimer.TODeventOn = schedule;
        engine().play.fadeUpMood = false;
        engine().play.fadeDnMood = false;
        engine().play.fadeMoodVol = notePlayer().GetMasterVolume();

        if (!schedule) {
            if (n < 0)
                n = engine().moodTimer.MoodTimerSaved ? engine().moodTimer.savedMoodNum : Mood::Num;
            // A saved mood may have been deleted while the schedule row played.
            if (n >= Mood::NumMoods)
                n = Mood::Num;
            engine().moodTimer.savedMoodNum = n;
        } else {
            // A schedule row may name a mood deleted since it was set.
            if (n < 0 || n >= Mood::NumMoods)
                n = Mood::Num;
            engine().moodTimer.byTimer = true;
            if (engine().moodTimer.MoodTimerOn) {
                engine().moodTimer.MoodTimerOn = false;
                if (!engine().moodTimer.MoodTimerSaved) {
                    engine().moodTimer.savedMoodNum = Mood::Num;
                    engine().moodTimer.savedMoodTimeCount = engine().moodTimer.MoodTimeCount;
                    engine().moodTimer.MoodTimerSaved = true;
                }
            }
        }
        engine().play.theNextMood = n;

        // The effects tick fades down and then changes the mood. It runs only
        // while sound plays, and starting sound drops a pending fade-down:
        // while paused a schedule row would be lost and the mood timer left
        // suspended, so a change then happens at once.
        if (engine().play.fadeDnMoodOK && engine().moodTimer.byTimer && engine().play.PlayIt) {
            engine().play.fadeTime = engine().play.fadeDnMoodVolTime;
            engine().play.fadeDnMood = true;
        } else {
            if (!schedule)
                restoreMoodTimer();
            else if (engine().moodTimer.MoodTimerSaved)
                host().SetScheduleCounting(true);
            host().ChangeMood(n);
        }
    });
    engine().moodTimer.byTimer = false;
}

void fadeChangeMoodRow(int row)
{
    if (row >= 0 && row < Mood::ThemeRef.cols() - 1)
        fadeChangeMood(moodInRow(row), false);
}

void restoreMoodTimer()
{
    if (!engine().moodTimer.MoodTimerSaved)
        return;
    engine().moodTimer.MoodTimerSaved = false;
    engine().moodTimer.MoodTimeCount = engine().moodTimer.savedMoodTimeCount;
    engine().moodTimer.MoodTimerOn = true;
    host().SetScheduleCounting(false);
    engine().moodTimer.TODeventOn = false;
    if (!host().ShuttingDown())
        SetMoodTimer();
}

void CancelMoodTimer()
{
    engine().moodTimer.MoodTimerOn = false;
    engine().moodTimer.MoodTimeCount = 0;
    engine().moodTimer.byTimer = false;
    UpdateMoodTimer();
}

void SetMoodTimer()
{
    ErrorReporter::Guarded([] {
        UpdateMoodTimer();
        if (engine().moodTimer.MoodTimerOn) {
            if (engine().moodTimer.MoodChangeMode == 2 && Mood::NumUserMoods > 0
                && !Mood::InMoodTimerList(Mood::Num))
                selectMood(1, 2);
        } else {
            engine().moodTimer.MoodTimerSaved = false;
        }
        host().nextMoodChanged();
    });
}

void SetMoodTimer(bool on)
{
    engine().moodTimer.MoodTimerOn = on;
    SetMoodTimer();
}

void selectMood(int step, int mode)
{
    ErrorReporter::Guarded([=] {
        const int n = getNextMoodNum(step, mode);
        if (n < 0)
            CancelMoodTimer();
        else
            fadeChangeMood(n, false);
    });
}

int getNextMoodNum(int step, int mode)
{
    int result = -1;
    ErrorReporter::Guarded([&] {
        if (mode < 0)
            mode = engine().moodTimer.MoodChangeMode;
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

int SelectRandomMood()
{
    const int count = themeCount();
    if (count < 1)
        return -1;
    return moodInRow(Random::shared().InRange(0, count - 1));
}

int SelectSequentialMood(int step)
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

int SelectListMood(int step)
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

void NextMood()
{
    selectMood(1, kTimerOrder);
}

void PreviousMood()
{
    selectMood(-1, kTimerOrder);
}

void ShuffleMood()
{
    ErrorReporter::Guarded([] {
        engine().moodTimer.MoodTimerOn = !ShuffleChecked;
        engine().moodTimer.MoodChangeMode = engine().moodTimer.MoodTimerOn ? 0 : 1;
        SetMoodTimer();
    });
}

void UpdateMoodTimer()
{
    ErrorReporter::Guarded([] {
        EngineHost& h = host();
        if (engine().moodTimer.MoodTimerOn && Mood::ShownThemeCount() < 1)
            engine().moodTimer.MoodTimerOn = false;
        ShuffleChecked = engine().moodTimer.MoodChangeMode == 0;
        engine().moodTimer.MoodTimerTotal = truncated(playTime(Mood::Num));
        h.moodTimerChanged();
    });
}

QString getNextMoodUp()
{
    return ErrorReporter::Guarded([]() -> QString {
        const int next = getNextMoodNum(1, kTimerOrder);
        const QDateTime now = Clock::now();
        const QDateTime timerTime = now.addMSecs(static_cast<qint64>(
            std::llround((playTime(Mood::Num) - engine().moodTimer.MoodTimeCount) * 1000.0)));

        QDateTime scheduleTime;
        int scheduleMood = -1;
        const bool scheduled = host().NextScheduleStart(scheduleTime, scheduleMood);
        QString name;
        QDateTime when;
        if (scheduled && (!engine().moodTimer.MoodTimerOn || scheduleTime < timerTime)) {
            name = Mood::Name.value(scheduleMood);
            when = scheduleTime;
        } else if (!engine().moodTimer.MoodTimerOn || next < 0) {
            return QStringLiteral("(Mood Timers Off)");
        } else {
            name = engine().moodTimer.MoodChangeMode == 0 ? QStringLiteral("a Shuffled Mood...")
                                                          : Mood::Name.value(next);
            when = timerTime;
        }
        return QStringLiteral("At ") + GlobalMethods::shortTime12US(when) + QStringLiteral(": ") + name;
    });
}

void DoMoodFade()
{
    const double period = timerSet(CarbonTimer::theSoundEffectsTimer).Period;
    // The volume units move as they always have (what the overall volume
    // reads); what is heard glides over each tick to the next tick's place
    // on the fade's curve, the instruments and soundfiles staying at the
    // overall volume under it.
    const auto gainOf = [](double place) {
        return engine().play.MasterVolSet > 0 ? FadeGain(place / engine().play.MasterVolSet) : 0.0;
    };
    if (engine().play.fadeUpMood) {
        engine().play.fadeTime += period;
        // A fade time of 0 (the preferences switch a fade on only above 0)
        // would divide by zero: the fade then ends at once.
        const auto placeAt = [](double t) {
            return engine().play.fadeUpMoodVolTime > 0 ? engine().play.fadeMoodVol
                    + (engine().play.MasterVolSet - engine().play.fadeMoodVol) * t
                        / engine().play.fadeUpMoodVolTime
                                                       : static_cast<double>(engine().play.MasterVolSet);
        };
        const int level = truncated(placeAt(engine().play.fadeTime));
        SetSoundfileVolumes(SoundfileStart::GoalOnly, engine().play.MasterVolSet);
        notePlayer().FadeMasterVolume(
            level, engine().play.MasterVolSet, gainOf(placeAt(engine().play.fadeTime + period)), period);
        if (level >= engine().play.MasterVolSet)
            SetMasterVol();
    } else if (engine().play.fadeDnMood) {
        engine().play.fadeTime = std::max(0.0, engine().play.fadeTime - period);
        const auto placeAt = [](double t) {
            return engine().play.fadeDnMoodVolTime > 0
                ? engine().play.fadeMoodVol * t / engine().play.fadeDnMoodVolTime
                : 0.0;
        };
        const int level = truncated(placeAt(engine().play.fadeTime));
        notePlayer().FadeMasterVolume(level, engine().play.MasterVolSet,
            gainOf(placeAt(std::max(0.0, engine().play.fadeTime - period))), period);
        SetSoundfileVolumes(SoundfileStart::GoalOnly, engine().play.MasterVolSet);
        if (level <= 0) {
            host().ChangeMood(engine().play.theNextMood);
            if (!engine().moodTimer.TODeventOn)
                restoreMoodTimer();
            else if (engine().moodTimer.MoodTimerSaved)
                host().SetScheduleCounting(true);
        }
    }
}

} // namespace MoodSound
