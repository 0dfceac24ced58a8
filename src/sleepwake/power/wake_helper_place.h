#pragma once

#include <QString>
#include <QStringList>

#include <sys/types.h>

// Where the program finds its wake-alarm helper, and whether it may run it.
//
// pkexec runs the helper as root for the user at the computer without a
// password (the polkit action io.glimwaver.wakealarm), so a helper that
// anyone but root could replace would hand that person root: a helper is run
// only when it and every folder on its way from "/" belong to root and
// nobody else may write them. A folder that others may write counts only
// with its sticky bit ("/tmp"), where nobody may move or replace an entry
// of root's. A link on the way counts as the way to what it leads to: it
// and everything on that way are held to the same rule.
//
// pkexec takes the action only for the very path the action names, letter
// for letter, so the helper is handed to pkexec by the path the installed
// action names for it, never by another spelling of it: an installed
// program knows its own place only by its real path, and the install may
// have named a prefix with a link in it (/usr/local leading elsewhere).
namespace WakeHelperPlace {

// Whether the program runs from an install (<prefix>/bin/glimwaver) rather
// than from the build tree. False without an application object.
bool Installed();

// The polkit actions read for the path they name: polkit's own, then, for an
// installed program, the one its install left beside it (under a prefix
// where polkit does not look, until it is copied into polkit's folder).
QStringList Actions();

// The places looked in, in order: beside the program when it is installed
// (<bin>/../GLIMWAVER_WAKE_HELPER, where `cmake --install` puts it and its
// polkit action names it), then where scripts/install-wake-helper.sh puts it
// for `make run` (GLIMWAVER_WAKE_HELPER under the build's install prefix).
QStringList Places();

// The account trusted beside root: root alone (0) for the program. The walk
// takes the trusted account as a parameter so that its tests, which cannot
// give files to root unless they run as root, check it as any user by
// trusting their own account.
inline constexpr uid_t kRootOnly = 0;

// Why the file may not be run as the helper, a sentence naming what is
// wrong; empty when it may. Links are followed, each one checked. What
// belongs to root or to `trusted` counts as root's.
QString Unsafe(const QString& path, uid_t trusted = kRootOnly);

// What to tell the user when the helper is not at place: for an installed
// program, that its install puts it there; for one run from the build, how
// to install it for `make run`.
QString Missing(const QString& place, bool installed = Installed());

// What to tell the user when polkit does not let the session run the
// helper at place: where the action must be, and, for an installed program
// whose install left it under its prefix, where that copy is; for one run
// from the build, how to install it for `make run`.
QString Refused(const QString& place, bool installed = Installed());

// The helper to run: the first of the places that is there and only root
// can change, by the path the first of the actions that names that very file
// by a path only root can change names it, else as it was looked for; empty
// when none is. Then why says what is wrong with the first one that is
// there, or that none is installed where the program looks first.
struct Found {
    QString path;
    QString why;
};
Found Find(const QStringList& places = Places(), bool installed = Installed(),
    const QStringList& actions = Actions(), uid_t trusted = kRootOnly);

} // namespace WakeHelperPlace
