#include "model/themes.h"

namespace Mood {

void InitThemes() { }

} // namespace Mood
