/*
 * Answers questions about files, folders and volumes given as text paths, and copies, deletes or
 * unpacks them. requireItem turns the empty text into NilObjectException; calls that run their
 * body in ErrorReporter::Guarded report it, while the others let it reach the caller. The
 * recursive work is done by importItem, deleteTree and unpack in the unnamed namespace, which
 * expect their callers to have checked the item. Questions about space and volumes start from
 * existingPlace, so they also work for a file not yet created. The one piece of shared state is
 * g_freeSpaceQuery.
 */
#include "services/file_helpers.h"

#include "services/error_reporter.h"
#include "services/exceptions.h"
#include "services/safe_files.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStorageInfo>

#include <zip.h>

#include <sys/stat.h>
#include <sys/statvfs.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <vector>

namespace fs = std::filesystem;

namespace GlobalMethods {
namespace {

fs::path toPath(const QString& path)
{
    // Uses Qt's own file name encoding, so std::filesystem and QFile address the same file by the
    // same bytes.
    return fs::path(QFile::encodeName(path).toStdString());
}
QString fromPath(const fs::path& path)
{
    return QFile::decodeName(path.c_str());
}

void requireItem(const QString& item)
{
    if (item.isEmpty())
        throw NilObjectException();
}

// Empty means systemFreeSpace is asked. It is read on each GetFreeSpace call without a lock.
FreeSpaceQuery g_freeSpaceQuery;

// The nearest item on item's path that exists: a file about to be created
// has no volume yet; its folder has.
QFileInfo existingPlace(const QString& item)
{
    // With only /data present, "/data/new/a.aif" is tried as itself, then as /data/new, and ends
    // at /data. The isRoot test ends the loop even if the root itself cannot be seen.
    QFileInfo place(QDir::cleanPath(QFileInfo(item).absoluteFilePath()));
    while (!place.exists() && !place.isRoot())
        place = QFileInfo(place.absolutePath());
    return place;
}

std::optional<std::uint64_t> systemFreeSpace(const QString& item)
{
    // The file system is asked about the path itself (statvfs): a lookup in
    // the mount table (QStorageInfo) finds no volume inside a chroot or a
    // container whose table does not list the root, and reads as 0 free bytes.
    struct statvfs volume {};
    if (::statvfs(QFile::encodeName(existingPlace(item).absoluteFilePath()).constData(), &volume) != 0)
        return std::nullopt;
    // f_bavail counts the blocks an ordinary user may still fill, in units of f_frsize. Both are
    // widened before multiplying: 2,000,000 blocks of 4096 bytes are 8,192,000,000 bytes, too many
    // for 32 bits.
    return static_cast<std::uint64_t>(volume.f_bavail) * static_cast<std::uint64_t>(volume.f_frsize);
}

// ---- Import of dropped items.

void importItem(const QFileInfo& item, const QString& destination, bool& soundfileCopied,
    bool& moodFileImported, const FolderImportHooks& hooks, QStringList* failedCopies, bool dropped)
{
    // dropped is true only for the item copyFolderItems passes in; the recursion passes false. A
    // link dropped directly is therefore followed, one met inside a folder is not.
    if (!dropped && item.isSymLink())
        return;
    if (item.isDir()) {
        // The list is complete before its first item is handled, so files copied into this same
        // folder do not disturb the loop. Walked backwards, "a", "B", "c" are taken as c, B, a.
        const QFileInfoList items
            = QDir(item.absoluteFilePath())
                  .entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                      QDir::Name | QDir::IgnoreCase);
        for (auto it = items.crbegin(); it != items.crend(); ++it)
            importItem(*it, destination, soundfileCopied, moodFileImported, hooks, failedCopies, false);
        return;
    }
    // The hook is tested before it is called because calling an empty std::function throws. An
    // accepted soundfile ends here even when its copy fails, so it is never tried as a mood file.
    if (hooks.IsSoundfileAndSizeOK && hooks.IsSoundfileAndSizeOK(item)) {
        const QString target = QDir(destination).filePath(item.fileName());
        if (SafeFiles::CopyFile(item.absoluteFilePath(), target, { .limit = SafeFiles::kNoSizeLimit }).ok())
            soundfileCopied = true;
        else if (failedCopies != nullptr)
            failedCopies->append(item.fileName());
        return;
    }
    // GetFileExtension gives upper case, so the text compared must be upper case too; "Calm.glwv"
    // and "Calm.GLWV" both pass.
    if (GetFileExtension(item.fileName()) == QLatin1String("GLWV") && hooks.AddAMoodFile) {
        if (hooks.AddAMoodFile(item.absoluteFilePath()))
            moodFileImported = true;
    }
}

// ---- Deletion.

void deleteTree(const fs::path& item)
{
    // The error_code overloads do not throw on file system errors, so one item that cannot be
    // removed does not stop the deletion of its neighbours.
    std::error_code ec;
    // symlink_status, not status: a link to a folder is removed as a
    // link, and what it points to is never emptied.
    const fs::file_status status = fs::symlink_status(item, ec);
    if (!ec && fs::is_directory(status)) {
        // The names are gathered before anything is deleted, because it is unspecified what a
        // directory_iterator shows of entries removed while it runs. Sorting them makes the order
        // of deletion repeatable.
        std::vector<fs::path> children;
        for (fs::directory_iterator it(item, ec), end; !ec && it != end; it.increment(ec))
            children.push_back(it->path());
        std::sort(children.begin(), children.end());
        for (auto it = children.crbegin(); it != children.crend(); ++it)
            deleteTree(*it);
    }
    // Must come after the children: remove takes a folder only when it is empty, so a child that
    // stayed also keeps its parent.
    fs::remove(item, ec);
}

// ---- Unpacking.

struct ZipCloser {
    // zip_discard frees the archive without writing anything back, which suits one opened only for
    // reading.
    void operator()(zip_t* archive) const { zip_discard(archive); }
};
struct ZipFileCloser {
    void operator()(zip_file_t* file) const { zip_fclose(file); }
};

// The parts of an entry's name to create under the destination, or none
// when the entry must not be written: absolute names and names with a
// ".." part (in either slash direction) could land outside.
std::optional<QStringList> safeParts(const QString& name)
{
    if (name.isEmpty() || name.startsWith(u'/') || name.startsWith(u'\\'))
        return std::nullopt;
    // The ".." test splits at both slashes, but the parts below are split at "/" alone. "a\..\b"
    // is refused, "a\b.txt" stays a single file name, and "a/./b//c.txt" gives a, b, c.txt.
    static const QRegularExpression slashes(QStringLiteral("[/\\\\]"));
    if (name.split(slashes).contains(QStringLiteral("..")))
        return std::nullopt;
    QStringList parts;
    for (const QString& part : name.split(u'/', Qt::SkipEmptyParts))
        if (part != QLatin1String("."))
            parts.append(part);
    // A name such as "./" leaves nothing to create.
    if (parts.isEmpty())
        return std::nullopt;
    return parts;
}

// Makes each folder of parts under root, refusing to pass through a link
// or a file: a link left in the destination could lead anywhere.
bool makeFolders(fs::path& path, const QStringList& parts)
{
    // path grows by one part per turn and ends as the innermost folder, which the caller then
    // writes into. After a false return it stops at the part that failed and must not be used.
    for (const QString& part : parts) {
        path /= toPath(part);
        std::error_code ec;
        const fs::file_status status = fs::symlink_status(path, ec);
        if (fs::is_symlink(status))
            return false;
        if (fs::exists(status)) {
            if (!fs::is_directory(status))
                return false;
            continue;
        }
        // Creates one level only; its parent was checked or made in the turn before. For a path
        // that does not exist, symlink_status reports not_found, which leads here.
        if (!fs::create_directory(path, ec))
            return false;
    }
    return true;
}

bool writeEntry(zip_t* archive, zip_uint64_t index, const fs::path& target, mode_t mode)
{
    std::error_code ec;
    const fs::file_status status = fs::symlink_status(target, ec);
    // A folder is never replaced by a file; the entry counts as not unpacked.
    if (fs::is_directory(status))
        return false;
    // The link itself is removed first, since opening it for writing would truncate the file it
    // points to.
    if (fs::is_symlink(status) && !fs::remove(target, ec))
        return false;
    std::unique_ptr<zip_file_t, ZipFileCloser> entry(zip_fopen_index(archive, index, 0));
    if (!entry)
        return false;
    QFile out(fromPath(target));
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    char buffer[64 * 1024];
    zip_int64_t got = 0;
    // libzip checks the entry's CRC when the last byte has been read.
    while ((got = zip_fread(entry.get(), buffer, sizeof buffer)) > 0) {
        if (out.write(buffer, got) != got) {
            // A failed write is marked like a failed read, so both take the branch below that
            // removes the partial file.
            got = -1;
            break;
        }
    }
    out.close();
    if (got < 0) {
        out.remove();
        return false;
    }
    // Only the nine permission bits are taken over: 0100755 gives 0755, and set-user-ID,
    // set-group-ID and sticky bits are dropped. With no Unix mode the file keeps its default
    // permissions. A failure here does not fail the entry.
    if ((mode & 0777) != 0)
        fs::permissions(target, static_cast<fs::perms>(mode & 0777), ec);
    return true;
}

bool unpack(const QString& archivePath, const QString& destination)
{
    std::unique_ptr<zip_t, ZipCloser> archive(OpenZipArchive(archivePath));
    if (!archive)
        return false;
    const fs::path root = toPath(destination);
    std::error_code ec;
    fs::create_directories(root, ec);
    // This test decides, not the result of create_directories, so a destination that already
    // exists is fine.
    if (!fs::is_directory(root, ec))
        return false;
    // One refused or failed entry clears this, but the loop goes on and unpacks the rest.
    bool complete = true;
    const zip_int64_t count = zip_get_num_entries(archive.get(), 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        const auto index = static_cast<zip_uint64_t>(i);
        const char* rawName = zip_get_name(archive.get(), index, ZIP_FL_ENC_GUESS);
        // An entry whose name cannot be read gets an empty name, which safeParts refuses.
        const QString name = rawName != nullptr ? QString::fromUtf8(rawName) : QString();
        std::optional<QStringList> parts = safeParts(name);
        zip_uint8_t system = 0;
        zip_uint32_t attributes = 0;
        zip_file_get_external_attributes(archive.get(), index, 0, &system, &attributes);
        // Archives made on Unix keep the file mode in the upper 16 bits: 0x81A40000 gives 0x81A4,
        // octal 0100644, a plain file with 0644. For other systems mode is 0, which counts below
        // as a plain type.
        const mode_t mode = system == ZIP_OPSYS_UNIX ? static_cast<mode_t>(attributes >> 16) : 0;
        const bool folder = name.endsWith(u'/') || S_ISDIR(mode);
        // Only plain files and folders: a link entry could point anywhere.
        const bool plainType = (mode & S_IFMT) == 0 || S_ISREG(mode) || S_ISDIR(mode);
        if (!parts || !plainType) {
            complete = false;
            continue;
        }
        fs::path target = root;
        // takeLast also shortens parts, so for "a/b/c.txt" makeFolders gets only a and b. For a
        // folder entry all parts are made.
        const QString fileName = folder ? QString() : parts->takeLast();
        // makeFolders must run first: it moves target on to the entry's folder, and when it fails
        // writeEntry is skipped.
        if (!makeFolders(target, *parts)
            || (!folder && !writeEntry(archive.get(), index, target / toPath(fileName), mode)))
            complete = false;
    }
    return complete;
}

} // namespace

zip_t* OpenZipArchive(const QString& path)
{
    SafeFiles::CheckedFile file = SafeFiles::OpenChecked(path, { .limit = SafeFiles::kNoSizeLimit });
    if (!file.ok())
        return nullptr;
    // When opening fails, the descriptor stays with file, because libzip takes it over only on
    // success.
    int error = 0;
    zip_t* archive = zip_fdopen(file.descriptor(), ZIP_RDONLY | ZIP_CHECKCONS, &error);
    // The archive owns the descriptor once it is open, and closes it.
    if (archive != nullptr)
        file.release();
    return archive;
}

std::optional<QString> FolderItem2FSRef(const QString& item)
{
    requireItem(item);
    // Resolves links and gives an empty text for an item that does not exist.
    const QString canonical = QFileInfo(item).canonicalFilePath();
    if (canonical.isEmpty())
        return std::nullopt;
    return canonical;
}

std::optional<QString> FolderItemToFSSpec(const QString& item)
{
    requireItem(item);
    const QFileInfo info(QDir::cleanPath(QFileInfo(item).absoluteFilePath()));
    if (info.isRoot() || !QFileInfo(info.absolutePath()).isDir())
        return std::nullopt;
    return info.absoluteFilePath();
}

QString DisplayPath(const QString& item)
{
    return ErrorReporter::Guarded([&] {
        requireItem(item);
        return QDir::cleanPath(QFileInfo(item).absoluteFilePath());
    });
}

QString GetFileExtension(const QString& name)
{
    return name.section(u'.', -1).toUpper();
}

QString NoFileExtension(const QString& name, bool strip)
{
    // A name whose only "." comes first, such as ".glwv", becomes empty.
    const qsizetype dot = name.lastIndexOf(u'.');
    if (!strip || dot < 0)
        return name;
    return name.left(dot);
}

void copyFolderItems(const QString& source, const QString& destination, bool& soundfileCopied,
    bool& moodFileImported, const FolderImportHooks& hooks, QStringList* failedCopies)
{
    // Having no source is not an error and is not reported; an empty destination is.
    if (source.isEmpty())
        return;
    ErrorReporter::Guarded([&] {
        requireItem(destination);
        importItem(
            QFileInfo(source), destination, soundfileCopied, moodFileImported, hooks, failedCopies, true);
    });
}

QString InstalledData(const QString& relative)
{
    QDir dir(QCoreApplication::applicationDirPath());
    for (int up = 0; up < 4; ++up) {
        if (dir.exists(QStringLiteral("share/glimwaver"))) {
            const QString path = QDir::cleanPath(dir.absoluteFilePath(QStringLiteral("share/glimwaver/") + relative));
            return QFileInfo::exists(path) ? path : QString();
        }
        // Fails at the root, which ends the search early.
        if (!dir.cdUp())
            break;
    }
    return {};
}

void DeleteFolder(const QString& item)
{
    ErrorReporter::Guarded([&] {
        requireItem(item);
        deleteTree(toPath(item));
    });
}

std::optional<std::uint64_t> GetFreeSpace(const QString& item)
{
    requireItem(item);
    return g_freeSpaceQuery ? g_freeSpaceQuery(item) : systemFreeSpace(item);
}

void setFreeSpaceQuery(FreeSpaceQuery query)
{
    g_freeSpaceQuery = std::move(query);
}

bool DiskSpaceLow(const QString& item)
{
    return ErrorReporter::Guarded([&] {
        // GetFreeSpace raises for an empty item, and Guarded catches that here. 99,999,999 bytes
        // are low, 100,000,000 are not.
        const std::optional<std::uint64_t> free = GetFreeSpace(item);
        return free.has_value() && static_cast<double>(*free) < 100000000.0;
    });
}

QString GetVolume(const QString& item)
{
    return ErrorReporter::Guarded([&] {
        requireItem(item);
        // The volume's root is the highest folder on the path that is still
        // on the same device: found from the path itself, without the mount
        // table, which a chroot or a container need not have.
        QString place = existingPlace(item).absoluteFilePath();
        struct stat here {};
        if (::stat(QFile::encodeName(place).constData(), &here) != 0)
            return QString();
        // With a volume mounted at /mnt/usb, "/mnt/usb/a/b" climbs to /mnt/usb and stops there,
        // because /mnt has another st_dev. A parent that cannot be looked at ends the climb as
        // well.
        while (place != QLatin1String("/")) {
            const QString parent = QFileInfo(place).absolutePath();
            struct stat above {};
            if (::stat(QFile::encodeName(parent).constData(), &above) != 0 || above.st_dev != here.st_dev)
                break;
            place = parent;
        }
        return place;
    });
}

QString GetVolumeName(const QString& item)
{
    return ErrorReporter::Guarded([&] {
        const QString root = GetVolume(item);
        if (root.isEmpty())
            return QString();
        const QStorageInfo volume(root);
        // The label is used only when QStorageInfo means the same root that GetVolume found;
        // otherwise it could belong to another mount.
        if (volume.isValid() && volume.rootPath() == root && !volume.displayName().isEmpty())
            return volume.displayName();
        // QFileInfo gives "/" an empty file name, so the root is returned as it is; /mnt/usb gives
        // "usb".
        return root == QLatin1String("/") ? root : QFileInfo(root).fileName();
    });
}

bool UnZipFile(const QString& archive, const QString& destination)
{
    return ErrorReporter::Guarded([&] {
        requireItem(archive);
        requireItem(destination);
        // The result is kept before the clean-up, so deleting "__MACOSX" cannot change it.
        const bool complete = unpack(archive, destination);
        DeleteFolder(QDir(destination).filePath(QStringLiteral("__MACOSX")));
        return complete;
    });
}

} // namespace GlobalMethods
