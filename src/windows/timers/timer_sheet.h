#pragma once

#include "undo/widgets/undo_window.h"

#include <QString>

#include <cstdint>

class QLabel;
class QGroupBox;
class QPushButton;
class UndoableCheckBox;
class UndoableGroupBox;
class UndoableRadioButton;
class UndoableSuperSlider;

// What a host puts into the timer sheet, and what Done hands back.
struct TimerSheetSetup {
    QString windowTitle; // "Mood Timer", "Scene Timer"
    QString titlePrefix; // "Mood Timer: "
    QString itemName;
    bool changeAll = false;
    int order = 0; // 0 shuffled, 1 in order, 2 marked only
    int markedCount = 0;
    bool timerOn = false;
    // The length's panel reads "name (unit)": "Play Length (minutes)", the
    // unit of the numbers along its track; the slider is heard by the name.
    QString lengthName;
    QString lengthUnit;
    QString orderCaption;
    QString helpText;
    int seconds = 0; // the item's length
    // The files each change marks for saving (UndoStack codes).
    std::uint8_t saveCode = 1;
};

struct TimerSheetValues {
    int TimerSetting = 0; // seconds, a multiple of 10 in 0..7200
    bool ChangeAll = false;
    int changeMode = 0;
    bool TimerOn = false;
};

// The sheet that sets one item timer (the mood timer or the picture
// timer): whether it runs, whether a new length is for every item, the
// order in which the next item is chosen, and an item's length in 10-second
// steps from 0 to 120 minutes. The values live in the sheet until Done,
// which hands them to the host; every user change is recorded on the
// sheet's own history, and Cancel takes them all back (which also writes
// the preferences file and the mood file). Main thread only.
class TimerSheet : public UndoWindow {
    Q_OBJECT

public:
    static constexpr int kSlideScale = 10; // seconds per slider step

    TimerSheet(const TimerSheetSetup& setup, QWidget* parent);
    ~TimerSheet() override;

    // Shows the sheet modally over its parent; returns once it has closed:
    // true after Done, false after Cancel or a close.
    bool exec();
    TimerSheetValues values() const { return m_values; }

    // Done and Cancel, as their buttons do.
    void done();
    void cancel();

    // The contextual menu's items, and what choosing one does.
    QStringList contextItems() const;
    void contextMenuAction(const QString& text);

    QLabel* TimerLabel = nullptr;
    QGroupBox* TimerInterval = nullptr;
    UndoableSuperSlider* EventTimeSuperSlide = nullptr;
    UndoableGroupBox* TimerMode = nullptr;
    UndoableRadioButton* modeRadioButton[3] = {};
    UndoableCheckBox* ChangeAllCheck = nullptr;
    UndoableCheckBox* TimerOnCheck = nullptr;
    QPushButton* CancelButton = nullptr;
    QPushButton* doneButton = nullptr;

Q_SIGNALS:
    void closed();

protected:
    void onClose() override;
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void createControls();
    void setUp(const TimerSheetSetup& setup);
    void sliderValueChanged();

    TimerSheetValues m_values;
    std::uint8_t m_saveCode = 1;
    bool m_done = false;
};
