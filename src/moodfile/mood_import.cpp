#include "moodfile/mood_import.h"

#include "engine/mood_sound.h"
#include "model/mood.h"
#include "model/mood_lists.h"
#include "model/mood_row.h"
#include "model/mood_table.h"
#include "model/mood_tables.h"
#include "model/scales.h"
#include "model/soundfile_groups.h"
#include "moodfile/mood_file.h"
#include "moodfile/mood_file_layout.h"
#include "moodfile/mood_file_notices.h"
#include "moodfile/mood_file_values.h"
#include "moodfile/old_mood_files.h"
#include "services/error_reporter.h"
#include "services/file_helpers.h"
#include "services/global_methods.h"
#include "services/globals.h"
#include "services/safe_files.h"
#include "state/state_hooks.h"
#include "state/time_of_day_table.h"

#include <QFileInfo>

#include <algorithm>
#include <cmath>
#include <optional>
#include <set>

namespace MoodImport {
namespace {

using namespace MoodFileValues;

using OldMoodFiles::RowConversion;

const QString kMarker = QStringLiteral("-MoreData-");

// Why a file is refused; thrown inside the parser only.
struct Refused {
    QString why;
    bool foreign = false; // it does not begin as a mood file does
};

class Cursor {
public:
    explicit Cursor(const QByteArray& contents)
        : m_lines(contents)
    {
    }

    QString take() { return m_lines.take(); }
    QString takeStart() { return m_lines.takeStart(); }
    QString text() { return take(); }
    int integer() { return ReadInteger(take()); }
    double number() { return LeadingNumber(take()); }
    bool atEnd() const { return m_lines.atEnd(); }
    bool pastEnd() const { return m_lines.pastEnd(); }
    void skip(long long lines)
    {
        for (long long k = 0; k < lines; ++k)
            take();
    }

    // items of perItem lines each must fit in the lines left; checked before
    // anything is sized from the count.
    void need(long long items, long long perItem, const char* what) const
    {
        if (items < 0 || items > m_lines.remaining() / std::max(perItem, 1LL))
            throw Refused { QStringLiteral("%1: %2 in %3 lines").arg(QLatin1String(what)).arg(items).arg(m_lines.remaining()) };
    }
    // A block read past the file's end: the file was cut short.
    void wholeBlock(const char* what) const
    {
        if (m_lines.pastEnd())
            throw Refused { QStringLiteral("the file ends inside the %1").arg(QLatin1String(what)) };
    }
    // True when the marker stands here; a missing marker ends the file
    // (older files stop at one).
    bool marker() { return take() == kMarker; }

private:
    TextFileValues::TextLines m_lines;
};

int fileMood(Cursor& in, int moods, const char* what)
{
    const int f = in.integer();
    if (f < 0 || f >= moods)
        throw Refused { QStringLiteral("%1 names mood %2 of %3").arg(QLatin1String(what)).arg(f).arg(moods) };
    return f;
}

void readBlock0(Cursor& in, ImportFile& file)
{
    // Judged by its start: a file that is one huge line is not decoded whole.
    const QString versionLine = in.takeStart();
    if (!HasLeadingNumber(versionLine))
        throw Refused { QStringLiteral("it has no version line"), true };
    file.version = VersionNumber(versionLine);
    const int n = in.integer();
    if (n < 1)
        throw Refused { QStringLiteral("it holds no moods") };
    file.parameterLines = std::max(in.integer(), 0);
    in.need(n, 1LL + file.parameterLines, "moods");
    file.moods.resize(static_cast<size_t>(n));
    const int kept = std::min(file.parameterLines, static_cast<int>(kMoodColumns));
    for (ImportFile::FileMood& mood : file.moods) {
        mood.name = in.text();
        mood.parameters.resize(static_cast<size_t>(kept));
        for (int j = 0; j < file.parameterLines; ++j) {
            const int value = in.integer();
            if (j < kept)
                mood.parameters[static_cast<size_t>(j)] = value;
        }
    }

    // Favourites, the mood-timer and the picture-timer lists stay the
    // program's: read past, each only while the file goes on.
    if (!in.atEnd())
        in.skip(MoodFileLayout::kFavourites);
    if (!in.atEnd()) {
        in.take(); // current mood
        const int timers = std::max(in.integer(), 0);
        in.need(timers, 1, "mood-timer list");
        in.skip(timers);
    }
    if (!in.atEnd()) {
        in.skip(3);
        const int pictures = std::max(in.integer(), 0);
        in.need(pictures, 1, "picture-timer list");
        in.skip(pictures);
    }
    in.wholeBlock("timer lists");
    if (in.atEnd()) {
        file.missingMarker = 1; // a file of moods alone
        return;
    }

    file.themeCount = in.integer();
    if (file.themeCount > 0) {
        in.need(file.themeCount, 2, "themes");
        in.take(); // current theme
        in.take(); // theme 0's name: always "All Moods" here
        const int members = std::max(in.integer(), 0);
        in.need(members, 1, "theme members");
        for (int k = 0; k < members; ++k)
            file.allMoodsMembers.push_back(fileMood(in, n, "a theme"));
        for (int t = 1; t < file.themeCount; ++t) {
            ImportFile::FileTheme theme;
            theme.name = in.text();
            const int count = std::max(in.integer(), 0);
            in.need(count, 1, "theme members");
            for (int k = 0; k < count; ++k)
                theme.members.push_back(fileMood(in, n, "a theme"));
            file.themes.push_back(std::move(theme));
        }
    }
    in.wholeBlock("themes");
}

// The blocks after the first, each behind its marker; the first missing
// marker ends the file.
void readLaterBlocks(Cursor& in, ImportFile& file)
{
    const int n = static_cast<int>(file.moods.size());
    const auto reached = [&](int marker) {
        if (in.marker())
            return true;
        file.missingMarker = marker;
        return false;
    };

    if (!reached(1))
        return;
    in.need(n, 3, "channel volumes");
    file.channelVolumes.resize(static_cast<size_t>(n));
    for (auto& volumes : file.channelVolumes)
        for (double& v : volumes)
            v = in.number();
    in.wholeBlock("channel volumes");

    if (!reached(2))
        return;
    in.need(n + 3LL, 1, "soundfile settings");
    in.skip(n + 3LL); // folder reference, first soundfiles, change-all, constant
    in.wholeBlock("soundfile settings");

    if (!reached(3))
        return;
    const int scales = std::max(in.integer(), 0);
    in.need(scales, 3, "scales");
    for (int s = 0; s < scales; ++s) {
        ImportFile::FileScale scale;
        scale.name = in.text();
        in.take();
        const int notes = std::max(in.integer(), 0);
        if (notes > Mood::kMaxScaleNotes)
            throw Refused { QStringLiteral("scale \"%1\" has %2 notes; a scale holds at most %3")
                                .arg(scale.name)
                                .arg(notes)
                                .arg(Mood::kMaxScaleNotes) };
        in.need(notes, 1, "scale notes");
        for (int k = 0; k < notes; ++k)
            scale.notes.push_back(in.integer());
        file.scales.push_back(std::move(scale));
    }
    in.wholeBlock("scales");

    if (!reached(4) || !reached(5))
        return;
    in.skip(2); // synthesizer number and name
    in.need(n, 6, "pause and note means");
    file.pauseAndNoteMeans.resize(static_cast<size_t>(n));
    for (auto& means : file.pauseAndNoteMeans)
        for (int& v : means)
            v = in.integer();
    in.skip(2); // random key change and its spread
    in.need(n, 1, "soundfile lists");
    for (int i = 0; i < n; ++i)
        file.soundfileLists << in.text();
    in.wholeBlock("soundfile lists");

    if (!reached(6))
        return;
    // Files from before marker 7 kept play times in minutes; the line that
    // stands there instead is the place of marker 8.
    file.playTimesInMinutes = !in.marker();
    if (!reached(8))
        return;
    const int lastRow = in.integer();
    const int lastColumn = in.integer();
    if (lastRow >= 0) {
        file.scheduleLastColumn = std::max(lastColumn, 0);
        in.need(lastRow + 1LL, 1LL + file.scheduleLastColumn, "schedule");
        for (int r = 0; r <= lastRow; ++r) {
            ImportFile::ScheduleRow row;
            row.mood = fileMood(in, n, "a schedule row");
            for (int k = 0; k < file.scheduleLastColumn; ++k)
                row.cells << in.text();
            file.schedule.push_back(std::move(row));
        }
    }
    in.take(); // the schedule's on switch stays the program's
    in.wholeBlock("schedule");

    if (!reached(9))
        return;
    const int lastPattern = in.integer();
    in.need(std::max(lastPattern + 1LL, 0LL), 2, "note patterns");
    for (int p = 0; p <= lastPattern; ++p) {
        ImportFile::FilePattern pattern;
        pattern.name = in.text();
        pattern.pattern = in.text();
        file.patterns.push_back(std::move(pattern));
    }
    in.wholeBlock("note patterns");

    if (!reached(10))
        return;
    const int retired = in.integer();
    in.need(std::max(retired + 1LL, 0LL), 3, "block 10");
    in.skip(std::max(retired + 1LL, 0LL) * 3);
    file.useBPM = ReadSwitch(in.take());
    in.wholeBlock("note lengths");
    in.skip(2); // two lines, never examined

    if (!reached(13))
        return;
    file.volumesChangeAll = ReadSwitch(in.take());
}

// Blanks and line ends only, as QByteArray::trimmed() counts them. Looked at
// in place: a copy of what is left after trimming would cost the whole file
// again.
bool holdsOnlyBlanks(QByteArrayView bytes)
{
    return std::all_of(
        bytes.begin(), bytes.end(), [](char c) { return c == ' ' || (c >= '\t' && c <= '\r'); });
}

// --- Merging -----------------------------------------------------------------

// The first of the first `count` names that equals name, ignoring case; -1 for none.
int findName(const QStringList& lowerNames, int count, const QString& name)
{
    const QString lower = name.toLower();
    for (int k = 0; k < std::min(count, static_cast<int>(lowerNames.size())); ++k)
        if (lowerNames.at(k) == lower)
            return k;
    return -1;
}

int themeCount(const Mood::TableValues& table, int theme)
{
    return std::clamp(table.ThemeRef(theme, 0), 0, table.ThemeRef.cols() - 1);
}

bool listsMood(const Mood::TableValues& table, int theme, int mood)
{
    const int count = themeCount(table, theme);
    for (int k = 1; k <= count; ++k)
        if (table.ThemeRef(theme, k) == mood)
            return true;
    return false;
}

// Room for a theme of `members` moods and for every mood of the table.
void makeThemeRoom(Mood::TableValues& table, int rows, int members)
{
    const int cols = std::max({ table.ThemeRef.cols(), table.NumMoods + 1, members + 1 });
    table.ThemeRef.redim(std::max(table.ThemeRef.rows(), rows), cols);
}

// Appends mood to theme unless it lists it already.
void addToTheme(Mood::TableValues& table, int mood, int theme)
{
    if (listsMood(table, theme, mood))
        return;
    const int count = themeCount(table, theme) + 1;
    makeThemeRoom(table, theme + 1, count);
    table.ThemeRef(theme, count) = mood;
    table.ThemeRef(theme, 0) = count;
}

struct Merger {
    const ImportFile& file;
    Mood::TableValues& table; // the table merged into, a copy of the installed one
    std::vector<int> map; // file mood -> table mood
    std::vector<bool> appendedMood; // per file mood
    MergeResult result;

    int target(int fileMood) const { return map.at(static_cast<size_t>(fileMood)); }
    int moods() const { return static_cast<int>(file.moods.size()); }

    void mergeMoods()
    {
        const QStringList lowerNames = GlobalMethods::copyStringLC(table.Name);
        const int known = table.NumMoods;
        result.firstAppended = known;
        // The table grows once for all the moods appended (one by one it
        // would copy the whole table for each).
        std::vector<int> matched;
        for (const ImportFile::FileMood& fm : file.moods)
            matched.push_back(findName(lowerNames, known, fm.name));
        const auto newMoods = std::count(matched.cbegin(), matched.cend(), -1);
        if (newMoods > 0)
            Mood::resizeTable(table, known + static_cast<int>(newMoods));
        for (size_t f = 0; f < file.moods.size(); ++f) {
            const ImportFile::FileMood& fm = file.moods[f];
            int m = matched[f];
            const bool appended = m < 0;
            if (appended) {
                m = table.NumMoods;
                table.NumMoods = m + 1;
                Mood::setupRow(table, m);
                for (int c = 0; c < kMoodColumns; ++c)
                    table.SetTemp(m, c) = table.Set(m, c);
                table.Name[m] = fm.name;
                table.NameTemp[m] = fm.name;
                table.SaveSoundFileList[m] = table.SoundFileList.at(m);
                ++result.appended;
            } else if (m == table.Num) {
                result.restartPlayingMood = true;
            }
            map.push_back(m);
            appendedMood.push_back(appended);
            for (int j = 0; j < static_cast<int>(fm.parameters.size()); ++j) {
                // A column an older file used otherwise keeps what the mood holds.
                const std::optional<double> taken
                    = OldMoodFiles::Parameter(file.version, j, fm.parameters[static_cast<size_t>(j)]);
                if (!taken)
                    continue;
                table.Set(m, j) = *taken;
                table.SetTemp(m, j) = *taken;
            }
        }
        makeThemeRoom(table, table.NumThemes, 0);
    }

    void mergeThemes()
    {
        if (file.themeCount > 0) {
            for (int f : file.allMoodsMembers)
                if (appendedMood.at(static_cast<size_t>(f)))
                    addToTheme(table, target(f), 0);
            const QStringList lowerNames = GlobalMethods::copyStringLC(table.ThemeName);
            const int known = table.NumThemes;
            for (const ImportFile::FileTheme& ft : file.themes) {
                const int t = findName(lowerNames, known, ft.name);
                if (t >= 0) {
                    for (int f : ft.members)
                        addToTheme(table, target(f), t);
                    continue;
                }
                const int added = table.NumThemes;
                const int count = static_cast<int>(ft.members.size());
                makeThemeRoom(table, added + 1, count);
                table.NumThemes = added + 1;
                while (table.ThemeName.size() < table.NumThemes)
                    table.ThemeName.append(QString());
                table.ThemeName[added] = ft.name;
                for (int k = 0; k < count; ++k)
                    table.ThemeRef(added, k + 1) = target(ft.members.at(static_cast<size_t>(k)));
                table.ThemeRef(added, 0) = count;
            }
        }
        // "All Moods" lists every mood, whatever the file's own theme 0 said.
        for (int m = result.firstAppended; m < result.firstAppended + result.appended; ++m)
            addToTheme(table, m, 0);
    }

    // The file's references in column to `from` become references to `to`:
    // negative first, so a later item whose number is `to` does not take them.
    void renumber(int column, int from, int to)
    {
        for (int f = 0; f < moods(); ++f) {
            const int m = target(f);
            if (table.Set(m, column) == from) {
                table.Set(m, column) = -to;
                table.SetTemp(m, column) = to;
            }
        }
    }
    void settleReferences(int column)
    {
        for (int f = 0; f < moods(); ++f)
            table.Set(target(f), column) = std::abs(table.Set(target(f), column));
    }

    void mergeChannelVolumes()
    {
        for (int f = 0; f < moods(); ++f)
            for (int k = 0; k < 3; ++k)
                table.Set(target(f), RelativeVolume + k) = file.channelVolumes.at(static_cast<size_t>(f))[k];
    }

    void mergeScales()
    {
        const QStringList lowerNames = GlobalMethods::copyStringLC(Mood::ScaleName);
        const int known = MoodTables::NumScales;
        for (int s = 0; s < static_cast<int>(file.scales.size()); ++s) {
            const ImportFile::FileScale& fs = file.scales.at(static_cast<size_t>(s));
            int t = findName(lowerNames, known, fs.name);
            if (t < 0) {
                t = MoodTables::NumScales;
                MoodTables::NumScales = t + 1;
                while (Mood::ScaleName.size() < MoodTables::NumScales)
                    Mood::ScaleName.append(QString());
                Mood::ScaleName[t] = fs.name;
                Mood::ScaleNotes.redim(std::max(Mood::ScaleNotes.rows(), MoodTables::NumScales), Mood::kMaxScaleNotes + 1);
            }
            const int count = static_cast<int>(fs.notes.size());
            Mood::ScaleNotes(t, 0) = count;
            renumber(Scale, s, t);
            for (int k = 0; k < count; ++k)
                Mood::ScaleNotes(t, k + 1) = fs.notes.at(static_cast<size_t>(k));
        }
        settleReferences(Scale);
    }

    void mergeMeansAndSoundfiles()
    {
        for (int f = 0; f < moods(); ++f) {
            const int m = target(f);
            for (int k = 0; k < 6; ++k) {
                table.Set(m, PauseTime + k) = file.pauseAndNoteMeans.at(static_cast<size_t>(f))[k];
                table.SetTemp(m, PauseTime + k) = table.Set(m, PauseTime + k);
            }
            const QString& incoming = file.soundfileLists.at(f);
            QString& list = table.SoundFileList[m];
            if (appendedMood.at(static_cast<size_t>(f)))
                list = incoming;
            else if (incoming != Mood::kNoSoundfileList)
                list = mergedSoundfileList(list, incoming);
            table.SaveSoundFileList[m] = list;
        }
    }

    // The mood's own entries keep their settings; the file's soundfiles it
    // lacks (by name, ignoring case) follow in the file's order.
    static QString mergedSoundfileList(const QString& present, const QString& incoming)
    {
        const auto identity = [](const QString& entry) { return entry.mid(Mood::kSoundfileSettings).toLower(); };
        QStringList entries = present.isEmpty() ? QStringList() : present.split(GlobalMethods::FileSeparator);
        QStringList names;
        for (const QString& entry : entries)
            names << identity(entry);
        for (const QString& entry : incoming.split(GlobalMethods::FileSeparator)) {
            if (entry.isEmpty() || names.contains(identity(entry)))
                continue;
            entries << entry;
            names << identity(entry);
        }
        return entries.join(GlobalMethods::FileSeparator);
    }

    void mergeSchedule()
    {
        Array2D<QVariant>& schedule = ScheduleTable::schedule;
        const int before = schedule.rows();
        const int rows = static_cast<int>(file.schedule.size());
        if (rows == 0)
            return;
        const int columns = std::max(schedule.cols(), file.scheduleLastColumn + 1);
        schedule.redim(before + rows, columns);
        const auto scheduled = [&](int mood) {
            for (int r = 0; r < before; ++r)
                if (ReadInteger(CellText(schedule(r, 0))) == mood)
                    return true;
            return false;
        };
        int next = before;
        for (const ImportFile::ScheduleRow& row : file.schedule) {
            const int mood = target(row.mood);
            if (!appendedMood.at(static_cast<size_t>(row.mood)) && scheduled(mood))
                continue;
            schedule(next, 0) = mood;
            for (int k = 0; k < static_cast<int>(row.cells.size()); ++k)
                schedule(next, k + 1) = row.cells.at(k);
            ++next;
        }
        schedule.redim(next, columns);
        ScheduleTable::lastScheduleEntry = next - 1;
    }

    void mergePatterns()
    {
        const QStringList lowerNames = GlobalMethods::copyStringLC(Mood::notePatternName);
        const int known = static_cast<int>(Mood::notePattern.size());
        const bool old = file.olderThan(OldMoodFiles::kPerInstrumentPatternsVersion);
        for (int p = 0; p < static_cast<int>(file.patterns.size()); ++p) {
            const ImportFile::FilePattern& fp = file.patterns.at(static_cast<size_t>(p));
            int t = findName(lowerNames, known, fp.name);
            if (t < 0) {
                t = static_cast<int>(Mood::notePattern.size());
                Mood::notePattern.append(fp.pattern);
                while (Mood::notePatternName.size() <= t)
                    Mood::notePatternName.append(QString());
                Mood::notePatternName[t] = fp.name;
            } else {
                Mood::notePattern[t] = fp.pattern;
            }
            if (old) {
                renumber(OldNotePattern, p, t);
            } else {
                for (int i = 0; i < 3; ++i)
                    renumber(NotePattern + i, p, t);
            }
        }
        if (old) {
            settleReferences(OldNotePattern);
            convertFileMoods(RowConversion::SharedNotePattern);
        } else {
            for (int i = 0; i < 3; ++i)
                settleReferences(NotePattern + i);
        }
    }

    // An older file's conversion, as the reader makes it, of every mood that
    // took the file's values: each appended mood, and each overwritten one
    // when the file held what the conversion reads. A mood the file names
    // twice converts once.
    void convertFileMoods(RowConversion conversion)
    {
        const bool overwritten = OldMoodFiles::ConvertsFileValues(conversion, file.parameterLines);
        std::set<int> converted;
        for (int f = 0; f < moods(); ++f) {
            const int m = target(f);
            if ((appendedMood.at(static_cast<size_t>(f)) || overwritten) && converted.insert(m).second)
                OldMoodFiles::Convert(conversion, table.Set, m);
        }
    }
};

} // namespace

ParseOutcome Parse(const QByteArray& contents)
{
    ParseOutcome outcome;
    try {
        Cursor in(contents);
        ImportFile file;
        readBlock0(in, file);
        if (file.missingMarker == 0)
            readLaterBlocks(in, file);
        file.endedEarly = in.pastEnd();
        outcome.file = std::move(file);
    } catch (const Refused& refused) {
        outcome.error = refused.why;
        outcome.foreign = refused.foreign;
    }
    return outcome;
}

QString RefusalReason(const SafeFiles::ReadOutcome& read, const ParseOutcome& parsed)
{
    if (!read.ok()) {
        // The reader's reasons are sentences ("It is not a regular file."),
        // or the system's words ("Permission denied").
        QString reason = read.reason;
        while (reason.endsWith(QLatin1Char('.')))
            reason.chop(1);
        if (reason.size() > 1 && reason.at(0).isUpper() && reason.at(1).isLower())
            reason[0] = reason.at(0).toLower();
        switch (read.status) {
        case SafeFiles::ReadOutcome::Status::NotARegularFile:
        case SafeFiles::ReadOutcome::Status::TooLarge:
            return reason;
        default:
            return QStringLiteral("it cannot be read (%1)").arg(reason);
        }
    }
    if (holdsOnlyBlanks(read.contents))
        return QStringLiteral("it is empty");
    if (parsed.file)
        return {};
    if (parsed.foreign)
        return QStringLiteral("it is not a GlimWaver mood file (%1)").arg(parsed.error);
    return QStringLiteral("it is damaged (%1)").arg(parsed.error);
}

namespace {

// The blocks in file order, as far as the file reached.
void mergeBlocks(Merger& merger)
{
    const ImportFile& file = merger.file;
    merger.mergeMoods();
    merger.mergeThemes();

    // What a missing marker leaves: older files stop at markers 1 to 5 with
    // the settings they lack filled in (for the appended moods only: the
    // import never touches the pictures' display times).
    const auto fillOlderSettings = [&] { merger.convertFileMoods(RowConversion::FillPlaySettings); };
    const int missing = file.missingMarker;
    const auto stopsBefore = [&](int marker) { return missing != 0 && missing <= marker; };

    if (stopsBefore(1)) {
        fillOlderSettings();
        return;
    }
    merger.mergeChannelVolumes();
    if (stopsBefore(3)) {
        fillOlderSettings();
        return;
    }
    merger.mergeScales();
    if (stopsBefore(5)) {
        fillOlderSettings();
        return;
    }
    merger.mergeMeansAndSoundfiles();
    if (stopsBefore(6))
        return;
    if (file.playTimesInMinutes)
        merger.convertFileMoods(RowConversion::PlayTimeFromMinutes);
    if (stopsBefore(8))
        return;
    merger.mergeSchedule();
    if (stopsBefore(9))
        return;
    merger.mergePatterns();
    if (stopsBefore(10)) {
        // Before the per-instrument methods every instrument took the shared ones.
        merger.convertFileMoods(RowConversion::SharedMethods);
        merger.result.restartPlayingMood = true;
        return;
    }
    Mood::useBPM = file.useBPM;
    if (stopsBefore(13))
        return;
    EngineFileSettings engine = StateHooks::installed().engineFileSettings();
    engine.volumesChangeAll = file.volumesChangeAll;
    StateHooks::installed().setEngineFileSettings(engine);
}

} // namespace

MergeResult Merge(const ImportFile& file)
{
    Mood::TableValues merged = Mood::tableValues();
    Merger merger { file, merged, {}, {}, {} };
    mergeBlocks(merger);
    // Every mood the file set passes the reader's range check.
    for (const int m : std::set<int>(merger.map.cbegin(), merger.map.cend()))
        merger.result.limitedValues += MoodFileLayout::LimitMoodsToRanges(merged, m, m);
    Mood::tableOwner().replaceTable(std::move(merged));
    return merger.result;
}

bool AddAMoodFile(MoodEngine& engine, const QString& path)
{
    return ErrorReporter::Guarded([&] {
        const QFileInfo info(path);
        if (!info.exists()) {
            MoodFileNotices::hook.tell({ QStringLiteral("File not found..."), QString(), QString(), Notice::Icon::None });
            return false;
        }
        const auto refuse = [&](const QString& why) {
            Mood::hooks().alert();
            MoodFileNotices::hook.tell({ QStringLiteral("The mood file \"%1\" can't be added.").arg(info.fileName()),
                QStringLiteral("%1: %2. No moods were changed.").arg(GlobalMethods::DisplayPath(path), why) });
            return false;
        };
        const SafeFiles::ReadOutcome read = SafeFiles::ReadWholeFile(path);
        const MoodImport::ParseOutcome parsed
            = read.ok() ? MoodImport::Parse(read.contents) : ParseOutcome {};
        if (const QString why = RefusalReason(read, parsed); !why.isEmpty())
            return refuse(why);
        const MoodImport::MergeResult merged = MoodImport::Merge(*parsed.file);
        if (merged.restartPlayingMood)
            engine.soundfiles.resetMoodPlaying = true;
        if (merged.limitedValues > 0) {
            MoodFileNotices::hook.tell(
                { QStringLiteral("Some values in the mood file \"%1\" were out of range.").arg(info.fileName()),
                    QStringLiteral("%1: %2 brought within its range; the moods were added.")
                        .arg(GlobalMethods::DisplayPath(path),
                            merged.limitedValues == 1 ? QStringLiteral("1 value was")
                                                      : QStringLiteral("%1 values were").arg(merged.limitedValues)) });
        }
        return true;
    });
}

} // namespace MoodImport
