/*
 * Judges picture formats, counts the numbered scene files on disk and resets the shared values.
 */
#include "state/pictures.h"

#include "state/program_folders.h"

#include <QFileInfo>
#include <QList>

namespace Pictures {

bool IsShownFormat(const QByteArray& format)
{
    static const QList<QByteArray> formats { "jpeg", "png", "bmp", "gif", "tiff" };
    return formats.contains(format);
}

int CountPicFiles()
{
    const QString folder = ProgramFolders::SceneFolderPath;
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        return 0;
    int count = 0;
    // With Scene1, Scene2 and Scene4 present the count stops at 2, because Scene3 is missing.
    while (QFileInfo::exists(folder + QStringLiteral("/Scene%1").arg(count + 1)))
        ++count;
    return count;
}

void resetModuleState() { values = {}; }

} // namespace Pictures
