/*
 * Passes an edit field's key, text and focus events on to a list of registered receivers. Each
 * event override hands a small callable to notify, which walks the entries in order of
 * registration. Keys, text changes and lost focus reach the receivers before the base class acts
 * on them. For gained focus the base runs first, then the receivers, then the GotFocus signal.
 */
#include "undo/controls/notifying_edit_field.h"

#include <QFocusEvent>

#include <algorithm>

NotifyingEditField::NotifyingEditField(QWidget* parent)
    : UndoableTextField(parent)
{
}

void NotifyingEditField::AddEventReceiver(EditFieldEventReceiver* receiver)
{
    if (receiver == nullptr)
        return;
    const bool known = std::any_of(
        m_receivers.begin(), m_receivers.end(), [receiver](const Entry& e) { return e.receiver == receiver; });
    if (known)
        return;
    auto* object = dynamic_cast<QObject*>(receiver);
    // The tracked flag is needed because a null QPointer alone cannot tell a receiver that was no
    // QObject from one since destroyed.
    m_receivers.push_back({ receiver, object, object != nullptr });
}

void NotifyingEditField::RemoveEventReceiver(EditFieldEventReceiver* receiver)
{
    std::erase_if(m_receivers, [receiver](const Entry& e) { return e.receiver == receiver; });
}

template <class F> void NotifyingEditField::notify(F&& call)
{
    // The count is read anew before each step: a receiver may add or remove
    // receivers while it is told.
    for (size_t i = 0; i < m_receivers.size(); ++i) {
        // A copy, since a receiver that adds another during the call may make the vector
        // reallocate.
        const Entry entry = m_receivers[i];
        if (entry.tracked && entry.object.isNull())
            continue;
        call(entry.receiver);
    }
}

bool NotifyingEditField::keyDown(const QString& key)
{
    notify([&](EditFieldEventReceiver* r) { r->HandleKeyDown(key); });
    return UndoableTextField::keyDown(key);
}

void NotifyingEditField::textChanged_()
{
    notify([](EditFieldEventReceiver* r) { r->HandleTextChange(); });
    UndoableTextField::textChanged_();
}

void NotifyingEditField::lostFocus_()
{
    notify([](EditFieldEventReceiver* r) { r->HandleLostFocus(); });
    UndoableTextField::lostFocus_();
}

void NotifyingEditField::focusInEvent(QFocusEvent* event)
{
    UndoableTextField::focusInEvent(event);
    notify([](EditFieldEventReceiver* r) { r->HandleGotFocus(); });
    Q_EMIT GotFocus();
}
