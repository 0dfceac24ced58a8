#include "model/soundfile_groups.h"

namespace Mood {

QString GetSoundFileList(int) { return {}; }
void CopyPlusSoundfiles(int) { }

} // namespace Mood
