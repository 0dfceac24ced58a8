#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

// A picture the program is installed with (the chimes' tubes, the record
// key), read whole or not at all, so that the window drawing it can put its
// own plain picture in its place and say once why.
struct PictureFile {
    QImage image;  // null whenever fault is set
    QString fault; // "is missing", "cannot be read…", "is damaged"; empty when read

    // Reads the regular file at path as format ("PNG", "TIFF"). whole tells
    // a file cut short (a copy or an install broken off) apart before it is
    // decoded, so the decoder prints nothing of its own.
    static PictureFile read(const QString& path, const char* format, bool (*whole)(const QByteArray&));
};
