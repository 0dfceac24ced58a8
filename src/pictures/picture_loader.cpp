#include "pictures/picture_loader.h"

#include "pictures/picture_extent.h"
#include "services/file_helpers.h"

#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QLinearGradient>
#include <QList>
#include <QPainter>

#include <dlfcn.h>

#include <cstdarg>
#include <mutex>
#include <new>
#include <optional>

namespace PictureLoader {

namespace {

enum class Fault { None, Missing, Unreadable, NoReader, TooLarge, Damaged };

// The decoders the program takes pictures in; never a format chosen by the
// file's name alone.
bool knownFormat(const QByteArray& format)
{
    static const QList<QByteArray> formats { "jpeg", "png", "bmp", "gif", "tiff" };
    return formats.contains(format);
}

// The TIFF decoder (libtiff, under Qt's plugin) writes its warnings and
// errors straight to standard error, even for a field it merely does not
// know in a picture it reads well; what it cannot read comes back as a read
// error all the same. Its handlers are emptied once, in the copy of the
// library the plugin has loaded (called after the plugin has told a TIFF).
void quietTiffDecoder()
{
    static std::once_flag once;
    std::call_once(once, [] {
        for (const char* name : { "libtiff.so.6", "libtiff.so.5" }) {
            void* library = dlopen(name, RTLD_NOW | RTLD_LOCAL | RTLD_NOLOAD);
            if (library == nullptr)
                continue;
            using Handler = void (*)(const char* module, const char* format, va_list);
            using SetHandler = Handler (*)(Handler);
            for (const char* setter : { "TIFFSetWarningHandler", "TIFFSetErrorHandler" })
                if (const auto set = reinterpret_cast<SetHandler>(dlsym(library, setter)))
                    set(nullptr);
            // Only our own hold on it: the plugin keeps the library loaded.
            dlclose(library);
        }
    });
}

// A picture file opened and checked, ready to decode.
struct Checked {
    QFile file;
    QImageReader reader;
    QSize own;
    qint64 end = 0; // where the picture ends in the file; anything after it is no part of it
    Fault fault = Fault::None;

    // wanted: the format the file must be in ("PNG"), or null for any we read.
    Checked(const QString& path, const char* wanted)
        : file(path)
    {
        const QFileInfo info(path);
        const QByteArray format = QByteArray(wanted).toLower();
        if (path.isEmpty() || !info.exists())
            fault = Fault::Missing;
        // Regular files only: a FIFO or a device under a picture's name never blocks.
        else if (!info.isFile() || !file.open(QIODevice::ReadOnly))
            fault = Fault::Unreadable;
        else if (wanted != nullptr && !QImageReader::supportedImageFormats().contains(format))
            fault = Fault::NoReader;
        else if (file.size() > kMaxBytes)
            fault = Fault::TooLarge;
        if (fault != Fault::None)
            return;
        const QByteArray found = QImageReader::imageFormat(&file);
        const std::optional<qint64> pictureEnd
            = knownFormat(found) && (wanted == nullptr || found == format) ? PictureExtent::End(file, found)
                                                                           : std::nullopt;
        if (!pictureEnd || !file.seek(0)) {
            fault = Fault::Damaged;
            return;
        }
        end = *pictureEnd;
        if (found == "tiff")
            quietTiffDecoder();
        reader.setDevice(&file);
        reader.setFormat(found);
        reader.setAutoTransform(true);
        reader.setAllocationLimit(int(kMaxBytes / (1024 * 1024)));
        own = reader.size();
        if (!own.isValid() || own.isEmpty())
            fault = Fault::Damaged;
        else if (own.width() > kMaxSide || own.height() > kMaxSide || qint64(own.width()) * own.height() > kMaxPixels)
            fault = Fault::TooLarge;
    }

    // The picture at scaled (its own size when invalid or not smaller);
    // null, with the fault set, when it does not decode.
    QImage read(QSize scaled = {})
    {
        if (fault != Fault::None)
            return {};
        if (scaled.isValid() && !scaled.isEmpty() && scaled.width() <= own.width()
            && scaled.height() <= own.height() && scaled != own)
            reader.setScaledSize(scaled);
        try {
            QImage image = reader.read();
            // A file cut short decodes partly; showing it half grey helps nobody.
            if (image.isNull() || reader.error() != QImageReader::UnknownError) {
                fault = Fault::Damaged;
                return {};
            }
            return image;
        } catch (const std::bad_alloc&) {
            fault = Fault::TooLarge;
            return {};
        }
    }
};

QString faultText(Fault fault, const char* format)
{
    switch (fault) {
    case Fault::None:
        return {};
    case Fault::Missing:
        return QStringLiteral("is missing");
    case Fault::Unreadable:
        return QStringLiteral("cannot be read");
    case Fault::NoReader:
        return QStringLiteral("cannot be read: Qt has no %1 reader here (qt6-image-formats-plugins)")
            .arg(QLatin1String(format));
    case Fault::TooLarge:
        return QStringLiteral("is too large");
    case Fault::Damaged:
        return QStringLiteral("is damaged");
    }
    return {};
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

bool CanLoad(const QString& path)
{
    return Checked(path, nullptr).fault == Fault::None;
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
    Checked picture(path, nullptr);
    if (picture.fault != Fault::None)
        return {};
    if (size != nullptr)
        *size = picture.own;
    return picture.read(readSize(picture.own));
}

Picture ReadWhole(const QString& path, const char* format)
{
    Checked checked(path, format);
    Picture picture;
    picture.image = checked.read();
    picture.fault = faultText(checked.fault, format);
    return picture;
}

QByteArray JpegBytes(const QString& path, QString* error)
{
    Checked checked(path, "JPEG");
    QByteArray bytes;
    if (checked.fault == Fault::None && checked.file.seek(0)) {
        try {
            bytes = checked.file.read(checked.end);
        } catch (const std::bad_alloc&) {
            checked.fault = Fault::TooLarge;
        }
        if (checked.fault == Fault::None && bytes.size() != checked.end) {
            bytes.clear();
            checked.fault = Fault::Unreadable;
        }
    }
    if (bytes.isEmpty() && error != nullptr)
        *error = QStringLiteral("the file ")
            + faultText(checked.fault == Fault::None ? Fault::Unreadable : checked.fault, "JPEG");
    return bytes;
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
