// Every window of the program as a user first meets it: a fresh account on
// virtual time, the built-in moods, mood 0 playing, each window opened the
// way the program opens it. Each test checks that its window opens and
// draws; with GW_SCREENSHOT_DIR naming a folder it also keeps the window's
// picture there under the name the user guide shows (`make screenshots`
// writes them into docs/images).

#include "app/info_windows/about_window.h"
#include "app/info_windows/startup_message_window.h"
#include "app/program.h"
#include "app/shell/app_shell.h"
#include "core/glimwaver_core.h"
#include "core/mood_store.h"
#include "core/player_state.h"
#include "core/timer_requests.h"
#include "engine/audio/sdl_output.h"
#include "engine/instruments/synthesizers.h"
#include "engine/mood_sound.h"
#include "engine/sound_engine.h"
#include "engine/timing/timer_service.h"
#include "fresh_program.h"
#include "platform/toolbar/toolbar_customize_dialog.h"
#include "platform/window_toggles.h"
#include "services/clock.h"
#include "services/error_reporter.h"
#include "services/my_msg.h"
#include "state/kept_settings.h"
#include "state/window_settings.h"
#include "visual/chime_window.h"
#include "visual/color_window.h"
#include "visual/piano_keyboard_window.h"
#include "windows/editor/edit_moods_window.h"
#include "windows/main/copy_moods_window.h"
#include "windows/main/glimwaver_window.h"
#include "windows/main_commands/main_window_commands.h"
#include "windows/pictures/scene_list_window.h"
#include "windows/pictures/scene_window.h"
#include "windows/pictures/scene_window_slot.h"
#include "windows/prefs/prefs_window.h"
#include "windows/prefs/prefs_window_slot.h"
#include "windows/quick/create_mood.h"
#include "windows/quick/mini_control_window.h"
#include "windows/quick/quick_windows.h"
#include "windows/quick/vols_window.h"
#include "windows/record/record_window.h"
#include "windows/record/record_window_slot.h"
#include "windows/sleepwake/sleep_wake_timer_window.h"
#include "windows/sleepwake/wake_permission_window.h"
#include "windows/timers/time_of_day_window.h"
#include "windows/timers/timer_sheet.h"
#include "windows/timers/timer_windows.h"

#include "undo/controls/undoable_listbox.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QLinearGradient>
#include <QPainter>
#include <QPolygon>
#include <QStackedWidget>
#include <QStandardPaths>
#include <QGuiApplication>
#include <QImage>
#include <QScreen>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>

namespace {

// The program as main() puts it together, on virtual time with the sound
// going out through SDL's dummy driver, and its main window shown.
class WindowShots : public ::testing::Test {
protected:
    void SetUp() override
    {
        FreshProgram::account(banks.path());
        Clock::setSource([] { return QDateTime(QDate(2026, 12, 15), QTime(20, 0)); });
        addPictures();
        myMsg::setPresenter([](const myMsg::Request&) { return 0; });
        FreshProgram::resetModules();
        KeptSettings::resetModuleState();
        timers = std::make_unique<VirtualTimerService>();
        program = std::make_unique<GlimWaverProgram>(*timers, SoundfileVoices::Mode::Offline);
        shell = std::make_unique<AppShell>(*program);
        shell->setTrayPresent(false);
        shell->EventOpen(false, QGuiApplication::primaryScreen()->geometry().size());
        window = std::make_unique<GlimWaver>(program->core());
        shell->actions().populate(window->menuBar());
        shell->setMainWindow(window.get());
        QObject::connect(shell.get(), &AppShell::MainWindowWanted, window.get(), [this] {
            if (program->windowTimers() != nullptr)
                window->setWindowTimers(program->windowTimers());
            window->SetUp();
        });
        ASSERT_EQ(shell->NewDoc(), 0);
        output = std::make_unique<SdlOutput>(program->engine()->audio());
        ASSERT_TRUE(output->open());
        // A few seconds of play, so the panel's lines and the notes' windows
        // show what a user sees after the start.
        timers->advanceTo(timers->now() + 3.0);
    }
    void TearDown() override
    {
        output->close();
        output.reset();
        shell->EventClose();
        window.reset();
        shell.reset();
        program.reset();
        timers.reset();
        myMsg::resetPresenter();
        Clock::setSource({});
        Synthesizers::restoreDefaultFolders();
        ErrorReporter::resetForTests();
    }

    GlimWaverCore& core() { return program->core(); }

    // Two pictures in the account's picture folder, drawn here: an evening
    // sky over hills.
    static void addPictures()
    {
        const QDir scenes(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)
            + QStringLiteral("/GlimWaver/Scenes"));
        ASSERT_TRUE(scenes.mkpath(QStringLiteral(".")));
        for (int n = 1; n <= 2; ++n) {
            QImage picture(640, 480, QImage::Format_RGB32);
            QPainter g(&picture);
            QLinearGradient sky(0, 0, 0, 480);
            sky.setColorAt(0, QColor(20, 30, 90));
            sky.setColorAt(1, n == 1 ? QColor(240, 150, 90) : QColor(120, 170, 220));
            g.fillRect(picture.rect(), sky);
            g.setPen(Qt::NoPen);
            g.setBrush(QColor(30, 60, 40));
            g.drawPolygon(QPolygon({ { 0, 480 }, { 0, 330 }, { 180, 250 }, { 360, 340 }, { 520, 270 }, { 640, 320 },
                { 640, 480 } }));
            g.end();
            ASSERT_TRUE(picture.save(scenes.filePath(QStringLiteral("Scene%1").arg(n)), "JPEG"));
        }
    }

    // The window is shown and draws more than one colour; its picture is
    // kept as name when a folder is named.
    static void shoot(QWidget* shown, const char* name)
    {
        ASSERT_NE(shown, nullptr) << name;
        ASSERT_TRUE(QTest::qWaitForWindowExposed(shown)) << name;
        QCoreApplication::processEvents();
        const QImage picture = shown->grab().toImage().convertToFormat(QImage::Format_RGB32);
        ASSERT_FALSE(picture.isNull()) << name;
        QSet<QRgb> colours;
        for (int y = 0; y < picture.height() && colours.size() < 3; y += 4)
            for (int x = 0; x < picture.width() && colours.size() < 3; x += 4)
                colours.insert(picture.pixel(x, y));
        EXPECT_GE(colours.size(), 3) << name << " draws nearly nothing";
        const QString folder = qEnvironmentVariable("GW_SCREENSHOT_DIR");
        if (!folder.isEmpty()) {
            EXPECT_TRUE(picture.save(folder + QLatin1Char('/') + QLatin1String(name))) << name;
        }
    }
    // A modal window that opens runs its own loop: it is taken once it is up
    // and then closed.
    static void shootModal(const std::function<QWidget*()>& find, const std::function<void()>& open,
        const char* name)
    {
        bool taken = false;
        QTimer::singleShot(0, [&] {
            QWidget* w = find();
            shoot(w, name);
            taken = true;
            if (w != nullptr)
                w->close();
        });
        open();
        EXPECT_TRUE(taken) << name;
    }

    QTemporaryDir banks;
    std::unique_ptr<VirtualTimerService> timers;
    std::unique_ptr<GlimWaverProgram> program;
    std::unique_ptr<AppShell> shell;
    std::unique_ptr<GlimWaver> window;
    std::unique_ptr<SdlOutput> output;
};

TEST_F(WindowShots, MainWindow)
{
    shoot(window.get(), "main-window.png");
}

TEST_F(WindowShots, MainWindowInSmallMode)
{
    window->animateModeSwitch = false;
    MainWindowSettings::WindowSmall = true;
    window->UpdateWindowSmall();
    shoot(window.get(), "main-window-small.png");
}

TEST_F(WindowShots, CopyMoodsToTheme)
{
    window->MoodsListbox->setListIndex(0);
    window->showCopyMoodsSheet();
    shoot(window->copyMoodsSheet(), "copy-moods-to-theme.png");
}

TEST_F(WindowShots, CustomizeToolbar)
{
    window->commands().showCustomizeSheet();
    shoot(window->findChild<ToolbarCustomizeDialog*>(), "customize-toolbar.png");
}

TEST_F(WindowShots, MoodEditorPages)
{
    EditMoodsWindow editor(core());
    editor.highlightedMood = [] { return -1; };
    editor.Startup();
    const char* names[] = { "editor-instruments.png", "editor-shared.png", "editor-soundfiles.png" };
    for (int page = 0; page < 3; ++page) {
        editor.ChangePanels(page);
        shoot(&editor, names[page]);
    }
}

TEST_F(WindowShots, PreferencesPages)
{
    PrefsWindowSlot slot(core());
    slot.startUp();
    const char* names[] = { "prefs-general.png", "prefs-windows.png", "prefs-misc.png", "prefs-synths.png",
        "prefs-sleepwake.png" };
    for (int page = 0; page < 5; ++page) {
        slot.window()->PagePanel1->setCurrentIndex(page);
        shoot(slot.window(), names[page]);
    }
}

TEST_F(WindowShots, QuickWindows)
{
    QuickWindows quick(core());
    core().player().toggleVolumesWindow(false);
    shoot(quick.volumesWindow(), "volumes-and-tempo.png");
    MiniControlSettings::ShowMiniControls = true;
    WindowToggles::ShowMiniControlWindow();
    shoot(quick.miniController(), "mini-controller.png");
    shootModal([&quick] { return quick.createSheet(); }, [this] { core().moods().createMood(); }, "create-a-mood.png");
}

TEST_F(WindowShots, NoteWindows)
{
    ChimeWindow chimes(core().engineEvents(), core().soundSettings(), program->windowTimers());
    chimes.Startup();
    timers->advanceTo(timers->now() + 2.0);
    shoot(&chimes, "chimes.png");
    core().soundSettings().setColoursShown(true);
    ColorWindow colours(core().engineEvents(), core().soundSettings(), [this] {
        const MoodEngine& engine = core().engine();
        return std::array<int, 3> { engine.notes.MaxNotes[0], engine.notes.MaxNotes[1], engine.notes.MaxNotes[2] };
    });
    colours.StartUp();
    timers->advanceTo(timers->now() + 4.0);
    shoot(&colours, "mood-colors.png");
    PianoKeyboardWindow keyboard(core());
    keyboard.StartUp(window.get());
    shoot(&keyboard, "piano-keyboard.png");
}

TEST_F(WindowShots, PictureWindows)
{
    SceneWindowSlot pictures(program->scenes(), core(), [this] { return program->windowTimers(); });
    pictures.startUp();
    shoot(pictures.window(), "picture-window.png");
    pictures.startUpList();
    shoot(pictures.listWindow(), "picture-list.png");
}

TEST_F(WindowShots, AudioRecord)
{
    RecordWindowSlot slot([this] { return RecordWindowSlot::Recording { program->recording(), program->recorder() }; });
    WindowToggles::startUpWindow(WindowToggles::ProgramWindow::RecordWindow);
    shoot(slot.window(), "audio-record.png");
}

TEST_F(WindowShots, TimerWindows)
{
    // The sheet deletes itself when it closes.
    auto* sleepTimer = new SleepWakeTimerWindow(core().timedPlay(), {}, window.get());
    sleepTimer->startUp(window.get());
    shoot(sleepTimer, "sleep-timer.png");
    sleepTimer->close();
    auto* permission = new WakePermissionWindow({}, window.get());
    permission->StartUp();
    shoot(permission, "wake-permission.png");
    permission->close();

    TimerWindows timerWindows(core(), program->scenes());
    timerWindows.sheetShown = [](TimerSheet& sheet) {
        QTimer::singleShot(0, &sheet, [&sheet] {
            shoot(&sheet, "mood-timer.png");
            sheet.close();
        });
    };
    timerWindows.showMoodTimer(window.get());
    timerWindows.sheetShown = [](TimerSheet& sheet) {
        QTimer::singleShot(0, &sheet, [&sheet] {
            shoot(&sheet, "picture-timer.png");
            sheet.close();
        });
    };
    timerWindows.showSceneTimer(window.get());
    timerWindows.sheetShown = nullptr;
    TimerRequests::program().requestScheduleWindow(nullptr);
    shoot(timerWindows.scheduleWindow(), "play-schedule.png");
    // Closed as the program's quit closes it, before its slot goes.
    timerWindows.scheduleWindow()->close();
}

TEST_F(WindowShots, InformationWindows)
{
    InitMsgWindow startup;
    startup.openAndShow();
    shoot(&startup, "startup.png");
    AboutWindow about([] { return true; });
    about.setAttribute(Qt::WA_DeleteOnClose, false);
    about.Show();
    shoot(&about, "about.png");
}

} // namespace
