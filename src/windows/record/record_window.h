#pragma once

#include "core/recording.h"
#include "undo/widgets/undo_window.h"

#include <QTimer>

#include <array>

class HMS_LED_Display;
class ListButton;
class QAction;
class QCheckBox;
class QGroupBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QToolBar;
class UndoableCheckBox;
class UndoableGroupBox;
class UndoableListButton;
class UndoableRadioButton;
class UndoableTimeControl;

// The "Audio Record" window: chooses the recording method, the digital
// audio options and the target file, starts, pauses and stops a recording,
// shows the elapsed time with the blinking "Recording" sign and stops a
// recording after the recording timer's length. It shows the core's
// Recording, follows its signals whoever changes it, and changes it through
// its commands; while it exists it shows the recording's notices as sheets.
// Main thread only.
class RecordWindow final : public UndoWindow {
    Q_OBJECT
public:
    explicit RecordWindow(Recording& recording, QWidget* parent = nullptr);
    ~RecordWindow() override;

    static constexpr int kContentWidth = 400;
    static constexpr int kContentHeight = 390;

    // Places the window at its stored place, sets its controls up and shows it.
    void Startup();
    void SetControls();

    // The toolbar's commands.
    void RecordFileSelect();
    void ToggleRecord();
    void stopRecording();
    // The one-second tick: the elapsed time, the sign and the timer's stop.
    void UpdateRecordDisplay();

    // What the tests read.
    QString messageText() const { return m_messageText; }
    QString signText() const;
    QAction* recordAction() const { return m_recordAction; }
    QAction* fileAction() const { return m_fileAction; }
    QAction* stopAction() const { return m_stopAction; }
    bool tickRunning() const { return m_tick.isActive(); }
    QRadioButton* methodButton(int i) const;
    QRadioButton* bitSizeButton(int i) const;
    ListButton* sampleRateList() const;
    ListButton* compressorList() const;
    ListButton* fileTypeList() const;
    QGroupBox* optionsGroup() const;
    QCheckBox* timerCheck() const;
    UndoableTimeControl* lengthControl() const { return m_length; }
    HMS_LED_Display* elapsedTime() const { return m_elapsed; }

    // Where the save dialog's answer comes from: a file dialog by default;
    // tests answer without one.
    Recording::FileChooser saveDialog;

Q_SIGNALS:
    // The window closed (the tray's check mark follows).
    void closed();

protected:
    bool CancelClose(bool appQuitting) override;
    void onClose() override;
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void buildForm();
    // Records a user change of an option on the window's undo stack; the
    // preferences file is marked for saving.
    void recordOption(const UndoableActionPtr& action, const QString& what);
    void sampleRateChosen();
    void bitSizeChosen(int i);
    void applyMethod(int method);
    void compressorChosen(int row);
    void fileTypeChosen(int row);
    void timerChanged();
    void updateState();
    void setSign(const QString& text);
    std::optional<QString> chooseSaveFile(const Recording::SaveDialog& dialog);
    void showNotice(const RecordingNotice& notice);
    void showMessage(const QString& message);
    void setMethodEnabled(bool midi, bool digital);
    void setFormatEnabled(bool enabled);
    // The preferences file is written, unless the window is setting up.
    void keepSettings();

    Recording& m_recording;
    QString m_messageText;
    QTimer m_tick;
    bool m_settingUp = false;
    // The close under way is the program's quit.
    bool m_closedByQuit = false;

    QWidget* m_content = nullptr;
    QToolBar* m_toolbar = nullptr;
    QAction* m_fileAction = nullptr;
    QAction* m_recordAction = nullptr;
    QAction* m_stopAction = nullptr;
    QLabel* m_message = nullptr;
    UndoableGroupBox* m_methodGroup = nullptr;
    std::array<UndoableRadioButton*, 2> m_method {};
    QLabel* m_notes = nullptr;
    UndoableGroupBox* m_optionsGroup = nullptr;
    UndoableListButton* m_rateList = nullptr;
    std::array<UndoableRadioButton*, 2> m_bits {};
    UndoableListButton* m_compressorList = nullptr;
    UndoableListButton* m_fileTypeList = nullptr;
    QLabel* m_progressLabel = nullptr;
    QProgressBar* m_progress = nullptr;
    QPushButton* m_abort = nullptr;
    QLabel* m_errorMessage = nullptr;
    HMS_LED_Display* m_elapsed = nullptr;
    QLabel* m_sign = nullptr;
    QGroupBox* m_timerGroup = nullptr;
    UndoableCheckBox* m_timerCheck = nullptr;
    QLabel* m_lengthLabel = nullptr;
    UndoableTimeControl* m_length = nullptr;
    std::array<QLabel*, 4> m_unitLabels {};
};
