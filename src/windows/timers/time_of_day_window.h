#pragma once

#include "core/play_schedule.h"
#include "undo/widgets/undo_window.h"

#include <QPointer>

#include <vector>

class AddRemoveButtons;
class ButtonCanvas;
class GlimWaverCore;
class ListboxPlus;
class QGroupBox;
class QLabel;
class QPushButton;
class RepeatTimeControl;
class TimerControls;
class UndoableGroupBox;
class UndoablePopupMenu;
class UndoableRadioButton;
class UndoableSuperSlider;

// "Mood Play Time": the play schedule's window, a sheet on the main window.
// It lists the schedule's rows in firing order and edits them: a mood, a
// start (a clock time or a time from now), a repeat interval and a minimum
// play time make a new row or replace the highlighted one; highlighted rows
// are deleted after a question; Off and On switch the schedule. Every
// change acts on the live schedule at once (rows are written to the mood
// file at once); nothing fires while the window is open. The mood choice,
// the switch, the minimum play time and the time entries are recorded on
// the window's history, and Cancel takes them back (rows stay as they are)
// and writes both files. The mood pop-up and the list follow the moods as
// any window changes them, and a row is only ever made for the mood the
// pop-up shows. Main thread only.
class TimeOfDayWindow : public UndoWindow {
    Q_OBJECT

public:
    static constexpr int kWidth = 465;
    static constexpr int kHeight = 440;

    TimeOfDayWindow(GlimWaverCore& core, QWidget* parent);
    ~TimeOfDayWindow() override;

    // Loads the start-time panel with the schedule's event, fills the window
    // and shows it over its parent; nothing fires until it closes.
    // highlightedMood: the mood highlighted in the main window's list, -1
    // for none (the playing mood is chosen then).
    void startUp(int highlightedMood);

    // The editing operations the buttons, keys and menus call.
    void setupEventList();
    void updateControls();
    void getMood();
    // Adds a row (false) or replaces the highlighted one (true) from the controls.
    void setSched(bool update);
    // Deletes the highlighted rows after the question.
    void Clear();
    void deleteEvents(const std::vector<int>& rows);
    // 0 the "At:" entry (also when none of the four has the focus), 1 "In:",
    // 2 the repeat entry, 3 the list.
    int whoHasFocus() const;
    void updateHeading();
    void done();
    void cancel();

    // The contextual menu's items as the selection stands, and what choosing one does.
    QStringList contextItems() const;
    void contextMenuAction(const QString& text);

    int myMoodNum = -1;
    double minMoodPlayTime = 0;

    QLabel* WindowTitle = nullptr;
    ListboxPlus* eventList = nullptr;
    QLabel* PlayScheduleLabel = nullptr;
    ButtonCanvas* updateMoodButton = nullptr;
    TimerControls* tControls = nullptr;
    RepeatTimeControl* rtControl = nullptr;
    QGroupBox* MinPlayGroupBox = nullptr;
    UndoableSuperSlider* minMoodPlayTimeSlider = nullptr;
    QLabel* TimerValue = nullptr;
    QLabel* TimeUnitsLabel = nullptr;
    QLabel* PlayPrompt = nullptr;
    UndoablePopupMenu* MoodSelectBox = nullptr;
    AddRemoveButtons* AddRemoveMoodButton = nullptr;
    UndoableGroupBox* OnOffGroupBox = nullptr;
    QLabel* OnOffButtonLabel = nullptr;
    UndoableRadioButton* EventTimerOnOffButton[2] = {};
    QPushButton* CancelButton = nullptr;
    QPushButton* doneButton = nullptr;

Q_SIGNALS:
    void closed();

protected:
    void onClose() override;
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    struct Placed {
        QWidget* widget;
        QRect place; // at the design size, in the window's coordinates
        int locks; // 1 left, 2 top, 4 right, 8 bottom
    };
    void createControls();
    void place(QWidget* widget, QRect designPlace, int locks);
    void setupMoodSelectBox();
    // The moods changed (added, renamed, deleted, another table): the pop-up
    // lists them as they are, with the chosen mood (myMoodNum, none once it
    // is gone); the list refilled when its rows may name other moods
    // (rowsChanged), else its names renewed.
    void followMoods(bool rowsChanged);
    // The panel's copy of the schedule's event, as the core holds it.
    void loadEvent();
    void eventListChange();
    void onOffAction(int index);
    int selectedRow() const;

    GlimWaverCore& m_core;
    PlaySchedule& m_schedule;
    std::vector<Placed> m_placed;
    bool m_closing = false;
};
