#pragma once

#include "core/mood_store.h"
#include "undo/undoable_action.h"

#include <QObject>
#include <QString>

#include <functional>
#include <utility>

// An undo entry for a change of the playing mood: it keeps the core's record
// of the change, and its undo is the core's command taking that record back.
class MoodChoiceAction final : public UndoableAction {
public:
    MoodChoiceAction(UndoProvider* sender, MoodChange moodChange, QString entryName)
        : UndoableAction(sender)
        , change(moodChange)
        , what(std::move(entryName))
    {
    }
    QString ClassName() const override { return QStringLiteral("MoodChoiceAction"); }

    MoodChange change;
    QString what; // the entry's name in the Edit menu ("Next Mood")
};

// Makes the entries for the mood changes a window asks the core for and
// replays them: undo chooses the mood current before, redo the one after.
// Each new entry (a change, or the way back from a replay) goes to record,
// which puts it on the window's undo stack. Main thread only.
class MoodChoiceUndo final : public QObject, public UndoProvider {
public:
    MoodChoiceUndo(MoodStore& moods, std::function<void(const UndoableActionPtr&)> record, QObject* parent)
        : QObject(parent)
        , m_moods(moods)
        , m_record(std::move(record))
    {
    }

    // Records change under what; a change that changed nothing leaves no entry.
    void report(const MoodChange& change, const QString& what);

    void Undo(const UndoableActionPtr& action) override;
    void FireModifiedEvent(const UndoableActionPtr& action, const QString& menuText) override;
    void EndCurrentAction() override { }
    QString ClassName() const override { return QStringLiteral("MoodChoiceUndo"); }

private:
    MoodStore& m_moods;
    std::function<void(const UndoableActionPtr&)> m_record;
};
