#include "services/clock.h"

#include "zone_scope.h"

#include <gtest/gtest.h>

#include <QDateTime>

TEST(WallClock, MeasuresAndMovesAsTheClockOnTheWallReadsAcrossAClockChange)
{
    ZoneScope berlin("Europe/Berlin");
    // Clocks go forward from 2:00 to 3:00 in the night to 29 March 2026 and
    // back from 3:00 to 2:00 in the night to 25 October 2026.
    const QDateTime eveningBefore(QDate(2026, 3, 28), QTime(23, 0));
    const QDateTime morningAfter(QDate(2026, 3, 29), QTime(7, 0));
    EXPECT_EQ(Clock::wallSecondsBetween(eveningBefore, morningAfter), 8 * 3600.0) << "7 hours elapsed, 8 on the wall";
    EXPECT_EQ(Clock::addWallSeconds(eveningBefore, 86400), QDateTime(QDate(2026, 3, 29), QTime(23, 0)));
    EXPECT_EQ(Clock::addWallSeconds(QDateTime(QDate(2026, 10, 24), QTime(23, 0)), 86400),
        QDateTime(QDate(2026, 10, 25), QTime(23, 0)));
    EXPECT_EQ(Clock::addWallSeconds(eveningBefore, -1.5), QDateTime(QDate(2026, 3, 28), QTime(22, 59, 58, 500)));

    // A time the clock skips is the moment it names at the earlier offset.
    const QDateTime skipped = Clock::addWallSeconds(QDateTime(QDate(2026, 3, 28), QTime(2, 30)), 86400);
    ASSERT_TRUE(skipped.isValid());
    EXPECT_EQ(skipped, QDateTime(QDate(2026, 3, 29), QTime(3, 30)));
    EXPECT_EQ(Clock::fromWallClock(QDateTime(QDate(2026, 3, 29), QTime(2, 0), Qt::UTC)),
        QDateTime(QDate(2026, 3, 29), QTime(3, 0)));
    EXPECT_FALSE(Clock::addWallSeconds(QDateTime(), 5).isValid());
}

TEST(WallClock, CountsMillisecondsFromTheStartOf1970AsTheWallReads)
{
    EXPECT_EQ(Clock::wallMSecs(QDateTime(QDate(1970, 1, 1), QTime(0, 0))), 0);
    EXPECT_EQ(Clock::wallMSecs(QDateTime(QDate(1970, 1, 2), QTime(0, 0, 1, 5))), 86401005);
    ZoneScope berlin("Europe/Berlin");
    // A moment given in UTC counts as the local clock reads it, an hour on.
    EXPECT_EQ(Clock::wallMSecs(QDateTime(QDate(1970, 1, 1), QTime(0, 0), Qt::UTC)), 3600000);
    EXPECT_EQ(Clock::wallMSecs(QDateTime()), 0);
}
