#include "services/my_msg.h"

#include "services/globals.h"

#include <cstdio>

namespace myMsg {
namespace {

// Only the low byte of a style counts. Written with truncating division,
// not a mask, so a negative code decodes to no button set at all.
int reducedStyle(int style)
{
    return style - 256 * (style / 256);
}
int buttonSet(int style)
{
    return reducedStyle(style) % 16;
}

// Until a desktop presenter is installed (and in programs without windows)
// the message goes to standard error and the default button answers.
int writeToStderr(const Request& request)
{
    return WriteToStandardError(request);
}

Presenter& presenter()
{
    static Presenter p = writeToStderr;
    return p;
}

// Every request carries its own style and captions, so a box opened while
// another waits cannot change what the waiting one shows or answers.
int show(const Request& request, bool dontSkip)
{
    if (IsSkipped(request.style, dontSkip))
        return DefaultAnswer(request.style);
    return presenter()(request);
}

} // namespace

int WriteToStandardError(const Request& request)
{
    std::fprintf(stderr, "%s\n", qPrintable(request.message));
    if (!request.explanation.isEmpty())
        std::fprintf(stderr, "%s\n", qPrintable(request.explanation));
    std::fflush(stderr);
    return DefaultAnswer(request.style);
}

void setPresenter(Presenter p)
{
    presenter() = p ? std::move(p) : writeToStderr;
}
void resetPresenter()
{
    presenter() = writeToStderr;
}

int Convert(int style, int& icon, QString& caption1, QString& caption2, QString& caption3)
{
    const int reduced = reducedStyle(style);
    const int set = reduced % 16;
    const int iconNumber = reduced / 16;
    icon = (iconNumber >= NoIcon && iconNumber <= NoteIcon) ? iconNumber : NoteIcon;
    caption1.clear();
    caption2.clear();
    caption3.clear();
    switch (set) {
    case 0:
        caption1 = QStringLiteral("Ok");
        break;
    case 1:
        caption1 = QStringLiteral("Ok");
        caption2 = QStringLiteral("Cancel");
        break;
    case 2:
        caption1 = QStringLiteral("Ignore");
        caption2 = QStringLiteral("Retry");
        caption3 = QStringLiteral("Abort");
        break;
    case 3:
        caption1 = QStringLiteral("Yes");
        caption2 = QStringLiteral("No");
        caption3 = QStringLiteral("Cancel");
        break;
    case 4:
        caption1 = QStringLiteral("Yes");
        caption2 = QStringLiteral("No");
        break;
    case 5:
        caption1 = QStringLiteral("Retry");
        caption2 = QStringLiteral("Cancel");
        break;
    default:
        break;
    }
    return set;
}

int ButtonResult(int set, int n)
{
    // Rows are the sets 0..5; columns the action, cancel and alternate buttons.
    static constexpr int codes[6][3] = {
        { 0, 0, 0 }, // OK: the only button answers 0, never 1
        { 1, 2, 0 }, // OK, Cancel
        { 5, 4, 3 }, // Ignore, Retry, Abort
        { 6, 7, 2 }, // Yes, No, Cancel
        { 6, 7, 0 }, // Yes, No
        { 4, 2, 0 }, // Retry, Cancel
    };
    if (set < 0 || set > 5 || n < 1 || n > 3)
        return 0;
    return codes[set][n - 1];
}

int DefaultAnswer(int style)
{
    return ButtonResult(buttonSet(style), 1);
}

bool IsSkipped(int style, bool dontSkip)
{
    const int set = buttonSet(style);
    const bool question = set == 1 || set == 3 || set == 4;
    return question && !dontSkip && !myMsg::AskFirst;
}

int Box(const QString& message, const QString& explanation, const QString& defaultCaption, int style,
    bool dontSkip, QWidget* over)
{
    return show({ message, explanation, defaultCaption, reducedStyle(style), over, false }, dontSkip);
}

int Tell(const Notice& notice, QWidget* over)
{
    return Box(notice.message, notice.explanation, notice.defaultCaption,
        notice.icon == Notice::Icon::Caution ? kCautionOk : kOk, false, over);
}

int Sheet(const QString& message, const QString& explanation, const QString& defaultCaption, int style,
    QWidget* window, bool dontSkip)
{
    return show(
        { message, explanation, defaultCaption, reducedStyle(style), window, window != nullptr }, dontSkip);
}

} // namespace myMsg
