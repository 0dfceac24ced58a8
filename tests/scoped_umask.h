#pragma once

#include <QFile>
#include <QString>

#include <sys/stat.h>
#include <sys/types.h>

// The process's umask set for a test's span and put back after it: the
// files the code under test makes then get the permissions a user with that
// umask would see.
class ScopedUmask {
public:
    explicit ScopedUmask(mode_t mask)
        : m_before(::umask(mask))
    {
    }
    ~ScopedUmask() { ::umask(m_before); }
    ScopedUmask(const ScopedUmask&) = delete;
    ScopedUmask& operator=(const ScopedUmask&) = delete;

    // The permission bits of the file at path (lstat: a link's own).
    static mode_t permissionsOf(const QString& path)
    {
        struct stat info { };
        return ::lstat(QFile::encodeName(path).constData(), &info) == 0 ? (info.st_mode & 07777) : mode_t(-1);
    }

private:
    mode_t m_before;
};
