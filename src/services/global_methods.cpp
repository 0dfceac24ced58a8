/*
 * Shared conversions for numbers, byte order, clock times, number texts and string lists, written
 * as free functions that keep no state of their own. Number texts meet in Format, which measures
 * the mask on each side of its point, rounds, trims and pads; the duration and clock texts reach
 * it through twoDigits. Clock functions check that a time is valid before reading its parts. The
 * ones that return a finished text run that check inside ErrorReporter::Guarded, while
 * formattedTime and longDay let the exception out to the caller.
 */
#include "services/global_methods.h"

#include "services/error_reporter.h"
#include "services/exceptions.h"
#include "services/globals.h"
#include "services/random.h"

#include <QDate>
#include <QLocale>

#include <algorithm>
#include <cmath>
#include <limits>

namespace GlobalMethods
{

double Limit(double value, double low, double high)
{
    // The argument order matters for NaN: std::min gives back its first argument when the
    // comparison fails, so NaN comes out as high when the bounds are not crossed.
    return std::max(low, std::min(high, value));
}

double rGaussian(double mean, double sigma)
{
    const double g = Random::shared().Gaussian();
    const double p = sigma * g;
    return mean + p;
}

int Max(const std::vector<int>& values)
{
    if (values.empty())
        throw OutOfBoundsException();
    // Starting from an element rather than from 0 keeps lists of negative numbers right: {-5, -2}
    // gives -2.
    int best = values.front();
    for (const int v : values)
        best = std::max(best, v);
    return best;
}

std::int32_t X2fix(double x)
{
    // NaN fails both range comparisons below and would reach lround, whose result is then
    // unspecified.
    if (std::isnan(x))
        return 0;
    const double scaled = std::round(x * 65536.0);
    // 32768.0 scales to 2147483648, one past the top, and becomes 2147483647. Infinities are
    // caught by these two tests as well.
    if (scaled >= static_cast<double>(std::numeric_limits<std::int32_t>::max()))
        return std::numeric_limits<std::int32_t>::max();
    if (scaled <= static_cast<double>(std::numeric_limits<std::int32_t>::min()))
        return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(std::lround(scaled));
}

std::int32_t LongEndian(std::int32_t n)
{
    // The shifts work on the unsigned value because a signed right shift copies the sign bit:
    // 0x80000000 >> 24 must give 0x80, not 0xFFFFFF80.
    const auto u = static_cast<std::uint32_t>(n);
    return static_cast<std::int32_t>(
        (u >> 24) | ((u >> 8) & 0x0000FF00u) | ((u << 8) & 0x00FF0000u) | (u << 24));
}

std::int16_t ShortEndian(std::int16_t n)
{
    const auto u = static_cast<std::uint16_t>(n);
    // The operands are promoted to int, so u << 8 keeps bits above the sixteenth. The inner cast
    // drops them: 0x1122 gives 0x112211, cut to 0x2211.
    return static_cast<std::int16_t>(static_cast<std::uint16_t>((u >> 8) | (u << 8)));
}

namespace
{

QString twoDigits(int n)
{
    return Format(n, QStringLiteral("0#"));
}

QTime checkedTime(QTime time)
{
    if (!time.isValid())
        throw NilObjectException();
    return time;
}

QTime checkedTime(const QDateTime& date)
{
    if (!date.isValid())
        throw NilObjectException();
    return date.time();
}

// The digits of a mask part: how many places it has and how many of them
// are forced. In the whole part every place right of the leftmost '0' is
// forced ("0#" forces two); in the fraction every place up to the
// rightmost '0' is ("#0.0#" forces one decimal of two).
struct MaskPart {
    int places = 0;
    int forced = 0;
};

MaskPart wholePart(QStringView mask)
{
    MaskPart part;
    bool zeroSeen = false;
    for (const QChar c : mask) {
        // Other characters take no place and are not reproduced: "#,##0" counts four places, one
        // of them forced.
        if (c != u'#' && c != u'0')
            continue;
        ++part.places;
        zeroSeen = zeroSeen || c == u'0';
        if (zeroSeen)
            ++part.forced;
    }
    return part;
}

MaskPart fractionPart(QStringView mask)
{
    MaskPart part;
    for (const QChar c : mask) {
        if (c != u'#' && c != u'0')
            continue;
        ++part.places;
        // Overwriting with the position lets the last '0' decide, so "#0" forces two decimals.
        if (c == u'0')
            part.forced = part.places;
    }
    return part;
}

} // namespace

QString HMS(int seconds)
{
    // The seconds can be taken from the full count because an hour is a whole number of minutes.
    return twoDigits(seconds / 3600) + u':' + twoDigits((seconds % 3600) / 60) + u':'
        + twoDigits(seconds % 60);
}

QString DHMS(int seconds)
{
    // 90061 leaves 3661 after one day. For a count of 0 or more the remainder stays below 86400,
    // so the hours passed on never exceed 23.
    return twoDigits(seconds / 86400) + u'/' + HMS(seconds % 86400);
}

QString MinSec(int seconds)
{
    return twoDigits(seconds / 60) + u':' + twoDigits(seconds % 60);
}

void formattedTime(
    QTime time, QString& hour, QString& minute, QString& second, QString& amPm, bool noLeadingZero)
{
    // This must come first: an invalid QTime reports its hour as -1, which would pass through the
    // branches below as an AM hour.
    checkedTime(time);
    int h = time.hour();
    amPm = QStringLiteral("AM");
    // 13 becomes 1 PM, 12 stays 12 PM and 0 becomes 12 AM.
    if (h > 11) {
        amPm = QStringLiteral("PM");
        if (h > 12)
            h -= 12;
    } else if (h == 0) {
        h = 12;
    }
    hour = Format(h, noLeadingZero ? QStringLiteral("##") : QStringLiteral("0#"));
    minute = twoDigits(time.minute());
    second = twoDigits(time.second());
}

void formattedTime(
    const QDateTime& date, QString& hour, QString& minute, QString& second, QString& amPm, bool noLeadingZero)
{
    formattedTime(checkedTime(date), hour, minute, second, amPm, noLeadingZero);
}

QString longTime12US(QTime time)
{
    return ErrorReporter::Guarded([&] {
        QString h, m, s, amPm;
        formattedTime(time, h, m, s, amPm, true);
        return h + u':' + m + u':' + s + u' ' + amPm;
    });
}

QString longTime12US(const QDateTime& date)
{
    // checkedTime is called inside the lambda so that its exception is raised within the guard.
    return ErrorReporter::Guarded([&] { return longTime12US(checkedTime(date)); });
}

QString shortTime12US(QTime time)
{
    return ErrorReporter::Guarded([&] {
        QString h, m, s, amPm;
        formattedTime(time, h, m, s, amPm, true);
        return h + u':' + m + u' ' + amPm;
    });
}

QString shortTime12US(const QDateTime& date)
{
    return ErrorReporter::Guarded([&] { return shortTime12US(checkedTime(date)); });
}

int clock24(int hour, bool pm)
{
    // 5 PM gives 17, 12 PM stays 12 and 12 AM gives 0. Hours above 12 pass through unchanged.
    if (pm)
        return hour < 12 ? hour + 12 : hour;
    return hour == 12 ? 0 : hour;
}

double longDay(const QDateTime& date)
{
    if (!date.isValid())
        throw NilObjectException();
    // Calendar days rather than seconds / 86400, so a daylight-saving change
    // between the two dates cannot shift a day boundary.
    static const QDate epoch(1904, 1, 1);
    return static_cast<double>(epoch.daysTo(date.toLocalTime().date()));
}

QString Str(double value)
{
    if (value == 0)
        return QStringLiteral("0"); // also for -0.0
    // The size test sends infinity, which equals its own floor, and very large whole values to the
    // general form below.
    if (std::floor(value) == value && std::abs(value) < 1e15)
        return QString::number(value, 'f', 0);
    return QString::number(value, 'g', QLocale::FloatingPointShortest);
}

// Works on the absolute value and adds the sign last, so padding zeros never land before a minus.
// -0.5 through "#.###" is written "0.500", trimmed to the fraction "5", loses its unforced whole
// zero and ends as "-.5".
QString Format(double value, const QString& mask)
{
    const qsizetype point = mask.indexOf(u'.');
    const MaskPart whole = wholePart(QStringView(mask).left(point < 0 ? mask.size() : point));
    const MaskPart fraction = point < 0 ? MaskPart {} : fractionPart(QStringView(mask).mid(point + 1));

    // 'f' rounds to the nearest at the last place the mask allows.
    QString digits = QString::number(std::abs(value), 'f', fraction.places);
    QString wholeDigits = digits;
    QString fractionDigits;
    if (const qsizetype p = digits.indexOf(u'.'); p >= 0) {
        wholeDigits = digits.left(p);
        fractionDigits = digits.mid(p + 1);
    }
    // Only zeros beyond the forced places go: 1.25 through "#.###" is cut from "1.250" to "1.25",
    // while "#0.000" keeps all three decimals.
    while (fractionDigits.size() > fraction.forced && fractionDigits.endsWith(u'0'))
        fractionDigits.chop(1);
    if (wholeDigits == u"0" && whole.forced == 0)
        wholeDigits.clear();
    if (wholeDigits.size() < whole.forced)
        wholeDigits = QString(whole.forced - wholeDigits.size(), u'0') + wholeDigits;

    QString text = wholeDigits;
    if (!fractionDigits.isEmpty())
        text += u'.' + fractionDigits;
    if (text.isEmpty())
        return QStringLiteral("0");
    // A small negative value can round to nothing but zeros: -0.0004 through "#0.000" must read
    // "0.000", without a minus.
    const bool roundedToZero
        = std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c == u'0' || c == u'.'; });
    if (value < 0 && !roundedToZero)
        text.prepend(u'-');
    return text;
}

QString format2(double value, const QString& mask)
{
    // Whole values bypass the mask altogether, even its forced decimals: 2.0 with "#0.00" gives
    // "2".
    if (std::floor(value) == value)
        return Str(value);
    return Format(value, mask);
}

QString EndOfLine()
{
    return QStringLiteral("\n");
}

QString Pad(const QString& text, int length)
{
    return ErrorReporter::Guarded([&] { return text.leftJustified(length, u' ', false); });
}

QString Lines(int count)
{
    if (count <= 0)
        return {};
    return EndOfLine().repeated(count);
}

QString Bool2Chr(bool value)
{
    return value ? QStringLiteral("1") : QStringLiteral("0");
}

bool InList(const QString& text, const QStringList& list)
{
    // An empty text would be "contained" in every entry: a file without an
    // extension would then pass any extension check.
    if (text.isEmpty())
        return false;
    // The test runs one way, looking for the text inside the entry: "JPEG" is not found in "JPG".
    const QString wanted = text.toUpper();
    return std::any_of(
        list.cbegin(), list.cend(), [&](const QString& entry) { return entry.toUpper().contains(wanted); });
}

QStringList copyStringLC(const QStringList& list)
{
    QStringList lowered;
    lowered.reserve(list.size());
    for (const QString& entry : list)
        lowered.append(entry.toLower());
    return lowered;
}

} // namespace GlobalMethods
