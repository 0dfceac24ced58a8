/*
 * Resets the folders in place, so the header's references stay bound, then rebuilds the
 * preferences path.
 */
#include "state/program_folders.h"

#include <QStandardPaths>

namespace ProgramFolders {

void resetModuleState()
{
    folders = {};
    GlimWaverPrefsPath = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
        + QStringLiteral("/GlimWaver");
}

} // namespace ProgramFolders
