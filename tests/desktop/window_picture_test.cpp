/*
 * Grabs parts of a small painted window through GetWindowPic and compares them pixel by pixel with
 * the expected black-and-white negative. The window is coloured by paintedWindow and is never
 * shown. The fixture collects the messages given to the error presenter, so that a quiet empty
 * result can be told from a reported one.
 */
#include "services/desktop/window_picture.h"
#include "services/error_reporter.h"

#include <QWidget>
#include <gtest/gtest.h>

namespace {

using namespace GlobalMethods;

class WindowPictureTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ErrorReporter::resetForTests();
        ErrorReporter::setQuitHandler([](int) { ADD_FAILURE() << "the program would have quit"; });
        ErrorReporter::setPresenter([this](const QString&, const QString& message) { reported << message; });
    }
    void TearDown() override { ErrorReporter::resetForTests(); }
    QStringList reported;
};

QWidget* paintedWindow(QWidget& window, const QColor& back, const QRect& darkPatch)
{
    window.resize(60, 40);
    QPalette palette = window.palette();
    palette.setColor(QPalette::Window, back);
    window.setPalette(palette);
    window.setAutoFillBackground(true);
    auto* patch = new QWidget(&window);
    patch->setGeometry(darkPatch);
    QPalette dark = patch->palette();
    dark.setColor(QPalette::Window, Qt::black);
    patch->setPalette(dark);
    patch->setAutoFillBackground(true);
    return &window;
}

TEST_F(WindowPictureTest, GrabIsAnOpaqueBlackAndWhiteNegative)
{
    QWidget window;
    // A plain inversion would turn 230 into 25; the exact black expected below holds only if the
    // picture is also reduced to two values.
    paintedWindow(window, QColor(230, 230, 230), QRect(10, 0, 10, 40));
    const QImage pic = GetWindowPic(&window, 5, 5, 20, 10);
    ASSERT_EQ(pic.size(), QSize(20, 10));
    for (int y = 0; y < 10; ++y) {
        for (int x = 0; x < 20; ++x) {
            // Light background (x 5..9 and 20..24 of the window) turns black,
            // the black patch (10..19) white.
            const bool patch = x + 5 >= 10 && x + 5 < 20;
            ASSERT_EQ(pic.pixel(x, y), patch ? qRgb(255, 255, 255) : qRgb(0, 0, 0)) << x << "," << y;
        }
    }
}

TEST_F(WindowPictureTest, OutsideTheWindowAndEmptyRectangles)
{
    QWidget window;
    paintedWindow(window, Qt::white, QRect(0, 0, 0, 0));
    // The window is 60 by 40, so from (50, 30) only 10 by 10 pixels lie on it, and picture point
    // (15, 15) is window point (65, 45).
    const QImage pic = GetWindowPic(&window, 50, 30, 20, 20);
    ASSERT_EQ(pic.size(), QSize(20, 20));
    EXPECT_EQ(pic.pixel(0, 0), qRgb(0, 0, 0)); // white window pixel, inverted
    EXPECT_EQ(pic.pixel(15, 15), qRgb(255, 255, 255)); // beyond the window: black, inverted
    EXPECT_TRUE(GetWindowPic(&window, 0, 0, 0, 10).isNull());
    EXPECT_TRUE(GetWindowPic(&window, 0, 0, -4, 10).isNull());
    // Zero and negative widths are quiet; only the null window that follows adds a message.
    EXPECT_TRUE(reported.isEmpty());
    EXPECT_TRUE(GetWindowPic(nullptr, 0, 0, 5, 5).isNull());
    EXPECT_EQ(reported.size(), 1);
}

} // namespace
