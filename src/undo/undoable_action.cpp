/*
 * Holds the data that undo entries carry: which provider made them, and the positions, contents,
 * parents or style needed to put a state back. The constructors fill an action in one go, while
 * Changed, Inserted, Removed, Moved and Styled overwrite its data later. Nothing here performs an
 * undo; the provider returned by sender() does that from the stored fields. Objects kept inside a
 * QVariant go in through objectVariant and come out through variantObject.
 */
#include "undo/undoable_action.h"

UndoableAction::UndoableAction(UndoProvider* sender)
    : m_sender(sender)
{
    // A provider's QObject side, when it has one, lets the action notice that
    // the control went away: widgets are owned by their parents, so an
    // action cannot keep its sender alive as a counted reference would.
    if (auto* object = dynamic_cast<QObject*>(sender)) {
        m_senderObject = object;
        m_tracked = true;
    }
}

// A null m_senderObject has two meanings: the provider has no QObject side, or its object is gone.
// m_tracked tells them apart, and only the second case returns null here.
UndoProvider* UndoableAction::sender() const
{
    if (m_tracked && m_senderObject.isNull())
        return nullptr;
    // An untracked provider comes back as the plain pointer given at construction, so it must
    // outlive the action.
    return m_sender;
}

// Stays false for an action built with a null sender, although sender() returns null for it too.
bool UndoableAction::senderDestroyed() const { return m_tracked && m_senderObject.isNull(); }

ChangeAction::ChangeAction(UndoProvider* sender)
    : UndoableAction(sender)
{
}

ChangeAction::ChangeAction(UndoProvider* sender, const QVariant& old)
    : UndoableAction(sender)
    , oldContents(old)
{
}

ChangeAction::ChangeAction(UndoProvider* sender, int position, const QVariant& old)
    : UndoableAction(sender)
    , oldContents(old)
    , pos(position)
{
}

ChangeAction::ChangeAction(UndoProvider* sender, int position, const QVariant& old, const QVariant& now)
    : UndoableAction(sender)
    , oldContents(old)
    , newContents(now)
    , pos(position)
{
}

ChangeAction::ChangeAction(UndoProvider* sender, int position, int position2, const QVariant& old, const QVariant& now)
    : UndoableAction(sender)
    , oldContents(old)
    , newContents(now)
    , pos(position)
    , pos2(position2)
{
}

void ChangeAction::Changed(const QVariant& old) { oldContents = old; }

// Leaves pos2 as it was, so an action built with two positions keeps its second one.
void ChangeAction::Changed(int position, const QVariant& old, const QVariant& now)
{
    pos = position;
    oldContents = old;
    newContents = now;
}

InsertAction::InsertAction(UndoProvider* sender)
    : UndoableAction(sender)
{
}

InsertAction::InsertAction(UndoProvider* sender, int position)
    : UndoableAction(sender)
    , pos(position)
{
}

void InsertAction::Inserted(int newPos) { pos = newPos; }

RemoveAction::RemoveAction(UndoProvider* sender)
    : UndoableAction(sender)
{
}

RemoveAction::RemoveAction(UndoProvider* sender, int position, const QVariant& old)
    : UndoableAction(sender)
    , pos(position)
    , oldContents(old)
{
}

void RemoveAction::Removed(int newPos, const QVariant& newOldContents)
{
    pos = newPos;
    oldContents = newOldContents;
}

MoveAction::MoveAction(UndoProvider* sender)
    : UndoableAction(sender)
{
}

// The parents are stored through objectVariant, so a parent destroyed later reads back as null
// instead of a dangling pointer.
MoveAction::MoveAction(UndoProvider* sender, QObject* fromParent, int fromPos, QObject* toParent, int toPos)
    : UndoableAction(sender)
    , oldParent(objectVariant(fromParent))
    , oldPos(fromPos)
    , newParent(objectVariant(toParent))
    , newPos(toPos)
{
}

MoveAction::MoveAction(UndoProvider* sender, int fromPos, int toPos)
    : UndoableAction(sender)
    , oldPos(fromPos)
    , newPos(toPos)
{
}

MoveAction::MoveAction(UndoProvider* sender, int fromPos, int toPos, int count)
    : UndoableAction(sender)
    , oldPos(fromPos)
    , newPos(toPos)
    , length(count)
{
}

void MoveAction::Moved(int newOldPos, int newNewPos)
{
    oldPos = newOldPos;
    newPos = newNewPos;
}

// Takes the parents already wrapped and stores them as given; pass them through objectVariant to
// have their destruction noticed. length is not touched.
void MoveAction::Moved(const QVariant& newOldParent, int newOldPos, const QVariant& newNewParent, int newNewPos)
{
    oldParent = newOldParent;
    oldPos = newOldPos;
    newParent = newNewParent;
    newPos = newNewPos;
}

void MoveAction::Moved(int newOldPos, int newNewPos, int newLength)
{
    oldPos = newOldPos;
    newPos = newNewPos;
    length = newLength;
}

StyleAction::StyleAction(UndoProvider* sender)
    : UndoableAction(sender)
{
    // The text and style are read from the sender at this moment, so build the action before
    // applying a new style if it is to hold the previous one. A sender that is no StyledTextSource
    // leaves both fields unset.
    if (auto* source = dynamic_cast<StyledTextSource*>(sender)) {
        text = source->styledSourceText();
        style = source->styledSourceStyle();
    }
}

StyleAction::StyleAction(UndoProvider* sender, const QVariant& styleData)
    : UndoableAction(sender)
    , style(styleData)
{
}

void StyleAction::Styled(const QVariant& newStyle) { style = newStyle; }

KeyPressAction::KeyPressAction(UndoProvider* sender)
    : UndoableAction(sender)
{
}

KeyPressAction::KeyPressAction(UndoProvider* sender, const QString& keyString)
    : UndoableAction(sender)
    , KeyString(keyString)
{
}

KeyPressAction::KeyPressAction(UndoProvider* sender, int position, const QVariant& old)
    : UndoableAction(sender)
    , oldContents(old)
    , pos(position)
{
}

KeyPressAction::KeyPressAction(UndoProvider* sender, int position, const QVariant& old, const QVariant& now)
    : UndoableAction(sender)
    , oldContents(old)
    , newContents(now)
    , pos(position)
{
}

void KeyPressAction::Changed(const QVariant& old) { oldContents = old; }

void KeyPressAction::Changed(int position, const QVariant& old, const QVariant& now)
{
    pos = position;
    oldContents = old;
    newContents = now;
}

// Null becomes an invalid QVariant, which variantObject turns back into null.
QVariant objectVariant(QObject* object)
{
    if (object == nullptr)
        return {};
    return QVariant::fromValue(QPointer<QObject>(object));
}

// The stored type must match exactly: a variant made from a QWidget* has a different meta type and
// gives null, even though a widget is a QObject.
QObject* variantObject(const QVariant& value)
{
    if (value.metaType() == QMetaType::fromType<QPointer<QObject>>())
        return value.value<QPointer<QObject>>().data();
    // A raw pointer is not tracked, so the object must still be alive when it is read.
    if (value.metaType() == QMetaType::fromType<QObject*>())
        return value.value<QObject*>();
    return nullptr;
}
