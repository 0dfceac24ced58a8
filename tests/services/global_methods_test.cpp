/*
 * Exercises the free functions of GlobalMethods, mostly through tables of inputs and exact
 * expected results: time and number texts, list and string helpers, random draws, fixed-point and
 * byte-order conversion. The fixture resets the global state and the error reporter before each
 * test and diverts reported messages into a list, so a test can tell an error that was reported
 * from one that was thrown. The random tests share one generator and therefore seed it themselves
 * before drawing.
 */
#include "services/global_methods.h"

#include "services/error_reporter.h"
#include "services/exceptions.h"
#include "services/globals.h"
#include "services/random.h"

#include <gtest/gtest.h>

#include <variant>

namespace
{

using namespace GlobalMethods;

class GlobalMethodsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Globals::resetModuleState();
        ErrorReporter::resetForTests();
        // An attempt to quit becomes a test failure, and the test run goes on.
        ErrorReporter::setQuitHandler([](int) { ADD_FAILURE() << "the program would have quit"; });
        ErrorReporter::setPresenter([this](const QString&, const QString& message) { reported << message; });
    }
    // The presenter captures this fixture, so the reporter is reset before the fixture and its
    // list are destroyed.
    void TearDown() override { ErrorReporter::resetForTests(); }

    QStringList reported;
};

struct DurationCase {
    QString (*function)(int);
    int seconds;
    const char* expected;
};

TEST_F(GlobalMethodsTest, Durations)
{
    // Only DHMS carries hours over into days: 90061 seconds are 25:01:01 in HMS but 01/01:01:01 in
    // DHMS. The leading field grows past two digits instead of wrapping, as 360000 seconds (100
    // hours) and 7200 seconds (120 minutes) show.
    const DurationCase cases[] = {
        { HMS, 0, "00:00:00" },
        { HMS, 59, "00:00:59" },
        { HMS, 3725, "01:02:05" },
        { HMS, 25 * 3600 + 61, "25:01:01" },
        { HMS, 360000, "100:00:00" },
        { DHMS, 0, "00/00:00:00" },
        { DHMS, 86400, "01/00:00:00" },
        { DHMS, 90061, "01/01:01:01" },
        { DHMS, 14 * 86400, "14/00:00:00" },
        { MinSec, 0, "00:00" },
        { MinSec, 65, "01:05" },
        { MinSec, 7200, "120:00" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.function(c.seconds), QString::fromLatin1(c.expected)) << c.seconds;
}

TEST_F(GlobalMethodsTest, TwelveHourClock)
{
    struct Case {
        QTime time;
        const char* longForm;
        const char* shortForm;
    };
    // Hours 0 and 12 both read 12, told apart by AM and PM. The hour has no leading zero, and the
    // short form cuts the seconds off without rounding: 9:05:59 stays 9:05.
    const Case cases[] = {
        { QTime(13, 5, 9), "1:05:09 PM", "1:05 PM" },
        { QTime(0, 0, 0), "12:00:00 AM", "12:00 AM" },
        { QTime(0, 59, 0), "12:59:00 AM", "12:59 AM" },
        { QTime(12, 0, 0), "12:00:00 PM", "12:00 PM" },
        { QTime(9, 5, 59), "9:05:59 AM", "9:05 AM" },
        { QTime(23, 59, 59), "11:59:59 PM", "11:59 PM" },
    };
    for (const auto& c : cases) {
        EXPECT_EQ(longTime12US(c.time), QString::fromLatin1(c.longForm));
        EXPECT_EQ(shortTime12US(QDateTime(QDate(2024, 3, 1), c.time)), QString::fromLatin1(c.shortForm));
    }
    EXPECT_TRUE(reported.isEmpty());
}

TEST_F(GlobalMethodsTest, MissingTimeGoesToTheHandler)
{
    // longTime12US deals with the missing time itself: one report and an empty text. formattedTime
    // and longDay below let the exception reach their caller instead.
    EXPECT_EQ(longTime12US(QDateTime()), QString());
    ASSERT_EQ(reported.size(), 1);
    EXPECT_EQ(reported.first(), QStringLiteral("We encountered a Nil Object exception"));

    QString h, m, s, amPm;
    EXPECT_THROW(formattedTime(QTime(), h, m, s, amPm, false), NilObjectException);
    EXPECT_THROW(longDay(QDateTime()), NilObjectException);
}

TEST_F(GlobalMethodsTest, FormattedTimeParts)
{
    QString h, m, s, amPm;
    formattedTime(QTime(23, 4, 5), h, m, s, amPm, false);
    EXPECT_EQ(QStringList({ h, m, s, amPm }), QStringList({ "11", "04", "05", "PM" }));
    formattedTime(QTime(9, 0, 0), h, m, s, amPm, false);
    EXPECT_EQ(h, QStringLiteral("09"));
    // The last argument drops the hour's leading zero; minutes and seconds keep theirs.
    formattedTime(QTime(9, 0, 0), h, m, s, amPm, true);
    EXPECT_EQ(h, QStringLiteral("9"));
}

TEST_F(GlobalMethodsTest, Clock24InvertsFormattedTime)
{
    for (int hour = 0; hour < 24; ++hour) {
        QString h, m, s, amPm;
        formattedTime(QTime(hour, 30, 0), h, m, s, amPm, false);
        // A round trip over the whole day: 23:30 is split into 11 and PM, which clock24 must turn
        // back into 23.
        EXPECT_EQ(clock24(h.toInt(), amPm == u"PM"), hour) << h.toStdString() << ' ' << amPm.toStdString();
    }
}

TEST_F(GlobalMethodsTest, LongDayCountsCalendarDays)
{
    // Where the clocks go back this day lasts 25 hours, so dividing elapsed seconds by 86400 would
    // put 23:59:59 into the next day. The count must follow the date alone, with 1 January 1904 as
    // day 0.
    const QDate day(2023, 10, 29); // a daylight-saving change in much of Europe
    const double start = longDay(QDateTime(day, QTime(0, 0, 0)));
    EXPECT_EQ(longDay(QDateTime(day, QTime(23, 59, 59))), start);
    EXPECT_EQ(longDay(QDateTime(day.addDays(1), QTime(0, 0, 0))), start + 1);
    EXPECT_EQ(longDay(QDateTime(QDate(1904, 1, 2), QTime(12, 0))), 1);
}

TEST_F(GlobalMethodsTest, NumberTexts)
{
    struct Case {
        double value;
        const char* mask;
        const char* expected;
    };
    // A value that is whole, or rounds to whole under "#.###", loses its decimals and the point:
    // 3.0 gives "3" even with "#0.000", and 2.0004 gives "2". Otherwise the mask decides: 0.5 is
    // ".5" with "#.###" and "0.500" with "#0.000". A negative value that rounds to zero loses its
    // sign.
    const Case cases[] = {
        { 2.0, "#.###", "2" },
        { 0.0, "#0.000", "0" },
        { 3.0, "#0.000", "3" },
        { -4.0, "#.###", "-4" },
        { 1.25, "#.###", "1.25" },
        { 0.5, "#.###", ".5" },
        { 1.23456, "#.###", "1.235" },
        { 2.0004, "#.###", "2" },
        { -0.25, "#.###", "-.25" },
        { -0.0001, "#.###", "0" },
        { 0.5, "#0.000", "0.500" },
        { 12.3456, "#0.000", "12.346" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(format2(c.value, QString::fromLatin1(c.mask)), QString::fromLatin1(c.expected))
            << c.value << " " << c.mask;
    EXPECT_EQ(format2(2.0), QStringLiteral("2"));
}

TEST_F(GlobalMethodsTest, IntegerMasks)
{
    struct Case {
        double value;
        const char* mask;
        const char* expected;
    };
    // A 0 in the mask forces a digit, a # does not, and a value longer than its mask is not cut:
    // 125 stays "125".
    const Case cases[] = {
        { 0, "0#", "00" },
        { 7, "0#", "07" },
        { 125, "0#", "125" },
        { 7, "##", "7" },
        { 12, "##", "12" },
        { 0, "#0", "0" },
        { 7, "#0", "7" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(Format(c.value, QString::fromLatin1(c.mask)), QString::fromLatin1(c.expected))
            << c.value << " " << c.mask;
}

TEST_F(GlobalMethodsTest, TextsAndLists)
{
    EXPECT_EQ(Pad(QStringLiteral("Pause"), 8), QStringLiteral("Pause   "));
    // A text already longer than the width is returned uncut.
    EXPECT_EQ(Pad(QStringLiteral("Mini Control Window"), 5), QStringLiteral("Mini Control Window"));
    EXPECT_EQ(Pad(QString(), -3), QString());

    EXPECT_EQ(Lines(2), QStringLiteral("\n\n"));
    EXPECT_EQ(Lines(0), QString());
    EXPECT_EQ(Lines(-1), QString());

    EXPECT_EQ(Bool2Chr(true), QStringLiteral("1"));
    EXPECT_EQ(Bool2Chr(false), QStringLiteral("0"));
}

TEST_F(GlobalMethodsTest, InListIsCaseBlindContainment)
{
    const QStringList pictures { "GIF", "JPEG", "JPG" };
    EXPECT_TRUE(InList(QStringLiteral("jpg"), pictures));
    // The searched text may be a part of an entry, not the other way round: "PG" is found inside
    // "JPG".
    EXPECT_TRUE(InList(QStringLiteral("PG"), { "JPG" }));
    EXPECT_TRUE(InList(QStringLiteral("Peg"), pictures));
    EXPECT_FALSE(InList(QStringLiteral("PNG"), pictures));
    EXPECT_FALSE(InList(QStringLiteral("JPG"), {}));
    // An empty text is contained in any string, so it needs a rule of its own to count as not
    // found.
    EXPECT_FALSE(InList(QString(), pictures));
}

TEST_F(GlobalMethodsTest, CopyStringLCLeavesTheOriginal)
{
    const QStringList names { "Ambient", "Rain" };
    EXPECT_EQ(copyStringLC(names), QStringList({ "ambient", "rain" }));
    EXPECT_EQ(names, QStringList({ "Ambient", "Rain" }));
    EXPECT_TRUE(copyStringLC({}).isEmpty());
}

TEST_F(GlobalMethodsTest, Limit)
{
    struct Case {
        double value, low, high, expected;
    };
    // With the bounds reversed the low one wins: limits 8 and 2 give 8 for 5 as well as for -100.
    const Case cases[] = {
        { 5, 0, 10, 5 },
        { -3, 0, 10, 0 },
        { 12, 0, 10, 10 },
        { 7, 7, 7, 7 },
        { 5, 8, 2, 8 },
        { -100, 8, 2, 8 },
    };
    for (const auto& c : cases)
        EXPECT_EQ(GlobalMethods::Limit(c.value, c.low, c.high), c.expected)
            << c.value << " " << c.low << " " << c.high;
}

TEST_F(GlobalMethodsTest, GaussianTakesOneDrawEvenWithoutSpread)
{
    // The first draw is thrown away here because rGaussian(64, 0) must use it up below. If a zero
    // spread skipped its draw, the next call would get the first value instead of second, and all
    // later results would shift.
    Random::shared().Seed(42);
    Random::shared().Gaussian();
    const double second = Random::shared().Gaussian();
    const double third = Random::shared().Gaussian();

    Random::shared().Seed(42);
    EXPECT_EQ(rGaussian(64, 0), 64);
    EXPECT_EQ(rGaussian(10, 2), 10 + 2 * second);
    EXPECT_EQ(Random::shared().Gaussian(), third);
}

TEST_F(GlobalMethodsTest, SameSeedSameSequence)
{
    Random::shared().Seed(1234.5678);
    std::vector<double> a;
    for (int i = 0; i < 5; ++i)
        a.push_back(rGaussian(60, 15));
    Random::shared().Seed(1234.5678);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(rGaussian(60, 15), a[static_cast<size_t>(i)]);
    Random::shared().Seed(1234.5679);
    EXPECT_NE(rGaussian(60, 15), a[0]);
}

TEST_F(GlobalMethodsTest, Max)
{
    EXPECT_EQ(GlobalMethods::Max({ 3, 9, 2 }), 9);
    EXPECT_EQ(GlobalMethods::Max({ -5 }), -5);
    EXPECT_EQ(GlobalMethods::Max({ 7, 7 }), 7);
    EXPECT_THROW(GlobalMethods::Max({}), OutOfBoundsException);
}

TEST_F(GlobalMethodsTest, IIFKeepsTheChosenValueAndType)
{
    EXPECT_EQ(IIF(true, 1, 2), 1);
    EXPECT_EQ(IIF(false, QStringLiteral("a"), QStringLiteral("b")), QStringLiteral("b"));

    // Branches of different types come back as a std::variant holding the chosen one; branches of
    // the same type give a plain value, as above.
    const auto chosen = IIF(true, QStringLiteral("text"), 5);
    ASSERT_TRUE(std::holds_alternative<QString>(chosen));
    EXPECT_EQ(std::get<QString>(chosen), QStringLiteral("text"));
    const auto other = IIF(false, QStringLiteral("text"), 5);
    ASSERT_TRUE(std::holds_alternative<int>(other));
    EXPECT_EQ(std::get<int>(other), 5);
}

TEST_F(GlobalMethodsTest, FixedPoint)
{
    EXPECT_EQ(X2fix(1.0), 65536);
    EXPECT_EQ(X2fix(0.5), 32768);
    EXPECT_EQ(X2fix(-1.0), -65536);
    EXPECT_EQ(X2fix(1.5), 98304);
    // The scale is 65536 to one, so 1e9 goes far beyond 32 bits and is held at the nearest limit
    // instead of wrapping.
    EXPECT_EQ(X2fix(1e9), INT32_MAX);
    EXPECT_EQ(X2fix(-1e9), INT32_MIN);
}

TEST_F(GlobalMethodsTest, ByteOrderReversal)
{
    EXPECT_EQ(LongEndian(0x11223344), 0x44332211);
    EXPECT_EQ(LongEndian(1), 16777216);
    EXPECT_EQ(LongEndian(-1), -1);
    EXPECT_EQ(ShortEndian(0x1234), 0x3412);
    // The swapped bytes are 0x8000, which reads as -32768 in a signed 16-bit result.
    EXPECT_EQ(ShortEndian(0x0080), -32768);
    for (const std::int32_t n : { 0, 1, -2, 0x7F000080, INT32_MIN })
        EXPECT_EQ(LongEndian(LongEndian(n)), n);
    for (const std::int16_t n :
        { std::int16_t(0), std::int16_t(-2), std::int16_t(0x00FF), std::int16_t(INT16_MIN) })
        EXPECT_EQ(ShortEndian(ShortEndian(n)), n);
}

} // namespace
