#include "moodfile/mood_file_layout.h"

#include "engine/sound_switches.h"
#include "model/builtin_moods.h"
#include "model/mood.h"
#include "model/mood_lists.h"
#include "model/mood_row.h"
#include "model/mood_table.h"
#include "model/mood_tables.h"
#include "model/note_patterns.h"
#include "model/scales.h"
#include "model/soundfile_groups.h"
#include "moodfile/mood_file_values.h"
#include "moodfile/old_mood_files.h"
#include "services/exceptions.h"
#include "services/global_methods.h"
#include "services/globals.h"
#include "state/line_table.h"
#include "state/pictures.h"
#include "state/scale_lines.h"
#include "state/state_hooks.h"
#include "state/time_of_day_table.h"

#include <algorithm>
#include <optional>

namespace MoodFileLayout {
namespace {

using namespace MoodFileValues;

// Loop indices of the lines being handled: i of the outer loop (mood,
// theme, scale, schedule row), j of the inner one (parameter, member,
// note, cell).
using Pos = LinePos;

// What the writer writes from, prepared once so that each line is a plain
// look-up. Subset renumbering happens here.
struct Writer {
    std::vector<int> moods; // the written moods in file order
    bool subset = false;
    std::vector<std::vector<int>> themes; // per theme, the member lines
    std::vector<std::vector<QString>> schedule; // per kept row, its cell lines
    int scheduleLastColumn = ScheduleTable::kScheduleColumns - 1;
    int scales = 0;
    int userMoods = 0;
    int userScenes = 0;
    EngineFileSettings engine;

    int mood(const Pos& p) const { return moods.at(static_cast<size_t>(p.i)); }
};

// The reader's cursor over the file's lines and what it has read so far.
// It writes nothing of the program: the table and the settings it reads go
// into its own values (t, s), which go in place once it is over.
struct Reader {
    Reader(const QByteArray& contents, ReadStart& from, const std::function<bool()>& cancelled)
        : lines(contents, cancelled)
        , budget(contents.size())
        , start(from)
        , engine(from.engine)
        , t(std::move(from.table))
    {
    }
    StoppableLines lines;
    CountBudget budget;
    const ReadStart& start;
    bool stop = false;
    ReadResult result;

    float version = 0;
    bool presentLayout = false;
    int moodCount = 0; // n: moods in the file
    int parameterLines = 0; // c: parameter lines per mood
    int timerCount = 0;
    int pictureCount = 0;
    int themeCount = 0;
    std::vector<int> themeMembers;
    int scaleCount = 0;
    std::vector<int> scaleNotes;
    int scheduleLastRow = -1;
    int scheduleLastColumn = -1;
    int lastPattern = -1;
    int retiredLast = -1;
    bool themesSettled = false; // the themes were read or replaced by the built-in ones
    EngineFileSettings engine;
    // The mood table being read: the start's, handed on when the read is over.
    Mood::TableValues t;
    FileSettings s;

    // The scale lines' library: the file's own, sized when its count is read.
    Mood::ScaleLibrary& scaleLibrary() { return s.scales.value(); }
    // The lists a mood's values index once the read is over.
    MoodRow::RowLimits limits() const
    {
        const int scales = s.scales ? static_cast<int>(s.scales->ScaleName.size())
            : s.builtinLibraries    ? Mood::kBuiltinScales
                                    : start.scales;
        const int patterns = s.notePatterns ? static_cast<int>(s.notePatterns->patterns.size())
            : s.builtinLibraries            ? Mood::kBuiltinNotePatterns
                                            : start.notePatterns;
        return { start.instruments > 0 ? start.instruments : 128, scales, patterns };
    }

    // Marks the file damaged; reading goes on.
    void damaged(const QString& why)
    {
        if (!result.damaged)
            result.damage = why;
        result.damaged = true;
    }
    // Marks the file damaged and stops reading here.
    void fail(const QString& why)
    {
        damaged(why);
        stop = true;
    }
    // The table walker's calls.
    void atMarker(int) { }
    void markerMissing(const char* what, int)
    {
        // Older versions end at a marker; the present one never does.
        if (presentLayout)
            damaged(QStringLiteral("%1 missing").arg(QLatin1String(what)));
    }
    void countBeyondFile(const QString& why) { damaged(why); }
    // Charges what a count names; one beyond what the file can hold marks
    // the file damaged and stops the read here, before anything is sized
    // from it.
    bool afford(const char* what, long long items, long long bytesEach)
    {
        lines.stopIfAsked();
        if (budget.take(items, bytesEach))
            return true;
        fail(CountBudget::refusal(what, items, lines.fileBytes()));
        return false;
    }
    // The moods of the file that are still rows of the table: when the
    // theme count replaced the table by the built-in moods, the later
    // blocks store and migrate only rows that exist.
    int storedMoods() const { return std::min(moodCount, t.NumMoods); }
    bool olderThan(double v) const { return OldMoodFiles::OlderThan(version, v); }
    // An older file's conversion of every mood row it gave.
    void convertMoods(OldMoodFiles::RowConversion conversion)
    {
        for (int m = 0; m < storedMoods(); ++m)
            OldMoodFiles::Convert(conversion, t.Set, m);
    }
};

// --- The table of lines ---------------------------------------------------

using Lines = LineTable<Writer, Reader>;
using Line = Lines::Line;

bool notEnded(const Reader& r)
{
    return !r.lines.atEnd();
}
void stopHere(Reader&) { }

// --- Migrations -------------------------------------------------------------

// The settings older files lack: every picture shows for SceneTimeOld; every
// mood of the table, built-in ones that took the file's place too, gets
// soundfiles and instruments on and the play time MoodTimeOld. The
// as-loaded copies are not changed.
void fixOldMoods(Reader& r)
{
    r.s.picturesTakeOldTime = true;
    for (int m = 0; m < r.t.NumMoods; ++m)
        OldMoodFiles::Convert(OldMoodFiles::RowConversion::FillPlaySettings, r.t.Set, m);
}

void playTimesFromMinutes(Reader& r)
{
    r.convertMoods(OldMoodFiles::RowConversion::PlayTimeFromMinutes);
}

void perInstrumentColumns(Reader& r)
{
    r.convertMoods(OldMoodFiles::RowConversion::SharedMethods);
}

void perInstrumentPatterns(Reader& r)
{
    if (r.olderThan(OldMoodFiles::kPerInstrumentPatternsVersion))
        r.convertMoods(OldMoodFiles::RowConversion::SharedNotePattern);
}

// --- Line helpers -----------------------------------------------------------

int limited(double value, int low, int high)
{
    return static_cast<int>(GlobalMethods::Limit(ToInt32(value), low, high));
}

QString firstSoundfile(const QString& list)
{
    if (list == Mood::kNoSoundfileList)
        return list;
    return list.section(GlobalMethods::FileSeparator, 0, 0).mid(Mood::kSoundfileSettings);
}

void storeParameter(Reader& r, double value, const Pos& p)
{
    const int m = p.i;
    const int column = p.j;
    if (column >= kMoodColumns || m >= r.t.NumMoods)
        return; // parameters beyond the 81 of this version are read and dropped
    // A column an older file used otherwise keeps the built-in value.
    const std::optional<double> taken = OldMoodFiles::Parameter(r.version, column, value);
    if (!taken)
        return;
    r.t.Set(m, column) = *taken;
    r.t.SetTemp(m, column) = *taken;
}

void storeMoodName(Reader& r, QStringView name, const Pos& p)
{
    const int m = p.i;
    if (m >= r.t.NumMoods)
        return;
    // The built-in mood first, so that whatever the file lacks keeps its
    // built-in value, in the as-loaded copy too.
    Mood::setupRow(r.t, m, r.start.builtins);
    for (int c = 0; c < kMoodColumns; ++c)
        r.t.SetTemp(m, c) = r.t.Set(m, c);
    r.t.Name[m] = name.toString();
    r.t.NameTemp[m] = r.t.Name[m];
}

void storeSoundfileList(Reader& r, QStringView list, const Pos& p)
{
    if (p.i >= r.t.NumMoods)
        return;
    r.t.SoundFileList[p.i] = list.toString();
    r.t.SaveSoundFileList[p.i] = r.t.SoundFileList[p.i];
}

// Cell 0 of every row read becomes the mood number when it names a mood of
// the table; any other row is spent (start time -1). Text that is not a
// number names no mood (it would read as 0, the first mood).
void settleScheduleRows(Reader& r)
{
    if (!r.s.schedule)
        return;
    Array2D<QVariant>& schedule = *r.s.schedule;
    for (int row = 0; row < schedule.rows(); ++row) {
        const QString text = CellText(schedule(row, 0));
        const int v = ReadInteger(text);
        if (HasLeadingNumber(text) && v > -1 && v < r.t.NumMoods)
            schedule(row, 0) = v;
        else
            schedule(row, 1) = -1;
    }
}

// Every schedule row goes; a file's rows come later (initSchedule).
void emptySchedule(Reader& r)
{
    r.s.scheduleEmptied = true;
    r.s.schedule = Array2D<QVariant>(0, r.start.scheduleColumns);
    r.s.scheduleOn = false;
}

long long moodsWritten(const Writer& w, const Pos&)
{
    return static_cast<long long>(w.moods.size());
}
long long moodsInFile(const Reader& r, const Pos&)
{
    return r.moodCount;
}

// --- The layout ---------------------------------------------------------------

// Short names for the accessors' parameters: the writer's source, the
// reader, and the loop indices.
using W = const Writer&;
using R = Reader&;
using CR = const Reader&;
using P = const Pos&;

// The layout's builders, which name the line kinds unqualified.
struct Layout : Lines {
    static std::vector<Line> block0();
    static std::vector<Line> laterBlocks();
};

std::vector<Line> Layout::block0()
{
    return {
        FirstLine(
            "version", [](W, P) { return kVersionText; },
            [](R r, QStringView line, P) {
                r.version = VersionNumber(line);
                r.presentLayout = r.version >= kPresentVersion;
                if (!HasLeadingNumber(line))
                    r.fail(QStringLiteral("no version line"));
            }),
        Integer(
            "mood count", [](W w, P) { return double(w.moods.size()); },
            [](R r, double v, P) {
                r.moodCount = ToInt32(v);
                if (r.moodCount < 1)
                    r.fail(QStringLiteral("no moods"));
            }),
        Integer(
            "parameter lines per mood", [](W, P) { return double(kMoodColumns); },
            [](R r, double v, P) { r.parameterLines = std::max(ToInt32(v), 0); }),
        Repeat(
            "moods", moodsWritten, moodsInFile,
            {
                Text(
                    "mood name", [](W w, P p) { return Mood::Name.at(w.mood(p)); }, storeMoodName),
                Repeat(
                    "parameters", [](W, P) { return (long long)kMoodColumns; },
                    [](CR r, P) { return (long long)r.parameterLines; },
                    { Number(
                        "parameter", [](W w, P p) { return Mood::Set(w.mood(p), p.j); }, storeParameter) }),
            },
            [](R r, int n, P) {
                if (!r.afford("moods", n, CountBudget::kMoodBytes))
                    return;
                r.result.tableKept = false;
                r.t.NumMoods = n;
                Mood::resizeTable(r.t, n);
                emptySchedule(r);
            },
            [](CR r) { return 1 + (long long)r.parameterLines; }),
        When("favourites", notEnded,
            { Repeat(
                "favourites", [](W, P) { return (long long)kFavourites; },
                [](CR, P) { return (long long)kFavourites; },
                { Integer(
                    "favourite", [](W, P p) { return double(MoodFileExtras::Favorites.at(size_t(p.i))); },
                    [](R r, double v, P p) {
                        if (!r.s.favourites)
                            r.s.favourites = r.start.favourites;
                        r.s.favourites->at(size_t(p.i)) = ToInt32(v);
                    }) }) }),
        When("current mood and mood-timer list", notEnded,
            {
                Integer(
                    "current mood", [](W w, P) { return w.subset ? 0.0 : double(Mood::Num); },
                    [](R r, double v, P) { r.t.Num = limited(v, 0, r.moodCount - 1); }),
                Integer(
                    "mood-timer count", [](W w, P) { return double(w.userMoods); },
                    [](R r, double v, P) { r.timerCount = ToInt32(v); }),
                // Entries are mood index + 1 of the whole table, also in the
                // subset form; entries naming no mood of the file are dropped.
                Repeat(
                    "mood-timer list", [](W w, P) { return (long long)w.userMoods; },
                    [](CR r, P) { return (long long)r.timerCount; },
                    { Integer(
                        "mood-timer entry", [](W, P p) { return double(Mood::UserMoodNums.at(size_t(p.i))); },
                        [](R r, double v, P) {
                            const int entry = ToInt32(v);
                            if (entry >= 1 && entry <= r.t.NumMoods) {
                                r.t.UserMoodNums.push_back(entry);
                                r.t.NumUserMoods = static_cast<int>(r.t.UserMoodNums.size());
                            }
                        }) },
                    [](R r, int, P) {
                        r.t.UserMoodNums.clear();
                        r.t.NumUserMoods = 0;
                    }),
            }),
        When("picture timer", notEnded,
            {
                Integer(
                    "picture change mode", [](W, P) { return double(Pictures::SceneChangeMode); }, nullptr),
                Integer(
                    "old picture time", [](W, P) { return double(Pictures::SceneTimeOld); },
                    [](R r, double v, P) { r.s.pictureTimeOld = ToInt32(v); }),
                Switch(
                    "picture timer on", [](W, P) { return double(Pictures::SceneTimerOn); }, nullptr),
                Integer(
                    "picture-timer count", [](W w, P) { return double(w.userScenes); },
                    [](R r, double v, P) { r.pictureCount = ToInt32(v); }),
                Repeat(
                    "picture-timer list", [](W w, P) { return (long long)w.userScenes; },
                    [](CR r, P) { return (long long)r.pictureCount; },
                    { Integer(
                        "picture-timer entry",
                        [](W, P p) { return double(Pictures::UserSceneNums.at(size_t(p.i))); }, nullptr) }),
            }),
        Integer(
            "theme count", [](W w, P) { return double(w.themes.size()); },
            [](R r, double v, P) {
                r.themeCount = ToInt32(v);
                if (r.themeCount <= 0) {
                    Mood::builtinTable(r.t, Mood::NumBuiltinMoods, r.start.builtins);
                    r.s.builtinLibraries = true;
                    r.s.scales.reset();
                    r.s.notePatterns.reset();
                    r.themesSettled = true;
                }
            }),
        When("themes", [](CR r) { return r.themeCount > 0; },
            {
                Integer(
                    "current theme", [](W, P) { return double(Mood::ThemeNum); },
                    [](R r, double v, P) { r.t.ThemeNum = limited(v, 0, r.themeCount - 1); }),
                Repeat(
                    "themes", [](W w, P) { return (long long)w.themes.size(); },
                    [](CR r, P) { return (long long)r.themeCount; },
                    {
                        Text(
                            "theme name", [](W, P p) { return Mood::ThemeName.value(p.i); },
                            [](R r, QStringView name, P p) { r.t.ThemeName[p.i] = name.toString(); }),
                        Integer(
                            "theme member count",
                            [](W w, P p) { return double(w.themes.at(size_t(p.i)).size()); },
                            [](R r, double v, P p) {
                                const int k = limited(v, 0, r.moodCount);
                                r.t.ThemeRef(p.i, 0) = k;
                                r.themeMembers.at(size_t(p.i)) = k;
                            }),
                        Repeat(
                            "theme members",
                            [](W w, P p) { return (long long)w.themes.at(size_t(p.i)).size(); },
                            [](CR r, P p) { return (long long)r.themeMembers.at(size_t(p.i)); },
                            { Integer(
                                "theme member",
                                [](W w, P p) { return double(w.themes.at(size_t(p.i)).at(size_t(p.j))); },
                                [](R r, double v, P p) {
                                    r.t.ThemeRef(p.i, p.j + 1) = limited(v, 0, r.moodCount - 1);
                                }) }),
                    },
                    [](R r, int count, P) {
                        // Every theme has room for every mood.
                        if (!r.afford("themes", count, (r.moodCount + 1LL) * sizeof(int) + sizeof(QString)))
                            return;
                        r.t.NumThemes = count;
                        r.t.ThemeName = QStringList(count, QString());
                        r.t.ThemeRef = Array2D<int>(count, r.moodCount + 1);
                        r.themeMembers.assign(size_t(count), 0);
                        r.themesSettled = true;
                    },
                    [](CR) { return 2LL; }),
            }),
    };
}

std::vector<Line> Layout::laterBlocks()
{
    return {
        Marker("marker 1", fixOldMoods),
        Repeat("channel volumes", moodsWritten, moodsInFile,
            { Repeat(
                "channel volume", [](W, P) { return 3LL; }, [](CR, P) { return 3LL; },
                { Number(
                    "channel volume", [](W w, P p) { return Mood::Set(w.mood(p), RelativeVolume + p.j); },
                    [](R r, double v, P p) {
                        if (p.i < r.t.NumMoods)
                            r.t.Set(p.i, RelativeVolume + p.j) = v;
                    }) }) },
            nullptr, [](CR) { return 3LL; }),

        Marker("marker 2", fixOldMoods),
        Reference(
            "soundfile folder", [](W w, P) { return w.engine.soundFolderPath; },
            [](R r, QStringView line, P) { r.engine.soundFolderPath = ReadReference(line); }),
        Repeat("first soundfiles", moodsWritten, moodsInFile,
            { Text(
                "first soundfile", [](W w, P p) { return firstSoundfile(Mood::SoundFileList.at(w.mood(p))); },
                storeSoundfileList) }),
        Switch(
            "soundfile change-all", [](W w, P) { return double(w.engine.soundfileChgAll); },
            [](R r, double v, P) { r.engine.soundfileChgAll = v != 0; }),
        Constant("retired soundfile line", "0"),

        Marker("marker 3", fixOldMoods),
        ScaleLibraryLines<Lines>([](R r, int count, P) {
            if (!r.afford("scales", count, (Mood::kMaxScaleNotes + 1LL) * sizeof(int) + sizeof(QString)))
                return;
            Mood::ScaleLibrary& library = r.s.scales.emplace();
            library.ScaleName = QStringList(count, QString());
            library.ScaleNotes.redim(count, Mood::kMaxScaleNotes + 1);
            r.scaleNotes.assign(size_t(count), 0);
        }),

        Marker("marker 4", fixOldMoods),
        Marker("marker 5", fixOldMoods),
        Integer(
            "synthesizer number", [](W w, P) { return double(w.engine.synthNum); },
            [](R r, double v, P) { r.engine.synthNum = ToInt32(v); }),
        Text(
            "synthesizer name", [](W w, P) { return w.engine.synthName; },
            [](R r, QStringView line, P) { r.engine.synthName = line.toString(); }),
        Repeat("pause and note means", moodsWritten, moodsInFile,
            { Repeat(
                "pause and note mean", [](W, P) { return 6LL; }, [](CR, P) { return 6LL; },
                { Number(
                    "pause or note mean", [](W w, P p) { return Mood::Set(w.mood(p), PauseTime + p.j); },
                    [](R r, double v, P p) {
                        if (p.i < r.t.NumMoods)
                            r.t.Set(p.i, PauseTime + p.j) = v;
                    }) }) },
            nullptr, [](CR) { return 6LL; }),
        Switch(
            "random key change", [](W, P) { return double(SoundSwitches::RandomKeyChange); },
            [](R r, double v, P) { r.s.randomKeyChange = v != 0; }),
        Integer(
            "key change spread", [](W, P) { return double(ToInt32(Mood::ScaleKeySigma)); },
            [](R r, double v, P) { r.s.keyChangeSpread = ToInt32(v); }),
        Repeat("soundfile lists", moodsWritten, moodsInFile,
            { Text(
                "soundfile list", [](W w, P p) { return Mood::SoundFileList.at(w.mood(p)); },
                storeSoundfileList) }),

        Marker("marker 6", stopHere),
        Marker("marker 7", playTimesFromMinutes),
        Marker("marker 8", stopHere),
        Integer(
            "schedule last row", [](W w, P) { return double(w.schedule.size()) - 1; },
            [](R r, double v, P) { r.scheduleLastRow = ToInt32(v); }),
        Integer(
            "schedule last column", [](W w, P) { return double(w.scheduleLastColumn); },
            [](R r, double v, P) { r.scheduleLastColumn = ToInt32(v); }),
        Repeat(
            "schedule rows", [](W w, P) { return (long long)w.schedule.size(); },
            [](CR r, P) { return (long long)r.scheduleLastRow + 1; },
            { Repeat(
                "schedule cells", [](W w, P) { return (long long)w.scheduleLastColumn + 1; },
                [](CR r, P) { return (long long)r.scheduleLastColumn + 1; },
                { Text(
                    "schedule cell", [](W w, P p) { return w.schedule.at(size_t(p.i)).at(size_t(p.j)); },
                    [](R r, QStringView cell, P p) {
                        r.s.schedule.value()(p.i, p.j) = cell.toString();
                    }) }) },
            [](R r, int rows, P) {
                // With rows, the count check has bounded the columns by the lines left.
                if (!r.s.schedule)
                    r.s.schedule = Array2D<QVariant>(0, r.start.scheduleColumns);
                int columns = r.s.schedule->cols();
                if (rows > 0)
                    columns
                        = static_cast<int>(std::max<long long>((long long)r.scheduleLastColumn + 1, columns));
                if (!r.afford("schedule rows", rows, columns * static_cast<long long>(sizeof(QVariant))))
                    return;
                r.s.schedule->redim(rows, columns);
            },
            [](CR r) { return (long long)r.scheduleLastColumn + 1; }),
        Action("schedule moods", settleScheduleRows),
        Switch(
            "schedule on", [](W, P) { return double(ScheduleTable::timerOn); },
            [](R r, double v, P) { r.s.scheduleOn = v != 0; }),

        Marker("marker 9", stopHere),
        Integer(
            "last note pattern", [](W, P) { return double(Mood::notePattern.size()) - 1; },
            [](R r, double v, P) { r.lastPattern = ToInt32(v); }),
        Repeat(
            "note patterns", [](W, P) { return (long long)Mood::notePattern.size(); },
            [](CR r, P) { return (long long)r.lastPattern + 1; },
            {
                Text(
                    "note pattern name", [](W, P p) { return Mood::notePatternName.value(p.i); },
                    [](R r, QStringView line, P p) {
                        r.s.notePatterns.value().names[p.i] = line.toString();
                    }),
                Text(
                    "note pattern", [](W, P p) { return Mood::notePattern.at(p.i); },
                    [](R r, QStringView line, P p) {
                        r.s.notePatterns.value().patterns[p.i] = line.toString();
                    }),
            },
            [](R r, int count, P) {
                if (!r.afford("note patterns", count, 2LL * sizeof(QString)))
                    return;
                r.s.notePatterns = FileSettings::NotePatterns { QStringList(count, QString()),
                    QStringList(count, QString()) };
            },
            [](CR) { return 2LL; }),
        Action("one note pattern per mood", perInstrumentPatterns),

        Marker("marker 10", perInstrumentColumns),
        Integer(
            "last mood index", [](W w, P) { return double(w.moods.size()) - 1; },
            [](R r, double v, P) { r.retiredLast = ToInt32(v); }),
        Repeat(
            "retired mood lines", moodsWritten, [](CR r, P) { return (long long)r.retiredLast + 1; },
            { Constant("retired value", "0"), Constant("retired value", "0"),
                Constant("retired value", "0") },
            nullptr, [](CR) { return 3LL; }),
        Switch(
            "note lengths in BPM", [](W, P) { return double(Mood::useBPM); },
            [](R r, double v, P) { r.s.useBPM = v != 0; }),

        UncheckedMarker("marker 11"),
        UncheckedMarker("marker 12"),
        Marker("marker 13", stopHere),
        Switch(
            "volumes change-all", [](W w, P) { return double(w.engine.volumesChangeAll); },
            [](R r, double v, P) { r.engine.volumesChangeAll = v != 0; }),
    };
}

const std::vector<Line>& layout()
{
    static const std::vector<Line> lines = [] {
        std::vector<Line> all = Layout::block0();
        std::vector<Line> later = Layout::laterBlocks();
        all.insert(all.end(), std::make_move_iterator(later.begin()), std::make_move_iterator(later.end()));
        return all;
    }();
    return lines;
}

Writer makeWriter(const std::vector<int>& indices)
{
    Writer w;
    const int n = Mood::NumMoods;
    std::vector<int> position(static_cast<size_t>(std::max(n, 0)), -1);
    bool inOrder = static_cast<int>(indices.size()) == n;
    for (size_t k = 0; k < indices.size(); ++k) {
        const int mood = indices[k];
        if (mood < 0 || mood >= n || mood >= Mood::Set.rows())
            throw OutOfBoundsException(QStringLiteral("no mood %1 to write").arg(mood));
        if (position[static_cast<size_t>(mood)] < 0)
            position[static_cast<size_t>(mood)] = static_cast<int>(k);
        inOrder = inOrder && mood == static_cast<int>(k);
    }
    w.moods = indices;
    w.subset = !inOrder;

    // A count beyond its table only comes from a bug elsewhere; writing the
    // entries that exist keeps the file's count and its lines in step.
    const int themes = std::clamp(Mood::NumThemes, 0, Mood::ThemeRef.rows());
    for (int t = 0; t < themes; ++t) {
        std::vector<int> members;
        if (w.subset && t == 0) {
            for (size_t k = 0; k < indices.size(); ++k)
                members.push_back(static_cast<int>(k));
        } else {
            const int count = std::clamp(Mood::ThemeRef(t, 0), 0, Mood::ThemeRef.cols() - 1);
            for (int k = 1; k <= count; ++k) {
                const int mood = Mood::ThemeRef(t, k);
                if (!w.subset)
                    members.push_back(mood);
                else if (mood >= 0 && mood < n && position[static_cast<size_t>(mood)] >= 0)
                    members.push_back(position[static_cast<size_t>(mood)]);
            }
        }
        w.themes.push_back(std::move(members));
    }

    w.scheduleLastColumn = ScheduleTable::schedule.cols() - 1;
    for (int row = 0; row < ScheduleTable::schedule.rows(); ++row) {
        std::vector<QString> cells;
        for (int c = 0; c < ScheduleTable::schedule.cols(); ++c)
            cells.push_back(CellText(ScheduleTable::schedule(row, c)));
        if (w.subset) {
            const int mood = ReadInteger(cells.at(0));
            if (mood < 0 || mood >= n || position[static_cast<size_t>(mood)] < 0)
                continue;
            cells[0] = IntegerText(position[static_cast<size_t>(mood)]);
        }
        w.schedule.push_back(std::move(cells));
    }

    w.scales = std::clamp(MoodTables::NumScales, 0, Mood::ScaleNotes.rows());
    w.userMoods = std::clamp(Mood::NumUserMoods, 0, static_cast<int>(Mood::UserMoodNums.size()));
    w.userScenes = std::clamp(Pictures::NumUserScenes, 0, static_cast<int>(Pictures::UserSceneNums.size()));
    w.engine = StateHooks::installed().engineFileSettings();
    return w;
}

// Brings the values of moods first..last (values and as-loaded copies)
// within the lists limits names.
int limitMoods(Mood::TableValues& table, int first, int last, const MoodRow::RowLimits& limits)
{
    int changed = 0;
    for (int m = std::max(first, 0); m <= last && m < table.NumMoods; ++m) {
        changed += MoodRow::LimitRowToRanges(table.Set, m, limits);
        MoodRow::LimitRowToRanges(table.SetTemp, m, limits);
    }
    return changed;
}

// A read stopped by damage between the moods and the themes leaves themes,
// current mood and mood-timer list of the old table, whose mood numbers
// may not exist any more: themes keep their names and the members that
// still exist, "All Moods" lists every mood.
void settleTable(Reader& r)
{
    Mood::TableValues& table = r.t;
    const int n = table.NumMoods;
    table.Num = std::clamp(table.Num, 0, std::max(n - 1, 0));
    std::erase_if(table.UserMoodNums, [n](int entry) { return entry < 1 || entry > n; });
    table.NumUserMoods = static_cast<int>(table.UserMoodNums.size());
    if (r.themesSettled)
        return;
    const int themes = std::clamp(table.NumThemes, 1, std::max(table.ThemeRef.rows(), 1));
    Array2D<int> kept(themes, n + 1);
    for (int t = 1; t < themes; ++t) {
        int count = 0;
        const int listed = std::clamp(table.ThemeRef(t, 0), 0, table.ThemeRef.cols() - 1);
        for (int k = 1; k <= listed; ++k) {
            const int mood = table.ThemeRef(t, k);
            if (mood >= 0 && mood < n)
                kept(t, ++count) = mood;
        }
        kept(t, 0) = count;
    }
    kept(0, 0) = n;
    for (int m = 0; m < n; ++m)
        kept(0, m + 1) = m;
    table.ThemeRef = kept;
    table.NumThemes = themes;
    while (table.ThemeName.size() < themes)
        table.ThemeName.append(QString());
    while (table.ThemeName.size() > themes)
        table.ThemeName.removeLast();
    table.ThemeNum = std::clamp(table.ThemeNum, 0, themes - 1);
}

} // namespace

QByteArray Write(const std::vector<int>& indices)
{
    const Writer w = makeWriter(indices);
    QString out;
    out.reserve(static_cast<qsizetype>(indices.size()) * 90 * 6 + 4096);
    Lines::writeLines(layout(), w, out);
    return out.toUtf8();
}

ReadStart TakeStart(Mood::TableValues table)
{
    ReadStart start;
    start.table = std::move(table);
    start.engine = StateHooks::installed().engineFileSettings();
    start.builtins = Mood::builtinRows();
    start.favourites = MoodFileExtras::Favorites;
    start.scheduleColumns = ScheduleTable::schedule.cols();
    start.instruments = MoodTables::NumInst;
    start.scales = MoodTables::NumScales;
    start.notePatterns = static_cast<int>(Mood::notePattern.size());
    return start;
}

TableRead ReadTable(const QByteArray& contents, ReadStart start, const std::function<bool()>& cancelled)
{
    TableRead read;
    Reader r(contents, start, cancelled);
    try {
        Lines::readLines(layout(), r);
    } catch (const Stopped&) {
        read.stopped = true;
        return read;
    }
    if (r.presentLayout && r.lines.pastEnd())
        r.damaged(QStringLiteral("the file ends early"));
    if (!r.result.tableKept) {
        settleTable(r);
        r.s.engine = r.engine;
        const MoodRow::RowLimits limits = r.limits();
        r.result.limitedValues = limitMoods(r.t, 0, r.storedMoods() - 1, limits);
        // The rest are built-in moods that took the table's place (a theme
        // count of 0 or less): they name the built-in scales and note
        // patterns, which the file's own lists may lack. Unchecked, they
        // would be written out of range and brought within it by the next
        // read, so the file would change at its own save.
        limitMoods(r.t, r.storedMoods(), r.t.NumMoods - 1, limits);
    }
    read.result = r.result;
    read.table = std::move(r.t);
    read.settings = std::move(r.s);
    return read;
}

void Install(const FileSettings& s)
{
    if (s.favourites)
        MoodFileExtras::Favorites = *s.favourites;
    if (s.pictureTimeOld) {
        Pictures::SceneTimeOld = *s.pictureTimeOld;
        Pictures::SceneTimeCount = 0;
    }
    if (s.picturesTakeOldTime)
        for (int p = 1; p <= Pictures::SceneCount && p < static_cast<int>(Pictures::SceneTime.size()); ++p)
            Pictures::SceneTime[static_cast<size_t>(p)] = Pictures::SceneTimeOld;
    if (s.builtinLibraries) {
        Mood::InitScales();
        Mood::initNoteMethods();
    }
    if (s.scales) {
        MoodTables::NumScales = static_cast<int>(s.scales->ScaleName.size());
        Mood::ScaleName = s.scales->ScaleName;
        Mood::ScaleNotes = s.scales->ScaleNotes;
    }
    if (s.randomKeyChange)
        SoundSwitches::RandomKeyChange = *s.randomKeyChange;
    if (s.keyChangeSpread)
        Mood::ScaleKeySigma = *s.keyChangeSpread;
    if (s.scheduleEmptied)
        ScheduleTable::initSchedule();
    if (s.schedule) {
        ScheduleTable::schedule = *s.schedule;
        ScheduleTable::lastScheduleEntry = s.schedule->rows() - 1;
    }
    if (s.scheduleOn)
        ScheduleTable::timerOn = *s.scheduleOn;
    if (s.notePatterns) {
        Mood::notePatternName = s.notePatterns->names;
        Mood::notePattern = s.notePatterns->patterns;
    }
    if (s.useBPM)
        Mood::useBPM = *s.useBPM;
    if (s.engine)
        StateHooks::installed().setEngineFileSettings(*s.engine);
}

ReadResult Read(const QByteArray& contents, Mood::TableValues& table)
{
    TableRead read = ReadTable(contents, TakeStart(std::move(table)));
    Install(read.settings);
    table = std::move(read.table);
    return read.result;
}

ReadResult Read(const QByteArray& contents)
{
    Mood::TableValues table = Mood::tableValues();
    const ReadResult result = Read(contents, table);
    if (!result.tableKept)
        Mood::tableOwner().replaceTable(std::move(table));
    return result;
}

int LimitMoodsToRanges(Mood::TableValues& table, int first, int last)
{
    return limitMoods(table, first, last,
        { MoodTables::NumInst > 0 ? MoodTables::NumInst : 128, MoodTables::NumScales,
            static_cast<int>(Mood::notePattern.size()) });
}

} // namespace MoodFileLayout
