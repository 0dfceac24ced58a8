/*
 * Checks how text is shortened to a width, at its end or in its middle, and how text widths are
 * estimated. Expected widths are measured with the same fonts during the run instead of being
 * written as numbers, so the tests hold whatever font the system supplies for the name. The
 * measuring font is shared state that one of the tested calls changes, so the fixture sets it anew
 * before each test, along with the error reporter's handlers.
 */
#include "services/error_reporter.h"
#include "services/graphics/text_fitting.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

#include <cmath>

namespace {

using namespace GlobalMethods;

class TextFittingTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ErrorReporter::resetForTests();
        ErrorReporter::setQuitHandler([](int) { ADD_FAILURE() << "the program would have quit"; });
        ErrorReporter::setPresenter([this](const QString&, const QString& message) { reported << message; });
        // TruncString leaves its own font behind as the measuring font, so without this line the
        // estimates would depend on the order of the tests.
        SetCurrentMeasuringFont(QGuiApplication::font());
    }
    void TearDown() override { ErrorReporter::resetForTests(); }

    // A drawing surface of the given width with a fixed font.
    struct Surface {
        // A zero-wide QImage is null and can't be painted on, hence the minimum of 1. The font
        // size is in pixels, so widths don't depend on the screen's resolution.
        explicit Surface(int width)
            : image(std::max(width, 1), 20, QImage::Format_ARGB32)
            , painter(&image)
        {
            QFont font(QStringLiteral("DejaVu Sans"));
            font.setPixelSize(13);
            painter.setFont(font);
        }
        // The image must stand before the painter: members are built in this order and destroyed
        // in reverse, so the painter ends while its image still exists.
        QImage image;
        QPainter painter;
    };
    // Measures with the font of Surface, so the result can be compared with what Truncate measures
    // on such a surface.
    static int advance(const QString& text)
    {
        Surface s(1);
        return s.painter.fontMetrics().horizontalAdvance(text);
    }

    QStringList reported;
};

TEST_F(TextFittingTest, TruncateKeepsTheLongestStartThatFits)
{
    const QString text = QStringLiteral("abcdef");
    // The surface is narrower than the text on purpose: Truncate goes by the width it is given,
    // while TruncMid takes the width of the surface.
    Surface s(10);
    QPainter* p = &s.painter;
    EXPECT_EQ(Truncate(p, text, advance(text)), text);
    EXPECT_EQ(Truncate(p, text, advance(text) + 50), text);
    // A form that fits exactly is kept, and one spare pixel in the next check doesn't make room
    // for another letter.
    EXPECT_EQ(Truncate(p, text, advance(QStringLiteral("a..."))), QStringLiteral("a..."));
    EXPECT_EQ(Truncate(p, text, advance(QStringLiteral("abc...")) + 1), QStringLiteral("abc..."));
    // The bare dots are the shortest form and come back even when they are wider than the space.
    EXPECT_EQ(Truncate(p, QStringLiteral("W"), advance(QStringLiteral("W")) - 1), QStringLiteral("..."));
    EXPECT_EQ(Truncate(p, text, 0), QStringLiteral("..."));
    EXPECT_EQ(Truncate(p, text, -20), QStringLiteral("..."));

    // Every width below the whole text: a start of it plus "...", never all
    // of it, and the start is as long as fits.
    for (int width = 0; width < advance(text); ++width) {
        const QString cut = Truncate(p, text, width);
        ASSERT_TRUE(cut.endsWith(kEllipsis)) << width;
        const QString start = cut.chopped(3);
        ASSERT_LT(start.size(), text.size());
        ASSERT_TRUE(text.startsWith(start));
        // The width is checked only when some text is left, because the bare dots may exceed it.
        if (!start.isEmpty()) {
            ASSERT_LE(advance(cut), width);
        }
        // One more letter would have been too wide, which proves the start is the longest. With
        // five letters kept the next step would be the whole text, so there is nothing to compare.
        if (start.size() + 1 < text.size()) {
            ASSERT_GT(advance(text.left(start.size() + 1) + kEllipsis), width);
        }
    }
}

TEST_F(TextFittingTest, TruncMidStepsOneCharacterPairAtATime)
{
    const QString text = QStringLiteral("abcdefghij");
    const int margin = 4;
    for (const char* expected : { "abc...hij", "ab...ij", "a...j" }) {
        // The surface holds the expected form exactly, with the margin taken off at both sides.
        Surface s(advance(QString::fromLatin1(expected)) + 2 * margin);
        EXPECT_EQ(TruncMid(&s.painter, text, margin), QString::fromLatin1(expected));
    }
    Surface tiny(1 + 2 * margin);
    EXPECT_EQ(TruncMid(&tiny.painter, text, margin), QStringLiteral("..."));
    Surface wide(advance(text) + 2 * margin);
    EXPECT_EQ(TruncMid(&wide.painter, text, margin), text);
    // Five characters or fewer that do not fit: "..." at once.
    Surface narrow(advance(QStringLiteral("abcde")) - 1);
    EXPECT_EQ(TruncMid(&narrow.painter, QStringLiteral("abcde"), 0), QStringLiteral("..."));
    // A margin wider than half the surface leaves a negative width: "...".
    EXPECT_EQ(TruncMid(&wide.painter, text, 10000), QStringLiteral("..."));
}

TEST_F(TextFittingTest, WithoutAPainterTheFailureIsReported)
{
    // A null painter gives a null string and one report for each call, not an exception.
    EXPECT_EQ(Truncate(static_cast<QPainter*>(nullptr), QStringLiteral("abc"), 10), QString());
    EXPECT_EQ(TruncMid(nullptr, QStringLiteral("abc"), 2), QString());
    EXPECT_EQ(reported.size(), 2);
}

TEST_F(TextFittingTest, EstimatedWidthScalesByFontSizeAndLength)
{
    const QFontMetrics metrics(CurrentMeasuringFont());
    EXPECT_EQ(GetTextWidth(QString(), 11), 0);
    EXPECT_EQ(GetTextWidth(QStringLiteral("Peaceful Forest"), 0), 0);
    // 16 bytes: divisor sqrt(16) / 2 + 9 = 11, so size 11 gives the width.
    const QString sixteen = QStringLiteral("Rain on the Roof");
    // The divisor below rests on this byte count, so a changed text stops the test here.
    ASSERT_EQ(sixteen.toUtf8().size(), 16);
    EXPECT_EQ(GetTextWidth(sixteen, 11), metrics.horizontalAdvance(sixteen));
    // 4 bytes: divisor 10.
    const QString four = QStringLiteral("Rain");
    // sqrt(4) / 2 + 9 = 10, so the measured width grows by 11 / 10 and is then cut to a whole
    // number.
    EXPECT_EQ(GetTextWidth(four, 11), static_cast<int>(metrics.horizontalAdvance(four) * 11 / 10.0));
    // Bytes, not characters: "é" is two bytes.
    const QString accented = QStringLiteral("\u00e9\u00e9");
    // Two letters make 4 bytes and the divisor 10; counting letters would give about 9.71 and a
    // larger width.
    EXPECT_EQ(GetTextWidth(accented, 11),
        static_cast<int>(metrics.horizontalAdvance(accented) * 11.0 / (std::sqrt(4.0) / 2 + 9)));
}

TEST_F(TextFittingTest, TruncStringCutsAtTheEndOrInTheMiddleInTheNamedFont)
{
    const QString text = QStringLiteral("Maximum Soundfile Size for every mood");
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPointSize(12);
    const QFontMetrics metrics(font);
    // Half the full width forces a cut in both modes.
    const int width = metrics.horizontalAdvance(text) / 2;

    const QString end = TruncString(text, width, false, QStringLiteral("DejaVu Sans"), 12);
    EXPECT_LE(metrics.horizontalAdvance(end), width);
    EXPECT_TRUE(end.startsWith(QStringLiteral("Maxi")));
    EXPECT_FALSE(end.endsWith(QStringLiteral("mood")));

    const QString middle = TruncString(text, width, true, QStringLiteral("DejaVu Sans"), 12);
    EXPECT_LE(metrics.horizontalAdvance(middle), width);
    EXPECT_TRUE(middle.startsWith(QStringLiteral("Max")));
    EXPECT_TRUE(middle.endsWith(QStringLiteral("mood")));

    EXPECT_EQ(TruncString(text, 10000, true, QStringLiteral("DejaVu Sans"), 12), text);
    // The named font stays the one measured in.
    EXPECT_EQ(CurrentMeasuringFont().family(), QStringLiteral("DejaVu Sans"));
    // Callers that measure after TruncString get this font until another is set.
    EXPECT_EQ(CurrentMeasuringFont().pointSize(), 12);
    // Nothing fits at width 0 or less: the shortest form, no failure.
    EXPECT_LE(TruncString(text, -5, false, QStringLiteral("DejaVu Sans"), 12).size(), 1);
    EXPECT_TRUE(reported.isEmpty());
}

TEST_F(TextFittingTest, FontNumbersAndNames)
{
    EXPECT_GT(GetSystemFontSize(), 0);
    // Number 0 stands for the application's own font.
    EXPECT_EQ(GetFontNameFromID(0), QGuiApplication::font().family());
    const int id = GetFontIDFromName(QStringLiteral("DejaVu Sans"));
    ASSERT_GE(id, 0);
    EXPECT_EQ(GetFontNameFromID(id), QStringLiteral("DejaVu Sans"));
    // An unknown name gives -1, and numbers outside the list give an empty name.
    EXPECT_EQ(GetFontIDFromName(QStringLiteral("No Such Family 12345")), -1);
    EXPECT_EQ(GetFontNameFromID(-7), QString());
    EXPECT_EQ(GetFontNameFromID(32000), QString());
}

} // namespace
