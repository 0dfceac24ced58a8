#include "services/desktop/window_keyboard.h"

#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTest>
#include <QTextEdit>
#include <QWidget>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// A window of a button, a list and a field, shown and in front.
struct SmallWindow {
    SmallWindow()
    {
        button = new QPushButton(QStringLiteral("Open..."), &window);
        button->setGeometry(10, 10, 80, 20);
        list = new QListWidget(&window);
        list->setGeometry(10, 40, 80, 80);
        field = new QLineEdit(&window);
        field->setGeometry(10, 130, 80, 20);
        window.resize(100, 160);
    }
    // Shut as a close box shuts it, another window coming to the front.
    bool shut()
    {
        window.hide();
        other.show();
        other.activateWindow();
        return QTest::qWaitFor([this] { return QApplication::activeWindow() == &other; });
    }
    bool open()
    {
        window.show();
        window.activateWindow();
        return QTest::qWaitFor([this] { return QApplication::activeWindow() == &window; });
    }

    QWidget window;
    QWidget other;
    QPushButton* button;
    QListWidget* list;
    QLineEdit* field;
};

class WindowKeyboardTest : public ::testing::Test {
protected:
    void TearDown() override { WindowKeyboard::setMenuKeys({}); }
};

// Each time the window opens, its first control has the focus, whatever had
// it when it was shut; with none named, or one that is off, no control has
// it, and Qt gives none of them the focus on its own.
TEST_F(WindowKeyboardTest, EachOpeningGivesTheFocusToTheFirstControl)
{
    SmallWindow w;
    QWidget* first = w.list;
    WindowKeyboard::setUp(&w.window, { .firstFocus = [&first] { return first; } });
    ASSERT_TRUE(w.open());
    EXPECT_EQ(QApplication::focusWidget(), w.list);
    w.field->setFocus();
    ASSERT_TRUE(w.shut());
    ASSERT_TRUE(w.open());
    EXPECT_EQ(QApplication::focusWidget(), w.list);

    struct Case {
        const char* what;
        QWidget* first;
        bool off;
    } const cases[] = {
        { "none named", nullptr, false },
        { "one that is off", w.list, true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(w.shut());
        first = c.first;
        w.list->setEnabled(!c.off);
        w.button->setFocus();
        ASSERT_TRUE(w.open());
        EXPECT_EQ(QApplication::focusWidget(), &w.window);
    }
}

// The menu bar's keys act in the windows that ask for them, those set up
// before the keys are handed over and after, and in no other; taken back,
// they act nowhere.
TEST_F(WindowKeyboardTest, TheMenuKeysActInTheWindowsThatAskForThem)
{
    SmallWindow before;
    WindowKeyboard::setUp(&before.window, { .menuKeys = true });
    auto pause = std::make_unique<QAction>();
    pause->setShortcut(QKeySequence(Qt::Key_Space));
    QSignalSpy paused(pause.get(), &QAction::triggered);
    WindowKeyboard::setMenuKeys({ pause.get() });
    SmallWindow after;
    WindowKeyboard::setUp(&after.window, { .menuKeys = true });
    SmallWindow sheet;
    WindowKeyboard::setUp(&sheet.window, {});

    struct Case {
        const char* what;
        SmallWindow* window;
        int presses;
    } const cases[] = {
        { "set up before", &before, 1 },
        { "set up after", &after, 1 },
        { "asking for none", &sheet, 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        paused.clear();
        ASSERT_TRUE(c.window->open());
        QTest::keyClick(&c.window->window, Qt::Key_Space);
        EXPECT_EQ(paused.count(), c.presses);
        ASSERT_TRUE(c.window->shut());
    }

    WindowKeyboard::setMenuKeys({});
    paused.clear();
    ASSERT_TRUE(before.open());
    QTest::keyClick(&before.window, Qt::Key_Space);
    EXPECT_EQ(paused.count(), 0);
}

// A form whose controls were made in another order than they stand:
// a field on top; two radio buttons that choose one, side by side; notes
// that pass Tab on; Cancel and OK; and, on the bottom line, a script area
// that keeps Tab for itself. Set up where it is made, with no Tab handling
// of its own.
struct ScrambledForm {
    ScrambledForm()
    {
        ok = place(new QPushButton(QStringLiteral("OK"), &window), "OK", 110, 130);
        place(new QTextEdit(&window), "notes", 10, 70, 190, 50)->setTabChangesFocus(true);
        place(new QRadioButton(QStringLiteral("Fast"), &window), "Fast", 110, 40);
        script = place(new QPlainTextEdit(&window), "script", 10, 160, 190, 30);
        cancel = place(new QPushButton(QStringLiteral("Cancel"), &window), "Cancel", 10, 130);
        place(new QLineEdit(&window), "field", 10, 10);
        slow = place(new QRadioButton(QStringLiteral("Slow"), &window), "Slow", 10, 40);
        slow->setChecked(true);
        window.setObjectName(QStringLiteral("(the window)"));
        window.resize(210, 200);
        WindowKeyboard::setUp(&window, {});
    }
    template <typename Control>
    static Control* place(Control* control, const char* name, int x, int y, int width = 90, int height = 20)
    {
        control->setObjectName(QString::fromLatin1(name));
        control->setGeometry(x, y, width, height);
        return control;
    }
    bool open()
    {
        window.show();
        window.activateWindow();
        return QTest::qWaitForWindowActive(&window);
    }

    QWidget window;
    QPushButton* ok;
    QPlainTextEdit* script;
    QPushButton* cancel;
    QRadioButton* slow;
};

std::string focusName()
{
    return QApplication::focusWidget() != nullptr ? QApplication::focusWidget()->objectName().toStdString()
                                                  : "(no focus)";
}

// The focus after each press of the key where the focus is.
std::vector<std::string> pressed(int times, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    std::vector<std::string> reached;
    for (int i = 0; i < times; ++i) {
        QTest::keyClick(QApplication::focusWidget(), key, modifiers);
        reached.push_back(focusName());
    }
    return reached;
}

// Tab goes through the controls as they stand, line by line, from the
// window holding the focus to the first, the two radio buttons one stop at
// the chosen one, past the notes that pass it on; Shift+Tab goes back the
// same way, round to the last, and so do the arrows on a button. The script
// area keeps Tab. Each way on a form of its own: a round leaves the form's
// focus chain in reading order.
TEST_F(WindowKeyboardTest, TabGoesThroughTheControlsAsTheyStandAndAControlThatKeepsItHasIt)
{
    ScrambledForm forward;
    ASSERT_TRUE(forward.open());
    ASSERT_EQ(focusName(), "(the window)");
    const std::vector<std::string> order { "field", "Slow", "notes", "Cancel", "OK", "script" };
    EXPECT_EQ(pressed(6, Qt::Key_Tab), order);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(focusName(), "script");
    EXPECT_EQ(forward.script->toPlainText().toStdString(), "\t");
    forward.window.hide();

    ScrambledForm back;
    ASSERT_TRUE(back.open());
    QTest::mouseClick(back.ok, Qt::LeftButton);
    ASSERT_EQ(focusName(), "OK");
    EXPECT_EQ(pressed(1, Qt::Key_Left), std::vector<std::string> { "Cancel" });
    EXPECT_EQ(pressed(1, Qt::Key_Right), std::vector<std::string> { "OK" });
    const std::vector<std::string> backOrder { "Cancel", "notes", "Slow", "field", "script" };
    EXPECT_EQ(pressed(5, Qt::Key_Backtab, Qt::ShiftModifier), backOrder);
    EXPECT_TRUE(back.slow->isChecked()) << "Tab chooses nothing";
}

// A button that turns itself off when clicked (as Delete does with nothing
// left to delete) passes the focus on as Tab would.
TEST_F(WindowKeyboardTest, AButtonTurnedOffWithTheFocusPassesItOnInReadingOrder)
{
    ScrambledForm f;
    QObject::connect(f.cancel, &QPushButton::clicked, f.cancel, [&f] { f.cancel->setEnabled(false); });
    ASSERT_TRUE(f.open());
    QTest::mouseClick(f.cancel, Qt::LeftButton);
    ASSERT_FALSE(f.cancel->isEnabled());
    EXPECT_EQ(focusName(), "OK");
}

// The order is read where the controls stand at each press: OK moved up
// beside the field and a button that appears in its old place, while the
// focus stays in the field, are reached there.
TEST_F(WindowKeyboardTest, TabFollowsAControlThatMovedAndOneThatAppeared)
{
    ScrambledForm f;
    ASSERT_TRUE(f.open());
    QTest::mouseClick(f.window.findChild<QLineEdit*>(QStringLiteral("field")), Qt::LeftButton);
    ASSERT_EQ(focusName(), "field");
    f.ok->move(110, 10);
    auto* later
        = ScrambledForm::place(new QPushButton(QStringLiteral("Later"), &f.window), "Later", 110, 130);
    later->show();
    const std::vector<std::string> order { "OK", "Slow", "notes", "Cancel", "Later", "script" };
    EXPECT_EQ(pressed(6, Qt::Key_Tab), order);
}

// Radio buttons that take the focus from Tab alone, in a group that
// chooses one, are one stop: Tab and Shift+Tab enter the group at the
// chosen button (at the first one where none is chosen) and leave it from
// wherever the arrows took the focus within it, and the arrows choose as
// they move. Each button stays a control a screen reader hears as
// focusable. An exclusive button group and auto-exclusive buttons side by
// side alike.
TEST_F(WindowKeyboardTest, AGroupThatChoosesOneIsOneStopEnteredAtItsChosenButton)
{
    for (const bool grouped : { true, false }) {
        SCOPED_TRACE(grouped ? "a button group" : "auto-exclusive buttons");
        QWidget window;
        window.setObjectName(QStringLiteral("(the window)"));
        window.resize(300, 100);
        auto* field = ScrambledForm::place(new QLineEdit(&window), "field", 10, 10);
        QButtonGroup group(&window);
        std::vector<QRadioButton*> radios;
        for (const char* name : { "A", "B", "C" }) {
            auto* radio = ScrambledForm::place(new QRadioButton(QString::fromLatin1(name), &window), name,
                10 + 90 * int(radios.size()), 40, 80);
            radio->setFocusPolicy(Qt::TabFocus);
            if (grouped)
                group.addButton(radio);
            radios.push_back(radio);
        }
        ScrambledForm::place(new QPushButton(QStringLiteral("OK"), &window), "OK", 10, 70);
        WindowKeyboard::setUp(&window, {});
        window.show();
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));

        // None chosen: the first.
        field->setFocus(Qt::OtherFocusReason);
        EXPECT_EQ(pressed(3, Qt::Key_Tab), (std::vector<std::string> { "A", "OK", "field" }));

        radios[1]->setChecked(true);
        EXPECT_EQ(pressed(3, Qt::Key_Tab), (std::vector<std::string> { "B", "OK", "field" }));
        EXPECT_EQ(pressed(3, Qt::Key_Backtab, Qt::ShiftModifier),
            (std::vector<std::string> { "OK", "B", "field" }));
        EXPECT_TRUE(radios[1]->isChecked()) << "Tab chooses nothing";

        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        EXPECT_EQ(pressed(1, Qt::Key_Right), std::vector<std::string> { "C" });
        EXPECT_TRUE(radios[2]->isChecked()) << "the arrow chooses";
        EXPECT_EQ(pressed(1, Qt::Key_Tab), std::vector<std::string> { "OK" });
        EXPECT_EQ(pressed(1, Qt::Key_Backtab, Qt::ShiftModifier), std::vector<std::string> { "C" });
        EXPECT_EQ(pressed(2, Qt::Key_Left), (std::vector<std::string> { "B", "A" }));
        EXPECT_TRUE(radios[0]->isChecked());
        EXPECT_EQ(pressed(1, Qt::Key_Backtab, Qt::ShiftModifier), std::vector<std::string> { "field" });
        for (QRadioButton* radio : radios)
            EXPECT_TRUE(radio->focusPolicy() & Qt::TabFocus) << radio->objectName().toStdString();
    }
}

} // namespace
