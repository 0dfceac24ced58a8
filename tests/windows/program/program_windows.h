#pragma once

#include "app/assembly/program_windows.h"
#include "app/commands/program_fixture.h"

#include "controls/drawn/text_fit.h"
#include "core/glimwaver_core.h"
#include "state/pictures.h"
#include "platform/window_recolouring.h"
#include "platform/window_toggles.h"
#include "state/program_folders.h"
#include "visual/chime_window.h"
#include "visual/color_window.h"
#include "visual/piano_keyboard_window.h"
#include "windows/editor/edit_moods_window.h"
#include "windows/main/glimwaver_window.h"
#include "windows/pictures/scene_list_window.h"
#include "windows/pictures/scene_window.h"
#include "windows/pictures/scene_window_slot.h"
#include "windows/prefs/prefs_window.h"
#include "windows/prefs/prefs_window_slot.h"
#include "windows/quick/quick_windows.h"
#include "windows/quick/vols_window.h"
#include "windows/record/record_window.h"
#include "windows/record/record_window_slot.h"
#include "windows/timers/timer_windows.h"

#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>

// The running program with its windows put together as the program puts
// them (the main window, the picture windows, the piano keyboard, the quick
// windows, the recording and preferences windows, the timer sheets, the mood
// editor, the chimes and the note colours), offscreen. Each window is made
// when a test shows it, as in the program.
class ProgramWindowsFixture : public ProgramFixture {
protected:
    void SetUp() override
    {
        ProgramFixture::SetUp();
        // As the program does: the forms' texts fit their controls.
        TextFit::FitEveryControl();
        // Two pictures, so the picture timer has something to show.
        ProgramFolders::SceneFolderPath = sceneFolder.path();
        Pictures::SceneCount = 2;
        Pictures::SceneTitle = { "2", "One", "Two" };
        Pictures::SceneTime = { 2, 60, 60 };
        Pictures::PicNum = 1;

        GlimWaverCore& core = program->core();
        main = std::make_unique<GlimWaver>(core);
        shell->actions().populate(main->menuBar());
        shell->setMainWindow(main.get());
        pictures = std::make_unique<SceneWindowSlot>(
            program->scenes(), core, [this] { return program->windowTimers(); });
        pictures->setMenuItems({ item("TimersSceneTimer"), item("SceneAddScenes") });
        keyboard = std::make_unique<PianoKeyboardWindow>(core);
        WindowToggles::setWindowSlot(WindowToggles::ProgramWindow::PianoKeyboard,
            { [this]() -> QWidget* { return keyboard.get(); }, [this] { keyboard->StartUp(main.get()); },
                [this] { keyboard->close(); } });
        quick = std::make_unique<QuickWindows>(core);
        record = std::make_unique<RecordWindowSlot>(core.recording());
        preferences = std::make_unique<PrefsWindowSlot>(core);
        timerWindows = std::make_unique<TimerWindows>(core, program->scenes());
        // As the program's assembly does: the windows follow the state's
        // font size and colours.
        ProgramWindows::followLook(core.stateEvents(), &lookFollower);
        // The program makes its main window before it reads the preferences,
        // whose list font size then reaches the window's lists.
        WindowRecolouring::UpdateFontSize();
        main->SetUp();
        bringToFront(main.get());
    }
    void TearDown() override
    {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->isVisible() && w->isModal())
                w->close();
        WindowToggles::setWindowSlot(WindowToggles::ProgramWindow::PianoKeyboard, {});
        colours.reset();
        chimes.reset();
        editor.reset();
        timerWindows.reset();
        preferences.reset();
        record.reset();
        quick.reset();
        keyboard.reset();
        pictures.reset();
        shell->setMainWindow(nullptr);
        main.reset();
        Pictures::SceneCount = 0;
        ProgramFixture::TearDown();
    }

    // Activates the window and runs the enabling pass, as a click on it does.
    void bringToFront(QWidget* window)
    {
        ASSERT_NE(window, nullptr);
        window->show();
        window->raise();
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window));
        QApplication::processEvents();
        menus->dispatcher().refresh();
    }

    // A sheet, opened by open, is handed to look while it is open and then
    // closed, whether its command waits for its answer in a loop of its own
    // or returns at once. False when none came.
    bool whileSheetIsOpen(const std::function<void()>& open, const std::function<void(QWidget* sheet)>& look)
    {
        bool seen = false;
        QTimer poll;
        poll.setInterval(20);
        QObject::connect(&poll, &QTimer::timeout, [&] {
            QWidget* sheet = QApplication::activeWindow();
            if (sheet == nullptr || sheet == main.get())
                return;
            poll.stop();
            seen = true;
            look(sheet);
            sheet->close();
        });
        poll.start();
        open();
        return QTest::qWaitFor([&seen] { return seen; });
    }

    SceneWindow* pictureWindow()
    {
        pictures->startUp();
        return pictures->window();
    }
    SceneListWindow* pictureList()
    {
        pictures->startUpList();
        return pictures->listWindow();
    }
    QWidget* pianoKeyboard()
    {
        keyboard->StartUp(main.get());
        return keyboard.get();
    }
    QWidget* volumesWindow()
    {
        program->core().player().toggleVolumesWindow(false);
        return quick->volumesWindow();
    }
    QWidget* recordWindow()
    {
        choose("WindowRecordWindow");
        return record->window();
    }
    QWidget* preferencesWindow()
    {
        choose("FilePreferences");
        return preferences->existing();
    }
    QWidget* moodEditor()
    {
        if (!editor) {
            editor = std::make_unique<EditMoodsWindow>(program->core());
            shell->actions().populate(editor->menuBar());
        }
        editor->Startup();
        return editor.get();
    }
    QWidget* chimesWindow()
    {
        if (!chimes)
            chimes = std::make_unique<ChimeWindow>(
                program->core().engineEvents(), program->core().soundSettings(), program->windowTimers());
        chimes->Startup();
        return chimes.get();
    }
    QWidget* coloursWindow()
    {
        if (!colours)
            colours = std::make_unique<ColorWindow>(program->core().engineEvents(), program->core().soundSettings(),
                [] { return std::array<int, 3> { 1, 1, 1 }; });
        colours->StartUp();
        return colours.get();
    }

    QTemporaryDir sceneFolder;
    QObject lookFollower;
    std::unique_ptr<GlimWaver> main;
    std::unique_ptr<SceneWindowSlot> pictures;
    std::unique_ptr<PianoKeyboardWindow> keyboard;
    std::unique_ptr<QuickWindows> quick;
    std::unique_ptr<RecordWindowSlot> record;
    std::unique_ptr<PrefsWindowSlot> preferences;
    std::unique_ptr<TimerWindows> timerWindows;
    std::unique_ptr<EditMoodsWindow> editor;
    std::unique_ptr<ChimeWindow> chimes;
    std::unique_ptr<ColorWindow> colours;
};
