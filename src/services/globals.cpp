#include "services/globals.h"

#include "services/error_reporter.h"

#include <QStandardPaths>

namespace Globals {

void ResetSave()
{
    ErrorReporter::Guarded([] {
        SaveDelayCount = 0;
        SaveMoods = false;
        SavePrefs = false;
    });
}

void SetFirstRunPlaces(int screenWidth, int screenHeight)
{
    WindowWidth = 610;
    WindowHeight = 350;
    GlimWaverTop = (screenHeight - WindowHeight) / 2;
    GlimWaverLeft = (screenWidth - WindowWidth) / 2;
    GlimWaverSmallTop = GlimWaverTop;
    GlimWaverSmallLeft = GlimWaverLeft;
    const int top = GlimWaverTop;
    const int beside = GlimWaverLeft + WindowWidth + 10;
    SceneWindowTop = top;
    SceneWindowLeft = beside;
    EditWindowTop = top;
    EditWindowLeft = beside;
    PrefWindowTop = top;
    PrefWindowLeft = beside;
    MiniControlWindowTop = top;
    MiniControlWindowLeft = beside;
    RecordWindowTop = top;
    RecordWindowLeft = beside;
    ColorWindowTop = top;
    ColorWindowLeft = beside;
    ChimeWindowTop = top;
    ChimeWindowLeft = beside;
    KeyboardTop = top + WindowHeight + 10;
    KeyboardLeft = GlimWaverLeft;
}

void resetModuleState()
{
    r.Seed(0);
    switches = {};
    openWindows = {};
    moodTables = {};
    noteTiming = {};
    saveState = {};
    moodFile = {};
    mainWindow = {};
    windowPlaces = {};
    appearance = {};
    chimesAndPiano = {};
    moodFileExtras = {};
    pictures = {};
    sound = {};
    folders = {};
    runInfo = {};
    SetFirstRunPlaces(kNominalScreenWidth, kNominalScreenHeight);
    GlimWaverPrefsPath = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
        + QStringLiteral("/GlimWaver");
    FirstLaunchDate = QDateTime::currentDateTime();
    Initialize::ResetPrefs = false;
}

} // namespace Globals
