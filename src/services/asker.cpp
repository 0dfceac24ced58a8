/*
 * Gets an answer for each question from the lower layers. Box, Sheet and Tell all end in one
 * private function, which cuts the style to its low byte, answers questions that may be skipped
 * with their default, and hands the rest to the current asker. That is the default asker until
 * setAsker installs another.
 */
#include "services/asker.h"

#include "services/my_msg.h"

int DefaultAsker::ask(const Question& question)
{
    Notices::writeToStandardError({ question.message, question.explanation });
    return Ask::DefaultAnswer(question.style);
}

namespace Ask {
namespace {

DefaultAsker defaultAsker;
Asker* current = &defaultAsker;

// Only the low byte of a style counts, as in myMsg.
int reducedStyle(int style)
{
    // Style 292 gives 292 - 256 * 1 = 36; styles 0 to 255 stay as they are.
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
    // Only the pointer is kept, so an installed asker must stay alive until another call replaces
    // it.
    current = a ? a : &defaultAsker;
}

Asker& asker()
{
    return *current;
}

int Box(const QString& message, const QString& explanation, const QString& defaultCaption, int style,
    bool dontSkip, const void* over)
{
    return ask({ message, explanation, defaultCaption, style, over, false }, dontSkip);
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

void Tell(const Notice& notice)
{
    const int style = notice.icon == Notice::Icon::Caution ? kCautionOk : kOk;
    if (notice.window != nullptr)
        Sheet(notice.message, notice.explanation, notice.defaultCaption, style, notice.window);
    else
        Box(notice.message, notice.explanation, notice.defaultCaption, style);
}

} // namespace Ask
