/*
 * Builds the display strings for the now-playing lines and the moods list from the static tables
 * of Mood and ScheduleTable, read afresh at each call and not written here. InfoLine1 and
 * InfoLine2 assemble their three entries from the smaller text functions and from what the engine
 * reports. Both public FormatSoundfiles overloads share one formatter and differ in whether it
 * gets the engine's availability flags. The entry points that need protection wrap their work in
 * ErrorReporter::Guarded and fill a result declared outside it.
 */
#include "core/mood_texts.h"

#include "engine/mood_sound.h"
#include "engine/timing/mood_timer.h"
#include "model/mood.h"
#include "model/mood_column.h"
#include "model/mood_lists.h"
#include "model/mood_sound_notes.h"
#include "model/mood_tables.h"
#include "model/soundfile_groups.h"
#include "services/error_reporter.h"
#include "services/file_helpers.h"
#include "services/global_methods.h"
#include "sleepwake/sleep_wake.h"
#include "services/globals.h"
#include "state/text_file_values.h"
#include "state/time_of_day_table.h"

#include <QVariant>

#include <algorithm>
#include <cmath>

namespace MoodTexts {

namespace {

// The player and the mood editor use at most this many entries of a list.
constexpr int kMaxListedSoundfiles = 32;
// The first characters of an entry are its settings, not its name.
constexpr int kSettingCharacters = 12;

} // namespace

QString MoodAndKeyText()
{
    // The limiting conversion: a damaged file's key can be any size.
    const int key
        = GlobalMethods::truncated(Mood::Set(Mood::Num, MoodColumn::MusicalKey) + Mood::ScaleKeyOffset);
    // A key from a file may be negative; the note names wrap either way.
    const int note = ((key % 12) + 12) % 12;
    // With a stored key of 2 and an offset of 11, key is 13 and note is 1; a key of -1 gives 11,
    // so the index stays within 0..11.
    return Mood::Name.at(Mood::Num) + QStringLiteral(" (key of ") + MoodTables::Notes.at(static_cast<size_t>(note))
        + QLatin1Char(')');
}

QString getInstrumentNameString(int mood)
{
    QString text;
    ErrorReporter::Guarded([&] {
        QString names;
        for (int i = 0; i < 3; ++i) {
            // The value is limited before it is converted, and the table is 0-based while the
            // stored numbers start at 1: a stored 0 is raised to 1 and reads entry 0.
            const int inst = GlobalMethods::truncated(GlobalMethods::Limit(Mood::Set(mood, i), 1, MoodTables::NumInst)) - 1;
            names += QStringLiteral(", ") + Mood::InstrumentName.at(inst);
        }
        // Drops the leading separator. Assigning only here means a failure in the loop returns an
        // empty text, not a partial list.
        text = names.mid(2);
    });
    return text;
}

namespace {

// The entries of list for display; with available, only those it marks.
QString formatSoundfileEntries(const QString& list, const std::vector<bool>* available)
{
    if (list == Mood::kNoSoundfileList)
        return QStringLiteral("(no soundfiles selected)");
    // Splitting an empty string would give one empty entry, so an empty list is handled apart.
    const QStringList entries = list.isEmpty() ? QStringList() : list.split(GlobalMethods::FileSeparator);
    // The cap counts entries before the availability filter: in a list of 40, entry 33 is not
    // shown even when earlier ones are skipped.
    const int n = std::min(static_cast<int>(entries.size()), kMaxListedSoundfiles);
    QStringList names;
    for (int i = 0; i < n; ++i) {
        // The flags pair with entries by position, so i also counts skipped entries. Fewer flags
        // than entries makes at() throw.
        if (available != nullptr && !available->at(static_cast<size_t>(i)))
            continue;
        names << GlobalMethods::NoFileExtension(entries.at(i).mid(kSettingCharacters), true);
    }
    if (!names.isEmpty())
        return names.join(QStringLiteral(", "));
    return Mood::NumSoundfolderFiles != 0 ? QStringLiteral("(no soundfiles selected)")
                                          : QStringLiteral("Soundfiles Folder Empty");
}

} // namespace

QString FormatSoundfiles(const MoodEngine& engine, const QString& list, bool all)
{
    return formatSoundfileEntries(list, all ? nullptr : &engine.soundfiles.Available);
}

QString FormatSoundfiles(const QString& list)
{
    return formatSoundfileEntries(list, nullptr);
}

std::array<QString, 2> SleepWakeTexts(const SleepWakeTimes& times)
{
    // With just one of the two on, both texts are still built, so the other one reads as off.
    if (!times.sleepOn && !times.wakeOn)
        return {};
    return { sleepWake::sleepText(times.sleepOn, times.sleepAt), sleepWake::wakeText(times.wakeOn, times.wakeAt) };
}

std::array<QString, 3> InfoLine1(const MoodEngine& engine, const SleepWakeTimes& times)
{
    std::array<QString, 3> line;
    ErrorReporter::Guarded([&] {
        line[0] = MoodAndKeyText();
        line[1] = engine.GetCurrentInstList();
        line[2] = SleepWakeTexts(times)[0];
    });
    return line;
}

std::array<QString, 3> InfoLine2(MoodEngine& engine, const SleepWakeTimes& times)
{
    std::array<QString, 3> line;
    ErrorReporter::Guarded([&] {
        line[0] = engine.getNextMoodUp();
        // The flags describe the soundfiles the engine set up, so the list passed with them has to
        // be the playing mood's.
        line[1] = FormatSoundfiles(engine, Mood::SoundFileList.at(Mood::Num), false);
        line[2] = SleepWakeTexts(times)[1];
    });
    return line;
}

QStringList MoodsListScheduleColumn(const QDateTime& now)
{
    QStringList column;
    ErrorReporter::Guarded([&] {
        // The schedule is kept sorted by start, so a mood's first row is its earliest.
        std::vector<int> moods;
        // lastScheduleEntry is an index, hence the inclusive bound. Positions in moods equal
        // schedule rows, which the start lookup below relies on.
        for (int row = 0; row <= ScheduleTable::lastScheduleEntry; ++row)
            moods.push_back(ScheduleTable::schedule(row, 0).toInt());
        const double today = std::floor(TextFileValues::TotalSeconds(now) / 86400);
        // Column 0 of a theme's row holds its mood count; the moods themselves start at column 1.
        const int rows = Mood::ThemeRef(Mood::ThemeNum, 0);
        for (int row = 0; row < rows; ++row) {
            const int mood = Mood::ThemeRef(Mood::ThemeNum, row + 1);
            const auto k = std::find(moods.begin(), moods.end(), mood);
            if (k == moods.end()) {
                column << QStringLiteral("not set");
                continue;
            }
            const double start = ScheduleTable::schedule(static_cast<int>(k - moods.begin()), 1).toDouble();
            // Counts calendar days, not spans of 24 hours: with now at second 86000 and a start at
            // 87000, the days are 0 and 1, so the text begins with "01/" although only 1000
            // seconds lie between.
            const int days = static_cast<int>(std::floor(start / 86400) - today);
            column << QStringLiteral("%1/").arg(days, 2, 10, QLatin1Char('0'))
                    + GlobalMethods::longTime12US(TextFileValues::FromTotalSeconds(start));
        }
    });
    return column;
}

} // namespace MoodTexts
