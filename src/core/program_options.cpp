/*
 * Reads and writes four program switches that live in the kept settings' globals, so the object
 * holds no copy. A setter hands the global to keepValue and emits its signal only when that
 * returns true, by which time a listener reading the switch finds the new value.
 */
#include "core/program_options.h"

#include "core/kept_value.h"
#include "state/kept_settings.h"

bool ProgramOptions::checkForNewVersion() const
{
    return UpdateCheckSettings::checkForNewVersion;
}

void ProgramOptions::setCheckForNewVersion(bool on)
{
    // Setting the value it already has emits nothing, so a checkbox that answers the signal by
    // calling the setter again causes no endless loop.
    if (keepValue(UpdateCheckSettings::checkForNewVersion, on))
        Q_EMIT checkForNewVersionChanged(on);
}

bool ProgramOptions::skipVersionCheck() const
{
    return UpdateCheckSettings::SkipVersionCheck;
}

void ProgramOptions::setSkipVersionCheck(bool on)
{
    if (keepValue(UpdateCheckSettings::SkipVersionCheck, on))
        Q_EMIT skipVersionCheckChanged(on);
}

bool ProgramOptions::zoomToFullScreen() const
{
    return WindowZoomSettings::GWwindowZoomNormal;
}

void ProgramOptions::setZoomToFullScreen(bool on)
{
    if (keepValue(WindowZoomSettings::GWwindowZoomNormal, on))
        Q_EMIT zoomToFullScreenChanged(on);
}

bool ProgramOptions::dimListsBehind() const
{
    return ListColourSettings::allowDeactivateColor;
}

void ProgramOptions::setDimListsBehind(bool on)
{
    if (keepValue(ListColourSettings::allowDeactivateColor, on))
        Q_EMIT dimListsBehindChanged(on);
}
