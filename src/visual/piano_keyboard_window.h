#pragma once

#include "undo/widgets/undo_window.h"
#include "visual/piano_notes.h"

#include <QAbstractButton>

#include <array>

class GlimWaverCore;
class QLabel;
class ScaleCountRecorder;
class UndoableButtonCanvas;
class UndoableGroupBox;
class UndoablePopupMenu;
class UndoableRadioButton;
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
// key and octave sliders, sustain and the instrument menu (every instrument,
// or the three of the current mood). While the mood editor shows its scales
// page and "On" is chosen, every newly held note goes into the scale
// highlighted there. Every note it starts ends when it closes, when the
// instrument changes and when the program pauses. The keys area has the
// focus as the window opens; a control that has it takes its own keys (the
// pop-up its letters, a slider its arrows), and the keys it leaves are the
// window's: the computer keys play. Main thread only.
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

    // The scale notes go into (-1: none), as highlighted in the editor
    // (MoodEditing::highlightedScale, which the keyboard follows); the title
    // names it.
    void updateScaleInfo(int scale);
    int selectedScale() const { return m_selectedScale; }
    // Follows the editor's page (MoodEditing::editorPage): "On" is offered
    // only on its scales page.
    void UpdateInsertNotes();
    bool insertingNotes() const { return m_insertNotes; }
    // Rebuilds the instrument menu for the chosen source, keeping the
    // instrument, and sends the selected instrument to the channel.
    void SetupInstMenu();
    // The mood whose instruments "Current Mood" lists.
    int currentMood() const;
    // "Current Mood" is the chosen source.
    bool listsMoodInstruments() const;

    UndoablePopupMenu* instrumentMenu() const { return m_instrumentMenu; }
    UndoableRadioButton* allInstrumentsButton() const { return m_allInstruments; }
    UndoableRadioButton* moodInstrumentsButton() const { return m_moodInstruments; }
    UndoableRadioButton* insertOnButton() const { return m_insertOn; }
    UndoableRadioButton* insertOffButton() const { return m_insertOff; }
    UndoableButtonCanvas* clearLastButton() const { return m_clearLast; }
    UndoableButtonCanvas* clearAllButton() const { return m_clearAll; }

Q_SIGNALS:
    // Shown by StartUp, or closed by the user (not at quit).
    void shownChanged(bool shown);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildForm();
    void buildScaleGroup();
    void buildInstrumentSource();
    void InstrumentMenu_Change();
    void sendInstrument(int program);
    void AddScaleNote(int note);
    void InsertNotesRadioButton_Action();
    void clearScaleNotes(bool all);
    void setHold(bool on);
    void nameKeys();
    void saveSettings();
    // Tab is Sustain (its help tag says so), once however long it is held,
    // and Shift+Tab nothing; the focus goes round the controls with Ctrl+Tab
    // and Ctrl+Shift+Tab, in reading order (Qt's keys where Tab is taken).
    // True: the key was one.
    bool tabKey(QKeyEvent* event);
    bool handleKey(QKeyEvent* event);

    GlimWaverCore& m_core;
    PianoNotes m_notes;
    std::array<PianoKeyButton*, 60> m_keys {};
    QWidget* m_keyboardArea = nullptr;
    UndoablePopupMenu* m_instrumentMenu = nullptr;
    UndoableGroupBox* m_insertGroup = nullptr;
    UndoableRadioButton* m_insertOff = nullptr;
    UndoableRadioButton* m_insertOn = nullptr;
    UndoableButtonCanvas* m_clearAll = nullptr;
    UndoableButtonCanvas* m_clearLast = nullptr;
    UndoableSuperSlider* m_velocity = nullptr;
    UndoableSuperSlider* m_key = nullptr;
    UndoableSuperSlider* m_octave = nullptr;
    UndoableButtonCanvas* m_sustain = nullptr;
    UndoableGroupBox* m_sourceGroup = nullptr;
    UndoableRadioButton* m_allInstruments = nullptr;
    UndoableRadioButton* m_moodInstruments = nullptr;
    ScaleCountRecorder* m_scaleUndo = nullptr;
    int m_transpose = 0;
    int m_octaveValue = 5;
    bool m_starting = false;
    bool m_buildingMenu = false;
    bool m_insertNotes = false;
    int m_selectedScale = -1;
};
