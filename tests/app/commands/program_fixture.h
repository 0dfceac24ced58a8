/*
 * Builds a whole program for each test and takes it down again, so that a test can choose a
 * command by name and look at its effect. The timers serve the program, the shell wraps the
 * program, and the menus use both; SetUp builds in that order and TearDown goes back through it.
 * Static state, such as the message presenter and DisableMenuItems, outlives the fixture and is
 * therefore reset by hand.
 */
#pragma once

#include "app/commands/program_menus.h"
#include "app/program.h"
#include "app/shell/app_shell.h"
#include "engine/instruments/synthesizers.h"
#include "engine/mood_sound.h"
#include "engine/timing/timer_service.h"
#include "engine/volume_control.h"
#include "model/mood.h"
#include "model/note_selection.h"
#include "fresh_program.h"
#include "scripted_asker.h"
#include "services/error_reporter.h"
#include "services/globals.h"
#include "services/my_msg.h"
#include "state/time_of_day_table.h"
#include "state/win_schemes.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <memory>

// The program started on virtual time with offline sound, in a fresh user
// account, with its menus; commands are chosen through the shared actions as
// a menu or a shortcut chooses them.
class ProgramFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        FreshProgram::account(banks.path());
        // Answers each message with 0 at once, so no test waits for a click.
        myMsg::setPresenter([](const myMsg::Request&) { return 0; });
        FreshProgram::resetModules();
        MenuCommands::DisableMenuItems = false;
        timers = std::make_unique<VirtualTimerService>();
        program = std::make_unique<GlimWaverProgram>(*timers, SoundfileVoices::Mode::Offline);
        shell = std::make_unique<AppShell>(*program);
        shell->EventOpen(false, QSize(1280, 800));
        menus = std::make_unique<ProgramMenus>(*shell, *program);
        ASSERT_EQ(shell->NewDoc(), 0);
        menus->dispatcher().refresh();
    }
    void TearDown() override
    {
        // The menus were built on the shell and the program, so they go before either.
        menus.reset();
        // The shell is null if SetUp stopped before making it.
        if (shell)
            shell->EventClose();
        shell.reset();
        program.reset();
        timers.reset();
        myMsg::resetPresenter();
        Synthesizers::restoreDefaultFolders();
        ErrorReporter::resetForTests();
        MenuCommands::DisableMenuItems = false;
    }

    QAction* item(const char* name, int index = -1)
    {
        return shell->actions().item(QString::fromLatin1(name), index);
    }
    // Chooses the item as its menu does: only an enabled item acts.
    void choose(const char* name, int index = -1)
    {
        // A failed check here returns from this helper only; the calling test is marked failed but
        // runs on.
        QAction* action = item(name, index);
        ASSERT_NE(action, nullptr) << name;
        ASSERT_TRUE(action->isEnabled()) << name;
        action->trigger();
        QApplication::processEvents();
    }

    QTemporaryDir banks;
    ScriptedAsker asker;
    std::unique_ptr<VirtualTimerService> timers;
    std::unique_ptr<GlimWaverProgram> program;
    std::unique_ptr<AppShell> shell;
    std::unique_ptr<ProgramMenus> menus;
};
