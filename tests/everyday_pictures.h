#pragma once

#include <QBuffer>
#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QImageWriter>

#include <algorithm>
#include <vector>

// Picture files as cameras, phones and other programs write them, built in
// the test: JPEGs with what a phone appends after the picture, progressive
// and with restart markers; a PNG with bytes after its end; TIFFs with a
// field of a type no TIFF standard defines, and BigTIFF.
namespace EverydayPictures {

// The colour at the middle of quarter q (0 top left, 1 top right, 2 bottom
// left, 3 bottom right) of photo().
inline QColor quarterColour(int q)
{
    const QColor quarters[] = { QColor(220, 30, 30), QColor(30, 200, 40), QColor(30, 40, 210), QColor(240, 240, 240) };
    return quarters[q];
}
inline QPoint quarterMiddle(QSize size, int q)
{
    return { (q % 2) * size.width() / 2 + size.width() / 4, (q / 2) * size.height() / 2 + size.height() / 4 };
}

// A picture of noise (the same each time) around a solid block in the middle
// of each quarter: its JPEG's coded data holds many stuffed 0xFF bytes, and
// the blocks' colours survive compression.
inline QImage photo(QSize size = { 320, 240 })
{
    QImage image(size, QImage::Format_RGB32);
    quint32 seed = 12345;
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x) {
            seed = seed * 1664525u + 1013904223u;
            image.setPixel(x, y, seed >> 8);
        }
    const int w = size.width() / 2, h = size.height() / 2;
    for (int q = 0; q < 4; ++q) {
        const QPoint middle = quarterMiddle(size, q);
        for (int y = -h / 4; y < h / 4; ++y)
            for (int x = -w / 4; x < w / 4; ++x)
                image.setPixel(middle.x() + x, middle.y() + y, quarterColour(q).rgb());
    }
    return image;
}
// Whether two colours are as close as a JPEG keeps them.
inline bool near(QColor a, QColor b)
{
    return std::abs(a.red() - b.red()) < 24 && std::abs(a.green() - b.green()) < 24 && std::abs(a.blue() - b.blue()) < 24;
}

inline QByteArray encoded(const QImage& image, const char* format, bool progressive = false)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    writer.setProgressiveScanWrite(progressive);
    writer.write(image);
    return bytes;
}

// Where the n-th (from 0) pair of bytes 0xFF, code lies in a JPEG at or
// after from; -1 when there is none.
inline qsizetype marker(const QByteArray& jpeg, quint8 code, int n = 0, qsizetype from = 0)
{
    for (qsizetype at = from; at + 1 < jpeg.size(); ++at)
        if (quint8(jpeg[at]) == 0xFF && quint8(jpeg[at + 1]) == code && n-- == 0)
            return at;
    return -1;
}

// What a phone appends to a motion photo's JPEG: a second, small picture
// (as a depth map or a preview is kept) and a video of megabytes, without
// an end-of-image marker near its end.
inline QByteArray motionPhotoTail()
{
    QImage preview(16, 16, QImage::Format_RGB32);
    preview.fill(Qt::yellow);
    QByteArray tail = encoded(preview, "JPEG");
    static const char box[] = "\0\0\0\x18" "ftypmp42\0\0\0\0isommp42";
    tail.append(box, sizeof box - 1);
    QByteArray video(3 * 1024 * 1024, '\0');
    quint32 seed = 777;
    for (char& c : video) {
        seed = seed * 1103515245u + 12345u;
        c = char(std::min(0xFEu, (seed >> 16) & 0xFF));
    }
    return tail + video;
}

// A JPEG of one row of restart intervals of one block each, coloured in
// turn by colours, built from Qt's own JPEGs of one block of each colour
// (the same tables for every colour, so each block's coded data fits in
// the one picture): after every block but the last, a restart marker.
inline QByteArray restartedJpeg(const std::vector<QColor>& colours)
{
    std::vector<QByteArray> blocks;
    QByteArray head;
    for (const QColor& colour : colours) {
        QImage one(8, 8, QImage::Format_RGB32);
        one.fill(colour);
        const QByteArray jpeg = encoded(one, "JPEG");
        const qsizetype scan = marker(jpeg, 0xDA);
        const qsizetype data = scan + 2 + ((quint8(jpeg[scan + 2]) << 8) | quint8(jpeg[scan + 3]));
        if (!head.isEmpty() && jpeg.left(data) != head)
            return {};
        head = jpeg.left(data);
        blocks.push_back(jpeg.mid(data, jpeg.size() - 2 - data));
    }
    // One block is an MCU: 8 pixels times the largest sampling factor a side.
    const qsizetype frame = marker(head, 0xC0);
    int across = 1, down = 1;
    for (int c = 0; c < quint8(head[frame + 9]); ++c) {
        const quint8 sampling = quint8(head[frame + 11 + 3 * c]);
        across = std::max(across, sampling >> 4);
        down = std::max(down, sampling & 15);
    }
    const int width = 8 * across * int(colours.size()), height = 8 * down;
    head[frame + 5] = char(height >> 8);
    head[frame + 6] = char(height & 0xFF);
    head[frame + 7] = char(width >> 8);
    head[frame + 8] = char(width & 0xFF);
    head.insert(marker(head, 0xDA), QByteArray("\xFF\xDD\x00\x04\x00\x01", 6)); // a restart every block
    QByteArray out = head;
    for (size_t i = 0; i < blocks.size(); ++i) {
        if (i > 0)
            out.append(char(0xFF)).append(char(0xD0 + (i - 1) % 8));
        out.append(blocks[i]);
    }
    return out.append("\xFF\xD9", 2);
}

// The JPEG with an Exif segment after its start holding a thumbnail (a
// whole small JPEG, its own end-of-image marker included), as a camera
// writes it: the Exif header, an empty first directory, and a second one
// that points at the thumbnail after it.
inline QByteArray withThumbnail(const QByteArray& jpeg)
{
    QImage small(8, 8, QImage::Format_RGB32);
    small.fill(Qt::magenta);
    const QByteArray thumbnail = encoded(small, "JPEG");
    const auto le = [](quint32 v, int n) {
        QByteArray b;
        for (int i = 0; i < n; ++i)
            b.append(char((v >> (8 * i)) & 0xFF));
        return b;
    };
    constexpr quint32 kThumbnailAt = 8 + 6 + 30;
    const QByteArray exif = QByteArray("II*\0", 4) + le(8, 4) + le(0, 2) + le(14, 4) // header, empty first directory
        + le(2, 2) + le(513, 2) + le(4, 2) + le(1, 4) + le(kThumbnailAt, 4) // the thumbnail's offset
        + le(514, 2) + le(4, 2) + le(1, 4) + le(quint32(thumbnail.size()), 4) + le(0, 4) // its length
        + thumbnail;
    const QByteArray body = QByteArray("Exif\0\0", 6) + exif;
    QByteArray segment("\xFF\xE1", 2);
    segment.append(char((body.size() + 2) >> 8)).append(char((body.size() + 2) & 0xFF)).append(body);
    return jpeg.left(2) + segment + jpeg.mid(2);
}

// A field of a TIFF's first directory beyond those that hold the picture.
struct TiffField {
    quint16 tag, type;
    quint64 count;
    QByteArray value; // kept in the entry when it fits there
};

// An uncompressed little-endian RGB TIFF (BigTIFF when big) of picture in
// one strip, with extra fields: header, pixels, directory, then the values
// the directory keeps outside itself.
inline QByteArray tiff(const QImage& picture, bool big, std::vector<TiffField> extra = {})
{
    const auto le = [](quint64 v, int n) {
        QByteArray b;
        for (int i = 0; i < n; ++i)
            b.append(char((v >> (8 * i)) & 0xFF));
        return b;
    };
    const QImage rgb = picture.convertToFormat(QImage::Format_RGB888);
    QByteArray pixels;
    for (int y = 0; y < rgb.height(); ++y)
        pixels.append(reinterpret_cast<const char*>(rgb.constScanLine(y)), rgb.width() * 3);
    const int header = big ? 16 : 8, inEntry = big ? 8 : 4, countBytes = big ? 8 : 2, entryBytes = big ? 20 : 12;
    const quint64 w = quint64(rgb.width()), h = quint64(rgb.height());
    constexpr quint16 kShort = 3, kLong = 4;
    std::vector<TiffField> fields { { 256, kLong, 1, le(w, 4) }, { 257, kLong, 1, le(h, 4) },
        { 258, kShort, 3, le(8, 2) + le(8, 2) + le(8, 2) }, { 259, kShort, 1, le(1, 2) }, { 262, kShort, 1, le(2, 2) },
        { 273, kLong, 1, le(quint64(header), 4) }, { 277, kShort, 1, le(3, 2) }, { 278, kLong, 1, le(h, 4) },
        { 279, kLong, 1, le(quint64(pixels.size()), 4) } };
    fields.insert(fields.end(), extra.begin(), extra.end());
    std::stable_sort(fields.begin(), fields.end(), [](const TiffField& a, const TiffField& b) { return a.tag < b.tag; });
    const quint64 directory = quint64(header + pixels.size());
    const quint64 outside = directory + quint64(countBytes) + fields.size() * quint64(entryBytes) + quint64(inEntry);
    QByteArray out = big ? QByteArray("II") + le(43, 2) + le(8, 2) + le(0, 2) + le(directory, 8)
                         : QByteArray("II") + le(42, 2) + le(directory, 4);
    out += pixels + le(fields.size(), countBytes);
    QByteArray values;
    for (const TiffField& f : fields) {
        out += le(f.tag, 2) + le(f.type, 2) + le(f.count, inEntry);
        if (f.value.size() <= inEntry) {
            out += f.value + QByteArray(inEntry - f.value.size(), '\0');
        } else {
            out += le(outside + quint64(values.size()), inEntry);
            values += f.value;
        }
    }
    return out + le(0, inEntry) + values;
}

} // namespace EverydayPictures
