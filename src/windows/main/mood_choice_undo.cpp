#include "windows/main/mood_choice_undo.h"

void MoodChoiceUndo::report(const MoodChange& change, const QString& what)
{
    if (change.before < 0 || change.before == change.after)
        return;
    // The kind word the mood buttons' entries have always shown ("Undo Next Mood Button").
    FireModifiedEvent(std::make_shared<MoodChoiceAction>(this, change, what), QStringLiteral("Button"));
}

void MoodChoiceUndo::Undo(const UndoableActionPtr& action)
{
    const auto* choice = dynamic_cast<const MoodChoiceAction*>(action.get());
    if (choice == nullptr)
        return;
    m_moods.undo(choice->change);
    // The way back: the same change reversed.
    report({ choice->change.after, choice->change.before }, choice->what);
}

void MoodChoiceUndo::FireModifiedEvent(const UndoableActionPtr& action, const QString& menuText)
{
    action->menuText = menuText;
    if (m_record)
        m_record(action);
}
