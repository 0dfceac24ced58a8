#include "services/globals.h"

#include "services/error_reporter.h"
#include "services/quitting.h"

#include <QStandardPaths>

namespace Globals {

int MoodToRow(int mood, int theme)
{
    if (theme < 0 || theme >= ThemeRef.rows())
        return -1;
    const int count = ThemeRef(theme, 0);
    if (count >= ThemeRef.cols())
        return -1;
    for (int k = 1; k <= count; ++k) {
        if (ThemeRef(theme, k) == mood)
            return k - 1;
    }
    return -1;
}

bool InMoodTimerList(int mood)
{
    for (int k = 0; k < NumUserMoods && k < static_cast<int>(UserMoodNums.size()); ++k) {
        if (UserMoodNums[static_cast<size_t>(k)] == mood + 1)
            return true;
    }
    return false;
}

void ResetSave()
{
    ErrorReporter::Guarded([] {
        SaveDelayCount = 0;
        SaveMoods = false;
        SavePrefs = false;
    });
}

void resetModuleState()
{
    r.Seed(0);
    switches = {};
    openWindows = {};
    moodTables = {};
    moodLists = {};
    noteTiming = {};
    saveState = {};
    moodFile = {};
    appearance = {};
    moodFileExtras = {};
    pictures = {};
    sound = {};
    folders = {};
    runInfo = {};
    Quitting::GWwindowClosed = false;
    GlimWaverPrefsPath = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
        + QStringLiteral("/GlimWaver");
    FirstLaunchDate = QDateTime::currentDateTime();
    Initialize::ResetPrefs = false;
}

} // namespace Globals
