#include "model/instrument_names.h"
#include "model/mood.h"
#include "model/scales.h"
#include "services/globals.h"

#include <QCoreApplication>

#include <cstdio>
#include <ctime>

namespace {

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
    Mood::InitInstNames();
    Mood::InitMoods(37);

    std::printf("GlimWaver %s: the mood model is ready (%d built-in moods in %d themes, %d scales, %lld note "
                "patterns, %d instruments); it plays no sound and opens no window yet.\n",
        qPrintable(QCoreApplication::applicationVersion()), Mood::NumMoods, Globals::NumThemes,
        Globals::NumScales, static_cast<long long>(Mood::notePattern.size()), Globals::NumInst);
    return 0;
}
