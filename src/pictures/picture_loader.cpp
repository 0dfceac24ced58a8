#include "pictures/picture_loader.h"

#include "services/file_helpers.h"

#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QLinearGradient>
#include <QList>
#include <QPainter>

#include <algorithm>
#include <array>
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

// Exactly n bytes of file from offset at, or nothing.
std::optional<QByteArray> bytesAt(QFile& file, qint64 at, qint64 n)
{
    if (at < 0 || n < 0 || at + n > file.size() || !file.seek(at))
        return std::nullopt;
    QByteArray bytes = file.read(n);
    if (bytes.size() != n)
        return std::nullopt;
    return bytes;
}

// Whether a TIFF file holds all it points to: its header, its first
// directory, every value kept outside the directory and every strip or tile
// of pixels lie within the file.
bool tiffIsWhole(QFile& file)
{
    const qint64 size = file.size();
    const std::optional<QByteArray> header = bytesAt(file, 0, 8);
    if (!header)
        return false;
    const bool little = header->startsWith(QByteArray("II*\0", 4));
    if (!little && !header->startsWith(QByteArray("MM\0*", 4)))
        return false;
    const auto number = [little](const QByteArray& data, qint64 at, int bytes) {
        quint32 v = 0;
        for (int i = 0; i < bytes; ++i)
            v = (v << 8) | static_cast<quint8>(data[static_cast<qsizetype>(at + (little ? bytes - 1 - i : i))]);
        return v;
    };
    const qint64 directory = number(*header, 4, 4);
    const std::optional<QByteArray> count = bytesAt(file, directory, 2);
    if (!count)
        return false;
    const qint64 entries = number(*count, 0, 2);
    const std::optional<QByteArray> table = bytesAt(file, directory + 2, 12 * entries + 4);
    if (!table)
        return false;
    // Bytes per value of the field types 1 to 12.
    constexpr std::array<int, 13> kTypeBytes { 0, 1, 1, 2, 4, 8, 1, 1, 2, 4, 8, 4, 8 };
    // More pieces than a picture within the limits can be cut into is no picture of ours.
    constexpr qint64 kMostPieces = 1 << 20;
    QList<qint64> offsets, counts;
    for (qint64 e = 0; e < entries; ++e) {
        const qint64 at = 12 * e;
        const quint32 tag = number(*table, at, 2), type = number(*table, at + 2, 2), n = number(*table, at + 4, 4);
        if (type == 0 || type >= kTypeBytes.size())
            return false;
        const int bytes = kTypeBytes[type];
        const qint64 length = qint64(n) * bytes;
        // Values of four bytes or fewer are kept in the entry itself.
        const bool inEntry = length <= 4;
        const qint64 values = inEntry ? 0 : qint64(number(*table, at + 8, 4));
        if (!inEntry && values + length > size)
            return false;
        const bool piece = tag == 273 || tag == 324; // strip or tile offsets
        if (!piece && tag != 279 && tag != 325) // strip or tile byte counts
            continue;
        if ((bytes != 2 && bytes != 4) || n > kMostPieces)
            return false;
        const std::optional<QByteArray> list
            = inEntry ? std::optional<QByteArray>(table->mid(at + 8, 4)) : bytesAt(file, values, length);
        if (!list)
            return false;
        QList<qint64>& into = piece ? offsets : counts;
        for (quint32 i = 0; i < n; ++i)
            into.append(number(*list, qint64(i) * bytes, bytes));
    }
    if (offsets.isEmpty() || offsets.size() != counts.size())
        return false;
    for (qsizetype i = 0; i < offsets.size(); ++i)
        if (offsets[i] + counts[i] > size)
            return false;
    return true;
}

// Whether the file has its end where its format puts it: the decoders fill a
// file cut short with grey and call it read. Inside JPEG's coded data 0xFF
// is always followed by 0x00 or a restart marker, so an end marker near the
// tail is the real one; a PNG's last 12 bytes are its empty IEND chunk (the
// decoder complains of anything after it); a TIFF's pieces lie anywhere in
// the file.
bool hasItsEnd(QFile& file, const QByteArray& format)
{
    if (format == "tiff")
        return tiffIsWhole(file);
    const qint64 tail = std::min<qint64>(file.size(), 4096);
    const std::optional<QByteArray> end = bytesAt(file, file.size() - tail, tail);
    if (!end)
        return false;
    if (format == "jpeg")
        return end->contains("\xFF\xD9");
    if (format == "png")
        return end->size() >= 12 && end->right(12).startsWith(QByteArray("\0\0\0\0IEND", 8));
    return true;
}

// A picture file opened and checked, ready to decode.
struct Checked {
    QFile file;
    QImageReader reader;
    QSize own;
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
        if (!knownFormat(found) || (wanted != nullptr && found != format) || !hasItsEnd(file, found)
            || !file.seek(0)) {
            fault = Fault::Damaged;
            return;
        }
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
            bytes = checked.file.readAll();
        } catch (const std::bad_alloc&) {
            checked.fault = Fault::TooLarge;
        }
        if (checked.fault == Fault::None && bytes.size() != checked.file.size()) {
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
