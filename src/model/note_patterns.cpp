#include "model/note_patterns.h"

namespace Mood {

void initNoteMethods() { }

} // namespace Mood
