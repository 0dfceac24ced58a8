#pragma once

#include <QString>

// Built-in soundfile groups and the soundfile-list entry format.
namespace Mood {

// The soundfile list of built-in group g.
QString GetSoundFileList(int group);
// Row m takes the name, the values and the soundfile list of the built-in mood loaded last.
void CopyPlusSoundfiles(int m);

} // namespace Mood
