/*
 * Hands a question to myMsg, as a sheet when it wants one and names a window, else as a box; a
 * sheet without a window therefore becomes a box.
 */
#include "services/desktop/desktop_asker.h"

#include "services/my_msg.h"

#include <QWidget>

int DesktopAsker::ask(const Question& question)
{
    // The handles are the window layer's own widgets.
    auto* window = static_cast<QWidget*>(const_cast<void*>(question.window));
    if (question.sheet && window != nullptr)
        return myMsg::Sheet(
            question.message, question.explanation, question.defaultCaption, question.style, window, true);
    return myMsg::Box(
        question.message, question.explanation, question.defaultCaption, question.style, true, window);
}
