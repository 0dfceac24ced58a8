/*
 * Checks a label that wraps and shortens its text to fit, and check boxes and radio buttons that
 * tell a user's click from a change made in code. The label tests steer wrapping through the fake
 * look's width estimate. The button tests run once per control type on a shown window, sending
 * mouse, focus and enter events and then reading the flag, signals and cursor.
 */
#include "controls/drawn/label_plus.h"
#include "fake_look.h"

#include <QEnterEvent>
#include <QFontMetrics>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>

namespace {

TEST(LabelPlusTest, OneLineUntilTheEstimatePassesWidthPlusSeven)
{
    FakeLook look;
    int estimate = 0;
    // Captured by reference, so assigning estimate below changes what the look answers on the
    // label's next question.
    look.estimate = [&](const QString&) { return estimate; };
    LabelPlus label(nullptr, &look);
    label.resize(100, 30);
    estimate = 107;
    label.setFullText(QStringLiteral("short"));
    EXPECT_FALSE(label.wordWrap());
    // The text is the same as before, so this also requires setFullText to decide on wrapping
    // again when the text has not changed.
    estimate = 108;
    label.setFullText(QStringLiteral("short"));
    EXPECT_TRUE(label.wordWrap());
}

TEST(LabelPlusTest, WideTextIsShortenedInTheMiddleToItsLinesButReadsBackWhole)
{
    FakeLook look;
    // An estimate far above the label's width forces word wrap, so the text is fitted to several
    // lines.
    look.estimate = [](const QString&) { return 10000; };
    LabelPlus label(nullptr, &look);
    QFont font = label.font();
    font.setPixelSize(10);
    label.setFont(font);
    label.resize(100, 30); // three lines of 10 pixels: 300 pixels of text
    QString text;
    for (int i = 0; i < 40; ++i)
        text += QStringLiteral("word%1 ").arg(i);
    label.setFullText(text);
    EXPECT_EQ(label.Text(), text);
    const QString shown = label.text();
    EXPECT_NE(shown, text);
    // 100 pixels of width times three lines of 10 pixels in a 30 pixel box makes 300.
    EXPECT_LE(QFontMetrics(font).horizontalAdvance(shown), 300);
    EXPECT_TRUE(shown.startsWith(QStringLiteral("word0")));
    EXPECT_TRUE(shown.endsWith(QStringLiteral("word39 ")));
    EXPECT_EQ(label.textFormat(), Qt::PlainText);
    EXPECT_EQ(label.accessibleName(), text);

    // A wider box shows more after DoUpdate.
    label.resize(400, 30);
    label.DoUpdate();
    EXPECT_GT(label.text().size(), shown.size());
}

template <class Box> class UserAwareTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        window = std::make_unique<QWidget>();
        box = new Box(window.get(), &look);
        box->setText(QStringLiteral("Option"));
        box->setGeometry(10, 10, 100, 20);
        other = new Box(window.get(), &look);
        other->setGeometry(10, 40, 100, 20);
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    }

    // Declared before window so that it is destroyed after it: the controls belong to the window
    // and hold a pointer to this look.
    FakeLook look;
    std::unique_ptr<QWidget> window;
    Box* box = nullptr;
    Box* other = nullptr;
};

using UserAwareTypes = ::testing::Types<CheckBoxUser, RadioButtonUser>;
TYPED_TEST_SUITE(UserAwareTest, UserAwareTypes);

TYPED_TEST(UserAwareTest, ActionSeesWhetherTheUserClicked)
{
    auto* b = this->box;
    std::vector<bool> seen;
    // Records the flag as it stands during the signal; by the time mouseClick returns it has been
    // cleared again.
    QObject::connect(b, &TypeParam::Action, [&] { seen.push_back(b->userChecked); });
    QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(8, 10));
    EXPECT_TRUE(b->isChecked());
    EXPECT_FALSE(b->userChecked);

    this->other->setChecked(true); // takes a radio button's selection away
    // After the line above a radio button is off and goes on here, while a check box is still on
    // and goes off. The next call then changes just the check box. Both types thus get changes
    // from code, which must report false.
    b->setChecked(!b->isChecked());
    b->setChecked(true);
    EXPECT_EQ(seen.front(), true);
    for (size_t i = 1; i < seen.size(); ++i)
        EXPECT_FALSE(seen[i]) << i;
    EXPECT_GE(seen.size(), 2u);
}

TYPED_TEST(UserAwareTest, APressWithoutChangeKeepsTheFlagUntilFocusGoes)
{
    auto* b = this->box;
    QTest::mousePress(b, Qt::LeftButton, {}, QPoint(8, 10));
    // Releasing outside the control cancels the click, so the checked state does not change and
    // the flag set by the press stays up.
    QTest::mouseRelease(b, Qt::LeftButton, {}, QPoint(300, 300));
    EXPECT_TRUE(b->userChecked);
    QSignalSpy lost(b, &TypeParam::LostFocus);
    QFocusEvent out(QEvent::FocusOut);
    QCoreApplication::sendEvent(b, &out);
    EXPECT_FALSE(b->userChecked);
    EXPECT_EQ(lost.count(), 1);
}

TYPED_TEST(UserAwareTest, AClaimedPressChangesNothing)
{
    auto* b = this->box;
    // Returning true claims the press, so the click that follows must not toggle the control.
    b->mouseDownHandler = [](int, int) { return true; };
    QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(8, 10));
    EXPECT_FALSE(b->isChecked());
}

TYPED_TEST(UserAwareTest, FingerOnlyOverAnEnabledControl)
{
    auto* b = this->box;
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    QCoreApplication::sendEvent(b, &enter);
    EXPECT_EQ(b->cursor().shape(), Qt::PointingHandCursor);
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(b, &leave);
    EXPECT_EQ(b->cursor().shape(), Qt::ArrowCursor);

    b->setEnabled(false);
    QCoreApplication::sendEvent(b, &enter);
    EXPECT_NE(b->cursor().shape(), Qt::PointingHandCursor);
}

} // namespace
