#pragma once

#include "undo/undo_stack.h"

#include <QObject>

#include <functional>
#include <vector>

// A value control that records like the program's value controls: every
// change is reported with a ChangeAction holding the value before it, and the
// "window" records it with MakeUndo. Undo puts the old value back as a user
// change, so the opposite change is reported again.
class FakeValueControl : public QObject, public UndoProvider {
public:
    FakeValueControl(UndoStack& stack, QString kind, QObject* parent = nullptr)
        : QObject(parent)
        , m_stack(stack)
        , m_kind(std::move(kind))
    {
    }

    void userSets(int v, int instrument = -1, const QString& what = QStringLiteral("Volume"))
    {
        auto action = std::make_shared<ChangeAction>(this, value);
        value = v;
        m_instrument = instrument;
        m_what = what;
        FireModifiedEvent(action, m_kind);
    }

    void Undo(const UndoableActionPtr& action) override
    {
        seenUndoing.push_back(m_stack.undoing());
        seenRedoing.push_back(m_stack.redoing());
        seenIndex.push_back(m_stack.index());
        if (recordNothing)
            return;
        auto* change = dynamic_cast<ChangeAction*>(action.get());
        if (change == nullptr)
            return;
        userSets(change->oldContents.toInt(), m_instrument, m_what);
    }
    void FireModifiedEvent(const UndoableActionPtr& action, const QString& menuText) override
    {
        action->menuText = menuText;
        if (onModified)
            onModified(action);
        else
            m_stack.MakeUndo(m_instrument, action, m_what);
    }
    void EndCurrentAction() override { ++endCalls; }
    QString ClassName() const override { return QStringLiteral("FakeValueControl"); }

    int value = 0;
    int endCalls = 0;
    bool recordNothing = false;
    std::vector<bool> seenUndoing;
    std::vector<bool> seenRedoing;
    std::vector<int> seenIndex;
    std::function<void(const UndoableActionPtr&)> onModified;

private:
    UndoStack& m_stack;
    QString m_kind;
    int m_instrument = -1;
    QString m_what;
};

class FakeHost : public UndoHost {
public:
    void setModifiedMark(bool modified) override
    {
        mark = modified;
        ++markCalls;
    }
    void showPageOf(UndoProvider* sender) override { pagesShown.push_back(sender); }

    bool mark = false;
    int markCalls = 0;
    std::vector<UndoProvider*> pagesShown;
};
