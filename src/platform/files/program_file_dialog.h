#pragma once

#include <QFileDialog>

// Qt's file dialog as every window of the program opens it (the open and
// save dialogs, the folder dialog). It closes the pop-ups open over it,
// the file-name suggestions above all, before it acts on being accepted.
//
// The trap: with the suggestions shown, Return goes to the name field first
// and the list closes only after that, so the dialog accepts and closes
// while Qt still counts a pop-up as open; and while one is open Qt takes no
// news of which window has the keyboard. The window manager's handing of
// the keyboard back to the window behind the dialog would then be lost: that
// window has the keyboard without being active, no control has the focus,
// the keys go nowhere and a screen reader hears nothing. A question the
// dialog asks as it accepts (a name that is not there, a file to replace)
// would open while the list still held the keys. Main thread only.
class ProgramFileDialog final : public QFileDialog {
public:
    using QFileDialog::QFileDialog;

    void accept() override;
};
