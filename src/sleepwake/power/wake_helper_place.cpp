#include "sleepwake/power/wake_helper_place.h"

#include "services/safe_files.h"

#include <QByteArray>
#include <QChar>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLatin1String>
#include <QString>
#include <QStringList>
#include <QXmlStreamReader>
#include <QtGlobal>

#include <climits>
#include <cstddef>

#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

namespace WakeHelperPlace {

namespace {

// Where polkit reads the actions it knows, and our action's name and file.
const char* const kPolkitActions = "/usr/share/polkit-1/actions";
const char* const kWakeAction = "io.glimwaver.wakealarm";
const char* const kWakeActionFile = "io.glimwaver.wakealarm.policy";

constexpr mode_t kOthersWrite = S_IWGRP | S_IWOTH;
// As many links as the system itself follows in one path (Linux's limit).
constexpr int kMostLinks = 40;

// Why the file or folder just read (not followed if a link) lets someone
// other than root (or trusted) change what the path leads to; empty when it
// does not. A link's own permissions mean nothing: only its owner and its
// folder do.
QString unsafeStep(const QString& step, const struct stat& info, bool last, uid_t trusted)
{
    if (info.st_uid != 0 && info.st_uid != trusted)
        return trusted == kRootOnly
            ? QStringLiteral("%1 does not belong to root").arg(step)
            : QStringLiteral("%1 does not belong to root or account %2").arg(step).arg(trusted);
    if (S_ISLNK(info.st_mode))
        return {};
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

// Where a link leads, as written in it; empty when it cannot be read.
QString linkText(const QString& link)
{
    QByteArray text(PATH_MAX, '\0');
    const ssize_t length = ::readlink(QFile::encodeName(link).constData(), text.data(), size_t(text.size()));
    if (length <= 0 || length >= text.size())
        return {};
    text.truncate(length);
    return QFile::decodeName(text);
}

// The program a polkit action file lets pkexec run (its exec.path
// annotation); empty when it names none or cannot be read.
QString actionProgram(const QString& action)
{
    const SafeFiles::ReadOutcome read = SafeFiles::ReadWholeFile(action);
    if (!read.ok())
        return {};
    QXmlStreamReader xml(read.contents);
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement() && xml.name() == QLatin1String("annotate")
            && xml.attributes().value(QLatin1String("key")) == QLatin1String("org.freedesktop.policykit.exec.path"))
            return xml.readElementText();
    }
    return {};
}

bool sameFile(const QString& a, const QString& b)
{
    struct stat one {};
    struct stat other {};
    return ::stat(QFile::encodeName(a).constData(), &one) == 0 && ::stat(QFile::encodeName(b).constData(), &other) == 0
        && one.st_dev == other.st_dev && one.st_ino == other.st_ino;
}

// The installed program's prefix, as its real path gives it; empty without
// an application object.
QString installedPrefix()
{
    if (QCoreApplication::instance() == nullptr)
        return {};
    return QDir::cleanPath(QCoreApplication::applicationDirPath() + QStringLiteral("/.."));
}

} // namespace

bool Installed()
{
    // `cmake --install` puts the program in <prefix>/bin (src/app); the build
    // tree's is in src/app.
    return QCoreApplication::instance() != nullptr
        && QFileInfo(QCoreApplication::applicationDirPath()).fileName() == QLatin1String("bin");
}

QStringList Actions()
{
    QStringList actions { QStringLiteral("%1/%2").arg(QLatin1String(kPolkitActions), QLatin1String(kWakeActionFile)) };
    if (Installed())
        actions << QStringLiteral("%1/share/polkit-1/actions/%2").arg(installedPrefix(), QLatin1String(kWakeActionFile));
    return actions;
}

QStringList Places()
{
    QStringList places;
    if (Installed())
        places << installedPrefix() + QStringLiteral("/" GLIMWAVER_WAKE_HELPER);
    const QString built = QStringLiteral(GLIMWAVER_WAKE_HELPER_PATH);
    if (!places.contains(built))
        places << built;
    return places;
}

QString Unsafe(const QString& path, uid_t trusted)
{
    if (!path.startsWith(u'/'))
        return QStringLiteral("%1 is not a full path").arg(path);
    // Each step from the root down, as the system walks the path: a link's
    // text takes its place on the way, from the root if it starts there.
    // folder is always a real folder, with no link in it, already checked.
    struct stat info {};
    if (::lstat("/", &info) != 0)
        return QStringLiteral("/ cannot be read");
    QStringList ahead = path.split(u'/', Qt::SkipEmptyParts);
    if (ahead.isEmpty())
        return QStringLiteral("/ is not a program");
    if (const QString why = unsafeStep(QStringLiteral("/"), info, false, trusted); !why.isEmpty())
        return why;
    QString folder;
    bool reachedProgram = false;
    int links = 0;
    while (!ahead.isEmpty()) {
        const QString name = ahead.takeFirst();
        if (name == QLatin1String("."))
            continue;
        if (name == QLatin1String("..")) {
            folder.truncate(qMax(qsizetype(0), folder.lastIndexOf(u'/')));
            continue;
        }
        const QString step = folder + u'/' + name;
        if (::lstat(QFile::encodeName(step).constData(), &info) != 0)
            return QStringLiteral("%1 is not there").arg(step);
        const bool last = ahead.isEmpty();
        if (const QString why = unsafeStep(step, info, last, trusted); !why.isEmpty())
            return why;
        if (S_ISLNK(info.st_mode)) {
            if (++links > kMostLinks)
                return QStringLiteral("%1 leads through too many links").arg(path);
            const QString text = linkText(step);
            if (text.isEmpty())
                return QStringLiteral("the link %1 cannot be read").arg(step);
            if (text.startsWith(u'/'))
                folder.clear();
            ahead = text.split(u'/', Qt::SkipEmptyParts) + ahead;
            continue;
        }
        folder = step;
        reachedProgram = last;
    }
    return reachedProgram ? QString() : QStringLiteral("%1 is not a program").arg(path);
}

QString Missing(const QString& place, bool installed)
{
    if (installed)
        return QStringLiteral("The wake-up helper %1 is not installed. GlimWaver's install puts it there: an "
                              "administrator can install GlimWaver again.")
            .arg(place);
    return QStringLiteral("The wake-up helper %1 is not installed. An administrator can install it with "
                          "scripts/install-wake-helper.sh.")
        .arg(place);
}

QString Refused(const QString& place, bool installed)
{
    QString why = QStringLiteral("You may not set the computer's wake alarm: polkit's folder %1 has no action %2 for "
                                 "the wake-up helper %3, or it does not cover this session.")
                      .arg(QLatin1String(kPolkitActions), QLatin1String(kWakeAction), place);
    if (!installed)
        return why + QStringLiteral(" An administrator can install it with scripts/install-wake-helper.sh.");
    const QString left = QStringLiteral("%1/share/polkit-1/actions/%2").arg(installedPrefix(), QLatin1String(kWakeActionFile));
    if (!installedPrefix().isEmpty() && QFileInfo::exists(left))
        why += QStringLiteral(" GlimWaver's install left the action in %1: an administrator can copy it there.").arg(left);
    return why;
}

Found Find(const QStringList& places, bool installed, const QStringList& actions, uid_t trusted)
{
    QString firstWhy;
    for (const QString& place : places) {
        if (!QFileInfo::exists(place))
            continue;
        const QString why = Unsafe(place, trusted);
        if (why.isEmpty()) {
            for (const QString& action : actions) {
                const QString named = actionProgram(action);
                if (named == place)
                    break;
                if (!named.isEmpty() && sameFile(named, place) && Unsafe(named, trusted).isEmpty())
                    return { named, {} };
            }
            return { place, {} };
        }
        if (firstWhy.isEmpty())
            firstWhy = QStringLiteral("The wake-up helper %1 is not run: %2.").arg(place, why);
    }
    if (firstWhy.isEmpty())
        firstWhy = Missing(places.isEmpty() ? QStringLiteral("glimwaver-wakealarm") : places.constFirst(), installed);
    return { {}, firstWhy };
}

} // namespace WakeHelperPlace
