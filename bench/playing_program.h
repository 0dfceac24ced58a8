#pragma once

// The whole program playing on live timers and SDL's dummy audio driver in
// an account it has never run in, as the benchmarks of the playing
// program's CPU run it.

#include "app/program.h"
#include "app/shell/app_shell.h"
#include "engine/audio/sdl_output.h"
#include "engine/sound_engine.h"
#include "engine/timing/timer_service.h"
#include "empty_account.h"

#include <QSize>

#include <memory>
#include <string>

class PlayingProgram {
public:
    PlayingProgram()
        : program(timers, SoundfileVoices::Mode::Live)
        , shell(program)
    {
        shell.EventOpen(false, QSize(1280, 800));
    }
    ~PlayingProgram() { stop(); }
    PlayingProgram(const PlayingProgram&) = delete;
    PlayingProgram& operator=(const PlayingProgram&) = delete;

    // Starts play (a main window attached to the shell before shows) and
    // opens the output. Empty when playing, else what failed.
    std::string start()
    {
        if (shell.NewDoc() != 0)
            return "the program did not start";
        m_output = std::make_unique<SdlOutput>(program.engine()->audio());
        if (!m_output->open())
            return "the dummy audio driver did not open";
        return {};
    }
    // Closes the output and quits, before a main window attached goes.
    void stop()
    {
        if (m_stopped)
            return;
        m_stopped = true;
        if (m_output)
            m_output->close();
        shell.EventClose();
    }

    EmptyAccount account;
    LiveTimerService timers;
    GlimWaverProgram program;
    AppShell shell;

private:
    std::unique_ptr<SdlOutput> m_output;
    bool m_stopped = false;
};
