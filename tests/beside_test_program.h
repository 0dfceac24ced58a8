#pragma once

#include <QCoreApplication>
#include <QDir>
#include <QString>

// A file or folder that the build names relative to the test program's own
// folder: an absolute path compiled in would make the test's object differ
// from one clone to the next, so no clone could reuse another's compile.
inline QString besideTestProgram(const char* relative)
{
    return QDir::cleanPath(QCoreApplication::applicationDirPath() + QLatin1Char('/') + QString::fromUtf8(relative));
}
