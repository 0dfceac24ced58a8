#include "sleepwake/power/wake_helper_place.h"

#include <QChar>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QStringList>

#include <sys/stat.h>
#include <sys/types.h>

namespace WakeHelperPlace {

namespace {

constexpr mode_t kOthersWrite = S_IWGRP | S_IWOTH;

// Why the one file or folder (not followed if a link) lets someone other
// than root change what the path leads to; empty when it does not.
QString unsafeStep(const QString& step, bool last)
{
    struct stat info {};
    if (::lstat(QFile::encodeName(step).constData(), &info) != 0)
        return QStringLiteral("%1 cannot be read").arg(step);
    if (S_ISLNK(info.st_mode))
        return QStringLiteral("%1 was replaced while it was checked").arg(step);
    if (info.st_uid != 0)
        return QStringLiteral("%1 does not belong to root").arg(step);
    if (last) {
        if (!S_ISREG(info.st_mode) || (info.st_mode & S_IXUSR) == 0)
            return QStringLiteral("%1 is not a program").arg(step);
        if ((info.st_mode & kOthersWrite) != 0)
            return QStringLiteral("%1 may be changed by others than root").arg(step);
        return {};
    }
    if (!S_ISDIR(info.st_mode))
        return QStringLiteral("%1 is not a folder").arg(step);
    if ((info.st_mode & kOthersWrite) != 0 && (info.st_mode & S_ISVTX) == 0)
        return QStringLiteral("the folder %1 may be changed by others than root").arg(step);
    return {};
}

} // namespace

QStringList Places()
{
    QStringList places;
    if (QCoreApplication::instance() != nullptr)
        places << QDir::cleanPath(
            QCoreApplication::applicationDirPath() + QStringLiteral("/../libexec/glimwaver/glimwaver-wakealarm"));
    const QString built = QStringLiteral(GLIMWAVER_WAKE_HELPER_PATH);
    if (!places.contains(built))
        places << built;
    return places;
}

QString Unsafe(const QString& path)
{
    const QString real = QFileInfo(path).canonicalFilePath();
    if (real.isEmpty())
        return QStringLiteral("%1 is not there").arg(path);
    // Each folder from the root down, then the file itself.
    QString step;
    const QStringList parts = real.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    if (const QString why = unsafeStep(QStringLiteral("/"), parts.isEmpty()); !why.isEmpty())
        return why;
    for (qsizetype i = 0; i < parts.size(); ++i) {
        step += QLatin1Char('/') + parts[i];
        if (const QString why = unsafeStep(step, i + 1 == parts.size()); !why.isEmpty())
            return why;
    }
    return {};
}

Found Find(const QStringList& places)
{
    QString firstWhy;
    for (const QString& place : places) {
        if (!QFileInfo::exists(place))
            continue;
        const QString why = Unsafe(place);
        if (why.isEmpty())
            return { QFileInfo(place).canonicalFilePath(), {} };
        if (firstWhy.isEmpty())
            firstWhy = QStringLiteral("The wake-up helper %1 is not run: %2.").arg(place, why);
    }
    if (firstWhy.isEmpty())
        firstWhy = QStringLiteral("The wake-up helper %1 is not installed. An administrator can install it with "
                                  "scripts/install-wake-helper.sh.")
                       .arg(places.isEmpty() ? QStringLiteral("glimwaver-wakealarm") : places.constLast());
    return { {}, firstWhy };
}

} // namespace WakeHelperPlace
