#pragma once

#include "core/mood_editing.h"
#include "core/soundfile_editing.h"
#include "undo/undoable_action.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <utility>

// An undo entry for a change of one cell of a mood's row made by an editor
// control: it keeps the core's record of the change (which mood, which
// column, the value before), so its undo reaches that mood even when the
// editor shows another one since.
class MoodCellAction final : public UndoableAction {
public:
    MoodCellAction(UndoProvider* sender, MoodCellChange cellChange, int instrumentNumber, QString entryName,
        QString kindWord)
        : UndoableAction(sender)
        , change(cellChange)
        , instrument(instrumentNumber)
        , what(std::move(entryName))
        , kind(std::move(kindWord))
    {
    }
    QString ClassName() const override { return QStringLiteral("MoodCellAction"); }

    MoodCellChange change;
    int instrument; // 0..2, -1 for the mood's own settings
    QString what; // the entry's name in the Edit menu ("Rel Vol")
    QString kind; // the control's kind word ("Knob")
    // The control that made the change, while it lives.
    UndoProvider* control = nullptr;
    QPointer<QObject> controlObject;
};

// Makes the entries for the cells and soundfile lists the editor's controls
// change and replays them through the core: undo puts the values before back
// with MoodEditing::undo and SoundfileEditing::restoreLists; the controls
// showing a cell follow its cellChanged, and reloadMood(mood) runs for each
// mood whose soundfile list was put back. Each new entry (a change, or the way back from a replay) goes
// to record, which puts it on the window's undo stack. Main thread only.
class MoodCellUndo final : public QObject, public UndoProvider {
public:
    using Record = std::function<void(int instrument, const UndoableActionPtr& action, const QString& what)>;

    // showPage brings the page of a change's control forward before its undo.
    MoodCellUndo(MoodEditing& edit, SoundfileEditing& soundfiles, Record record,
        std::function<void(UndoProvider* control)> showPage, std::function<void(int mood)> reloadMood,
        QObject* parent)
        : QObject(parent)
        , m_edit(edit)
        , m_soundfiles(soundfiles)
        , m_record(std::move(record))
        , m_showPage(std::move(showPage))
        , m_reloadMood(std::move(reloadMood))
    {
    }

    // Records the change a control reported (its action, whose old value is
    // the cell's value before) as an entry of the control's kind word, and
    // lets the control's gesture end as its own entries' would.
    void report(const UndoableActionPtr& controlAction, UndoProvider* control, const MoodCellChange& change,
        int instrument, const QString& what);

    void Undo(const UndoableActionPtr& action) override;
    void FireModifiedEvent(const UndoableActionPtr& action, const QString& menuText) override;
    // Ends the gesture of the control that made the last entry, so its next
    // change makes a new entry.
    void EndCurrentAction() override;
    QString ClassName() const override { return QStringLiteral("MoodCellUndo"); }

private:
    MoodEditing& m_edit;
    SoundfileEditing& m_soundfiles;
    Record m_record;
    std::function<void(UndoProvider* control)> m_showPage;
    std::function<void(int mood)> m_reloadMood;
    UndoProvider* m_control = nullptr;
    QPointer<QObject> m_controlObject;
};
