/*
 * Records user changes of check boxes, radio buttons, pop-up menus and list buttons as actions
 * holding the earlier state, and puts that state back on Undo. Controls that keep a note of the
 * last value raise Modified before moving the note on, so the action still carries the old one.
 * Undo sets the control with its user flag raised, so the change takes the normal recording path
 * and yields the inverse action. A radio button passes its action to its parent, where the group
 * box replaces it by one naming the button selected before.
 */
#include "undo/controls/undoable_choice_controls.h"

#include "services/error_reporter.h"

#include <algorithm>

// ---- Check box -------------------------------------------------------------

UndoableCheckBox::UndoableCheckBox(QWidget* parent)
    : UndoableCheckBox(QString(), parent)
{
}

UndoableCheckBox::UndoableCheckBox(const QString& text, QWidget* parent)
    : UndoableButton(text, parent)
{
    // toggled also fires for setChecked, so changes by the program and by Undo reach the same
    // slot; userChecked is what tells them apart.
    connect(this, &QAbstractButton::toggled, this, &UndoableCheckBox::toggledNow);
}

void UndoableCheckBox::toggledNow(bool checked)
{
    ErrorReporter::Guarded([&] {
        // The signal comes after the state has changed, so the state before is the opposite of
        // checked: ticking an empty box stores false.
        if (userChecked)
            FireModifiedEvent(std::make_shared<ChangeAction>(this, QVariant(!checked)), QStringLiteral("Checkbox"));
        Q_EMIT Action();
    });
    userChecked = false;
}

void UndoableCheckBox::Undo(const UndoableActionPtr& action)
{
    auto change = std::dynamic_pointer_cast<ChangeAction>(action);
    if (!change)
        return;
    ErrorReporter::Guarded([&] {
        // With the flag up, the toggled signal of setChecked runs toggledNow, which records the
        // inverse. Undoing a tick sets false and records an action holding true.
        userChecked = true;
        setChecked(change->oldContents.toBool());
    });
    // When the box already has the wanted state no signal comes and toggledNow clears nothing, so
    // the flag must be dropped here.
    userChecked = false;
}

// ---- Radio button ----------------------------------------------------------------

UndoableRadioButton::UndoableRadioButton(QWidget* parent)
    : UndoableRadioButton(QString(), parent)
{
}

UndoableRadioButton::UndoableRadioButton(const QString& text, QWidget* parent)
    : UndoableButton(text, parent)
{
    connect(this, &QAbstractButton::toggled, this, &UndoableRadioButton::toggledNow);
}

UndoProvider* UndoableRadioButton::undoProvider() const
{
    // Looked up at each change, so a button moved to another parent records there. The cast gives
    // null for a missing parent as well as for one that is no UndoProvider.
    return dynamic_cast<UndoProvider*>(parentWidget());
}

void UndoableRadioButton::toggledNow(bool checked)
{
    if (!checked)
        return; // the framework tells only the button that becomes selected
    ErrorReporter::Guarded([&] {
        if (userChecked) {
            // The action carries just its sender; which button was selected before is known to the
            // group box, not to this button.
            if (UndoProvider* provider = undoProvider())
                provider->FireModifiedEvent(std::make_shared<UndoableAction>(this), QStringLiteral("Radio Button"));
        }
        Q_EMIT Action();
    });
    userChecked = false;
}

void UndoableRadioButton::Undo(const UndoableActionPtr& action)
{
    if (!std::dynamic_pointer_cast<ChangeAction>(action))
        return;
    ErrorReporter::Guarded([&] {
        userChecked = true;
        setChecked(!isChecked());
    });
    // toggledNow returns early when a button goes off, leaving the flag set, so it is cleared
    // here.
    userChecked = false;
}

// ---- Group box ------------------------------------------------------------------------

UndoableGroupBox::UndoableGroupBox(QWidget* parent)
    : QGroupBox(parent)
{
}

UndoableGroupBox::UndoableGroupBox(const QString& title, QWidget* parent)
    : QGroupBox(title, parent)
{
}

void UndoableGroupBox::FireModifiedEvent(const UndoableActionPtr& action, const QString& menuText)
{
    ErrorReporter::Guarded([&] {
        // A missing action, or a sender that is no radio button, gives a null button, which stands
        // for "nothing selected".
        UndoProvider* sender = action ? action->sender() : nullptr;
        auto* button = dynamic_cast<UndoableRadioButton*>(sender);
        if (button == oldButton.data())
            return; // the button that was already selected: no change
        auto change = std::make_shared<ChangeAction>(this, objectVariant(oldButton.data()));
        change->menuText = menuText;
        // oldButton moves on after the signal, so a handler that asks selectedBefore() still gets
        // the earlier button.
        Q_EMIT Modified(change);
        oldButton = button;
    });
}

void UndoableGroupBox::Undo(const UndoableActionPtr& action)
{
    auto change = std::dynamic_pointer_cast<ChangeAction>(action);
    if (!change)
        return;
    ErrorReporter::Guarded([&] {
        auto* restore = qobject_cast<UndoableRadioButton*>(variantObject(change->oldContents));
        if (restore != nullptr && restore->parentWidget() != this)
            restore = nullptr; // not one of ours (any more)
        if (restore != nullptr) {
            // Selecting the button runs its toggledNow, which reports back to this box. If A was
            // followed by B, undoing selects A, records an inverse holding B and makes A the
            // oldButton; the call at the end then finds A already noted and records nothing.
            restore->userChecked = true;
            restore->setChecked(true);
            restore->userChecked = false;
        } else if (UndoableRadioButton* selected = oldButton.data()) {
            // Back to no selection: an exclusive button cannot be unchecked.
            const bool exclusive = selected->autoExclusive();
            selected->setAutoExclusive(false);
            selected->userChecked = true;
            selected->setChecked(false);
            // Going off does not clear the flag in toggledNow, and left set it would make the next
            // change by the program count as the user's.
            selected->userChecked = false;
            selected->setAutoExclusive(exclusive);
        }
        // Records the inverse when the step above recorded nothing (after
        // going back to no selection).
        FireModifiedEvent(std::make_shared<ChangeAction>(restore, QVariant()), QString());
    });
}

// ---- Pop-up menu -----------------------------------------------------------------------

UndoablePopupMenu::UndoablePopupMenu(QWidget* parent)
    : PopupMenuUser(parent)
{
}

void UndoablePopupMenu::changed()
{
    if (!userClicked)
        return;
    ErrorReporter::Guarded([&] {
        FireModifiedEvent(std::make_shared<ChangeAction>(this, QVariant(lastIndex)), QStringLiteral("Selection"));
    });
}

void UndoablePopupMenu::FireModifiedEvent(const UndoableActionPtr& action, const QString& menuText)
{
    action->menuText = menuText;
    Q_EMIT Modified(action);
    // Taken after Modified, so the next action starts from here: going from 0 to 2 stores 0 and
    // notes 2.
    lastIndex = currentIndex();
}

void UndoablePopupMenu::Undo(const UndoableActionPtr& action)
{
    auto change = std::dynamic_pointer_cast<ChangeAction>(action);
    if (!change)
        return;
    const int index = change->oldContents.toInt();
    // An index the menu no longer has changes nothing.
    if (index < -1 || index >= count())
        return;
    ErrorReporter::Guarded([&] {
        // changed() ignores calls without this flag, so the inverse would not be recorded.
        userClicked = true;
        setCurrentIndex(index);
    });
    userClicked = false;
}

// ---- List button ------------------------------------------------------------------------

UndoableListButton::UndoableListButton(QWidget* parent)
    : ListButton(parent)
{
}

void UndoableListButton::raiseAction()
{
    ErrorReporter::Guarded([&] {
        FireModifiedEvent(
            std::make_shared<ChangeAction>(this, QVariant(lastMenuValue)), QStringLiteral("Selection"));
        ListButton::raiseAction();
    });
}

void UndoableListButton::FireModifiedEvent(const UndoableActionPtr& action, const QString& menuText)
{
    action->menuText = menuText;
    Q_EMIT Modified(action);
    lastMenuValue = MenuValue();
}

void UndoableListButton::SetValueNoUndo(int n)
{
    SetValue(n);
    // The qualified call skips the override above, which would record a "Selection".
    ListButton::raiseAction();
    lastMenuValue = n;
}

void UndoableListButton::setValueSaveOld(int n)
{
    SetValue(n);
    lastMenuValue = n;
}

void UndoableListButton::Undo(const UndoableActionPtr& action)
{
    auto change = std::dynamic_pointer_cast<ChangeAction>(action);
    // The empty list must be ruled out first, since clamp needs its upper bound, here ListCount()
    // - 1, not to be below 0.
    if (!change || ListCount() == 0)
        return;
    // A stored 5 in a list that now has three entries becomes 2.
    const int n = std::clamp(change->oldContents.toInt(), 0, ListCount() - 1);
    userClicked = true;
    setMenuValue(n);
    userClicked = false;
    setCaption(List(n));
}
