#pragma once

#include <QString>
#include <QStringList>

// Where the program finds its wake-alarm helper, and whether it may run it.
//
// pkexec runs the helper as root for the user at the computer without a
// password (the polkit action io.glimwaver.wakealarm), so a helper that
// anyone but root could replace would hand that person root: a helper is run
// only when it and every folder on its way from "/" belong to root and
// nobody else may write them. A folder that others may write counts only
// with its sticky bit ("/tmp"), where nobody may move or replace an entry
// of root's.
namespace WakeHelperPlace {

// The places looked in, in order: beside the program as an install puts it
// (<bin>/../libexec/glimwaver/glimwaver-wakealarm, where `cmake --install`
// puts it), then where scripts/install-wake-helper.sh puts it for `make run`
// (GLIMWAVER_WAKE_HELPER_PATH). Without an application object only the second.
QStringList Places();

// Why the file may not be run as the helper, a sentence naming what is
// wrong; empty when it may. Links are followed: what counts is the file they
// lead to and the folders it lies in.
QString Unsafe(const QString& path);

// The helper to run: the first of the places that is there and only root
// can change, as its real path (no links); empty when none is. Then why says
// what is wrong with the first one that is there, or that none is installed.
struct Found {
    QString path;
    QString why;
};
Found Find(const QStringList& places = Places());

} // namespace WakeHelperPlace
