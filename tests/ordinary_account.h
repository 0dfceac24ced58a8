#pragma once

#include <QDirIterator>
#include <QFile>
#include <QString>

#include <grp.h>
#include <pwd.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <functional>

// Permissions do not bind the superuser, and the tests run as root in CI:
// a check that needs them runs in a forked child that has become the
// ordinary account "nobody" (or stays the account it is, when that is not
// root). The child has one thread, a copy of the test's state and no way
// back but its exit status, so the check says what broke on standard error
// and returns false. Nothing that needs another thread (the background
// writer, an event loop's timers) may run inside it.
namespace OrdinaryAccount {

// Gives folder and everything under it to "nobody" when running as root,
// so the child may write there. False when that is not possible.
inline bool handOver(const QString& folder)
{
    if (::geteuid() != 0)
        return true;
    const passwd* account = ::getpwnam("nobody");
    if (account == nullptr)
        return false;
    const auto give = [account](const QString& path) {
        return ::lchown(QFile::encodeName(path).constData(), account->pw_uid, account->pw_gid) == 0;
    };
    bool all = give(folder);
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
        QDirIterator::Subdirectories);
    while (it.hasNext())
        all = give(it.next()) && all;
    return all;
}

// Runs check in a child as the ordinary account; true when it returned true.
inline bool run(const std::function<bool()>& check)
{
    const passwd* account = ::geteuid() == 0 ? ::getpwnam("nobody") : nullptr;
    if (::geteuid() == 0 && account == nullptr)
        return false;
    const uid_t uid = account != nullptr ? account->pw_uid : ::geteuid();
    const gid_t gid = account != nullptr ? account->pw_gid : ::getegid();
    const pid_t child = ::fork();
    if (child < 0)
        return false;
    if (child == 0) {
        if (account != nullptr && (::setgroups(0, nullptr) != 0 || ::setgid(gid) != 0 || ::setuid(uid) != 0))
            ::_exit(126);
        ::_exit(check() ? 0 : 1);
    }
    int status = 0;
    pid_t waited = -1;
    do
        waited = ::waitpid(child, &status, 0);
    while (waited < 0 && errno == EINTR);
    return waited == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

} // namespace OrdinaryAccount
