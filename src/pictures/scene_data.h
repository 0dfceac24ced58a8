#pragma once

#include "services/notice.h"

#include <QByteArray>
#include <QString>

#include <optional>

// The picture data file "SceneData" beside the pictures: the current
// picture, the titles, the display times and the two change-all switches,
// one value a line:
//   PicNum / title count text / titles 1..N / picture count M / times 1..M /
//   TimerChangeAllMoods "1"|"0" / TimerChangeAllScenes "1"|"0"
// It is read after the preferences file, so its values are the ones that
// count, and written after every preferences save. Main thread only.
namespace SceneSupport {

// The picture data file, "SceneData" in the picture folder; set by the
// start-up sequence.
inline QString SceneDataFile;

// The file's bytes for the picture model as it is now: UTF-8, "\n" line
// ends. A title holding a line break or another control character has it
// written as a blank, so it can never shift the lines after it.
QByteArray ComposeSceneData();
// Reads the file's bytes into the picture model, reconciled with the picture
// count already set (counted from the picture files): missing titles become
// "Scene" + n, missing times 60; titles and times beyond the count are read
// past and dropped as they are read, never held (a file may name pictures
// the folder no longer holds, a damaged one millions), and the title count
// becomes the count. A short or damaged file reads its missing lines as
// empty (numbers 0, switches off); counts never exceed the lines that are
// left; the current picture is brought into 0..count (1 when it names no
// picture). Gives back how many titles the file named.
int ReadSceneData(const QByteArray& contents);

// Writes SceneSupport::SceneDataFile through a temporary file and a rename:
// a failed write keeps the old file and tells the user once. False when
// nothing was written; nothing at all without a file name.
bool SaveSceneData();
// Reads SceneSupport::SceneDataFile when it exists. A file that cannot be
// read is passed over with a line on standard error; the preferences'
// values stand, as when there is no file. Then the picture values hold the
// pictures counted in the folder and no more: titles, times and marks of
// pictures that are not there are dropped, and the current picture is
// brought among those there are. Gives back the one notice saying how many
// were dropped, for the caller to show; none when none were.
std::optional<Notice> SetupSceneData();

// Whether picture n is on the picture timer's play list; position is its
// index there, or -1.
bool InSceneTimerList(int n, int& position);
// Takes picture n off the play list; the other entries keep their numbers.
void DeleteSceneFromList(int n);

// A title as it may be stored: control characters and line separators become blanks.
QString CleanTitle(const QString& title);

} // namespace SceneSupport
