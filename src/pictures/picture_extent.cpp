#include "pictures/picture_extent.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace PictureExtent {

namespace {

// The file read one block at a time: the walks go mostly forward, and a
// file of hundreds of megabytes is never held whole.
class FileBytes {
public:
    explicit FileBytes(QIODevice& file)
        : m_file(file)
        , m_size(file.size())
    {
    }
    qint64 size() const { return m_size; }

    // The byte at `at`; -1 past the end or when it cannot be read.
    int at(qint64 at)
    {
        if (!hold(at))
            return -1;
        return quint8(m_block[qsizetype(at - m_start)]);
    }

    // The unsigned big-endian number in the n bytes (at most 8) at `at`.
    std::optional<quint64> bigEndian(qint64 at, int n)
    {
        quint64 v = 0;
        for (int i = 0; i < n; ++i) {
            const int byte = this->at(at + i);
            if (byte < 0)
                return std::nullopt;
            v = (v << 8) | quint64(byte);
        }
        return v;
    }

    // Where the first 0xFF at or after from lies; nothing when none is left.
    std::optional<qint64> nextFF(qint64 from)
    {
        while (hold(from)) {
            const char* block = m_block.constData();
            const qsizetype offset = qsizetype(from - m_start);
            const void* hit = std::memchr(block + offset, 0xFF, size_t(m_block.size() - offset));
            if (hit != nullptr)
                return m_start + (static_cast<const char*>(hit) - block);
            from = m_start + m_block.size();
        }
        return std::nullopt;
    }

    // Exactly n bytes from `at`, or nothing.
    std::optional<QByteArray> bytes(qint64 at, qint64 n)
    {
        if (at < 0 || n < 0 || at > m_size || n > m_size - at || !m_file.seek(at))
            return std::nullopt;
        QByteArray read = m_file.read(n);
        if (read.size() != n)
            return std::nullopt;
        return read;
    }

private:
    // Makes the block hold the byte at `at`.
    bool hold(qint64 at)
    {
        if (at >= m_start && at < m_start + m_block.size())
            return true;
        if (at < 0 || at >= m_size || !m_file.seek(at))
            return false;
        constexpr qint64 kBlock = 64 * 1024;
        m_block = m_file.read(std::min(kBlock, m_size - at));
        m_start = at;
        return !m_block.isEmpty();
    }

    QIODevice& m_file;
    qint64 m_size;
    QByteArray m_block;
    qint64 m_start = 0;
};

// A JPEG ends at the end-of-image marker after its last scan. Markers and
// the segments they head are walked by their lengths (an embedded thumbnail,
// with markers of its own, lies inside one); a scan's coded data runs to the
// first 0xFF that is neither a stuffed 0x00 nor a restart marker. A
// progressive picture has several scans, with tables between them.
std::optional<qint64> jpegEnd(FileBytes& in)
{
    if (in.at(0) != 0xFF || in.at(1) != 0xD8)
        return std::nullopt;
    const auto restart = [](int code) { return code >= 0xD0 && code <= 0xD7; };
    qint64 pos = 2;
    bool scanned = false;
    for (;;) {
        // A marker: 0xFF, any number of 0xFF fill bytes, its code.
        if (in.at(pos) != 0xFF)
            return std::nullopt;
        while (in.at(pos) == 0xFF)
            ++pos;
        const int code = in.at(pos++);
        if (code == 0xD9) // end of image
            return scanned ? std::optional<qint64>(pos) : std::nullopt;
        if (code < 0 || code == 0x00 || code == 0xD8)
            return std::nullopt;
        if (code == 0x01 || restart(code)) // markers without a segment
            continue;
        const std::optional<quint64> length = in.bigEndian(pos, 2);
        if (!length || *length < 2)
            return std::nullopt;
        pos += qint64(*length);
        if (code != 0xDA) // anything but the start of a scan
            continue;
        scanned = true;
        for (;;) {
            const std::optional<qint64> ff = in.nextFF(pos);
            if (!ff)
                return std::nullopt;
            // As the decoder reads it: fill bytes, then 0x00 for a coded 0xFF.
            qint64 after = *ff + 1;
            while (in.at(after) == 0xFF)
                ++after;
            const int next = in.at(after);
            if (next == 0x00 || restart(next)) {
                pos = after + 1;
                continue;
            }
            pos = *ff;
            break;
        }
    }
}

// A PNG ends with its IEND chunk; each chunk's length is held against the
// file, the first must be the header.
std::optional<qint64> pngEnd(FileBytes& in)
{
    static const QByteArray signature("\x89PNG\r\n\x1A\n", 8);
    for (int i = 0; i < signature.size(); ++i)
        if (in.at(i) != quint8(signature[i]))
            return std::nullopt;
    constexpr quint64 kHeader = 0x49484452, kEnd = 0x49454E44; // "IHDR", "IEND"
    qint64 pos = signature.size();
    for (bool first = true;; first = false) {
        const std::optional<quint64> length = in.bigEndian(pos, 4);
        const std::optional<quint64> type = in.bigEndian(pos + 4, 4);
        // Length, type, data and check sum.
        if (!length || !type || *length > 0x7FFFFFFF || qint64(*length) + 12 > in.size() - pos)
            return std::nullopt;
        const qint64 end = pos + 12 + qint64(*length);
        if (first && *type != kHeader)
            return std::nullopt;
        if (*type == kEnd)
            return end;
        pos = end;
    }
}

// A TIFF's pieces lie anywhere in the file, so it is whole when its header,
// its first directory (the picture the decoder reads), every value that
// directory keeps outside itself and every strip or tile of pixels lie
// within the file. BigTIFF is the same with 8-byte counts and offsets.
// Crafted files name millions of pieces, so nothing is kept per piece: each
// offset is read beside its count, a block of each at a time.
std::optional<qint64> tiffEnd(FileBytes& in)
{
    const std::optional<QByteArray> header = in.bytes(0, std::min<qint64>(in.size(), 16));
    if (!header || header->size() < 8)
        return std::nullopt;
    const bool little = header->startsWith("II");
    if (!little && !header->startsWith("MM"))
        return std::nullopt;
    const auto number = [little](const QByteArray& data, qint64 at, int bytes) {
        quint64 v = 0;
        for (int i = 0; i < bytes; ++i)
            v = (v << 8) | quint8(data[qsizetype(at + (little ? bytes - 1 - i : i))]);
        return v;
    };
    const quint64 version = number(*header, 2, 2);
    const bool big = version == 43;
    if (!big && version != 42)
        return std::nullopt;
    if (big && (header->size() < 16 || number(*header, 4, 2) != 8 || number(*header, 6, 2) != 0))
        return std::nullopt;
    // The sizes of the entry count, of an entry and of a value kept in an entry.
    const int countBytes = big ? 8 : 2, entryBytes = big ? 20 : 12, inEntryBytes = big ? 8 : 4;
    const quint64 size = quint64(in.size());
    const quint64 directory = number(*header, big ? 8 : 4, inEntryBytes);
    if (directory >= size)
        return std::nullopt;
    const std::optional<QByteArray> count = in.bytes(qint64(directory), countBytes);
    if (!count)
        return std::nullopt;
    const quint64 entries = number(*count, 0, countBytes);
    // More entries than a classic TIFF can hold is no picture of ours.
    constexpr quint64 kMostEntries = 0xFFFF;
    if (entries == 0 || entries > kMostEntries)
        return std::nullopt;
    // The entries and the next directory's offset.
    const std::optional<QByteArray> table
        = in.bytes(qint64(directory) + countBytes, qint64(entries) * entryBytes + inEntryBytes);
    if (!table)
        return std::nullopt;
    // Bytes per value of the field types TIFF and BigTIFF define; 0 for a
    // type they do not. A field of an unknown type is passed over, as the
    // decoder does: with no size for its values, where they lie says nothing.
    constexpr std::array<int, 19> kTypeBytes { 0, 1, 1, 2, 4, 8, 1, 1, 2, 4, 8, 4, 8, 4, 0, 0, 8, 8, 8 };
    // The whole-number types a list of pieces comes in: bytes, shorts,
    // longs and BigTIFF's 8-byte longs, signed or not.
    const auto wholeNumbers = [](quint64 type) {
        return type == 1 || type == 3 || type == 4 || type == 6 || type == 8 || type == 9 || type == 16 || type == 17;
    };
    // A list of pieces' offsets or byte counts: n values of `bytes` each,
    // kept in the entry (inEntry, from the table at `at`) or in the file at `at`.
    struct List {
        bool found = false;
        quint64 n = 0;
        int bytes = 0;
        bool inEntry = false;
        qint64 at = 0;
    };
    // Strip offsets and byte counts, tile offsets and byte counts.
    constexpr std::array<quint64, 4> kPieceTags { 273, 279, 324, 325 };
    std::array<List, 4> lists;
    for (quint64 e = 0; e < entries; ++e) {
        const qint64 at = qint64(e) * entryBytes;
        const quint64 tag = number(*table, at, 2), type = number(*table, at + 2, 2);
        const quint64 n = number(*table, at + 4, inEntryBytes);
        const int bytes = type < kTypeBytes.size() ? kTypeBytes[type] : 0;
        if (bytes == 0)
            continue;
        // Values that long cannot lie within the file.
        if (n > size)
            return std::nullopt;
        const quint64 length = n * quint64(bytes);
        const bool inEntry = length <= quint64(inEntryBytes);
        const qint64 valueAt = at + 4 + inEntryBytes;
        const quint64 values = inEntry ? 0 : number(*table, valueAt, inEntryBytes);
        if (!inEntry && (values > size || length > size - values))
            return std::nullopt;
        const auto piece = std::find(kPieceTags.begin(), kPieceTags.end(), tag);
        if (piece == kPieceTags.end())
            continue;
        List& list = lists[size_t(piece - kPieceTags.begin())];
        // A list named twice leaves the picture's pieces in doubt.
        if (list.found || !wholeNumbers(type))
            return std::nullopt;
        list = { true, n, bytes, inEntry, inEntry ? valueAt : qint64(values) };
    }
    // More pieces than a picture within the limits can be cut into is no
    // picture of ours: strips and tiles together.
    constexpr quint64 kMostPieces = 1 << 20;
    const List& strips = lists[0];
    const List& tiles = lists[2];
    if (strips.n + tiles.n > kMostPieces)
        return std::nullopt;
    bool anyPieces = false;
    for (size_t kind = 0; kind < lists.size(); kind += 2) {
        const List& offsets = lists[kind];
        const List& counts = lists[kind + 1];
        if (!offsets.found && !counts.found)
            continue;
        if (!offsets.found || !counts.found || offsets.n != counts.n || offsets.n == 0)
            return std::nullopt;
        anyPieces = true;
        // The values of piece `first` on, at most kBlock of them.
        constexpr quint64 kBlock = 4096;
        const auto block = [&](const List& list, quint64 first, quint64 n) -> std::optional<QByteArray> {
            if (list.inEntry)
                return table->mid(list.at, inEntryBytes);
            return in.bytes(list.at + qint64(first) * list.bytes, qint64(n) * list.bytes);
        };
        for (quint64 first = 0; first < offsets.n; first += kBlock) {
            const quint64 n = std::min(kBlock, offsets.n - first);
            const std::optional<QByteArray> at = block(offsets, first, n);
            const std::optional<QByteArray> length = block(counts, first, n);
            if (!at || !length)
                return std::nullopt;
            for (quint64 i = 0; i < n; ++i) {
                const quint64 offset = number(*at, qint64(i) * offsets.bytes, offsets.bytes);
                const quint64 bytes = number(*length, qint64(i) * counts.bytes, counts.bytes);
                if (offset > size || bytes > size - offset)
                    return std::nullopt;
            }
        }
    }
    if (!anyPieces)
        return std::nullopt;
    return in.size();
}

} // namespace

std::optional<qint64> End(QIODevice& file, const QByteArray& format)
{
    FileBytes in(file);
    if (format == "jpeg")
        return jpegEnd(in);
    if (format == "png")
        return pngEnd(in);
    if (format == "tiff")
        return tiffEnd(in);
    return in.size();
}

} // namespace PictureExtent
