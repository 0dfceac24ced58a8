#pragma once

#include <QFileInfo>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <optional>

struct zip; // libzip's archive, zip_t

// File and folder helpers (module GlobalMethods). A file or folder is named by
// its path; the empty text stands for no item. "Reports" below means a
// failure inside (no item included) goes to ErrorReporter::HandleError and
// the call gives its neutral result; "raises" means it travels to the caller.
// None of them runs a shell. Main thread only.
namespace GlobalMethods {

// The stand-ins of the old file-system records: the item's canonical path
// when it exists (FolderItem2FSRef), and its absolute path when its folder
// exists, so a file about to be created has one (FolderItemToFSSpec); none
// otherwise and, for the latter, none for the root folder. Raise
// NilObjectException for no item.
std::optional<QString> FolderItem2FSRef(const QString& item);
std::optional<QString> FolderItemToFSSpec(const QString& item);

// The item's path as the user reads it: absolute and clean. Reports.
QString DisplayPath(const QString& item);
// The text after the last "." of name, upper-cased; the whole name when it
// has no "." ("Rain" gives "RAIN"), "" when it ends with ".".
QString GetFileExtension(const QString& name);
// name without its last "." and what follows, when strip is on and it has a
// "."; otherwise name unchanged ("Rain.aiff.aif" gives "Rain.aiff").
QString NoFileExtension(const QString& name, bool strip);

// What copyFolderItems needs of the layers above: the engine's soundfile test
// (SoundfileFolder::IsSoundfileAndSizeOK) and the mood-file import
// (MoodImport::AddAMoodFile). A missing hook passes the file over.
struct FolderImportHooks {
    std::function<bool(const QFileInfo& file)> IsSoundfileAndSizeOK;
    // True when the file was merged.
    std::function<bool(const QString& moodFile)> AddAMoodFile;
};

// Takes in a dropped item. A folder is searched whole, its items from the
// last name to the first, and every accepted soundfile lands directly in
// destination (no folders are made there). A soundfile the test accepts is
// copied under its own name and sets soundfileCopied, but only when the copy
// succeeded or a file of that name is already there: an existing file is
// kept, never replaced. The names of soundfiles that could not be copied are
// appended to failedCopies, for the caller's one notice. Otherwise a ".glwv"
// file is imported with AddAMoodFile and sets moodFileImported when it was
// merged. Links inside a folder are passed over, never followed, so a link
// loop ends and nothing outside the dropped tree is taken. The flags are only ever set. Reports.
void copyFolderItems(const QString& source, const QString& destination, bool& soundfileCopied,
    bool& moodFileImported, const FolderImportHooks& hooks, QStringList* failedCopies = nullptr);

// The program's installed data, share/glimwaver/relative (the folder itself
// for an empty relative), clean and absolute; none when it is not there. The
// data folder is the first share/glimwaver beside the executable's folder or
// up to three folders above it: P/share/glimwaver for P/bin/glimwaver, and
// the build folder's own in the build tree (build/src/app/glimwaver), which
// holds all of it as an install does. Every file comes from that one folder,
// never from another found higher up.
QString InstalledData(const QString& relative = {});

// Deletes item and, for a folder, everything in it. A link is removed itself
// and never followed, so nothing outside the tree is touched. What cannot be
// deleted stays, with the folders on its path; the rest goes. Reports.
void DeleteFolder(const QString& item);

// Free bytes on the volume of item (or of its nearest existing folder), as
// the file system gives them for that path (statvfs); no value when they
// cannot be read, which says nothing about the space: never take it as 0.
// Raises NilObjectException for no item.
std::optional<std::uint64_t> GetFreeSpace(const QString& item);
// How GetFreeSpace asks the system; tests replace it. An empty function puts
// back the system's query. No value means the volume cannot be read.
using FreeSpaceQuery = std::function<std::optional<std::uint64_t>(const QString& item)>;
void setFreeSpaceQuery(FreeSpaceQuery query);
// True when the free space is known and fewer than 100,000,000 bytes (10^8,
// not 100 MiB). Free space that cannot be read is not low: a recording or an
// import goes on and its next check asks again. Reports.
bool DiskSpaceLow(const QString& item);
// The root folder of the volume that holds item (or its nearest existing
// folder), found from the path itself, so also in a chroot or a container
// without a mount table; empty when the path cannot be looked at. Reports.
QString GetVolume(const QString& item);
// The volume's name for the user: its label where the system knows one,
// else its root folder's name ("/" for the root). Reports.
QString GetVolumeName(const QString& item);
// Where callers put a status they do not act on.
inline void ckErr(int /*status*/) { }

// Unpacks a zip archive into destination, in the process (libzip). Entries
// with an absolute name, a ".." part, a link or device type, or a path that
// would pass through a link already in destination are never written and make
// the result false; files already present are replaced. Then the folder
// "__MACOSX" in destination is deleted, whatever happened. True when every
// entry was unpacked; false for a damaged archive. Reports.
bool UnZipFile(const QString& archive, const QString& destination);

// The zip archive at path, opened read-only and checked whole (libzip's
// ZIP_CHECKCONS) on a descriptor SafeFiles::OpenChecked gave, so a FIFO or a
// device of that name is never opened; nullptr when it does not open. The
// caller closes it (zip_discard).
::zip* OpenZipArchive(const QString& path);

// Addresses of the old system's exported data constants do not exist here:
// always none.
inline const void* DataPointer(const QString& /*symbolName*/)
{
    return nullptr;
}

} // namespace GlobalMethods
