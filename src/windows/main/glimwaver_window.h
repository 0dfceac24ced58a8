#pragma once

#include "platform/menus/menu_commands.h"
#include "state/window_settings.h"
#include "undo/controls/undoable_listbox.h"
#include "undo/undoable_action.h"
#include "undo/widgets/undo_window.h"

#include <QList>
#include <QStringList>
#include <QPointer>
#include <QTime>

#include <functional>
#include <memory>
#include <vector>

#include <cstdint>

class ButtonCanvas;
class DragItem;
class CopyMoodsWindow;
class DividerCanvas;
class GlimWaverCore;
class LabelPlus;
class ListOrderUndo;
class MainWindowCommands;
class MarqueeCanvas;
class MoodChoiceUndo;
class MoodEditField;
class NotifyingEditField;
class PlayerUndo;
class ProgressbarCanvas;
class QAction;
class QMainWindow;
class QMenu;
class QMenuBar;
class QMimeData;
class QAbstractAnimation;
class QPropertyAnimation;
class ScrollingTextCanvas;
class TextCanvas;
class UndoableButtonCanvas;
class UndoableSuperSlider;
class WindowTimers;
class backgroundcanvas;

// The program's main window (GlimWaver): the themes and moods lists, the
// now-playing panel with its ticker, transport buttons and overall volume,
// the status buttons and the bottom bar. It lives for the whole run: it is
// built hidden, SetUp shows it, the close box hides it, and only quitting
// closes it. It observes the core (the moods, the player) and acts through
// the core's commands; every click on the panel is an undo entry.
//
// Its controls are children of a content area whose coordinates are the
// form's (0, 0 at the top left of the content, below the menu bar and the
// toolbar), laid out absolutely; AdjWinContents follows the width.
// Main thread only.
class GlimWaver : public UndoWindow, public MenuCommandTarget {
    Q_OBJECT

public:
    explicit GlimWaver(GlimWaverCore& core, QWidget* parent = nullptr);
    ~GlimWaver() override;

    // The frame inside the window: it holds the menu bar, the toolbar and
    // the content area.
    QMainWindow* frame() const { return m_frame; }
    QMenuBar* menuBar() const;
    QWidget* content() const { return m_content; }

    // The ticker's timer: the information lines scroll on its ticks while
    // the window is shown. None: they stand still.
    void setWindowTimers(WindowTimers* timers);

    // ---- Lifecycle.
    // Shows the window in its current state (mode, position, divider) and
    // clears the hidden flag.
    void SetUp();
    // The lower part of the window (lists, bottom bar, search field, window buttons).
    void ShowHideControls(bool visible);

    // ---- Layout.
    void AdjWinContents();
    // Applies the mode in MainWindowSettings::WindowSmall: the window slides to the
    // mode's size and place (animateModeSwitch), or goes there at once.
    void UpdateWindowSmall();
    bool animateModeSwitch = true;
    static constexpr int kModeSwitchMs = 250;
    bool modeSwitching() const { return m_switching; }
    void MoodThemeDivider_Open();
    void MoodThemeDivider_Change();

    // ---- The now-playing panel.
    // Makes mood current in this window and plays it; select: the moods
    // list selects its row and scrolls it to the middle.
    void ChangeMood(int mood, bool select);
    // Refills the two information lines and the status label from the state.
    void SetupGWmarqueeText();

    // ---- Status buttons.
    void UpdateTimeOfDayTime();
    void updateSleepWakeTime();

    // ---- The lists.
    // Refills the themes list and makes theme selectRow current.
    void SetupThemesList(int selectRow);
    // The same, keeping the current theme.
    void SetupThemesList();
    // Refills the moods list from the shown theme with moodNum's row as the
    // playing row; selects selectRow (at most the last row) or, when it is
    // negative, the playing row (the first row when the theme lacks it)
    // scrolled to the middle.
    void SetupMoodsList(int moodNum, int selectRow);
    // The same for the playing mood, selecting its row.
    void SetupMoodsList();
    // The Schedule column of the shown theme's rows anew.
    void refreshScheduleColumn();
    // Shows theme: refills the moods list, sorts it again while a sort is
    // on (storing that order in the theme) and puts the theme's marked
    // moods first in the mood timer's list.
    void ChangeTheme(int theme);
    // Every user theme holding the playing mood is bold.
    void hiliteSelectedMoodThemes();
    // A press on a heading of the moods list (from the program: the same
    // press without an undo entry). Answers true: the list sorts no other way.
    bool MoodsListbox_HeaderPressed(int column);
    bool ThemesListbox_HeaderPressed(int column);
    // Sorts the moods list again by column in the current direction (a
    // column outside 1..5 does nothing), or drops the sort keeping the order.
    void sortMoodsList(int column);
    void unsortMoodsList(int column);
    // The rows selected in the moods list, in list order (what "Save
    // Selected Moods..." saves).
    std::vector<int> selectedMoodRows() const;
    // Keeps the moods list's column widths and sort state for the next run.
    void SaveColumnInfo();
    // The moods list's widths now; what SaveColumnInfo stores.
    std::vector<int> moodsColumnWidths() const;

    // ---- Commands on the lists.
    // Asks, then adds an empty theme after the current one.
    void AddTheme();
    // Asks, then deletes the highlighted themes ("All Moods" never).
    void DeleteThemes();
    // The lists' Delete and Cut: 1 deletes the highlighted moods, 2 the
    // highlighted themes (not while "All Moods" is current), 3 cuts the
    // highlighted moods from the current theme; any other kind beeps.
    void Clear(int kind);
    // The Delete command: the moods or the themes, whichever list has the
    // keyboard focus; false (nothing done) when neither has it.
    bool Clear();
    // Ask about the highlighted moods, then cut them from the current user
    // theme into the clipboard, or delete them from the mood file.
    void CutMoodsSetup();
    void DeleteMoodsSetup();
    // Takes moods out of theme (shown now) and shows the lists again: the
    // row where the first of them stood is chosen, or fallbackTheme is shown
    // when theme is left empty. Writes nothing.
    void RemoveMoods(const QList<int>& moods, int firstRow, int theme, int fallbackTheme);
    // Asks, then restores the highlighted moods to their built-in (original)
    // or session-start values.
    void RestoreMoodsCheck(bool original);
    // The window's mood clipboard: the highlighted moods, in row order.
    void GetMoodsToCopy();
    // Adds the clipboard's moods to the current user theme (a list must
    // have the keyboard focus) and chooses the last row.
    void PasteMoodsToTheme();
    void SelectAllMoods();
    // Adds the moods of the moods list's MarkRows to a user theme (those it
    // holds already leave MarkRows), shows its count and writes the mood
    // file; theme 0 only beeps.
    void AddMoodsToTheme(int theme);
    // Opens the "Copy Moods to Theme" sheet for the moods highlighted now;
    // the sheet while it is open (none otherwise).
    void showCopyMoodsSheet();
    CopyMoodsWindow* copyMoodsSheet() const;
    // The search field: the next mood of the shown theme with a word that
    // begins with text, from the last find (after it when again); its row,
    // or -1. On a find text becomes the mood's whole name.
    int Search4Mood(QString& text, bool again);
    void MoodSearchField_TextChanged();
    void MoodSearchField_MenuItemSelected();
    void MoodSearchField_TextAccepted();

    // ---- Dragging on the lists.
    // A row drag of the moods list also carries the moods for the themes list.
    bool MoodsListbox_DragRow(DragItem& drag);
    // The marked rows as one block at newPosition among the rows that stay:
    // the shown theme's order, or the themes' (never before "All Moods").
    bool MoodsListbox_DragReorderRows(int newPosition);
    bool ThemesListbox_DragReorderRows(int newPosition);
    // Moods dropped on a theme: added to it, and moved out of the theme they
    // came from unless that is "All Moods" or the drop copies.
    void ThemesListbox_DropObject(DragItem& drag, Qt::DropAction action);
    // Files dropped on the moods list.
    void MoodsListbox_DropObject(DragItem& drag);
    // entries with those at the positions moving taken out and put back as
    // one block at position among the others.
    static QList<int> reorderedRows(const QList<int>& entries, const QList<int>& moving, int position);

    // The items of the lists' menus for their state now ("-": separator).
    QStringList moodsMenuItems() const;
    QStringList themesMenuItems() const;

    // MenuCommandTarget: the window's commands come with its menu handlers.
    bool MenuAction(const QString& name, int index) override;
    void EnableMenuItems(MenuItemStates& items) override;
    bool HasMenuHandler(const QString& name) const override;
    // The commands on the library, the timers and the toolbar
    // (MainWindowCommands::applicationWideItems), not the Edit menu's.
    bool AnswersFromBehind(const QString& name) const override;
    // The toolbar, the window's menu commands and its background menu.
    MainWindowCommands& commands() const { return *m_commands; }

    // Instance properties.
    QList<int> CopyMoodNum;
    bool Mood2ThemeDragAbort = false;

    // ---- Controls, named as the form names them.
    backgroundcanvas* GWtopCanvas = nullptr;
    MarqueeCanvas* Marquee = nullptr;
    ScrollingTextCanvas* MoodInfoCanvasLine1 = nullptr;
    ScrollingTextCanvas* MoodInfoCanvasLine2 = nullptr;
    ProgressbarCanvas* MoodProgressbarCanvas = nullptr;
    UndoableButtonCanvas* MoodTimerOnButtonCanvas = nullptr;
    ButtonCanvas* MoodTimerSetButtonCanvas = nullptr;
    UndoableButtonCanvas* PausedMoodButtonCanvas = nullptr;
    ButtonCanvas* BackMoodButtonCanvas = nullptr;
    ButtonCanvas* ForwardMoodButtonCanvas = nullptr;
    QWidget* Speaker = nullptr;
    UndoableButtonCanvas* VolumeMuteButton = nullptr;
    UndoableSuperSlider* VolumeSuperSlider = nullptr;
    UndoableListboxPlus* MoodsListbox = nullptr;
    UndoableListboxPlus* ThemesListbox = nullptr;
    DividerCanvas* MoodThemeDivider = nullptr;
    backgroundcanvas* GWbottomCanvas = nullptr;
    ButtonCanvas* AddThemeButtonCanvas = nullptr;
    ButtonCanvas* RemoveThemeButtonCanvas = nullptr;
    ButtonCanvas* AddMoodButtonCanvas = nullptr;
    ButtonCanvas* DeleteMoodButtonCanvas = nullptr;
    ButtonCanvas* EditButtonCanvas = nullptr;
    ButtonCanvas* SleepWakeTimeButton = nullptr;
    ButtonCanvas* MoodPlayTimeButton = nullptr;
    LabelPlus* GlimWaverInfoLabel = nullptr;
    MoodEditField* MoodSearchField = nullptr;
    NotifyingEditField* MoodNotifyingEditField = nullptr;
    ButtonCanvas* VolsButton = nullptr;
    ButtonCanvas* RecordButton = nullptr;
    ButtonCanvas* PictureButton = nullptr;
    TextCanvas* MoodListLabel = nullptr;
    TextCanvas* ThemeListLabel = nullptr;

    // The minimum content width of the current mode (610, or 445 small).
    int minContentWidth() const { return m_minContentWidth; }

Q_SIGNALS:
    // The window was hidden by its close box (not by quitting).
    void hiddenByUser();

protected:
    bool CancelClose(bool appQuitting) override;
    void resizeEvent(QResizeEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void CreateControls();
    void installMenuCommands();
    void followMenuItems();
    void updateListButtons();
    void connectCore();
    void record(const UndoableActionPtr& action, const QString& what, std::uint8_t what2Save);

    // Handlers of the panel's controls.
    void MoodTimerOnButtonCanvas_Action();
    void PausedMoodButtonCanvas_Action();
    void stepMood(int step);
    void VolumeMuteButton_Action();
    void VolumeSuperSlider_ValueChanged();
    void Speaker_Paint(QPainter& g);
    void MoodProgressbarCanvas_Paint(QPainter& g);
    void MoodsListbox_DoubleClick();
    bool MoodsListbox_KeyDown(const QString& key);
    void MoodsListbox_CellAction(int row, int column);
    void MoodsListbox_Change();
    void MoodInfoCanvas_DoubleClick(bool secondLine);
    void ThemesListbox_Change();
    void ThemesListbox_DoubleClick();
    void ThemesListbox_CellAction(int row, int column);
    void openLists();
    void connectLists();
    void installListCommands();
    void beep();
    void installSearchField();
    void installListDrags();
    bool isOwnMoodDrag(const DragItem& drag) const;
    void showFoundMood(int row, const QString& name);
    QWidget* questionWindow() const;
    // The moods of the highlighted rows of the moods list, in row order, as
    // they are now (MarkRows is filled with the rows).
    QList<int> markedMoods();
    // The moods list's selection after a change to the shown theme's moods.
    void chooseMoodRow(int row);
    void fillListMenu(QMenu& menu, const QStringList& items);
    void runListMenuItem(const QString& item, bool themes);
    // The mood of a row of the moods list, -1 for none.
    int moodOfRow(int row) const;
    void sortShownMoods(int selectedMood, const std::function<void(int selectRow)>& refill);
    void showSortIndicator();
    void applyColumnWidths();

    // The panel following the player.
    void showPlayState();
    void showTimerState();
    void showTimerProgress();
    void showOverallVolume();
    void markPlayingRow(int oldRow);

    // The window's frame around the content area: the height of the menu
    // bar and the toolbar.
    int frameExtraHeight() const;
    void setContentSize(int width, int height);
    void placeWindow(int left, int top);
    void storePosition();
    void updateTickerTimer();
    void limitPosition();
    void finishModeSwitch(const QPoint& place, const QSize& size);
    void updateMinimumSize();
    QTime nextScheduleTime() const;
    QString moodTimerText(int mood) const;
    QString moodSoundfilesText(int mood) const;

    GlimWaverCore& m_core;
    // The undo entries of the panel's player commands (level, mute, pause).
    PlayerUndo* m_playerUndo = nullptr;
    // The volume slider's user change has begun: its first move's command
    // makes the entry, which the rest of the drag keeps.
    bool m_levelEntryDue = false;
    QMainWindow* m_frame = nullptr;
    QWidget* m_content = nullptr;
    QPointer<WindowTimers> m_timers;
    int m_minContentWidth = 610;
    bool m_fillingLists = false;
    // The undo entries of the mood buttons' changes.
    MoodChoiceUndo* m_moodUndo = nullptr;
    bool m_settingUp = false;
    bool m_closedForQuit = false;
    bool m_limiting = false;
    bool m_switching = false;
    bool m_followingMenus = false;
    QPointer<QAbstractAnimation> m_modeAnimation;
    std::unique_ptr<MainWindowCommands> m_commands;
    // The undo entries of sorting the lists.
    ListOrderUndo* m_orderUndo = nullptr;
    // The moods list's widths as the preferences and the user left them
    // (0: the designed width).
    std::vector<int> m_columnWidths;
    bool m_applyingWidths = false;
    // Where the search field found its last mood (1-based in the shown
    // theme); kept for the whole run, whatever theme is shown.
    int m_searchPosition = 1;
    QPointer<CopyMoodsWindow> m_copySheet;
    // The data of the mood drag this window has under way; none otherwise.
    QPointer<QMimeData> m_moodDragData;
};
