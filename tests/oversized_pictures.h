#pragma once

#include <QByteArray>
#include <QtEndian>

#include <cstring>

// Picture files whose headers claim width × height but carry no pixels:
// what a decoder would be asked to allocate for a picture far beyond the
// program's limits. Each is whole as its format has it (its end where the
// format puts it), so only its size tells it apart.
namespace OversizedPictures {

inline quint32 pngCrc(const QByteArray& bytes)
{
    quint32 crc = 0xFFFFFFFFu;
    for (const char c : bytes) {
        crc ^= quint8(c);
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

inline QByteArray pngChunk(const QByteArray& type, const QByteArray& data)
{
    QByteArray out(4, '\0');
    qToBigEndian(quint32(data.size()), out.data());
    out.append(type + data);
    char crc[4];
    qToBigEndian(pngCrc(type + data), crc);
    return out.append(crc, 4);
}

// A PNG of 8-bit RGB: its header, an empty IDAT and the IEND chunk. The
// decoder reads its size without a word.
inline QByteArray png(quint32 width, quint32 height)
{
    char header[13];
    qToBigEndian(width, header);
    qToBigEndian(height, header + 4);
    std::memcpy(header + 8, "\x08\x02\x00\x00\x00", 5);
    return QByteArray("\x89PNG\r\n\x1A\n", 8) + pngChunk("IHDR", QByteArray(header, 13))
        + pngChunk("IDAT", {}) + pngChunk("IEND", {});
}

// A little-endian grey TIFF of one LZW strip of one byte, which lies within
// the file (a compressed strip's length is not held against the picture's
// size, so the decoder reads the header without a word).
inline QByteArray tiff(quint32 width, quint32 height)
{
    struct Entry {
        quint16 tag, type;
        quint32 count, value;
    };
    const Entry entries[] = {
        { 256, 4, 1, width }, // ImageWidth
        { 257, 4, 1, height }, // ImageLength
        { 258, 3, 1, 8 }, // BitsPerSample
        { 259, 3, 1, 5 }, // Compression: LZW
        { 262, 3, 1, 1 }, // PhotometricInterpretation: black is zero
        { 273, 4, 1, 0 }, // StripOffsets, set below
        { 277, 3, 1, 1 }, // SamplesPerPixel
        { 278, 4, 1, height }, // RowsPerStrip
        { 279, 4, 1, 1 }, // StripByteCounts
    };
    constexpr int kEntries = sizeof entries / sizeof entries[0];
    const quint32 strip = 8 + 2 + 12 * kEntries + 4;
    QByteArray out("II*\0", 4);
    auto put = [&out](quint32 value, int bytes) {
        for (int i = 0; i < bytes; ++i)
            out.append(char((value >> (8 * i)) & 0xFF));
    };
    put(8, 4);
    put(kEntries, 2);
    for (const Entry& e : entries) {
        put(e.tag, 2);
        put(e.type, 2);
        put(e.count, 4);
        put(e.tag == 273 ? strip : e.value, 4);
    }
    put(0, 4); // no next directory
    out.append('\0'); // the strip
    return out;
}

} // namespace OversizedPictures
