/*
 * Tests one two-digit field by itself: how keys, wheel, clicks and focus change its text, the
 * digit under edit and what it tells its listeners. The fixture writes each signal and each key
 * passed on into one list of strings, so a test can compare their order as well as their kind. A
 * second widget is there to take the focus away.
 */
#include "timectl/time_edit_field.h"

#include "time_test_window.h"

#include <QWheelEvent>
#include <gtest/gtest.h>

namespace {

// One field on a shown window; every event it raises is noted in order.
class FieldTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        field.setGeometry(10, 10, 20, 18);
        other.setGeometry(40, 10, 20, 18);
        other.setFocusPolicy(Qt::StrongFocus);
        QObject::connect(&field, &TimeEditField::Update, [this] { heard << "Update"; });
        QObject::connect(&field, &TimeEditField::moveField, [this] { heard << "moveField"; });
        QObject::connect(&field, &TimeEditField::nextField, [this] { heard << "nextField"; });
        QObject::connect(&field, &TimeEditField::prevField, [this] { heard << "prevField"; });
        QObject::connect(&field, &TimeEditField::digitChange,
            [this](int step) { heard << QStringLiteral("digitChange %1").arg(step); });
        // Receives the text of keys the field has no use for. Home has no text, so its note ends
        // in a blank.
        field.keyDown = [this](const QString& key) {
            heard << QStringLiteral("KeyDown %1").arg(key);
            return false;
        };
        window.open();
        field.setFocus();
        // Opening the window and setting the focus may raise events too; each test starts with an
        // empty list.
        heard.clear();
    }

    TimeTestWindow window;
    TimeEditField field { &window };
    QWidget other { &window };
    QStringList heard;
};

struct KeyCase {
    const char* text;
    int digit;
    Qt::Key key;
    const char* textAfter;
    int digitAfter;
    const char* events;
};

// A digit overwrites and moves right; on the second digit moveField comes before Update. Delete
// types a zero, and Backspace just moves left. Left, Right and Backspace signal a neighbour only
// at the edge of the field, and Up and Down leave the text to whoever hears digitChange.
const KeyCase kKeyCases[] = {
    { "42", 0, Qt::Key_7, "72", 1, "Update" },
    { "72", 1, Qt::Key_5, "75", 1, "moveField Update" },
    { "75", 0, Qt::Key_Delete, "05", 1, "Update" },
    { "75", 1, Qt::Key_Backspace, "75", 0, "" },
    { "75", 0, Qt::Key_Backspace, "75", 0, "prevField" },
    { "75", 0, Qt::Key_Left, "75", 0, "prevField" },
    { "75", 0, Qt::Key_Right, "75", 1, "" },
    { "75", 1, Qt::Key_Right, "75", 1, "nextField" },
    { "75", 0, Qt::Key_Up, "75", 0, "digitChange 1" },
    { "75", 1, Qt::Key_Down, "75", 1, "digitChange -1" },
    { "75", 1, Qt::Key_X, "75", 1, "KeyDown x" },
    { "75", 1, Qt::Key_Home, "75", 1, "KeyDown " },
};

} // namespace

TEST_F(FieldTest, KeysOverwriteMoveStepOrPassOn)
{
    for (const KeyCase& c : kKeyCases) {
        SCOPED_TRACE(c.textAfter);
        // Text and digit are set afresh for each row, so rows do not depend on one another.
        field.setText(QString::fromLatin1(c.text));
        field.digitPosition = c.digit;
        heard.clear();
        QTest::keyClick(&field, c.key);
        EXPECT_EQ(field.text(), QString::fromLatin1(c.textAfter));
        EXPECT_EQ(field.digitPosition, c.digitAfter);
        EXPECT_EQ(heard.join(u' '), QString::fromLatin1(c.events));
    }
}

TEST_F(FieldTest, TheWheelStepsTheDigitUpAwayFromTheUser)
{
    // The sign is turned round: wheel(3) is three steps down and wheel(-1) one step up.
    field.wheel(3);
    field.wheel(-1);
    EXPECT_EQ(heard, QStringList({ "digitChange -3", "digitChange 1" }));
    heard.clear();
    const QPointF at(10, 9);
    // An angle of 120 is one wheel notch away from the user and has to give one step up.
    QWheelEvent up(at, field.mapToGlobal(at), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
        Qt::NoScrollPhase, false);
    QApplication::sendEvent(&field, &up);
    EXPECT_EQ(heard, QStringList({ "digitChange 1" }));
}

TEST_F(FieldTest, AClickChoosesTheDigitUnderIt)
{
    field.setText(QStringLiteral("42"));
    // The field is 20 pixels wide, so x = 3 lies on the first digit and x = 17 on the second.
    QTest::mouseClick(&field, Qt::LeftButton, {}, QPoint(3, 9));
    EXPECT_EQ(field.digitPosition, 0);
    QTest::mouseClick(&field, Qt::LeftButton, {}, QPoint(17, 9));
    EXPECT_EQ(field.digitPosition, 1);
}

TEST_F(FieldTest, TheDigitUnderEditIsRedOnlyWithTheFocus)
{
    field.setText(QStringLiteral("88"));
    field.digitPosition = 1;
    const auto redPixels = [this] {
        const QImage image = field.grab().toImage();
        int red = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                const QColor c = image.pixelColor(x, y);
                // Red in the right half counts 1 and in the left half -1000. The right half has
                // 180 pixels at this size, so a single red pixel on the first digit makes the sum
                // negative.
                red += c.red() > 200 && c.green() < 80 && c.blue() < 80 ? (x >= image.width() / 2 ? 1 : -1000)
                                                                        : 0;
            }
        return red;
    };
    EXPECT_TRUE(field.editing());
    EXPECT_GT(redPixels(), 0) << "the second digit red, the first not";
    other.setFocus();
    EXPECT_FALSE(field.editing());
    EXPECT_EQ(redPixels(), 0);
}
