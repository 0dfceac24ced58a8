#pragma once

#include "undo/undoable_action.h"
#include "windows/main/list_sorting.h"

#include <QList>
#include <QObject>
#include <QString>

#include <functional>
#include <utility>

// An undo entry for a sort of one of the main window's lists. For the moods
// list: the shown theme's moods and the sort (column, direction) before and
// after. For the themes list: the reordering made (order[k] is the theme
// that became theme k); undoing it applies the inverse.
class ListOrderAction final : public UndoableAction {
public:
    explicit ListOrderAction(UndoProvider* sender)
        : UndoableAction(sender)
    {
    }
    QString ClassName() const override { return QStringLiteral("ListOrderAction"); }

    bool themes = false;
    int theme = -1;
    QList<int> before;
    QList<int> after;
    ListSorting::MoodsSort sortBefore;
    ListSorting::MoodsSort sortAfter;
    QList<int> order;

    // The entry that takes this one back.
    std::shared_ptr<ListOrderAction> reversed(UndoProvider* sender) const;
};

// Reports the sort entries and replays them: apply puts the state an entry
// holds as "before" back (the moods' order and sort, or the themes' inverse
// order); each new entry (a sort, or the way back from a replay) goes to
// record, which puts it on the window's undo stack. Main thread only.
class ListOrderUndo final : public QObject, public UndoProvider {
public:
    ListOrderUndo(std::function<bool(const ListOrderAction&)> apply,
        std::function<void(const UndoableActionPtr&)> record, QObject* parent)
        : QObject(parent)
        , m_apply(std::move(apply))
        , m_record(std::move(record))
    {
    }

    // Records the entry (kind word "Sort").
    void report(const std::shared_ptr<ListOrderAction>& action);

    void Undo(const UndoableActionPtr& action) override;
    void FireModifiedEvent(const UndoableActionPtr& action, const QString& menuText) override;
    void EndCurrentAction() override { }
    QString ClassName() const override { return QStringLiteral("ListOrderUndo"); }

private:
    std::function<bool(const ListOrderAction&)> m_apply;
    std::function<void(const UndoableActionPtr&)> m_record;
};
