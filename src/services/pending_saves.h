#pragma once

#include "services/kept_values.h"

// What the save pipeline has still to write, and when. The mood file and
// the preferences file are marked dirty where they change and written by
// the deferred save (app/deferred_saving) once SaveDelayCount reaches
// SaveDelayTime, or at once on quitting. The flags sit in this bottom layer
// because every layer marks changes and the error handler drops pending
// saves on a fatal error. Main thread only.
namespace PendingSaves {
#define GW_PENDING_SAVES_STATE(S)                                                                            \
    S(bool, AutoSaveFiles, true) /* changes are saved without asking */                                      \
    S(bool, SavePrefs, false)                                                                                \
    S(bool, SaveMoods, false)                                                                                \
    /* The picture data file is written after every preferences save; this */                                \
    /* holds while its last write failed, so that a quit tells of it as of */                                \
    /* the other two files. */                                                                               \
    S(bool, SceneDataUnsaved, false)                                                                         \
    S(bool, saveInProgress, false)                                                                           \
    S(int, SaveDelayCount, 0)                                                                                \
    S(int, SaveDelayTime, 60)
GW_KEPT_VALUES(State, state, GW_PENDING_SAVES_STATE)
#undef GW_PENDING_SAVES_STATE

// Drops every pending save: the delay count back to 0, both dirty flags off.
// The fatal-error path calls it so that nothing changed since the last save
// is written. A failure inside goes to the error handler.
void ResetSave();

// Every value back to its first-run value. For tests.
inline void resetModuleState()
{
    state = {};
}
} // namespace PendingSaves
