/*
 * Reads a picture through a chain of checks; the first to fail sets the fault and leaves the image
 * null.
 */
#include "controls/drawn/picture_file.h"

#include <QFile>
#include <QFileInfo>
#include <QImageReader>

PictureFile PictureFile::read(const QString& path, const char* format, bool (*whole)(const QByteArray&))
{
    PictureFile picture;
    const QFileInfo info(path);
    QFile source(path);
    // QFileInfo follows links, so a link whose target is gone counts as missing, like an empty
    // path.
    if (path.isEmpty() || !info.exists()) {
        picture.fault = QStringLiteral("is missing");
    } else if (!info.isFile() || !source.open(QIODevice::ReadOnly)) {
        // Regular files only: a FIFO or a device under its name never blocks.
        picture.fault = QStringLiteral("cannot be read");
    } else if (!QImageReader::supportedImageFormats().contains(QByteArray(format).toLower())) {
        picture.fault = QStringLiteral("cannot be read: Qt has no %1 reader here (qt6-image-formats-plugins)")
                            .arg(QLatin1String(format));
    } else {
        const QByteArray data = source.readAll();
        if (whole(data))
            picture.image.loadFromData(data, format);
        // Data that whole rejects is never decoded, so the image is still null here and gets the
        // same fault as a failed decode.
        if (picture.image.isNull() || picture.image.width() <= 0 || picture.image.height() <= 0) {
            picture.image = QImage();
            picture.fault = QStringLiteral("is damaged");
        }
    }
    return picture;
}
