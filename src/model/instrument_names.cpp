#include "model/instrument_names.h"

namespace Mood {

void InitInstNames() { }

} // namespace Mood
