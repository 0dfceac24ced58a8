#include "platform/files/program_file_dialog.h"

#include <QApplication>
#include <QWidget>

void ProgramFileDialog::accept()
{
    // The dialog is modal: every pop-up open as it is accepted is its own (a
    // completer's list has no parent to tell it by). Hidden, not closed: a
    // pop-up may refuse to close.
    while (QWidget* popup = QApplication::activePopupWidget()) {
        popup->hide();
        if (QApplication::activePopupWidget() == popup)
            break;
    }
    QFileDialog::accept();
}
