/*
 * Tests the menu and background-menu commands of MainWindowCommands on a plain window whose hooks
 * just record what they are asked to do. EnableMenuItems, run through pass(), turns `inputs` and
 * the registered handlers into menu states; MenuAction runs a command by name and answers whether
 * it was handled. List commands are disabled and refused until setHandler gives them work, and the
 * toolbar's buttons reach the same handlers. The commands also write settings shared by the whole
 * process, so the fixture resets those before and after a test.
 */
#include "recorded_menu_states.h"
#include "platform/toolbar/toolbar_arrangement.h"
#include "platform/window_toggles.h"
#include "services/appearance.h"
#include "services/globals.h"
#include "state/win_schemes.h"
#include "state/window_settings.h"
#include "windows/main_commands/main_window_commands.h"

#include <QApplication>
#include <QCheckBox>
#include <QContextMenuEvent>
#include <QFile>
#include <QListWidget>
#include <QMainWindow>
#include <QMenu>
#include <QStatusBar>
#include <QTest>
#include <gtest/gtest.h>

namespace {

class MainWindowCommandsTest : public ::testing::Test {
protected:
    MainWindowCommandsTest()
    {
        QFile::remove(ToolbarArrangement::FilePath(QStringLiteral("com.qnwd.glimwaver")));
        MainWindowSettings::settings = MainWindowSettings::Settings {};
        Appearance::DoLiveResize = true;
        window.resize(640, 350);
        moods = new QListWidget(&window);
        window.setCentralWidget(moods);
        window.statusBar(); // a strip of background below the list
        MainWindowCommands::Hooks hooks;
        // Reads the member at the time of the call, so a test can change `inputs` and see it in
        // the next pass().
        hooks.inputs = [this] { return inputs; };
        // Stores the setting as it stands when the hook is called, so {true, false} also proves
        // that WindowSmall was changed first.
        hooks.updateWindowSmall = [this] { smallApplied.push_back(MainWindowSettings::WindowSmall); };
        hooks.setColumnWidths = [this](const std::vector<int>& w) { widths = w; };
        hooks.newMood = [this] { ++newMoods; };
        commands = std::make_unique<MainWindowCommands>(window, hooks);
        // The toolbar has to exist before its visibility can be applied; with default settings it
        // ends up hidden.
        commands->createToolbar();
        commands->applyToolbarVisibility();
    }
    ~MainWindowCommandsTest() override
    {
        // Goes first, while the window and the members that its hooks write to are still there.
        commands.reset();
        WindowToggles::setWindowSlot(WindowToggles::ProgramWindow::Preferences, {});
        MainWindowSettings::settings = MainWindowSettings::Settings {};
        QFile::remove(ToolbarArrangement::FilePath(QStringLiteral("com.qnwd.glimwaver")));
    }

    RecordedMenuStates pass()
    {
        RecordedMenuStates states;
        commands->EnableMenuItems(states);
        return states;
    }

    // A contextual click at pos in the window; the menu it opened, if any.
    QMenu* contextClick(QPoint pos)
    {
        QContextMenuEvent event(QContextMenuEvent::Mouse, pos, window.mapToGlobal(pos));
        // The second argument lists the widgets that keep their own menu; a click over one opens
        // nothing here and the function returns null.
        commands->contextMenu(&event, { moods });
        return qobject_cast<QMenu*>(QApplication::activePopupWidget());
    }

    static QAction* actionNamed(QMenu* menu, const QString& text)
    {
        for (QAction* action : menu->actions()) {
            if (action->text() == text)
                return action;
        }
        return nullptr;
    }

    QMainWindow window;
    QListWidget* moods = nullptr;
    MainMenuInputs inputs;
    std::vector<bool> smallApplied;
    std::vector<int> widths;
    int newMoods = 0;
    std::unique_ptr<MainWindowCommands> commands;
};

TEST_F(MainWindowCommandsTest, ListCommandsWithoutTheirWorkStayInTheMenuDisabled)
{
    // With a mood selected, two themes and something copied, the lists themselves would allow Cut:
    // the same inputs enable it below once it has a handler. What disables it here is the missing
    // handler.
    inputs.focusedList = MainMenuInputs::FocusedList::Moods;
    inputs.moodsListIndex = 0;
    inputs.themeNum = 1;
    inputs.numThemes = 2;
    inputs.copiedMoods = 1;
    RecordedMenuStates states = pass();
    for (const char* name : { "EditCut", "EditCopyCustom", "EditPaste", "EditSelectAll", "FileNewTheme",
             "MoodAddaTheme", "MoodCopyMoodstoTheme", "MoodRestoreMoodSession", "TimersSleepWakeTimers" }) {
        // Comparing with an optional that holds false also fails when the pass left the state
        // unset.
        EXPECT_EQ(states.at(name).enabled, std::optional<bool>(false)) << name;
        EXPECT_FALSE(commands->MenuAction(name, -1)) << name;
    }
    EXPECT_EQ(states.at("EditClear", 0).enabled, std::optional<bool>(false));
    EXPECT_EQ(states.at("EditClear", 1).enabled, std::optional<bool>(false));
    EXPECT_EQ(states.at("EditCopyCustom").visible, std::optional<bool>(true));
    EXPECT_EQ(states.at("MoodAddaMood").enabled, std::optional<bool>(true));
    // Clone a Mood is the core's command, asked for through the window.
    EXPECT_TRUE(commands->MenuAction("MoodAddaMood", -1));
    EXPECT_EQ(newMoods, 1);

    // Once the lists can cut, the pass enables Cut and the command is answered;
    // Delete also reaches the toolbar's button.
    int cuts = 0;
    std::vector<int> clears;
    // The handler's result is what MenuAction returns, so it counts the call and answers true.
    commands->setHandler("EditCut", [&](int) { return ++cuts > 0; });
    commands->setHandler("EditClear", [&](int index) {
        clears.push_back(index);
        return true;
    });
    states = pass();
    EXPECT_EQ(states.at("EditCut").enabled, std::optional<bool>(true));
    EXPECT_EQ(states.at("EditClear", 1).enabled, std::optional<bool>(true));
    EXPECT_TRUE(commands->MenuAction("EditCut", -1));
    EXPECT_EQ(cuts, 1);
    EXPECT_TRUE(commands->MenuAction("EditClear", 1));
    commands->toolbar().ChangeToolbarItem(MainWindowToolbar::kPrefix + "delete");
    // The menu passes its own index 1, while the toolbar's button arrives as index 0.
    EXPECT_EQ(clears, (std::vector<int> { 1, 0 }));
}

TEST_F(MainWindowCommandsTest, TheSleepTimerSheetIsReachedFromTheMenuAndTheToolbarOnceItExists)
{
    int opened = 0;
    commands->setHandler(QStringLiteral("TimersSleepWakeTimers"), [&opened](int) { return ++opened > 0; });
    EXPECT_EQ(pass().at("TimersSleepWakeTimers").enabled, std::optional<bool>(true));
    EXPECT_TRUE(commands->MenuAction("TimersSleepWakeTimers", -1));
    // ChangeToolbarItem works from the identifier alone, so this button need not be in the current
    // arrangement, and the default one lacks it.
    commands->toolbar().ChangeToolbarItem(MainWindowToolbar::kPrefix + "sleepwake");
    EXPECT_EQ(opened, 2);
}

TEST_F(MainWindowCommandsTest, HideToolbarShowsAndHidesItAndTheTickFollows)
{
    // At a first start the toolbar is hidden and the item ticked.
    EXPECT_FALSE(commands->toolbar().isShown());
    EXPECT_EQ(pass().at("WindowHideToolbar").checked, std::optional<bool>(true));

    EXPECT_TRUE(commands->MenuAction("WindowHideToolbar", -1));
    EXPECT_TRUE(commands->toolbar().isShown());
    EXPECT_TRUE(MainWindowSettings::GlimWaverToolbarVisible);
    EXPECT_EQ(pass().at("WindowHideToolbar").checked, std::optional<bool>(false));

    EXPECT_TRUE(commands->MenuAction("WindowHideToolbar", -1));
    EXPECT_FALSE(MainWindowSettings::GlimWaverToolbarVisible);
    EXPECT_EQ(pass().at("WindowHideToolbar").checked, std::optional<bool>(true));
}

TEST_F(MainWindowCommandsTest, ZoomSwitchesSmallModeBothWays)
{
    EXPECT_TRUE(commands->MenuAction("WindowZoom", -1));
    EXPECT_TRUE(commands->MenuAction("WindowZoom", -1));
    EXPECT_EQ(smallApplied, (std::vector<bool> { true, false }));
}

TEST_F(MainWindowCommandsTest, ResetColumnWidthsUsesTheDesignedWidthsAndTheFontSize)
{
    const int savedSize = WinSchemes::globalFontSize;
    WinSchemes::globalFontSize = 11;
    EXPECT_TRUE(commands->MenuAction("MoodResetColumnWidths", -1));
    // Put back before the checks, so a failed one cannot leave the changed size to later tests.
    WinSchemes::globalFontSize = savedSize;
    EXPECT_EQ(widths, (std::vector<int> { 27, 150, 80, 95, 200, 300 }));
    ASSERT_FALSE(MainWindowSettings::ColumnWidth.empty());
    EXPECT_EQ(MainWindowSettings::ColumnWidth[0], 27);
}

TEST_F(MainWindowCommandsTest, TheBackgroundMenuSwitchesTheOptionsAndTheListKeepsItsOwn)
{
    // The preferences window's check boxes follow at once.
    QWidget prefs;
    auto* dragCheck = new QCheckBox(&prefs);
    // The commands find the boxes by object name, so these names must match the ones they look
    // for.
    dragCheck->setObjectName("WindowDragCheck");
    auto* resizeCheck = new QCheckBox(&prefs);
    resizeCheck->setObjectName("LiveResizeCheck");
    WindowToggles::setWindowSlot(WindowToggles::ProgramWindow::Preferences, { [&] { return &prefs; }, {}, {} });
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

    EXPECT_EQ(contextClick(moods->geometry().center()), nullptr) << "the list has its own menu";

    // Five pixels in from the lower left corner is inside the status bar's strip, below the list.
    const QPoint background(5, window.height() - 5);
    const struct {
        const char* item;
        // A reference to the live setting, so the table can set it and see the change the menu
        // makes.
        bool& value;
        QCheckBox* check;
    } options[] = { { "Window Drag", MainWindowSettings::WindowDrag, dragCheck },
        { "Live Resize", Appearance::DoLiveResize, resizeCheck } };
    for (const auto& option : options) {
        SCOPED_TRACE(option.item);
        // Starts from both values, so switching on and switching off are each tried; setting and
        // box begin alike, as the menu's tick must show the setting.
        for (const bool before : { true, false }) {
            option.value = before;
            option.check->setChecked(before);
            QMenu* shown = contextClick(background);
            ASSERT_NE(shown, nullptr);
            QAction* action = actionNamed(shown, option.item);
            ASSERT_NE(action, nullptr);
            EXPECT_EQ(action->isChecked(), before);
            action->trigger();
            // A popup left open could be taken for the next click's menu by activePopupWidget.
            shown->close();
            EXPECT_EQ(option.value, !before);
            EXPECT_EQ(option.check->isChecked(), !before);
        }
    }

    QMenu* menu = contextClick(background);
    ASSERT_NE(menu, nullptr);
    // The item's text follows the toolbar's state: "Show" while hidden, and "Hide" in the next
    // menu that is opened.
    QAction* show = actionNamed(menu, "Show Toolbar");
    ASSERT_NE(show, nullptr);
    show->trigger();
    menu->close();
    EXPECT_TRUE(commands->toolbar().isShown());
    EXPECT_TRUE(MainWindowSettings::GlimWaverToolbarVisible);

    menu = contextClick(background);
    ASSERT_NE(menu, nullptr);
    EXPECT_NE(actionNamed(menu, "Hide Toolbar"), nullptr);
    QAction* zoom = actionNamed(menu, "Zoom");
    ASSERT_NE(zoom, nullptr);
    EXPECT_FALSE(zoom->isChecked());
    zoom->trigger();
    menu->close();
    EXPECT_EQ(smallApplied, std::vector<bool> { true });
}

} // namespace
