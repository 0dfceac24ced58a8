/*
 * Connects the shell's start-up signals to the update flow, and the flow's automatic-check signals
 * to the status line. Each connection names its receiving object as context, so it ends when that
 * object is destroyed, and a lambda that holds a reference to updates is never called after
 * updates is gone. The calls into the flow run inside ErrorReporter::Guarded.
 */
#include "app/info_windows/startup_sequence.h"

#include "app/info_windows/info_windows.h"
#include "app/info_windows/update_flow.h"
#include "app/shell/app_shell.h"
#include "services/error_reporter.h"
#include "services/globals.h"
#include "state/status_label.h"

namespace InfoWindows {

namespace {
constexpr int kMoodFileLine = 0;
constexpr int kCheckingLine = 3;
} // namespace

void JoinStartUp(AppShell& shell, UpdateFlow& updates)
{
    QObject::connect(&shell, &AppShell::StartUpWindowWanted, &updates, [&updates] {
        ShowStartupMessage();
        ErrorReporter::Guarded([&updates] { updates.RemoveOldVersion(); });
    });
    QObject::connect(&shell, &AppShell::StartUpWindowDone, &updates, [] { CloseStartupMessage(); });
    // Asked only when no preferences file was found; the answer is written
    // with the first-run save that starting play makes right after.
    QObject::connect(&shell, &AppShell::FirstRunQuestions, &updates, [&updates] {
        // The flag is read when the signal comes, not when the connection is made.
        ErrorReporter::Guarded([&updates] { updates.FirstTimeCheck(Globals::FirstTimeRun); });
    });
    QObject::connect(&shell, &AppShell::PlayStarted, &updates,
        [&updates] { ErrorReporter::Guarded([&updates] { updates.DoCheck(false); }); });
    QObject::connect(
        &updates, &UpdateFlow::automaticCheckStarted, &shell, [] { StatusLabel::displayGWInfo(kCheckingLine); });
    QObject::connect(
        &updates, &UpdateFlow::automaticCheckEnded, &shell, [] { StatusLabel::displayGWInfo(kMoodFileLine); });
}

} // namespace InfoWindows
