/*
 * Checks the main window's geometry, status texts and button pictures without opening the window.
 * The layout, speaker, text and position functions get plain values, and their results are
 * compared with expected ones, mostly from tables, so the tests share no state and can run in any
 * order. The picture test paints into images in memory instead and compares how light they are.
 */
#include "windows/main/main_layout.h"
#include "windows/main/main_pictures.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QPoint>
#include <QRect>
#include <QTime>

namespace {

using MainLayout::compute;
using MainLayout::Input;
using MainLayout::Result;

// One row per window width: where the width-following controls land.
struct LayoutCase {
    const char* name;
    // The first three values are the window width, small mode and the wanted themes width. The
    // fourth is how far the divider starts left of the themes list's right edge: 157 - 7 = 150.
    Input in;
    // The status display's parts move together: at width 610 the lines start at 225 + 4 = 229 and
    // are 160 - 8 = 152 wide, and the timer's set button starts at 225 + 160 - 16 = 369.
    int marqueeLeft, marqueeWidth, lineLeft, lineWidth, progressLeft, progressWidth, timerSetLeft;
    int sliderLeft, sliderWidth, speakerLeft, muteLeft;
    // The search field ends 20 pixels before the window's right edge in the normal rows: 486 + 104
    // = 590 of 610, and 810 + 170 = 980 of 1000.
    int searchLeft, searchWidth, volsLeft, recordLeft, pictureLeft;
    int themesWidth, moodsLeft, moodsWidth, dividerLeft;
};

TEST(MainLayoutTest, TheLayoutPassFollowsTheWidth)
{
    // The rows are filled by position, so a new field in the struct shifts every value after it.
    // Among the cap rows the slider reaches 150 at width 1217, the search field 250 at 1467 and
    // the marquee 800 at 1610; 4000 shows that they stay there.
    const LayoutCase cases[] = {
        // The minimum width gives the form's places, the volume group 3 pixels left of its design.
        { "610", { 610, false, 157, 7 }, 225, 160, 229, 152, 246, 118, 369, 137, 50, 190, 208, 486, 104, 395,
            422, 449, 157, 157, 453, 150 },
        { "1000", { 1000, false, 157, 7 }, 329, 341, 333, 333, 350, 299, 654, 161, 106, 270, 288, 810, 170,
            699, 726, 753, 157, 157, 843, 150 },
        // Small mode: the volume group goes right of the status display; search and buttons stay.
        { "small 445", { 445, true, 157, 7 }, 142, 160, 146, 152, 163, 118, 286, 312, 85, 400, 418, 0, 0, 0,
            0, 0, 157, 157, 288, 150 },
        // The caps, either side of where each is reached: only the capped widths are pinned (lineWidth 0).
        { "1609", { 1609, false, 157, 7 }, 0, 799, 0, 0, 0, 0, 0, 0, 150, 0, 0, 1339, 250, 0, 0, 0, 157, 157,
            1452, 150 },
        { "1610", { 1610, false, 157, 7 }, 0, 800, 0, 0, 0, 0, 0, 0, 150, 0, 0, 1340, 250, 0, 0, 0, 157, 157,
            1453, 150 },
        { "4000", { 4000, false, 157, 7 }, 0, 800, 0, 0, 0, 0, 0, 0, 150, 0, 0, 3730, 250, 0, 0, 0, 157, 157,
            3843, 150 },
        { "1216", { 1216, false, 157, 7 }, 0, 479, 0, 0, 0, 0, 0, 0, 149, 0, 0, 989, 207, 0, 0, 0, 157, 157,
            1059, 150 },
        { "1217", { 1217, false, 157, 7 }, 0, 480, 0, 0, 0, 0, 0, 0, 150, 0, 0, 990, 207, 0, 0, 0, 157, 157,
            1060, 150 },
        { "1466", { 1466, false, 157, 7 }, 0, 672, 0, 0, 0, 0, 0, 0, 150, 0, 0, 1197, 249, 0, 0, 0, 157, 157,
            1309, 150 },
        { "1467", { 1467, false, 157, 7 }, 0, 673, 0, 0, 0, 0, 0, 0, 150, 0, 0, 1197, 250, 0, 0, 0, 157, 157,
            1310, 150 },
        // A window narrower than the themes list plus 100: the moods list keeps 100.
        { "theme wider", { 610, false, 560, 7 }, 225, 160, 229, 152, 246, 118, 369, 137, 50, 190, 208, 486,
            104, 395, 422, 449, 510, 510, 100, 503 },
    };
    for (const LayoutCase& c : cases) {
        SCOPED_TRACE(c.name);
        const Result r = compute(c.in);
        // The checks from here to the theme label run for every row, so cap rows and the small row
        // need real values in these columns. In small mode that means 0 for the search field's
        // place and width.
        EXPECT_EQ(r.marqueeWidth, c.marqueeWidth);
        EXPECT_EQ(r.sliderWidth, c.sliderWidth);
        EXPECT_EQ(r.searchWidth, c.searchWidth);
        EXPECT_EQ(r.searchLeft, c.searchLeft);
        EXPECT_EQ(r.themesWidth, c.themesWidth);
        EXPECT_EQ(r.moodsLeft, c.moodsLeft);
        // The moods list takes what the themes list leaves: 610 - 157 = 453. With 560 wanted, the
        // themes list is cut to 610 - 100 = 510 so that 100 remain.
        EXPECT_EQ(r.moodsWidth, c.moodsWidth);
        EXPECT_EQ(r.dividerLeft, c.dividerLeft);
        // The heading starts one pixel inside the list and is one pixel narrower, so both end at
        // the same right edge: 158 + 452 = 157 + 453 = 610.
        EXPECT_EQ(r.moodLabelLeft, c.moodsLeft + 1);
        EXPECT_EQ(r.moodLabelWidth, c.moodsWidth - 1);
        EXPECT_EQ(r.themeLabelWidth, c.themesWidth - 1);
        if (c.lineWidth == 0)
            continue; // a cap row: only the capped widths are pinned
        EXPECT_EQ(r.marqueeLeft, c.marqueeLeft);
        EXPECT_EQ(r.lineLeft, c.lineLeft);
        EXPECT_EQ(r.lineWidth, c.lineWidth);
        EXPECT_EQ(r.timerOnLeft, c.lineLeft);
        EXPECT_EQ(r.timerSetLeft, c.timerSetLeft);
        EXPECT_EQ(r.progressLeft, c.progressLeft);
        EXPECT_EQ(r.progressWidth, c.progressWidth);
        EXPECT_EQ(r.sliderLeft, c.sliderLeft);
        EXPECT_EQ(r.speakerLeft, c.speakerLeft);
        EXPECT_EQ(r.muteLeft, c.muteLeft);
        // The zeros for the three picture buttons in the small row are fillers and must not be
        // compared.
        if (c.in.small)
            continue;
        EXPECT_EQ(r.volsLeft, c.volsLeft);
        EXPECT_EQ(r.recordLeft, c.recordLeft);
        EXPECT_EQ(r.pictureLeft, c.pictureLeft);
    }
}

TEST(MainLayoutTest, TheSpeakerShowsOneWavePerThirdOfTheSlider)
{
    // The pairs 9 and 10, 42 and 43, 75 and 76 hold both sides of each step, so a limit moved by
    // one fails here. A disabled slider gives 0 even at value 100.
    const struct {
        int value;
        bool enabled;
        int level;
    } cases[] = { { 0, true, 0 }, { 9, true, 0 }, { 10, true, 1 }, { 42, true, 1 }, { 43, true, 2 },
        { 75, true, 2 }, { 76, true, 3 }, { 100, true, 3 }, { 100, false, 0 }, { 50, false, 0 } };
    for (const auto& c : cases)
        EXPECT_EQ(MainLayout::speakerLevel(c.value, c.enabled), c.level)
            << c.value << (c.enabled ? "" : " muted");
}

TEST(MainLayoutTest, StatusButtonsShowTheTimeOfDayOnTheTwelveHourClock)
{
    // Hour 0 and hour 12 both read as 12 and differ only in AM or PM. Seconds are dropped, not
    // rounded: 11:59:59 stays 11:59 AM.
    const struct {
        QTime time;
        const char* text;
    } times[] = { { QTime(0, 5), "12:05 AM" }, { QTime(12, 0), "12:00 PM" }, { QTime(13, 7), "1:07 PM" },
        { QTime(19, 5), "7:05 PM" }, { QTime(11, 59, 59), "11:59 AM" }, { QTime(22, 30), "10:30 PM" } };
    for (const auto& t : times)
        EXPECT_EQ(MainLayout::shortTime12(t.time), QString::fromLatin1(t.text));

    // With nothing scheduled the time passed in, 8:00, must not show up in either line.
    auto schedule = MainLayout::scheduleTexts(false, QTime(8, 0));
    EXPECT_EQ(schedule.label, "No Moods");
    EXPECT_EQ(schedule.text, "Scheduled");
    schedule = MainLayout::scheduleTexts(true, QTime(13, 7));
    EXPECT_EQ(schedule.label, "Scheduled @");
    EXPECT_EQ(schedule.text, "1:07 PM");

    auto sleepWake = MainLayout::sleepWakeTexts(true, QTime(22, 30), false, QTime(7, 0));
    EXPECT_EQ(sleepWake.label, "Sleep 10:30 PM");
    EXPECT_EQ(sleepWake.text, "Wake off");
    // The sleep time is a null QTime here: a setting that is off reads "off" without its time
    // being used.
    sleepWake = MainLayout::sleepWakeTexts(false, QTime(), true, QTime(7, 5));
    EXPECT_EQ(sleepWake.label, "Sleep off");
    EXPECT_EQ(sleepWake.text, "Wake 7:05 AM");
}

// What a screen reader says for the two lines: the schedule's one phrase
// broken in two, read in words; sleep and wake, two settings.
TEST(MainLayoutTest, StatusButtonsAreHeardAsTheirLinesRead)
{
    // The heard text is not simply the two lines joined: the "@" is spoken as "at", and a comma
    // parts sleep from wake.
    EXPECT_EQ(MainLayout::scheduleTexts(false, QTime(8, 0)).heard, "No Moods Scheduled");
    EXPECT_EQ(MainLayout::scheduleTexts(true, QTime(13, 7)).heard, "Scheduled at 1:07 PM");
    EXPECT_EQ(MainLayout::sleepWakeTexts(false, QTime(), true, QTime(7, 5)).heard, "Sleep off, Wake 7:05 AM");
}

TEST(MainLayoutTest, PositionsOffTheScreenComeBackWithAHundredPixelsOnIt)
{
    const QRect screen(0, 0, 1280, 800);
    // With 100 pixels to keep, the left edge may run from 100 - 610 = -510 to 1280 - 100 = 1180.
    // The top stops at 0 instead of 100 - 369 = -269, and at 800 - 100 = 700 below. The 60 by 50
    // window uses its own size instead: 1280 - 60 = 1220 and 800 - 50 = 750.
    const struct {
        QRect window;
        QPoint place;
    } cases[] = {
        { { 335, 225, 610, 369 }, { 335, 225 } }, // on screen: unchanged
        { { -5000, -5000, 610, 369 },
            { -510, 0 } }, // far up-left: 100 pixels show, the title bar below the top
        { { 99999, 99999, 610, 369 }, { 1180, 700 } }, // far down-right
        { { 2147483000, -2147483000, 610, 369 }, { 1180, 0 } }, // huge values do not overflow
        { { 1250, 780, 60, 50 }, { 1220, 750 } }, // a window smaller than 100 stays wholly on screen
    };
    for (const auto& c : cases)
        EXPECT_EQ(MainLayout::limitPosition(c.window, screen, 100), c.place)
            << c.window.x() << "," << c.window.y();
}

} // namespace

namespace {

// The volumes, recording and picture buttons look darker only while pressed.
TEST(MainPicturesTest, APressedButtonsPictureIsDarker)
{
    for (const auto kind :
        { MainPictures::Kind::Mix, MainPictures::Kind::Recording, MainPictures::Kind::Scene }) {
        // A new QImage holds undefined pixels, so both are filled with the same white; any
        // difference in the sums then comes from the painting.
        QImage up(27, 24, QImage::Format_ARGB32), down(27, 24, QImage::Format_ARGB32);
        up.fill(Qt::white);
        down.fill(Qt::white);
        {
            // The inner block destroys the painter, which ends the painting before the pixels are
            // read.
            QPainter g(&up);
            MainPictures::paint(g, kind, up.rect(), false);
        }
        {
            QPainter g(&down);
            MainPictures::paint(g, kind, down.rect(), true);
        }
        long long lightUp = 0, lightDown = 0;
        for (int y = 0; y < 24; ++y)
            for (int x = 0; x < 27; ++x) {
                lightUp += qGray(up.pixel(x, y));
                lightDown += qGray(down.pixel(x, y));
            }
        // Pressed must be clearly darker, not just different: if the raised picture sums to
        // 100000, the pressed one must stay below 80000.
        EXPECT_LT(lightDown, lightUp * 8 / 10) << static_cast<int>(kind);
    }
}

} // namespace
