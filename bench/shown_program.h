#pragma once

// The whole program in the bench's process, put together as its main() does
// it: a new account, the program on live timers, the application shell and
// the main window with its menus, its ticker on the program's window timers.

#include "app/program.h"
#include "app/shell/app_shell.h"
#include "engine/timing/timer_service.h"
#include "windows/main/glimwaver_window.h"
#include "empty_account.h"

#include <QObject>
#include <QSize>
#include <QString>

struct ShownProgram {
    explicit ShownProgram(const QString& soundFont = QStringLiteral("/usr/share/sounds/sf2/TimGM6mb.sf2"))
        : account(soundFont)
    {
        shell.EventOpen(false, QSize(1280, 800));
        shell.actions().populate(window.menuBar());
        shell.setMainWindow(&window);
        QObject::connect(&shell, &AppShell::MainWindowWanted, &window, [this] {
            if (program.windowTimers() != nullptr)
                window.setWindowTimers(program.windowTimers());
            window.SetUp();
        });
    }
    // The start of play, the main window shown: 0 when the program plays.
    int start() { return shell.NewDoc(); }

    EmptyAccount account;
    LiveTimerService timers;
    GlimWaverProgram program { timers, SoundfileVoices::Mode::Live };
    AppShell shell { program };
    GlimWaver window { program.core() };
};
