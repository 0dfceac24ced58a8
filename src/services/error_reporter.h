#pragma once

#include <QDateTime>
#include <QString>

#include <exception>
#include <functional>
#include <type_traits>

// The single sink of unexpected failures. Every catch-all block hands its
// exception to HandleError; the fatal path then reports and ends the program.
// The fatal path runs on the main thread: a failure caught on another thread
// is moved there before anything is shown.
namespace ErrorReporter
{

// The moment start-up stage 1 ran; the report gives the time since.
inline QDateTime FirstLaunchDate;


// The status the program ends with after a fatal failure. Never 0: a launcher
// or session must not take a crash for a clean exit.
inline constexpr int FatalExitStatus = 1;

// The sender address of the report e-mail; the report window fills it from
// the report account on its first send. Main thread only.
inline QString theFromAddress;

// The fixed text for a failure, chosen by its kind (NilObjectException gives
// "We encountered a Nil Object exception", and so on); empty for EndException,
// which is never reported. A subclass counts as its base; std::out_of_range,
// std::bad_alloc and std::bad_cast count as OutOfBoundsException,
// OutOfMemoryException and IllegalCastException. Any other failure keeps its
// own text, or "We encountered an unknown error" when that is empty.
QString MessageForKind(const std::exception& error);

// Where the failure happened: the readable stack lines (StackCleaner), the
// outermost call first and the function that raised it last, joined by the
// end-of-line sequence (none after the last). Empty for an exception that
// carries no frames (those of the standard library) and when no frame can be
// named.
QString StackText(const std::exception& error);

// Reports the failure and ends the program through DispErrorMsg. Returns at
// once while a report is already under way, and for good after an EndException.
// On a thread other than the main thread it reads the stack there, hands the
// report to the main thread's event loop and returns at once; the guard stays
// set until that report is over.
void HandleError(const std::exception& error);
// For a catch (...) block: a failure of no known kind.
void HandleUnknownError();
// For a place that holds no exception object: the exception being handled
// (inside a catch block or the terminate handler) goes to HandleError; with
// none, a failure of no known kind is reported.
void HandleCurrentException();

// The fatal-error path, in this order: notes the moment (the end of the
// running time), switches automatic saving on and drops pending saves (so
// nothing changed since the last save is written), sets QuitOnError (which
// the writers of the preferences and mood files check before writing), stops
// every timer and all sound once play had started, builds the crash text,
// shows the report window modally, closes every window without a save prompt
// and asks the program to quit with FatalExitStatus. Returns after the quit
// request. When the report cannot be built or shown, the failure goes to
// standard error and the program quits with FatalExitStatus all the same.
// Called from another thread, it moves to the main thread and returns at once.
void DispErrorMsg(const QString& where, const QString& message);

// True from the moment the fatal path starts: the program is quitting after a
// failure, and nothing may write the preferences or the mood file any more.
bool QuitOnError();

// ---- The crash text --------------------------------------------------------

// What the crash text tells about the run and the computer.
struct CrashFacts {
    QDateTime started; // ErrorReporter::FirstLaunchDate; invalid while not recorded
    QDateTime ended; // the moment the fatal path began
    QString osVersion; // GetOSversion
    QString processorFamily; // ProcessorFamily
    QString cpuFrequency; // GetCPUfreq, ending in " GHz"
    QString computerInfo; // GetComputerInfo
};

// "Intel" in a build for x86 processors, "PPC" in one for PowerPC and
// "unknown" otherwise: fixed when the program is built.
QString ProcessorFamily();

// "GlimWaver v4.9.9.6 started at <M/d/yy> @ <h:mm AM> and ran for <hh:mm:ss>
// (OSversion: <os> <family> @<clock>) and found a mistake in its programming
// so must leave for now...", two line ends, the message in double quotes and
// " in:", a line end, where, two line ends and the computer description. A
// start that was never recorded reads "unknown" for the date, the time and
// the running time.
QString CrashText(const QString& where, const QString& message, const CrashFacts& facts);

// ---- How the fatal path reaches the layers above -----------------------------
// Each is installed once by its owner; with none installed the step does the
// neutral thing noted.

// App.SoundsStarted: true once start-up has started play. None: false.
void setSoundsStartedSource(std::function<bool()> source);
// CarbonTimer::stopAllTimers. Called only while SoundsStarted. None: nothing.
void setTimerStopper(std::function<void()> stopper);
// Shows the crash text in the report window, modally, and returns when the
// window has closed. None: the text goes to standard error.
void setReportWindow(std::function<void(const QString& crashText)> show);
// Closes every window without a save prompt. None: nothing.
void setWindowCloser(std::function<void()> closer);
// The facts of the crash text for the moment the fatal path began. None:
// ErrorReporter::FirstLaunchDate and the system's own answers.
void setCrashFactsSource(std::function<CrashFacts(const QDateTime& ended)> source);

// A recorder for tests: while one is installed, the fatal path stops after
// setting its flags and hands where and message to it instead of stopping the
// timers, showing the report, closing the windows and quitting. A recorder
// that throws counts as a report that could not be shown.
using Presenter = std::function<void(const QString& where, const QString& message)>;
void setPresenter(Presenter presenter);

// How the program ends after a report. The default asks a running event loop
// to exit with the status (main then returns it) and otherwise calls
// std::exit. Tests install a recorder so that no test ever exits.
using QuitHandler = std::function<void(int status)>;
void setQuitHandler(QuitHandler handler);

// The terminate handler for exceptions that leave every handler (installed by
// the application object): the exception goes to HandleError and the process
// then ends with FatalExitStatus. On a thread other than the main thread it
// waits for the main thread to show the report and end the program.
[[noreturn]] void TerminateHandler();

// True while a report is under way, and for good after an EndException or a
// failure of the reporting itself.
bool isReporting();
// Clears the re-entry guard and QuitOnError, empties theFromAddress, and
// removes every installed source, window hook, recorder and quit handler.
// For tests only.
void resetForTests();

// Runs body; a failure inside it goes to HandleError and the call then gives
// the default value of the result type (0, false, empty), as the program's
// catch-all blocks do.
template <class F> auto Guarded(F&& body) -> std::invoke_result_t<F>
{
    using R = std::invoke_result_t<F>;
    try {
        return body();
    } catch (const std::exception& e) {
        HandleError(e);
    } catch (...) {
        HandleUnknownError();
    }
    if constexpr (!std::is_void_v<R>)
        return R {};
}

} // namespace ErrorReporter
