#pragma once

#include "platform/menus/menu_commands.h"
#include "undo/widgets/undo_window.h"

#include <vector>

class AddPicWindow;
class AddRemoveButtons;
class QLabel;
class QMenu;
class QPushButton;
class SceneListUndo;
class SceneState;
class UndoableCheckBox;
class UndoableListboxPlus;

// The picture list ("Picture List"): one row per picture in display order,
// with a pointer at the current picture, the picture timer's mark and the
// display time, and the title. The user chooses the picture to show (double-
// click or Return), marks pictures for the timer, edits times and titles in
// place (undoable as "Picture Typing" and "Picture Checkbox"), drags rows to
// reorder the pictures (undoable as "Picture Drag"); choosing a row, a
// double-click and Return are undoable too ("Picture Row Select", "Picture
// Selection", "Picture KeyPress"). The user also clicks a heading to sort
// the pictures, adds and deletes them. Reordering and sorting rename the picture
// files; a rename that fails turns the whole change back and says so.
// It reads the pictures through SceneState and changes them only through its
// commands. Main thread only.
class SceneListWindow : public UndoWindow, public MenuCommandTarget {
    Q_OBJECT
public:
    SceneListWindow(SceneState& scenes, AddPicWindow& importer, QWidget* parent = nullptr);
    ~SceneListWindow() override;

    // Takes the stored size, shows the window and fills the list.
    void StartUp();
    // Fills the list from the pictures and selects row (below 0: the current
    // picture's row, scrolled to the middle; past the end: the last row).
    // keepSortMark false clears the heading's sort mark.
    void SetupScenesListbox(int row, bool keepSortMark);
    // Moves the pointer to picture n (nothing outside the rows).
    void UpdateScenesListbox(int n);
    void SelectAllScenes();
    // Deletes the highlighted pictures, after asking.
    void Clear();
    // Moves the pictures at the rows (a block) so that the first of them gets
    // the 0-based index newPosition; recorded for undo. False when a file
    // could not be moved (the user is told; nothing changed).
    bool moveRows(const std::vector<int>& rows, int newPosition);
    // Sorts the pictures by the column's text (1 "Timer", 2 "Picture Name")
    // in its sort direction, renumbering their files.
    bool sortByColumn(int column);
    // The context menu as it stands (the caller owns it), and its action by
    // the item's text in lower case.
    QMenu* makeContextMenu(QWidget* parent);
    void contextMenuAction(const QString& text);

    // MenuCommandTarget (the undo window's own pass keeps its name). Add
    // Picture File(s) and Picture Timer stay on while another window is in
    // front.
    using UndoWindow::EnableMenuItems;
    bool MenuAction(const QString& name, int index) override;
    void EnableMenuItems(MenuItemStates& items) override;
    bool HasMenuHandler(const QString& name) const override;
    bool AnswersFromBehind(const QString& name) const override;

    UndoableListboxPlus* ScenesListbox = nullptr;
    AddRemoveButtons* AddRemoveScenesButton = nullptr;
    QLabel* PictureCount = nullptr;
    UndoableCheckBox* CloseOptionCheckbox = nullptr;
    QPushButton* CloseSceneListButton = nullptr;

Q_SIGNALS:
    // Tab asks to give the picture window the focus.
    void pictureWindowFocusAsked();
    // The window, at its stored size, is about to show for the first time:
    // a receiver places it (beside the picture window); none: it opens where
    // windows without a place of their own open. The place is not stored:
    // the list opens there again at the next start.
    void firstOpening(QWidget* list);

protected:
    bool CancelClose(bool appQuitting) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    friend class SceneListUndo;
    void buildControls();
    void layoutControls();
    // Tells the pictures the highlighted row (-1 while hidden).
    void reportHighlight();
    void fillContextMenu(QMenu& menu);
    void cellAction(int row, int column);
    bool keyDown(const QString& key);
    void doubleClick();
    std::vector<int> selectedRows() const;
    bool applyOrder(const std::vector<int>& order, int selectRow, bool keepSortMark);

    SceneState& m_scenes;
    AddPicWindow& m_importer;
    SceneListUndo* m_undo = nullptr;
    bool m_ownChange = false; // a change of this window's own, which keeps its history
    bool m_opened = false;
};
