#pragma once

#include "undo/widgets/undo_window.h"

class QLabel;
class QPushButton;
class UndoableTextField;

// The small sheet in which the user types or edits a colour scheme's name.
// The name travels through WinSchemes::tempSchemeName: the caller puts the
// proposed name there, and after the window has closed it holds the
// accepted name, or nothing when the user cancelled. Typing in the field is
// undoable within the window. Main thread only.
class ColorSchemeNameWindow : public UndoWindow {
    Q_OBJECT

public:
    explicit ColorSchemeNameWindow(QWidget* parent = nullptr);
    ~ColorSchemeNameWindow() override;

    // Shows the window modally within parent and returns once it has closed.
    static void ask(QWidget* parent);
    // The window while one is open, else nullptr.
    static ColorSchemeNameWindow* current();

    // Accept (Return): a non-empty name, exactly as typed, closes the
    // window; an empty one beeps and keeps it open.
    void accept();
    // Cancel (Escape): no name, and the window closes.
    void cancel();

    QLabel* Label1 = nullptr;
    UndoableTextField* ColorSchemeNameEditField = nullptr;
    QPushButton* AcceptButton = nullptr;
    QPushButton* CancelButton = nullptr;

Q_SIGNALS:
    void beeped();

protected:
    void onOpen() override;
    void onClose() override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    bool m_accepted = false;
};
