/*
 * Keeps hold of a file by an open descriptor plus the path last known for it. Each lookup asks the
 * descriptor for device and inode and trusts a path only when it leads to that same pair, so a
 * different file put at the old path is not mistaken for the held one. Permission changes run
 * through the same lookup first, then go by the descriptor, not the path.
 */
#include "platform/files/fs_ref.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

bool sameFile(const struct stat& a, const struct stat& b)
{
    // Inode numbers are unique only within one file system, so the device must match too.
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

bool statPath(const QString& path, struct stat& info)
{
    return !path.isEmpty() && ::stat(QFile::encodeName(path).constData(), &info) == 0;
}

} // namespace

FSRefException::FSRefException(int error)
    : m_error(error)
{
}

FSRef::FSRef(const QString& folderItem)
{
    // A null character would end the name early in the system call and open some other item.
    if (folderItem.isEmpty() || folderItem.contains(QChar(0)))
        throw FSRefException(kMissing);
    const QString absolute = QFileInfo(folderItem).absoluteFilePath();
    const int fd = ::open(QFile::encodeName(absolute).constData(), O_PATH | O_CLOEXEC);
    if (fd < 0)
        throw FSRefException(kMissing);
    // The last copy of the reference closes the descriptor, as does a throw further down this
    // constructor.
    m_fd = std::shared_ptr<const int>(new int(fd), [](const int* descriptor) {
        ::close(*descriptor);
        delete descriptor;
    });
    m_path = QFileInfo(absolute).canonicalFilePath();
    if (m_path.isEmpty())
        throw FSRefException(kMissing);
}

QString FSRef::GetFolderItem()
{
    struct stat held { };
    if (::fstat(*m_fd, &held) != 0) {
        m_lastError = kInternalError;
        return {};
    }
    // An open descriptor keeps a removed file's inode alive, so fstat still succeeds; a link count
    // of 0 shows the removal.
    if (held.st_nlink == 0) {
        m_lastError = kFileNotFound;
        return {};
    }
    // Where it was is the usual answer; the descriptor's own link says where
    // it went.
    struct stat there { };
    QString path = m_path;
    if (!statPath(path, there) || !sameFile(held, there)) {
        // The link's text is checked as well: when the opened name was removed but another hard
        // link remains, it names no existing file, and the result is -43.
        path = QFileInfo(QStringLiteral("/proc/self/fd/%1").arg(*m_fd)).symLinkTarget();
        if (!statPath(path, there) || !sameFile(held, there)) {
            m_lastError = kFileNotFound;
            return {};
        }
        m_path = path;
    }
    m_lastError = kNoErr;
    return path;
}

FSCatalogInfo FSRef::GetCatalogInfo() const
{
    struct stat held { };
    if (::fstat(*m_fd, &held) != 0)
        throw FSRefException(-errno);
    if (held.st_nlink == 0)
        throw FSRefException(kFileNotFound);
    FSCatalogInfo info;
    info.volumeID = held.st_dev;
    info.NodeID = held.st_ino;
    // The mask drops the file type bits: 0100644 becomes 0644.
    info.permissions = { held.st_uid, held.st_gid, static_cast<std::uint32_t>(held.st_mode & 07777) };
    return info;
}

int FSRef::SetPermissions(const FSPermissions& permissions)
{
    // This sets m_lastError on failure, so a removed file is reported before any change is tried.
    const QString path = GetFolderItem();
    if (path.isEmpty())
        return m_lastError;
    // Through the descriptor's link, so it is this very file that changes.
    const QByteArray link = QStringLiteral("/proc/self/fd/%1").arg(*m_fd).toLatin1();
    // fchmod refuses an O_PATH descriptor, hence chmod on its link under /proc.
    m_lastError
        = ::chmod(link.constData(), static_cast<mode_t>(permissions.mode & 07777)) == 0 ? kNoErr : -errno;
    return m_lastError;
}

int FSRef::CopyPermissions(FSRef& source)
{
    if (source.GetFolderItem().isEmpty())
        return source.LastError();
    FSPermissions permissions;
    try {
        permissions = source.GetPermissions();
    } catch (const FSRefException& e) {
        return e.Error();
    }
    return SetPermissions(permissions);
}
