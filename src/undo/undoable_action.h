#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>

#include <memory>

// Undoable actions: small records of one user change, made by the control or
// window that made it (its sender) and handed back to that sender by the
// window's undo stack on Edit > Undo and Edit > Redo. The classes are plain
// data holders; what a field means is up to the sender that fills it and
// reads it back. Main thread only.

class UndoableAction;
using UndoableActionPtr = std::shared_ptr<UndoableAction>;

// Implemented by every undo-aware control and by the undo-aware window.
// A provider that is also a QObject (every real one is) is tracked by the
// actions it makes: once it is destroyed, its actions report no sender and
// the stack replays nothing for them.
class UndoProvider {
public:
    virtual ~UndoProvider() = default;

    // Reverse the given action, which this provider reported earlier: put the
    // stored state back as a user change and report the opposite change as a
    // new action (the stack keeps it in place of the entry being replayed).
    virtual void Undo(const UndoableActionPtr& action) = 0;
    // Report an action: store menuText as the action's kind word and raise
    // the provider's Modified notification, whose handler in the window
    // records it with MakeUndo or MakeUndo2.
    virtual void FireModifiedEvent(const UndoableActionPtr& action, const QString& menuText) = 0;
    // Close the open (merging) action, so that the next change starts a new
    // one. Providers that never merge changes do nothing.
    virtual void EndCurrentAction() = 0;
    virtual QString ClassName() const = 0;
};

// Optional interface of a styled text control: StyleAction(sender) reads the
// whole text and its style data from a sender that implements it.
class StyledTextSource {
public:
    virtual ~StyledTextSource() = default;
    virtual QString styledSourceText() const = 0;
    virtual QVariant styledSourceStyle() const = 0;
};

class UndoableAction {
public:
    explicit UndoableAction(UndoProvider* sender = nullptr);
    virtual ~UndoableAction() = default;
    UndoableAction(const UndoableAction&) = delete;
    UndoableAction& operator=(const UndoableAction&) = delete;

    virtual QString ClassName() const { return QStringLiteral("UndoableAction"); }

    // The provider that made the change and undoes it; nullptr when none was
    // given or when it has been destroyed since.
    UndoProvider* sender() const;
    // The sender as a QObject (nullptr when it is gone or is no QObject).
    QObject* senderObject() const { return m_senderObject.data(); }
    // True when a sender was given and has been destroyed since.
    bool senderDestroyed() const;

    // The kind word of the sender first ("Slider", "Typing" ...), then the
    // full text of the Edit menu once the stack has recorded the action.
    QString menuText;

private:
    UndoProvider* m_sender = nullptr;
    QPointer<QObject> m_senderObject;
    bool m_tracked = false;
};

// A change of a value, a text range or a cell.
class ChangeAction : public UndoableAction {
public:
    explicit ChangeAction(UndoProvider* sender);
    ChangeAction(UndoProvider* sender, const QVariant& oldContents);
    ChangeAction(UndoProvider* sender, int pos, const QVariant& oldContents);
    ChangeAction(UndoProvider* sender, int pos, const QVariant& oldContents, const QVariant& newContents);
    ChangeAction(UndoProvider* sender, int pos, int pos2, const QVariant& oldContents, const QVariant& newContents);

    QString ClassName() const override { return QStringLiteral("ChangeAction"); }

    // Replaces oldContents only.
    void Changed(const QVariant& oldContents);
    // Replaces these three; pos2 is left alone.
    void Changed(int pos, const QVariant& oldContents, const QVariant& newContents);

    QVariant oldContents;
    QVariant newContents;
    int pos = 0;
    int pos2 = 0;
};

// An item was inserted at pos.
class InsertAction : public UndoableAction {
public:
    explicit InsertAction(UndoProvider* sender);
    InsertAction(UndoProvider* sender, int pos);

    QString ClassName() const override { return QStringLiteral("InsertAction"); }
    void Inserted(int newPos);

    int pos = 0;
};

// An item was removed from pos; oldContents is the item.
class RemoveAction : public UndoableAction {
public:
    explicit RemoveAction(UndoProvider* sender);
    RemoveAction(UndoProvider* sender, int pos, const QVariant& oldContents);

    QString ClassName() const override { return QStringLiteral("RemoveAction"); }
    void Removed(int newPos, const QVariant& newOldContents);

    int pos = 0;
    QVariant oldContents;
};

// Items or text moved; the parents are object references held as variants
// (see objectVariant()).
class MoveAction : public UndoableAction {
public:
    explicit MoveAction(UndoProvider* sender);
    MoveAction(UndoProvider* sender, QObject* oldParent, int oldPos, QObject* newParent, int newPos);
    MoveAction(UndoProvider* sender, int oldPos, int newPos);
    MoveAction(UndoProvider* sender, int oldPos, int newPos, int length);

    QString ClassName() const override { return QStringLiteral("MoveAction"); }

    void Moved(int newOldPos, int newNewPos);
    void Moved(const QVariant& newOldParent, int newOldPos, const QVariant& newNewParent, int newNewPos);
    void Moved(int newOldPos, int newNewPos, int newLength);

    QVariant oldParent;
    int oldPos = 0;
    QVariant newParent;
    int newPos = 0;
    int length = 0;
};

// The styled content of a text area. StyleAction(sender) fills text and
// style when the sender is a StyledTextSource, and leaves both empty otherwise.
class StyleAction : public UndoableAction {
public:
    explicit StyleAction(UndoProvider* sender);
    StyleAction(UndoProvider* sender, const QVariant& style);

    QString ClassName() const override { return QStringLiteral("StyleAction"); }
    void Styled(const QVariant& newStyle);

    QVariant style;
    QString text;
};

// A key typed in a list. Deliberately not a ChangeAction: a provider that
// takes only ChangeAction ignores it.
class KeyPressAction : public UndoableAction {
public:
    explicit KeyPressAction(UndoProvider* sender);
    KeyPressAction(UndoProvider* sender, const QString& keyString);
    KeyPressAction(UndoProvider* sender, int pos, const QVariant& oldContents);
    KeyPressAction(UndoProvider* sender, int pos, const QVariant& oldContents, const QVariant& newContents);

    QString ClassName() const override { return QStringLiteral("KeyPressAction"); }

    void Changed(const QVariant& oldContents);
    void Changed(int pos, const QVariant& oldContents, const QVariant& newContents);

    QVariant oldContents;
    QVariant newContents;
    int pos = 0;
    QString KeyString;
};

// Object references inside variants are guarded pointers: reading one back
// after the object was destroyed gives nullptr, never a dangling pointer.
QVariant objectVariant(QObject* object);
QObject* variantObject(const QVariant& value);
