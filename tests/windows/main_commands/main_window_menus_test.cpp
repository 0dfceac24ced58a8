#include "app/commands/program_fixture.h"

#include "controls/listbox/listbox_plus.h"
#include "undo/controls/search_field.h"
#include "windows/main/glimwaver_window.h"
#include "windows/main_commands/main_window_commands.h"

#include <QMainWindow>
#include <QTest>
#include <QToolBar>

namespace {

// The running program with its real main window: commands chosen through
// the shared actions reach the window while it is in front, and the enabling
// pass shows its rules in the menu bar.
class MainWindowMenusTest : public ProgramFixture {
protected:
    void SetUp() override
    {
        ProgramFixture::SetUp();
        window = std::make_unique<GlimWaver>(program->core());
        shell->actions().populate(window->menuBar());
        shell->setMainWindow(window.get());
        window->SetUp();
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
        window->MoodsListbox->setFocus();
        QApplication::processEvents();
        menus->dispatcher().refresh();
    }
    void TearDown() override
    {
        shell->setMainWindow(nullptr);
        window.reset();
        ProgramFixture::TearDown();
    }

    QToolBar* toolbar() const { return window->commands().toolbar().Handle(); }

    std::unique_ptr<GlimWaver> window;
};

TEST_F(MainWindowMenusTest, HideToolbarFromTheMenuShowsTheToolbarAndTheTickFollows)
{
    EXPECT_TRUE(toolbar()->isHidden());
    EXPECT_TRUE(item("WindowHideToolbar")->isChecked());
    choose("WindowHideToolbar");
    EXPECT_FALSE(toolbar()->isHidden());
    menus->dispatcher().refresh();
    EXPECT_FALSE(item("WindowHideToolbar")->isChecked());
}

TEST_F(MainWindowMenusTest, TheEditMenuOffersOneCopyAndTheListCommandsNotYetThereAreDisabled)
{
    EXPECT_TRUE(item("EditCopyCustom")->isVisible());
    EXPECT_FALSE(item("EditCopy")->isVisible());
    EXPECT_FALSE(item("EditCut")->isEnabled());
    EXPECT_FALSE(item("EditClear", 0)->isEnabled());
    EXPECT_TRUE(item("FileSaveSelectedMoods")->isEnabled());
    EXPECT_TRUE(item("MoodResetColumnWidths")->isEnabled());

    // Typing in the search field: the plain Copy is the one offered.
    window->MoodSearchField->setFocus();
    QApplication::processEvents();
    menus->dispatcher().refresh();
    EXPECT_TRUE(item("EditCopy")->isVisible());
    EXPECT_FALSE(item("EditCopyCustom")->isVisible());
    EXPECT_FALSE(item("EditClear", 1)->isEnabled());
}

TEST_F(MainWindowMenusTest, ZoomFromTheMenuSwitchesSmallModeAndBack)
{
    choose("WindowZoom");
    EXPECT_TRUE(Globals::WindowSmall);
    EXPECT_FALSE(window->MoodsListbox->isVisible());
    menus->dispatcher().refresh();
    EXPECT_FALSE(item("MoodAddaMood")->isEnabled());
    choose("WindowZoom");
    EXPECT_FALSE(Globals::WindowSmall);
    EXPECT_TRUE(window->MoodsListbox->isVisible());
}

} // namespace
