/*
 * Drives real drawn buttons through synthetic mouse, keyboard and accessibility events and checks
 * the signals, value, cursor and pixels that result. A fresh window holding one button is built
 * for each test, and a shared fake look supplies colours and the cursor preference. A press sets
 * the pressed and user-clicked state, and the release changes the value, raises Action and
 * MouseUp, then clears that state. Events go straight to the widget, so results do not hang on
 * where the real pointer is. Keyboard tests first need the window to be active, because focus
 * depends on it.
 */
#include "controls/drawn/button_canvas.h"
#include "fake_look.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QApplication>
#include <QCoreApplication>
#include <QEnterEvent>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>

namespace {

class ButtonCanvasTest : public ::testing::Test {
protected:
    // The window owns the button, so the raw pointer stays valid for as long as the window does.
    // The button covers x 20 to 79 and y 20 to 43 of the window, while test positions are relative
    // to the button. Waiting for exposure ensures the window is really on screen before events
    // arrive.
    void SetUp() override
    {
        window = std::make_unique<QWidget>();
        window->resize(200, 100);
        button = new ButtonCanvas(window.get(), &look);
        button->setGeometry(20, 20, 60, 24);
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    }

    // Sent by hand because the cursor and hover tests need an enter without a real pointer
    // crossing the edge. The three points are the local, scene and global positions.
    static void enter(QWidget* w)
    {
        QEnterEvent e(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
        QCoreApplication::sendEvent(w, &e);
    }
    static void leave(QWidget* w)
    {
        QEvent e(QEvent::Leave);
        QCoreApplication::sendEvent(w, &e);
    }

    // Declared before the window so that it is destroyed after it: the buttons are given its
    // address and must not outlive it.
    FakeLook look;
    std::unique_ptr<QWidget> window;
    ButtonCanvas* button = nullptr;
};

// Space is given to the button once Tab has given it the focus.
enum class Gesture { Click, ReleaseOutside, RightClick, Space };

// One row gives the state before a gesture, and then the value and signal counts expected after
// it. A buttonType of 0 keeps no value, 1 flips it, and 2 can be turned on but not off by
// clicking.
struct BehaviourCase {
    const char* name;
    int buttonType;
    bool valueBefore;
    bool enabled;
    Gesture gesture;
    bool valueAfter;
    int actions;
    int mouseUps;
};

TEST_F(ButtonCanvasTest, MouseBehaviourTable)
{
    const BehaviourCase cases[] = {
        { "push button", 0, false, true, Gesture::Click, false, 1, 1 },
        { "toggle turns on", 1, false, true, Gesture::Click, true, 1, 1 },
        { "toggle turns off", 1, true, true, Gesture::Click, false, 1, 1 },
        { "latch turns on", 2, false, true, Gesture::Click, true, 1, 1 },
        { "latch stays on", 2, true, true, Gesture::Click, true, 1, 1 },
        { "release outside still clicks", 1, false, true, Gesture::ReleaseOutside, true, 1, 1 },
        { "right click does nothing", 1, false, true, Gesture::RightClick, false, 0, 0 },
        { "disabled does nothing", 1, false, false, Gesture::Click, false, 0, 0 },
        { "Space presses a push button", 0, false, true, Gesture::Space, false, 1, 1 },
        { "Space turns a toggle on", 1, false, true, Gesture::Space, true, 1, 1 },
        { "Space turns a toggle off", 1, true, true, Gesture::Space, false, 1, 1 },
        { "Space sets a latch", 2, false, true, Gesture::Space, true, 1, 1 },
    };
    for (const BehaviourCase& c : cases) {
        SCOPED_TRACE(c.name);
        button->ButtonType = c.buttonType;
        // The value is set before the spies exist, and the spies are made anew for each row, so
        // the counts cover the gesture alone.
        button->setValue(c.valueBefore);
        button->setIsEnabled(c.enabled);
        QSignalSpy actions(button, &ButtonCanvas::Action);
        QSignalSpy ups(button, &ButtonCanvas::MouseUp);
        // Starts as the wrong answer. If the handler did not run, or ran before the value changed,
        // the comparison after the gesture would fail.
        bool valueSeenInAction = !c.valueAfter;
        const auto connection
            = QObject::connect(button, &ButtonCanvas::Action, [&] { valueSeenInAction = button->Value(); });
        switch (c.gesture) {
        case Gesture::Click:
            QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(30, 12));
            break;
        case Gesture::ReleaseOutside:
            QTest::mousePress(button, Qt::LeftButton, {}, QPoint(30, 12));
            // The point (150, 70) lies outside the 60 by 24 button, yet the release is still
            // delivered to it, as when a widget holds the mouse after a press.
            QTest::mouseRelease(button, Qt::LeftButton, {}, QPoint(150, 70));
            break;
        case Gesture::RightClick:
            QTest::mousePress(button, Qt::RightButton, {}, QPoint(30, 12));
            // Checked between press and release, since afterwards the button would be up whichever
            // mouse button had been used.
            EXPECT_FALSE(button->isPressed());
            QTest::mouseRelease(button, Qt::RightButton, {}, QPoint(30, 12));
            break;
        case Gesture::Space:
            // Tab moves the focus only within an active window. The key goes to the window first,
            // and the assertion then proves that the button took the focus before Space is sent.
            window->activateWindow();
            ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
            QTest::keyClick(window.get(), Qt::Key_Tab);
            ASSERT_EQ(QApplication::focusWidget(), button);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
            break;
        }
        // The lambda refers to a variable of this loop pass, while the button lives on into the
        // next one, so the connection has to end here.
        QObject::disconnect(connection);
        EXPECT_EQ(button->Value(), c.valueAfter);
        EXPECT_EQ(actions.count(), c.actions);
        EXPECT_EQ(ups.count(), c.mouseUps);
        if (c.actions > 0) {
            EXPECT_EQ(valueSeenInAction, c.valueAfter); // the handler sees the new value
        }
        EXPECT_FALSE(button->isPressed());
        EXPECT_FALSE(button->userClicked);
        // The next row sets its type and value before its enabled state, so without this it would
        // do so on a button that was still disabled.
        button->setIsEnabled(true);
    }
}

TEST_F(ButtonCanvasTest, UserClickedTellsAMouseClickFromCode)
{
    button->ButtonType = 1;
    bool seen = false;
    QObject::connect(button, &ButtonCanvas::Action, [&] { seen = button->userClicked; });

    QTest::mousePress(button, Qt::LeftButton, {}, QPoint(10, 10));
    // The flag is already up at the press, stays up while Action runs, and is down again once the
    // release has been handled.
    EXPECT_TRUE(button->userClicked);
    EXPECT_TRUE(button->isPressed());
    QTest::mouseRelease(button, Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_TRUE(seen);
    EXPECT_FALSE(button->userClicked);

    // The mouse leaves the button before the release: a click, not the user's.
    QTest::mousePress(button, Qt::LeftButton, {}, QPoint(10, 10));
    QSignalSpy exits(button, &ButtonCanvas::MouseExit);
    QTest::mouseMove(button, QPoint(120, 60));
    EXPECT_EQ(exits.count(), 1);
    QTest::mouseRelease(button, Qt::LeftButton, {}, QPoint(120, 60));
    // The first click left this true, so false proves that Action was raised a second time, now
    // with the flag cleared by the mouse leaving.
    EXPECT_FALSE(seen);

    // Code raises nothing.
    QSignalSpy actions(button, &ButtonCanvas::Action);
    QSignalSpy ups(button, &ButtonCanvas::MouseUp);
    // Negating the current value guarantees a real change, so the silence is not just the result
    // of setting the same value again.
    button->setValue(!button->Value());
    EXPECT_EQ(actions.count(), 0);
    EXPECT_EQ(ups.count(), 0);
    EXPECT_FALSE(button->userClicked);
}

TEST_F(ButtonCanvasTest, DisabledWhileHeldEndsWithMouseUpButNoAction)
{
    button->ButtonType = 1;
    QSignalSpy actions(button, &ButtonCanvas::Action);
    QSignalSpy ups(button, &ButtonCanvas::MouseUp);
    QTest::mousePress(button, Qt::LeftButton, {}, QPoint(10, 10));
    // Disabling between press and release must not leave the button stuck down. The release still
    // ends the press with MouseUp, but the toggle keeps its old value.
    button->setIsEnabled(false);
    QTest::mouseRelease(button, Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_EQ(actions.count(), 0);
    EXPECT_EQ(ups.count(), 1);
    EXPECT_FALSE(button->Value());
    EXPECT_FALSE(button->isPressed());
}

TEST_F(ButtonCanvasTest, FingerCursorOnlyWhenWantedAndEnabled)
{
    enter(button);
    EXPECT_EQ(button->cursor().shape(), Qt::PointingHandCursor);
    leave(button);
    EXPECT_EQ(button->cursor().shape(), Qt::ArrowCursor);

    look.finger = false;
    // A cursor that is neither the arrow nor the finger shows that entering left it untouched.
    // Leaving restores the arrow even then.
    button->setCursor(Qt::IBeamCursor);
    enter(button);
    EXPECT_EQ(button->cursor().shape(), Qt::IBeamCursor); // left alone
    leave(button);
    EXPECT_EQ(button->cursor().shape(), Qt::ArrowCursor);
}

TEST_F(ButtonCanvasTest, PaintsItsFaceWithTransparentCorners)
{
    button->btnShape = 0;
    QImage image = blankImage(60, 24, QColor(1, 2, 3));
    // Passing only DrawChildren leaves out the widget's background, so the nearly black fill shows
    // wherever the face paints nothing.
    button->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    EXPECT_EQ(pixel(image, 0, 0), QColor(1, 2, 3));
    // Brightness falls by 0.45 over the full height. At row 4 of 24 that is 0.45 * 4 / 24 = 0.075
    // below the base colour, while finalButtonColor keeps the unshaded base.
    EXPECT_TRUE(closeTo(pixel(image, 30, 4), shaded(look.colours[2], look.colours[2].valueF() - 0.45 * 4 / 24)));
    EXPECT_EQ(button->finalButtonColor(), look.colours[2]);

    // Resized: the face follows the new size.
    button->resize(40, 40);
    image = blankImage(40, 40, QColor(1, 2, 3));
    button->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    EXPECT_EQ(button->picture().size(), QSize(40, 40));
    EXPECT_NE(pixel(image, 20, 38), QColor(1, 2, 3));

    // An empty size must give a null image rather than a failed paint.
    button->resize(0, 0);
    EXPECT_TRUE(button->makeButton().isNull());
}

TEST_F(ButtonCanvasTest, CloseBoxLightsUpAndClosesItsWindowAfterMouseUp)
{
    auto* box = new CloseButtonClass(window.get(), &look);
    box->setGeometry(150, 10, 14, 14);
    box->show();
    EXPECT_EQ(box->ButtonColor, QColor(0xAA, 0x01, 0x01));
    EXPECT_TRUE(box->Text.isEmpty());
    EXPECT_EQ(box->btnType, 105);
    EXPECT_EQ(box->toolTip(), QStringLiteral("Click to close window"));

    enter(box);
    EXPECT_EQ(box->Text, QStringLiteral("x"));
    EXPECT_EQ(box->ButtonColor, QColor(0xFF, 0x00, 0x00));
    leave(box);
    EXPECT_TRUE(box->Text.isEmpty());
    EXPECT_EQ(box->ButtonColor, QColor(0xAA, 0x01, 0x01));

    bool visibleAtMouseUp = false;
    // The handler records whether the window was still visible when MouseUp was raised. True here
    // and hidden afterwards proves the order: signal first, close second.
    QObject::connect(box, &ButtonCanvas::MouseUp, [&] { visibleAtMouseUp = window->isVisible(); });
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(7, 7));
    EXPECT_TRUE(visibleAtMouseUp);
    EXPECT_FALSE(window->isVisible());

    // Space on the focused box closes it the same way.
    window->show();
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    box->setFocus(Qt::TabFocusReason);
    // Reset because the mouse click above left it true, which would hide a missing MouseUp from
    // the keyboard.
    visibleAtMouseUp = false;
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    EXPECT_TRUE(visibleAtMouseUp);
    EXPECT_FALSE(window->isVisible());
}

TEST_F(ButtonCanvasTest, AccessibilityTellsRoleNameStateAndPresses)
{
    button->ButtonType = 1;
    button->btnType = 5;
    button->TextLabel = QStringLiteral("Mute");
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(button);
    ASSERT_NE(face, nullptr);
    // A toggle is heard as a check box, whose state a screen reader says.
    EXPECT_EQ(face->role(), QAccessible::CheckBox);
    EXPECT_EQ(face->text(QAccessible::Name), QStringLiteral("Mute"));
    EXPECT_TRUE(face->state().checkable);
    EXPECT_FALSE(face->state().checked);

    QSignalSpy actions(button, &ButtonCanvas::Action);
    ASSERT_NE(face->actionInterface(), nullptr);
    face->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    // The press is done once the accessibility call has returned.
    EXPECT_EQ(actions.count(), 0);
    // The queued press runs only when events are processed. Until then the spy stays at zero and
    // the toggle is unchanged.
    QCoreApplication::processEvents();
    EXPECT_EQ(actions.count(), 1);
    EXPECT_TRUE(face->state().checked);
    EXPECT_EQ(face->text(QAccessible::Value), QStringLiteral("on"));

    // A textless button still has a name.
    button->TextLabel.clear();
    button->btnType = 2;
    EXPECT_FALSE(face->text(QAccessible::Name).isEmpty());
    button->setIsEnabled(false);
    EXPECT_TRUE(face->state().disabled);
    // A push button, with no state, is heard as a button.
    button->ButtonType = 0;
    // The same interface object is asked again after ButtonType changes, so role and state have to
    // be read from the button at each query and not stored.
    EXPECT_EQ(face->role(), QAccessible::Button);
    EXPECT_FALSE(face->state().checkable);
}

} // namespace
