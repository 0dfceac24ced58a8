#include "services/globals.h"

#include "services/error_reporter.h"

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
    AskFirst = true;
    AutoSaveFiles = true;
    RandomKeyChange = false;
    ShowChimes = false;
    ShowColors = false;
    GlimWaverPausesRecording = true;
    EditMoodsWindowOpened = false;
    RecordWindowOpened = false;
    Notes = {};
    NumInst = 0;
    NumScales = 0;
    ThemeRef = {};
    ThemeName.clear();
    NumThemes = 0;
    ThemeNum = 0;
    UserMoodNums.clear();
    NumUserMoods = 0;
    UserMoodIndex = -1;
    currentMoodRow = -1;
    SaveSoundFileList.clear();
    PauseMean = {};
    PauseSigma = {};
    SustainMean = {};
    SustainSigma = {};
    SavePrefs = false;
    SaveMoods = false;
    saveInProgress = false;
    SaveDelayCount = 0;
    SaveDelayTime = 60;
    MoodsFileName.clear();
    MoodsFilenameDisplayable = QStringLiteral("GlimWaver Moods");
}

} // namespace Globals
