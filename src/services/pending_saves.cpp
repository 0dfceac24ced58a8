/*
 * Clears the save countdown and both dirty flags, leaving the other kept values alone.
 */
#include "services/pending_saves.h"

#include "services/error_reporter.h"

namespace PendingSaves {

void ResetSave()
{
    ErrorReporter::Guarded([] {
        SaveDelayCount = 0;
        SaveMoods = false;
        SavePrefs = false;
    });
}

} // namespace PendingSaves
