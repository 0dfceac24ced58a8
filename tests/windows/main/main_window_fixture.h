#pragma once

// The main window on the running program: a fresh account, virtual time,
// the real engine with offline voices and SDL's dummy audio driver.

#include "app/program.h"
#include "app/shell/app_shell.h"
#include "core/glimwaver_core.h"
#include "engine/audio/sdl_output.h"
#include "engine/instruments/synthesizers.h"
#include "engine/sound_engine.h"
#include "engine/timing/timer_service.h"
#include "fresh_program.h"
#include "services/error_reporter.h"
#include "services/my_msg.h"
#include "state/kept_settings.h"
#include "undo/undo_stack.h"
#include "windows/main/glimwaver_window.h"

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QScreen>
#include <QTemporaryDir>

#include <memory>
#include <ostream>

// Test failures show texts as texts.
inline void PrintTo(const QString& text, std::ostream* os)
{
    *os << '"' << text.toStdString() << '"';
}

// The program on virtual time in a fresh account, with the main window as
// the shell shows it, and the sound going out through SDL's dummy driver.
class MainWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        FreshProgram::account(banks.path());
        myMsg::setPresenter([](const myMsg::Request&) { return 0; });
        launch();
    }
    void TearDown() override
    {
        end();
        myMsg::resetPresenter();
        Synthesizers::restoreDefaultFolders();
        ErrorReporter::resetForTests();
    }

    // One run of the program, as a new process would begin it; the state
    // files of the run before stay.
    void launch(bool tray = false)
    {
        end();
        FreshProgram::resetModules();
        KeptSettings::resetModuleState();
        timers = std::make_unique<VirtualTimerService>();
        program = std::make_unique<GlimWaverProgram>(*timers, SoundfileVoices::Mode::Offline);
        shell = std::make_unique<AppShell>(*program);
        shell->setTrayPresent(tray);
        const QScreen* screen = QGuiApplication::primaryScreen();
        shell->EventOpen(false, screen->geometry().size());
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
    }
    void end()
    {
        if (output)
            output->close();
        output.reset();
        if (shell)
            shell->EventClose();
        window.reset();
        shell.reset();
        program.reset();
        timers.reset();
    }

    QRect at(const QWidget* w) const { return w->geometry(); }
    // The moods of the shown theme, in list order.
    QList<int> shownMoods() const
    {
        MoodStore& moods = program->core().moods();
        return moods.themeMoods(moods.currentTheme());
    }
    UndoStack& undo() const { return *window->uMgr(); }

    QTemporaryDir banks;
    std::unique_ptr<VirtualTimerService> timers;
    std::unique_ptr<GlimWaverProgram> program;
    std::unique_ptr<AppShell> shell;
    std::unique_ptr<GlimWaver> window;
    std::unique_ptr<SdlOutput> output;
};
