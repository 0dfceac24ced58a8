/*
 * Exercises the main window's commands through a complete GlimWaver window built on a real core,
 * to check that the window passes on menu calls, sizes itself around the toolbar and routes
 * context clicks. The model's shared tables are reset and filled before the window is built and
 * set up, and the window is destroyed before the settings are reset. Tests then call MenuAction or
 * send Qt events and read the resulting widgets, settings and menu states.
 */
#include "recorded_menu_states.h"
#include "controls/listbox/listbox_plus.h"
#include "core/glimwaver_core.h"
#include "model/instrument_names.h"
#include "model/mood.h"
#include "model/scales.h"
#include "platform/toolbar/toolbar_arrangement.h"
#include "services/globals.h"
#include "state/win_schemes.h"
#include "state/window_settings.h"
#include "undo/widgets/undo_window.h"
#include "windows/main/glimwaver_window.h"
#include "windows/main_commands/main_window_commands.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QFile>
#include <QMainWindow>
#include <QMenu>
#include <QTest>
#include <QToolBar>
#include <gtest/gtest.h>

namespace {

// The real main window with its menu commands, toolbar and background menu.
class MainWindowHooksTest : public ::testing::Test {
protected:
    MainWindowHooksTest()
    {
        QFile::remove(ToolbarArrangement::FilePath(QStringLiteral("com.qnwd.glimwaver")));
        Globals::resetModuleState();
        MainWindowSettings::resetModuleState();
        // Resetting comes before the three set-up calls, which would otherwise have their work
        // undone. The window is built on the model they leave.
        Mood::resetModuleState();
        Mood::SetupNotes();
        Mood::InitMoods(37);
        Mood::InitInstNames();
        window = std::make_unique<GlimWaver>(core);
        window->SetUp();
    }
    ~MainWindowHooksTest() override
    {
        window.reset();
        Globals::resetModuleState();
        MainWindowSettings::resetModuleState();
        QFile::remove(ToolbarArrangement::FilePath(QStringLiteral("com.qnwd.glimwaver")));
    }

    QToolBar* toolbar() const
    {
        // Looks the toolbar up by object name and gives null if there is none, which the first
        // test checks before using it.
        return window->frame()->findChild<QToolBar*>(QStringLiteral("com.qnwd.glimwaver.maintoolbar"));
    }

    RecordedMenuStates pass()
    {
        RecordedMenuStates states;
        window->EnableMenuItems(states);
        return states;
    }

    // Passed to the window's constructor, and declared first so that it outlives the window.
    GlimWaverCore core;
    std::unique_ptr<GlimWaver> window;
};

TEST_F(MainWindowHooksTest, AtAFirstStartTheToolbarIsHiddenAndHideToolbarShowsIt)
{
    ASSERT_NE(toolbar(), nullptr);
    EXPECT_TRUE(toolbar()->isHidden());
    EXPECT_EQ(pass().at("WindowHideToolbar").checked, std::optional<bool>(true));
    const int contentHeight = window->content()->height();

    EXPECT_TRUE(window->MenuAction("WindowHideToolbar", -1));
    EXPECT_FALSE(toolbar()->isHidden());
    EXPECT_TRUE(MainWindowSettings::GlimWaverToolbarVisible);
    EXPECT_EQ(pass().at("WindowHideToolbar").checked, std::optional<bool>(false));
    EXPECT_EQ(window->content()->height(), contentHeight) << "the window grows by the toolbar";

    // Quitting keeps what is shown for the next start.
    MainWindowSettings::GlimWaverToolbarVisible = false;
    // The setting was just made false while the toolbar is shown, so the true read below can come
    // only from the close. The hook answers that the program is quitting, and it is cleared at
    // once because it is shared by the whole process.
    UndoTools::hooks().quitting = [] { return true; };
    window->close();
    UndoTools::hooks().quitting = nullptr;
    EXPECT_TRUE(MainWindowSettings::GlimWaverToolbarVisible);
}

TEST_F(MainWindowHooksTest, SmallModeDisablesTheListItemsAndZoomSwitchesBack)
{
    EXPECT_TRUE(window->MenuAction("WindowZoom", -1));
    EXPECT_TRUE(MainWindowSettings::WindowSmall);
    // The toolbar shown in small mode leaves the panel its height.
    const int panelHeight = window->content()->height();
    EXPECT_TRUE(window->MenuAction("WindowHideToolbar", -1));
    // Lets pending layout requests run first, or the heights read next could be stale.
    QCoreApplication::processEvents();
    EXPECT_EQ(window->content()->height(), panelHeight);
    // The content's lower edge in window coordinates; if it equals the window's height there is
    // neither a gap below nor a part cut off.
    const int contentBottom = window->content()->mapTo(window.get(), QPoint(0, panelHeight)).y();
    EXPECT_EQ(contentBottom, window->height()) << "the window grows by the toolbar";

    RecordedMenuStates states = pass();
    for (const char* name : { "FileNewTheme", "FileShowCurrentMood", "EditCut", "EditCopyCustom", "EditPaste",
             "EditSelectAll", "MoodAddaMood", "MoodCreateaMood", "MoodAddaTheme", "MoodCopyMoodstoTheme",
             "MoodRestoreMoodOriginalValues", "MoodRestoreMoodSession", "MoodResetColumnWidths" })
        EXPECT_EQ(states.at(name).enabled, std::optional<bool>(false)) << name;
    EXPECT_EQ(states.at("FileSaveSelectedMoods").enabled, std::optional<bool>(true));
    EXPECT_TRUE(window->MenuAction("WindowZoom", -1));
    EXPECT_FALSE(MainWindowSettings::WindowSmall);
    EXPECT_EQ(pass().at("MoodAddaMood").enabled, std::optional<bool>(true));
}

TEST_F(MainWindowHooksTest, ResetColumnWidthsGivesTheMoodsListItsDesignedWidths)
{
    const int savedSize = WinSchemes::globalFontSize;
    WinSchemes::globalFontSize = 11;
    // Sets widths that differ from the designed ones, so an unchanged list cannot pass.
    window->MoodsListbox->setColumnWidths(QStringLiteral("40, 40, 40, 40, 40, 40"));
    EXPECT_TRUE(window->MenuAction("MoodResetColumnWidths", -1));
    WinSchemes::globalFontSize = savedSize;
    EXPECT_EQ(window->MoodsListbox->ColumnWidths(), QStringLiteral("27, 150, 80, 95, 200, 300"));
}

TEST_F(MainWindowHooksTest, AContextualClickOnTheBackgroundOpensTheWindowMenu)
{
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    QWidget* background = window->content();
    const QPoint at(2, background->height() - 2);
    // A child at this point would mean the click is not on the bare background, and the event
    // below would test the wrong thing.
    ASSERT_EQ(background->childAt(at), nullptr) << "a spot of bare background";
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, background->mapToGlobal(at));
    QApplication::sendEvent(background, &event);
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    ASSERT_NE(menu, nullptr);
    QStringList texts;
    for (QAction* action : menu->actions())
        texts << (action->isSeparator() ? QStringLiteral("-") : action->text());
    EXPECT_EQ(texts, QStringList({ "Help", "-", "Window Drag", "Live Resize", "Zoom", "-", "Show Toolbar" }));
    // Closed so that the final check for no active popup cannot find this one.
    menu->close();

    // The moods list keeps its own menu.
    QWidget* list = window->MoodsListbox;
    const QPoint inList = list->rect().center();
    QContextMenuEvent onList(QContextMenuEvent::Mouse, inList, list->mapToGlobal(inList));
    QApplication::sendEvent(list, &onList);
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
}

} // namespace
