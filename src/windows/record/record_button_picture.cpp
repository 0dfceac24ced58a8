#include "windows/record/record_button_picture.h"

#include "pictures/picture_loader.h"
#include "services/file_helpers.h"

#include <QColor>
#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QPainter>
#include <QPen>
#include <QPixmap>
#include <QRadialGradient>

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
    const PictureLoader::Picture picture = PictureLoader::ReadWhole(path, "TIFF");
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
