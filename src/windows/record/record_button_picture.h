#pragma once

#include <QIcon>
#include <QString>

// The Audio Record window's record button picture, "Burn_Button.tif" in the
// program's resource folder (share/glimwaver beside it). Read once and kept
// for every window after; a missing or damaged file gives a plain drawn
// button in its place and one warning on standard error. Main thread only.
namespace RecordButtonPicture {

inline constexpr const char* kFileName = "Burn_Button.tif";

QIcon icon();
// Where the picture is read from (read again at the next icon()); empty:
// beside the program.
void setFolder(const QString& folder);

} // namespace RecordButtonPicture
