#include "services/my_msg.h"

#include "services/globals.h"

#include <cstdio>

namespace myMsg {
namespace {

    int buttonSet(int style) { return style & 0x0F; }

    // Until a desktop presenter is installed (and in programs without windows)
    // the message goes to standard error and the default button answers.
    int writeToStderr(const Request& request)
    {
        std::fprintf(stderr, "%s\n", qPrintable(request.message));
        if (!request.explanation.isEmpty())
            std::fprintf(stderr, "%s\n", qPrintable(request.explanation));
        return DefaultAnswer(request.style);
    }

    Presenter& presenter()
    {
        static Presenter p = writeToStderr;
        return p;
    }

    int show(Request request, bool dontSkip)
    {
        if (IsSkipped(request.style, dontSkip))
            return DefaultAnswer(request.style);
        return presenter()(request);
    }

} // namespace

void setPresenter(Presenter p) { presenter() = p ? std::move(p) : writeToStderr; }
void resetPresenter() { presenter() = writeToStderr; }

int DefaultAnswer(int style)
{
    switch (buttonSet(style)) {
    case 1:
        return 1; // OK
    case 2:
        return 5; // Ignore is the action button of Abort/Retry/Ignore
    case 3:
    case 4:
        return 6; // Yes
    case 5:
        return 4; // Retry
    default:
        return 0;
    }
}

bool IsSkipped(int style, bool dontSkip)
{
    const int set = buttonSet(style);
    const bool question = set == 1 || set == 3 || set == 4;
    return question && !dontSkip && !Globals::AskFirst;
}

int Box(const QString& message, const QString& explanation, const QString& defaultCaption, int style,
    bool dontSkip)
{
    return show({ message, explanation, defaultCaption, style & 0xFF, nullptr, false }, dontSkip);
}

int Sheet(const QString& message, const QString& explanation, const QString& defaultCaption, int style,
    QWidget* window, bool dontSkip)
{
    return show({ message, explanation, defaultCaption, style & 0xFF, window, window != nullptr }, dontSkip);
}

} // namespace myMsg
