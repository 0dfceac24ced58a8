#include "core/program_options.h"

#include "state/kept_settings.h"

namespace {

// Stores value in kept and says whether it changed.
bool keep(bool& kept, bool value)
{
    if (kept == value)
        return false;
    kept = value;
    return true;
}

} // namespace

bool ProgramOptions::checkForNewVersion() const
{
    return UpdateCheckSettings::checkForNewVersion;
}

void ProgramOptions::setCheckForNewVersion(bool on)
{
    if (keep(UpdateCheckSettings::checkForNewVersion, on))
        Q_EMIT checkForNewVersionChanged(on);
}

bool ProgramOptions::skipVersionCheck() const
{
    return UpdateCheckSettings::SkipVersionCheck;
}

void ProgramOptions::setSkipVersionCheck(bool on)
{
    if (keep(UpdateCheckSettings::SkipVersionCheck, on))
        Q_EMIT skipVersionCheckChanged(on);
}

bool ProgramOptions::zoomToFullScreen() const
{
    return WindowZoomSettings::GWwindowZoomNormal;
}

void ProgramOptions::setZoomToFullScreen(bool on)
{
    if (keep(WindowZoomSettings::GWwindowZoomNormal, on))
        Q_EMIT zoomToFullScreenChanged(on);
}

bool ProgramOptions::dimListsBehind() const
{
    return ListColourSettings::allowDeactivateColor;
}

void ProgramOptions::setDimListsBehind(bool on)
{
    if (keep(ListColourSettings::allowDeactivateColor, on))
        Q_EMIT dimListsBehindChanged(on);
}
