#pragma once

#include <QString>

#include <exception>
#include <functional>
#include <type_traits>

// The single sink of unexpected failures. Every catch-all block hands its
// exception to HandleError; the fatal path then reports and ends the program.
// Main thread only (a failure on another thread moves to the main thread first).
namespace ErrorReporter
{

// The status the program ends with after a fatal failure. Never 0: a launcher
// or session must not take a crash for a clean exit.
inline constexpr int FatalExitStatus = 1;

// The fixed text for a failure, chosen by its kind (NilObjectException gives
// "We encountered a Nil Object exception", and so on); empty for EndException,
// which is never reported. A subclass counts as its base; std::out_of_range,
// std::bad_alloc and std::bad_cast count as OutOfBoundsException,
// OutOfMemoryException and IllegalCastException. Any other failure keeps its
// own text, or "We encountered an unknown error" when that is empty.
QString MessageForKind(const std::exception& error);

// Where the failure happened: the functions active when the exception was
// made, one per line, innermost last, joined by the end-of-line sequence (none
// after the last). Empty for an exception that carries no frames (those of the
// standard library) and when no frame can be named.
QString StackText(const std::exception& error);

// Reports the failure and ends the program through DispErrorMsg. Returns at
// once while a report is already under way, and for good after an EndException.
void HandleError(const std::exception& error);
// For a catch (...) block: a failure of no known kind.
void HandleUnknownError();

// The fatal-error path: switches automatic saving on and drops pending saves
// (so nothing changed since the last save is written), sets QuitOnError, then
// hands where and message to the presenter, which shows the report and asks
// the program to quit. Returns after the quit request. When the report cannot
// be shown, the failure goes to standard error and the program quits with
// FatalExitStatus.
void DispErrorMsg(const QString& where, const QString& message);

// True from the moment the fatal path starts: the program is quitting after a
// failure, and closing must write neither the preferences nor the mood file.
bool QuitOnError();

// What the fatal path does once the where text and message are known. The
// error report window installs itself here; tests install a recorder. The
// default writes the message, "in:" and the where text to standard error and
// quits with FatalExitStatus. A presenter that throws ends the program the
// same way.
using Presenter = std::function<void(const QString& where, const QString& message)>;
void setPresenter(Presenter presenter);

// How the default presenter and the last-resort path end the program. The
// default asks a running event loop to exit with the status and otherwise
// calls std::exit. Tests install a recorder so that no test ever exits.
using QuitHandler = std::function<void(int status)>;
void setQuitHandler(QuitHandler handler);

// True while a report is under way, and for good after an EndException or a
// failure of the reporting itself.
bool isReporting();
// Clears the re-entry guard and QuitOnError, and puts back the default
// presenter and quit handler. For tests only.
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
