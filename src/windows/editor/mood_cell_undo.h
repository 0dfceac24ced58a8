#pragma once

#include "core/mood_editing.h"
#include "core/soundfile_editing.h"
#include "undo/undoable_action.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>
#include <utility>
#include <vector>

// An undo entry for a change of cells of moods' rows made by an editor
// control: it keeps the core's records of the change (which moods, which
// columns, the values before, the soundfile lists before and after), so its
// undo reaches those moods even when the editor shows another one since.
class MoodCellAction final : public UndoableAction {
public:
    MoodCellAction(UndoProvider* sender, std::vector<MoodCellChange> cellChanges, int instrumentNumber,
        QString entryName, QString kindWord)
        : UndoableAction(sender)
        , changes(std::move(cellChanges))
        , instrument(instrumentNumber)
        , what(std::move(entryName))
        , kind(std::move(kindWord))
    {
    }
    QString ClassName() const override { return QStringLiteral("MoodCellAction"); }

    // The edited mood's first; then the other moods a change for every mood
    // wrote. The soundfile lists before are the first record's.
    std::vector<MoodCellChange> changes;
    // The soundfile lists as the change left them (by mood).
    std::vector<std::pair<int, QString>> listsAfter;
    int instrument; // 0..2, -1 for the mood's own settings
    QString what; // the entry's name in the Edit menu ("Rel Vol")
    QString kind; // the control's kind word ("Knob")
    // The control that made the change, while it lives.
    UndoProvider* control = nullptr;
    QPointer<QObject> controlObject;
};

// An undo entry for a change of the scales or note patterns every mood
// shares, holding the core's record of it.
class SharedTableAction final : public UndoableAction {
public:
    SharedTableAction(
        UndoProvider* sender, SharedTableChange tableChange, QString entryName, QString kindWord)
        : UndoableAction(sender)
        , change(std::move(tableChange))
        , what(std::move(entryName))
        , kind(std::move(kindWord))
    {
    }
    QString ClassName() const override { return QStringLiteral("SharedTableAction"); }

    SharedTableChange change;
    QString what;
    QString kind;
};

// Makes the entries for the cells, soundfile lists and shared tables the
// editor's controls change and replays them through the core: undo puts the
// values before back with MoodEditing::undo and SoundfileEditing::undoLists;
// the controls showing a cell follow its cellChanged, reloadMood(mood) runs
// for each mood whose soundfile list was put back, reloadMood(-1) after a
// shared table's change. Each new entry (a change, or the way back from a
// replay) goes to record, which puts it on the window's undo stack, history.
// Main thread only.
class MoodCellUndo final : public QObject, public UndoProvider {
public:
    using Record = std::function<void(int instrument, const UndoableActionPtr& action, const QString& what)>;

    // showPage brings the page of a change's control forward before its undo.
    MoodCellUndo(MoodEditing& edit, SoundfileEditing& soundfiles, const QObject* history, Record record,
        std::function<void(UndoProvider* control)> showPage, std::function<void(int mood)> reloadMood,
        QObject* parent)
        : QObject(parent)
        , m_edit(edit)
        , m_soundfiles(soundfiles)
        , m_history(history)
        , m_record(std::move(record))
        , m_showPage(std::move(showPage))
        , m_reloadMood(std::move(reloadMood))
    {
    }

    // Records the change a control reported (its action, whose old value is
    // the cell's value before) as an entry of the control's kind word, and
    // lets the control's gesture end as its own entries' would.
    void report(const UndoableActionPtr& controlAction, UndoProvider* control,
        const std::vector<MoodCellChange>& changes, int instrument, const QString& what);
    // The soundfile lists as the last change reported has left them so far
    // (a gesture writes them many times); kept as that entry's lists after.
    void listsWritten(const std::vector<std::pair<int, QString>>& lists);
    // Records a change of the shared tables as an entry named what, of the
    // kind word kind.
    void reportTable(const SharedTableChange& change, const QString& what, const QString& kind);

    void Undo(const UndoableActionPtr& action) override;
    void FireModifiedEvent(const UndoableActionPtr& action, const QString& menuText) override;
    // Ends the gesture of the control that made the last entry, so its next
    // change makes a new entry.
    void EndCurrentAction() override;
    QString ClassName() const override { return QStringLiteral("MoodCellUndo"); }

private:
    MoodEditing& m_edit;
    SoundfileEditing& m_soundfiles;
    const QObject* m_history;
    Record m_record;
    std::function<void(UndoProvider* control)> m_showPage;
    std::function<void(int mood)> m_reloadMood;
    UndoProvider* m_control = nullptr;
    QPointer<QObject> m_controlObject;
    // The entry of the last change reported, while its lists may still be written.
    std::weak_ptr<MoodCellAction> m_open;
};
