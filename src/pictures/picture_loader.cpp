#include "pictures/picture_loader.h"

#include "pictures/picture_extent.h"
#include "services/file_helpers.h"
#include "services/safe_files.h"

#include <QBuffer>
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
    return Pictures::IsShownFormat(format);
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

// How far a picture is checked before anything is decoded.
enum class Depth {
    Header, // its header alone (a TIFF's directory): a copy broken off passes, and is refused when read
    Walked, // its structure walked to the picture's end, in the file
    // A JPEG read whole into memory and walked there, so that one read of the
    // file serves the check, the decoding and the copy the store keeps; any
    // other format as Walked.
    Held,
};

// A picture file opened and checked, ready to decode.
struct Checked {
    SafeFiles::CheckedFile opened; // the file's descriptor, which file reads
    QFile file;
    QByteArray held; // the file's bytes, when read whole
    QBuffer heldBytes; // over held
    QImageReader reader;
    QByteArray format; // as QImageReader names it
    // The picture's size as it is shown: after the turn its Exif Orientation
    // (or a TIFF's) asks for, which the reader makes as it decodes.
    QSize own;
    // Shown on its side: the picture is stored with width and height swapped.
    bool sideways = false;
    qint64 end = 0; // where the picture ends in the file; anything after it is no part of it
    Fault fault = Fault::None;

    // wanted: the format the file must be in ("PNG"), or null for any we read.
    Checked(const QString& path, const char* wanted, Depth depth = Depth::Walked)
    {
        // Whatever a crafted file makes the checks allocate refuses that
        // file alone, as in decoding it.
        try {
            check(path, wanted, depth);
        } catch (const std::bad_alloc&) {
            fault = Fault::TooLarge;
        }
    }

    // The picture at scaled, given as it is shown (its own size when invalid
    // or not smaller); null, with the fault set, when it does not decode.
    QImage read(QSize scaled = {})
    {
        if (fault != Fault::None)
            return {};
        // The reader scales the picture as stored, then turns it.
        if (scaled.isValid() && !scaled.isEmpty() && scaled.width() <= own.width()
            && scaled.height() <= own.height() && scaled != own)
            reader.setScaledSize(sideways ? scaled.transposed() : scaled);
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

private:
    void check(const QString& path, const char* wanted, Depth depth)
    {
        const QFileInfo info(path);
        const QByteArray wantedFormat = QByteArray(wanted).toLower();
        if (path.isEmpty() || !info.exists()) {
            fault = Fault::Missing;
            return;
        }
        // Regular files only, checked on the descriptor that is read: a FIFO
        // or a device under a picture's name is never opened.
        opened = SafeFiles::OpenChecked(path, { .limit = SafeFiles::kNoSizeLimit });
        if (!opened.ok()
            || !file.open(opened.descriptor(), QIODevice::ReadOnly, QFileDevice::DontCloseHandle))
            fault = opened.status() == SafeFiles::ReadOutcome::Status::Missing ? Fault::Missing
                                                                               : Fault::Unreadable;
        else if (wanted != nullptr && !QImageReader::supportedImageFormats().contains(wantedFormat))
            fault = Fault::NoReader;
        else if (file.size() > kMaxBytes)
            fault = Fault::TooLarge;
        if (fault != Fault::None)
            return;
        format = QImageReader::imageFormat(&file);
        if (!knownFormat(format) || (wanted != nullptr && format != wantedFormat)) {
            fault = Fault::Damaged;
            return;
        }
        QIODevice* device = &file;
        if (depth == Depth::Held && format == "jpeg") {
            if (!file.seek(0)) {
                fault = Fault::Unreadable;
                return;
            }
            held = file.readAll();
            if (held.size() != file.size()) {
                fault = Fault::Unreadable;
                return;
            }
            heldBytes.setBuffer(&held);
            heldBytes.open(QIODevice::ReadOnly);
            device = &heldBytes;
        }
        // A TIFF's header is its directory, which the walk reads without its
        // pixels; a directory the walk refuses never gets to the decoder.
        if (depth != Depth::Header || format == "tiff") {
            const std::optional<qint64> pictureEnd = PictureExtent::End(*device, format);
            if (!pictureEnd) {
                fault = Fault::Damaged;
                return;
            }
            end = *pictureEnd;
        }
        if (!device->seek(0)) {
            fault = Fault::Damaged;
            return;
        }
        if (format == "tiff")
            quietTiffDecoder();
        reader.setDevice(device);
        reader.setFormat(format);
        reader.setAutoTransform(true);
        reader.setAllocationLimit(int(kMaxBytes / (1024 * 1024)));
        const QSize stored = reader.size();
        sideways = reader.transformation().testFlag(QImageIOHandler::TransformationRotate90);
        own = sideways ? stored.transposed() : stored;
        if (!own.isValid() || own.isEmpty())
            fault = Fault::Damaged;
        else if (own.width() > kMaxSide || own.height() > kMaxSide || qint64(own.width()) * own.height() > kMaxPixels)
            fault = Fault::TooLarge;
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

bool LooksLoadable(const QString& path)
{
    return Checked(path, nullptr, Depth::Header).fault == Fault::None;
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

ForStore ReadForStore(const QString& path, QSize jpegFitInto)
{
    Checked checked(path, nullptr, Depth::Held);
    ForStore read;
    if (checked.fault != Fault::None)
        return read;
    const bool jpeg = checked.format == "jpeg";
    read.own = checked.own;
    read.image = checked.read(jpeg ? checked.own.scaled(jpegFitInto, Qt::KeepAspectRatio) : QSize());
    if (read.image.isNull()) {
        read.own = {};
        return read;
    }
    if (jpeg) {
        checked.heldBytes.close();
        checked.heldBytes.setBuffer(nullptr);
        read.jpeg = std::move(checked.held);
        read.jpeg.truncate(checked.end);
    }
    return read;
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
