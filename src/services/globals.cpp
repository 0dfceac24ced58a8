#include "services/globals.h"

#include "services/error_reporter.h"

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
    SetFirstRunPlaces(kNominalScreenWidth, kNominalScreenHeight);
    WindowSmall = false;
    GlimWaverToolbarVisible = false;
    ThemeWidth = 157;
    MoodWidth = 453;
    GWwindowHidden = false;
    GWwindowClosed = false;
    NoMainOpen = false;
    QuitOnGWclose = false;
    WindowDrag = true;
    ColumnCount = 0;
    ColumnWidth.clear();
    MoodsListSortColumn = -1;
    MoodsListSortDirection = 1;
    SceneWindowWidth = 280;
    SceneWindowHeight = 200;
    SceneListWindowWidth = 280;
    SceneListWindowHeight = 200;
    ShowScene = false;
    ShowSceneListWindow = false;
    AutoSizeSceneWindow = false;
    PreserveAspectRatio = true;
    EditWindowHeight = 9999;
    EditWindowWidth = 9999;
    EditScrollHoriz = 0;
    EditScrollVert = 0;
    EditPageNumber = 0;
    ScalesHeight = 200;
    ShowEditMoodsWindow = false;
    PrefsTabNum = 0;
    ShowMiniControls = false;
    ShowKeyboard = false;
    ShowRecordWindow = false;
    ColorWindowWidth = 200;
    ColorWindowCanvasHeight = 20;
    ColorWindowHeight = 16;
    ChimeScale = { 0.5, 0.7 };
    WindowMinimized = {};
    WindowTransparency = 1.0;
    WindowShadow = true;
    DoLiveResize = true;
    limitWindowPosition = true;
    useTheFinger = true;
    mouseWheelSign = -1;
    ShowHelpTags = true;
    HideFileExt = true;
    ChimeArrangement = 1;
    ChimeMotion = 5;
    ChimesFramerate = 0;
    PianoOctave = 5;
    PianoKey = 0;
    pianoInstNum = 0;
    pianoKeyVel = 64;
    pianoHoldNotes = false;
    pianoAllInst = false;
    TimerChangeAllMoods = false;
    Favorites = {};
    MoodTimeOld = 0;
    PicNum = 1;
    SceneCount = 0;
    SceneTitle = QStringList { QStringLiteral("0") };
    SceneTime = { 0 };
    SceneTimeCount = 0;
    SceneChangeMode = 1;
    SceneTimerOn = false;
    TimerChangeAllScenes = false;
    NumUserScenes = 0;
    UserSceneNums.clear();
    UserSceneIndex = 0;
    SceneTimeOld = 0;
    UseLogVol = false;
    RandomStartVolume = true;
    RestartEnabled = true;
    GlimWaverPrefsPath = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
        + QStringLiteral("/GlimWaver");
    GlimWaverSupportPath.clear();
    SceneFolderPath.clear();
    FirstTimeRun = false;
    HelpTopicNum = 0;
    HelpTextPos = 0;
    SearchAllHelp = false;
    FirstLaunchDate = QDateTime::currentDateTime();
    Initialize::ResetPrefs = false;
    AskFirst = true;
    AutoSaveFiles = true;
    RandomKeyChange = true;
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
    UserMoodIndex = 0;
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
