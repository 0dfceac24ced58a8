#pragma once

// How every window looks and answers the mouse: the user's choices from the
// preferences, read by the windows and the controls of every layer above.
// Main thread only.
namespace Appearance {
struct Settings {
    double WindowTransparency = 1.0; // opacity 0.1..1
    bool WindowShadow = true;
    bool DoLiveResize = true; // the loading sequence sets it from the processor test
    bool limitWindowPosition = true; // keep 100 pixels of every window on screen
    bool useTheFinger = true; // pointing-hand cursor over controls
    int mouseWheelSign = -1;
    bool ShowHelpTags = true;
    bool HideFileExt = true;
};
inline Settings settings;
inline double& WindowTransparency = settings.WindowTransparency;
inline bool& WindowShadow = settings.WindowShadow;
inline bool& DoLiveResize = settings.DoLiveResize;
inline bool& limitWindowPosition = settings.limitWindowPosition;
inline bool& useTheFinger = settings.useTheFinger;
inline int& mouseWheelSign = settings.mouseWheelSign;
inline bool& ShowHelpTags = settings.ShowHelpTags;
inline bool& HideFileExt = settings.HideFileExt;

// Every value back to its first-run value. For tests.
inline void resetModuleState()
{
    settings = {};
}
} // namespace Appearance
