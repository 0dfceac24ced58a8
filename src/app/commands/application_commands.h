#pragma once

#include "platform/menus/menu_commands.h"

#include <QObject>
#include <QUrl>

#include <functional>
#include <memory>
#include <vector>

class AppShell;
class GlimWaverProgram;
class PlayNews;
class QWidget;

// What the application's enabling pass reads, as one set of inputs.
struct ApplicationMenuState {
    bool frontWindow = false; // a document window or sheet is visible
    bool frontMinimised = false; // ... and it is minimised
    bool typing = false; // a text field has the keyboard focus
    bool mouseInMenu = false; // the menu looked at was opened with the mouse
    bool helpTags = false;
    bool instrumentsOn = false; // the playing mood's instruments are on (exactly 1)
    bool soundfilesOn = false;
    bool miniControllerVisible = false;
    bool muted = false; // the stored overall volume is muted
    bool volumesVisible = false;
    bool recording = false; // a recording runs and is not paused
    bool showScene = false; // the picture window's switch
    bool showSceneList = false;
    bool moodTimerOn = false;
    bool sceneTimerOn = false;
    bool liveResize = false;
    bool chimesVisible = false;
    bool pictureVisible = false;
    bool colorsVisible = false;
    bool mainVisible = false;
    bool keyboardVisible = false;
    bool editorOpen = false;
    bool showRecordWindow = false; // the recording window's switch
};

// The items the typing guard holds back while a text field has the focus:
// their keys (arrows with modifiers and the space bar) then reach the field.
const std::vector<const char*>& TypingGuardedItems();

// The application's enabling pass over state: enabled, ticked and visible
// for the items of the application's commands. Items it does not name are
// left as they are.
void EnableApplicationItems(const ApplicationMenuState& state, MenuItemStates& items);

// The application's menu commands: every item the program as a whole
// answers (play and pause, volumes, moods, timers, windows, mood files, Undo
// and Redo of the front undo window, help, About, update check, quit), as
// handlers of the shared actions, and the application's enabling pass. A
// command whose window is not part of the program yet has no handler, so its
// item stays disabled.
// Main thread only.
// The picture window: shown when hidden, or when minimised or (with
// bringToFront) behind other windows, brought to the front; otherwise closed.
void UpdateShowScene(bool bringToFront);

class ApplicationCommands : public QObject, public MenuCommandTarget {
    Q_OBJECT
public:
    // What the program adds from outside: the main window's selection and
    // view, the About box, the update check. A hook left empty leaves its
    // item disabled (or, for the main window's, doing nothing).
    struct Hooks {
        std::function<std::vector<int>()> selectedMoodRows;
        std::function<void()> showCurrentMood;
        std::function<void()> showAbout;
        std::function<void()> checkForUpdates;
        // Mood > Record Audio... (the recording window answers it).
        std::function<void()> audioRecording;
        // Whether the menu being looked at was opened with the mouse.
        std::function<bool()> mouseInMenu;
    };

    ApplicationCommands(
        AppShell& shell, GlimWaverProgram& program, Hooks hooks = {}, QObject* parent = nullptr);
    ~ApplicationCommands() override;

    // The item's handler, when the application has one.
    bool MenuAction(const QString& name, int index) override;
    // EnableApplicationItems over the program's state, then the items whose
    // window does not exist (yet) disabled.
    void EnableMenuItems(MenuItemStates& items) override;

    ApplicationMenuState readState() const;
    // Replaces the hooks (the menu's mouse test is kept unless hooks has one).
    void setHooks(Hooks hooks);

    static QUrl OnlineHelpPage();
    static QUrl WebSite();

    // The tray menu's commands (the same services the menus call).
    void ShuffleMood();
    void TogglePause();
    void SelectMood(int step, int mode);
    void ToggleChimes();
    void ToggleColors();

private:
    void registerHandlers();
    void handle(const char* name, std::function<bool(int index)> handler);
    void on(const char* name, std::function<void()> work);
    void guarded(const char* name, std::function<void()> work);
    QWidget* front() const;

    AppShell& m_shell;
    GlimWaverProgram& m_program;
    Hooks m_hooks;
    std::vector<QString> m_registered;
    std::unique_ptr<PlayNews> m_playNews;
};
