#include "pictures/picture_loader.h"

#include "services/file_helpers.h"

#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QLinearGradient>
#include <QPainter>

#include <algorithm>
#include <new>

namespace PictureLoader {

namespace {

// The decoders the program takes pictures in; never a format chosen by the
// file's name alone.
bool knownFormat(const QByteArray& format)
{
    static const QList<QByteArray> formats { "jpeg", "png", "bmp", "gif", "tiff" };
    return formats.contains(format);
}

// Whether a JPEG or PNG file has its end: the decoders fill a file cut
// short with grey and call it read. Inside JPEG's coded data 0xFF is always
// followed by 0x00 or a restart marker, so an end marker near the tail is
// the real one.
bool hasItsEnd(const QString& path, const QByteArray& format)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const qint64 tail = std::min<qint64>(file.size(), 4096);
    if (!file.seek(file.size() - tail))
        return false;
    const QByteArray end = file.read(tail);
    if (format == "jpeg")
        return end.contains("\xFF\xD9");
    if (format == "png")
        return end.contains("IEND");
    return true;
}

QString spareScenePath()
{
    return GlobalMethods::InstalledData(QStringLiteral("SpareScene.jpg"));
}

QImage drawnSpare()
{
    QImage image(640, 480, QImage::Format_RGB32);
    QPainter g(&image);
    QLinearGradient sky(0, 0, 0, 480);
    sky.setColorAt(0, QColor(0x05, 0x07, 0x0D));
    sky.setColorAt(1, QColor(0x2C, 0x4A, 0x6E));
    g.fillRect(image.rect(), sky);
    return image;
}

} // namespace

namespace {

// The header's size when the file is a picture we may read, else an invalid size.
QSize checkedSize(QImageReader& reader, const QString& path)
{
    // Regular files only: a FIFO or a device under a picture's name never blocks.
    if (!QFileInfo(path).isFile())
        return {};
    reader.setDecideFormatFromContent(true);
    reader.setAutoTransform(true);
    // Megabytes: a little more than the largest picture allowed, at 4 bytes a pixel.
    reader.setAllocationLimit(int(kMaxPixels * 4 / (1024 * 1024)) + 16);
    if (!knownFormat(reader.format()))
        return {};
    if (!hasItsEnd(path, reader.format()))
        return {};
    const QSize own = reader.size();
    if (!own.isValid() || own.isEmpty() || own.width() > kMaxSide || own.height() > kMaxSide
        || qint64(own.width()) * own.height() > kMaxPixels)
        return {};
    return own;
}

} // namespace

bool CanLoad(const QString& path)
{
    QImageReader reader(path);
    return checkedSize(reader, path).isValid();
}

QImage Load(const QString& path, QSize fitInto, QSize* size)
{
    const bool fits = !fitInto.isValid() || fitInto.isEmpty();
    return LoadScaled(
        path, [fitInto, fits](QSize own) { return fits ? own : own.scaled(fitInto, Qt::KeepAspectRatio); }, size);
}

QImage LoadScaled(const QString& path, const std::function<QSize(QSize own)>& readSize, QSize* size)
{
    if (size != nullptr)
        *size = {};
    QImageReader reader(path);
    const QSize own = checkedSize(reader, path);
    if (!own.isValid())
        return {};
    if (size != nullptr)
        *size = own;
    const QSize scaled = readSize(own);
    if (scaled.isValid() && !scaled.isEmpty() && scaled.width() <= own.width() && scaled.height() <= own.height()
        && scaled != own)
        reader.setScaledSize(scaled);
    try {
        QImage image = reader.read();
        // A file cut short decodes partly; showing it half grey helps nobody.
        if (image.isNull() || reader.error() != QImageReader::UnknownError)
            return {};
        return image;
    } catch (const std::bad_alloc&) {
        return {};
    }
}

const QImage& SpareScene()
{
    static const QImage spare = [] {
        const QImage read = Load(spareScenePath());
        return read.isNull() ? drawnSpare() : read;
    }();
    return spare;
}

} // namespace PictureLoader
