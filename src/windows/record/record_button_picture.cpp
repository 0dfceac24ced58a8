#include "windows/record/record_button_picture.h"

#include "controls/drawn/picture_file.h"
#include "services/file_helpers.h"

#include <QByteArray>
#include <QColor>
#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QList>
#include <QPainter>
#include <QPen>
#include <QPixmap>
#include <QRadialGradient>

#include <array>
#include <cstdio>
#include <optional>

namespace {

QString& folderOverride()
{
    static QString folder;
    return folder;
}

// The picture as read, kept as an image: a kept pixmap would outlive the
// application object at exit.
std::optional<QImage>& loaded()
{
    static std::optional<QImage> image;
    return image;
}

QString resourceFolder()
{
    if (!folderOverride().isEmpty())
        return folderOverride();
    return GlobalMethods::InstalledData();
}

// A TIFF file cut short (a copy or an install broken off) is told apart
// before it is decoded, so the warning is ours alone and not the decoder's
// as well: its header, its first directory, every value kept outside the
// directory and every strip of pixels lie within the file.
bool wholeTiff(const QByteArray& data)
{
    const qint64 size = data.size();
    const bool little = data.startsWith(QByteArray("II*\0", 4));
    if (!little && !data.startsWith(QByteArray("MM\0*", 4)))
        return false;
    const auto read = [&](qint64 at, int bytes) -> std::optional<quint32> {
        if (at < 0 || at + bytes > size)
            return std::nullopt;
        quint32 v = 0;
        for (int i = 0; i < bytes; ++i) {
            const auto byte
                = static_cast<quint8>(data[static_cast<qsizetype>(at + (little ? bytes - 1 - i : i))]);
            v = (v << 8) | byte;
        }
        return v;
    };
    const std::optional<quint32> directory = read(4, 4);
    const std::optional<quint32> entries = directory ? read(*directory, 2) : std::nullopt;
    if (!entries || *directory + 2 + 12 * qint64(*entries) + 4 > size)
        return false;
    // Bytes per value of the field types 1 to 12.
    constexpr std::array<int, 13> kTypeBytes { 0, 1, 1, 2, 4, 8, 1, 1, 2, 4, 8, 4, 8 };
    QList<qint64> offsets, counts;
    for (quint32 e = 0; e < *entries; ++e) {
        const qint64 at = *directory + 2 + 12 * qint64(e);
        const quint32 tag = *read(at, 2), type = *read(at + 2, 2), n = *read(at + 4, 4);
        if (type == 0 || type >= kTypeBytes.size())
            return false;
        const int bytes = kTypeBytes[type];
        const qint64 length = qint64(n) * bytes;
        // Values of four bytes or fewer are kept in the entry itself.
        const qint64 values = length <= 4 ? at + 8 : qint64(*read(at + 8, 4));
        if (values + length > size)
            return false;
        if (tag == 273 || tag == 279) { // the strips' offsets and byte counts
            if (bytes != 2 && bytes != 4)
                return false;
            QList<qint64>& list = tag == 273 ? offsets : counts;
            for (quint32 i = 0; i < n; ++i)
                list.append(*read(values + qint64(i) * bytes, bytes));
        }
    }
    if (offsets.isEmpty() || offsets.size() != counts.size())
        return false;
    for (qsizetype i = 0; i < offsets.size(); ++i)
        if (offsets[i] + counts[i] > size)
            return false;
    return true;
}

// The plain button that stands in for a missing or damaged picture: a red
// disc in a dark ring, still plainly a record button.
QImage drawnButton()
{
    QImage image(48, 48, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(70, 70, 74), 3));
    QRadialGradient red(QPointF(19, 18), 22);
    red.setColorAt(0, QColor(235, 60, 50));
    red.setColorAt(1, QColor(160, 12, 10));
    p.setBrush(red);
    p.drawEllipse(QRectF(4.5, 4.5, 39, 39));
    return image;
}

QImage loadOrDrawn()
{
    const QString folder = resourceFolder();
    // Without a resource folder the warning names where the picture is
    // looked for first.
    const QString path
        = (folder.isEmpty() ? QCoreApplication::applicationDirPath() + QStringLiteral("/../share/glimwaver")
                            : folder)
        + QLatin1Char('/') + QLatin1String(RecordButtonPicture::kFileName);
    const PictureFile picture = PictureFile::read(path, "TIFF", wholeTiff);
    if (!picture.fault.isEmpty()) {
        std::fprintf(stderr,
            "GlimWaver: the record button picture \"%s\" %s; drawing a plain one in its place.\n",
            qPrintable(QDir::cleanPath(path)), qPrintable(picture.fault));
        return drawnButton();
    }
    return picture.image;
}

} // namespace

namespace RecordButtonPicture {

QIcon icon()
{
    std::optional<QImage>& image = loaded();
    if (!image)
        image = loadOrDrawn();
    return QIcon(QPixmap::fromImage(*image));
}

void setFolder(const QString& folder)
{
    folderOverride() = folder;
    loaded().reset();
}

} // namespace RecordButtonPicture
