#include "app/deferred_saving.h"

#include "engine/timing/carbon_timer.h"
#include "moodfile/mood_file.h"
#include "services/background_writer.h"
#include "services/error_reporter.h"
#include "services/globals.h"
#include "state/prefs_file.h"

namespace DeferredSaving {

namespace {

// The dirty files, preferences first. After a fatal failure nothing may be
// written: what is in memory may be what went wrong.
void writeDirtyFiles()
{
    // Saves queued before this one land first, so the newest bytes win.
    BackgroundWriter::WaitIdle();
    if (ErrorReporter::QuitOnError())
        return;
    if (Globals::SavePrefs)
        PrefsFile::SavePrefsFile();
    if (Globals::SaveMoods && !ErrorReporter::QuitOnError())
        MoodsFile::SaveMoodsFile();
}

// The autosave's way: the bytes are taken now, the disk is left to the
// background writer, and the tick returns at once.
void queueDirtyFiles()
{
    if (ErrorReporter::QuitOnError())
        return;
    const auto written = [](bool ok) {
        if (!ok && !ErrorReporter::QuitOnError())
            Globals::SaveDelayCount = 0; // a writer gave up: a full delay before the next try
    };
    if (Globals::SavePrefs)
        PrefsFile::QueuePrefsFileSave(written);
    if (Globals::SaveMoods && !ErrorReporter::QuitOnError())
        MoodsFile::QueueMoodsFileSave(written);
}

} // namespace

void DoSave()
{
    ErrorReporter::Guarded([] {
        Globals::SaveDelayCount += kAutosaveTickSeconds;
        if (Globals::SaveDelayCount < Globals::SaveDelayTime)
            return;
        eventTimerClass* timer = CarbonTimer::theDoSaveTimer.get();
        if (timer)
            timer->Stop();
        Globals::saveInProgress = true;
        // The flag and the timer come back even when a writer fails, so the
        // other timers do not stay stopped behind a report.
        struct Restore {
            eventTimerClass* timer;
            ~Restore()
            {
                Globals::saveInProgress = false;
                if (timer && !ErrorReporter::QuitOnError())
                    timer->Start();
            }
        } restore { timer };
        queueDirtyFiles();
        if (ErrorReporter::QuitOnError())
            return;
        if (Globals::SavePrefs || Globals::SaveMoods)
            Globals::SaveDelayCount = 0; // a save was refused: a full delay before the next try
        else
            Globals::ResetSave();
    });
}

void ForceSave()
{
    if (ErrorReporter::QuitOnError())
        return;
    Globals::SavePrefs = true;
    Globals::SaveMoods = true;
    writeDirtyFiles();
    if (!Globals::SavePrefs && !Globals::SaveMoods)
        Globals::ResetSave();
}

} // namespace DeferredSaving
