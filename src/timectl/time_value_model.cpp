/*
 * Converts between the four field texts and a time value, and limits, steps and flips that value.
 * An edit goes through readLength(), readClock(), step() or choose(), which may leave it out of
 * range; apply() then limits it and brings secondsLeft and totalSeconds into agreement, and
 * displayTexts() turns it back into texts. amPm is shared state: displayTexts() sets it and
 * readClock() both reads and changes it.
 */
#include "timectl/time_value_model.h"

#include "services/clock.h"
#include "services/global_methods.h"
#include "state/text_file_values.h"

#include <algorithm>
#include <cmath>

using GlobalMethods::Limit;
using GlobalMethods::truncated;

double TimeValueModel::day(double t)
{
    // Floor, not truncation, keeps times before the zero day in order: -1 is second 86399 of day
    // -1.
    return std::floor(t / 86400.0);
}

int TimeValueModel::secondOfDay(double t)
{
    return truncated(t - day(t) * 86400.0);
}

int TimeValueModel::fieldNumber(const QString& text)
{
    int n = 0;
    for (const QChar c : text) {
        if (!c.isDigit())
            break;
        // The cap keeps a long run of digits from overflowing the int.
        n = std::min(n * 10 + c.digitValue(), 99999);
    }
    return n;
}

void TimeValueModel::readLength(const Texts& texts)
{
    secondsLeft = 0;
    for (int f = 0; f < 4; ++f)
        secondsLeft += static_cast<double>(fieldNumber(texts[f])) * timeIncrement[f];
}

void TimeValueModel::readClock(const Texts& texts, double now)
{
    int d = fieldNumber(texts[kDays]);
    int h = fieldNumber(texts[kHours]);
    const int m = fieldNumber(texts[kMinutes]);
    const int s = fieldNumber(texts[kSeconds]);
    // 13 with PM becomes 1 AM on the next day; 15 with AM becomes 3 PM on the same day.
    while (h > 12) {
        h -= 12;
        if (amPm == kPM) {
            amPm = kAM;
            ++d;
        } else {
            amPm = kPM;
        }
    }
    const int h24 = GlobalMethods::clock24(h, amPm == kPM);
    // H:M:S on the day d days after today; minutes or seconds above 59 carry.
    totalSeconds = (day(now) + d) * 86400.0 + h24 * 3600.0 + m * 60.0 + s;
    // A reading that has passed is the same 12-hour reading half a day on.
    if (totalSeconds < now)
        totalSeconds += 43200;
    userChanged = true;
}

bool TimeValueModel::apply(double now)
{
    if (IsClock)
        secondsLeft = Limit(totalSeconds - now, minSeconds, maxSeconds);
    else
        secondsLeft = Limit(secondsLeft, minSeconds, maxSeconds);
    // Rewritten for a clock too, so an event beyond the limit moves back: 3000000 seconds ahead
    // becomes now + 2678400 with the default maximum.
    totalSeconds = now + secondsLeft;
    return minSeconds < secondsLeft;
}

void TimeValueModel::step(int field, int digit, int step)
{
    field = std::clamp(field, 0, 3);
    if (digit == 0)
        step *= 10;
    const double change = static_cast<double>(step) * timeIncrement[field];
    if (IsClock)
        totalSeconds += change;
    else
        secondsLeft += change;
    userChanged = true;
}

void TimeValueModel::choose(int menuValue, int lastShown, double now)
{
    if (IsClock) {
        // At 8 PM, choosing AM for a 9 PM event gives 9 AM tomorrow; choosing PM then brings it
        // back to 9 PM today. An event exactly 12 hours ahead stays put.
        const double halfDayAhead = now + 43200;
        if ((menuValue == kAM && lastShown == kPM) || (menuValue == kPM && lastShown == kAM)) {
            if (totalSeconds < halfDayAhead)
                totalSeconds += 43200;
            else if (totalSeconds > halfDayAhead)
                totalSeconds -= 43200;
        }
    } else {
        secondsLeft = 0;
    }
    userChanged = true;
}

TimeValueModel::Texts TimeValueModel::displayTexts(double now)
{
    if (IsClock) {
        const int clock = secondOfDay(totalSeconds);
        const int h24 = clock / 3600;
        int h12 = h24 % 12;
        if (h12 == 0)
            h12 = 12;
        amPm = h24 >= 12 ? kPM : kAM;
        // Days are midnights crossed, not spans of 24 hours: at 11 PM, an event at 1 AM shows
        // "01".
        return { twoDigitText(truncated(day(totalSeconds) - day(now))), twoDigitText(h12),
            twoDigitText(clock % 3600 / 60), twoDigitText(clock % 60) };
    }
    const int s = truncated(secondsLeft);
    return { twoDigitText(s / 86400), twoDigitText(s % 86400 / 3600), twoDigitText(s % 3600 / 60),
        twoDigitText(s % 60) };
}

std::optional<double> TimeValueModel::takeUndoValue()
{
    if (!userChanged)
        return std::nullopt;
    // Cleared even when no value is returned, so an edit made under the wrong mode is not reported
    // later.
    userChanged = false;
    if (myTimeMode == 0 && IsClock)
        return totalSeconds;
    if (myTimeMode == 1 && !IsClock)
        return secondsLeft;
    return std::nullopt;
}

QString twoDigitText(int n)
{
    // A clock event is never before today once limited, but an owner may show
    // an unlimited value; the field holds two digits whatever it is given.
    return QStringLiteral("%1").arg(std::clamp(n, 0, 99), 2, 10, QLatin1Char('0'));
}

double wallClockNow()
{
    return TextFileValues::TotalSeconds(Clock::now());
}

QDateTime wallClockMoment(double seconds)
{
    return TextFileValues::FromTotalSeconds(seconds);
}
