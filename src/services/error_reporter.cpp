#include "services/error_reporter.h"

#include "services/exceptions.h"
#include "services/global_methods.h"
#include "services/globals.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QStringList>
#include <QThread>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cxxabi.h>
#include <dlfcn.h>
#include <memory>
#include <new>
#include <stdexcept>
#include <typeinfo>

namespace ErrorReporter
{
namespace
{

// Re-entry guard. Failures can be caught on worker threads too, so the
// test and the setting are one atomic step.
std::atomic<bool> alreadyHere { false };
std::atomic<bool> quitOnError { false };
Presenter presenter;
QuitHandler quitHandler;

void quitProgram(int status)
{
    if (quitHandler) {
        quitHandler(status);
        return;
    }
    std::fflush(stderr);
    QCoreApplication* app = QCoreApplication::instance();
    if (app != nullptr && QThread::currentThread() != app->thread()) {
        // Only the main thread may end its event loop.
        QMetaObject::invokeMethod(
            app, [status] { QCoreApplication::exit(status); }, Qt::QueuedConnection);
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

void writeReport(const QString& where, const QString& message)
{
    const QString text = u'"' + message + QStringLiteral("\" in:") + GlobalMethods::EndOfLine() + where
        + GlobalMethods::EndOfLine();
    std::fputs(text.toLocal8Bit().constData(), stderr);
}

void defaultPresenter(const QString& where, const QString& message)
{
    writeReport(where, message);
    quitProgram(FatalExitStatus);
}

// The last resort when the report itself fails: nothing may be written to
// the user's files, and the program must not run on with its guard set,
// silently dropping every later failure.
void reportingFailed(const QString& where, const QString& message, const char* why) noexcept
{
    try {
        alreadyHere = true;
        quitOnError = true;
        Globals::AutoSaveFiles = true;
        Globals::SaveDelayCount = 0;
        Globals::SaveMoods = false;
        Globals::SavePrefs = false;
        std::fprintf(stderr, "GlimWaver could not show its error report (%s).\n", why);
        writeReport(where, message);
        quitProgram(FatalExitStatus);
    } catch (...) {
        std::fputs("GlimWaver could not show its error report.\n", stderr);
        std::_Exit(FatalExitStatus);
    }
}

QString demangled(const char* symbol)
{
    int status = 0;
    const std::unique_ptr<char, decltype(&std::free)> name(
        abi::__cxa_demangle(symbol, nullptr, nullptr, &status), &std::free);
    return QString::fromUtf8(status == 0 && name ? name.get() : symbol);
}

// The function's qualified name without its parameter list, template
// arguments left in: "Foo::Bar<int>::baz".
QString qualifiedName(const QString& function)
{
    int depth = 0;
    for (qsizetype i = 0; i < function.size(); ++i) {
        const QChar c = function.at(i);
        if (c == u'<')
            ++depth;
        else if (c == u'>')
            --depth;
        else if (c == u'(' && depth == 0 && i > 0)
            return function.left(i);
    }
    return function;
}

// The constructor of the exception base records the stack, so the
// constructors of the exception being made come first: the base's own,
// those that subclasses inherit from it (which bear its name), and a
// subclass's own ("NilObjectException::NilObjectException").
bool isCaptureFrame(const QString& function)
{
    const QStringList parts = qualifiedName(function).split(QStringLiteral("::"));
    if (parts.size() < 2)
        return false;
    const QString& member = parts.last();
    if (member == u"RuntimeException")
        return true;
    const bool constructor = member == parts.at(parts.size() - 2);
    return constructor
        && (member.endsWith(QStringLiteral("Exception")) || member.endsWith(QStringLiteral("Error")));
}

QStringList stackLines(const std::vector<void*>& frames)
{
    QStringList lines;
    bool inCapture = true;
    for (void* address : frames) {
        // A return address points after the call, possibly past the end of
        // a function that ends in a call that does not return.
        Dl_info info {};
        const auto* inCall = static_cast<const char*>(address) - 1;
        if (dladdr(inCall, &info) == 0 || info.dli_sname == nullptr)
            continue; // not exported: nothing readable to show
        const QString function = demangled(info.dli_sname);
        if (inCapture && isCaptureFrame(function))
            continue;
        inCapture = false;
        if (function == u"main")
            break; // what lies outside main is the C run time
        lines.prepend(function);
    }
    return lines;
}

template <class Kind> bool isKind(const std::exception& error)
{
    return dynamic_cast<const Kind*>(&error) != nullptr;
}

// The fatal path; false when the report could not be shown, in which case
// the last resort has already run.
bool showReport(const QString& where, const QString& message)
{
    try {
        Globals::AutoSaveFiles = true;
        Globals::ResetSave();
        quitOnError = true;
        if (presenter)
            presenter(where, message);
        else
            defaultPresenter(where, message);
        return true;
    } catch (const std::exception& inner) {
        reportingFailed(where, message, inner.what());
    } catch (...) {
        reportingFailed(where, message, "unknown failure");
    }
    return false;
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
    const auto* runtime = dynamic_cast<const RuntimeException*>(&error);
    if (runtime == nullptr)
        return {};
    return stackLines(runtime->frames()).join(GlobalMethods::EndOfLine());
}

void HandleError(const std::exception& error)
{
    if (alreadyHere.exchange(true))
        return;
    if (dynamic_cast<const EndException*>(&error) != nullptr)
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

    // After a failed report the guard stays set: the program is quitting.
    if (showReport(where, message))
        alreadyHere = false;
}

void HandleUnknownError()
{
    HandleError(RuntimeException());
}

void DispErrorMsg(const QString& where, const QString& message)
{
    showReport(where, message);
}

bool QuitOnError()
{
    return quitOnError;
}

void setPresenter(Presenter p)
{
    presenter = std::move(p);
}
void setQuitHandler(QuitHandler handler)
{
    quitHandler = std::move(handler);
}
bool isReporting()
{
    return alreadyHere;
}

void resetForTests()
{
    alreadyHere = false;
    quitOnError = false;
    presenter = nullptr;
    quitHandler = nullptr;
}

} // namespace ErrorReporter
