#include "services/error_reporter.h"

#include "services/exceptions.h"

#include <cstdio>
#include <cstdlib>

RuntimeException::RuntimeException(QString message)
    : Message(std::move(message))
{
}

const char* RuntimeException::what() const noexcept
{
    m_what = Message.toStdString();
    return m_what.c_str();
}

namespace ErrorReporter {
namespace {
    bool alreadyHere = false;
    Presenter presenter;
} // namespace

QString MessageForKind(const std::exception& error) { return QString::fromUtf8(error.what()); }

void HandleError(const std::exception& error)
{
    if (alreadyHere)
        return;
    alreadyHere = true;
    DispErrorMsg(QString(), MessageForKind(error));
}

void HandleUnknownError() { HandleError(RuntimeException()); }

void DispErrorMsg(const QString& where, const QString& message)
{
    if (presenter) {
        presenter(where, message);
        return;
    }
    std::fprintf(stderr, "\"%s\" in:\n%s\n", qPrintable(message), qPrintable(where));
    std::exit(1);
}

void setPresenter(Presenter p) { presenter = std::move(p); }
bool isReporting() { return alreadyHere; }
void resetForTests()
{
    alreadyHere = false;
    presenter = nullptr;
}

} // namespace ErrorReporter
