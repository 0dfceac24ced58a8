#pragma once

#include "services/notice.h"

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

// Changes to the picture store: storing one picture as the next numbered
// JPEG, deleting pictures and renumbering the rest, and putting the pictures
// in a new order. Picture n is the file "Scene" + n in the picture folder,
// its title and display time entry n of the picture model, so every change
// renames files and moves titles, times, the current picture and the play
// list with them.
//
// Every rename is checked. A change first moves each file it touches to a
// hidden temporary name of its own run (never "Scene0" or another picture's
// name), then to its new name; when one rename fails, every rename done so
// far is turned back, the model is left as it was and the caller gets the
// reason. Nothing is written to the preferences here. Main thread only.
namespace PictureStore {

// How the store touches files; tests put failing ones in. Each answers
// true when it did it.
struct FileOps {
    std::function<bool(const QString& from, const QString& to)> rename;
    std::function<bool(const QString& path)> remove;
};
// Empty functions put the real ones back.
void setFileOps(FileOps ops);

// The picture file of picture n in the picture folder.
QString ScenePath(int n);

// The stored resolution of a picture of that size, in dots per inch: 72
// times the larger of width / 1280 and height / 1024, never below 72.
int ResolutionFor(QSize size);
// A file's name as a picture's title: each word's first letter upper case,
// the others lower case; the last extension dropped while hideExtension;
// control characters blanked.
QString TitleFor(const QString& fileName, bool hideExtension);

// When fewer than 100,000,000 bytes are free where the pictures are kept:
// the notice that adding pictures stopped, naming the volume, for the caller
// to show (a box with an OK button only); none while there is room.
std::optional<Notice> DiskSpaceLowStop();

// Writes picture as a JPEG with the resolution for its size to a new hidden
// file in folder; the file's path, or empty with error filled when it could
// not be written (nothing is left behind then). Any thread.
QString EncodeToTemporary(const QImage& picture, const QString& folder, QString* error);

// A JPEG file copied byte for byte to a new hidden file in folder, its JFIF
// resolution set for a picture of size (a JFIF header is added when it has
// none): no pixel is decoded or coded again. The copy's path, or empty with
// error filled (nothing left behind). Any thread.
QString CopyJpegToTemporary(const QString& jpegFile, QSize size, const QString& folder, QString* error);
// The same for a JPEG's bytes, already read and checked.
QString CopyJpegBytesToTemporary(QByteArray jpeg, QSize size, const QString& folder, QString* error);

// Removes prepared files an earlier import left behind when it was cut off
// (a crash): they never became pictures. Parked pictures are left alone.
void RemoveUnfinishedImports();

// Takes an encoded file (from EncodeToTemporary, in the picture folder) in as
// the next picture: renamed to "Scene" + (count + 1), given the title and 60
// seconds, and made current. A stray file already under that name (beyond a
// gap in the numbering) is moved aside to "Scene<n>.orphan…" first, never
// written over. False with error filled when the rename fails; the encoded
// file is removed then and nothing changes.
bool TakeIn(const QString& encodedFile, const QString& title, QString* error);
// EncodeToTemporary and TakeIn in one (a dropped picture).
bool AddPicture(const QImage& picture, const QString& title, QString* error);

// Deletes the pictures at the 0-based positions (picture position + 1;
// any order, repeats ignored, those naming no picture ignored) and closes
// the gaps: later pictures take the next lower numbers with their titles and
// times, the current picture follows its file (the one moving into a deleted
// current picture's number becomes current), and the play list loses the
// deleted numbers and renumbers the rest. False with error filled when a
// file could not be moved: nothing changes then.
bool DeleteScenes(const std::vector<int>& positions, QString* error);

// Puts the pictures in a new order: order[i] is the old number of the
// picture that becomes number i + 1, a permutation of 1..count. Titles,
// times, marks and the current picture follow their files; the play list
// keeps its length and stays ascending, entries naming no picture keep their
// values at its end. False with error filled when a file could not be
// moved: nothing changes then.
bool Reorder(const std::vector<int>& order, QString* error);

// The order (see Reorder) after moving the pictures at the 0-based rows,
// as a block, so that the first of them has the 0-based index newPosition.
std::vector<int> BlockMoveOrder(int count, std::vector<int> rows, int newPosition);
// The order that puts order back (its inverse).
std::vector<int> InverseOrder(const std::vector<int>& order);

} // namespace PictureStore
