#pragma once

#include "state/kept_settings.h"
#include "undo/undo_stack.h"

#include <QPointer>
#include <QWidget>

#include <functional>

class EditMenuItems;
class QAction;
class QKeyEvent;

// What an undo-aware window needs of an undoable radio button placed directly
// on it: the button's user-change flag and its selection. The undoable radio
// button implements it.
class WindowRadioButton {
public:
    virtual ~WindowRadioButton() = default;
    virtual void setUserChecked(bool on) = 0;
    virtual void setSelected(bool on) = 0;
};

// The base of every window whose controls' changes can be undone. It owns the
// window's undo stack (uMgr), answers Edit > Undo and Edit > Redo for it,
// keeps the shared Edit items titled and enabled while it is the front undo
// window, offers to save its changes when it closes, and reports the radio
// buttons placed directly on it.
//
// The derived window records its controls' changes from their Modified
// notifications with uMgr()->MakeUndo or MakeUndo2, and may override the
// protected hooks onOpen, onClose, onEnableMenuItems and CancelClose; each
// runs after (CancelClose: before) the base's own work. Main thread only.
class UndoWindow : public QWidget, public UndoProvider, public UndoHost {
    Q_OBJECT

public:
    explicit UndoWindow(int limit = 0, QWidget* parent = nullptr);
    ~UndoWindow() override;

    UndoStack* uMgr() const { return m_uMgr; }

    // True: this window never shows the save prompt.
    bool skipPrompt = false;

    // Open: shown and not closed since. The history is emptied whenever the
    // window opens, so no history outlives a close.
    bool isOpen() const { return m_open; }

    // Edit > Undo and Edit > Redo for this window; true (handled).
    bool EditUndoAction();
    bool EditRedoAction();
    // Writes this window's Undo and Redo texts and enabled states into the
    // shared Edit items while it is the front undo window; does nothing
    // while another is.
    void EnableMenuItems();

    // The close question: true cancels the close. After a stop request
    // (Quitting::StopRequested) nothing is asked and nothing cancelled.
    bool PromptToSaveChanges();
    // Applies the program's undo limit (UndoTools::theUndoLimit).
    void SetUndoLimit();
    // Reverts the window's changes back to its save point, writes both files
    // and sets the save point. The window is hidden first. When the saved
    // state can no longer be reached the user is told so.
    void UnwindChanges();

    // UndoProvider: the radio buttons placed directly on the window.
    QString ClassName() const override { return QStringLiteral("UndoWindow"); }
    void FireModifiedEvent(const UndoableActionPtr& action, const QString& menuText) override;
    void Undo(const UndoableActionPtr& action) override;
    void EndCurrentAction() override { }

    // UndoHost. The title's mark shows unsaved changes, on a window that
    // asks about them when it closes (never with skipPrompt).
    void setModifiedMark(bool modified) override;
    void showPageOf(UndoProvider* sender) override;

Q_SIGNALS:
    // A radio button placed directly on the window was chosen by the user.
    void Modified(const UndoableActionPtr& action);

protected:
    virtual void onOpen() { }
    virtual void onClose() { }
    virtual void onEnableMenuItems() { }
    // The derived window's answer first: true cancels the close, and no save
    // prompt is shown then.
    virtual bool CancelClose(bool appQuitting)
    {
        (void)appQuitting;
        return false;
    }
    // Asks the save question: SavePrompt's answer (1 Save, -1 Don't Save,
    // 0 Cancel). Tests answer without a dialog.
    virtual int askToSave();
    // Tells the user that Save could not write a file.
    virtual void reportSaveFailure();
    // Tells the user that Don't Save could not take every change back (the
    // saved state had dropped out of the history).
    virtual void reportUnwindIncomplete();

    // The keys of a window with a default and a cancel button, for its
    // keyPressEvent: Return and Enter choose the default, Escape cancels, any
    // other key goes on as in any window.
    void answerDialogKeys(
        QKeyEvent* event, const std::function<void()>& chooseDefault, const std::function<void()>& cancel);

    // Keeps the window's changes: writes the files that are marked for saving
    // and sets the save point. A file that cannot be written keeps its flag
    // and the window stays changed; the answer is false then.
    bool SaveChanges();

    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;

    QPointer<QObject> oldButton;

private:
    void open();

    UndoStack* m_uMgr = nullptr;
    bool m_open = false;
};

// The program's undo limit and the operations on every open undo window.
namespace UndoTools {

// Most entries each window's stack keeps; 0 = no limit. The value the
// preferences file reads and writes, so a stored limit reaches every window.
inline int& theUndoLimit = UndoSettings::theUndoLimit;

// What the undo windows need of the program around them. The file writers
// answer true when the file was written; by default they are the program's
// preferences and mood-file writers. quitting/cancelQuit read and call off a
// quit under way; left empty, the program's quit flag (Quitting::ShutDown)
// is read and cleared.
struct ProgramHooks {
    std::function<bool()> savePrefsFile;
    std::function<bool()> saveMoodsFile;
    std::function<bool()> quitting;
    std::function<void()> cancelQuit;
};
ProgramHooks& hooks();

// The Edit menu's Undo and Redo items, shared by all windows.
EditMenuItems& editItems();
// Makes two menu actions show the shared Edit items' texts and enabled
// states. What choosing them does is up to their owner: the program's menus
// send them, like every command, through their one route to EditUndo and
// EditRedo below. A second route (a handler of the actions' own) would undo
// twice per choice.
void followEditItems(QAction* undo, QAction* redo);
// Edit > Undo and Edit > Redo: the front undo window's; false when no undo
// window is open.
bool EditUndo();
bool EditRedo();
// The undo window that was active last and is still open, or nullptr.
UndoWindow* frontWindow();

// Every open undo window, in the application's window order.
void ResetUndoWindows();
void ResetDirtyWindows();
// Applies theUndoLimit to every open undo window (from the last to the first).
void SetLimit();
// Withdraws the newest entry of window's stack when window is an undo window.
void PopUndo(QWidget* window);

} // namespace UndoTools
