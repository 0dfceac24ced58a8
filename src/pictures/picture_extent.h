#pragma once

#include <QByteArray>
#include <QIODevice>

#include <optional>

// Where a picture ends inside its file, found by walking the format's own
// structure from the start: a JPEG's markers and segments to the end of its
// last scan, a PNG's chunks to IEND, a TIFF's (or BigTIFF's) first directory
// and the strips or tiles it points at. Whatever follows a picture's end (a
// phone's motion photo carries its video there) is no part of it. A picture
// that runs past the end of its file is a copy broken off: the decoders fill
// the missing part with grey and call it read, so it never gets to them.
// Any thread; reads the file (or the bytes of one, held in a QBuffer) through
// its own position.
namespace PictureExtent {

// The number of bytes from the file's start that make up its picture, in
// format as QImageReader names it ("jpeg", "png", "tiff"; any other is taken
// whole); nothing when the picture is not whole within the file.
std::optional<qint64> End(QIODevice& file, const QByteArray& format);

} // namespace PictureExtent
