#include "app/deferred_saving.h"

#include "engine/timing/carbon_timer.h"
#include "moodfile/mood_file.h"
#include "services/background_writer.h"
#include "services/error_reporter.h"
#include "services/globals.h"
#include "services/pending_saves.h"
#include "state/prefs_file.h"

#include <utility>

namespace DeferredSaving {

namespace {

std::function<void()> g_afterReset;

// The dirty files, preferences first. After a fatal failure nothing may be
// written: what is in memory may be what went wrong.
void writeDirtyFiles()
{
    // Saves queued before this one land first, so the newest bytes win.
    BackgroundWriter::WaitIdle();
    if (ErrorReporter::QuitOnError())
        return;
    if (PendingSaves::SavePrefs)
        PrefsFile::SavePrefsFile();
    if (PendingSaves::SaveMoods && !ErrorReporter::QuitOnError())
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
            PendingSaves::SaveDelayCount = 0; // a writer gave up: a full delay before the next try
    };
    if (PendingSaves::SavePrefs)
        PrefsFile::QueuePrefsFileSave(written);
    if (PendingSaves::SaveMoods && !ErrorReporter::QuitOnError())
        MoodsFile::QueueMoodsFileSave(written);
}

// Nothing is left to write: the files are as the windows show them, so no
// window is marked as changed any more.
void resetSave()
{
    PendingSaves::ResetSave();
    if (g_afterReset)
        g_afterReset();
}

} // namespace

void DoSave()
{
    ErrorReporter::Guarded([] {
        PendingSaves::SaveDelayCount += kAutosaveTickSeconds;
        if (PendingSaves::SaveDelayCount < PendingSaves::SaveDelayTime)
            return;
        eventTimerClass* timer = CarbonTimer::theDoSaveTimer.get();
        if (timer)
            timer->Stop();
        PendingSaves::saveInProgress = true;
        // The flag and the timer come back even when a writer fails, so the
        // other timers do not stay stopped behind a report.
        struct Restore {
            eventTimerClass* timer;
            ~Restore()
            {
                PendingSaves::saveInProgress = false;
                if (timer && !ErrorReporter::QuitOnError())
                    timer->Start();
            }
        } restore { timer };
        queueDirtyFiles();
        if (ErrorReporter::QuitOnError())
            return;
        if (PendingSaves::SavePrefs || PendingSaves::SaveMoods)
            PendingSaves::SaveDelayCount = 0; // a save was refused: a full delay before the next try
        else
            resetSave();
    });
}

void setAfterReset(std::function<void()> after)
{
    g_afterReset = std::move(after);
}

void ForceSave()
{
    if (ErrorReporter::QuitOnError())
        return;
    PendingSaves::SavePrefs = true;
    PendingSaves::SaveMoods = true;
    writeDirtyFiles();
    if (!PendingSaves::SavePrefs && !PendingSaves::SaveMoods)
        resetSave();
}

} // namespace DeferredSaving
