/*
 * Connects the application's menu and key commands to the parts that carry them out, and works out
 * how those items look. registerHandlers stores a closure under each item name in the shell's
 * shared actions; triggering an item by name runs its closure, which acts on the player, the
 * moods, the scenes or a window. In the other direction, readState gathers the current state into
 * a plain struct, EnableApplicationItems turns it into ticks and enabled flags, and
 * EnableMenuItems then disables what has nothing to act on. Because the closures refer to this
 * object and to the program's core and scenes, the names registered are remembered, and their
 * handlers are cleared before a new registration and at destruction.
 */
#include "app/commands/application_commands.h"

#include "app/deferred_saving.h"
#include "app/program.h"
#include "app/commands/menu_item_states.h"
#include "app/commands/play_news.h"
#include "app/shell/app_shell.h"
#include "controls/volume_texts.h"
#include "controls/widgets/told_changes.h"
#include "core/glimwaver_core.h"
#include "core/mood_editing.h"
#include "core/recording.h"
#include "core/sound_settings.h"
#include "moodfile/mood_file.h"
#include "moodfile/mood_file_commands.h"
#include "pictures/scene_state.h"
#include "platform/window_toggles.h"
#include "services/appearance.h"
#include "services/desktop/focus_helpers.h"
#include "services/desktop/ui_services.h"
#include "services/desktop/window_placement.h"
#include "services/desktop/window_stacking.h"
#include "services/error_reporter.h"
#include "state/program_folders.h"
#include "state/window_helpers.h"
#include "state/window_settings.h"
#include "undo/widgets/undo_window.h"
#include "windows/main_commands/mood_library_questions.h"

#include <algorithm>

#include <QAbstractSpinBox>
#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QWidget>

namespace {

using WindowToggles::ProgramWindow;

// A window that has not been made yet counts as hidden, so a toggle built on this opens it. Qt
// also calls a minimised window visible, so the same toggle closes a minimised window instead of
// raising it.
bool visible(ProgramWindow which)
{
    const QWidget* window = WindowToggles::programWindow(which);
    return window != nullptr && window->isVisible();
}

// A field the user types into: its keys are text, not commands.
bool isTextEntry(const QWidget* widget)
{
    // A read-only field takes no typing, so its keys stay free for commands.
    if (const auto* line = qobject_cast<const QLineEdit*>(widget))
        return !line->isReadOnly();
    if (const auto* text = qobject_cast<const QTextEdit*>(widget))
        return !text->isReadOnly();
    if (const auto* plain = qobject_cast<const QPlainTextEdit*>(widget))
        return !plain->isReadOnly();
    if (const auto* spin = qobject_cast<const QAbstractSpinBox*>(widget))
        return !spin->isReadOnly();
    // A null widget ends here too, since qobject_cast of null gives null; callers need not check
    // that something has the focus.
    return false;
}

// The visibility rule of the chimes, colours and mini controller commands:
// the switch becomes the opposite of what shows, then the window follows it.
void flipByVisibility(bool& show, ProgramWindow which, void (*apply)())
{
    // The new value comes from the screen and not from the switch's old value, which puts a stale
    // switch right: with show already true but the window hidden, show stays true and the window
    // appears. The switch is set first because apply takes no argument and has to find the new
    // value there.
    show = !visible(which);
    apply();
}

// A volume key's new level, told to a screen reader as the slider draws it
// ("Overall Volume 60", "Overall Volume muted"): the keys are elsewhere, and
// the slider tells only a change it has the focus for. Told when the level
// stays, too (at the end of its range): the key was heard.
void tellLevel(const PlayerState& player, int slider)
{
    // Mute is asked first because a muted slider still has a level: at 60 and muted, the text ends
    // in "muted", not in "60".
    const QString level = player.muted(slider) ? QStringLiteral("muted") : QString::number(player.level(slider));
    ControlAccessibility::tellNews(VolumeTexts::VolSliderFunction(slider) + QLatin1Char(' ') + level);
}

// Items whose window has no place in the program until that window exists.
struct WindowItem {
    // Must match the name in the shared actions letter for letter; nothing checks the spelling
    // when compiling.
    const char* item;
    ProgramWindow window;
};
// One row for each item, not for each window. Items that share a window each need their own row,
// because EnableMenuItems disables only the names it finds here.
const WindowItem kWindowItems[] = {
    { "Controlsminicontrols", ProgramWindow::MiniController },
    { "WindowPauseButtonWindow", ProgramWindow::MiniController },
    { "WindowShowChimes", ProgramWindow::Chimes },
    { "WindowColors", ProgramWindow::Colors },
    { "SceneSceneWindow", ProgramWindow::PictureWindow },
    { "WindowShowScene", ProgramWindow::PictureWindow },
    { "PicturesNextPicture", ProgramWindow::PictureWindow },
    { "PicturesPreviousPicture", ProgramWindow::PictureWindow },
    { "TimersNextTimerPicture", ProgramWindow::PictureWindow },
    { "TimersPreviousTimerPicture", ProgramWindow::PictureWindow },
    { "TimersSceneTimerOn", ProgramWindow::PictureWindow },
    { "SceneShowSceneListWindow", ProgramWindow::PictureList },
    { "WindowPianoKeyboard", ProgramWindow::PianoKeyboard },
    { "EditEditMood", ProgramWindow::MoodEditor },
    { "MoodEditMood", ProgramWindow::MoodEditor },
    { "WindowEdit", ProgramWindow::MoodEditor },
    { "FilePreferences", ProgramWindow::Preferences },
    { "WindowRecordWindow", ProgramWindow::RecordWindow },
};

} // namespace

// The null test comes first, so ShouldWeShow is asked only about a window that exists.
// bringToFront is handed on to that question and has no effect when there is no window yet.
void UpdateShowScene(bool bringToFront)
{
    QWidget* window = WindowToggles::programWindow(ProgramWindow::PictureWindow);
    if (window == nullptr || GlobalMethods::ShouldWeShow(window, bringToFront))
        WindowToggles::startUpWindow(ProgramWindow::PictureWindow);
    else
        WindowToggles::shutDownWindow(ProgramWindow::PictureWindow);
}

// The items EnableApplicationItems switches off while the user types. The list is built at the
// first call and kept until the program ends, so the returned reference stays valid.
const std::vector<const char*>& TypingGuardedItems()
{
    static const std::vector<const char*> items { "ControlsPreviousMood", "ControlsNextMood",
        "PicturesPreviousPicture", "PicturesNextPicture", "TimersPreviousTimerPicture",
        "TimersNextTimerPicture", "TimersPreviousTimerMood", "TimersNextTimerMood", "ControlsPause" };
    return items;
}

// Works from the snapshot alone and asks no window or player, so the same state gives the same
// result. It never switches the typing-guarded items back on; their enabled state has to come with
// the items passed in.
void EnableApplicationItems(const ApplicationMenuState& s, MenuItemStates& items)
{
    const auto enable
        = [&items](const char* name, bool on) { items.setEnabled(QString::fromLatin1(name), on); };
    const auto tick
        = [&items](const char* name, bool on) { items.setChecked(QString::fromLatin1(name), on); };

    enable("FileCloseWindow", s.frontWindow);
    tick("HelpHelpTags", s.helpTags);
    // With the mouse in the menu the user is pointing at an item, not typing, so the guarded items
    // keep their state even though a text field has the focus.
    if (s.typing && !s.mouseInMenu) {
        for (const char* name : TypingGuardedItems())
            enable(name, false);
    }
    tick("ControlsPlaySoundfiles", s.soundfilesOn);
    tick("ControlsPlayInstruments", s.instrumentsOn);
    tick("Controlsminicontrols", s.miniControllerVisible);
    tick("ControlsMute", s.muted);
    tick("ControlsVolumes", s.volumesVisible);
    // Enabled here without a condition; EnableMenuItems disables it afterwards when no handler is
    // registered, so that check has to run after this function.
    enable("MoodAudioRecording", true);
    tick("MoodAudioRecording", s.recording);
    // Follows the stored setting, while WindowShowScene below follows the window's actual
    // visibility, so the two ticks can differ.
    tick("SceneSceneWindow", s.showScene);
    tick("SceneShowSceneListWindow", s.showSceneList);
    tick("TimersMoodTimerOn", s.moodTimerOn);
    tick("TimersSceneTimerOn", s.sceneTimerOn);
    enable("WindowCycleForward", s.frontWindow);
    enable("WindowCycleBackward", s.frontWindow);
    tick("WindowLiveResize", s.liveResize);
    tick("WindowShowChimes", s.chimesVisible);
    tick("WindowShowScene", s.pictureVisible);
    tick("WindowColors", s.colorsVisible);
    tick("WindowGlimWaver", s.mainVisible);
    tick("WindowPianoKeyboard", s.keyboardVisible);
    tick("WindowVolumes", s.volumesVisible);
    tick("WindowPauseButtonWindow", s.miniControllerVisible);
    tick("WindowEdit", s.editorOpen);
    tick("WindowRecordWindow", s.showRecordWindow);
    items.setVisible(QStringLiteral("WindowMinimize"), true);
    enable("WindowMinimize", s.frontWindow);
    // Without a front window the tick stays as it was.
    if (s.frontWindow)
        tick("WindowMinimize", s.frontMinimised);
}

// The shell and the program must outlive this object: the destructor still reaches the shared
// actions through the shell, and the closures use the program's core. The handlers are registered
// in the body, once the hooks they depend on have been stored.
ApplicationCommands::ApplicationCommands(
    AppShell& shell, GlimWaverProgram& program, Hooks hooks, QObject* parent)
    : QObject(parent)
    , m_shell(shell)
    , m_program(program)
    , m_hooks(std::move(hooks))
    , m_playNews(std::make_unique<PlayNews>(program.core()))
{
    registerHandlers();
    // Record Audio... carries its check mark while a recording runs, whoever
    // started, paused or stopped it, at once rather than at the next menu.
    connect(&m_program.core().recording(), &Recording::stateChanged, this, [this](Recording::State state) {
        // Any state other than Running takes the tick away.
        SharedActionStates items(m_shell.actions());
        items.setChecked(QStringLiteral("MoodAudioRecording"), state == Recording::State::Running);
    });
}

ApplicationCommands::~ApplicationCommands()
{
    // The handlers point here; the shared actions may outlive this object.
    for (const QString& name : m_registered)
        m_shell.actions().setHandler(name, {});
}

// Replaces the whole set of hooks, not just those that are filled in: an item whose hook is empty
// in the new set loses its handler. Only mouseInMenu is carried over when the new set leaves it
// out.
void ApplicationCommands::setHooks(Hooks hooks)
{
    // Must happen before the assignment below, which overwrites the old hook.
    if (!hooks.mouseInMenu)
        hooks.mouseInMenu = std::move(m_hooks.mouseInMenu);
    m_hooks = std::move(hooks);
    // Whether a hook's item gets a handler is decided at registration, so new hooks take effect
    // only through a new registration.
    registerHandlers();
}

QUrl ApplicationCommands::OnlineHelpPage()
{
    // Built as a URL, so the blank in the folder's name is encoded.
    QUrl page(QStringLiteral("https://www.quenwood.com"));
    // setPath takes its text as not yet encoded, so a blank is written as a blank; a percent sign
    // in it would itself be encoded.
    page.setPath(QStringLiteral("/GlimWaver Help/"));
    return page;
}

QUrl ApplicationCommands::WebSite()
{
    return QUrl(QStringLiteral("https://www.quenwood.com/"));
}

// Asked when a command runs, not when it is registered, so questions and messages belong to the
// window the user is in at that moment. Can be null, which the callers that use the window
// directly check for.
QWidget* ApplicationCommands::front() const
{
    return GlobalMethods::FrontWindow();
}

// The handler's result is the command's answer: true for handled, false to let the command go on.
// The index comes from the trigger, and HelpGlimWaverHelp is the one command here that reads it.
void ApplicationCommands::handle(const char* name, std::function<bool(int index)> handler)
{
    const QString item = QString::fromLatin1(name);
    m_shell.actions().setHandler(item, std::move(handler));
    // Keeps each name once, so registering an item twice does not make it be cleared twice.
    if (std::find(m_registered.begin(), m_registered.end(), item) == m_registered.end())
        m_registered.push_back(item);
}

// Answers "handled" whenever the work returns, even if it found nothing to do. Commands that must
// be able to answer false use handle instead.
void ApplicationCommands::on(const char* name, std::function<void()> work)
{
    handle(name, [work = std::move(work)](int) {
        work();
        return true;
    });
}

// A command whose failure is reported here and answers "not handled"; the
// others let a failure travel to the dispatcher, which reports it the same way.
void ApplicationCommands::guarded(const char* name, std::function<void()> work)
{
    handle(name, [work = std::move(work)](int) {
        return ErrorReporter::Guarded([&work] {
            work();
            return true;
        });
    });
}

void ApplicationCommands::registerHandlers()
{
    // Cleared first because some items below are registered only if their hook is set. Without
    // this, an item whose hook has gone would keep its old closure and still call the empty hook.
    for (const QString& name : m_registered)
        m_shell.actions().setHandler(name, {});
    m_registered.clear();
    // The closures below run long after this function has returned. Capturing these references
    // with & is sound because that binds to the program's own objects, not to the local names; a
    // plain local value has to be captured by copy instead.
    GlimWaverCore& core = m_program.core();
    PlayerState& player = core.player();
    MoodStore& moods = core.moods();

    // File menu and the application's items.
    guarded("FileNewMoodFile", [this, &moods] { moods.newMoodFile(front()); });
    on("FileOpenMoodFile", [this, &moods] { moods.openMoodFile(front()); });
    // The folder is read each time the command runs, so a path set after registration is still
    // used.
    guarded("FileOpenDefaultMoodFile", [] {
        MoodsFile::Switch2MoodFile(
            QDir(ProgramFolders::GlimWaverPrefsPath).filePath(QStringLiteral("GlimWaver Moods")));
    });
    guarded("FileAddMoodFile", [this, &moods] { moods.addMoodFiles(front()); });
    guarded("FileCloseWindow", [this] {
        // close() only asks: the window gets a close event and can refuse it.
        if (QWidget* window = front())
            window->close();
    });
    on("FileSaveMoodFile", [] { DeferredSaving::ForceSave(); });
    on("FilePreferences", [] { WindowToggles::startUpWindow(ProgramWindow::Preferences); });
    guarded("FileSaveMoodFileAs", [this, &moods] { moods.saveAllMoods(front()); });
    // The main window's list: without it (or when the window answers these
    // itself) the application has nothing to offer.
    if (m_hooks.selectedMoodRows)
        guarded("FileSaveSelectedMoods",
            [this, &moods] { moods.saveSelectedMoods(m_hooks.selectedMoodRows(), front()); });
    // The hook is tested now but called through m_hooks later, so m_hooks must not change without
    // a new registration; setHooks sees to that.
    if (m_hooks.showCurrentMood)
        on("FileShowCurrentMood", [this] { m_hooks.showCurrentMood(); });
    if (m_hooks.showAbout)
        on("AboutGlimWaver", [this] { m_hooks.showAbout(); });
    if (m_hooks.checkForUpdates)
        on("CheckforUpdates", [this] { m_hooks.checkForUpdates(); });
    if (m_hooks.audioRecording)
        on("MoodAudioRecording", [this] { m_hooks.audioRecording(); });

    // Edit and Mood menus. Undo and Redo act on the front undo window,
    // whichever of the program's windows that is; no window answers them
    // itself.
    handle("EditUndo", [](int) { return UndoTools::EditUndo(); });
    // Registered with handle, like EditUndo, so that the result of UndoTools becomes the command's
    // answer.
    handle("EditRedo", [](int) { return UndoTools::EditRedo(); });
    for (const char* name : { "EditEditMood", "MoodEditMood", "WindowEdit" })
        on(name, [] { WindowToggles::EditMoods(true); });
    on("MoodResetAll", [this, &moods] { MoodLibraryQuestions::resetAll(moods, front()); });
    on("MoodCheckforNewMoods", [this, &moods] { MoodLibraryQuestions::checkForNewMoods(moods, front()); });

    // Controls menu.
    on("ControlsPause", [this] { TogglePause(); });
    for (const char* name : { "Controlsminicontrols", "WindowPauseButtonWindow" }) {
        on(name, [] {
            // Flip first, then look: after a flip that hides the palette it is no longer visible,
            // and the step to the front is skipped.
            flipByVisibility(
                MiniControlSettings::ShowMiniControls, ProgramWindow::MiniController, &WindowToggles::ShowMiniControlWindow);
            // Opened by the user, the palette takes the keyboard, which a
            // tool window is shown without; reopened at start-up, it leaves
            // the keyboard to the main window.
            if (QWidget* mini = WindowToggles::programWindow(ProgramWindow::MiniController);
                mini != nullptr && mini->isVisible())
                GlobalMethods::MoveWindowToFront(mini);
        });
    }
    // The volumes window answers through the player; it is there once it
    // tells the player whether it shows.
    for (const char* name : { "ControlsVolumes", "WindowVolumes" })
        on(name, [&player] { player.toggleVolumesWindow(true); });
    // Each volume step is told as the slider it moves reads.
    struct LevelStep {
        const char* name;
        // The slider's number: 0 overall, 1 instruments, 2 soundfiles. The same number goes to
        // stepLevel, muted and the slider's spoken name, so the three have to agree on it.
        int level;
        int step;
    };
    for (const LevelStep& s : { LevelStep { "ControlsVolumeUp", 0, 1 }, LevelStep { "ControlsVolumeDown", 0, -1 },
             LevelStep { "ControlsInstrumentsVolUp", 1, 1 }, LevelStep { "ControlsInstrumentsVolDown", 1, -1 },
             LevelStep { "ControlsSoundfilesVolUp", 2, 1 }, LevelStep { "ControlsSoundfilesVolDown", 2, -1 } }) {
        // Level and step are copied because s refers to a list that is gone once the loop ends.
        on(s.name, [&player, level = s.level, step = s.step] {
            // Stepping comes before telling, so the level read out is the new one.
            player.stepLevel(level, step);
            tellLevel(player, level);
        });
    }
    on("ControlsMute", [&player] {
        player.toggleOverallMute();
        tellLevel(player, 0);
    });
    on("ControlsPlayInstruments", [&player] { player.toggleInstruments(); });
    on("ControlsPlaySoundfiles", [&player] { player.toggleSoundfiles(); });
    // The first number is the direction, the second the mode handed to stepMood: 1 for the
    // Controls menu's commands, -1 for the timer's moods further down.
    on("ControlsNextMood", [this] { SelectMood(1, 1); });
    on("ControlsPreviousMood", [this] { SelectMood(-1, 1); });
    on("ControlsShuffle", [this] { ShuffleMood(); });

    // Timers menu.
    on("TimersMoodTimerOn", [&player] { player.setMoodTimerOn(!player.moodTimerOn()); });
    on("TimersNextTimerMood", [this] { SelectMood(1, -1); });
    on("TimersPreviousTimerMood", [this] { SelectMood(-1, -1); });

    // Pictures menu and the picture timer.
    SceneState& scenes = m_program.scenes();
    on("PicturesNextPicture", [&scenes] { scenes.SelectSequentialScene(+1); });
    on("PicturesPreviousPicture", [&scenes] { scenes.SelectSequentialScene(-1); });
    on("TimersNextTimerPicture", [&scenes] { scenes.NextPic(); });
    on("TimersPreviousTimerPicture", [&scenes] { scenes.PreviousPic(); });
    on("TimersSceneTimerOn", [&scenes] { scenes.setTimerOn(!scenes.timerOn()); });
    on("SceneShowSceneListWindow", [&scenes] {
        if (visible(ProgramWindow::PictureList)) {
            // Closed by the command: the size stored before stays.
            scenes.setShowListWindow(false);
            WindowToggles::shutDownWindow(ProgramWindow::PictureList);
        } else {
            WindowToggles::startUpWindow(ProgramWindow::PictureList);
        }
    });

    // Window menu.
    guarded("WindowMinimize", [this] {
        QWidget* window = front();
        // This leaves only the work, so without a front window the command still counts as
        // handled.
        if (window == nullptr)
            return;
        // Read before the windows are cycled, and the window pointer is kept, so the change lands
        // on the window that was in front when the command came. A minimised one gives true: the
        // windows cycle back, then it is set to not collapsed.
        const bool collapsed = GlobalMethods::GetWindowCollapsed(window);
        if (collapsed)
            GlobalMethods::CycleWindowsBack();
        GlobalMethods::SetWindowCollapsed(window, !collapsed);
    });
    on("WindowLiveResize", [] {
        Appearance::DoLiveResize = !Appearance::DoLiveResize;
        WindowToggles::UpdateLiveResize();
    });
    on("WindowBringAlltoFront", [] { GlobalMethods::SetAppToFrontmost(); });
    on("WindowCycleForward", [] { GlobalMethods::CycleWindowsForward(); });
    on("WindowCycleBackward", [] { GlobalMethods::CycleWindowsBack(); });
    on("WindowGlimWaver", [this] {
        // With no main window the null test decides, and the shell is asked to show it.
        QWidget* main = m_shell.mainWindow();
        if (main == nullptr || GlobalMethods::ShouldWeShow(main, true))
            m_shell.ShowMainWindow();
        else
            main->close(); // which hides it
    });
    on("WindowShowChimes", [this] { ToggleChimes(); });
    for (const char* name : { "SceneSceneWindow", "WindowShowScene" })
        on(name, [] { UpdateShowScene(true); });
    on("WindowColors", [this] { ToggleColors(); });
    on("WindowRecordWindow", [] {
        QWidget* window = WindowToggles::programWindow(ProgramWindow::RecordWindow);
        // Unlike flipByVisibility this asks ShouldWeShow about an existing window, so visibility
        // alone need not decide. No window yet gives true. The setting is written before the
        // update, which takes no argument.
        RecordWindowSettings::ShowRecordWindow = window == nullptr || GlobalMethods::ShouldWeShow(window, true);
        WindowToggles::UpdateRecordWindow();
    });
    on("WindowPianoKeyboard", [] {
        if (visible(ProgramWindow::PianoKeyboard))
            WindowToggles::shutDownWindow(ProgramWindow::PianoKeyboard);
        else
            WindowToggles::startUpWindow(ProgramWindow::PianoKeyboard);
    });
    // Acts, then lets the command go on (nothing follows the application).
    handle("WindowResetAllWindows", [](int) {
        GlobalMethods::ResetAllWindows();
        return false;
    });

    // Help menu.
    // A page no browser opens is said over the window whose menu asked.
    handle("HelpGlimWaverHelp", [this](int index) {
        // Index 2 opens the online page; any other index shows the program's own help at the
        // current topic.
        if (index == 2)
            GlobalMethods::OpenUrl(OnlineHelpPage(), front());
        else
            WindowToggles::ShowHelp(WindowHelpers::HelpTopicNum, front());
        return true;
    });
    on("HelpHelpTags", [] {
        Appearance::ShowHelpTags = !Appearance::ShowHelpTags;
        GlobalMethods::SetHelpTagsDisplayed(Appearance::ShowHelpTags);
        // The preferences window's box follows, as a program change.
        if (QWidget* prefs = WindowToggles::programWindow(ProgramWindow::Preferences)) {
            // The box is found by its object name. If it is renamed in the preferences window,
            // this finds nothing and the box silently stops following.
            if (auto* box = prefs->findChild<QCheckBox*>(QStringLiteral("ShowHelpTagsCheck")))
                box->setChecked(Appearance::ShowHelpTags);
        }
    });
    on("HelpVisitGlimWaverWebsite", [this] { GlobalMethods::OpenUrl(WebSite(), front()); });
}

// Runs the same handler as the shared action of that name and passes its answer back.
bool ApplicationCommands::MenuAction(const QString& name, int index)
{
    return m_shell.actions().trigger(name, index);
}

// Takes everything at one moment and changes nothing. Part of it comes from stored settings and
// part from what is on screen, so a setting and its window may disagree within one snapshot.
ApplicationMenuState ApplicationCommands::readState() const
{
    ApplicationMenuState s;
    QWidget* window = front();
    s.frontWindow = window != nullptr;
    s.frontMinimised = window != nullptr && window->isMinimized();
    // Either is enough: the flag that turns menu items off, or a focused field that takes text.
    s.typing = MenuCommands::DisableMenuItems || isTextEntry(GlobalMethods::MenuFocusWidget());
    // The hook may be empty, and calling an empty std::function throws, so it is tested first.
    // Without it the mouse counts as outside the menu.
    s.mouseInMenu = m_hooks.mouseInMenu && m_hooks.mouseInMenu();
    s.helpTags = Appearance::ShowHelpTags;
    const PlayerState& player = m_program.core().player();
    s.instrumentsOn = player.instrumentsOn();
    s.soundfilesOn = player.soundfilesOn();
    s.miniControllerVisible = visible(ProgramWindow::MiniController);
    s.muted = player.muted(0);
    // Tested before the call for the same reason; until the function is set, the volumes window
    // counts as hidden.
    s.volumesVisible = player.volumesWindowVisible && player.volumesWindowVisible();
    s.recording = m_program.core().recording().recording();
    s.showScene = PictureWindowSettings::ShowScene;
    s.showSceneList = PictureWindowSettings::ShowSceneListWindow;
    s.moodTimerOn = player.moodTimerOn();
    s.sceneTimerOn = m_program.scenes().timerOn();
    s.liveResize = Appearance::DoLiveResize;
    s.chimesVisible = visible(ProgramWindow::Chimes);
    s.pictureVisible = visible(ProgramWindow::PictureWindow);
    s.colorsVisible = visible(ProgramWindow::Colors);
    const QWidget* main = m_shell.mainWindow();
    s.mainVisible = main != nullptr && main->isVisible();
    s.keyboardVisible = visible(ProgramWindow::PianoKeyboard);
    s.editorOpen = m_program.core().editing().editorOpen();
    s.showRecordWindow = RecordWindowSettings::ShowRecordWindow;
    return s;
}

// The general states are set first and the checks after them only disable, so they have the last
// word. In the other order, EnableApplicationItems would enable MoodAudioRecording again.
void ApplicationCommands::EnableMenuItems(MenuItemStates& items)
{
    EnableApplicationItems(readState(), items);
    // Nothing records yet: the item stays, disabled.
    if (!m_shell.actions().hasHandler(QStringLiteral("MoodAudioRecording")))
        items.setEnabled(QStringLiteral("MoodAudioRecording"), false);
    // Asks for the window's slot, not for the window: programWindow can be null for a window not
    // opened yet, and the command that opens it must stay usable then.
    for (const WindowItem& w : kWindowItems) {
        if (!WindowToggles::hasWindowSlot(w.window))
            items.setEnabled(QString::fromLatin1(w.item), false);
    }
    // The same function readState calls for the tick. While it is unset there is no volumes window
    // to answer, so both of its items are off.
    if (!m_program.core().player().volumesWindowVisible) {
        for (const char* name : { "ControlsVolumes", "WindowVolumes" })
            items.setEnabled(QString::fromLatin1(name), false);
    }
}

void ApplicationCommands::ShuffleMood()
{
    m_program.core().player().toggleShuffle();
}

void ApplicationCommands::TogglePause()
{
    m_program.core().player().togglePause();
}

void ApplicationCommands::SelectMood(int step, int mode)
{
    m_program.core().moods().stepMood(step, mode);
}

void ApplicationCommands::ToggleChimes()
{
    // The same rule as flipByVisibility, but this switch lives in the sound settings and is
    // changed through a setter, so the helper, which needs a bool to write to, does not fit. The
    // setting is changed before the window is updated.
    m_program.core().soundSettings().setChimesShown(!visible(ProgramWindow::Chimes));
    WindowToggles::UpdateShowChimes();
}

void ApplicationCommands::ToggleColors()
{
    // Goes by the window, as the chimes do: if the setting says shown but the window is hidden,
    // the result is true and the colours appear at the first press.
    m_program.core().soundSettings().setColoursShown(!visible(ProgramWindow::Colors));
    WindowToggles::UpdateShowColors();
}
