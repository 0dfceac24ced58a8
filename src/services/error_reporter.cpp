#include "services/error_reporter.h"

#include "services/clock.h"
#include "services/exceptions.h"
#include "services/global_methods.h"
#include "services/globals.h"
#include "services/pending_saves.h"
#include "services/stack_cleaner.h"
#include "services/system_info.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QStringList>
#include <QThread>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <stdexcept>
#include <thread>
#include <typeinfo>

namespace ErrorReporter
{
namespace
{

// Re-entry guard. Failures can be caught on worker threads too, so the
// test and the setting are one atomic step.
std::atomic<bool> alreadyHere { false };
std::atomic<bool> quitOnError { false };

// Installed by the layers above and by tests; read on the main thread only.
struct Hooks {
    Presenter presenter;
    QuitHandler quitHandler;
    std::function<bool()> soundsStarted;
    std::function<void()> timerStopper;
    std::function<void(const QString&)> reportWindow;
    std::function<void()> windowCloser;
    std::function<CrashFacts(const QDateTime&)> crashFacts;
};

Hooks& hooks()
{
    static Hooks h;
    return h;
}

bool onMainThread()
{
    const QCoreApplication* app = QCoreApplication::instance();
    return app == nullptr || QThread::currentThread() == app->thread();
}

// Runs work on the main thread's event loop; false when it cannot be handed over.
template <class Work> bool postToMainThread(Work work)
{
    QCoreApplication* app = QCoreApplication::instance();
    return app != nullptr && QMetaObject::invokeMethod(app, std::move(work), Qt::QueuedConnection);
}

void quitProgram(int status)
{
    if (hooks().quitHandler) {
        hooks().quitHandler(status);
        return;
    }
    std::fflush(stderr);
    QCoreApplication* app = QCoreApplication::instance();
    if (app != nullptr && !onMainThread()) {
        // Only the main thread may end its event loop.
        postToMainThread([status] { QCoreApplication::exit(status); });
        return;
    }
    if (app != nullptr && QThread::currentThread()->loopLevel() > 0) {
        // Leaves every running loop, nested ones included; main() then
        // returns the status and the program ends with its objects
        // destroyed in order.
        QCoreApplication::exit(status);
        return;
    }
    std::exit(status);
}

void writeToStderr(const QString& text)
{
    std::fputs(text.toLocal8Bit().constData(), stderr);
    std::fflush(stderr);
}

QString quotedMessage(const QString& where, const QString& message)
{
    const QString eol = GlobalMethods::EndOfLine();
    return u'"' + message + QStringLiteral("\" in:") + eol + where + eol;
}

// The last resort when the report itself fails: nothing may be written to
// the user's files, and the program must not run on with its guard set,
// silently dropping every later failure.
void reportingFailed(const QString& where, const QString& message, const char* why) noexcept
{
    try {
        alreadyHere = true;
        quitOnError = true;
        PendingSaves::AutoSaveFiles = true;
        PendingSaves::SaveDelayCount = 0;
        PendingSaves::SaveMoods = false;
        PendingSaves::SavePrefs = false;
        std::fprintf(stderr, "GlimWaver could not show its error report (%s).\n", why);
        writeToStderr(quotedMessage(where, message));
        quitProgram(FatalExitStatus);
    } catch (...) {
        std::fputs("GlimWaver could not show its error report.\n", stderr);
        std::_Exit(FatalExitStatus);
    }
}

CrashFacts systemFacts(const QDateTime& ended)
{
    CrashFacts facts;
    facts.started = ErrorReporter::FirstLaunchDate;
    facts.ended = ended;
    facts.osVersion = GlobalMethods::GetOSversion();
    facts.processorFamily = ProcessorFamily();
    facts.cpuFrequency = GlobalMethods::GetCPUfreq();
    facts.computerInfo = GlobalMethods::GetComputerInfo();
    return facts;
}

// The fatal path on the main thread; false when the report could not be
// shown, in which case the last resort has already run.
bool showReport(const QString& where, const QString& message)
{
    try {
        const QDateTime ended = Clock::now();
        PendingSaves::AutoSaveFiles = true;
        PendingSaves::ResetSave();
        quitOnError = true;
        const Hooks& h = hooks();
        if (h.presenter) {
            h.presenter(where, message);
            return true;
        }
        // The timers exist only once play has started; before that there is
        // nothing to stop.
        if (h.soundsStarted && h.soundsStarted() && h.timerStopper)
            h.timerStopper();
        const QString text = CrashText(where, message, h.crashFacts ? h.crashFacts(ended) : systemFacts(ended));
        if (h.reportWindow)
            h.reportWindow(text);
        else
            writeToStderr(text + GlobalMethods::EndOfLine());
        if (h.windowCloser)
            h.windowCloser();
        quitProgram(FatalExitStatus);
        return true;
    } catch (const std::exception& inner) {
        reportingFailed(where, message, inner.what());
    } catch (...) {
        reportingFailed(where, message, "unknown failure");
    }
    return false;
}

// Moves a report to the main thread; the guard, when set, stays set until it
// is over there.
void showReportOnMainThread(const QString& where, const QString& message, bool releaseGuard)
{
    const bool posted = postToMainThread([where, message, releaseGuard] {
        if (showReport(where, message) && releaseGuard)
            alreadyHere = false;
    });
    if (!posted)
        reportingFailed(where, message, "no main thread to show it on");
}

template <class Kind> bool isKind(const std::exception& error)
{
    return dynamic_cast<const Kind*>(&error) != nullptr;
}

} // namespace

QString MessageForKind(const std::exception& error)
{
    if (isKind<NilObjectException>(error))
        return QStringLiteral("We encountered a Nil Object exception");
    if (isKind<StackOverflowException>(error))
        return QStringLiteral("We blew our Stack");
    if (isKind<OutOfBoundsException>(error) || isKind<std::out_of_range>(error))
        return QStringLiteral("We went Out-of-Bounds");
    if (isKind<OutOfMemoryException>(error) || isKind<std::bad_alloc>(error))
        return QStringLiteral("We ran out of Memory");
    if (isKind<IllegalCastException>(error) || isKind<std::bad_cast>(error))
        return QStringLiteral("We had an illegal cast");
    if (isKind<KeyNotFoundException>(error))
        return QStringLiteral("We couldn't find the key");
    if (isKind<UnsupportedFormatException>(error))
        return QStringLiteral("We encountered an unsupported format");
    if (isKind<MIDIsynthError>(error))
        return QStringLiteral("We can't load the MIDI synth");
    if (isKind<EndException>(error))
        return {};

    QString message;
    if (const auto* runtime = dynamic_cast<const RuntimeException*>(&error))
        message = runtime->Message;
    else
        message = QString::fromUtf8(error.what());
    if (message.isEmpty())
        message = QStringLiteral("We encountered an unknown error");
    return message;
}

QString StackText(const std::exception& error)
{
    return StackCleaner::CleanStack(error).join(GlobalMethods::EndOfLine());
}

void HandleError(const std::exception& error)
{
    if (alreadyHere.exchange(true))
        return;
    if (isKind<EndException>(error))
        return; // the guard stays set: failures while the program ends are ignored

    QString where;
    QString message;
    try {
        where = StackText(error);
        message = MessageForKind(error);
    } catch (const std::exception& inner) {
        reportingFailed(where, QString::fromUtf8(error.what()), inner.what());
        return;
    } catch (...) {
        reportingFailed(where, QString::fromUtf8(error.what()), "unknown failure");
        return;
    }

    if (!onMainThread()) {
        showReportOnMainThread(where, message, true);
        return;
    }
    // After a failed report the guard stays set: the program is quitting.
    if (showReport(where, message))
        alreadyHere = false;
}

void HandleUnknownError()
{
    HandleError(RuntimeException());
}

void HandleCurrentException()
{
    const std::exception_ptr current = std::current_exception();
    if (!current) {
        HandleUnknownError();
        return;
    }
    try {
        std::rethrow_exception(current);
    } catch (const std::exception& e) {
        HandleError(e);
    } catch (...) {
        HandleUnknownError();
    }
}

void DispErrorMsg(const QString& where, const QString& message)
{
    if (!onMainThread()) {
        showReportOnMainThread(where, message, false);
        return;
    }
    showReport(where, message);
}

bool QuitOnError()
{
    return quitOnError;
}

QString ProcessorFamily()
{
#if defined(__i386__) || defined(__x86_64__)
    return QStringLiteral("Intel");
#elif defined(__powerpc__) || defined(__powerpc64__) || defined(__ppc__)
    return QStringLiteral("PPC");
#else
    return QStringLiteral("unknown");
#endif
}

QString CrashText(const QString& where, const QString& message, const CrashFacts& facts)
{
    const QString eol = GlobalMethods::EndOfLine();
    const bool known = facts.started.isValid() && facts.ended.isValid();
    const QString unknown = QStringLiteral("unknown");
    const qint64 seconds = known ? std::max<qint64>(facts.started.secsTo(facts.ended), 0) : 0;

    QString text = QStringLiteral("GlimWaver v4.9.9.6");
    text += QStringLiteral(" started at ") + (known ? facts.started.toString(QStringLiteral("M/d/yy")) : unknown);
    text += QStringLiteral(" @ ") + (known ? GlobalMethods::shortTime12US(facts.started) : unknown);
    text += QStringLiteral(" and ran for ") + (known ? GlobalMethods::HMS(static_cast<int>(seconds)) : unknown);
    text += QStringLiteral(" (OSversion: ") + facts.osVersion + u' ' + facts.processorFamily + QStringLiteral(" @")
        + facts.cpuFrequency;
    text += QStringLiteral(") and found a mistake in its programming so must leave for now...");
    text += eol + eol;
    text += quotedMessage(where, message);
    text += eol;
    text += facts.computerInfo;
    return text;
}

void setSoundsStartedSource(std::function<bool()> source)
{
    hooks().soundsStarted = std::move(source);
}
void setTimerStopper(std::function<void()> stopper)
{
    hooks().timerStopper = std::move(stopper);
}
void setReportWindow(std::function<void(const QString&)> show)
{
    hooks().reportWindow = std::move(show);
}
void setWindowCloser(std::function<void()> closer)
{
    hooks().windowCloser = std::move(closer);
}
void setCrashFactsSource(std::function<CrashFacts(const QDateTime&)> source)
{
    hooks().crashFacts = std::move(source);
}
void setPresenter(Presenter p)
{
    hooks().presenter = std::move(p);
}
void setQuitHandler(QuitHandler handler)
{
    hooks().quitHandler = std::move(handler);
}

void TerminateHandler()
{
    // A failure while this handler runs (the report window's own, or a
    // second thread's) ends the process at once.
    static std::atomic<bool> inside { false };
    if (inside.exchange(true)) {
        std::fputs("GlimWaver ended after a second unexpected failure.\n", stderr);
        std::_Exit(FatalExitStatus);
    }
    try {
        HandleCurrentException();
    } catch (...) {
        // The report raised; the process ends below all the same.
    }
    if (!onMainThread()) {
        // The main thread shows the report and ends the process; this thread
        // must not end it first.
        for (;;)
            std::this_thread::sleep_for(std::chrono::seconds(1));
    }
    std::fflush(stderr);
    std::_Exit(FatalExitStatus);
}

bool isReporting()
{
    return alreadyHere;
}

void resetForTests()
{
    alreadyHere = false;
    quitOnError = false;
    theFromAddress.clear();
    hooks() = Hooks {};
}

} // namespace ErrorReporter
