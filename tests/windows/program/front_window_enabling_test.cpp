#include "program_windows.h"

#include "controls/drawn/button_canvas.h"
#include "controls/listbox/listbox_plus.h"
#include "core/glimwaver_core.h"
#include "core/mood_editing.h"
#include "model/mood.h"
#include "platform/toolbar/selectable_toolbar_item.h"
#include "undo/controls/undoable_choice_controls.h"
#include "undo/widgets/undoable_button_canvas.h"
#include "windows/editor/shared_page.h"
#include "windows/main_commands/main_window_commands.h"

#include <QAction>

#include <functional>
#include <vector>

namespace {

class FrontWindowEnablingTest : public ProgramWindowsFixture { };

// Whichever of the program's windows is in front, the commands on the
// program as a whole stay on while they can act: those the main window
// answers, with the main window open behind, and those of the picture
// windows, with the picture window open behind. What acts on the front
// window's own focus (the main lists' Edit items) does not follow.
TEST_F(FrontWindowEnablingTest, ApplicationWideCommandsStayOnWhicheverWindowIsInFront)
{
    pictureWindow();
    const struct Command {
        const char* item;
        bool enabled;
    } commands[] = {
        { "SceneAddScenes", true },
        { "TimersSceneTimer", true },
        { "TimersMoodTimer", true },
        { "TimersMoodPlayTime", true },
        { "MoodCreateaMood", true },
        { "MoodAddaTheme", true },
        { "WindowCustomizeToolbar", true },
        { "FileSaveSelectedMoods", true },
    };
    const auto check = [&](const char* front, QWidget* window) {
        SCOPED_TRACE(front);
        bringToFront(window);
        ASSERT_EQ(QApplication::activeWindow(), window);
        for (const Command& command : commands)
            EXPECT_EQ(item(command.item)->isEnabled(), command.enabled) << command.item;
        // The main window's own "+" follows its command.
        EXPECT_EQ(main->AddMoodButtonCanvas->isEnabled(), item("MoodCreateaMood")->isEnabled());
    };
    check("main window", main.get());
    check("picture window", pictureWindow());
    check("picture list", pictureList());
    check("piano keyboard", pianoKeyboard());
    check("volumes", volumesWindow());
    check("audio record", recordWindow());
    check("preferences", preferencesWindow());
    check("mood editor", moodEditor());
    check("chimes", chimesWindow());
    // The mood timer's sheet waits for its answer: it is looked at meanwhile.
    bringToFront(main.get());
    EXPECT_TRUE(whileSheetIsOpen([this] { choose("TimersMoodTimer"); },
        [&](QWidget* sheet) { check("mood timer sheet", sheet); }));
}

// The Edit items of the main window's lists act on the focused list: with
// another window in front they are that window's or nobody's.
TEST_F(FrontWindowEnablingTest, TheMainListsEditItemsStayWithTheMainWindow)
{
    main->MoodsListbox->setFocus();
    menus->dispatcher().refresh();
    ASSERT_TRUE(item("EditSelectAll")->isEnabled());
    bringToFront(pianoKeyboard());
    EXPECT_FALSE(item("EditSelectAll")->isEnabled());
    EXPECT_FALSE(item("EditCopyCustom")->isEnabled());
}

// A command chosen while a small window is in front reaches the window
// behind that answers it.
TEST_F(FrontWindowEnablingTest, ACommandFromBehindReachesItsWindow)
{
    const bool shown = main->commands().toolbar().isShown();
    bringToFront(pianoKeyboard());
    choose("WindowHideToolbar");
    EXPECT_EQ(main->commands().toolbar().isShown(), !shown);
    EXPECT_EQ(QApplication::activeWindow(), keyboard.get());
}

// The Edit items are the front window's: with the piano keyboard in front
// of the mood editor, "Clear All" and "⌫" show there and are undone and
// redone from there, though the editor behind has a history of its own.
TEST_F(FrontWindowEnablingTest, TheKeyboardsScaleButtonsUndoFromTheEditItemsBeforeTheEditor)
{
    auto* moods = static_cast<EditMoodsWindow*>(moodEditor());
    bringToFront(moods);
    moods->EditToolbarItem[1]->trigger();
    const int scale = int(Mood::ScaleName.indexOf(QStringLiteral("C Minor Pentatonic")));
    ASSERT_GE(scale, 0);
    ListboxPlus& scales = *moods->sharedPage->ScalesListbox;
    const QModelIndex row = scales.listModel()->index(scale, 1);
    scales.scrollTo(row);
    QTest::mouseClick(scales.viewport(), Qt::LeftButton, {}, scales.visualRect(row).center());
    MoodEditing& edit = program->core().editing();
    ASSERT_EQ(edit.highlightedScale(), scale);
    menus->dispatcher().refresh();
    ASSERT_EQ(item("EditUndo")->text(), QStringLiteral("Undo Scales Row Select"))
        << "the editor's own history";
    const int notes = edit.scaleNoteCount(scale);
    ASSERT_EQ(notes, 5);

    bringToFront(pianoKeyboard());
    QTest::mouseClick(keyboard->insertOnButton(), Qt::LeftButton);
    const struct Case {
        const char* what;
        UndoableButtonCanvas* button;
        int after;
    } cases[] = {
        { "Clear All", keyboard->clearAllButton(), 0 },
        { "Clear Last", keyboard->clearLastButton(), notes - 1 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QTest::mouseClick(c.button, Qt::LeftButton);
        ASSERT_EQ(edit.scaleNoteCount(scale), c.after);
        menus->dispatcher().refresh();
        EXPECT_EQ(item("EditUndo")->text(), QStringLiteral("Undo %1 Button").arg(c.what));
        EXPECT_TRUE(item("EditUndo")->isEnabled());
        choose("EditUndo");
        EXPECT_EQ(edit.scaleNoteCount(scale), notes) << "the notes are back";
        EXPECT_EQ(item("EditRedo")->text(), QStringLiteral("Redo %1 Button").arg(c.what));
        choose("EditRedo");
        EXPECT_EQ(edit.scaleNoteCount(scale), c.after);
        choose("EditUndo");
        EXPECT_EQ(edit.scaleNoteCount(scale), notes);
    }
    EXPECT_EQ(edit.highlightedScale(), scale) << "the editor's row select was left alone";
}

// The picture timer needs a picture: without one its command and the picture
// window's Set Picture Timer button are off, with one both are on.
TEST_F(FrontWindowEnablingTest, SetPictureTimerNeedsAPicture)
{
    for (const int count : { 0, 2 }) {
        SCOPED_TRACE(count);
        Pictures::SceneCount = count;
        SceneWindow* window = pictureWindow();
        bringToFront(window);
        EXPECT_EQ(item("TimersSceneTimer")->isEnabled(), count > 0);
        EXPECT_EQ(window->SceneTimerSetButtonCanvas->isEnabled(), count > 0);
        bringToFront(main.get());
        EXPECT_EQ(window->SceneTimerSetButtonCanvas->isEnabled(), count > 0);
    }
}

} // namespace
