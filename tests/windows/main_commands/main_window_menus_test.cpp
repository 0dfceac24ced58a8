#include "app/commands/program_fixture.h"

#include "controls/drawn/button_canvas.h"
#include "controls/listbox/listbox_plus.h"
#include "core/glimwaver_core.h"
#include "core/timer_requests.h"
#include "state/window_settings.h"
#include "undo/controls/search_field.h"
#include "undo/widgets/undoable_button_canvas.h"
#include "windows/main/glimwaver_window.h"
#include "windows/main_commands/main_window_commands.h"

#include <QAccessible>
#include <QLineEdit>
#include <QMainWindow>
#include <QSystemTrayIcon>
#include <QTest>
#include <QToolBar>

#include <utility>
#include <vector>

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
    // "All Moods" is shown: nothing to cut from; the moods list's Delete is there.
    EXPECT_FALSE(item("EditCut")->isEnabled());
    EXPECT_TRUE(item("EditClear", 0)->isEnabled());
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

// A list cell being edited holds the focus inside the list; Clear is for the
// list's rows and stays off while the cell's text is typed.
TEST_F(MainWindowMenusTest, ClearIsDisabledWhileAListCellIsEdited)
{
    Listbox* list = window->MoodsListbox;
    ASSERT_GT(list->RowCount(), 0);
    // The list's own Clear, as the moods list will install it.
    window->commands().setHandler(QStringLiteral("EditClear"), [](int) { return true; });
    menus->dispatcher().refresh();
    EXPECT_TRUE(item("EditClear", 0)->isEnabled()) << "the list alone has the focus";

    list->EditCellAt(0, 1);
    QLineEdit* cell = list->ActiveCell();
    ASSERT_NE(cell, nullptr);
    cell->setFocus();
    QApplication::processEvents();
    ASSERT_TRUE(list->isAncestorOf(QApplication::focusWidget()));
    menus->dispatcher().refresh();
    EXPECT_FALSE(item("EditClear", 0)->isEnabled());
    EXPECT_FALSE(item("EditClear", 1)->isEnabled());
    EXPECT_TRUE(item("EditCopy")->isVisible());
}

TEST_F(MainWindowMenusTest, ZoomFromTheMenuSwitchesSmallModeAndBack)
{
    choose("WindowZoom");
    EXPECT_TRUE(MainWindowSettings::WindowSmall);
    EXPECT_FALSE(window->MoodsListbox->isVisible());
    menus->dispatcher().refresh();
    EXPECT_FALSE(item("MoodAddaMood")->isEnabled());
    choose("WindowZoom");
    EXPECT_FALSE(MainWindowSettings::WindowSmall);
    EXPECT_TRUE(window->MoodsListbox->isVisible());
}

// The schedule's window is asked for by its command, the status button and
// the toolbar's item, over the main window.
TEST_F(MainWindowMenusTest, TheScheduleCommandsAskForTheScheduleWindow)
{
    std::vector<QObject*> asked;
    const QMetaObject::Connection c = QObject::connect(&TimerRequests::program(),
        &TimerRequests::scheduleWindowRequested, [&asked](QObject* w) { asked.push_back(w); });
    choose("TimersMoodPlayTime");
    window->MoodPlayTimeButton->click();
    QObject::disconnect(c);
    ASSERT_EQ(asked.size(), 2u);
    for (QObject* w : asked)
        EXPECT_EQ(qobject_cast<QWidget*>(w)->window(), window->window());
}

// A click on the panel is undone from Edit > Undo, whose text and state
// follow the window's history through every enabling pass, and by Ctrl+Z
// and Ctrl+Shift+Z on the keyboard.
TEST_F(MainWindowMenusTest, UndoAndRedoWorkFromTheMenuAndTheKeyboard)
{
    ASSERT_TRUE(program->core().engine().play.PlayIt);
    EXPECT_FALSE(item("EditUndo")->isEnabled());
    QTest::mouseClick(window->PausedMoodButtonCanvas, Qt::LeftButton);
    ASSERT_FALSE(program->core().engine().play.PlayIt);
    QApplication::processEvents();
    menus->dispatcher().refresh();
    EXPECT_EQ(item("EditUndo")->text(), "Undo Pause Mood Button");
    EXPECT_FALSE(item("EditRedo")->isEnabled());
    choose("EditUndo");
    EXPECT_TRUE(program->core().engine().play.PlayIt);
    menus->dispatcher().refresh();
    EXPECT_FALSE(item("EditUndo")->isEnabled());
    EXPECT_TRUE(item("EditRedo")->isEnabled());
    choose("EditRedo");
    EXPECT_FALSE(program->core().engine().play.PlayIt);

    // The keys, with the moods list in front as a user has it.
    window->MoodsListbox->setFocus();
    QTest::keyClick(window->MoodsListbox, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_TRUE(program->core().engine().play.PlayIt);
    QTest::keyClick(window->MoodsListbox, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_FALSE(program->core().engine().play.PlayIt);
    QTest::keyClick(window->MoodsListbox, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_TRUE(program->core().engine().play.PlayIt);
}

// The close box hides the window; a click on the tray icon brings it back,
// while the icon's context click only opens its menu.
TEST_F(MainWindowMenusTest, TheTrayIconBringsTheHiddenWindowBack)
{
    QSystemTrayIcon* icon = menus->trayMenu().makeTrayIcon(QIcon());
    ASSERT_NE(icon, nullptr);
    window->close();
    ASSERT_FALSE(window->isVisible());
    Q_EMIT icon->activated(QSystemTrayIcon::Context);
    EXPECT_FALSE(window->isVisible());
    for (const auto reason : { QSystemTrayIcon::Trigger, QSystemTrayIcon::DoubleClick }) {
        window->close();
        ASSERT_FALSE(window->isVisible());
        Q_EMIT icon->activated(reason);
        EXPECT_TRUE(window->isVisible()) << reason;
        EXPECT_FALSE(MainWindowSettings::GWwindowHidden);
    }
}

// A drawn button whose command the menus disable is disabled with it, for
// a screen reader too, and comes back when its command does.
TEST_F(MainWindowMenusTest, DrawnButtonsAreDisabledWithTheirCommands)
{
    const struct {
        ButtonCanvas* button;
        const char* item;
    } buttons[] = {
        { window->VolsButton, "ControlsVolumes" },
        { window->RecordButton, "MoodAudioRecording" },
        { window->PictureButton, "SceneSceneWindow" },
        { window->EditButtonCanvas, "MoodEditMood" },
        { window->SleepWakeTimeButton, "TimersSleepWakeTimers" },
    };
    for (const auto& b : buttons) {
        SCOPED_TRACE(b.item);
        EXPECT_EQ(b.button->isEnabled(), item(b.item)->isEnabled());
        EXPECT_FALSE(b.button->isEnabled());
        EXPECT_TRUE(QAccessible::queryAccessibleInterface(b.button)->state().disabled);
    }
    // The mood timer's sheet and the schedule's window are there.
    for (const auto& [button, name] : { std::pair { window->MoodTimerSetButtonCanvas, "TimersMoodTimer" },
             std::pair { window->MoodPlayTimeButton, "TimersMoodPlayTime" } }) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(item(name)->isEnabled());
        EXPECT_TRUE(button->isEnabled());
    }
    // "Create a Mood" is there: the "+" under the moods list offers it.
    EXPECT_TRUE(item("MoodCreateaMood")->isEnabled());
    EXPECT_TRUE(window->AddMoodButtonCanvas->isEnabled());
    // The themes "+" comes with its command; "All Moods" is never deleted,
    // the chosen mood is.
    EXPECT_TRUE(item("MoodAddaTheme")->isEnabled());
    EXPECT_TRUE(window->AddThemeButtonCanvas->isEnabled());
    EXPECT_FALSE(window->RemoveThemeButtonCanvas->isEnabled());
    EXPECT_TRUE(window->DeleteMoodButtonCanvas->isEnabled());

    // The volumes window's command becomes usable: its button follows.
    program->core().player().volumesWindowVisible = [] { return false; };
    menus->dispatcher().refresh();
    ASSERT_TRUE(item("ControlsVolumes")->isEnabled());
    EXPECT_TRUE(window->VolsButton->isEnabled());
    program->core().player().volumesWindowVisible = nullptr;
    menus->dispatcher().refresh();
    EXPECT_FALSE(window->VolsButton->isEnabled());
}

} // namespace
