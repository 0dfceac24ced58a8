#include "program_windows.h"

#include "undo/widgets/undo_window.h"
#include "undo/widgets/undoable_button_canvas.h"
#include "undo/widgets/undoable_slider.h"

#include "undo/controls/undoable_choice_controls.h"

#include <QRadioButton>

#include <functional>

namespace {

class ModifiedMarkTest : public ProgramWindowsFixture { };

// The title's mark means unsaved changes of the window's own: a change in
// the main window marks it, and saving both files (Ctrl+S) takes the mark.
TEST_F(ModifiedMarkTest, SavingBothFilesClearsTheMark)
{
    QTest::mouseClick(main->VolumeMuteButton, Qt::LeftButton);
    ASSERT_TRUE(main->uMgr()->HasChanged());
    EXPECT_TRUE(main->isWindowModified());
    choose("FileSaveMoodFile");
    EXPECT_FALSE(main->isWindowModified());
    EXPECT_FALSE(main->uMgr()->HasChanged());
}

// Windows whose changes are the program's settings, saved without asking,
// have nothing of their own to save: a change there is undoable but marks
// no title.
TEST_F(ModifiedMarkTest, WindowsWithNothingOfTheirOwnToSaveShowNoMark)
{
    const struct Case {
        const char* name;
        std::function<UndoWindow*()> window;
        std::function<QWidget*(UndoWindow*)> control;
    } cases[] = {
        { "Volumes & Tempo", [this] { return qobject_cast<UndoWindow*>(volumesWindow()); },
            [](UndoWindow* w) -> QWidget* { return static_cast<VolsWindow*>(w)->VolumeSuperSlider[1]; } },
        { "Piano Keyboard", [this] { return qobject_cast<UndoWindow*>(pianoKeyboard()); },
            [](UndoWindow* w) -> QWidget* { return static_cast<PianoKeyboardWindow*>(w)->allInstrumentsButton(); } },
        { "Audio Record", [this] { return qobject_cast<UndoWindow*>(recordWindow()); },
            [](UndoWindow* w) -> QWidget* {
                for (QRadioButton* option : w->findChildren<QRadioButton*>())
                    if (!option->isChecked() && option->isEnabled())
                        return option;
                return nullptr;
            } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UndoWindow* window = c.window();
        ASSERT_NE(window, nullptr);
        bringToFront(window);
        QWidget* control = c.control(window);
        ASSERT_NE(control, nullptr);
        QTest::mouseClick(control, Qt::LeftButton, {}, QPoint(control->width() / 3, control->height() / 2));
        QApplication::processEvents();
        ASSERT_TRUE(window->uMgr()->HasChanged());
        EXPECT_FALSE(window->isWindowModified());
    }
}

} // namespace
