#pragma once

#include "services/kept_values.h"

// How every window looks and answers the mouse: the user's choices from the
// preferences, read by the windows and the controls of every layer above.
// Main thread only.
namespace Appearance {
#define GW_APPEARANCE_SETTINGS(S)                                                                            \
    S(double, WindowTransparency, 1.0) /* opacity 0.1..1 */                                                  \
    S(bool, WindowShadow, true)                                                                              \
    S(bool, DoLiveResize, true) /* the loading sequence sets it from the processor test */                   \
    S(bool, limitWindowPosition, true) /* keep 100 pixels of every window on screen */                       \
    S(bool, useTheFinger, true) /* pointing-hand cursor over controls */                                     \
    S(int, mouseWheelSign, -1)                                                                               \
    S(bool, ShowHelpTags, true)                                                                              \
    S(bool, HideFileExt, true)
GW_KEPT_VALUES(Settings, settings, GW_APPEARANCE_SETTINGS)
#undef GW_APPEARANCE_SETTINGS

// Every value back to its first-run value. For tests.
inline void resetModuleState()
{
    settings = {};
}
} // namespace Appearance
