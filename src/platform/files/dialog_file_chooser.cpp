/*
 * Turns one request from the lower layers into one run of the program's file dialog: the request's
 * texts and filters are copied to a fresh dialog object, its kind picks the mode, and the chosen
 * paths come back from the same call.
 */
#include "platform/files/dialog_file_chooser.h"

#include "platform/files/open_dialog_multi.h"

#include <QWidget>

QStringList DialogFileChooser::choose(const FileRequest& request)
{
    OpenDialogMulti dialog;
    dialog.Title = request.title;
    dialog.promptText = request.prompt;
    dialog.ActionButtonCaption = request.actionCaption;
    dialog.CancelButtonCaption = request.cancelCaption;
    dialog.fileType = request.nameFilters;
    dialog.defaultSuffix = request.defaultSuffix;
    dialog.files = request.files;
    switch (request.kind) {
    case FileRequest::Kind::Save:
        dialog.mode = OpenDialogMulti::Mode::SaveFile;
        break;
    case FileRequest::Kind::Open:
        dialog.mode = OpenDialogMulti::Mode::OneFile;
        break;
    case FileRequest::Kind::OpenSeveral:
        dialog.mode = OpenDialogMulti::Mode::SeveralFiles;
        break;
    }
    // The handles are the window layer's own widgets.
    auto* window = static_cast<QWidget*>(const_cast<void*>(request.window));
    // Window-modal needs a window to block; with none named, the whole program is blocked until
    // the dialog is answered.
    return dialog.Show(window, window != nullptr ? Qt::WindowModal : Qt::ApplicationModal);
}
