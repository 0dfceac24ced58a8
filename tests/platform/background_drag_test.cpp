#include "platform/background_drag.h"
#include "state/window_settings.h"

#include <QApplication>
#include <QMouseEvent>
#include <QScreen>
#include <QWidget>
#include <gtest/gtest.h>

#include <memory>

// The background drag on the offscreen platform, where no window manager
// takes the move and the window follows the pointer itself.
namespace {

// A child of the window that takes no presses, as the program's panels and
// labels do.
class Panel : public QWidget {
public:
    using QWidget::QWidget;
};

class BackgroundDragTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        MainWindowSettings::resetModuleState();
        window = std::make_unique<QWidget>();
        window->setGeometry(100, 100, 300, 200);
        panel = new Panel(window.get());
        panel->setGeometry(10, 10, 100, 60);
        window->show();
    }
    void TearDown() override
    {
        window.reset();
        MainWindowSettings::resetModuleState();
    }
    // A press at `at` in `widget`, the pointer moved by `travel` with the
    // button held, and the button let go there.
    static void drag(QWidget* widget, QPoint at, QPoint travel, Qt::MouseButton button = Qt::LeftButton,
        Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        const QPointF global = widget->mapToGlobal(QPointF(at));
        QMouseEvent press(QEvent::MouseButtonPress, QPointF(at), global, button, button, modifiers);
        QApplication::sendEvent(widget, &press);
        QMouseEvent move(QEvent::MouseMove, QPointF(at + travel), global + QPointF(travel), Qt::NoButton,
            button, modifiers);
        QApplication::sendEvent(widget, &move);
        QMouseEvent release(QEvent::MouseButtonRelease, QPointF(at + travel), global + QPointF(travel),
            button, Qt::NoButton, modifiers);
        QApplication::sendEvent(widget, &release);
    }

    std::unique_ptr<QWidget> window;
    Panel* panel = nullptr;
};

// Only a left-button press without Control on the background begins a
// drag, only while "Window Drag" is on, and only once the pointer has gone
// the drag distance (Qt's 10 pixels here) from that press.
TEST_F(BackgroundDragTest, ADragOfTheBackgroundMovesTheWindowAndNothingElseDoes)
{
    const struct {
        const char* what;
        bool onPanel; // else the window's own background
        bool windowDrag;
        Qt::MouseButton button;
        Qt::KeyboardModifiers modifiers;
        QPoint travel;
        bool moves;
    } cases[] = {
        { "the background", false, true, Qt::LeftButton, Qt::NoModifier, { 30, 20 }, true },
        { "a panel on it", true, true, Qt::LeftButton, Qt::NoModifier, { -30, 25 }, true },
        { "Window Drag off", false, false, Qt::LeftButton, Qt::NoModifier, { 30, 20 }, false },
        { "the right button", false, true, Qt::RightButton, Qt::NoModifier, { 30, 20 }, false },
        { "Control-click", false, true, Qt::LeftButton, Qt::ControlModifier, { 30, 20 }, false },
        { "a click that slips", false, true, Qt::LeftButton, Qt::NoModifier, { 4, 5 }, false },
    };
    BackgroundDrag::install(window.get());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        MainWindowSettings::WindowDrag = c.windowDrag;
        window->move(100, 100);
        if (c.onPanel)
            drag(panel, { 50, 30 }, c.travel, c.button, c.modifiers);
        else
            drag(window.get(), { 120, 150 }, c.travel, c.button, c.modifiers);
        EXPECT_EQ(window->pos(), c.moves ? QPoint(100, 100) + c.travel : QPoint(100, 100));
    }
}

// A window that moves whatever the preference says (the mini controller).
TEST_F(BackgroundDragTest, AWindowThatIgnoresThePreferenceMovesWithItOff)
{
    MainWindowSettings::WindowDrag = false;
    BackgroundDrag::install(window.get(), BackgroundDrag::Preference::Ignored);
    const QPoint start = window->pos();
    drag(window.get(), { 120, 150 }, { 30, 20 });
    EXPECT_EQ(window->pos(), start + QPoint(30, 20));
}

// Dragged on past the top of the screen, the window stops with its top on
// the screen.
TEST_F(BackgroundDragTest, AWindowDraggedPastTheTopStopsThere)
{
    BackgroundDrag::install(window.get());
    const QPoint start = window->pos();
    drag(window.get(), { 120, 150 }, { 20, -400 });
    EXPECT_EQ(window->pos(), QPoint(start.x() + 20, window->screen()->availableGeometry().top()));
}

} // namespace
