#pragma once

#include "undo/controls/undoable_text_field.h"

#include <QPointer>

#include <vector>

// Hears a notifying edit field's text, focus and key events before its
// window does. A receiver cannot consume a key.
class EditFieldEventReceiver {
public:
    virtual ~EditFieldEventReceiver() = default;
    virtual void HandleTextChange() = 0;
    virtual void HandleGotFocus() = 0;
    virtual void HandleLostFocus() = 0;
    virtual void HandleKeyDown(const QString& key) = 0;
};

// An undoable text field whose text, focus and key events are first told to
// its registered receivers, then to its window. Typing in it is recorded
// exactly as in any undoable text field. A receiver that is also a QObject
// is skipped once destroyed; others must remove themselves before they go.
// Main thread only.
class NotifyingEditField : public UndoableTextField {
    Q_OBJECT
public:
    explicit NotifyingEditField(QWidget* parent = nullptr);

    // Adding one twice keeps one entry; none is ignored.
    void AddEventReceiver(EditFieldEventReceiver* receiver);
    void RemoveEventReceiver(EditFieldEventReceiver* receiver);
    int receiverCount() const { return static_cast<int>(m_receivers.size()); }

Q_SIGNALS:
    void GotFocus();

protected:
    bool keyDown(const QString& key) override;
    void textChanged_() override;
    void lostFocus_() override;
    void focusInEvent(QFocusEvent* event) override;

private:
    struct Entry {
        EditFieldEventReceiver* receiver;
        QPointer<QObject> object; // set when the receiver is a QObject
        bool tracked;
    };
    template <class F> void notify(F&& call);

    std::vector<Entry> m_receivers;
};
