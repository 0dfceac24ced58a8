#pragma once

#include "platform/menus/menu_commands.h"
#include "undo/widgets/undo_window.h"

#include <QPointer>
#include <QString>

#include <array>
#include <map>

class GlimWaverCore;
class InstrumentPage;
class MoodCellUndo;
class MoodEditing;
class QMenuBar;
class QScrollBar;
class QStackedWidget;
class QToolBar;
class SelectableToolbarItem;
class SharedPage;
class SoundfilePage;

// The mood editor (EditMoodsWindow): one window that edits one mood at a time
// on three pages (InstrumentPage, SharedPage, SoundfilePage); the window
// holds the frame, the edited mood and the undo stack the pages record on.
// The edited mood is the main list's highlighted mood when the editor is set
// up (else the playing mood) and follows that highlight while the editor is
// open. Every control writes its change straight into
// the edited mood's row through the core's editing commands, applies it to
// the sound at once while the edited mood plays, and records it for undo;
// loading a mood records nothing. The window is smaller than its pages when
// the user makes it so: two scroll bars move the page panel. Main thread only.
class EditMoodsWindow : public UndoWindow, public MenuCommandTarget {
    Q_OBJECT

public:
    explicit EditMoodsWindow(GlimWaverCore& core, QWidget* parent = nullptr);
    ~EditMoodsWindow() override;

    // ---- Frame.
    // Sets the editor up and shows it, or refreshes an open editor.
    void Startup();
    // The title: "Edit / Play: name" while the edited mood plays, else
    // "Edit: edited / Play: playing".
    void MoodNameDisplay();
    // Makes mood the edited mood and, unless it is loaded already, loads
    // every control from it without an undo entry.
    void InitMoodControls(int mood);
    // Loads every control from the edited mood again without an undo entry
    // (after undo put back cells of it).
    void reloadControls();
    // While the editor is open, makes the mood of the main list's
    // highlighted row (MoodStore::highlightedRow) the edited one; done on
    // every change of that highlight. True when the edited mood is that mood.
    bool FollowHighlight();
    void ResetControls() { currentMood = -1; }
    // Shows page 0..2, remembering the focus of the page left.
    void ChangePanels(int page);

    // The window that answers the mood commands the editor passes on (the
    // main window: "EditClear" outside the editor's lists deletes the
    // highlighted moods, "MoodAddaMood", the two restores); none: not
    // handled. "Create Custom Mood..." the editor answers itself, so the
    // sheet opens over it. The target must outlive the editor.
    void passCommandsTo(MenuCommandTarget* target) { m_passOnTarget = target; }

    // MenuCommandTarget.
    bool MenuAction(const QString& name, int index) override;
    using UndoWindow::EnableMenuItems;
    void EnableMenuItems(MenuItemStates& items) override;
    bool HasMenuHandler(const QString& name) const override;

    int EditMoodNum = 0;
    int lastPanel = -1;
    int currentMood = -1;

    // The window's menu bar (the program fills it with the shared menus).
    QMenuBar* menuBar() const { return m_menuBar; }
    // The area the pages are shown in (the window less its bars).
    QWidget* contentArea() const { return m_content; }
    int barsHeight() const;
    // A control of the pages by family name and element (-1 for a single
    // control); nullptr when there is none.
    QWidget* control(const QString& family, int index = -1) const;

    // ---- Controls.
    QToolBar* toolbar = nullptr;
    std::array<SelectableToolbarItem*, 3> EditToolbarItem {};
    QStackedWidget* PagePanel1 = nullptr;
    QScrollBar* ScrollBarVert = nullptr;
    QScrollBar* ScrollBarHoriz = nullptr;

    // Makes and replays the undo entries of the cells the pages' knobs and
    // sliders change.
    MoodCellUndo* cellUndo() const { return m_cellUndo; }

    // The pages, made with the window.
    InstrumentPage* instrumentPage = nullptr;
    SharedPage* sharedPage = nullptr;
    SoundfilePage* soundfilePage = nullptr;

protected:
    void onClose() override;
    bool CancelClose(bool appQuitting) override;
    void resizeEvent(QResizeEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    // Tab goes on in reading order (WindowKeyboard::setUp), and the page
    // scrolls the control it comes to into view, as a scroll area does.
    bool focusNextPrevChild(bool next) override;
    void mousePressEvent(QMouseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    // The mood of the main list's highlighted row, -1 when none (the
    // playing mood is edited then).
    int highlightedMood() const;
    // Tells the core the scales list's highlighted row.
    void reportScale();
    // The window's place, its frame's, kept for its next opening.
    void storePlace();
    void buildFrame();
    void buildForm();
    void applySizeLimits();
    void layoutBars();
    void setScrollRanges();
    void pageContextMenu(const QPoint& globalPos);
    // The control that takes the focus when page shows: the one that had it
    // when the page was left, else the page's first: the first instrument's
    // volume knob, the scales list, the soundfile list.
    QWidget* pageFocus(int page) const;

    GlimWaverCore& m_core;
    MoodEditing& m_edit;
    MenuCommandTarget* m_passOnTarget = nullptr;
    MoodCellUndo* m_cellUndo = nullptr;
    QMenuBar* m_menuBar = nullptr;
    QWidget* m_content = nullptr;
    QWidget* m_scrollCorner = nullptr;
    std::map<std::pair<QString, int>, QWidget*> m_controls;
    std::array<QPointer<QWidget>, 3> m_pageFocus {};
};
