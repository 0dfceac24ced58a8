/*
 * Describes the preferences file as an ordered table of lines, each pairing how a value is written
 * with how it is read. Write settles its counts in a Writer and walks the table into text;
 * ReadCurrent and ReadOld walk the version-2 and version-1 tables with a Reader, which carries
 * each count to the lines that depend on it. Values go into the settings modules or the engine as
 * their line is read, so a read that stops early keeps what came before. The mood-timer list is
 * gathered first and handed over after the walk. The order of the entries is the file format
 * itself.
 */
#include "state/prefs_file_layout.h"

#include "engine/mood_sound.h"
#include "engine/sound_switches.h"
#include "engine/volume_control.h"
#include "model/mood.h"
#include "model/mood_tables.h"
#include "model/mood_lists.h"
#include "model/mood_table.h"
#include "model/scales.h"
#include "services/appearance.h"
#include "services/clock.h"
#include "services/globals.h"
#include "services/my_msg.h"
#include "services/pending_saves.h"
#include "state/kept_settings.h"
#include "state/line_table.h"
#include "state/pictures.h"
#include "state/player_values.h"
#include "state/prefs_file.h"
#include "state/scale_lines.h"
#include "state/state_hooks.h"
#include "state/win_schemes.h"
#include "state/window_helpers.h"
#include "state/window_settings.h"

#include <QStandardPaths>

#include <algorithm>
#include <climits>
#include <cmath>
#include <optional>

namespace PrefsFileLayout {
namespace {

using namespace TextFileValues;

// Loop indices of the lines being handled: i of the outer loop (play-list
// entry, title, scale, scheme row), j of the inner one (note, scheme cell).
using Pos = LinePos;

// What the writer writes from, prepared once so that every count it writes
// matches the lines that follow it, whatever the state holds.
struct Writer {
    explicit Writer(MoodEngine& e)
        : engine(e)
    {
    }
    MoodEngine& engine;
    // At most the number of entries UserMoodNums holds, so the list lines can index it up to this
    // count.
    int userMoods = 0;
    int userScenes = 0;
    // Titles after entry 0 of the title list, which holds the count and is no title: a list of 4
    // entries gives at most 3.
    int titles = 0;
    // The count line as text. It stays in its stored spelling when that reads as the number of
    // titles, and is made anew from the number otherwise.
    QString titleCountText;
    // The column count of the moods list as it is now, not the length of ColumnWidth; a column
    // without a kept width is written as 0.
    int columns = 0;
    int scales = 0;
    // The number of pictures, not the length of SceneTime; a picture without a kept time is
    // written as 0.
    int sceneTimes = 0;
};

// The reader's cursor and the counts it has read so far.
struct Reader {
    Reader(TextLines& source, MoodEngine& e)
        : lines(source)
        , engine(e)
    {
    }
    TextLines& lines;
    MoodEngine& engine;
    // While this is still false after the walk, read() reports every group as read and the result
    // as complete. Otherwise groupsRead stays at what the last marker met gave it.
    bool stop = false;
    ReadResult result;

    // Taken from the file as it stands, so it may be larger than the number of entries that end up
    // in timerList.
    int userMoods = 0;
    int titles = 0;
    QString titleCountText;
    bool noWindowBlock = false; // G0.(33+m) read "0": a file of the layout before that block
    int columns = 0;
    int scaleCount = 0;
    std::vector<int> scaleNotes;
    // How many windows the file's marks stand for. It is kept apart from the present window list,
    // whose length may differ.
    int minimised = 0;
    int userScenes = 0;
    int sceneTimes = 0;
    // The file holds the last index and the count is one more, so 64 bits are needed: an index of
    // 2147483647 gives 2147483648 rows without overflow.
    long long schemeRows = 0;
    long long schemeColumns = 0;
    bool longVariant = false; // version 1
    // The top position waits here until the left one is read, so that the main window gets both
    // together.
    int oldTop = 0;
    // Serves only to read past the old mood lines; the mood table is not told of it.
    int oldMoods = 0;
    // The mood timer's list as read (entries are mood + 1), which the mood
    // table's owner takes when the read is over.
    std::optional<std::vector<int>> timerList;

    // The scale lines are read into the program's own library.
    Mood::ScaleLibrary& scaleLibrary() { return Mood::scaleLibrary; }
    // The table walker's calls.
    void atMarker(int group) { result.groupsRead = group + 1; }
    void markerMissing(const char*, int group)
    {
        // Names the last group before the gap. Unlike a count beyond the file, this does not set
        // outOfStep here.
        result.stoppedAt = QStringLiteral("marker after G%1").arg(group);
    }
    void countBeyondFile(const QString& why)
    {
        // Makes readPrefsFile log the file as out of step, with stoppedAt as the place; the
        // settings after that place keep their values.
        result.outOfStep = true;
        result.stoppedAt = why;
    }
};

// --- The table of lines ---------------------------------------------------

using Lines = LineTable<Writer, Reader>;
using Line = Lines::Line;

using W = const Writer&;
using R = Reader&;
using CR = const Reader&;
using P = const Pos&;

// A line that holds one variable as it stands. Macros rather than templates
// over the variable's address: most settings are references into their
// module's state, and the address a reference names is no constant that
// clang takes as a template argument. Undefined at the end of the layout.
#define GW_INT_VAR(var, what)                                                                                       \
    Lines::Integer(                                                                                                  \
        what, [](W, P) { return double(var); }, [](R, double v, P) { (var) = ToInt32(v); })
// The setter gets the number as a double, and anything but 0 is on: 1, 2 and -1 all read as true.
#define GW_BOOL_VAR(var, what)                                                                                      \
    Lines::Switch(                                                                                                   \
        what, [](W, P) { return double(var); }, [](R, double v, P) { (var) = v != 0; })
// The engine forms go through the walk's Writer or Reader and so reach the engine given to Write
// or read(), while the plain forms reach module state directly. The member is pasted after
// "engine.", which is why a path such as play.PlayIt works.
#define GW_ENGINE_INT(member, what)                                                                          \
    Lines::Integer(                                                                                          \
        what, [](W w, P) { return double(w.engine.member); },                                                \
        [](R r, double v, P) { r.engine.member = ToInt32(v); })
#define GW_ENGINE_BOOL(member, what)                                                                         \
    Lines::Switch(                                                                                           \
        what, [](W w, P) { return double(w.engine.member); },                                                \
        [](R r, double v, P) { r.engine.member = v != 0; })
// The view is copied with toString, so the engine's text does not depend on the reader's lines
// living on.
#define GW_ENGINE_TEXT(member, what)                                                                         \
    Lines::Text(                                                                                             \
        what, [](W w, P) { return QString(w.engine.member); },                                               \
        [](R r, QStringView line, P) { r.engine.member = line.toString(); })
// A line whose value has a range of its own: see inRange.
#define GW_RANGED_INT(var, what, low, high)                                                                        \
    Lines::Integer(                                                                                                  \
        what, [](W, P) { return double(var); }, [](R r, double v, P) { (var) = inRange(r, ToInt32(v), low, high); })
// The number becomes an int before it is compared with the range: with 0..100, a line of 250 is
// kept as 100 and adds one to limitedValues.
#define GW_ENGINE_RANGED_INT(member, what, low, high)                                                                \
    Lines::Integer(                                                                                                  \
        what, [](W w, P) { return double(w.engine.member); },                                                        \
        [](R r, double v, P) { r.engine.member = inRange(r, ToInt32(v), low, high); })
#define GW_TEXT_VAR(var, what)                                                                                      \
    Lines::Text(                                                                                                     \
        what, [](W, P) { return QString(var); }, [](R, QStringView line, P) { (var) = line.toString(); })

// Condition of the blocks that a shorter file may lack. At the end of the file such a block is
// passed over, or its alternative is run where it has one, so that missing lines are not taken for
// values.
bool notEnded(CR r)
{
    return !r.lines.atEnd();
}

// Index 0 is the window background and 1 the status display colour. The background is written at
// three places but read only at the first, and the status display colour is written three times
// and not read; those lines have no setter and only keep the places that follow in step.
QString colourLine(int index)
{
    return ColourText(WinSchemes::CurrentColors.at(static_cast<size_t>(index)));
}

EventTimer& sleepTimer()
{
    return SleepWakeSettings::mySleepTimer;
}
EventTimer& wakeTimer()
{
    return SleepWakeSettings::myWakeTimer;
}

// An event that was never given a time stands at the present one, as at start-up.
double eventSeconds(const EventTimer& timer)
{
    // Only the written value falls back to the present time; the timer itself is left without one.
    const QDateTime& at = timer.EventTime;
    return TotalSeconds(at.isValid() ? at : Clock::now());
}

// Meant for a level that has already passed the mute test: one above 100 but still below kMuted
// plays at 100, and a negative one at 0.
int volumeInUse(int volume)
{
    return std::clamp(volume, 0, 100);
}

// A value a damaged or hand-edited file may hold beyond its range: brought
// to the nearest end of it, and counted for the one message about the file.
int inRange(R r, int value, int low, int high)
{
    // With a range of 0..2, a 7 becomes 2 and adds one to limitedValues, while a 2 is kept and
    // adds nothing.
    const int kept = std::clamp(value, low, high);
    if (kept != value)
        ++r.result.limitedValues;
    return kept;
}

// The same for fractional values: an opacity of 0.05 in a range of 0.1..1.0 is kept as 0.1. The
// limits have to be doubles as well, because a double value with whole-number limits fits neither
// overload better and the call would not compile.
double inRange(R r, double value, double low, double high)
{
    const double kept = std::clamp(value, low, high);
    if (kept != value)
        ++r.result.limitedValues;
    return kept;
}

// A repeat interval: 0 (no repeat), or whole seconds up to the longest the
// time controls take. Anything shorter than a second would move the event
// on by next to nothing at every check.
double repeatInterval(R r, double seconds)
{
    // An exact 0 is a proper setting, no repeat, so it returns before anything is counted as
    // limited.
    if (seconds == 0)
        return 0;
    // Negative values end here too: 0.25 and -5 both become 0 and are counted. Raising them to the
    // shortest interval instead would turn a broken value into an event that repeats every second.
    if (seconds < 1) {
        ++r.result.limitedValues;
        return 0;
    }
    return inRange(r, seconds, 1.0, EventTimer::kLongestInterval);
}

// --- Marker actions -----------------------------------------------------------

// A file that stops here gives the moods list its designed widths (0 each).
void defaultColumnWidths(R)
{
    // This also replaces widths that group 0 has already read. Only the values change; the list
    // keeps its length.
    std::fill(MainWindowSettings::ColumnWidth.begin(), MainWindowSettings::ColumnWidth.end(), 0);
}

// Puts the built-in table in place of whatever the scheme table holds. It serves as the action of
// marker 19 and as the fallback of settleSchemes.
void builtinSchemes(R)
{
    // The selected scheme is held over the call, so that one read from this file just before stays
    // selected whatever Initialize does to Current.
    const int current = WinSchemes::Current;
    WinSchemes::Initialize();
    WinSchemes::Current = current;
}

// Action of marker 28. It replaces the height and the vertical scroll that the lines after marker
// 21 gave, while the width and the horizontal scroll keep what was read.
void editorHeight(R)
{
    EditorWindowSettings::EditWindowHeight = 9999;
    EditorWindowSettings::EditScrollVert = 0;
}

// --- Runs with actions ----------------------------------------------------------

// After the titles: pictures without a title get "Scene" + their number.
void completeTitles(R r)
{
    // With 3 titles in the file and 5 pictures, "Scene4" and "Scene5" are appended. The list was
    // made titles + 1 long before the titles were read, so each appended title lands at its
    // picture's own index.
    if (r.titles < Pictures::SceneCount) {
        for (int p = r.titles + 1; p <= Pictures::SceneCount; ++p)
            Pictures::SceneTitle.append(QStringLiteral("Scene%1").arg(p));
        // Entry 0 must now give the number of pictures instead of the file's count, because
        // makeWriter takes the number of titles to write from it.
        Pictures::SceneTitle[0] = QString::number(Pictures::SceneCount);
    } else {
        // Surplus titles are kept: with 5 titles and 3 pictures the count stays 5, and all five
        // are written again at the next save.
        Pictures::SceneTitle[0] = r.titleCountText;
    }
}

// Every picture starts at 60 seconds; G4 then reads the stored times.
void pictureTimes(R)
{
    // Three pictures give the list 3, 60, 60, 60: entry 0 is the count and the times start at
    // index 1. This runs outside the notEnded blocks, so a file that ends before the stored times
    // still leaves each picture with a time.
    const int count = std::max(Pictures::SceneCount, 0);
    Pictures::SceneTime.assign(static_cast<size_t>(count) + 1, 60);
    Pictures::SceneTime[0] = count;
}

// The stored times follow the pictures that exist.
void reconcilePictureTimes(R r)
{
    // With 5 stored times and 3 pictures, the list is cut to entries 0..3 and entry 0 becomes 3;
    // the times of the first three pictures are kept. When the two numbers agree, only entry 0 is
    // set.
    const int stored = std::max(r.sceneTimes, 0);
    Pictures::SceneTime.at(0) = stored;
    if (stored != Pictures::SceneCount) {
        const int count = std::max(Pictures::SceneCount, 0);
        Pictures::SceneTime.resize(static_cast<size_t>(count) + 1, 0);
        Pictures::SceneTime[0] = count;
    }
}

// The table takes at most WinSchemes::kMostSchemes rows of the name and
// four colours: only a damaged file holds more (a count of millions over as
// many empty lines), and its other cells are read past, unkept, so the
// lines after them stay in step.
void beginSchemes(R r, int count, P)
{
    const int rows = inRange(r, count, 0, WinSchemes::kMostSchemes);
    // kLastColumn is an index, so the number of columns is one more. The cast loses nothing,
    // because schemeColumns was held within 0..INT_MAX when its line was read.
    const int columns = inRange(r, static_cast<int>(r.schemeColumns), 0, WinSchemes::kLastColumn + 1);
    WinSchemes::Colors = Array2D<QVariant>(rows, columns);
}

// A table without rows or without the four colour columns cannot give the
// working colours; it only comes from a damaged file.
void settleSchemes(R r)
{
    // kLastColumn is the highest index in use, so a table with just kLastColumn columns still
    // lacks the last colour and is replaced too. This has to run after the cells are read and
    // before the table is used for colours.
    if (WinSchemes::Colors.rows() < 1 || WinSchemes::Colors.cols() <= WinSchemes::kLastColumn)
        builtinSchemes(r);
}

// Play-list entries are mood index + 1; one that names no mood of the table
// would send the mood timer outside it.
void storeUserMood(R r, double v, P)
{
    // An entry that does not fit is left out and the later ones move up: with 10 moods, the
    // entries 3, 0, 12, 7 give the list 3, 7. The test uses the mood table as it is while the
    // preferences are being read.
    const int entry = ToInt32(v);
    if (entry >= 1 && entry <= Mood::NumMoods && r.timerList)
        r.timerList->push_back(entry);
}

// Engages the list, empty at first, before its entries come. While it is not engaged,
// storeUserMood keeps nothing and read() leaves the mood table's own timer list as it is.
void beginUserMoods(R r, int, P)
{
    r.timerList.emplace();
}

// The layout's builders, which name the line kinds unqualified.
struct Layout : Lines {
    static std::vector<Line> group0();
    static std::vector<Line> group1();
    static std::vector<Line> groups2to10();
    static std::vector<Line> groups11to20();
    static std::vector<Line> groups21to31();
    static const std::vector<Line>& currentLayout();
    static const std::vector<Line>& oldLayout();
};

// The lines before the first marker. With no marker to check the place, each list directly follows
// the line that holds its count, and the later blocks are guarded by notEnded. The playing mood is
// written here but has no setter, so reading this file does not change it.
std::vector<Line> Layout::group0()
{
    return {
        Integer(
            "playing mood", [](W, P) { return double(Mood::Num); }, nullptr),
        GW_INT_VAR(Pictures::PicNum, "current picture"),
        Integer(
            "old mood play time", [](W, P) { return double(MoodFileExtras::MoodTimeOld); },
            [](R r, double v, P) {
                // Read from the file as the play time to restore; a negative one becomes 0 and is
                // counted.
                MoodFileExtras::MoodTimeOld = inRange(r, ToInt32(v), 0, INT_MAX);
                // Time counted before the read is dropped together with the old play time, so the
                // mood timer starts over.
                r.engine.moodTimer.MoodTimeCount = 0;
            }),
        Integer(
            "mood change mode", [](W w, P) { return double(w.engine.moodTimer.MoodChangeMode); },
            [](R r, double v, P) { r.engine.moodTimer.MoodChangeMode = inRange(r, ToInt32(v) % 3, 0, 2); }),
        GW_BOOL_VAR(NoteWindows::ShowColors, "note colours shown"),
        Text(
            "window background", [](W, P) { return colourLine(0); },
            [](R, QStringView line, P) {
                // A plain 0 or 1 in the colour's place selects scheme 0 and leaves the working
                // colours alone. Any other text is taken as a colour, and black stands in when it
                // is none. The current scheme's own line, after marker 13, may replace this
                // selection later.
                if (line == u"0" || line == u"1")
                    WinSchemes::Current = 0;
                else
                    WinSchemes::CurrentColors[0] = ColourFromText(line).value_or(QColor(Qt::black));
            }),
        GW_BOOL_VAR(MainWindowSettings::WindowDrag, "windows dragged by their body"),
        GW_BOOL_VAR(MainWindowSettings::WindowSmall, "small mode"),
        Constant("retired", "1"),
        Reserved("reserved"),
        GW_INT_VAR(MainWindowSettings::GlimWaverTop, "main window top"),
        GW_INT_VAR(MainWindowSettings::GlimWaverLeft, "main window left"),
        GW_RANGED_INT(EditorWindowSettings::EditPageNumber, "mood editor page", 0, 2),
        // A mood file opened with the application has already set it.
        Reference(
            "mood file", [](W, P) { return MoodFileName::MoodsFileName; },
            [](R, QStringView line, P) {
                if (MoodFileName::MoodsFileName.isEmpty())
                    MoodFileName::MoodsFileName = ReadReference(line);
            }),
        GW_ENGINE_RANGED_INT(play.InstrumentVol, "instrument volume", 0, 100),
        Reserved("reserved"),
        Reserved("reserved"),
        GW_ENGINE_BOOL(moodTimer.MoodTimerOn, "mood timer on"),
        Integer(
            "mood-timer count", [](W w, P) { return double(w.userMoods); },
            [](R r, double v, P) { r.userMoods = ToInt32(v); }),
        Repeat(
            "mood-timer list", [](W w, P) { return (long long)w.userMoods; },
            [](CR r, P) { return (long long)r.userMoods; },
            { Integer(
                "mood-timer entry", [](W, P p) { return double(Mood::UserMoodNums.at(size_t(p.i))); },
                storeUserMood) },
            beginUserMoods),
        When("retired window sizes", notEnded,
            { Constant("retired", "10"), Constant("retired", "10"), Constant("retired", "10"),
                Constant("retired", "200"), Constant("retired", "200") }),
        When("picture window shown", notEnded,
            { GW_BOOL_VAR(PictureWindowSettings::ShowScene, "picture window shown") }),
        When("picture titles", notEnded,
            {
                Text(
                    "title count", [](W w, P) { return w.titleCountText; },
                    [](R r, QStringView line, P) {
                        // The text is kept beside the number so that completeTitles can put the
                        // line back into entry 0 unchanged. A negative count is read as no titles.
                        r.titleCountText = line.toString();
                        r.titles = std::max(ReadInteger(line), 0);
                    }),
                Repeat(
                    "picture titles", [](W w, P) { return (long long)w.titles; },
                    [](CR r, P) { return (long long)r.titles; },
                    { Text(
                        "picture title", [](W, P p) { return Pictures::SceneTitle.at(p.i + 1); },
                        [](R, QStringView line, P p) { Pictures::SceneTitle[p.i + 1] = line.toString(); }) },
                    [](R, int count, P) { Pictures::SceneTitle.resize(count + 1); }),
                Action("missing titles", completeTitles),
            },
            { Action("initial titles", [](R) { PrefsFile::SetInitialScenes(); }) }),
        Action("picture times", pictureTimes),
        When("chimes window", notEnded,
            {
                GW_BOOL_VAR(NoteWindows::ShowChimes, "chimes shown"),
                GW_INT_VAR(ChimeWindowSettings::ChimeWindowTop, "chimes window top"),
                GW_INT_VAR(ChimeWindowSettings::ChimeWindowLeft, "chimes window left"),
                GW_RANGED_INT(ChimeWindowSettings::ChimeMotion, "chimes motion", 1, 11),
                Constant("retired", "0"),
                Text(
                    "window background again", [](W, P) { return colourLine(0); }, nullptr),
            }),
        When("main window size and more", notEnded,
            {
                // "0" here marks a file from before this block; the height
                // of a window is never 0, and writing 1 instead keeps a
                // stray 0 from putting the reader out of step.
                Text(
                    "main window height",
                    [](W, P) {
                        return IntegerText(
                            MainWindowSettings::WindowHeight == 0 ? 1 : MainWindowSettings::WindowHeight);
                    },
                    [](R r, QStringView line, P) {
                        // Only the exact text "0" marks the older layout. The condition of the
                        // rest of the block then turns false, and the reader goes on at the column
                        // count, which is the next line of such a file.
                        if (line == u"0") {
                            // Undoes what the small mode line earlier in this group may have
                            // switched on.
                            MainWindowSettings::WindowSmall = false;
                            r.noWindowBlock = true;
                        } else {
                            MainWindowSettings::WindowHeight = ReadInteger(line);
                        }
                    }),
                When("rest of the block", [](CR r) { return !r.noWindowBlock; },
                    {
                        GW_INT_VAR(MainWindowSettings::WindowWidth, "main window width"),
                        GW_INT_VAR(EditorWindowSettings::EditWindowTop, "mood editor top"),
                        GW_INT_VAR(EditorWindowSettings::EditWindowLeft, "mood editor left"),
                        GW_BOOL_VAR(PictureWindowSettings::ShowSceneListWindow, "picture list shown"),
                        GW_BOOL_VAR(
                            PictureWindowSettings::PreserveAspectRatio, "pictures keep their proportions"),
                        GW_BOOL_VAR(myMsg::AskFirst, "ask first"),
                        Integer(
                            "themes list width", [](W, P) { return double(MainWindowSettings::ThemeWidth); },
                            // The main window's layout limits it to the window.
                            [](R, double v, P) { MainWindowSettings::ThemeWidth = ToInt32(v); }),
                        GW_INT_VAR(PictureWindowSettings::SceneListWindowHeight, "picture list height"),
                        Constant("retired", "0"),
                    }),
            }),
        Integer(
            "column count", [](W w, P) { return double(w.columns); },
            [](R r, double v, P) { r.columns = ToInt32(v); }),
        // Widths count only for the list as it is: another column count is
        // from another version of the list.
        Repeat(
            "column widths", [](W w, P) { return (long long)w.columns; },
            [](CR r, P) { return (long long)r.columns; },
            { Integer(
                "column width",
                [](W, P p) {
                    // The count line gives the list's present columns, so a column beyond the kept
                    // widths still needs its line; it is written as 0, the designed width.
                    return double(
                        p.i < int(MainWindowSettings::ColumnWidth.size()) ? MainWindowSettings::ColumnWidth[size_t(p.i)] : 0);
                },
                [](R r, double v, P p) {
                    // The line has been taken by now and only its value is dropped. If the file
                    // had 4 widths for a list of 6 columns, all four would be read past and the
                    // next setting would still be found at its place.
                    if (r.columns != MainWindowSettings::ColumnCount)
                        return;
                    // Grows the list at the first width if it is shorter than the column count, so
                    // that the index below stays inside it. At this point r.columns equals
                    // ColumnCount, and p.i is below it.
                    if (static_cast<int>(MainWindowSettings::ColumnWidth.size()) < r.columns)
                        MainWindowSettings::ColumnWidth.resize(static_cast<size_t>(r.columns));
                    MainWindowSettings::ColumnWidth[size_t(p.i)] = ToInt32(v);
                }) }),
        GW_INT_VAR(PrefsWindowSettings::PrefWindowTop, "preferences window top"),
        GW_INT_VAR(PrefsWindowSettings::PrefWindowLeft, "preferences window left"),
        GW_BOOL_VAR(Appearance::ShowHelpTags, "help tags shown"),
        GW_BOOL_VAR(Appearance::DoLiveResize, "live resize"),
    };
}

std::vector<Line> Layout::group1()
{
    return {
        GW_RANGED_INT(PrefsWindowSettings::PrefsTabNum, "preferences page", 0, 4),
        Constant("retired", "0"),
        // Group 10 keeps them too; a file that ends before it keeps these, in its range.
        Constant("help topic", "0",
            [](R r, double v, P) { WindowHelpers::HelpTopicNum = inRange(r, ToInt32(v), 0, INT_MAX); }),
        Constant("help position", "0",
            [](R r, double v, P) { WindowHelpers::HelpTextPos = inRange(r, ToInt32(v), 0, INT_MAX); }),
        ScaleLibraryLines<Lines>([](R r, int count, P) {
            // The names, the note rows and the reader's own list must all have room for every
            // scale before the first one is stored. Later, makeWriter writes only as many scales
            // as the names and the note rows both hold.
            MoodTables::NumScales = count;
            Mood::ScaleName.resize(count);
            Mood::ScaleNotes.redim(count, Mood::kMaxScaleNotes + 1);
            r.scaleNotes.assign(size_t(count), 0);
        }),
        GW_BOOL_VAR(SoundSwitches::RestartEnabled, "daily synthesizer restart"),
        Constant("retired", "1"),
        Constant("retired", "5"),
        GW_BOOL_VAR(WindowHelpers::SearchAllHelp, "search all help"),
        Constant("retired", "SearchText"),
        GW_ENGINE_BOOL(play.PlayIt, "playing"),
        Integer(
            "minimised window count", [](W, P) { return double(MainWindowSettings::WindowMinimized.size()); },
            [](R r, double v, P) { r.minimised = ToInt32(v); }),
        Constant("retired", "0"),
        Text(
            "minimised windows",
            [](W, P) {
                // One character for each window in list order: three windows of which only the
                // second is minimised give 010.
                QString marks;
                for (const bool minimised : MainWindowSettings::WindowMinimized)
                    marks += minimised ? QLatin1Char('1') : QLatin1Char('0');
                return marks;
            },
            [](R r, QStringView line, P) {
                // The smaller of the two numbers is used, so windows the file does not know keep
                // their state and marks beyond the present list are ignored. A negative count
                // leaves every window as it is.
                const int count = std::min(r.minimised, static_cast<int>(MainWindowSettings::WindowMinimized.size()));
                // A line shorter than the count leaves the remaining windows open: with a count of
                // 3 and the line "1", the first is minimised and the other two are not.
                for (int i = 0; i < count; ++i)
                    MainWindowSettings::WindowMinimized.at(size_t(i)) = i < line.size() && line[i] == QLatin1Char('1');
            }),
        GW_BOOL_VAR(MiniControlSettings::ShowMiniControls, "mini controller shown"),
        GW_INT_VAR(MiniControlSettings::MiniControlWindowTop, "mini controller top"),
        GW_INT_VAR(MiniControlSettings::MiniControlWindowLeft, "mini controller left"),
        Constant("retired", "0"),
        GW_BOOL_VAR(MainWindowSettings::QuitOnGWclose, "quit on closing the main window"),
        GW_BOOL_VAR(MainWindowSettings::NoMainOpen, "main window not reopened"),
        GW_BOOL_VAR(MainWindowSettings::GWwindowHidden, "main window hidden"),
    };
}

// The lines from marker 1 up to marker 10, which opens the next part. A file that ends at marker 1
// or marker 3 also gives up its column widths; ending at another marker in this part leaves the
// settings as they were read.
std::vector<Line> Layout::groups2to10()
{
    return {
        Marker(1, defaultColumnWidths),
        GW_BOOL_VAR(Appearance::HideFileExt, "file extensions hidden"),
        Constant("retired", "5"),
        GW_INT_VAR(PictureWindowSettings::SceneWindowTop, "picture window top"),
        GW_INT_VAR(PictureWindowSettings::SceneWindowLeft, "picture window left"),
        GW_INT_VAR(KeyboardSettings::KeyboardTop, "keyboard top"),
        GW_INT_VAR(KeyboardSettings::KeyboardLeft, "keyboard left"),
        GW_INT_VAR(ChimeWindowSettings::ChimesFramerate, "chimes frame rate"),
        Integer(
            "picture-timer count", [](W w, P) { return double(w.userScenes); },
            [](R r, double v, P) { r.userScenes = ToInt32(v); }),
        Repeat(
            "picture-timer list", [](W w, P) { return (long long)w.userScenes; },
            [](CR r, P) { return (long long)r.userScenes; },
            { Integer(
                "picture-timer entry", [](W, P p) { return double(Pictures::UserSceneNums.at(size_t(p.i))); },
                [](R, double v, P p) { Pictures::UserSceneNums.at(size_t(p.i)) = ToInt32(v); }) },
            [](R, int count, P) {
                // The list gets its full length before the entries are read, because each is
                // stored by its index. The count is set along with it; makeWriter later writes no
                // more entries than the list really has.
                Pictures::NumUserScenes = count;
                Pictures::UserSceneNums.assign(size_t(count), 0);
            }),
        GW_INT_VAR(PictureWindowSettings::SceneWindowWidth, "picture window width"),
        // 0 (no limit) to the preferences' largest, 50 steps of 100 KiB.
        GW_ENGINE_RANGED_INT(soundfiles.SoundfileMaxSize, "soundfile size limit", 0, 5120000),

        Marker(2),
        Number(
            "chimes width scale", [](W, P) { return ChimeWindowSettings::ChimeScale[0]; },
            [](R, double v, P) {
                // The width scale fills the height too. The line after marker 8 then replaces the
                // height, so a file that ends before it keeps one scale for both directions.
                ChimeWindowSettings::ChimeScale = { v, v };
            }),
        GW_RANGED_INT(ChimeWindowSettings::ChimeArrangement, "chimes arrangement", 0, 1),
        Constant("retired", "1"),

        Marker(3, defaultColumnWidths),
        Integer(
            "picture count", [](W w, P) { return double(w.sceneTimes); },
            [](R r, double v, P) { r.sceneTimes = ToInt32(v); }),
        Repeat(
            "picture times", [](W w, P) { return (long long)w.sceneTimes; },
            [](CR r, P) { return (long long)r.sceneTimes; },
            { Integer(
                "picture time",
                [](W, P p) {
                    // Entry 0 is the count, so the time of loop index 0 stands at 1. A picture
                    // beyond the list gets a 0 line, which keeps the number of lines equal to the
                    // count written above them.
                    const size_t k = size_t(p.i) + 1;
                    return double(k < Pictures::SceneTime.size() ? Pictures::SceneTime[k] : 0);
                },
                [](R r, double v, P p) {
                    // The list was made count + 1 long before the first time was read, so this
                    // index exists even when the file names more pictures than there are.
                    Pictures::SceneTime.at(size_t(p.i) + 1)
                        = inRange(r, ToInt32(v), 0, static_cast<int>(EventTimer::kLongestInterval));
                }) },
            [](R, int count, P) { Pictures::SceneTime.resize(size_t(count) + 1); }),
        Action("picture times and pictures", reconcilePictureTimes),
        GW_BOOL_VAR(MoodFileExtras::TimerChangeAllMoods, "mood timer changes all"),
        GW_BOOL_VAR(Pictures::TimerChangeAllScenes, "picture timer changes all"),
        Constant("retired", "1.0"),
        Constant("retired", "1"),

        Marker(4),
        Text(
            "status display colour", [](W, P) { return colourLine(1); }, nullptr),
        Text(
            "status display colour", [](W, P) { return colourLine(1); }, nullptr),
        Text(
            "status display colour", [](W, P) { return colourLine(1); }, nullptr),

        Marker(5),
        // The volume over 100; the product can fall just below the whole
        // number (0.29 * 100), so it is rounded back. A volume in use lies
        // within 0..100: a larger one from a damaged file would play far too
        // loud and, stored, would read back as muted.
        Number(
            "overall volume", [](W w, P) { return w.engine.play.MasterVolSet / 100.0; },
            [](R r, double v, P) {
                // A line of 1.5 gives 150, which is kept as 100 and counted among the limited
                // values.
                r.engine.play.MasterVolSet = inRange(r, ToInt32(std::round(v * 100)), 0, 100);
                // The player's level follows the engine's, so a file that ends before marker 26
                // leaves the two equal. The stored overall volume after that marker replaces both
                // and, unlike this line, can carry the mute.
                keptPlayerValues().overallLevel = r.engine.play.MasterVolSet;
            }),

        Marker(6),
        GW_INT_VAR(MainWindowSettings::GlimWaverSmallTop, "small main window top"),
        GW_INT_VAR(MainWindowSettings::GlimWaverSmallLeft, "small main window left"),

        Marker(7),
        GW_INT_VAR(PictureWindowSettings::SceneWindowHeight, "picture window height"),
        GW_RANGED_INT(Pictures::SceneChangeMode, "picture order", 0, 2),
        GW_BOOL_VAR(Pictures::SceneTimerOn, "picture timer on"),
        Number(
            "window opacity", [](W, P) { return Appearance::WindowTransparency; },
            [](R r, double v, P) { Appearance::WindowTransparency = inRange(r, v, 0.1, 1.0); }),
        GW_BOOL_VAR(Appearance::WindowShadow, "window shadow"),
        Text(
            "window background again", [](W, P) { return colourLine(0); }, nullptr),
        Constant("retired", "1"),

        Marker(8),
        Number(
            "chimes height scale", [](W, P) { return ChimeWindowSettings::ChimeScale[1]; },
            [](R, double v, P) { ChimeWindowSettings::ChimeScale[1] = v; }),

        Marker(9),
        Constant("retired", "0"),
        Text(
            "retired colour", [](W, P) { return ColourText(QColor(0, 0, 255)); }, nullptr),
        GW_BOOL_VAR(PictureWindowSettings::AutoSizeSceneWindow, "picture window takes the picture's size"),
    };
}

// The lines from marker 10 up to marker 20. In the scheme part the order matters: the last row and
// column come first, then the cells, then the check that the table is usable. A file that ends at
// marker 19 gets the built-in schemes in place of the table read after marker 13.
std::vector<Line> Layout::groups11to20()
{
    return {
        Marker(10),
        Number(
            "sleep time", [](W, P) { return eventSeconds(sleepTimer()); },
            [](R, double v, P) { sleepTimer().EventTime = FromTotalSeconds(v); }),
        Switch(
            "sleep on", [](W, P) { return double(sleepTimer().On); },
            [](R, double v, P) { sleepTimer().On = v != 0; }),
        Number(
            "sleep interval", [](W, P) { return sleepTimer().EventInterval; },
            [](R r, double v, P) { sleepTimer().EventInterval = repeatInterval(r, v); }),
        Number(
            "wake time", [](W, P) { return eventSeconds(wakeTimer()); },
            [](R, double v, P) { wakeTimer().EventTime = FromTotalSeconds(v); }),
        Switch(
            "wake on", [](W, P) { return double(wakeTimer().On); },
            [](R, double v, P) { wakeTimer().On = v != 0; }),
        Number(
            "wake interval", [](W, P) { return wakeTimer().EventInterval; },
            [](R r, double v, P) { wakeTimer().EventInterval = repeatInterval(r, v); }),
        Constant("retired", "0"), Constant("retired", "0"),
        GW_INT_VAR(RecordWindowSettings::RecordWindowTop, "recording window top"),
        GW_INT_VAR(RecordWindowSettings::RecordWindowLeft, "recording window left"),
        Constant("retired", "300"),
        GW_BOOL_VAR(RecordWindowSettings::ShowRecordWindow, "recording window shown"),
        GW_RANGED_INT(WindowHelpers::HelpTopicNum, "help topic", 0, INT_MAX),
        GW_RANGED_INT(WindowHelpers::HelpTextPos, "help position", 0, INT_MAX),
        GW_BOOL_VAR(SoundSwitches::GlimWaverPausesRecording, "pausing pauses recording"),
        // A reference that gives no folder leaves recordings in the Documents folder.
        Reference(
            "recording folder", [](W w, P) { return w.engine.recording.RecordFilePath; },
            [](R r, QStringView line, P) {
                r.engine.recording.RecordFilePath = ReadReference(line);
                if (r.engine.recording.RecordFilePath.isEmpty())
                    r.engine.recording.RecordFilePath
                        = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
                // Taken from the path as it now stands, default folder included. makeWriter works
                // the other way and makes the path from RecordDirectory, so without this line the
                // next save would write the former folder over the one just read.
                r.engine.recording.RecordDirectory = QFileInfo(r.engine.recording.RecordFilePath);
            }),
        GW_ENGINE_TEXT(recording.RecordFileName, "recording name"),
        Unsigned(
            "recording length", [](W w, P) { return double(std::max(w.engine.recording.RecordLength, 0)); },
            [](R r, double v, P) {
                r.engine.recording.RecordLength
                    = inRange(r, ToInt32(v), 0, static_cast<int>(EventTimer::kLongestInterval));
            }),
        GW_INT_VAR(ColorWindowSettings::ColorWindowHeight, "note colours height"),
        GW_INT_VAR(ColorWindowSettings::ColorWindowWidth, "note colours width"),
        GW_INT_VAR(ColorWindowSettings::ColorWindowTop, "note colours top"),
        GW_INT_VAR(ColorWindowSettings::ColorWindowLeft, "note colours left"),
        GW_RANGED_INT(PendingSaves::SaveDelayTime, "save delay", 10, 300),

        Marker(11), GW_BOOL_VAR(SoundSwitches::RandomStartVolume, "random start volume"),

        Marker(12), GW_BOOL_VAR(EditorWindowSettings::ShowEditMoodsWindow, "mood editor shown"),

        Marker(13), Constant("retired", "1"),
        GW_BOOL_VAR(MainWindowSettings::GlimWaverToolbarVisible, "toolbar shown"),
        GW_INT_VAR(WinSchemes::Current, "current scheme"),
        Integer(
            "last scheme row", [](W, P) { return double(WinSchemes::Colors.rows() - 1); },
            [](R r, double v, P) { r.schemeRows = static_cast<long long>(ToInt32(v)) + 1; }),
        Integer(
            "last scheme column", [](W, P) { return double(WinSchemes::Colors.cols() - 1); },
            [](R r, double v, P) {
                // The file holds the last index, so 4 gives 5 columns and -1 gives none. The
                // addition is done in 64 bits because INT_MAX + 1 would overflow an int, and the
                // result is brought back to what beginSchemes can cast.
                r.schemeColumns = std::clamp(static_cast<long long>(ToInt32(v)) + 1, 0LL, (long long)INT_MAX);
            }),
        Repeat(
            "schemes", [](W, P) { return (long long)WinSchemes::Colors.rows(); },
            [](CR r, P) { return r.schemeRows; },
            { Repeat(
                "scheme cells", [](W, P) { return (long long)WinSchemes::Colors.cols(); },
                [](CR r, P) { return r.schemeColumns; },
                { Text(
                    "scheme cell", [](W, P p) { return WinSchemes::CellText(WinSchemes::Colors(p.i, p.j)); },
                    [](R, QStringView line, P p) {
                        if (WinSchemes::Colors.contains(p.i, p.j))
                            WinSchemes::Colors(p.i, p.j) = line.toString();
                    }) }) },
            beginSchemes, [](CR r) { return r.schemeColumns; }),
        Action("usable schemes", settleSchemes),
        GW_BOOL_VAR(WinSchemes::AllowColorSchemeEditing, "scheme editing allowed"), Constant("retired", "1"),

        Marker(14), Reserved("reserved"), Reserved("reserved"), Reserved("reserved"),
        Constant("retired", "1"),
        Integer(
            "fade-up time", [](W w, P) { return double(w.engine.play.fadeUpMoodVolTime); },
            [](R r, double v, P) {
                // The file has no line of its own for the fade's switch; it follows the time. A
                // time of 5 turns the fade-up on, while 0 or a negative one turns it off.
                r.engine.play.fadeUpMoodVolTime = ToInt32(v);
                r.engine.play.fadeUpMoodOK = r.engine.play.fadeUpMoodVolTime > 0;
            }),
        GW_RANGED_INT(MainWindowSettings::MoodsListSortColumn, "sort column", -1, 5),
        GW_RANGED_INT(MainWindowSettings::MoodsListSortDirection, "sort direction", -1, 1),
        GW_BOOL_VAR(Appearance::limitWindowPosition, "windows kept on screen"),

        Marker(15), Constant("retired", "1"),
        Integer(
            "fade-down time", [](W w, P) { return double(w.engine.play.fadeDnMoodVolTime); },
            [](R r, double v, P) {
                // The switch follows the time here as well, independently of the fade-up: either
                // fade can be on without the other.
                r.engine.play.fadeDnMoodVolTime = ToInt32(v);
                r.engine.play.fadeDnMoodOK = r.engine.play.fadeDnMoodVolTime > 0;
            }),

        Marker(16),
        Integer(
            "list font size", [](W, P) { return double(WinSchemes::globalFontSize); },
            [](R r, double v, P) {
                // The size is limited before the hook is called, so whoever answers the hook finds
                // the final value: a line of 20 is already 14 by then.
                WinSchemes::globalFontSize = inRange(r, ToInt32(v), 8, 14);
                StateHooks::installed().fontSizeChanged();
            }),
        GW_BOOL_VAR(KeyboardSettings::ShowKeyboard, "keyboard shown"),
        GW_BOOL_VAR(KeyboardSettings::pianoAllInst, "keyboard lists all instruments"),
        GW_INT_VAR(KeyboardSettings::pianoInstNum, "keyboard instrument"),
        GW_RANGED_INT(KeyboardSettings::pianoKeyVel, "keyboard velocity", 0, 128),
        GW_BOOL_VAR(KeyboardSettings::pianoHoldNotes, "keyboard holds notes"),
        GW_BOOL_VAR(SoundSwitches::UseLogVol, "logarithmic volume"),
        GW_BOOL_VAR(Appearance::useTheFinger, "pointing-hand cursor"),

        Marker(17), GW_INT_VAR(ColorWindowSettings::ColorWindowCanvasHeight, "note colours block height"),

        Marker(18), GW_INT_VAR(EditorWindowSettings::ScalesHeight, "scales list height"),
        GW_BOOL_VAR(WindowZoomSettings::GWwindowZoomNormal, "zoom box zooms"),
        GW_INT_VAR(ScheduleSettings::TimerWindowWidth, "schedule window width"),
        GW_INT_VAR(ScheduleSettings::TimerWindowHeight, "schedule window height"),
        Number(
            "schedule minimum play time", [](W, P) { return ScheduleSettings::defaultMinPlayTime; },
            [](R r, double v, P) {
                // Unlike a repeat interval, a fraction of a second is kept here: 0.5 stays 0.5,
                // and only negative or overlong times are limited.
                ScheduleSettings::defaultMinPlayTime = inRange(r, v, 0.0, EventTimer::kLongestInterval);
            }),
        Number(
            "schedule repeat interval", [](W, P) { return ScheduleSettings::defaultRepeatTime; },
            [](R r, double v, P) { ScheduleSettings::defaultRepeatTime = repeatInterval(r, v); }),

        Marker(19, builtinSchemes),
        // G20 has no lines.
    };
}

// The lines from marker 20 to the end of the file. No marker closes the last group, so its having
// been read shows only in a walk that was not stopped. Marker 28 is the one marker here with an
// action; a file that ends at another leaves the later settings as they are.
std::vector<Line> Layout::groups21to31()
{
    return {
        Marker(20),
        GW_BOOL_VAR(UpdateCheckSettings::checkForNewVersion, "check for updates"),
        GW_BOOL_VAR(UpdateCheckSettings::SkipVersionCheck, "skip the found version"),

        Marker(21),
        GW_INT_VAR(EditorWindowSettings::EditWindowHeight, "mood editor height"),
        GW_INT_VAR(EditorWindowSettings::EditWindowWidth, "mood editor width"),
        GW_INT_VAR(EditorWindowSettings::EditScrollHoriz, "mood editor horizontal scroll"),
        GW_INT_VAR(EditorWindowSettings::EditScrollVert, "mood editor vertical scroll"),

        Marker(22),
        GW_RANGED_INT(KeyboardSettings::PianoKey, "keyboard transposition", 0, 11),
        GW_RANGED_INT(KeyboardSettings::PianoOctave, "keyboard octave", 0, 7),

        Marker(23),
        GW_BOOL_VAR(PendingSaves::AutoSaveFiles, "automatic saving"),
        // 0 a Standard MIDI file, 1 digital audio; then rows of the recording window's lists.
        GW_ENGINE_RANGED_INT(recording.theRecordMethod, "recording method", 0, 1),
        GW_RANGED_INT(RecordingSettings::AudioBitsizeIndex, "sample size", 0, RecordingSettings::kBitsizeRows - 1),
        GW_RANGED_INT(RecordingSettings::AudioCompressorIndex, "compressor", 0, RecordingSettings::kCompressorRows - 1),
        GW_RANGED_INT(
            RecordingSettings::AudioSampleRateIndex, "sample rate", 0, RecordingSettings::kSampleRateRows - 1),
        GW_RANGED_INT(RecordingSettings::AudioFiletypeIndex, "file type", 0, RecordingSettings::kFiletypeRows - 1),
        GW_ENGINE_BOOL(recording.RecordTimerEnabled, "recording timer"),

        Marker(24),
        Integer(
            "undo limit", [](W, P) { return double(UndoSettings::theUndoLimit); },
            [](R r, double v, P) { UndoSettings::theUndoLimit = inRange(r, ToInt32(v), 0, 100); }),
        GW_INT_VAR(PictureWindowSettings::SceneListWindowWidth, "picture list width"),
        Constant("retired", "0"),
        Constant("retired", "0"),
        Constant("retired", "0"),

        Marker(25),
        GW_BOOL_VAR(PictureListSettings::CloseOption, "picture list closes"),
        GW_BOOL_VAR(WinSchemes::useBWtextOnly, "black or white text"),

        Marker(26),
        Integer(
            "stored overall volume", [](W, P) { return double(keptPlayerValues().overallLevel); },
            [](R r, double v, P) {
                // The level is kept as read, with its mute, and the engine gets only the level to
                // play at: 60 plays at 60, while 60 + kMuted plays at 0 and still remembers the
                // 60. This comes after the older volume line of marker 5 and so has the last word.
                PlayerValues& player = keptPlayerValues();
                player.overallLevel = ToInt32(v);
                r.engine.play.MasterVolSet = player.overallMuted() ? 0 : volumeInUse(player.overallLevel);
            }),

        Marker(27),
        GW_BOOL_VAR(keptPlayerValues().volumesWindowShown, "volumes window shown"),
        GW_INT_VAR(keptPlayerValues().volumesWindowTop, "volumes window top"),
        GW_INT_VAR(keptPlayerValues().volumesWindowLeft, "volumes window left"),

        Marker(28, editorHeight),
        GW_BOOL_VAR(ListColourSettings::allowDeactivateColor, "deactivated colours"),

        Marker(29),
        GW_BOOL_VAR(WinSchemes::useUserTextColorOnly, "scheme text colour"),

        Marker(30),
        // The administrator's name and password once stood here. No secret
        // is kept in this file: both are written empty, and whatever an
        // older file holds is read past, never used, and gone at the next write.
        Reserved("administrator name"),
        Reserved("administrator password"),
        Constant("retired", "1"),
        GW_BOOL_VAR(ComputerSleepSettings::allowSleepWake, "computer sleep and wake"),
        // The fades run 0..120 s; a value beyond (a damaged or hand-edited
        // file) would never let a wake fade reach its level.
        Lines::Integer(
            "sleep fade time", [](W, P) { return double(SleepWakeSettings::TotalFadeTime); },
            [](R r, double v, P) {
                SleepWakeSettings::TotalFadeTime = inRange(r, ToInt32(v), 0, SleepWakeSettings::kMaxFadeTime);
            }),
        // 0 "At:", 1 "In:".
        GW_RANGED_INT(SleepWakeSettings::sleepTimeDisplayMode, "sleep panel mode", 0, 1),
        GW_RANGED_INT(SleepWakeSettings::wakeTimeDisplayMode, "wake panel mode", 0, 1),
        Number(
            "seconds to sleep", [](W, P) { return sleepTimer().TimeLeft; },
            [](R, double v, P) { sleepTimer().TimeLeft = v; }),
        Number(
            "seconds to wake", [](W, P) { return wakeTimer().TimeLeft; },
            [](R, double v, P) { wakeTimer().TimeLeft = v; }),
        GW_BOOL_VAR(SleepWakeSettings::linkSleepWake, "sleep and wake linked"),
    };
}

// Built on the first call and kept from then on. Write and ReadCurrent walk this same table, which
// is what holds the written and the expected order together.
const std::vector<Line>& Layout::currentLayout()
{
    static const std::vector<Line> lines = [] {
        std::vector<Line> all = group0();
        // Neither group0 nor group1 holds this marker. It ends the first group, and without it
        // every later line would stand one place off from the files already written.
        all.push_back(Marker(0));
        // The parts have to be joined in file order. Elements of an initializer list are const, so
        // each part is copied into the loop variable and its lines are moved out of that copy.
        for (std::vector<Line> part : { group1(), groups2to10(), groups11to20(), groups21to31() })
            all.insert(all.end(), std::make_move_iterator(part.begin()), std::make_move_iterator(part.end()));
        return all;
    }();
    return lines;
}

// The version-1 layout: no groups, no markers; a short and a long variant
// told apart by line 6.
const std::vector<Line>& Layout::oldLayout()
{
    // Lines here can do without a writing function, since Write walks only the current layout and
    // version 1 is only read.
    static const std::vector<Line> lines {
        // The mood file read afterwards owns the table; the index is kept inside it.
        Integer("playing mood", nullptr,
            [](R, double v, P) {
                // With 8 moods a line of 20 gives index 7. With an empty table NumMoods - 1 would
                // be -1, and the inner max keeps the upper limit at 0, because clamp needs limits
                // in ascending order.
                Mood::tableOwner().setPlayingMood(std::clamp(ToInt32(v), 0, std::max(Mood::NumMoods - 1, 0)));
            }),
        GW_INT_VAR(Pictures::PicNum, "current picture"),
        Integer("old mood play time", nullptr, [](R r, double, P) { r.engine.moodTimer.MoodTimeCount = 0; }),
        GW_ENGINE_RANGED_INT(moodTimer.MoodChangeMode, "mood change mode", 0, 2),
        GW_BOOL_VAR(NoteWindows::ShowColors, "note colours shown"),
        Text("variant", nullptr, [](R r, QStringView line, P) { r.longVariant = LeadingNumber(line) >= 0; }),
        When("long variant", [](CR r) { return r.longVariant; },
            {
                Reserved("ignored"),
                GW_BOOL_VAR(MainWindowSettings::WindowDrag, "windows dragged by their body"),
                GW_BOOL_VAR(MainWindowSettings::WindowSmall, "small mode"),
                Reserved("ignored"),
                Reserved("reserved"),
            }),
        Integer("main window top", nullptr, [](R r, double v, P) { r.oldTop = ToInt32(v); }),
        Integer("main window left", nullptr,
            [](R r, double v, P) {
                MainWindowSettings::GlimWaverTop = r.oldTop;
                MainWindowSettings::GlimWaverLeft = ToInt32(v);
            }),
        // The mood count: the mood file read afterwards owns it, and taking
        // it here would leave the count and the table apart.
        Integer("mood count", nullptr, [](R r, double v, P) { r.oldMoods = ToInt32(v); }),
        Repeat(
            "retired mood lines", nullptr, [](CR r, P) { return (long long)r.oldMoods; },
            { Reserved("ignored"), Reserved("ignored"), Reserved("ignored"), Reserved("ignored"),
                Reserved("ignored") },
            nullptr, [](CR) { return 5LL; }),
        Integer("instrument volume", nullptr,
            [](R r, double v, P) {
                r.engine.play.InstrumentVol = inRange(r, ToInt32(v), 0, 100);
                // The mood file is read later, so the table may hold no row for the playing mood
                // yet; its own volume is set and reported only when that cell exists.
                if (Mood::Set.contains(Mood::Num, InstrumentsVolume)) {
                    Mood::tableOwner().setValue(Mood::Num, InstrumentsVolume, ToInt32(v));
                    r.engine.levels.ReportLevel(1);
                }
            }),
        Reserved("reserved"),
        Reserved("reserved"),
        When("mood timer", notEnded,
            {
                GW_ENGINE_BOOL(moodTimer.MoodTimerOn, "mood timer on"),
                Integer("mood-timer count", nullptr, [](R r, double v, P) { r.userMoods = ToInt32(v); }),
                Repeat(
                    "mood-timer list", nullptr, [](CR r, P) { return (long long)r.userMoods; },
                    { Integer("mood-timer entry", nullptr, storeUserMood) }, beginUserMoods),
            }),
    };
    return lines;
}

// Settles every count once, before the first line is written, so that a count line and the lines
// after it come from the same number. It also settles the recording folder in the engine, so a
// save may change the engine.
Writer makeWriter(MoodEngine& engine)
{
    Writer w(engine);
    // The count and the list are kept separately: a count of 5 over a list of 3 is written as 3,
    // where the entry lines would otherwise index past the end of the list.
    w.userMoods = std::clamp(Mood::NumUserMoods, 0, static_cast<int>(Mood::UserMoodNums.size()));
    w.userScenes = std::clamp(Pictures::NumUserScenes, 0, static_cast<int>(Pictures::UserSceneNums.size()));

    // The title count line is written as it stands when it gives the number
    // of titles that follow; otherwise that number is written.
    const int available = std::max(static_cast<int>(Pictures::SceneTitle.size()) - 1, 0);
    // On an empty list value(0) gives an empty text, where indexing would reach outside it.
    const QString countText = Pictures::SceneTitle.value(0);
    w.titles = std::clamp(ReadInteger(countText), 0, available);
    // With 4 titles after entry 0, a stored text of 4 is written as it stands, while a 9 is
    // limited and written as 4. The reader can therefore rely on the line to say how many titles
    // follow.
    w.titleCountText = ReadInteger(countText) == w.titles ? countText : QString::number(w.titles);

    w.columns = std::max(MainWindowSettings::ColumnCount, 0);
    // The names and the note rows have lengths of their own, and the smallest of the three numbers
    // wins: 12 scales with 10 names and 11 rows are written as 10.
    w.scales = std::clamp(
        MoodTables::NumScales, 0, std::min(static_cast<int>(Mood::ScaleName.size()), Mood::ScaleNotes.rows()));
    w.sceneTimes = std::max(Pictures::SceneCount, 0);

    // An engine that was never given a folder gets the Documents folder, the same default the
    // reader uses for an empty reference.
    if (engine.recording.RecordDirectory.filePath().isEmpty())
        engine.recording.RecordDirectory
            = QFileInfo(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation));
    // The path is always made from the folder before a save, so the written line names the folder
    // in use even when only RecordDirectory was changed since the read.
    engine.recording.RecordFilePath = engine.recording.RecordDirectory.absoluteFilePath();
    return w;
}

// The part both versions share. Settings are stored while the lines are walked, and the steps
// after the walk run only if it returns: after an exception the values read so far stay, but the
// timer list is not handed over and the window hook is not called.
ReadResult read(const std::vector<Line>& layout, TextLines& lines, MoodEngine& engine)
{
    Reader r(lines, engine);
    Lines::readLines(layout, r);
    // The owner gets the list whole, in one call. When the file gave none, the owner's present
    // list is left alone.
    if (r.timerList)
        Mood::tableOwner().setTimerList(std::move(*r.timerList));
    // A walk that was not stopped reached the end of the table. The last group has no marker after
    // it to report it, so the full number is set here.
    if (!r.stop) {
        r.result.groupsRead = kGroups;
        r.result.complete = true;
    }
    // Once for the whole file, however far it went.
    StateHooks::installed().windowSettingsRead();
    return r.result;
}

#undef GW_INT_VAR
#undef GW_BOOL_VAR
#undef GW_TEXT_VAR
#undef GW_ENGINE_INT
#undef GW_ENGINE_BOOL
#undef GW_ENGINE_TEXT
#undef GW_RANGED_INT
#undef GW_ENGINE_RANGED_INT

} // namespace

// The engine is not const because makeWriter settles its recording folder.
QByteArray Write(MoodEngine& engine)
{
    const Writer w = makeWriter(engine);
    // The version line is written here and is not in the table, since a reader has to take it off
    // first to know which table to walk.
    QString out = kVersionText + QLatin1Char('\n');
    Lines::writeLines(Layout::currentLayout(), w, out);
    return out.toUtf8();
}

// The lines must already stand behind the version line, which the caller has taken to choose
// between this and ReadOld. A file that breaks off or falls out of step is told in the result and
// is not an exception; what was read up to there is in force.
ReadResult ReadCurrent(TextLines& lines, MoodEngine& engine)
{
    return read(Layout::currentLayout(), lines, engine);
}

ReadResult ReadOld(TextLines& lines, MoodEngine& engine)
{
    ReadResult result = read(Layout::oldLayout(), lines, engine);
    // Version 1 has no markers, so the group number read() sets for a whole walk would not fit it.
    // The file counts as one group when it was read to the end and as none otherwise.
    result.groupsRead = result.complete ? 1 : 0;
    return result;
}

} // namespace PrefsFileLayout
