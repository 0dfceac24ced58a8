#pragma once

#include <QImage>
#include <QSize>
#include <QString>

#include <functional>

// Reading a picture file for the picture window. Outside files may be
// anything: the size is read from the header first, and a picture larger
// than the limits, one that is not a picture, is cut short or does not
// decode gives a null image, which the window replaces by the spare
// picture. A large picture is decoded straight to about the size it is
// shown at, so a big file never sits whole in memory. Any thread.
namespace PictureLoader {

// The largest picture read: 100 million pixels, at most 32767 on a side.
inline constexpr qint64 kMaxPixels = 100'000'000;
inline constexpr int kMaxSide = 32767;

// The picture at path, scaled down on reading (keeping its proportions) so
// that it is no larger than fitInto when that is given; a null image when it
// cannot be shown. size, when given, receives the picture's own size.
QImage Load(const QString& path, QSize fitInto = {}, QSize* size = nullptr);
// The same, decoded at the size readSize gives for the picture's own size
// (read from the header), proportions kept or not; at its own size when
// that is no smaller in both directions.
QImage LoadScaled(const QString& path, const std::function<QSize(QSize own)>& readSize, QSize* size = nullptr);
// Whether Load may give the picture at path, from its header alone: a
// regular file in a format we read, within the limits. Nothing is decoded.
bool CanLoad(const QString& path);

// The spare picture shipped with the program ("SpareScene.jpg" in the
// installed data folder), read once; a dark picture of our own drawing when
// that file is missing.
const QImage& SpareScene();

} // namespace PictureLoader
