/*
 * Reports a user's click as an undoable action and plays the click again for Undo, which needs
 * nothing from the action because a second flip cancels the first.
 */
#include "undo/widgets/undoable_button_canvas.h"

UndoableButtonCanvas::UndoableButtonCanvas(QWidget* parent, const DrawnLook* look)
    : ButtonCanvas(parent, look)
{
    // Connected first, so it runs before any owner's handler of the click.
    connect(this, &ButtonCanvas::Action, this, [this] {
        if (!m_replaying && userClicked)
            reportClick();
    });
}

void UndoableButtonCanvas::reportClick()
{
    FireModifiedEvent(std::make_shared<UndoableAction>(this), QStringLiteral("Button"));
}

void UndoableButtonCanvas::FireModifiedEvent(const UndoableActionPtr& action, const QString& menuText)
{
    action->menuText = menuText;
    Q_EMIT Modified(action);
}

void UndoableButtonCanvas::Undo(const UndoableActionPtr& action)
{
    (void)action;
    const bool wasClicked = userClicked;
    // Action is raised below with userClicked set, which the constructor's handler would otherwise
    // take for a new click and report a second time.
    m_replaying = true;
    userClicked = true;
    if (ButtonType == 1)
        setValue(!Value());
    reportClick();
    Q_EMIT Action();
    userClicked = wasClicked;
    m_replaying = false;
}
