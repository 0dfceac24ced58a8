#include "services/asker.h"

#include "services/my_msg.h"

#include <cstdio>

int DefaultAsker::ask(const Question& question)
{
    std::fprintf(stderr, "%s\n", qPrintable(question.message));
    if (!question.explanation.isEmpty())
        std::fprintf(stderr, "%s\n", qPrintable(question.explanation));
    return Ask::DefaultAnswer(question.style);
}

namespace Ask {
namespace {

DefaultAsker defaultAsker;
Asker* current = &defaultAsker;

// Only the low byte of a style counts, as in myMsg.
int reducedStyle(int style)
{
    return style - 256 * (style / 256);
}

int ask(Question question, bool dontSkip)
{
    question.style = reducedStyle(question.style);
    if (myMsg::IsSkipped(question.style, dontSkip))
        return DefaultAnswer(question.style);
    return current->ask(question);
}

} // namespace

void setAsker(Asker* a)
{
    current = a ? a : &defaultAsker;
}

Asker& asker()
{
    return *current;
}

int Box(const QString& message, const QString& explanation, const QString& defaultCaption, int style,
    bool dontSkip)
{
    return ask({ message, explanation, defaultCaption, style, nullptr, false }, dontSkip);
}

int Sheet(const QString& message, const QString& explanation, const QString& defaultCaption, int style,
    const void* window, bool dontSkip)
{
    return ask({ message, explanation, defaultCaption, style, window, window != nullptr }, dontSkip);
}

int DefaultAnswer(int style)
{
    return myMsg::DefaultAnswer(style);
}

} // namespace Ask
