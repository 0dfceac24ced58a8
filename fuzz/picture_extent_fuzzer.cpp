// libFuzzer target for the walk that finds where a picture ends inside its
// file: a JPEG's markers and scans, a PNG's chunks, a TIFF's or BigTIFF's
// first directory and the strips or tiles it names. Every input is walked as
// each of the three formats, from memory as the import walks a JPEG it holds.
// The walk must end within the input, and keep no more than a few blocks of
// it whatever the input claims (libFuzzer's malloc and RSS limits).

#include "pictures/picture_extent.h"

#include <QBuffer>
#include <QByteArray>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

void check(bool condition, const char* what)
{
    if (!condition) {
        std::fprintf(stderr, "broken: %s\n", what);
        std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray input
        = QByteArray::fromRawData(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    for (const char* format : { "jpeg", "png", "tiff" }) {
        QBuffer bytes;
        bytes.setData(input);
        check(bytes.open(QIODevice::ReadOnly), "the input opens");
        const std::optional<qint64> end = PictureExtent::End(bytes, format);
        if (!end)
            continue;
        check(*end > 0 && *end <= input.size(), "the picture ends within its file");
        // A TIFF's pieces lie anywhere: it is taken whole.
        check(QByteArrayView(format) != "tiff" || *end == input.size(), "a TIFF taken whole");
        // The smallest whole picture of each: a JPEG's start, a scan and its
        // end; a PNG's signature, header chunk and end chunk.
        check(QByteArrayView(format) != "jpeg" || *end >= 8, "a JPEG of markers alone");
        check(QByteArrayView(format) != "png" || *end >= 8 + 12 + 12, "a PNG without its chunks");
    }
    return 0;
}
