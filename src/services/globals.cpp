#include "services/globals.h"

#include "services/appearance.h"
#include "services/error_reporter.h"
#include "services/module_reset.h"
#include "services/my_msg.h"
#include "services/pending_saves.h"
#include "services/quitting.h"
#include "services/random.h"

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

void resetModuleState()
{
    openWindows = {};
    moodLists = {};
    moodFileExtras = {};
    pictures = {};
    Quitting::GWwindowClosed = false;
    Initialize::ResetPrefs = false;
    Random::shared().Seed(0);
    ErrorReporter::FirstLaunchDate = QDateTime::currentDateTime();
    myMsg::AskFirst = true;
    PendingSaves::resetModuleState();
    Appearance::resetModuleState();
    ModuleReset::runAll();
}

} // namespace Globals
