/*
 * Screens update archives, installs unpacked versions by renaming folders, and clears old ones
 * away. MakeStagingFolder() provides the place to unpack, ScreenArchive() must pass before
 * unpacking, and Install() then moves the result to its final name and switches the link. State
 * lives only on disk: the names under versions/, the marker file in each installed folder and the
 * "current" link. RemoveOldVersions() relies on the staging prefix and the marker that the other
 * functions leave there.
 */
#include "app/update/update_install.h"

#include "services/file_helpers.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>
#include <QStringList>
#include <QTemporaryDir>
#include <QUuid>

#include <zip.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace UpdateInstall {

namespace {

fs::path toPath(const QString& path)
{
    // Goes through Qt's file name encoding, so std::filesystem sees the same bytes on disk as
    // QFile does.
    return fs::path(QFile::encodeName(path).toStdString());
}

QString versionsFolder(const QString& dataFolder)
{
    return QDir(dataFolder).filePath(QStringLiteral("versions"));
}

QString currentLink(const QString& dataFolder)
{
    return QDir(dataFolder).filePath(QStringLiteral("current"));
}

// With topFolder "App", "App/bin/x" passes, while "Other/x" fails on its first part and "App/../x"
// on its second. Empty parts are dropped, so "App//x" counts as "App/x".
bool entryNameIsSafe(const QString& name, const QString& topFolder)
{
    if (name.isEmpty() || name.startsWith(u'/') || name.contains(u'\\') || name.contains(QChar(0)))
        return false;
    const QStringList parts = name.split(u'/', Qt::SkipEmptyParts);
    if (parts.isEmpty() || parts.first() != topFolder)
        return false;
    for (const QString& part : parts)
        if (part == QLatin1String("..") || part == QLatin1String("."))
            return false;
    return true;
}

} // namespace

QString DataFolder()
{
    return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation))
        .filePath(QStringLiteral("GlimWaver"));
}

bool ScreenArchive(const QString& archive, const QString& topFolder)
{
    // The archive is only read, so zip_discard closes it without writing anything back.
    std::unique_ptr<zip_t, decltype(&zip_discard)> zip(GlobalMethods::OpenZipArchive(archive), &zip_discard);
    if (!zip)
        return false;
    const zip_int64_t count = zip_get_num_entries(zip.get(), 0);
    if (count <= 0 || count > kMaxEntries)
        return false;
    qint64 total = 0;
    for (zip_int64_t i = 0; i < count; ++i) {
        const auto index = static_cast<zip_uint64_t>(i);
        zip_stat_t stat;
        zip_stat_init(&stat);
        // An entry that does not state its unpacked size is refused, as it could not be counted
        // towards the limit.
        if (zip_stat_index(zip.get(), index, ZIP_FL_ENC_GUESS, &stat) != 0 || stat.name == nullptr
            || (stat.valid & ZIP_STAT_SIZE) == 0)
            return false;
        if (!entryNameIsSafe(QString::fromUtf8(stat.name), topFolder))
            return false;
        zip_uint8_t system = 0;
        zip_uint32_t attributes = 0;
        if (zip_file_get_external_attributes(zip.get(), index, 0, &system, &attributes) != 0)
            return false;
        if (system == ZIP_OPSYS_UNIX) {
            // Zips made on Unix keep the file mode in the upper 16 bits. Attributes 0xA1FF0000
            // give mode 0120777, a symbolic link, which is refused; a mode without type bits
            // counts as plain.
            const auto mode = static_cast<mode_t>(attributes >> 16);
            const bool plain = (mode & S_IFMT) == 0 || S_ISREG(mode) || S_ISDIR(mode);
            if (!plain)
                return false;
        }
        total += static_cast<qint64>(stat.size);
        // Three entries of 400 MiB fail at the third, when the sum reaches 1200 of 1024 MiB. The
        // single size is tested too, because one of 2^63 or more would turn negative in the signed
        // sum and slip under the limit.
        if (stat.size > static_cast<zip_uint64_t>(kMaxUnpackedBytes) || total > kMaxUnpackedBytes)
            return false;
    }
    return true;
}

bool IsPackageManaged(const QString& executable)
{
    const QFileInfo info(executable);
    // Links are resolved first, so a link in the home folder to a program under /usr/ is judged by
    // its target. The canonical path is empty for a file that does not exist; then the absolute
    // path is used.
    const QString path = info.canonicalFilePath().isEmpty() ? info.absoluteFilePath() : info.canonicalFilePath();
    for (const char* system : { "/usr/", "/opt/", "/bin/", "/sbin/", "/snap/" })
        if (path.startsWith(QLatin1String(system)))
            return true;
    return info.exists() && info.ownerId() != ::getuid();
}

QString MakeStagingFolder(const QString& dataFolder)
{
    const QString versions = versionsFolder(dataFolder);
    if (!QDir().mkpath(versions))
        return {};
    QTemporaryDir staging(QDir(versions).filePath(QStringLiteral(".staging-XXXXXX")));
    if (!staging.isValid())
        return {};
    // Without this the folder would be deleted as soon as the function returns.
    staging.setAutoRemove(false);
    return staging.path();
}

QString Install(const QString& unpacked, const QString& version, const QString& dataFolder)
{
    std::error_code ec;
    const fs::path source = toPath(unpacked);
    const fs::path executable = source / kExecutable;
    // The version becomes a folder name: empty would mean versions/ itself, a slash would lead
    // elsewhere, and a leading dot could give ".." or a staging name. symlink_status does not
    // follow links, so a link in place of the folder or the executable is refused.
    if (version.isEmpty() || version.contains(u'/') || version.startsWith(u'.')
        || !fs::is_directory(fs::symlink_status(source, ec)) || !fs::is_regular_file(fs::symlink_status(executable, ec)))
        return {};
    const QString versions = versionsFolder(dataFolder);
    if (!QDir().mkpath(versions))
        return {};
    const fs::path target = toPath(QDir(versions).filePath(version));
    const fs::path link = toPath(currentLink(dataFolder));

    // A folder of the same version from an earlier attempt steps aside first
    // and comes back if anything fails.
    fs::path setAside;
    if (fs::exists(fs::symlink_status(target, ec))) {
        // The staging prefix lets RemoveOldVersions() clear this folder if the program ends before
        // Install() does.
        setAside = toPath(QDir(versions).filePath(
            QStringLiteral(".staging-old-%1").arg(QUuid::createUuid().toString(QUuid::Id128))));
        fs::rename(target, setAside, ec);
        if (ec)
            return {};
    }
    // The new folder must leave the target name before the old one can return to it. Errors go to
    // a separate variable, since nothing more can be done about them.
    const auto restore = [&] {
        std::error_code ignored;
        fs::rename(target, source, ignored);
        if (!setAside.empty())
            fs::rename(setAside, target, ignored);
    };
    fs::rename(source, target, ec);
    if (ec) {
        if (!setAside.empty())
            fs::rename(setAside, target, ec);
        return {};
    }
    // The marker is written before the link is switched, so a version that "current" names can
    // later be recognised by RemoveOldVersions(). QSaveFile leaves either the whole file or none.
    QSaveFile marker(QFile::decodeName(QByteArray::fromStdString((target / kMarker).string())));
    if (!marker.open(QIODevice::WriteOnly) || marker.write(version.toUtf8() + '\n') < 0 || !marker.commit()) {
        restore();
        return {};
    }
    // The new link is made beside the old one and renamed over it: rename
    // replaces a link in one step, so "current" is never missing or half made.
    const fs::path newLink = toPath(
        QDir(dataFolder).filePath(QStringLiteral(".current-%1").arg(QUuid::createUuid().toString(QUuid::Id128))));
    // The link target is relative, for example versions/5.0.1, so it still holds if the whole data
    // folder is moved.
    fs::create_directory_symlink(fs::path("versions") / toPath(version), newLink, ec);
    if (!ec)
        fs::rename(newLink, link, ec);
    if (ec) {
        std::error_code ignored;
        fs::remove(newLink, ignored);
        // The marker goes first, so the folder returns to staging as it came.
        fs::remove(target / kMarker, ignored);
        restore();
        return {};
    }
    if (!setAside.empty())
        GlobalMethods::DeleteFolder(QFile::decodeName(QByteArray::fromStdString(setAside.string())));
    // The path runs through "current" rather than the version folder, so it stays valid after
    // later updates.
    return QFile::decodeName(QByteArray::fromStdString((link / kExecutable).string()));
}

void RemoveOldVersions(const QString& dataFolder, const QString& runningExecutable)
{
    const QString versions = versionsFolder(dataFolder);
    std::error_code ec;
    // If "current" is missing or dangling this is empty, and no folder is kept on its account.
    const fs::path current = fs::canonical(toPath(currentLink(dataFolder)), ec);
    const fs::path running = fs::weakly_canonical(toPath(runningExecutable), ec);
    const QDir folder(versions);
    // Hidden is needed to list the staging folders, whose names begin with a dot; System adds
    // broken links.
    const QStringList names = folder.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QString& name : names) {
        const QString item = folder.filePath(name);
        const fs::path path = toPath(item);
        const fs::file_status status = fs::symlink_status(path, ec);
        // Matched by prefix alone, so this also takes a staging folder still in use. Do not call
        // it while a download is running or waiting to be installed.
        if (name.startsWith(QLatin1String(".staging-"))) {
            GlobalMethods::DeleteFolder(item);
            continue;
        }
        if (!fs::is_directory(status) || !fs::is_regular_file(fs::symlink_status(path / kMarker, ec)))
            continue; // not one the program made
        const fs::path real = fs::canonical(path, ec);
        if (ec || (!current.empty() && real == current))
            continue;
        // Compares whole path components. versions/5.0 is not taken to contain
        // versions/5.0.1/bin/glimwaver, as a plain text prefix would suggest.
        const auto [end, unused] = std::mismatch(real.begin(), real.end(), running.begin(), running.end());
        if (end == real.end())
            continue; // the running copy lies inside
        GlobalMethods::DeleteFolder(item);
    }
}

} // namespace UpdateInstall
