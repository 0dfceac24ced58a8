#include "services/desktop/message_boxes.h"

#include "services/quitting.h"

#include <QAbstractButton>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>

namespace myMsg {
namespace {

const char* const kAnswerProperty = "glimwaverAnswer";

bool g_noDisplay = false;

QMessageBox::Icon iconFor(int icon)
{
    switch (icon) {
    case NoIcon:
        return QMessageBox::NoIcon;
    case StopIcon:
        return QMessageBox::Critical;
    case QuestionIcon:
        return QMessageBox::Question;
    case CautionIcon:
        return QMessageBox::Warning;
    default:
        return QMessageBox::Information;
    }
}

} // namespace

std::unique_ptr<QMessageBox> BuildMessageBox(const Request& request)
{
    int icon = NoIcon;
    QString captions[3];
    const int set = Convert(request.style, icon, captions[0], captions[1], captions[2]);
    if (!request.defaultCaption.isEmpty())
        captions[0] = request.defaultCaption;

    // A child of the window it speaks for: the window manager opens it over
    // that window and keeps it above it.
    auto box = std::make_unique<QMessageBox>(request.window);
    box->setWindowModality(
        request.sheet && request.window != nullptr ? Qt::WindowModal : Qt::ApplicationModal);
    box->setIcon(iconFor(icon));
    // Messages quote names the user chose; none of it is mark-up.
    box->setTextFormat(Qt::PlainText);
    box->setText(request.message);
    box->setInformativeText(request.explanation);
    if (auto* informative = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_informativelabel")))
        informative->setTextFormat(Qt::PlainText);

    // The action button is always there, even without a caption of its own.
    static constexpr QMessageBox::ButtonRole roles[3]
        = { QMessageBox::AcceptRole, QMessageBox::RejectRole, QMessageBox::DestructiveRole };
    for (int n = 1; n <= 3; ++n) {
        if (n > 1 && captions[n - 1].isEmpty())
            continue;
        QPushButton* button = box->addButton(captions[n - 1], roles[n - 1]);
        button->setProperty(kAnswerProperty, ButtonResult(set, n));
        if (n == 1)
            box->setDefaultButton(button);
        if (n == 2)
            box->setEscapeButton(button);
    }
    return box;
}

int AnswerOf(const QMessageBox& box)
{
    const QAbstractButton* clicked = box.clickedButton();
    return clicked != nullptr ? clicked->property(kAnswerProperty).toInt() : 0;
}

void setNoDisplay(bool none)
{
    g_noDisplay = none;
}

bool NoDisplay()
{
    return g_noDisplay;
}

int ShowMessageBox(const Request& request)
{
    if (g_noDisplay)
        return WriteToStandardError(request);
    // After a stop request nobody is left to answer: the question is written
    // where a run without a display writes it, and goes unanswered.
    if (Quitting::StopRequested) {
        WriteToStandardError(request);
        Quitting::QuestionUnanswered = true;
        return 0;
    }
    std::unique_ptr<QMessageBox> box = BuildMessageBox(request);
    const QPointer<QMessageBox> guard(box.get());
    box->exec();
    // A sheet goes with its window, should the window be deleted meanwhile.
    const int answer = guard.isNull() ? 0 : AnswerOf(*box);
    if (guard.isNull())
        static_cast<void>(box.release());
    // A box that a stop request closed has no answer, whichever of its
    // buttons the closing pressed.
    if (Quitting::StopRequested) {
        Quitting::QuestionUnanswered = true;
        return 0;
    }
    return answer;
}

} // namespace myMsg
