#pragma once

#include "state/pictures.h"

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>

#include <functional>

// The one reader of picture files: the picture window's pictures, the
// imports into the picture store, and the pictures the program is installed
// with (the chimes' tubes, the record key). Outside files may be anything,
// so every read goes through the same checks before anything is decoded:
// a regular file (a FIFO, a device or a folder under a picture's name never
// blocks), a format we read told by its content, the picture whole within
// the file, as its format's own structure has it (a copy or an install
// broken off is refused, so the decoder never fills it in with grey or
// prints a complaint of its own; what follows a picture's end, as a phone's
// motion photo carries its video, is passed over), and the size limits. A large picture is decoded straight to about the size it
// is shown at, so a big file never sits whole in memory. Any thread.
namespace PictureLoader {

// The largest picture read: 100 million pixels, at most 32767 on a side, in
// a file of at most kMaxBytes (a little more than such a picture takes at
// 4 bytes a pixel, which is also what a decoder may allocate).
inline constexpr qint64 kMaxPixels = 100'000'000;
inline constexpr int kMaxSide = 32767;
inline constexpr qint64 kMaxBytes = kMaxPixels * 4 + 16 * 1024 * 1024;
static_assert(
    kMaxBytes == Pictures::kLargestPictureFile, "the layers below judge picture files by the same limit");

// The picture at path, scaled down on reading (keeping its proportions) so
// that it is no larger than fitInto when that is given; a null image when it
// cannot be shown. size, when given, receives the picture's own size. A
// picture is given, and its size told, as it is shown: turned upright as its
// Exif Orientation says (a phone's portrait photo is stored on its side).
QImage Load(const QString& path, QSize fitInto = {}, QSize* size = nullptr);
// The same, decoded at the size readSize gives for the picture's own size
// (read from the header), proportions kept or not; at its own size when
// that is no smaller in both directions.
QImage LoadScaled(const QString& path, const std::function<QSize(QSize own)>& readSize, QSize* size = nullptr);
// Whether Load may give the picture at path, from its header and its structure
// alone: a regular file in a format we read, whole, within the limits.
// Nothing is decoded.
bool CanLoad(const QString& path);
// The same from its header alone (for a TIFF, its directory), without
// walking its pixels: a copy broken off passes here and is refused when
// read. Counting a folder's pictures reads only the start of each file.
bool LooksLoadable(const QString& path);

// A picture read for the picture store from one read of its file: decoded
// at its own size, or, for a JPEG, decoded no larger than jpegFitInto
// (keeping its proportions) to prove it whole, with its bytes from the file's
// start to the picture's end, which the store copies as they are (so a
// JPEG's file, and it alone, is held whole while it is read).
struct ForStore {
    QImage image; // null when the picture cannot be shown
    QSize own; // the picture's size, as shown
    QByteArray jpeg; // empty for any other format
};
ForStore ReadForStore(const QString& path, QSize jpegFitInto);

// A picture read whole or not at all, with why not, so that the window
// drawing it can put its own plain picture in its place and say once why.
struct Picture {
    QImage image; // null whenever fault is set
    // After the file's name: "is missing", "cannot be read", "cannot be
    // read: Qt has no TIFF reader here (…)", "is too large", "is damaged";
    // empty when read.
    QString fault;
};
// The picture at path, which must be in format ("PNG", "TIFF"), at its own
// size.
Picture ReadWhole(const QString& path, const char* format);

// The bytes of the JPEG picture at path, as they are, from the file's start
// to the picture's end, after the same checks (the picture store copies a
// JPEG without decoding it again, and without what follows it); empty, with
// why in *error, when it does not pass them.
QByteArray JpegBytes(const QString& path, QString* error = nullptr);

// The spare picture shipped with the program ("SpareScene.jpg" in the
// installed data folder), read once; a dark picture of our own drawing when
// that file is missing.
const QImage& SpareScene();

} // namespace PictureLoader
