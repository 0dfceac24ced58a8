#include "services/desktop/window_keyboard.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

#include <memory>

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

} // namespace
