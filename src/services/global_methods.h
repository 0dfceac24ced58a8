#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QTime>

#include <climits>
#include <cmath>
#include <cstdint>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

// The program's shared helpers (module GlobalMethods).
namespace GlobalMethods {

// Separates the entries of a soundfile list: the one character with code 14.
inline const QString FileSeparator = QString(QChar(14));
// Added to a soundfile setting to form its character code.
inline constexpr int FileSeparatorValue = 15;

// A real cut to a whole number, dropping the fraction, as the program's
// conversions do. A value read from a damaged file can hold anything: values
// beyond the Int32 range saturate instead of being undefined, and NaN reads as 0.
inline int truncated(double x)
{
    if (std::isnan(x))
        return 0;
    if (x >= static_cast<double>(INT_MAX))
        return INT_MAX;
    if (x <= static_cast<double>(INT_MIN))
        return INT_MIN;
    return static_cast<int>(x);
}

// The nearest whole number, halves away from zero, saturating like truncated().
inline int rounded(double x)
{
    return truncated(std::round(x));
}

// ---- Numbers and random values. Pure, except that rGaussian advances
// Random::shared(). None of them catches a failure.

// value clamped to low..high; the high bound is applied first and the low
// bound last, so crossed bounds give low. With whole-number arguments the
// result is exactly one of them.
double Limit(double value, double low, double high);
// mean + sigma * one standard normal draw of Random::shared(); unclamped, and
// always exactly one draw, also when sigma is 0.
double rGaussian(double mean, double sigma);
// The largest element. Raises OutOfBoundsException for an empty list.
int Max(const std::vector<int>& values);

// valueIfTrue when condition holds, else valueIfFalse, unchanged. Both are
// computed before the call.
template <class T> T IIF(bool condition, T valueIfTrue, T valueIfFalse)
{
    return condition ? std::move(valueIfTrue) : std::move(valueIfFalse);
}
// Values of two different types are not converted to a common one: the result
// holds whichever was chosen, as its own type.
template <class T, class U>
requires(!std::is_same_v<T, U>) std::variant<T, U> IIF(bool condition, T valueIfTrue, U valueIfFalse)
{
    if (condition)
        return std::variant<T, U>(std::in_place_index<0>, std::move(valueIfTrue));
    return std::variant<T, U>(std::in_place_index<1>, std::move(valueIfFalse));
}

// x as 16.16 fixed point (1.0 is 65536), rounded to the nearest step, halves
// away from zero. Values beyond the range saturate; NaN gives 0.
std::int32_t X2fix(double x);
// The bytes of n in reverse order (11 22 33 44 becomes 44 33 22 11); for
// filling big-endian records on a little-endian machine. Applied twice it
// gives back n.
std::int32_t LongEndian(std::int32_t n);
std::int16_t ShortEndian(std::int16_t n);

// ---- Times, dates and number texts.

// Durations in whole seconds; the parts are taken by integer division and
// remainder, each at least two digits.
// "hh:mm:ss", hours not limited to 24: 3725 gives 01:02:05.
QString HMS(int seconds);
// "dd/hh:mm:ss": 90061 gives 01/01:01:01.
QString DHMS(int seconds);
// "mm:ss", minutes not limited to 60: 7200 gives 120:00.
QString MinSec(int seconds);

// The 12-hour clock: "1:05:09 PM" and "1:05 PM"; midnight is 12 AM and noon
// 12 PM. A missing (invalid) time goes to the error handler and gives "".
QString longTime12US(const QDateTime& date);
QString longTime12US(QTime time);
QString shortTime12US(const QDateTime& date);
QString shortTime12US(QTime time);
// The separate parts of a 12-hour clock time: hour (without a leading zero
// when noLeadingZero, else two digits), minute and second with two digits,
// and "AM" or "PM". Raises NilObjectException for a missing (invalid) time.
void formattedTime(const QDateTime& date, QString& hour, QString& minute, QString& second, QString& amPm,
    bool noLeadingZero);
void formattedTime(
    QTime time, QString& hour, QString& minute, QString& second, QString& amPm, bool noLeadingZero);
// The 24-hour hour (0..23) of a 12-hour clock hour (1..12); the inverse of
// formattedTime's hour and AM/PM.
int clock24(int hour, bool pm);
// Whole local calendar days since the epoch (1 January 1904), so two moments
// of the same day give the same number and the next day one more. Raises
// NilObjectException for a missing (invalid) date.
double longDay(const QDateTime& date);

// A real written plainly: a whole value without a decimal point (2.0 gives 2),
// any other in its shortest exact form.
QString Str(double value);
// A real through a number mask of '0' (a digit always shown) and '#' (a digit
// shown only when there is one), with an optional '.': "0#" gives at least two
// whole digits (7 gives 07), "##" none beyond the number's own (7 gives 7),
// "#.###" at most three decimals, rounded, without trailing zeros (0.5 gives
// .5), "#0.000" exactly three decimals. A result with no digit at all is "0".
QString Format(double value, const QString& mask);
// Str of a whole value, else Format with the mask: (2.0) gives 2, (1.25)
// gives 1.25.
QString format2(double value, const QString& mask = QStringLiteral("#.###"));

// ---- Texts and lists.

// The end-of-line sequence of every text the program builds.
QString EndOfLine();
// text followed by blanks up to length characters; never shortened. A failure
// inside goes to the error handler and gives "".
QString Pad(const QString& text, int length);
// count end-of-line sequences; empty for 0 or less.
QString Lines(int count);
// The stored form of a Boolean: "1" or "0" (readers take only "1" as true).
QString Bool2Chr(bool value);
// True when some entry contains text, ignoring case: ("PG", ["JPG"]) is true.
// An empty text is contained in nothing.
bool InList(const QString& text, const QStringList& list);
// A new list with every entry lower-cased, in the same order.
QStringList copyStringLC(const QStringList& list);

} // namespace GlobalMethods
