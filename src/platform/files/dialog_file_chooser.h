#pragma once

#include "services/file_chooser.h"

// The file chooser of a program with a display: the lower layers' requests
// shown as the program's own file dialog (OpenDialogMulti), as a sheet of
// the window they name or application-modal without one. Main thread only.
class DialogFileChooser final : public FileChooser {
public:
    QStringList choose(const FileRequest& request) override;
};
