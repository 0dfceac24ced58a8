/*
 * Checks the program's one shared colour panel and the clickable colour swatches. The panel tests
 * set colours through NSColorPanel or in the dialog behind it and watch what observers hear. The
 * swatch tests send clicks, keys, accessibility actions and enter or leave events to real widgets,
 * then read the result from selection, signals, cursor or single pixels of the drawn image. The
 * panel's colour, the selected swatch and the pointing-finger preference are shared beyond one
 * object, so tests set the state they depend on first.
 */
#include "controls/swatch/color_select_canvas.h"
#include "platform/colorpanel/color_panel.h"
#include "services/appearance.h"
#include "services/globals.h"

#include <QAccessible>
#include <QApplication>
#include <QColorDialog>
#include <QCoreApplication>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

namespace {

TEST(ColorPanel, IsOneNonModalDialogWithoutButtons)
{
    // Later calls must return this same dialog: observers and the program's colour all hang on the
    // one instance.
    QColorDialog* panel = NSColorPanel::PanelRef();
    EXPECT_EQ(NSColorPanel::PanelRef(), panel);
    EXPECT_FALSE(panel->isModal());
    EXPECT_TRUE(panel->testOption(QColorDialog::NoButtons));
    EXPECT_TRUE(panel->testOption(QColorDialog::DontUseNativeDialog));
    NSColorPanel::Show();
    EXPECT_TRUE(NSColorPanel::Visible());
    NSColorPanel::Close();
    EXPECT_FALSE(NSColorPanel::Visible());
}

TEST(ColorPanel, AColourSetIsReadBackUnchangedAndOpaque)
{
    NSColorPanel::SetSelectedColor(QColor(255, 128, 0));
    EXPECT_EQ(NSColorPanel::SelectedColor(), QColor(255, 128, 0));
    NSColorPanel::SetSelectedColor(QColor(10, 20, 30, 0));
    // QColor's comparison includes alpha, and the expected colour is opaque by default, so this
    // already fails if the 0 were kept.
    EXPECT_EQ(NSColorPanel::SelectedColor(), QColor(10, 20, 30));
    EXPECT_EQ(NSColorPanel::PanelRef()->currentColor().alpha(), 255);
}

TEST(ColorPanel, ObserversHearChangesUntilUnregistered)
{
    // Gives the panel a known colour before the spies listen, so that the next one is a real
    // change whatever an earlier test left, and this one is not counted.
    NSColorPanel::SetSelectedColor(QColor(1, 2, 3));
    NSColorPanelObserver first;
    NSColorPanelObserver second;
    QSignalSpy heardFirst(&first, &NSColorPanelObserver::ColorChanged);
    QSignalSpy heardSecond(&second, &NSColorPanelObserver::ColorChanged);

    // A change made in the panel, as the user makes it.
    NSColorPanel::PanelRef()->setCurrentColor(QColor(40, 50, 60));
    // ASSERT rather than EXPECT, because the next line indexes the list and must not run on an
    // empty one.
    ASSERT_EQ(heardFirst.size(), 1);
    EXPECT_EQ(heardFirst.at(0).at(0).value<QColor>(), QColor(40, 50, 60));
    EXPECT_EQ(heardSecond.size(), 1);
    // A colour set by the program is told as well, as the panel's own change.
    NSColorPanel::SetSelectedColor(QColor(255, 128, 0));
    EXPECT_EQ(heardFirst.size(), 2);

    first.Unregister();
    NSColorPanel::SetSelectedColor(QColor(7, 8, 9));
    EXPECT_EQ(heardFirst.size(), 2);
    // Unregistering concerns one observer alone: the second has now heard the dialog's change and
    // both colours set by the program.
    EXPECT_EQ(heardSecond.size(), 3);
    // Raises the signal on the observer itself, so it is heard even though `first` is no longer
    // registered.
    first.CallColorChangedEvent(QColor(1, 1, 1));
    ASSERT_EQ(heardFirst.size(), 3);
    EXPECT_EQ(heardFirst.at(2).at(0).value<QColor>(), QColor(1, 1, 1));
}

class SwatchTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        window.resize(200, 60);
        for (int i = 0; i < 2; ++i) {
            // The window is the parent and deletes the swatches, so the fixture has no clean-up of
            // its own.
            swatches[i] = new colorSelectCanvas(&window);
            swatches[i]->setGeometry(10 + i * 50, 10, 40, 30);
        }
        // Only this swatch gets a fixed colour; tests on the other one have to ask for its colour.
        swatches[0]->myColor = QColor(0x33, 0x66, 0x99);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    }
    static QImage shot(colorSelectCanvas* swatch) { return swatch->grab().toImage(); }

    QWidget window;
    colorSelectCanvas* swatches[2] = {};
};

TEST(SwatchLook, FramesAndFill)
{
    const QSize size(20, 16);
    const QColor fill(0x10, 0x80, 0x20);
    struct Case {
        bool enabled, selected;
        int frame;
        QColor background;
    };
    // The frame is 1 pixel wide, or 2 when selected. A disabled swatch has none even if selected,
    // and its background is grey instead of white.
    const Case cases[] = {
        { true, false, 1, QColor(0xFF, 0xFF, 0xFF) },
        { true, true, 2, QColor(0xFF, 0xFF, 0xFF) },
        { false, true, 0, QColor(0x80, 0x80, 0x80) },
        { false, false, 0, QColor(0x80, 0x80, 0x80) },
    };
    for (const Case& c : cases) {
        const QImage image = renderColorSwatch(size, 1.0, fill, c.enabled, c.selected);
        // Steps inwards from the left edge at mid-height and from the bottom right corner. With a
        // frame of 1, pixel 0 is black and pixel 1 is already background.
        for (int i = 0; i < 2; ++i) {
            const QColor edge = image.pixelColor(i, 8);
            EXPECT_EQ(edge, i < c.frame ? QColor(Qt::black) : c.background) << c.enabled << c.selected << i;
            EXPECT_EQ(image.pixelColor(19 - i, 15 - i), i < c.frame ? QColor(Qt::black) : c.background);
        }
        EXPECT_EQ(image.pixelColor(2, 8), c.background);
        // The fill keeps 3 pixels clear on each side: in 20 by 16 it runs from (3, 3) to (16, 12),
        // and the pixels beside it at x = 2 and x = 17 are background.
        EXPECT_EQ(image.pixelColor(3, 3), fill);
        EXPECT_EQ(image.pixelColor(16, 12), fill);
        EXPECT_EQ(image.pixelColor(17, 8), c.background);
    }
}

TEST_F(SwatchTest, AClickSelectsThisSwatchAndRaisesActionBeforeMouseDown)
{
    QStringList order;
    QObject::connect(swatches[1], &colorSelectCanvas::Action, [&] { order << "Action"; });
    QObject::connect(swatches[1], &colorSelectCanvas::MouseDown,
        [&](int x, int y) { order << QStringLiteral("MouseDown %1 %2").arg(x).arg(y); });
    QTest::mouseClick(swatches[0], Qt::LeftButton);
    EXPECT_TRUE(swatches[0]->IsSelected());
    // Pixel 1 at mid-height is the inner ring of the frame, black only while the swatch is
    // selected; this one point tells the two looks apart.
    EXPECT_EQ(shot(swatches[0]).pixelColor(1, 15), QColor(Qt::black));

    // An explicit point away from the centre, so that the coordinates passed on by MouseDown can
    // be told from a default.
    QTest::mouseClick(swatches[1], Qt::LeftButton, {}, QPoint(5, 6));
    EXPECT_EQ(order, (QStringList { "Action", "MouseDown 5 6" }));
    EXPECT_TRUE(swatches[1]->IsSelected());
    // Selecting one swatch takes the selection from the other, which must also repaint itself, as
    // the next pixel shows.
    EXPECT_FALSE(swatches[0]->IsSelected());
    EXPECT_EQ(shot(swatches[0]).pixelColor(1, 15), QColor(Qt::white));
    EXPECT_EQ(shot(swatches[0]).pixelColor(10, 15), QColor(0x33, 0x66, 0x99));
}

TEST_F(SwatchTest, CancelClickUnselectsUntilTheNextClick)
{
    QTest::mouseClick(swatches[0], Qt::LeftButton);
    swatches[0]->CancelClick();
    EXPECT_FALSE(swatches[0]->IsSelected());
    EXPECT_EQ(shot(swatches[0]).pixelColor(1, 15), QColor(Qt::white));
    QTest::mouseClick(swatches[0], Qt::LeftButton);
    EXPECT_TRUE(swatches[0]->IsSelected());
}

TEST_F(SwatchTest, ASwatchNeverShownIsNeverSelected)
{
    colorSelectCanvas hidden;
    EXPECT_FALSE(hidden.IsSelected());
    QTest::mouseClick(swatches[0], Qt::LeftButton);
    // Leaves no swatch selected at all; one that was never shown must not be mistaken for that
    // empty selection.
    swatches[0]->CancelClick();
    EXPECT_FALSE(hidden.IsSelected());
}

TEST_F(SwatchTest, DisabledIsGreyWithoutFrameAndTakesNoClick)
{
    // Selected first, so that the grey pixels below show that being disabled overrides the
    // selection's frame.
    QTest::mouseClick(swatches[0], Qt::LeftButton);
    swatches[0]->SetIsEnabled(false);
    EXPECT_FALSE(swatches[0]->isEnabled());
    const QImage image = shot(swatches[0]);
    EXPECT_EQ(image.pixelColor(0, 0), QColor(0x80, 0x80, 0x80));
    EXPECT_EQ(image.pixelColor(1, 15), QColor(0x80, 0x80, 0x80));
    // Attached after the first click, so it counts only what the disabled swatch does.
    QSignalSpy actions(swatches[0], &colorSelectCanvas::Action);
    QTest::mouseClick(swatches[0], Qt::LeftButton);
    EXPECT_EQ(actions.size(), 0);
}

// Heard as a push button that says its colour after its name, with no
// on/off state (a button with one is heard as a check box), whether it is
// the swatch clicked last or not; its press clicks it.
TEST_F(SwatchTest, AccessibleAsAPressableButtonWithItsColour)
{
    swatches[0]->setAccessibleName("Window background colour");
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(swatches[0]);
    ASSERT_NE(face, nullptr);
    EXPECT_EQ(face->role(), QAccessible::Button);
    EXPECT_EQ(face->text(QAccessible::Name), "Window background colour: #336699");
    EXPECT_EQ(face->text(QAccessible::Value), "#336699");
    // With no accessible name set, a general label takes its place, and the colour still follows
    // it.
    EXPECT_EQ(QAccessible::queryAccessibleInterface(swatches[1])->text(QAccessible::Name),
        "Colour swatch: " + swatches[1]->myColor.name());
    QAccessibleActionInterface* actions = face->actionInterface();
    ASSERT_NE(actions, nullptr);
    actions->doAction(QAccessibleActionInterface::pressAction());
    // Lets pending events run, so the check also holds if the press is queued rather than handled
    // at once.
    QCoreApplication::processEvents();
    EXPECT_TRUE(swatches[0]->IsSelected());
    // Asked again after the press, because being selected must not turn the button into one with
    // an on/off state.
    EXPECT_EQ(face->role(), QAccessible::Button);
    EXPECT_FALSE(face->state().checkable);
    EXPECT_FALSE(face->state().checked);
}

// Tab reaches a swatch and Space clicks it, as its press does.
TEST_F(SwatchTest, SpaceClicksTheSwatchTabFocused)
{
    // Without an active window QApplication::focusWidget() is null, and the keys below would have
    // no target.
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    swatches[0]->setFocus(Qt::TabFocusReason);
    // Tab order follows the order of creation, so the second swatch comes next.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), swatches[1]);
    QSignalSpy actions(swatches[1], &colorSelectCanvas::Action);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    EXPECT_EQ(actions.size(), 1);
    EXPECT_TRUE(swatches[1]->IsSelected());
}

TEST_F(SwatchTest, PointingFingerOnlyWhileThePreferenceIsOn)
{
    Appearance::useTheFinger = true;
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    QCoreApplication::sendEvent(swatches[0], &enter);
    EXPECT_EQ(swatches[0]->cursor().shape(), Qt::PointingHandCursor);
    // Leaving brings the arrow back, which the last check needs: otherwise the hand from the first
    // enter could still be there.
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(swatches[0], &leave);
    EXPECT_EQ(swatches[0]->cursor().shape(), Qt::ArrowCursor);
    Appearance::useTheFinger = false;
    QCoreApplication::sendEvent(swatches[0], &enter);
    EXPECT_EQ(swatches[0]->cursor().shape(), Qt::ArrowCursor);
    // The preference is global, so it is switched on again for whatever runs next.
    Appearance::useTheFinger = true;
}

} // namespace
