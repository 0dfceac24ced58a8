#pragma once

// The program as its main() puts it together, on virtual time with offline
// sound, in a fresh user account: the shell, the main window and its menus,
// and the places that make and show every other window. Nothing leaves the
// test: help pages, file dialogs, message boxes and the computer's sleep are
// answered here, and each is written down.

#include "../power/fake_power_backend.h"
#include "app/commands/program_menus.h"
#include "app/program.h"
#include "app/shell/app_shell.h"
#include "controls/listbox/listbox.h"
#include "controls/widgets/list_button.h"
#include "core/glimwaver_core.h"
#include "engine/instruments/synthesizers.h"
#include "engine/timing/timer_service.h"
#include "fresh_program.h"
#include "model/mood.h"
#include "moodfile/mood_file_layout.h"
#include "platform/window_toggles.h"
#include "recording/recording_control.h"
#include "scripted_asker.h"
#include "services/clock.h"
#include "services/desktop/ui_services.h"
#include "services/error_reporter.h"
#include "services/file_chooser.h"
#include "services/my_msg.h"
#include "services/pending_saves.h"
#include "sleepwake/power/computer_sleep_wake.h"
#include "sleepwake/sleep_wake_computer.h"
#include "state/kept_settings.h"
#include "state/prefs_file_layout.h"
#include "windows/editor/edit_moods_window.h"
#include "windows/editor/instrument_page.h"
#include "windows/editor/shared_page.h"
#include "windows/editor/soundfile_page.h"
#include "windows/main/glimwaver_window.h"
#include "windows/main_commands/main_window_commands.h"
#include "windows/pictures/scene_window_slot.h"
#include "windows/prefs/prefs_window.h"
#include "windows/prefs/prefs_window_slot.h"
#include "windows/quick/quick_windows.h"
#include "windows/record/record_window.h"
#include "windows/record/record_window_slot.h"
#include "windows/sleepwake/sleep_wake_windows.h"
#include "windows/timers/timer_windows.h"

#include <QApplication>
#include <QPointer>
#include <QScreen>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include <memory>
#include <vector>

class ProgramRig {
public:
    ProgramRig()
    {
        // The wall clock stands still: both files and the time texts are the
        // same whenever the same acts are done.
        Clock::setSource([] { return QDateTime(QDate(2026, 12, 15), QTime(20, 0, 0)); });
        // Windows that outlive their program (the shared colour panel) start
        // each run hidden.
        for (QWidget* w : QApplication::topLevelWidgets())
            w->hide();
        QDir::home().mkpath(QStringLiteral("Banks"));
        FreshProgram::account(QDir::home().filePath(QStringLiteral("Banks")));
        FreshProgram::resetModules();
        KeptSettings::resetModuleState();
        myMsg::setPresenter([this](const myMsg::Request& r) {
            said << QStringLiteral("box: ") + r.message;
            return 0;
        });
        GlobalMethods::setUrlOpener([this](const QUrl& url) {
            said << QStringLiteral("opened: ") + url.toString();
            return true;
        });
        ListButton::setMenuRunner([this](QMenu&, const QPoint&, QAction*) -> QAction* {
            said << QStringLiteral("list menu");
            return nullptr;
        });
        Listbox::setMenuRunner([this](QMenu&, const QPoint&) -> QAction* {
            said << QStringLiteral("context menu");
            return nullptr;
        });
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

        computer = std::make_unique<ComputerSleepWake>(power);
        computer->setRetryDelay(0);
        sleepWakeComputer::install(computer.get());
        sleepWake = std::make_unique<SleepWakeWindows>(*computer, program->core().timedPlay());
        window->commands().setHandler(QStringLiteral("TimersSleepWakeTimers"), [this](int) {
            sleepWake->openTimerSheet(window.get());
            return true;
        });
        pictures = std::make_unique<SceneWindowSlot>(
            program->scenes(), program->core(), [this] { return program->windowTimers(); });
        recordWindow = std::make_unique<RecordWindowSlot>(program->core().recording());
        recordWindow->prepare = [this](RecordWindow& w) {
            w.saveDialog = [this](const RecordingView::SaveDialog& d) -> std::optional<QString> {
                said << QStringLiteral("save dialog: ") + d.title;
                return QDir::home().filePath(QStringLiteral("Night"));
            };
        };
        preferences = std::make_unique<PrefsWindowSlot>(program->core());
        QObject::connect(preferences.get(), &PrefsWindowSlot::wakeCheckAsked, computer.get(),
            [this](bool on) { computer->wakeCheck(on); });
        quick = std::make_unique<QuickWindows>(program->core());
        timerWindows = std::make_unique<TimerWindows>(program->core(), program->scenes());
        ApplicationCommands::Hooks hooks;
        hooks.audioRecording = [this] { recordWindow->audioRecording(); };
        menus = std::make_unique<ProgramMenus>(*shell, *program, hooks);
        WindowToggles::setWindowSlot(WindowToggles::ProgramWindow::MoodEditor,
            { [this] { return static_cast<QWidget*>(editor.get()); },
                [this] {
                    if (!editor) {
                        editor = std::make_unique<EditMoodsWindow>(program->core());
                        editor->passCommandsTo(window.get());
                        shell->actions().populate(editor->menuBar());
                    }
                    editor->Startup();
                },
                {} });
        started = shell->NewDoc() == 0;
        menus->dispatcher().refresh();
    }

    // The computer's sleep/wake jobs (the permission check) run on a worker
    // thread and post their answers back, so handling posted events alone
    // may not see them yet. Waits, at most 10 s, until no job is queued or
    // running and every answer has been handled; false when one still runs.
    bool computerIdle()
    {
        return QTest::qWaitFor([this] { return computer->idleNow(); }, 10000);
    }

    // A window the row makes itself, kept until the program ends.
    template <class Window, class... Args>
    Window* make(Args&&... args)
    {
        auto* made = new Window(std::forward<Args>(args)...);
        owned.push_back(made);
        return made;
    }

    ~ProgramRig()
    {
        // A window that deleted itself on closing is gone already.
        for (auto it = owned.rbegin(); it != owned.rend(); ++it)
            delete it->data();
        editor.reset();
        menus.reset();
        timerWindows.reset();
        quick.reset();
        preferences.reset();
        recordWindow.reset();
        pictures.reset();
        sleepWake.reset();
        sleepWakeComputer::install(nullptr);
        shell->EventClose();
        window.reset();
        computer.reset();
        shell.reset();
        program.reset();
        timers.reset();
        WindowToggles::setWindowSlot(WindowToggles::ProgramWindow::MoodEditor, {});
        ListButton::setMenuRunner({});
        Listbox::setMenuRunner({});
        GlobalMethods::setUrlOpener({});
        myMsg::resetPresenter();
        Synthesizers::restoreDefaultFolders();
        ErrorReporter::resetForTests();
        Clock::setSource({});
    }

    // What the program would write to its two files now, what it has still
    // to write, how it plays, and what it said or opened on the way.
    QString model()
    {
        QStringList lines;
        if (MoodEngine* engine = &program->core().engine())
            lines << QString::fromUtf8(PrefsFileLayout::Write(*engine));
        std::vector<int> moods;
        for (int m = 0; m < Mood::NumMoods; ++m)
            moods.push_back(m);
        lines << QString::fromUtf8(MoodFileLayout::Write(moods));
        lines << QStringLiteral("save prefs %1, save moods %2")
                     .arg(PendingSaves::SavePrefs)
                     .arg(PendingSaves::SaveMoods);
        PlayerState& player = program->core().player();
        lines << QStringLiteral("playing %1, mood %2, timer %3")
                     .arg(player.playing())
                     .arg(program->core().moods().currentMood())
                     .arg(player.moodTimerOn());
        lines << QStringLiteral("power: ") + power.calls().join(QLatin1Char(' '));
        lines << said;
        return lines.join(QLatin1Char('\n'));
    }

    ScriptedAsker asker;
    QStringList said;
    FakePowerBackend power;
    std::unique_ptr<VirtualTimerService> timers;
    std::unique_ptr<GlimWaverProgram> program;
    std::unique_ptr<AppShell> shell;
    std::unique_ptr<GlimWaver> window;
    std::unique_ptr<ComputerSleepWake> computer;
    std::unique_ptr<SleepWakeWindows> sleepWake;
    std::unique_ptr<SceneWindowSlot> pictures;
    std::unique_ptr<RecordWindowSlot> recordWindow;
    std::unique_ptr<PrefsWindowSlot> preferences;
    std::unique_ptr<QuickWindows> quick;
    std::unique_ptr<TimerWindows> timerWindows;
    std::unique_ptr<ProgramMenus> menus;
    std::unique_ptr<EditMoodsWindow> editor;
    std::vector<QPointer<QWidget>> owned;
    bool started = false;
};
