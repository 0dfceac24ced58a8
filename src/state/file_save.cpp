#include "state/file_save.h"

#include "services/background_writer.h"
#include "services/error_reporter.h"
#include "services/safe_files.h"
#include "state/state_hooks.h"

#include <exception>

namespace FileSave {
namespace {

using SafeFiles::WriteStatus;
using WriteResult = SafeFiles::LockedWriteOutcome;

// The snapshot and what waits out a locked file on the writing thread.
struct Taken {
    Snapshot snapshot;
    StateHooks* hooks = nullptr;
};

bool passOverKeptFile(const Steps& steps)
{
    if (!SafeFiles::IsKept(steps.path()))
        return false;
    *steps.changed = false;
    return true;
}

std::optional<Taken> take(const Steps& steps)
{
    // After a fatal failure nothing is written: the file stays as it was.
    if (ErrorReporter::QuitOnError())
        return std::nullopt;
    std::optional<Snapshot> snapshot = steps.take();
    if (!snapshot)
        return std::nullopt;
    return Taken { std::move(*snapshot), &StateHooks::installed() };
}

// Waits out a locked file, then replaces it. Any thread.
WriteResult write(const Taken& taken)
{
    StateHooks* hooks = taken.hooks;
    return SafeFiles::WriteWhenUnlocked(
        taken.snapshot.target, taken.snapshot.contents, [hooks](int ms) { hooks->SleepCurrentThread(ms); });
}

// What the outcome means for the program. Main thread.
bool finish(const Steps& steps, const Taken& taken, const WriteResult& result)
{
    if (result.status != WriteStatus::Written) {
        *steps.changed = true; // kept as changed, so deferred saving tries again
        if (result.status == WriteStatus::Failed)
            SafeFiles::TellOfFailedSave(taken.snapshot.target, result.reason);
        return false;
    }
    SafeFiles::ForgetFailedSave(taken.snapshot.target);
    if (steps.written)
        steps.written();
    return true;
}

} // namespace

bool Save(const Steps& steps)
{
    return ErrorReporter::Guarded([&]() -> bool {
        if (passOverKeptFile(steps))
            return true;
        // A save still queued lands first: the newest bytes win.
        BackgroundWriter::WaitIdle();
        const std::optional<Taken> taken = take(steps);
        if (!taken)
            return false;
        if (!finish(steps, *taken, write(*taken)))
            return false;
        *steps.changed = false;
        return true;
    });
}

void Queue(const Steps& steps, const std::function<void(bool written)>& done)
{
    ErrorReporter::Guarded([&] {
        if (passOverKeptFile(steps)) {
            if (done)
                done(true);
            return;
        }
        std::optional<Taken> taken = take(steps);
        if (!taken)
            return;
        *steps.changed = false; // a change from now on is saved the next time
        BackgroundWriter::Post(
            [steps, taken = std::move(*taken), done]() -> BackgroundWriter::MainThreadStep {
                WriteResult result;
                try {
                    result = write(taken);
                } catch (const std::exception& e) {
                    result = { WriteStatus::Failed, QString::fromLocal8Bit(e.what()) };
                } catch (...) {
                    result = { WriteStatus::Failed, QStringLiteral("An unknown failure.") };
                }
                return [steps, taken, result, done] {
                    ErrorReporter::Guarded([&] {
                        const bool written = finish(steps, taken, result);
                        if (done)
                            done(written);
                    });
                };
            });
    });
}

} // namespace FileSave
