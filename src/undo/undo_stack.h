#pragma once

#include "undo/undoable_action.h"

#include <QObject>
#include <QString>

#include <cstdint>
#include <vector>

// The window side of an undo stack: what the stack needs from the window that
// owns it. The undo-aware window implements it; tests use a fake.
class UndoHost {
public:
    virtual ~UndoHost() = default;
    // Shows or clears the window's modified mark.
    virtual void setModifiedMark(bool modified) = 0;
    // Before a replay: bring the page that holds the sender's control to the
    // front, when the control sits directly on a page of a paged container.
    virtual void showPageOf(UndoProvider* sender) { (void)sender; }
};

// One window's history of recorded actions, with a current position (index),
// a save point (saveIndex) and an undo limit. Entries 0..index can be undone,
// the entries after index can be redone.
//
// A replay hands the entry back to its sender (UndoProvider::Undo), which puts
// the old state back as a user change and reports the opposite change; that
// report comes back here through MakeUndo/Record while undoing() or redoing()
// is set, and replaces the entry in place. So one entry alternates between the
// action that undoes a change and the action that redoes it.
//
// The window counts as changed while index differs from the save point, or
// once the saved state can no longer be reached by undo and redo (dirty);
// dirty then stays set until the next save point.
//
// Main thread only. Record is re-entered from inside Undo and Redo; nothing is
// held across the call into the sender.
class UndoStack : public QObject {
    Q_OBJECT

public:
    // File-marking codes of MakeUndo2.
    static constexpr std::uint8_t kSaveMoods = 0;
    static constexpr std::uint8_t kSavePrefs = 1;
    static constexpr std::uint8_t kSaveBoth = 2;
    static constexpr std::uint8_t kSaveNeither = 255;

    // window: whose modified mark the stack sets; a stack made without one
    // uses the main window's host (setMainHost), or marks nothing when none is
    // set. limit: most entries kept, below 1 means no limit.
    explicit UndoStack(UndoHost* window = nullptr, int limit = 0, QObject* parent = nullptr);
    ~UndoStack() override;

    // Every live stack's ResetUndo: nothing done before can be undone (the
    // moods were all replaced, and the files written).
    static void ResetAllUndo();

    // The host taken by stacks made without a window (the main window).
    static void setMainHost(UndoHost* host);

    // Records an action under text (the action's own menuText when text is
    // empty). During a replay it replaces the current entry instead. An empty
    // action, or one whose sender is missing or destroyed, is refused with a
    // warning and changes nothing; the answer is false then.
    bool Record(const UndoableActionPtr& action, const QString& text);
    // Replays the current entry through its sender and steps back. With
    // nothing to undo only the modified mark is refreshed. An entry whose
    // sender has been destroyed replays nothing; the position still steps
    // over it, so older entries stay reachable.
    void Undo();
    // Steps forward and replays that entry through its sender.
    void Redo();

    // index >= 0; refreshes the Undo item's text ("Can't Undo" or "Undo "
    // followed by the current entry's menu text).
    bool HasUndo();
    // An entry after index exists; refreshes the Redo item's text.
    bool HasRedo();

    // Empties the history; the save point goes back to -1. dirty is kept.
    void Reset();
    // Takes effect at the next Record, which then trims in one go.
    void SetUndoLimit(int limit);
    int undoLimit() const { return m_undoLimit; }
    // The current position becomes the save point.
    void SavedChanges();
    bool HasChanged() const { return m_index != m_saveIndex || m_dirty; }
    // Withdraws the newest entry when it is the current one (nothing lies
    // after it to redo); otherwise does nothing.
    void PopUndoStack();
    // SavedChanges, then the modified mark follows.
    void ClearChangeFlags();
    // The window's modified mark = HasChanged().
    void SetAquaChangeFlag();
    // While automatic saving is on, marks the mood file (preferences file)
    // for the deferred save; the modified mark follows HasChanged() in any case.
    void SetSaveMoodsFile();
    void SetSavePrefsFile();
    // Reset, then ClearChangeFlags: empty, unchanged, not dirty.
    void ResetUndo();
    // Nothing recorded so far can be undone or redone any more, for a change
    // that cannot be undone has moved what the entries name (a row, a mood,
    // a theme, a scale by its number) onto something else: the entries go,
    // so none acts on the wrong one. The window stays as changed as it was
    // (dirty when it was changed).
    void DropHistory();

    // Records action with the Edit-menu text built from the instrument
    // (0-based, shown from 1; negative: none), the description and the
    // action's kind word: "Instrument #2 : Volume Knob". Then marks the
    // file(s) chosen by the last MakeUndo2 code (mood file by default), also
    // during a replay, and goes back to the mood file.
    void MakeUndo(int instrument, const UndoableActionPtr& action, const QString& what);
    // MakeUndo without instrument, marking the files of code what2Save
    // (kSaveMoods, kSavePrefs, kSaveBoth, anything else neither).
    void MakeUndo2(const UndoableActionPtr& action, const QString& what, std::uint8_t what2Save);

    // Removes the entries made by controls inside window (not by windows),
    // keeping index and the save point on their entries.
    void removeMyUndos(QObject* window);

    const std::vector<UndoableActionPtr>& actions() const { return m_actions; }
    int index() const { return m_index; }
    int saveIndex() const { return m_saveIndex; }
    bool dirty() const { return m_dirty; }
    // True only while Undo (Redo) is inside the sender's Undo.
    bool undoing() const { return m_undoing; }
    bool redoing() const { return m_redoing; }
    UndoHost* window() const { return m_window; }

    // The Edit menu's item texts for this window, as of the last change.
    QString undoMenuText() const { return m_undoText; }
    QString redoMenuText() const { return m_redoText; }

Q_SIGNALS:
    // The history, its position or its save point changed: the Edit menu's
    // Undo and Redo items are to be refreshed.
    void changed();

private:
    void replay(bool redo);
    void updateMenus();
    void setMark(bool modified);

    std::vector<UndoableActionPtr> m_actions;
    int m_index = -1;
    int m_saveIndex = -1;
    bool m_undoing = false;
    bool m_redoing = false;
    bool m_dirty = false;
    int m_undoLimit = 0;
    std::uint8_t m_what2Save = kSaveMoods;
    UndoHost* m_window = nullptr;
    QString m_undoText;
    QString m_redoText;
};
