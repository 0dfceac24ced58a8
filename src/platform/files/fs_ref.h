#pragma once

#include "services/exceptions.h"

#include <QString>

#include <cstdint>
#include <memory>

// A failure to make a file-system reference; the message stays empty.
class FSRefException : public RuntimeException {
public:
    explicit FSRefException(int error);
    int Error() const { return m_error; }

private:
    int m_error;
};

// The owner, group and access bits of a file.
struct FSPermissions {
    std::uint32_t userID = 0;
    std::uint32_t groupID = 0;
    std::uint32_t mode = 0; // the access bits, 07777 at most
    bool operator==(const FSPermissions&) const = default;
};

struct FSCatalogInfo {
    std::uint64_t volumeID = 0; // the file system's device number
    std::uint64_t NodeID = 0; // the file's inode number
    FSPermissions permissions;
};

// A reference to one file or folder that follows it, not its path. The name
// is the old platform's file reference's; here it holds the file open as a
// path-only descriptor (O_PATH: nothing can be read through it),
// so a file renamed or moved within its file system still resolves to where
// it now is, and a file or folder removed since gives nothing with LastError
// -43. Copies share the descriptor. Main thread only.
class FSRef {
public:
    static constexpr int kNoErr = 0;
    static constexpr int kInternalError = 3;
    static constexpr int kMissing = 4;
    static constexpr int kVolumeNotFound = -35;
    static constexpr int kFileNotFound = -43;

    // The reference to an existing file or folder (links followed); a
    // missing, empty or unreadable item raises FSRefException(4).
    explicit FSRef(const QString& folderItem);

    // Where the file now is (absolute, links resolved), with LastError 0; the
    // empty text with LastError -43 when it is gone, or 3 when it cannot be
    // told. Never raises.
    QString GetFolderItem();
    int LastError() const { return m_lastError; }

    // Raises FSRefException with the system's error for a file that is gone.
    FSCatalogInfo GetCatalogInfo() const;
    FSPermissions GetPermissions() const { return GetCatalogInfo().permissions; }
    // Sets the access bits (the owner and group stay: changing them needs
    // privileges the program does not have). Gives 0 or the error, which is
    // also LastError; never raises.
    int SetPermissions(const FSPermissions& permissions);
    // source's access bits onto this file; source's LastError when they
    // cannot be read.
    int CopyPermissions(FSRef& source);

private:
    std::shared_ptr<const int> m_fd;
    QString m_path;
    int m_lastError = kNoErr;
};
