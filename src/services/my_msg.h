#pragma once

#include "services/notice.h"

#include <QString>

#include <functional>

class QWidget;

// The one interface for message boxes and sheets. The style's low four bits
// choose the buttons (0 OK, 1 OK/Cancel, 2 Abort/Retry/Ignore, 3 Yes/No/Cancel,
// 4 Yes/No, 5 Retry/Cancel), the next four the icon (0 none, 1 stop,
// 2 question, 3 caution, 4 note). The answer is the chosen button's code
// (1 OK, 2 Cancel, 3 Abort, 4 Retry, 5 Ignore, 6 Yes, 7 No); an OK-only box answers 0.
// Main thread only.
namespace myMsg {

// Questions are asked; off, a question that may be skipped takes its default.
inline bool AskFirst = true;

struct Request {
    QString message;
    QString explanation;
    QString defaultCaption;
    int style = 0;
    // The window the box speaks for, which it opens over and stays above: a
    // sheet's window, or a modal box's; none for a box of no window.
    QWidget* window = nullptr;
    bool sheet = false;
};

// Shows a request and gives the chosen button's code. The desktop boxes
// install themselves here; tests install a recorder.
using Presenter = std::function<int(const Request&)>;
void setPresenter(Presenter presenter);
void resetPresenter();
// The presenter without windows: the message and its explanation go to
// standard error and the default button answers.
int WriteToStandardError(const Request& request);

// A modal box, over the window it speaks for when one is given.
int Box(const QString& message, const QString& explanation, const QString& defaultCaption, int style,
    bool dontSkip = false, QWidget* over = nullptr);
int Sheet(const QString& message, const QString& explanation, const QString& defaultCaption, int style,
    QWidget* window, bool dontSkip = false);

// Shows a notice a lower layer gave back in a box of its own (its window
// handle aside), over the window given: the caution icon or none, one OK
// button.
int Tell(const Notice& notice, QWidget* over = nullptr);

// Icon numbers of a decoded style.
enum Icon { NoIcon = 0, StopIcon = 1, QuestionIcon = 2, CautionIcon = 3, NoteIcon = 4 };

// The styles the program uses, by name.
inline constexpr int kOk = 0; // an OK button, no icon
inline constexpr int kCautionOk = CautionIcon << 4; // an OK button and the caution icon (48)
inline constexpr int kYesNoQuestion = 4 | QuestionIcon << 4; // Yes and No, the question icon (36)
inline constexpr int kTellNote = NoteIcon << 4; // an OK button and the note icon (64)
inline constexpr int kAskNote = 1 | NoteIcon << 4; // OK and Cancel, the note icon (65)
inline constexpr int kAskQuestion = 1 | QuestionIcon << 4; // OK and Cancel, the question icon (33)
// OK and Cancel, the caution icon: the questions before a deletion or a
// restore. Only the low byte counts (it reads as 49); the style keeps the
// value the program always passed.
inline constexpr int kAskCaution = 305;

// Decodes a style: only its low byte counts (305 reads as 49). Gives the
// button set (the low four bits) and fills the icon (numbers 5 to 15 give the
// note icon) and the captions of the action, cancel and alternate buttons; an
// empty caption means the button is hidden. Sets 6 to 15 have no captions.
int Convert(int style, int& icon, QString& caption1, QString& caption2, QString& caption3);
// The code that caption n (1 action, 2 cancel, 3 alternate) answers in a
// button set; 0 where the set has no such caption and for any other n.
int ButtonResult(int buttonSet, int n);
// The code the default button answers for a style: 0 for OK-only sets.
int DefaultAnswer(int style);
// True when a question of this style is skipped: only the OK/Cancel,
// Yes/No/Cancel and Yes/No sets, and only with AskFirst off and don't-skip off.
bool IsSkipped(int style, bool dontSkip);

} // namespace myMsg
