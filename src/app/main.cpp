#include "engine/audio/sdl_output.h"
#include "engine/mood_sound.h"
#include "engine/silent_output.h"
#include "engine/sound_engine.h"
#include "engine/timer_service.h"
#include "model/builtin_moods.h"
#include "model/instrument_names.h"
#include "model/mood.h"
#include "model/scales.h"
#include "services/globals.h"

#include <QCoreApplication>
#include <QTimer>

#include <atomic>
#include <csignal>
#include <cstdio>
#include <ctime>

namespace {

std::atomic<bool> stopRequested { false };

void requestStop(int) { stopRequested = true; }

// The shared generator is seeded once from the time since the system started,
// in seconds, before anything draws from it.
double secondsSinceBoot()
{
    timespec ts {};
    clock_gettime(CLOCK_BOOTTIME, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec / 1000) / 1e6;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("GlimWaver"));
    QCoreApplication::setApplicationVersion(QStringLiteral("4.9.9.6"));

    Globals::r.Seed(secondsSinceBoot());
    Mood::SetupNotes();
    Mood::InitMoods(Mood::NumBuiltinMoods);
    Mood::InitInstNames();

    LiveTimerService timers;
    SoundEngine sound(timers);
    sound.play(Mood::Num);

    SdlOutput output(sound.audio());
    SilentOutput silent(sound.audio());
    const bool audible = output.open();
    if (!audible) {
        std::fprintf(stderr, "GlimWaver: no audio device (%s); playing silently.\n", output.error().c_str());
        silent.start();
    }
    std::printf("GlimWaver %s is playing the instruments of \"%s\"%s. Press Ctrl+C to stop. "
                "Soundfiles, mood files and windows are not built yet.\n",
        qPrintable(QCoreApplication::applicationVersion()), qPrintable(Mood::Name.value(Mood::Num)),
        audible ? "" : " (silently)");
    std::fflush(stdout);

    // Closing is Ctrl+C or a termination request until there is a window.
    std::signal(SIGINT, requestStop);
    std::signal(SIGTERM, requestStop);
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, &app, [] {
        if (stopRequested)
            QCoreApplication::quit();
    });
    watch.start(100);

    const int status = QCoreApplication::exec();
    output.close();
    silent.stop();
    return status;
}
