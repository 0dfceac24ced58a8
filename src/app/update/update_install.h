#pragma once

#include <QString>

// Where new versions go and how they get there. A new version is never
// written over the running one: it is unpacked into its own folder
// versions/<version> under the program's data folder, and the link "current"
// beside versions/ is switched to it by renaming a new link over the old one,
// so at every moment "current" names one complete version. Main thread only.
namespace UpdateInstall {

// Limits for an update archive.
inline constexpr int kMaxEntries = 20000;
inline constexpr qint64 kMaxUnpackedBytes = 1024LL * 1024 * 1024;
inline constexpr qint64 kMaxArchiveBytes = 512LL * 1024 * 1024;

// The executable inside an unpacked version folder.
inline constexpr const char* kExecutable = "bin/glimwaver";
// The file that marks a folder in versions/ as one the program made.
inline constexpr const char* kMarker = ".glimwaver-version";

// "GlimWaver" in the user's data folder.
QString DataFolder();

// True when every entry of the zip archive may be unpacked: at most
// kMaxEntries entries and kMaxUnpackedBytes in all, each a plain file or
// folder (no link, device or pipe) whose name is relative, has no ".." part
// and no backslash, and all of them under the one top folder named topFolder.
// False for an archive that cannot be read.
bool ScreenArchive(const QString& archive, const QString& topFolder);

// True for a copy of the program that the system's package manager put in
// place (under /usr, /opt, /bin, /sbin or /snap, or not owned by this user):
// such a copy is updated by the package manager, never by itself.
bool IsPackageManaged(const QString& executable);

// Moves the unpacked version folder `unpacked` into versions/<version> of
// dataFolder (same file system), marks it and switches "current" to it. The
// folder must hold kExecutable as a plain file. Nothing is changed when any
// step fails: a moved folder is moved back and "current" keeps its target.
// Gives the executable to start, or an empty text on failure.
QString Install(const QString& unpacked, const QString& version, const QString& dataFolder);

// The folder where a download is unpacked before it is installed: a new
// private (0700) folder under versions/ of dataFolder, so the final move is a
// rename on one file system. Empty when it cannot be made.
QString MakeStagingFolder(const QString& dataFolder);

// Deletes what earlier updates left in versions/ of dataFolder: staging
// folders, and marked version folders other than the target of "current" and
// the folder the running executable lies in. Links are removed, never
// followed; unmarked items are left alone.
void RemoveOldVersions(const QString& dataFolder, const QString& runningExecutable);

} // namespace UpdateInstall
