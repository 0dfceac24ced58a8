/*
 * Tests a ticker at three levels: the state machine that rests, scrolls and rolls lines, the
 * functions that paint its state, and the widgets that show it. The machine is stepped by hand
 * with Update against a surface of fixed measurements, so counts and offsets are exact. The widget
 * tests compare what is shown, kept or grabbed from the screen with the same step painted from
 * scratch. Text has to be set before times, because the times are fitted to the number of lines.
 */
#include "controls/drawn/drawn_look.h"
#include "controls/drawn/scrolling_text_canvas.h"
#include "controls/drawn/shader.h"
#include "fake_look.h"
#include "services/error_reporter.h"

#include <QAccessible>
#include <QFontMetrics>
#include <QPainter>
#include <QPaintEvent>
#include <QScreen>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>

namespace {

// 152 x 14, six pixels a character; Ly = (14 + 14 - 11/2) / 2 = 11 (odd).
TickerSurface surface(int height = 14)
{
    // Fixed numbers in place of font metrics keep the expected offsets the same on any machine.
    TickerSurface s;
    s.width = 152;
    s.height = height;
    s.textHeight = 14;
    s.ascent = 11;
    s.textWidth = [](const QString& t) { return static_cast<int>(t.size()) * 6; };
    return s;
}

QString ofWidth(int pixels)
{
    // Integer division rounds down, so the width is exact just for multiples of six: 60 gives ten
    // characters.
    return QString(pixels / 6, QLatin1Char('w'));
}

class TickerTest : public ::testing::Test {
protected:
    void start(const QStringList& lines, std::vector<double> seconds = {})
    {
        // Without times, each line gets five seconds, which is a pause of 25 ticks.
        if (seconds.empty())
            seconds.assign(static_cast<size_t>(lines.size()), 5.0);
        // setTime makes one pause per line, so it needs the lines to be there already.
        m.setText(lines, s);
        m.setTime(seconds, 0.1, s);
    }
    // Ticks until the state changes (at most limit ticks); how many it took.
    int ticksUntilStateLeaves(int state, int limit = 1000)
    {
        int n = 0;
        // The limit ends the loop if the state never changes; the result is then the limit itself,
        // which fails an exact count.
        while (m.scrollState == state && n < limit) {
            m.Update(s);
            ++n;
        }
        return n;
    }

    TickerSurface s = surface();
    TickerMachine m;
};

TEST_F(TickerTest, FiveSecondsAtATenthOfASecondArePausesOf25Ticks)
{
    start({ QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c") });
    // Five seconds at 0.1 are 50 ticks, and the pause is half of them. A wide line rests that long
    // twice, once before it scrolls and once at its far end.
    EXPECT_EQ(m.updateTime, (std::vector<int> { 25, 25, 25 }));
}

TEST_F(TickerTest, ALineThatFitsIsCentredAndEndsStateZeroOnThe26thTick)
{
    start({ ofWidth(60) });
    // Half of the 92 spare pixels, so the line starts at 46.
    EXPECT_EQ(m.dX1, (152 - 60) / 2);
    for (int i = 0; i < 25; ++i)
        EXPECT_FALSE(m.Update(s));
    EXPECT_EQ(m.scrollState, 0);
    // The 25 ticks before this one use up the pause; this one finds nothing to scroll and moves
    // on, with the pause counter back at 0 for the next state.
    m.Update(s);
    EXPECT_EQ(m.scrollState, 1);
    EXPECT_EQ(m.X1, 0);
    EXPECT_EQ(m.pauseCount, 0);
}

TEST_F(TickerTest, ASingleWideLineScrollsLeftRestsAndScrollsBack)
{
    // 5 pixels too wide: 0, -2, -4, -6 (one pixel past its end).
    s.textWidth = [](const QString&) { return 157; };
    start({ QStringLiteral("wide") });
    for (int i = 0; i < 25; ++i)
        m.Update(s);
    std::vector<int> offsets;
    while (m.scrollState == 0) {
        m.Update(s);
        offsets.push_back(m.X1);
    }
    // The fourth tick moves nothing: it finds the line past its end and leaves state 0, which is
    // why -6 appears twice.
    EXPECT_EQ(offsets, (std::vector<int> { -2, -4, -6, -6 }));
    // 25 ticks of rest, three steps of two pixels back to 0, and one tick that leaves the state:
    // 29 in all.
    EXPECT_EQ(ticksUntilStateLeaves(1), 25 + 3 + 1); // rest, then -4, -2, 0
    EXPECT_EQ(m.X1, 0);
    EXPECT_EQ(ticksUntilStateLeaves(2), 1); // no roll for a single line
    m.Update(s); // state 3: the same line again
    EXPECT_EQ(m.scrollState, 0);
    EXPECT_EQ(m.textString1, QStringLiteral("wide"));
}

TEST_F(TickerTest, RollsStopExactlyAtTheRestingBaseline)
{
    for (const int height : { 14, 13 }) {
        SCOPED_TRACE(height);
        s = surface(height);
        // A new machine, so that neither state nor lines from the previous height carry over.
        m = TickerMachine();
        start({ QStringLiteral("one"), QStringLiteral("two") });
        const int rest = m.Ly;
        // The start has the same parity as the resting baseline, since steps of two pixels would
        // otherwise jump over it.
        EXPECT_EQ(m.Y2, rest % 2 != 0 ? -5 : -4);
        ticksUntilStateLeaves(0);
        ticksUntilStateLeaves(1);
        ASSERT_EQ(m.scrollState, 2);
        std::vector<int> baselines;
        while (m.scrollState == 2) {
            m.Update(s);
            baselines.push_back(m.Y2);
        }
        // From -5 to 11 is 16 pixels, or eight steps, and one more tick that leaves the state:
        // nine.
        EXPECT_EQ(baselines.size(), static_cast<size_t>((rest - (rest % 2 != 0 ? -5 : -4)) / 2 + 1));
        EXPECT_EQ(m.Y2, rest);
        // The tick after the roll moves the second line into first place on the same baseline, so
        // the handover is not visible.
        m.Update(s);
        EXPECT_EQ(m.textString1, QStringLiteral("two"));
        EXPECT_EQ(m.Y1, rest);
    }
}

TEST_F(TickerTest, EmptyLinesAreSkipped)
{
    start({ QStringLiteral("first"), QString(), QStringLiteral("third") });
    QStringList shown { m.textString1 };
    for (int i = 0; i < 400; ++i) {
        const QString before = m.textString1;
        m.Update(s);
        // Only changes are noted, so a line that rests for many ticks is listed once.
        if (m.textString1 != before)
            shown << m.textString1;
    }
    ASSERT_GE(shown.size(), 3);
    EXPECT_EQ(shown.mid(0, 3), (QStringList { "first", "third", "first" }));
}

TEST_F(TickerTest, UpdateTextOutsideTheListChangesNothing)
{
    start({ QStringLiteral("a"), QStringLiteral("b") });
    // State 0 ends on the 26th tick, so after 30 the machine is past it and an unwanted restart
    // would show in scrollState.
    for (int i = 0; i < 30; ++i)
        m.Update(s);
    for (const int index : { -1, 2, 99 }) {
        const TickerMachine before = m;
        EXPECT_FALSE(m.updateText(index, QStringLiteral("x"), s));
        EXPECT_EQ(m.Text, before.Text);
        EXPECT_EQ(m.iText, before.iText);
        EXPECT_EQ(m.scrollState, before.scrollState);
        EXPECT_EQ(m.pauseCount, before.pauseCount);
    }
}

TEST_F(TickerTest, UpdateTextOfTheCurrentLineDuringARollRestartsTheRoll)
{
    start({ QStringLiteral("one"), QStringLiteral("two") });
    ticksUntilStateLeaves(0);
    ticksUntilStateLeaves(1);
    // Two ticks into the roll both lines are off their starting baselines, so the reset below can
    // be seen.
    m.Update(s);
    m.Update(s);
    ASSERT_NE(m.Y1, m.Ly);
    EXPECT_TRUE(m.updateText(0, QStringLiteral("uno"), s));
    EXPECT_EQ(m.textString1, QStringLiteral("uno"));
    EXPECT_EQ(m.Y1, m.Ly);
    // Lyi is where the incoming line starts its roll. Both baselines go back while the state stays
    // 2, so the roll runs again from its beginning.
    EXPECT_EQ(m.Y2, m.Lyi);
    EXPECT_EQ(m.scrollState, 2);
}

TEST_F(TickerTest, BadListsNeitherLoopNorFail)
{
    // Ticks before the first setText do nothing.
    for (int i = 0; i < 10; ++i)
        EXPECT_FALSE(m.Update(s));
    EXPECT_EQ(m.scrollState, 0);
    EXPECT_EQ(m.pauseCount, 0);

    // With no line to show, a search for the next non-empty one must give up after going round the
    // list.
    start({ QString(), QString(), QString() });
    for (int i = 0; i < 500; ++i)
        m.Update(s);
    EXPECT_TRUE(m.textString1.isEmpty());

    start({});
    for (int i = 0; i < 50; ++i)
        EXPECT_FALSE(m.Update(s));

    // Fewer times than lines, then more lines than times.
    start({ QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c") }, { 5 });
    // Lines without a time of their own get a pause of 0.
    EXPECT_EQ(m.updateTime, (std::vector<int> { 25, 0, 0 }));
    // Five lines now stand against three pauses, so the ticks that follow must not read past the
    // end of updateTime.
    m.setText({ "a", "b", "c", "d", "e" }, s);
    for (int i = 0; i < 500; ++i)
        m.Update(s);
    // A period of 0 cannot be divided by; the pauses become 0, one for each of the five lines.
    m.setTime({ 5, 5 }, 0, s); // no period: no pause
    EXPECT_EQ(m.updateTime, (std::vector<int>(5, 0)));
}

// ---- The widgets --------------------------------------------------------------

class TickerWidgetTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ErrorReporter::resetForTests();
        ErrorReporter::setPresenter([this](const QString&, const QString&) { ++reported; });
        panel = std::make_unique<MarqueeCanvas>();
        panel->resize(170, 40);
        ticker = new ScrollingTextCanvas(panel.get(), &look);
        // Nine pixels are left free on either side of the 170 pixel panel. The top edge at 6 is
        // the row offset used in the shading checks.
        ticker->setGeometry(9, 6, 152, 14);
        // The tests paint their comparison with a font that is not bold, so the ticker has to use
        // the same.
        ticker->Bold = false;
    }
    void TearDown() override { ErrorReporter::resetForTests(); }

    QImage render(QWidget* w)
    {
        QImage image = blankImage(w->width(), w->height());
        // Without DrawWindowBackground Qt does not fill in the widget's background, so the image
        // holds just what the widget paints itself.
        w->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
        return image;
    }

    FakeLook look;
    std::unique_ptr<MarqueeCanvas> panel;
    ScrollingTextCanvas* ticker = nullptr;
    int reported = 0;
};

TEST_F(TickerWidgetTest, BackgroundContinuesThePanelsShading)
{
    const QColor colour(0x20, 0x40, 0x80);
    ticker->setColor(colour);
    EXPECT_EQ(ticker->textColor(), look.text);
    const QImage& pic = ticker->backgroundPic();
    // What the ticker shows, no more.
    ASSERT_EQ(pic.size(), QSize(152, 14));
    // Row r carries the shade of row 6 + r of a gradient as high as the panel.
    for (int row = 0; row < 14; ++row)
        EXPECT_TRUE(closeTo(pixel(pic, 0, row), shaded(colour, Shader::RowValue(colour.valueF(), -0.2, 40, 6, row)), 1));
}

TEST_F(TickerWidgetTest, OnceColouredItPaintsEveryPixelSoThePanelStaysUnpainted)
{
    EXPECT_FALSE(ticker->testAttribute(Qt::WA_OpaquePaintEvent)) << "uncoloured, the panel shows through";
    const QColor colour(0x20, 0x40, 0x80);
    ticker->setColor(colour);
    // With this attribute Qt does not paint what lies beneath the widget, so a pixel the ticker
    // left out, or a background with alpha, would show stale content.
    EXPECT_TRUE(ticker->testAttribute(Qt::WA_OpaquePaintEvent));
    EXPECT_FALSE(ticker->backgroundPic().hasAlphaChannel());
    // A wider ticker gets a background as wide as itself at its next paint.
    ticker->resize(200, 14);
    const QImage image = render(ticker);
    EXPECT_EQ(ticker->backgroundPic().size(), QSize(200, 14));
    EXPECT_TRUE(closeTo(pixel(image, 199, 13), shaded(colour, Shader::RowValue(colour.valueF(), -0.2, 40, 6, 13)), 1));
}

TEST_F(TickerWidgetTest, PaintsTheCentredLineLiterally)
{
    ticker->setColor(QColor(0x20, 0x40, 0x80));
    ticker->setText({ QStringLiteral("A & <b>B</b>") });
    ticker->setTime({ 5 });
    const QImage image = render(ticker);
    // Starting values the wrong way round: if no text pixel is found, left stays greater than
    // right and the assertion below fails.
    int left = image.width();
    int right = -1;
    const QImage& pic = ticker->backgroundPic();
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            // A tolerance of 8 ignores small differences from the background and leaves the pixels
            // of the letters.
            if (!closeTo(pixel(image, x, y), pixel(pic, x, y), 8)) {
                left = std::min(left, x);
                right = std::max(right, x);
            }
        }
    }
    ASSERT_LE(left, right);
    EXPECT_NEAR((left + right + 1) / 2.0, 152 / 2.0, 3.0);
    EXPECT_GT(right - left, 40); // the markup is text, not formatting
    EXPECT_EQ(reported, 0);
}

TEST_F(TickerWidgetTest, EveryStepShowsWhatThePlainDrawingShows)
{
    // A scroll step copies the line's pixels drawn once; a roll draws. Each
    // must show the same pixels as drawing the step from scratch, on the
    // surfaces a window paints on.
    for (const QImage::Format format : { QImage::Format_ARGB32_Premultiplied, QImage::Format_RGB32 }) {
        ticker->setColor(QColor(0x28, 0x48, 0x70));
        ticker->setText({ QStringLiteral("Rain Forest (key of C), Piano, Strings, Flute and Wind"),
            QStringLiteral("Play In Order") });
        // A time equal to the tick period leaves next to no pause, so 150 steps are enough to see
        // lines scroll, roll and rest.
        ticker->setTime({ 0.1, 0.1 });
        const QFont font = PixelFont(look.fontSize, false);
        // These counts prove that the loop met each kind of step; without them the comparison
        // could pass on resting lines alone.
        int scrolled = 0, rolled = 0, centred = 0;
        for (int step = 0; step < 150; ++step) {
            ticker->Update();
            const TickerMachine& m = ticker->machine();
            scrolled += m.X1 < 0 ? 1 : 0;
            rolled += m.Y1 != m.Ly ? 1 : 0;
            centred += m.textLength1 < ticker->width() && m.Y1 == m.Ly ? 1 : 0;
            QImage shown(ticker->size(), format);
            // Both images start out red, so a pixel painted in one and missed in the other counts
            // as a difference.
            shown.fill(Qt::red);
            ticker->render(&shown);
            QImage drawn(ticker->size(), format);
            drawn.fill(Qt::red);
            QPainter g(&drawn);
            // New for each step, so nothing drawn for an earlier step is reused in the comparison.
            TickerLines lines;
            paintTicker(g, m, lines, ticker->backgroundPic(), font, QFontMetrics(font).ascent(), ticker->textColor());
            g.end();
            ASSERT_EQ(shown, drawn) << "step " << step << ", format " << format;
        }
        EXPECT_GT(scrolled, 10);
        EXPECT_GT(rolled, 2);
        EXPECT_GT(centred, 0);
    }
    EXPECT_EQ(reported, 0);
}

// Records the areas a widget paints.
class PaintRecorder : public QObject {
public:
    explicit PaintRecorder(QWidget* w) { w->installEventFilter(this); }
    bool eventFilter(QObject*, QEvent* e) override
    {
        // Regions add up until the test clears them, so several paints within one step are seen
        // together.
        if (e->type() == QEvent::Paint)
            painted += static_cast<QPaintEvent*>(e)->region();
        // False lets the event go on to the widget, which still has to paint.
        return false;
    }
    QRegion painted;
};

// The first and last row in which two images differ; -1, -1 when equal.
std::pair<int, int> differingRows(const QImage& a, const QImage& b)
{
    int first = -1, last = -1;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            if (a.pixel(x, y) != b.pixel(x, y)) {
                first = first < 0 ? y : first;
                last = y;
                // One differing pixel settles the row. Both images must have the same size, as b
                // is read at a's coordinates.
                break;
            }
        }
    }
    return { first, last };
}

TEST_F(TickerWidgetTest, AShownTickerRepaintsOnlyTheRowsAStepChanges)
{
    // Each repaint of a shown window costs a paint and a round trip to the
    // display: a step that changes no pixel paints nothing, one that does
    // paints the rows it changed, and the screen always shows what drawing
    // the step from scratch shows. A single line that fits only rests.
    struct Case {
        QStringList lines;
        // The single line is expected to stay still for all 150 steps, so its limit equals the
        // length of the loop.
        int stillSteps; // at least this many steps change nothing
    };
    const Case cases[] = {
        { { QStringLiteral("Rain Forest (key of C), Piano, Strings, Flute and Wind"), QStringLiteral("Play In Order"),
              QStringLiteral("Next: Night Sky") },
            3 },
        { { QStringLiteral("Play In Order") }, 150 },
    };
    ticker->setColor(QColor(0x28, 0x48, 0x70));
    PaintRecorder recorder(ticker);
    panel->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(panel.get()));
    const QFont font = PixelFont(look.fontSize, false);
    auto shown = [&] {
        // Update just asks for a repaint; the paint runs when events are processed, so this has to
        // come before the grab.
        QCoreApplication::processEvents();
        return panel->screen()
            ->grabWindow(panel->winId(), ticker->x(), ticker->y(), ticker->width(), ticker->height())
            .toImage();
    };
    for (const Case& c : cases) {
        ticker->setText(c.lines);
        ticker->setTime(std::vector<double>(static_cast<size_t>(c.lines.size()), 0.1));
        // Taken after the new lines are set, so their first paint is not charged to the first
        // step.
        QImage before = shown();
        int still = 0, rolled = 0, partly = 0;
        for (int step = 0; step < 150; ++step) {
            // Cleared right before the step, so that what is recorded belongs to this step alone.
            recorder.painted = QRegion();
            ticker->Update();
            const QImage after = shown();
            const TickerMachine& m = ticker->machine();
            rolled += m.Y1 != m.Ly ? 1 : 0;
            QImage drawn(after.size(), after.format());
            QPainter g(&drawn);
            TickerLines lines;
            paintTicker(g, m, lines, ticker->backgroundPic(), font, QFontMetrics(font).ascent(), ticker->textColor());
            g.end();
            ASSERT_EQ(after, drawn) << "step " << step;
            const auto [first, last] = differingRows(before, after);
            if (first < 0) {
                EXPECT_TRUE(recorder.painted.isEmpty()) << "step " << step;
                ++still;
            } else {
                const QRect rows = recorder.painted.boundingRect();
                // The painted area must be exact, neither more nor less: if rows 3 to 9 changed,
                // it is 152 wide and 7 high, starting at row 3.
                EXPECT_EQ(rows, QRect(0, first, ticker->width(), last - first + 1))
                    << "step " << step << ", rows " << first << " to " << last << " changed";
                partly += rows.height() < ticker->height() ? 1 : 0;
            }
            before = after;
        }
        EXPECT_GE(still, c.stillSteps) << c.lines.join('|').toStdString();
        // A single line does not roll, so these counts would stay at 0 for it.
        if (c.lines.size() > 1) {
            EXPECT_GT(rolled, 5);
            EXPECT_GT(partly, 0);
        }
    }
    EXPECT_EQ(reported, 0);
}

TEST_F(TickerWidgetTest, KeptFramesEqualTheDrawingAndStayWithinTheirBound)
{
    // Many lines, each rolling in: the kept roll steps stay bounded, and a
    // kept step, met again when the lines come round, is still the drawing.
    const QFont font = PixelFont(look.fontSize, false);
    const int ascent = QFontMetrics(font).ascent();
    const QFontMetrics metrics(font);
    TickerSurface s;
    s.width = 152;
    s.height = 14;
    s.textHeight = metrics.height();
    s.ascent = ascent;
    // Real metrics this time, as the frames are painted with this font. The lambda holds its own
    // copy of them.
    s.textWidth = [metrics](const QString& text) { return metrics.horizontalAdvance(text); };
    QStringList many;
    for (int i = 0; i < 40; ++i)
        many << QStringLiteral("Line %1").arg(i);
    ticker->setColor(QColor(0x28, 0x48, 0x70));
    const QImage& background = ticker->backgroundPic();
    TickerMachine m;
    // Kept across the steps, unlike the fresh lines below, so content left over from an earlier
    // line would show as a difference.
    TickerLines lines;
    TickerFrames frames;
    int kept = 0;
    // Forty lines bring more roll steps than fit in the bound; two lines come round many times in
    // 1500 steps, so their kept steps are met again.
    for (const QStringList& list : { many, QStringList { QStringLiteral("One"), QStringLiteral("Two") } }) {
        m.setText(list, s);
        for (int step = 0; step < 1500; ++step) {
            m.Update(s);
            // Built after Update, from the machine's state and from what else shapes the pixels:
            // background, font, colour, size and format. A key that missed one of these could
            // return the frame of another step.
            const TickerFrameKey key
                = tickerFrameKey(m, background, font, ascent, ticker->textColor(), QSize(152, 14), background.format());
            const QImage frame = frames.frame(key, m, lines, background, font, ascent, ticker->textColor());
            ASSERT_FALSE(frame.isNull()) << "step " << step;
            QImage drawn(frame.size(), frame.format());
            QPainter g(&drawn);
            TickerLines fresh;
            paintTicker(g, m, fresh, background, font, ascent, ticker->textColor());
            g.end();
            ASSERT_EQ(frame, drawn) << "step " << step;
            // At four bytes a pixel a frame of 152 x 14 takes 8512 bytes, so about 30 frames fit
            // into the bound.
            ASSERT_LE(frames.keptBytes(), 256 * 1024);
            kept = std::max<int>(kept, static_cast<int>(frames.keptBytes()));
        }
    }
    EXPECT_GT(kept, 128 * 1024); // the bound is reached, and holds
}

TEST_F(TickerWidgetTest, TicksStepTheMachineWithoutWaiting)
{
    ticker->setText({ QStringLiteral("one"), QStringLiteral("two") });
    ticker->setTime({ 5, 5 });
    // A period of 0.1 from the look gives a pause of 25 ticks, and the 26th leaves state 0. The
    // loop calls Update directly, with no timer or event loop involved.
    for (int i = 0; i < 26; ++i)
        ticker->Update();
    EXPECT_EQ(ticker->scrollState(), 1);
}

TEST_F(TickerWidgetTest, MarqueeHasAnInsetBandAndAThreePixelFrame)
{
    const QColor colour(0x30, 0x60, 0x30);
    QImage image = blankImage(100, 40);
    QPainter g(&image);
    paintMarquee(g, colour);
    g.end();
    // Band rows 2..37 rising by 0.2; the frame in the colour of row 37.
    const double start = std::max(0.0, colour.valueF() - 0.2);
    // The band starts at row 2, so row 37 is 35 steps down a gradient of 38 rows, the height less
    // 2. From a value of about 0.176 it has risen by 0.184 to about 0.361.
    const QColor frame = shaded(colour, start + 0.2 * 35 / 38);
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(closeTo(pixel(image, 50, i), frame, 3)) << i;
        EXPECT_TRUE(closeTo(pixel(image, i, 20), frame, 3)) << i;
        EXPECT_TRUE(closeTo(pixel(image, 99 - i, 20), frame, 3)) << i;
        EXPECT_TRUE(closeTo(pixel(image, 50, 39 - i), frame, 3)) << i;
    }
    // Row 20 is 18 steps below the top of the band, or about 0.271.
    EXPECT_TRUE(closeTo(pixel(image, 50, 20), shaded(colour, start + 0.2 * 18 / 38), 1));
    EXPECT_LT(qAlpha(image.pixel(0, 0)), 128); // rounded corner
}

TEST_F(TickerWidgetTest, AccessibleNameAndCurrentLine)
{
    ticker->setToolTip(QStringLiteral("Mood name, Instruments"));
    ticker->setText({ QStringLiteral("Rain") });
    // Asked for once and read again after the lines change, so the interface must answer from the
    // ticker's current text and not from a copy.
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(ticker);
    ASSERT_NE(face, nullptr);
    EXPECT_EQ(face->role(), QAccessible::StaticText);
    // Named by what it shows, not by its help text, which describes it.
    EXPECT_EQ(face->text(QAccessible::Name), QStringLiteral("Rain"));
    EXPECT_EQ(face->text(QAccessible::Description), QStringLiteral("Mood name, Instruments"));
    EXPECT_EQ(face->text(QAccessible::Value), QStringLiteral("Rain"));
    ticker->setText({ QStringLiteral("Rain"), QString(), QStringLiteral("Thunder") });
    // The empty line in the middle is left out, so the name has no doubled comma.
    EXPECT_EQ(face->text(QAccessible::Name), QStringLiteral("Rain, Thunder")) << "the lines it shows in turn";
}

} // namespace
