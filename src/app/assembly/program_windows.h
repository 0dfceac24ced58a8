#pragma once

#include <QObject>
#include <QStringList>

#include <memory>

class AppShell;
class ChimeWindow;
class ColorWindow;
class ComputerSleepWake;
class EditMoodsWindow;
class GlimWaver;
class GlimWaverProgram;
class LogindPowerBackend;
class PianoKeyboardWindow;
class PrefsWindowSlot;
class ProgramMenus;
class ProgramSound;
class QuickWindows;
class RecordWindowSlot;
class SceneWindowSlot;
class SingleInstance;
class SleepWakeWindows;
class StateEvents;
class TimerWindows;
class UpdateFlow;

// The program as the user meets it, put together around the running
// program: the application shell, the main window and every other window's
// place, the menus and the tray, the update check, the computer's sleep and
// wake-up and the live sound, with the few connections between windows that
// no owner in the core carries. This is the one place where one window is
// wired to another; everything else a window does goes through the core's
// commands and signals. main() sets up the process, makes this, starts it,
// runs the event loop and closes it. The parts are made in the order they
// need each other and go in the reverse order. One at a time. Main thread
// only.
class ProgramWindows : public QObject {
public:
    // resetKeyDown: the reset key was held at launch (read before anything
    // slow). Later launches' files and requests arrive through instance.
    ProgramWindows(GlimWaverProgram& program, SingleInstance& instance, bool resetKeyDown);
    ~ProgramWindows() override;
    ProgramWindows(const ProgramWindows&) = delete;
    ProgramWindows& operator=(const ProgramWindows&) = delete;

    // The start: the first file starts the program with it (none: a new
    // document), the others switch to it in turn; then the sound starts and
    // the windows open at the last quit open again. 0, or the status to end
    // with. A start that a stop request ended before play (AppShell::StartUp)
    // gives 0 and starts nothing more; close() then writes nothing.
    int start(QStringList files);
    // The end, once the event loop is over: both files are written before
    // the sound stops. 0, or the status the writing ended with.
    int close();

    AppShell& shell() { return *m_shell; }

    // The windows take the state's look whenever it changes, for as long as
    // context lives: the list font size (set at start-up or read from the
    // preferences) reaches the lists and information lines, and the working
    // colours (a scheme chosen, removed or restored, the editing switch or
    // the text colour mode changed in the preferences window) recolour every
    // window. The constructor does it with the program's core; a test that
    // puts the windows together does the same.
    static void followLook(StateEvents& events, QObject* context);

private:
    void makeMainWindow();
    void makeKeyboard();
    void makeEditorOnDemand();
    void makeVisualWindowsOnDemand();
    void makeUpdates();
    void makePictures();
    void makeRecordWindow();
    void makeSleepWake();
    void makeMenus(SingleInstance& instance);
    void makeSound();
    void reopenWindows();

    GlimWaverProgram& m_program;
    // In the order they are made; they go in the reverse order.
    std::unique_ptr<AppShell> m_shell;
    std::unique_ptr<GlimWaver> m_window;
    std::unique_ptr<PianoKeyboardWindow> m_keyboard;
    // The windows made when first shown; they go with the program's end.
    std::unique_ptr<EditMoodsWindow> m_editor;
    std::unique_ptr<ChimeWindow> m_chimes;
    std::unique_ptr<ColorWindow> m_colours;
    std::unique_ptr<PrefsWindowSlot> m_preferences;
    std::unique_ptr<UpdateFlow> m_updates;
    std::unique_ptr<SceneWindowSlot> m_pictures;
    std::unique_ptr<RecordWindowSlot> m_recordWindow;
    std::unique_ptr<LogindPowerBackend> m_power;
    std::unique_ptr<ComputerSleepWake> m_computer;
    // The computer installed as the program's sleep and wake-up while the
    // windows below stand on it.
    struct ComputerInstalled {
        explicit ComputerInstalled(ComputerSleepWake& computer);
        ~ComputerInstalled();
    };
    std::unique_ptr<ComputerInstalled> m_computerInstalled;
    std::unique_ptr<SleepWakeWindows> m_sleepWakeWindows;
    std::unique_ptr<QuickWindows> m_quick;
    std::unique_ptr<TimerWindows> m_timerWindows;
    std::unique_ptr<ProgramMenus> m_menus;
    std::unique_ptr<ProgramSound> m_sound;
};
