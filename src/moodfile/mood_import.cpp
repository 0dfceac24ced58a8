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
#include <QHash>
#include <QSet>

#include <algorithm>
#include <cmath>
#include <optional>
#include <set>
#include <unordered_map>
#include <utility>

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
    Cursor(const QByteArray& contents, const std::function<bool()>& cancelled)
        : m_lines(contents, cancelled)
        , m_budget(contents.size())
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
            m_lines.skip();
    }

    // items of perItem lines each must fit in the lines left, and what they
    // cost (bytesEach, what the import and the table will hold of each) in
    // what the file can hold; checked before anything is sized from the count.
    void need(long long items, long long perItem, const char* what, long long bytesEach = 0)
    {
        m_lines.stopIfAsked();
        if (items < 0 || items > m_lines.remaining() / std::max(perItem, 1LL))
            throw Refused { QStringLiteral("%1: %2 in %3 lines").arg(QLatin1String(what)).arg(items).arg(m_lines.remaining()) };
        if (bytesEach > 0 && !m_budget.take(items, bytesEach))
            throw Refused { CountBudget::refusal(what, items, m_lines.fileBytes()) };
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
    StoppableLines m_lines;
    CountBudget m_budget;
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
    in.need(n, 1LL + file.parameterLines, "moods", CountBudget::kMoodBytes);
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
        in.skip(1); // current mood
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
        in.need(file.themeCount, 2, "themes", sizeof(ImportFile::FileTheme));
        in.skip(2); // the current theme; theme 0's name, always "All Moods" here
        const int members = std::max(in.integer(), 0);
        in.need(members, 1, "theme members", sizeof(int));
        for (int k = 0; k < members; ++k)
            file.allMoodsMembers.push_back(fileMood(in, n, "a theme"));
        for (int t = 1; t < file.themeCount; ++t) {
            ImportFile::FileTheme theme;
            theme.name = in.text();
            const int count = std::max(in.integer(), 0);
            in.need(count, 1, "theme members", sizeof(int));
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
    // Each also a row of the program's scale table, when it is new.
    in.need(scales, 3, "scales", sizeof(ImportFile::FileScale) + (Mood::kMaxScaleNotes + 1LL) * sizeof(int));
    for (int s = 0; s < scales; ++s) {
        ImportFile::FileScale scale;
        scale.name = in.text();
        in.skip(1);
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
        // Each cell held as text here and as a value of the program's schedule.
        in.need(lastRow + 1LL, 1LL + file.scheduleLastColumn, "schedule",
            (1LL + file.scheduleLastColumn) * static_cast<long long>(sizeof(QString) + sizeof(QVariant)));
        for (int r = 0; r <= lastRow; ++r) {
            ImportFile::ScheduleRow row;
            row.mood = fileMood(in, n, "a schedule row");
            for (int k = 0; k < file.scheduleLastColumn; ++k)
                row.cells << in.text();
            file.schedule.push_back(std::move(row));
        }
    }
    in.skip(1); // the schedule's on switch stays the program's
    in.wholeBlock("schedule");

    if (!reached(9))
        return;
    const int lastPattern = in.integer();
    in.need(std::max(lastPattern + 1LL, 0LL), 2, "note patterns", sizeof(ImportFile::FilePattern));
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

// Lower-cased names, each to the first of the first `count` entries that
// has it: one look-up per name, where a walk of the list for each name would
// make a large import quadratic.
class NameIndex {
public:
    NameIndex(const QStringList& names, int count)
    {
        const int known = std::clamp(count, 0, static_cast<int>(names.size()));
        m_first.reserve(known);
        for (int k = 0; k < known; ++k) {
            const QString lower = names.at(k).toLower();
            if (!m_first.contains(lower))
                m_first.insert(lower, k);
        }
    }
    // -1 for none.
    int find(const QString& name) const { return m_first.value(name.toLower(), -1); }

private:
    QHash<QString, int> m_first;
};

int themeCount(const Mood::TableValues& table, int theme)
{
    return std::clamp(table.ThemeRef(theme, 0), 0, table.ThemeRef.cols() - 1);
}

// Appends moods to themes of the table, each unless the theme lists it
// already: which moods a theme lists is marked once, when a mood is first
// added to it, so an import of many moods costs in proportion to them.
class ThemeAdder {
public:
    explicit ThemeAdder(Mood::TableValues& table)
        : m_table(table)
    {
    }

    void add(int mood, int theme)
    {
        std::vector<bool>& listed = listedIn(theme);
        if (listed.at(static_cast<size_t>(mood)))
            return;
        listed[static_cast<size_t>(mood)] = true;
        const int count = themeCount(m_table, theme) + 1;
        // A theme the import made lists its members with repeats, so a theme
        // can outgrow the room for every mood.
        if (count >= m_table.ThemeRef.cols())
            m_table.ThemeRef.redim(m_table.ThemeRef.rows(), count + 1 + count / 2);
        m_table.ThemeRef(theme, count) = mood;
        m_table.ThemeRef(theme, 0) = count;
    }

private:
    std::vector<bool>& listedIn(int theme)
    {
        std::vector<bool>& listed = m_listed[theme];
        if (listed.empty()) {
            listed.assign(static_cast<size_t>(std::max(m_table.NumMoods, 0)), false);
            for (int k = 1; k <= themeCount(m_table, theme); ++k) {
                const int mood = m_table.ThemeRef(theme, k);
                if (mood >= 0 && mood < m_table.NumMoods)
                    listed[static_cast<size_t>(mood)] = true;
            }
        }
        return listed;
    }

    Mood::TableValues& m_table;
    std::unordered_map<int, std::vector<bool>> m_listed;
};

struct Merger {
    Merger(const ImportFile& importFile, Mood::TableValues& merged)
        : file(importFile)
        , table(merged)
    {
    }

    const ImportFile& file;
    Mood::TableValues& table; // the table merged into, a copy of the installed one
    std::vector<int> map; // file mood -> table mood
    std::vector<bool> appendedMood; // per file mood
    MergeResult result;

    // Worked out before anything is merged: the program's mood each file
    // mood matches by name (-1: appended), and the program's theme each
    // file theme matches (-1: a new theme).
    std::vector<int> matchedMoods;
    std::vector<int> matchedThemes;
    int newMoods = 0;
    int newThemes = 0;
    // The theme table's size after the merge: rows for the table's themes
    // ("All Moods" at least) and the new ones, columns for every mood and
    // for the largest new theme.
    int themeRows = 0;
    int themeColumns = 0;

    int target(int fileMood) const { return map.at(static_cast<size_t>(fileMood)); }
    int moods() const { return static_cast<int>(file.moods.size()); }

    // Matches names, then judges the room the themes take: every theme has
    // room for every mood, so a file's new moods widen every theme of the
    // table and each new theme is a row as wide. Why the file cannot be
    // merged, or empty.
    QString plan()
    {
        const NameIndex moodNames(table.Name, table.NumMoods);
        for (const ImportFile::FileMood& fm : file.moods)
            matchedMoods.push_back(moodNames.find(fm.name));
        newMoods = static_cast<int>(std::count(matchedMoods.cbegin(), matchedMoods.cend(), -1));
        qsizetype largestNewTheme = 0;
        if (file.themeCount > 0) {
            const NameIndex themeNames(table.ThemeName, table.NumThemes);
            for (const ImportFile::FileTheme& ft : file.themes) {
                matchedThemes.push_back(themeNames.find(ft.name));
                if (matchedThemes.back() < 0) {
                    ++newThemes;
                    largestNewTheme = std::max(largestNewTheme, static_cast<qsizetype>(ft.members.size()));
                }
            }
        }
        const long long moodsAfter = static_cast<long long>(table.NumMoods) + newMoods;
        themeRows = std::max({ table.ThemeRef.rows(), table.NumThemes + newThemes, 1 });
        themeColumns = static_cast<int>(std::max(
            { static_cast<long long>(table.ThemeRef.cols()), moodsAfter + 1, largestNewTheme + 1LL }));
        const long long after = static_cast<long long>(themeRows) * themeColumns;
        const long long now = static_cast<long long>(table.ThemeRef.rows()) * table.ThemeRef.cols();
        if (CountBudget(file.fileBytes).take(after - now, sizeof(int)))
            return {};
        return QStringLiteral(
            "its %1 new moods and %2 new themes would make the themes of %3 moods take %4 MB")
            .arg(newMoods)
            .arg(newThemes)
            .arg(moodsAfter)
            .arg(after * static_cast<long long>(sizeof(int)) / (1024 * 1024));
    }

    void mergeMoods()
    {
        const int known = table.NumMoods;
        result.firstAppended = known;
        // The table grows once for all the moods appended (one by one it
        // would copy the whole table for each).
        if (newMoods > 0)
            Mood::resizeTable(table, known + newMoods);
        map.reserve(file.moods.size());
        appendedMood.reserve(file.moods.size());
        for (size_t f = 0; f < file.moods.size(); ++f) {
            const ImportFile::FileMood& fm = file.moods[f];
            int m = matchedMoods[f];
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
    }

    void mergeThemes()
    {
        // Sized once, and only when it must grow.
        if (themeRows > table.ThemeRef.rows() || themeColumns > table.ThemeRef.cols())
            table.ThemeRef.redim(themeRows, themeColumns);
        ThemeAdder themes(table);
        if (file.themeCount > 0) {
            for (int f : file.allMoodsMembers)
                if (appendedMood.at(static_cast<size_t>(f)))
                    themes.add(target(f), 0);
            for (size_t i = 0; i < file.themes.size(); ++i) {
                const ImportFile::FileTheme& ft = file.themes[i];
                if (const int t = matchedThemes.at(i); t >= 0) {
                    for (int f : ft.members)
                        themes.add(target(f), t);
                    continue;
                }
                const int added = table.NumThemes;
                const int count = static_cast<int>(ft.members.size());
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
            themes.add(m, 0);
    }

    // The file's references in column become references to the merged
    // lists: targets[v] for the file's item v. Each mood the file set is
    // renumbered once, from what it held before (a mood the file names twice
    // too), so no item is taken for another whose number it now has. A
    // reference to none of the file's items keeps its number, made positive
    // in the values (not in the as-loaded copy), as the import always did.
    void renumber(int column, const std::vector<int>& targets)
    {
        for (const int m : std::set<int>(map.cbegin(), map.cend())) {
            const double v = table.Set(m, column);
            if (v >= 0 && v < static_cast<double>(targets.size()) && v == std::floor(v)) {
                const int to = targets[static_cast<size_t>(v)];
                table.Set(m, column) = to;
                table.SetTemp(m, column) = to;
            } else {
                table.Set(m, column) = std::abs(v);
            }
        }
    }

    void mergeChannelVolumes()
    {
        for (int f = 0; f < moods(); ++f)
            for (int k = 0; k < 3; ++k)
                table.Set(target(f), RelativeVolume + k) = file.channelVolumes.at(static_cast<size_t>(f))[k];
    }

    void mergeScales()
    {
        const NameIndex names(Mood::ScaleName, MoodTables::NumScales);
        std::vector<int> targets;
        for (const ImportFile::FileScale& fs : file.scales)
            targets.push_back(names.find(fs.name));
        // The scale table grows once for all the new scales.
        const int added = static_cast<int>(std::count(targets.cbegin(), targets.cend(), -1));
        if (added > 0)
            Mood::ScaleNotes.redim(
                std::max(Mood::ScaleNotes.rows(), MoodTables::NumScales + added), Mood::kMaxScaleNotes + 1);
        for (size_t s = 0; s < file.scales.size(); ++s) {
            const ImportFile::FileScale& fs = file.scales[s];
            int& t = targets[s];
            if (t < 0) {
                t = MoodTables::NumScales;
                MoodTables::NumScales = t + 1;
                while (Mood::ScaleName.size() < MoodTables::NumScales)
                    Mood::ScaleName.append(QString());
                Mood::ScaleName[t] = fs.name;
            }
            const int count = static_cast<int>(fs.notes.size());
            Mood::ScaleNotes(t, 0) = count;
            for (int k = 0; k < count; ++k)
                Mood::ScaleNotes(t, k + 1) = fs.notes.at(static_cast<size_t>(k));
        }
        renumber(Scale, targets);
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
        QSet<QString> names;
        for (const QString& entry : entries)
            names.insert(identity(entry));
        for (const QString& entry : incoming.split(GlobalMethods::FileSeparator)) {
            if (entry.isEmpty())
                continue;
            const QString name = identity(entry);
            if (names.contains(name))
                continue;
            entries << entry;
            names.insert(name);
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
        // The moods the schedule held before the import, looked up per row.
        std::set<int> scheduled;
        for (int r = 0; r < before; ++r)
            scheduled.insert(ReadInteger(CellText(schedule(r, 0))));
        const int columns = std::max(schedule.cols(), file.scheduleLastColumn + 1);
        schedule.redim(before + rows, columns);
        int next = before;
        for (const ImportFile::ScheduleRow& row : file.schedule) {
            const int mood = target(row.mood);
            if (!appendedMood.at(static_cast<size_t>(row.mood)) && scheduled.count(mood) > 0)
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
        const NameIndex names(Mood::notePatternName, static_cast<int>(Mood::notePattern.size()));
        std::vector<int> targets;
        for (const ImportFile::FilePattern& fp : file.patterns) {
            int t = names.find(fp.name);
            if (t < 0) {
                t = static_cast<int>(Mood::notePattern.size());
                Mood::notePattern.append(fp.pattern);
                while (Mood::notePatternName.size() <= t)
                    Mood::notePatternName.append(QString());
                Mood::notePatternName[t] = fp.name;
            } else {
                Mood::notePattern[t] = fp.pattern;
            }
            targets.push_back(t);
        }
        if (file.olderThan(OldMoodFiles::kPerInstrumentPatternsVersion)) {
            renumber(OldNotePattern, targets);
            convertFileMoods(RowConversion::SharedNotePattern);
        } else {
            for (int i = 0; i < 3; ++i)
                renumber(NotePattern + i, targets);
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

ParseOutcome Parse(const QByteArray& contents, const std::function<bool()>& cancelled)
{
    ParseOutcome outcome;
    try {
        Cursor in(contents, cancelled);
        ImportFile file;
        file.fileBytes = contents.size();
        readBlock0(in, file);
        if (file.missingMarker == 0)
            readLaterBlocks(in, file);
        file.endedEarly = in.pastEnd();
        outcome.file = std::move(file);
    } catch (const Refused& refused) {
        outcome.error = refused.why;
        outcome.foreign = refused.foreign;
    } catch (const Stopped&) {
        outcome.error = QStringLiteral("its reading was stopped");
        outcome.stopped = true;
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
    Merger merger(file, merged);
    merger.result.refused = merger.plan();
    if (!merger.result.refused.isEmpty())
        return merger.result;
    mergeBlocks(merger);
    // Every mood the file set passes the reader's range check.
    for (const int m : std::set<int>(merger.map.cbegin(), merger.map.cend()))
        merger.result.limitedValues += MoodFileLayout::LimitMoodsToRanges(merged, m, m);
    Mood::tableOwner().replaceTable(std::move(merged));
    return merger.result;
}

PreparedFile Prepare(const QString& path, const std::function<bool()>& cancelled)
{
    if (!QFileInfo::exists(path)) {
        PreparedFile prepared;
        prepared.path = path;
        prepared.missing = true;
        return prepared;
    }
    return Prepare(path, SafeFiles::ReadWholeFile(path), cancelled);
}

PreparedFile Prepare(
    const QString& path, const SafeFiles::ReadOutcome& read, const std::function<bool()>& cancelled)
{
    PreparedFile prepared;
    prepared.path = path;
    prepared.missing = read.status == SafeFiles::ReadOutcome::Status::Missing;
    ParseOutcome parsed = read.ok() ? Parse(read.contents, cancelled) : ParseOutcome {};
    prepared.stopped = parsed.stopped;
    prepared.refusal = RefusalReason(read, parsed);
    if (prepared.refusal.isEmpty())
        prepared.file = std::move(parsed.file);
    return prepared;
}

bool AddPrepared(MoodEngine& engine, const PreparedFile& prepared)
{
    return ErrorReporter::Guarded([&] {
        // A stopped reading was not asked for by the user: nothing to tell.
        if (prepared.stopped)
            return false;
        const QString& path = prepared.path;
        const QString name = QFileInfo(path).fileName();
        if (prepared.missing) {
            MoodFileNotices::hook.tell({ QStringLiteral("File not found..."), QString(), QString(), Notice::Icon::None });
            return false;
        }
        const auto refuse = [&](const QString& why) {
            Mood::hooks().alert();
            MoodFileNotices::hook.tell({ QStringLiteral("The mood file \"%1\" can't be added.").arg(name),
                QStringLiteral("%1: %2. No moods were changed.")
                    .arg(GlobalMethods::DisplayPath(path), why) });
            return false;
        };
        if (!prepared.file)
            return refuse(prepared.refusal);
        const MergeResult merged = Merge(*prepared.file);
        if (!merged.refused.isEmpty())
            return refuse(merged.refused);
        if (merged.restartPlayingMood)
            engine.soundfiles.resetMoodPlaying = true;
        if (merged.limitedValues > 0) {
            MoodFileNotices::hook.tell(
                { QStringLiteral("Some values in the mood file \"%1\" were out of range.").arg(name),
                    QStringLiteral("%1: %2 brought within its range; the moods were added.")
                        .arg(GlobalMethods::DisplayPath(path),
                            merged.limitedValues == 1
                                ? QStringLiteral("1 value was")
                                : QStringLiteral("%1 values were").arg(merged.limitedValues)) });
        }
        return true;
    });
}

bool AddAMoodFile(MoodEngine& engine, const QString& path)
{
    return ErrorReporter::Guarded([&] { return AddPrepared(engine, Prepare(path)); });
}

} // namespace MoodImport
