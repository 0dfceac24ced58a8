#pragma once

#include "services/my_msg.h"
#include "services/notice.h"

#include <QString>

// Questions and messages for the user from the layers below the windows (the
// mood model, the engine, the program state, the mood file), which may not
// show a window. They ask here; the window layer installs the asker that
// shows them, and without one every question gets its default answer.
//
// Styles and answers are myMsg's: the style's low four bits choose the
// buttons, the next four the icon; the answer is the chosen button's code
// (1 OK, 2 Cancel, 3 Abort, 4 Retry, 5 Ignore, 6 Yes, 7 No; an OK-only box 0).
// Main thread only.

struct Question {
    QString message;
    QString explanation;
    QString defaultCaption; // the default button's caption; empty: the style's own
    int style = 0;
    // The window a sheet belongs to, or that a box speaks for (it opens over
    // it), as an opaque handle the window layer gave out; null for a box of
    // no window.
    const void* window = nullptr;
    bool sheet = false;
};

class Asker {
public:
    virtual ~Asker() = default;
    // Shows the question and gives the chosen button's code.
    virtual int ask(const Question& question) = 0;
};

// The asker while none is installed: writes the question to standard error,
// so a run without a display still tells, and answers its default.
class DefaultAsker final : public Asker {
public:
    int ask(const Question& question) override;
};

namespace Ask {

// The message styles, myMsg's by name.
using myMsg::kAskCaution;
using myMsg::kAskNote;
using myMsg::kAskQuestion;
using myMsg::kCautionOk;
using myMsg::kOk;
using myMsg::kTellNote;
using myMsg::kYesNoQuestion;

// nullptr puts the default back.
void setAsker(Asker* asker);
Asker& asker();

// A question in a box of its own (over the window `over` when given), or as
// a sheet on window (a box without one). While the preference to ask first
// is off, OK/Cancel, Yes/No/Cancel and Yes/No questions are not asked unless
// dontSkip says so: they get their default answer at once.
int Box(const QString& message, const QString& explanation, const QString& defaultCaption, int style,
    bool dontSkip = false, const void* over = nullptr);
int Sheet(const QString& message, const QString& explanation, const QString& defaultCaption, int style,
    const void* window, bool dontSkip = false);

// The code the default button answers for a style: 0 for OK-only sets.
int DefaultAnswer(int style);

// Shows a notice a lower layer gave back: as a sheet on its window, or in a
// box of its own; with the caution icon or none, and one OK button.
void Tell(const Notice& notice);

} // namespace Ask

// Shows every notice it is handed (Ask::Tell): what the program installs
// where a lower layer takes a NoticeSink.
class AskingNoticeSink final : public NoticeSink {
public:
    void tell(const Notice& notice) override { Ask::Tell(notice); }
};
