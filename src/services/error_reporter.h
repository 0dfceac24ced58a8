#pragma once

#include <QString>

#include <exception>
#include <functional>
#include <type_traits>

// The single sink of unexpected failures. Every catch-all block hands its
// exception to HandleError; the fatal path then reports and ends the program.
// Main thread only (a failure on another thread moves to the main thread first).
namespace ErrorReporter {

// The fixed text for a failure, chosen by its kind (NilObjectException gives
// "We encountered a Nil Object exception", and so on); empty for EndException,
// which is never reported.
QString MessageForKind(const std::exception& error);

// Reports the failure and ends the program through DispErrorMsg. Returns at
// once while a report is already under way, and for good after an EndException.
void HandleError(const std::exception& error);
// For a catch (...) block: a failure of no known kind.
void HandleUnknownError();

// The fatal-error path: stops saving and the timers, builds the crash text,
// shows the report, closes every window and asks the program to quit.
void DispErrorMsg(const QString& where, const QString& message);

// What the fatal path does once the where text and message are known. The
// error report window installs itself here; tests install a recorder. The
// default writes the report to standard error and quits.
using Presenter = std::function<void(const QString& where, const QString& message)>;
void setPresenter(Presenter presenter);

// True while a report is under way, and for good after an EndException.
bool isReporting();
// Clears the re-entry guard and the presenter. For tests only.
void resetForTests();

// Runs body; a failure inside it goes to HandleError and the call then gives
// the default value of the result type (0, false, empty), as the program's
// catch-all blocks do.
template <class F>
auto Guarded(F&& body) -> std::invoke_result_t<F>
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
