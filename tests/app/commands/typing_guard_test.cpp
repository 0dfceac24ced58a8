#include "model/mood_lists.h"
#include "program_fixture.h"

#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <QVBoxLayout>

namespace {

// A document window with the program's menu bar and a search field.
class TypingGuardTest : public ProgramFixture {
protected:
    void SetUp() override
    {
        ProgramFixture::SetUp();
        bar = new QMenuBar(&window);
        shell->actions().populate(bar);
        auto* layout = new QVBoxLayout(&window);
        layout->setMenuBar(bar);
        field = new QLineEdit(&window);
        layout->addWidget(field);
        window.show();
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        // The playing mood's row in the shown theme, as the main window keeps it.
        program->core().moods().setCurrentMood(Mood::ThemeRef(Mood::ThemeNum, 1));
        field->setFocus();
        QApplication::processEvents();
    }

    QMenu* controlsMenu() const { return bar->findChild<QMenu*>(QStringLiteral("OptionsMenu")); }

    QWidget window;
    QMenuBar* bar = nullptr;
    QLineEdit* field = nullptr;
};

// Keys typed into the field are text and caret moves, never commands.
TEST_F(TypingGuardTest, KeysInTheSearchFieldAreNotCommands)
{
    MoodStore& moods = program->core().moods();
    const int mood = moods.currentMood();
    struct Case {
        const char* name;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        const char* text; // the field afterwards
        int caret;
    };
    const Case cases[] = {
        { "Space types a blank", Qt::Key_Space, Qt::NoModifier, "ab cd ", 6 },
        { "Ctrl+Left moves the caret a word back", Qt::Key_Left, Qt::ControlModifier, "ab cd", 3 },
        { "Ctrl+Shift+Right selects", Qt::Key_Right, Qt::ControlModifier | Qt::ShiftModifier, "ab cd", 5 },
        { "Alt+Right stays in the field", Qt::Key_Right, Qt::AltModifier, "ab cd", 5 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        field->setText(QStringLiteral("ab cd"));
        field->setCursorPosition(5);
        QTest::keyClick(field, c.key, c.modifiers);
        QApplication::processEvents();
        EXPECT_EQ(field->text(), c.text);
        EXPECT_EQ(field->cursorPosition(), c.caret);
        EXPECT_TRUE(program->core().engine().play.PlayIt);
        EXPECT_EQ(moods.currentMood(), mood);
    }
    // Without the field's focus the same keys are commands again.
    window.setFocus();
    QApplication::processEvents();
    QTest::keyClick(&window, Qt::Key_Space);
    EXPECT_FALSE(program->core().engine().play.PlayIt);
    QTest::keyClick(&window, Qt::Key_Right, Qt::ControlModifier);
    EXPECT_NE(moods.currentMood(), mood);
}

// A menu opened with the mouse while the field has the focus offers the
// guarded items, and choosing one acts; opened otherwise it holds them back.
TEST_F(TypingGuardTest, AMenuOpenedWithTheMouseStillOffersTheGuardedItems)
{
    MoodStore& moods = program->core().moods();
    const int mood = moods.currentMood();
    QAction* next = item("ControlsNextMood");
    QMenu* menu = controlsMenu();
    ASSERT_NE(menu, nullptr);
    EXPECT_FALSE(next->isEnabled());
    EXPECT_FALSE(item("ControlsPause")->isEnabled());

    QAction* title = menu->menuAction();
    QTest::mousePress(bar, Qt::LeftButton, {}, bar->actionGeometry(title).center());
    ASSERT_TRUE(menu->isVisible());
    EXPECT_TRUE(next->isEnabled());
    EXPECT_TRUE(item("ControlsPause")->isEnabled());
    QTest::mouseRelease(bar, Qt::LeftButton, {}, bar->actionGeometry(title).center());
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(next).center());
    QApplication::processEvents();
    EXPECT_FALSE(menu->isVisible());
    EXPECT_NE(moods.currentMood(), mood);
    // Closed again, the guard is back. (The offscreen platform does not give
    // the window its activation back after a popup; a desktop does.)
    // The menus are refreshed from a posted call after the focus settles, which
    // a loaded machine may take more than one pass of the event loop to reach.
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    ASSERT_TRUE(QTest::qWaitFor([this] { return QApplication::focusWidget() == field; }));
    EXPECT_TRUE(QTest::qWaitFor([next] { return !next->isEnabled(); }));

    // Opened without the mouse (from the keyboard), the guard holds.
    menu->popup(QPoint(0, 0));
    EXPECT_FALSE(next->isEnabled());
    menu->hide();
}

} // namespace
