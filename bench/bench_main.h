#pragma once

// The start the benchmarks of the playing program share: SDL's dummy audio
// driver, an error report that never quits the process, Google Benchmark's
// flags read; windows offscreen unless the bench asks for the display.

#include "services/error_reporter.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>

enum class BenchWindows {
    Offscreen, // the offscreen platform, whatever the environment says
    OnDisplay, // the display when one is set (under xvfb-run or a desktop), else offscreen
};

// An application class that shows windows (QGuiApplication and QApplication).
template <class App> concept WindowedApp = requires(App& app) { app.setQuitOnLastWindowClosed(false); };

// Makes the application App (QCoreApplication or QApplication), then runs
// body, which runs the benchmarks; returns main's exit code.
template <class App, class Body>
int runBenchMain(int argc, char** argv, Body body, BenchWindows windows = BenchWindows::Offscreen)
{
    qputenv("SDL_AUDIODRIVER", "dummy");
    if constexpr (WindowedApp<App>) {
        if (windows == BenchWindows::Offscreen || qEnvironmentVariableIsEmpty("DISPLAY"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    App app(argc, argv);
    if constexpr (WindowedApp<App>)
        app.setQuitOnLastWindowClosed(false);
    ErrorReporter::setQuitHandler([](int) { });
    benchmark::Initialize(&argc, argv);
    body();
    benchmark::Shutdown();
    return 0;
}

template <class App> int runBenchMain(int argc, char** argv, BenchWindows windows = BenchWindows::Offscreen)
{
    return runBenchMain<App>(argc, argv, [] { benchmark::RunSpecifiedBenchmarks(); }, windows);
}
