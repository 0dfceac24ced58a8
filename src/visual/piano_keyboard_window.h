#pragma once

#include "undo/widgets/undo_window.h"
#include "visual/piano_notes.h"

#include <QAbstractButton>

#include <array>

class GlimWaverCore;
class QComboBox;
class QLabel;
class QRadioButton;
class UndoableButtonCanvas;
class UndoableSuperSlider;

// One key of the piano keyboard: a button named by the note it plays, shown
// pressed while its note is held. It plays from its own press to its own
// release; dragging across other keys plays nothing. Main thread only.
class PianoKeyButton : public QAbstractButton {
    Q_OBJECT
public:
    PianoKeyButton(int keyIndex, QWidget* parent);
    int keyIndex() const { return m_keyIndex; }
    void setLit(bool lit);
    bool lit() const { return m_lit; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    int m_keyIndex;
    bool m_lit = false;
};

// The "Piano Keyboard" window: five octaves of keys playing the keyboard
// channel of the synthesizer through the core, with the velocity, musical
// key and octave sliders, sustain and the instrument menu. Every note it
// starts ends when it closes, when the instrument changes and when the
// program pauses. Main thread only.
class PianoKeyboardWindow : public UndoWindow {
    Q_OBJECT
public:
    explicit PianoKeyboardWindow(GlimWaverCore& core, QWidget* parent = nullptr);
    ~PianoKeyboardWindow() override;

    // Sets the controls from the saved settings without recording undo,
    // places the window (first time: below the main window `anchor`) and
    // shows it.
    void StartUp(const QWidget* anchor);

    PianoKeyButton* key(int keyIndex) const { return m_keys.at(size_t(keyIndex)); }
    const PianoNotes& notes() const { return m_notes; }
    void StopAllNotes();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildForm();
    void fillInstrumentMenu();
    void instrumentChosen(int row);
    void setHold(bool on);
    void nameKeys();
    void saveSettings();
    bool handleKey(QKeyEvent* event);

    GlimWaverCore& m_core;
    PianoNotes m_notes;
    std::array<PianoKeyButton*, 60> m_keys {};
    QWidget* m_keyboardArea = nullptr;
    QComboBox* m_instrumentMenu = nullptr;
    QRadioButton* m_insertOff = nullptr;
    QRadioButton* m_insertOn = nullptr;
    UndoableButtonCanvas* m_clearAll = nullptr;
    UndoableButtonCanvas* m_clearLast = nullptr;
    UndoableSuperSlider* m_velocity = nullptr;
    UndoableSuperSlider* m_key = nullptr;
    UndoableSuperSlider* m_octave = nullptr;
    UndoableButtonCanvas* m_sustain = nullptr;
    QRadioButton* m_allInstruments = nullptr;
    QRadioButton* m_moodInstruments = nullptr;
    int m_transpose = 0;
    int m_octaveValue = 5;
    bool m_starting = false;
};
