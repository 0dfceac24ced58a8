#include "model/scales.h"

namespace Mood {

void SetupNotes() { }
void InitScales() { }

} // namespace Mood
