// The information ticker on a real X server: its steps go straight into its
// own X window, which is read back from the server and compared with the
// same state drawn offscreen.
#include "controls/drawn/drawn_look.h"
#include "controls/drawn/scrolling_text_canvas.h"
#include "drawn/fake_look.h"
#include "services/error_reporter.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QPainter>
#include <QPoint>
#include <QRect>
#include <QTest>
#include <QWidget>
#include <QWindow>
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <utility>

#ifdef GLIMWAVER_HAVE_XCB
#include <xcb/xcb.h>

namespace {

// Counts a widget's paint events.
class PaintCount : public QObject {
public:
    explicit PaintCount(QWidget* w) { w->installEventFilter(this); }
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::Paint)
            ++paints;
        return false;
    }
    int paints = 0;
};

class X11TickerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
        ErrorReporter::resetForTests();
        ErrorReporter::setPresenter([this](const QString&, const QString& message) { reported << message; });
        window = std::make_unique<QWidget>();
        window->setGeometry(200, 200, 240, 60);
        panel = new MarqueeCanvas(window.get());
        panel->setGeometry(10, 10, 190, 40);
        panel->setColor(kColour);
        ticker = new ScrollingTextCanvas(panel, &look);
        ticker->setGeometry(9, 6, 152, 16);
        ticker->Bold = false;
        ticker->setColor(kColour);
    }
    void TearDown() override
    {
        window.reset();
        ErrorReporter::resetForTests();
        EXPECT_TRUE(reported.isEmpty()) << reported.join(QLatin1Char('\n')).toStdString();
    }

    // Shows the window and waits until the ticker draws straight.
    void showTicker()
    {
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        ASSERT_TRUE(QTest::qWaitFor([&] { return ticker->drawsStraight(); }, 3000));
        ASSERT_TRUE(QTest::qWaitFor([&] { return shown() == drawn(); }, 3000));
    }

    // What the X server shows in the ticker's window, asked through the
    // program's own connection (which sends what it holds first).
    QImage shown() const { return shownTo(qGuiApp->nativeInterface<QNativeInterface::QX11Application>()->connection()); }

    // The same, asked through connection c.
    QImage shownTo(xcb_connection_t* c) const
    {
        return readBack(c, static_cast<xcb_window_t>(ticker->winId()), QRect(QPoint(0, 0), ticker->size()));
    }

    // What the X server shows of the whole window in r, the ticker's own
    // window and whatever lies beneath it composed.
    QImage shownInWindowAt(const QRect& r) const
    {
        return readBack(qGuiApp->nativeInterface<QNativeInterface::QX11Application>()->connection(),
            static_cast<xcb_window_t>(window->winId()), r);
    }

    static QImage readBack(xcb_connection_t* c, xcb_window_t id, const QRect& r)
    {
        xcb_get_image_reply_t* reply = xcb_get_image_reply(c,
            xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, id, static_cast<int16_t>(r.x()),
                static_cast<int16_t>(r.y()), static_cast<quint16>(r.width()),
                static_cast<quint16>(r.height()), ~0u),
            nullptr);
        if (reply == nullptr)
            return {};
        QImage image(r.size(), QImage::Format_RGB32);
        const uint8_t* data = xcb_get_image_data(reply);
        if (xcb_get_image_data_length(reply) >= image.sizeInBytes())
            for (int y = 0; y < image.height(); ++y)
                for (int x = 0; x < image.width(); ++x) {
                    quint32 p = 0;
                    std::memcpy(&p, data + (qsizetype(y) * image.width() + x) * 4, 4);
                    image.setPixel(x, y, 0xff000000u | p);
                }
        std::free(reply);
        return image;
    }

    // The ticker's state drawn from scratch, offscreen.
    QImage drawn() const
    {
        QImage image(ticker->size(), QImage::Format_RGB32);
        image.fill(Qt::red);
        const QFont font = PixelFont(look.fontSize, false);
        QPainter g(&image);
        TickerLines lines;
        paintTicker(g, ticker->machine(), lines, ticker->backgroundPic(), font, QFontMetrics(font).ascent(),
            ticker->textColor());
        return image;
    }

    const QColor kColour { 0x28, 0x48, 0x70 };
    FakeLook look;
    std::unique_ptr<QWidget> window;
    MarqueeCanvas* panel = nullptr;
    ScrollingTextCanvas* ticker = nullptr;
    QStringList reported;
};

TEST_F(X11TickerTest, EveryStepIsPutStraightIntoTheWindowAsTheOffscreenDrawing)
{
    struct Case {
        QStringList lines;
        const char* what;
    };
    const Case cases[] {
        { { QStringLiteral("Rain Forest (key of C), Piano, Strings, Flute and Wind"),
              QStringLiteral("Evening Bells, Harp and Choir (key of G)") },
            "two wide lines scroll and roll" },
        { { QStringLiteral("One line wider than the ticker, scrolled there and back") }, "one wide line" },
        { { QStringLiteral("Short"), QString(), QStringLiteral("A wide line after an empty one, then round") },
            "a centred line, an empty one, a wide one" },
    };
    showTicker();
    for (const Case& c : cases) {
        ticker->setText(c.lines);
        ticker->setTime(std::vector<double>(static_cast<size_t>(c.lines.size()), 0.1));
        // The new lines show at the next paint.
        ASSERT_TRUE(QTest::qWaitFor([&] { return shown() == drawn(); }, 3000)) << c.what;
        const PaintCount count(ticker);
        const long puts = ticker->straightPuts();
        const long kept = ticker->keptStrips();
        int scrolled = 0, rolled = 0, lines = 0;
        QString line = ticker->machine().textString1;
        for (int step = 0; step < 300; ++step) {
            ticker->Update();
            const TickerMachine& m = ticker->machine();
            scrolled += m.X1 < 0 ? 1 : 0;
            rolled += m.Y1 != m.Ly ? 1 : 0;
            lines += std::exchange(line, m.textString1) != m.textString1 ? 1 : 0;
            // No event is handled between the step and the read-back: the
            // window shows the step at once.
            ASSERT_EQ(shown(), drawn()) << c.what << ", step " << step;
        }
        EXPECT_GT(scrolled, 20) << c.what;
        EXPECT_EQ(rolled > 0, c.lines.size() > 1) << c.what;
        EXPECT_GT(ticker->straightPuts() - puts, 40) << c.what;
        // A line's strip goes to the server once each time the line comes
        // up; its steps are copies.
        EXPECT_GE(ticker->keptStrips() - kept, 1) << c.what;
        EXPECT_LE(ticker->keptStrips() - kept, lines + 1) << c.what;
        QCoreApplication::processEvents();
        EXPECT_EQ(count.paints, 0) << c.what << ": the steps went through a paint";
    }
}

TEST_F(X11TickerTest, AStepReachesTheServerOnceTheEventLoopGoesOn)
{
    // Another client reads the window back, so nothing waited for on the
    // program's own connection sends the step: the event loop has to.
    showTicker();
    const std::unique_ptr<xcb_connection_t, decltype(&xcb_disconnect)> other(xcb_connect(nullptr, nullptr),
        &xcb_disconnect);
    ASSERT_EQ(xcb_connection_has_error(other.get()), 0);
    ticker->setText({ QStringLiteral("Rain Forest (key of C), Piano, Strings, Flute and Wind") });
    ticker->setTime({ 0.1 });
    ASSERT_TRUE(QTest::qWaitFor([&] { return shown() == drawn(); }, 3000));
    const long puts = ticker->straightPuts();
    for (int step = 0; step < 30; ++step) {
        ticker->Update();
        const QImage expected = drawn();
        ASSERT_TRUE(QTest::qWaitFor([&] { return shownTo(other.get()) == expected; }, 3000)) << "step " << step;
    }
    EXPECT_GT(ticker->straightPuts() - puts, 10);
}

TEST_F(X11TickerTest, AnExposureOrARepaintShowsTheCurrentFrame)
{
    showTicker();
    ticker->setText({ QStringLiteral("Rain Forest (key of C), Piano, Strings, Flute and Wind"),
        QStringLiteral("Play In Order") });
    ticker->setTime({ 0.1, 0.1 });
    for (int step = 0; step < 40; ++step)
        ticker->Update();
    ASSERT_TRUE(QTest::qWaitFor([&] { return shown() == drawn(); }, 3000));

    // Another window over the ticker, then gone: the server exposes it.
    {
        QWidget cover;
        cover.setWindowFlags(Qt::X11BypassWindowManagerHint | Qt::FramelessWindowHint);
        cover.setGeometry(window->mapToGlobal(QPoint(0, 0)).x(), window->mapToGlobal(QPoint(0, 0)).y(), 240, 60);
        QPalette palette = cover.palette();
        palette.setColor(QPalette::Window, Qt::magenta);
        cover.setPalette(palette);
        cover.setAutoFillBackground(true);
        cover.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&cover));
        ASSERT_TRUE(QTest::qWaitFor([&] { return shown() != drawn(); }, 3000)) << "never covered";
        for (int step = 0; step < 10; ++step)
            ticker->Update();
    }
    EXPECT_TRUE(QTest::qWaitFor([&] { return shown() == drawn(); }, 3000)) << "uncovered";

    // Hidden while stepping, shown again.
    window->hide();
    for (int step = 0; step < 10; ++step)
        ticker->Update();
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    EXPECT_TRUE(QTest::qWaitFor([&] { return shown() == drawn(); }, 3000)) << "shown again";

    // A repaint puts the whole frame, whatever the window held.
    const PaintCount count(ticker);
    const long puts = ticker->straightPuts();
    ticker->repaint();
    EXPECT_EQ(count.paints, 1);
    EXPECT_EQ(ticker->straightPuts(), puts + 1);
    EXPECT_EQ(shown(), drawn());
}

TEST_F(X11TickerTest, ARecolouringAResizeAndAGrabShowTheTickerAsDrawn)
{
    showTicker();
    ticker->setText({ QStringLiteral("Rain Forest (key of C), Piano, Strings, Flute and Wind") });
    ticker->setTime({ 0.1 });
    for (int step = 0; step < 30; ++step)
        ticker->Update();

    const QColor other(0x70, 0x30, 0x30);
    look.text = Qt::yellow;
    panel->setColor(other);
    ticker->setColor(other);
    EXPECT_TRUE(QTest::qWaitFor([&] { return shown() == drawn(); }, 3000)) << "recoloured";
    EXPECT_EQ(ticker->textColor(), QColor(Qt::yellow));

    ticker->resize(120, 16);
    ticker->updateTextSize();
    EXPECT_TRUE(QTest::qWaitFor([&] { return ticker->backgroundPic().width() == 120 && shown() == drawn(); }, 3000))
        << "resized";
    for (int step = 0; step < 30; ++step) {
        ticker->Update();
        ASSERT_EQ(shown(), drawn()) << "resized, step " << step;
    }

    // A picture of the window (the program's screenshot) paints the ticker
    // through Qt, as it shows.
    const QImage picture = window->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QImage area = picture.copy(QRect(ticker->mapTo(window.get(), QPoint(0, 0)), ticker->size()));
    EXPECT_EQ(area, drawn());
    EXPECT_TRUE(ticker->drawsStraight());
    EXPECT_EQ(shown(), drawn());
}

TEST_F(X11TickerTest, WithoutAnOpaqueBackgroundQtPaintsTheTicker)
{
    // A see-through colour lets the panel show through, which only Qt's
    // painting composes.
    ticker->setColor(QColor(0x28, 0x48, 0x70, 128));
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    QTest::qWait(50);
    EXPECT_FALSE(ticker->drawsStraight());
    ticker->setColor(kColour);
    EXPECT_TRUE(QTest::qWaitFor([&] { return ticker->drawsStraight() && shown() == drawn(); }, 3000));
    // And back.
    ticker->setColor(QColor(0x28, 0x48, 0x70, 128));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !ticker->drawsStraight(); }, 3000));
    const PaintCount count(ticker);
    ticker->setText({ QStringLiteral("Rain Forest (key of C), Piano, Strings, Flute and Wind") });
    ticker->Update();
    EXPECT_TRUE(QTest::qWaitFor([&] { return count.paints > 0; }, 3000));
}

TEST_F(X11TickerTest, ItsWindowMovesWithAnAncestorThatHasNone)
{
    // The panel inside a part of the window without an X window of its own,
    // which a toolbar shown above moves down and hidden again moves back up.
    window.reset();
    window = std::make_unique<QWidget>();
    window->setGeometry(200, 200, 240, 140);
    auto* content = new QWidget(window.get());
    content->setGeometry(0, 0, 240, 60);
    panel = new MarqueeCanvas(content);
    panel->setGeometry(10, 10, 190, 40);
    panel->setColor(kColour);
    ticker = new ScrollingTextCanvas(panel, &look);
    ticker->setGeometry(9, 6, 152, 16);
    ticker->Bold = false;
    ticker->setColor(kColour);
    showTicker();
    ticker->setText({ QStringLiteral("Rain Forest (key of C), Piano, Strings, Flute and Wind") });
    ticker->setTime({ 0.1 });
    for (const int top : { 65, 0, 30 }) {
        content->move(0, top);
        for (int step = 0; step < 5; ++step)
            ticker->Update();
        const QRect place(ticker->mapTo(window.get(), QPoint(0, 0)), ticker->size());
        EXPECT_TRUE(QTest::qWaitFor([&] { return shownInWindowAt(place) == drawn(); }, 3000))
            << "the content at " << top << ": the ticker is not shown where its panel has it";
        EXPECT_EQ(ticker->windowHandle()->geometry(), place);
        EXPECT_EQ(ticker->pos(), QPoint(9, 6));
    }
}

} // namespace

#endif
