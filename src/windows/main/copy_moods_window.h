#pragma once

#include "undo/widgets/undo_window.h"

#include <QStringList>

#include <functional>

class QLabel;
class QPushButton;
class UndoablePopupMenu;

// The sheet "Copy Moods to Theme": a pop-up of the user themes (theme 1
// first) and Copy and Cancel. Copy hands the chosen theme to the main
// window, which adds the moods highlighted when the sheet opened; Return is
// Copy, Escape Cancel. Choices in the pop-up are undone in the sheet's own
// history, which ends with it. Each opening makes a new sheet; closing
// destroys it and never asks to save. Main thread only.
class CopyMoodsWindow : public UndoWindow {
    Q_OBJECT

public:
    // userThemes: the names of themes 1 .. last, in order. copy: called
    // with the chosen theme number (1 for the first user theme); answers
    // false when there was nothing to copy (the sheet beeps and closes).
    CopyMoodsWindow(const QStringList& userThemes, std::function<bool(int theme)> copy, QWidget* parent);

    // The theme chosen, counted as the themes are (1: the first user theme).
    int SelectedTheme = 1;

    QLabel* CopyMoodsMsg = nullptr;
    UndoablePopupMenu* ThemeListMenu = nullptr;
    QPushButton* CancelButton = nullptr;
    QPushButton* CopyButton = nullptr;

    void CopyButton_Action();
    void CancelButton_Action();

Q_SIGNALS:
    void beeped();

protected:
    void onOpen() override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    std::function<bool(int theme)> m_copy;
    int m_themeCount = 0;
};
