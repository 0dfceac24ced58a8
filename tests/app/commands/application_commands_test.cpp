#include "program_fixture.h"

#include "app/commands/application_commands.h"
#include "core/library_events.h"
#include "core/recording.h"
#include "core/sound_settings.h"
#include "engine/sound_switches.h"
#include "engine/timing/mood_timer.h"
#include "model/mood_column.h"
#include "model/mood_lists.h"
#include "platform/window_toggles.h"
#include "services/appearance.h"
#include "services/desktop/ui_services.h"
#include "services/file_chooser.h"
#include "state/pictures.h"
#include "state/program_folders.h"
#include "state/window_helpers.h"
#include "state/window_settings.h"
#include "windows/pictures/scene_window.h"
#include "windows/pictures/scene_window_slot.h"
#include "windows/record/record_window.h"

#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>

namespace {

using ApplicationCommandsTest = ProgramFixture;

// The volume items move the level in use by one step of ten from where it
// rounds to, within 0..100.
TEST_F(ApplicationCommandsTest, VolumeStepsSnapToTensWithinTheRange)
{
    struct Case {
        const char* item;
        int slider;
        int from;
        int expected;
    };
    const Case cases[] = {
        { "ControlsVolumeUp", 0, 43, 50 },
        { "ControlsVolumeDown", 0, 43, 30 },
        { "ControlsVolumeUp", 0, 100, 100 },
        { "ControlsVolumeDown", 0, 0, 0 },
        { "ControlsInstrumentsVolUp", 1, 43, 50 },
        { "ControlsSoundfilesVolDown", 2, 43, 30 },
    };
    PlayerState& player = program->core().player();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.item) + " from " + std::to_string(c.from));
        player.setLevel(c.slider, c.from);
        ASSERT_EQ(player.level(c.slider), c.from);
        choose(c.item);
        EXPECT_EQ(player.level(c.slider), c.expected);
    }
}

// Mute keeps the level and gives it back; the item's tick follows.
TEST_F(ApplicationCommandsTest, MuteTwiceRestoresTheVolume)
{
    PlayerState& player = program->core().player();
    player.setLevel(0, 70);
    choose("ControlsMute");
    EXPECT_TRUE(player.muted(0));
    EXPECT_EQ(program->core().engine().play.MasterVolSet, 0);
    EXPECT_TRUE(item("ControlsMute")->isChecked());
    choose("ControlsMute");
    EXPECT_FALSE(player.muted(0));
    EXPECT_EQ(program->core().engine().play.MasterVolSet, 70);
    EXPECT_FALSE(item("ControlsMute")->isChecked());
}

// Next Mood walks the shown theme's list and wraps from its last mood to its
// first, whatever the mood timer's order; Previous wraps the other way.
TEST_F(ApplicationCommandsTest, NextMoodOnTheLastMoodPlaysTheFirst)
{
    const int rows = Mood::ThemeRef(Mood::ThemeNum, 0);
    ASSERT_GT(rows, 1);
    const int first = Mood::ThemeRef(Mood::ThemeNum, 1);
    const int last = Mood::ThemeRef(Mood::ThemeNum, rows);
    program->core().engine().moodTimer.MoodChangeMode = 0; // random order: not what Next Mood follows
    MoodStore& moods = program->core().moods();
    QSignalSpy changed(&moods, &MoodStore::currentMoodChanged);

    moods.setCurrentMood(last);
    ASSERT_EQ(moods.currentMood(), last);
    choose("ControlsNextMood");
    EXPECT_EQ(moods.currentMood(), first);
    choose("ControlsPreviousMood");
    EXPECT_EQ(moods.currentMood(), last);
    EXPECT_GE(changed.count(), 3);
}

// Pause flips play and pause; the item reads "Pause" while playing, "Play"
// while paused, and so does the tray's.
TEST_F(ApplicationCommandsTest, PauseFollowsThePlayStateInMenuAndTray)
{
    ASSERT_TRUE(program->core().engine().play.PlayIt);
    choose("ControlsPause");
    EXPECT_FALSE(program->core().engine().play.PlayIt);
    EXPECT_EQ(item("ControlsPause")->text(), "Play");
    EXPECT_EQ(menus->trayMenu().menu().Text(DockMenu::kPauseItem), "Play");
    choose("ControlsPause");
    EXPECT_TRUE(program->core().engine().play.PlayIt);
    EXPECT_EQ(item("ControlsPause")->text(), "Pause");
    EXPECT_EQ(menus->trayMenu().menu().Text(DockMenu::kPauseItem), "Pause");
}

// Record Audio... carries its check mark while a recording runs, whoever
// starts, pauses or stops it (here the recording window and pausing play),
// with no enabling pass in between.
TEST_F(ApplicationCommandsTest, RecordAudiosMarkFollowsARecordingStartedElsewhere)
{
    SoundSwitches::GlimWaverPausesRecording = true;
    QTemporaryDir folder;
    RecordWindow window(program->core().recording());
    window.saveDialog = [&folder](const Recording::SaveDialog&) {
        return std::optional(folder.filePath(QStringLiteral("Night")));
    };
    window.Startup();
    QAction* record = item("MoodAudioRecording");
    ASSERT_FALSE(record->isChecked());
    window.RecordFileSelect();
    window.ToggleRecord();
    ASSERT_TRUE(program->core().recording().recording());
    EXPECT_TRUE(record->isChecked());
    program->core().player().togglePause();
    ASSERT_TRUE(program->core().recording().paused()) << "the recording follows play";
    EXPECT_FALSE(record->isChecked());
    program->core().player().togglePause();
    EXPECT_TRUE(record->isChecked());
    window.stopRecording();
    EXPECT_FALSE(record->isChecked());
    EXPECT_TRUE(QFileInfo::exists(folder.filePath(QStringLiteral("Night.mid"))));
}

// Soundfiles and instruments switch only while playing; only exactly 1 is
// on, so a stored 2 shows no tick and the switch turns it on.
TEST_F(ApplicationCommandsTest, PartSwitchesActOnlyWhilePlaying)
{
    struct Case {
        const char* item;
        int column;
        bool playing;
        double stored;
        double expected;
    };
    const Case cases[] = {
        { "ControlsPlaySoundfiles", PlaySoundfiles, false, 1, 1 },
        { "ControlsPlaySoundfiles", PlaySoundfiles, true, 1, 0 },
        { "ControlsPlaySoundfiles", PlaySoundfiles, true, 0, 1 },
        { "ControlsPlaySoundfiles", PlaySoundfiles, true, 2, 1 },
        { "ControlsPlayInstruments", PlayInstruments, true, 1, 0 },
        { "ControlsPlayInstruments", PlayInstruments, false, 0, 0 },
    };
    PlayerState& player = program->core().player();
    for (const Case& c : cases) {
        SCOPED_TRACE(
            std::string(c.item) + (c.playing ? " playing, " : " paused, ") + std::to_string(c.stored));
        player.setPlaying(c.playing);
        Mood::Set(Mood::Num, c.column) = c.stored;
        menus->dispatcher().refresh();
        EXPECT_EQ(item(c.item)->isChecked(), c.stored == 1);
        choose(c.item);
        EXPECT_EQ(Mood::Set(Mood::Num, c.column), c.expected);
        EXPECT_EQ(item(c.item)->isChecked(), c.expected == 1);
    }
}

// Shuffle and the mood timer switch the timer; their ticks and the tray's
// Shuffle tick follow.
TEST_F(ApplicationCommandsTest, ShuffleAndMoodTimerTicksFollowTheTimer)
{
    // From the start the item can carry its tick.
    EXPECT_TRUE(item("ControlsShuffle")->isCheckable());
    EXPECT_FALSE(item("ControlsShuffle")->isChecked());
    choose("ControlsShuffle");
    EXPECT_TRUE(program->core().engine().moodTimer.MoodTimerOn);
    EXPECT_EQ(program->core().engine().moodTimer.MoodChangeMode, 0);
    EXPECT_TRUE(item("TimersMoodTimerOn")->isChecked());
    EXPECT_TRUE(menus->trayMenu().menu().Checked(DockMenu::kShuffleItem));
    choose("ControlsShuffle");
    EXPECT_FALSE(program->core().engine().moodTimer.MoodTimerOn);
    EXPECT_FALSE(menus->trayMenu().menu().Checked(DockMenu::kShuffleItem));
    choose("TimersMoodTimerOn");
    EXPECT_TRUE(program->core().engine().moodTimer.MoodTimerOn);
    EXPECT_TRUE(item("TimersMoodTimerOn")->isChecked());
}

// A chooser that notes the dialog asked for and cancels it.
struct CancellingChooser : FileChooser {
    std::vector<FileRequest> requests;
    QStringList choose(const FileRequest& request) override
    {
        requests.push_back(request);
        return {};
    }
};

// "Add Mood File(s)..." asks with its own texts; cancelled, it imports
// nothing and says nothing.
TEST_F(ApplicationCommandsTest, AddMoodFilesCancelledImportsNothingWithoutABeep)
{
    CancellingChooser chooser;
    Choose::setChooser(&chooser);
    QSignalSpy beeps(&program->core().moods(), &MoodStore::alert);
    const int moodsBefore = Mood::NumMoods;
    choose("FileAddMoodFile");
    Choose::setChooser(nullptr);
    ASSERT_EQ(chooser.requests.size(), 1u);
    EXPECT_EQ(chooser.requests[0].kind, FileRequest::Kind::OpenSeveral);
    EXPECT_EQ(chooser.requests[0].files, FileKind::MoodFiles) << "it opens where mood files were last chosen";
    EXPECT_EQ(chooser.requests[0].title, "Add Mood File(s)");
    EXPECT_EQ(chooser.requests[0].prompt, "Select the file(s) to Add");
    EXPECT_EQ(chooser.requests[0].actionCaption, "Add");
    EXPECT_EQ(chooser.requests[0].cancelCaption, "Cancel");
    EXPECT_EQ(Mood::NumMoods, moodsBefore);
    EXPECT_EQ(beeps.count(), 0);
}

// The help items: the local help at the topic last opened, the on-line page
// with its blank encoded (leaving the topic alone), and the web site.
TEST_F(ApplicationCommandsTest, HelpItemsOpenTheirPages)
{
    std::vector<QUrl> opened;
    GlobalMethods::setUrlOpener([&opened](const QUrl& url) {
        opened.push_back(url);
        return true;
    });
    WindowHelpers::HelpTopicNum = 3;
    WindowHelpers::HelpTextPos = 2;
    choose("HelpGlimWaverHelp", 2);
    choose("HelpVisitGlimWaverWebsite");
    EXPECT_EQ(WindowHelpers::HelpTopicNum, 3);
    EXPECT_EQ(WindowHelpers::HelpTextPos, 2);
    choose("HelpGlimWaverHelp", 0);
    GlobalMethods::setUrlOpener({});
    ASSERT_EQ(opened.size(), 3u);
    EXPECT_EQ(opened[0].toString(QUrl::FullyEncoded), "https://www.quenwood.com/GlimWaver%20Help/");
    EXPECT_EQ(opened[1].toString(), "https://www.quenwood.com/");
    // The help book at the start of the topic last opened.
    EXPECT_TRUE(opened[2].isLocalFile()) << opened[2].toString().toStdString();
    EXPECT_EQ(WindowHelpers::HelpTopicNum, 3);
    EXPECT_EQ(WindowHelpers::HelpTextPos, 0);
}

// Help and the web site say so when no browser opens, naming the address.
TEST_F(ApplicationCommandsTest, HelpAndTheWebSiteSayWhenNoBrowserOpens)
{
    std::vector<myMsg::Request> boxes;
    myMsg::setPresenter([&boxes](const myMsg::Request& r) {
        boxes.push_back(r);
        return 0;
    });
    GlobalMethods::setUrlOpener([](const QUrl&) { return false; });
    choose("HelpVisitGlimWaverWebsite");
    choose("HelpGlimWaverHelp", 0);
    GlobalMethods::setUrlOpener({});
    ASSERT_EQ(boxes.size(), 2u);
    for (const myMsg::Request& box : boxes)
        EXPECT_EQ(box.message, "No web browser could be opened.");
    EXPECT_TRUE(boxes[0].explanation.contains("https://www.quenwood.com/"))
        << boxes[0].explanation.toStdString();
    EXPECT_TRUE(boxes[1].explanation.contains("file://")) << boxes[1].explanation.toStdString();
}

// Flags that items show: live resizing and help tags flip and tick.
TEST_F(ApplicationCommandsTest, SwitchItemsFlipTheirSettingAndTick)
{
    struct Case {
        const char* item;
        bool* setting;
    };
    const Case cases[] = {
        { "WindowLiveResize", &Appearance::DoLiveResize },
        { "HelpHelpTags", &Appearance::ShowHelpTags },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.item);
        const bool before = *c.setting;
        choose(c.item);
        EXPECT_EQ(*c.setting, !before);
        EXPECT_EQ(item(c.item)->isChecked(), !before);
        choose(c.item);
        EXPECT_EQ(*c.setting, before);
    }
}

// Reset All Size & Position does its work and passes the command on.
TEST_F(ApplicationCommandsTest, ResetAllWindowsActsButReportsNotHandled)
{
    QWidget window;
    window.setMinimumSize(200, 150);
    window.resize(400, 300);
    window.show();
    EXPECT_FALSE(menus->dispatcher().dispatch(QStringLiteral("WindowResetAllWindows")));
    EXPECT_EQ(window.size(), QSize(200, 150));
}

// Close Window, Minimize and the cycle items need a document window; Close
// closes the front one, Minimize minimises and restores it.
TEST_F(ApplicationCommandsTest, WindowItemsNeedAFrontWindow)
{
    const char* needFront[]
        = { "FileCloseWindow", "WindowMinimize", "WindowCycleForward", "WindowCycleBackward" };
    menus->dispatcher().refresh();
    for (const char* name : needFront)
        EXPECT_FALSE(item(name)->isEnabled()) << name;

    QWidget window;
    window.show();
    QApplication::processEvents();
    menus->dispatcher().refresh();
    for (const char* name : needFront)
        EXPECT_TRUE(item(name)->isEnabled()) << name;
    EXPECT_TRUE(item("WindowMinimize")->isVisible());

    choose("WindowMinimize");
    EXPECT_TRUE(window.isMinimized());
    menus->dispatcher().refresh();
    EXPECT_TRUE(item("WindowMinimize")->isChecked());
    choose("WindowMinimize");
    EXPECT_FALSE(window.isMinimized());

    choose("FileCloseWindow");
    EXPECT_FALSE(window.isVisible());
    menus->dispatcher().refresh();
    EXPECT_FALSE(item("FileCloseWindow")->isEnabled());
}

// "GlimWaver" shows a hidden main window and hides it when it is in front;
// its tick follows.
TEST_F(ApplicationCommandsTest, TheGlimWaverItemShowsAndHidesTheMainWindow)
{
    QWidget main;
    shell->setMainWindow(&main);
    choose("WindowGlimWaver");
    EXPECT_TRUE(main.isVisible());
    QApplication::processEvents();
    EXPECT_TRUE(item("WindowGlimWaver")->isChecked());
    choose("WindowGlimWaver");
    EXPECT_FALSE(main.isVisible());
    EXPECT_TRUE(MainWindowSettings::GWwindowHidden);
    EXPECT_FALSE(item("WindowGlimWaver")->isChecked());
    shell->setMainWindow(nullptr);
}

// What the program adds from outside (the main window's list, the About box,
// the update check) reaches its items through hooks; without them the items
// stay disabled.
TEST_F(ApplicationCommandsTest, HookedCommandsNeedTheirHooks)
{
    menus->dispatcher().refresh();
    for (const char* name :
        { "FileShowCurrentMood", "FileSaveSelectedMoods", "AboutGlimWaver", "CheckforUpdates" })
        EXPECT_FALSE(item(name)->isEnabled()) << name;

    std::vector<std::string> called;
    ApplicationCommands::Hooks hooks;
    hooks.showCurrentMood = [&called] { called.push_back("show"); };
    hooks.selectedMoodRows = [] { return std::vector<int> {}; };
    hooks.showAbout = [&called] { called.push_back("about"); };
    hooks.checkForUpdates = [&called] { called.push_back("update"); };
    menus->application().setHooks(hooks);
    menus->dispatcher().refresh();
    choose("FileShowCurrentMood");
    choose("AboutGlimWaver");
    choose("CheckforUpdates");
    EXPECT_EQ(called, (std::vector<std::string> { "show", "about", "update" }));
    // Save Selected Moods waits for the main window's pass to enable it.
    EXPECT_FALSE(item("FileSaveSelectedMoods")->isEnabled());
    QSignalSpy beeps(&program->core().moods(), &MoodStore::alert);
    EXPECT_TRUE(menus->dispatcher().dispatch(QStringLiteral("FileSaveSelectedMoods")));
    EXPECT_EQ(beeps.count(), 1); // no rows selected
}

// Commands whose windows the program does not have yet stay in the menus,
// disabled.
TEST_F(ApplicationCommandsTest, CommandsWithoutTheirWindowAreDisabled)
{
    const char* missing[] = { "EditEditMood", "MoodEditMood", "MoodAudioRecording",
        "Controlsminicontrols", "ControlsVolumes", "TimersSceneTimerOn", "TimersNextTimerPicture",
        "TimersPreviousTimerPicture", "SceneSceneWindow", "PicturesNextPicture", "PicturesPreviousPicture",
        "WindowEdit", "WindowShowScene", "WindowShowChimes", "WindowColors", "WindowRecordWindow",
        "WindowPianoKeyboard", "WindowVolumes", "WindowPauseButtonWindow" };
    menus->dispatcher().refresh();
    for (const char* name : missing) {
        ASSERT_NE(item(name), nullptr) << name;
        EXPECT_TRUE(item(name)->isVisible()) << name;
        EXPECT_FALSE(item(name)->isEnabled()) << name;
    }
    // A window that lands brings its items with it.
    QWidget chimes;
    WindowToggles::setWindowSlot(
        WindowToggles::ProgramWindow::Chimes, { [&chimes] { return &chimes; }, [&chimes] { chimes.show(); }, {} });
    menus->dispatcher().refresh();
    EXPECT_TRUE(item("WindowShowChimes")->isEnabled());
    // The item switches through the core's command, which tells its followers.
    QSignalSpy told(&program->core().soundSettings(), &SoundSettings::chimesShownChanged);
    choose("WindowShowChimes");
    EXPECT_TRUE(chimes.isVisible());
    EXPECT_TRUE(program->core().soundSettings().chimesShown());
    EXPECT_TRUE(item("WindowShowChimes")->isChecked());
    EXPECT_TRUE(menus->trayMenu().menu().Checked(DockMenu::kChimesItem));
    choose("WindowShowChimes");
    EXPECT_FALSE(chimes.isVisible());
    EXPECT_FALSE(program->core().soundSettings().chimesShown());
    ASSERT_EQ(told.count(), 2);
    EXPECT_TRUE(told.at(0).at(0).toBool());
    EXPECT_FALSE(told.at(1).at(0).toBool());
    WindowToggles::setWindowSlot(WindowToggles::ProgramWindow::Chimes, {});

    // The volumes window tells the player whether it shows.
    QWidget volumes;
    PlayerState& host = program->core().player();
    host.volumesWindowVisible = [&volumes] { return volumes.isVisible(); };
    QObject::connect(&host, &PlayerState::showVolumesWindow, &volumes, &QWidget::show);
    QObject::connect(&host, &PlayerState::closeVolumesWindow, &volumes, &QWidget::hide);
    menus->dispatcher().refresh();
    choose("ControlsVolumes");
    EXPECT_TRUE(volumes.isVisible());
    EXPECT_TRUE(item("WindowVolumes")->isChecked());
    choose("WindowVolumes");
    EXPECT_FALSE(volumes.isVisible());
    host.volumesWindowVisible = {};
}

} // namespace

// The picture window brings its commands, in the menus and the tray.
TEST_F(ApplicationCommandsTest, ThePictureWindowBringsItsCommands)
{
    QTemporaryDir scenes;
    ProgramFolders::SceneFolderPath = scenes.path();
    Pictures::SceneCount = 2;
    Pictures::SceneTitle = { "2", "One", "Two" };
    Pictures::SceneTime = { 2, 60, 60 };
    Pictures::PicNum = 1;
    Pictures::SceneChangeMode = 1;
    const char* items[] = { "SceneSceneWindow", "WindowShowScene", "PicturesNextPicture",
        "PicturesPreviousPicture", "TimersNextTimerPicture", "TimersPreviousTimerPicture", "TimersSceneTimerOn" };
    {
        SceneWindowSlot slot(program->scenes(), program->core(), [this] { return program->windowTimers(); });
        menus->dispatcher().refresh();
        menus->UpdateTray();
        for (const char* name : items)
            EXPECT_TRUE(item(name)->isEnabled()) << name;
        EXPECT_TRUE(menus->trayMenu().menu().Enabled(DockMenu::kPictureItem));

        choose("SceneSceneWindow");
        ASSERT_NE(slot.window(), nullptr);
        EXPECT_TRUE(slot.window()->isVisible());
        EXPECT_TRUE(PictureWindowSettings::ShowScene);
        menus->dispatcher().refresh();
        EXPECT_TRUE(item("WindowShowScene")->isChecked());
        EXPECT_TRUE(menus->trayMenu().menu().Checked(DockMenu::kPictureItem));

        choose("PicturesNextPicture");
        EXPECT_EQ(Pictures::PicNum, 2);
        choose("TimersNextTimerPicture");
        EXPECT_EQ(Pictures::PicNum, 1);
        choose("TimersSceneTimerOn");
        EXPECT_TRUE(Pictures::SceneTimerOn);

        choose("WindowShowScene");
        // Closed, and deleted once the event loop runs.
        EXPECT_TRUE(slot.window() == nullptr || !slot.window()->isVisible());
        EXPECT_FALSE(PictureWindowSettings::ShowScene);
    }
    // Gone with its window.
    menus->dispatcher().refresh();
    for (const char* name : items)
        EXPECT_FALSE(item(name)->isEnabled()) << name;
}
