#pragma once

#include "model/mood.h"
#include "model/mood_table.h"
#include "services/array2d.h"
#include "state/state_hooks.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <array>
#include <functional>
#include <optional>
#include <vector>

// The mood file's layout: one table of lines from which both the writer and
// the reader are driven, so the two cannot drift apart. A mood file holds one
// value per line in a fixed order, without names: 14 blocks separated by
// "-MoreData-" lines; files of older versions end earlier, and a missing
// marker migrates or stops the read. Main thread only, but for ReadTable.
namespace MoodFileLayout {

inline const QString kMarker = QStringLiteral("-MoreData-");
inline const QString kVersionText = QStringLiteral("1.3");
// The version line of the layout written now: files of it hold every block.
inline constexpr float kPresentVersion = 1.3F;
inline constexpr int kFavourites = 32;
inline constexpr int kScaleConstant = 3; // the constant line after a scale's name

// The whole file for the moods `indices`, in that order, as UTF-8 lines ended
// by "\n". Indices 0..n-1 in table order give the full form; any other list
// the subset form (current mood 0, themes and schedule rows renumbered to the
// written moods). Raises OutOfBoundsException for an index outside the table.
QByteArray Write(const std::vector<int>& indices);

// What a read found besides the values it stored.
struct ReadResult {
    // The file is not what this program leaves behind: its version or mood
    // count is unreadable, a count exceeds the lines left, or a file of the
    // present version misses a marker or ends early.
    bool damaged = false;
    QString damage; // the first reason, for the log
    // True when the damage showed before the mood table was touched.
    bool tableKept = true;
    // Values of the file's moods that were out of range and were brought
    // within it (LimitMoodsToRanges).
    int limitedValues = 0;
};

// The check every mood read from a file passes, the reader's and the
// import's: the values of moods first..last (rows of table, both the values
// and the as-loaded copies) brought within their ranges, given the
// instruments, scales and note patterns the program now has
// (MoodRow::LimitRowToRanges). The number of values changed.
int LimitMoodsToRanges(Mood::TableValues& table, int first, int last);

// What a read sets besides the mood table: the libraries and settings that
// travel in a mood file, each only when the file held it, so that whatever
// it does not hold keeps the value it has when these go in place (Install).
struct FileSettings {
    std::optional<std::array<int, kFavourites>> favourites;
    std::optional<int> pictureTimeOld; // Pictures::SceneTimeOld; the picture-timer count starts again
    bool picturesTakeOldTime = false; // an older file: every picture shows for SceneTimeOld
    // A theme count of 0 or less: the built-in scales and note patterns go
    // in place first, and what the file gives of its own after them.
    bool builtinLibraries = false;
    std::optional<Mood::ScaleLibrary> scales; // names and notes; MoodTables::NumScales their count
    std::optional<bool> randomKeyChange;
    std::optional<double> keyChangeSpread; // Mood::ScaleKeySigma
    bool scheduleEmptied = false; // ScheduleTable::initSchedule, before the rows below
    std::optional<Array2D<QVariant>> schedule; // rows read; lastScheduleEntry follows
    std::optional<bool> scheduleOn;
    struct NotePatterns {
        QStringList names;
        QStringList patterns;
    };
    std::optional<NotePatterns> notePatterns;
    std::optional<bool> useBPM;
    std::optional<EngineFileSettings> engine; // only when the mood table was not kept
};

// What a read starts from, taken on the main thread (TakeStart): the table
// the file changes, and what the reader needs to know of the program.
struct ReadStart {
    Mood::TableValues table;
    EngineFileSettings engine;
    Mood::BuiltinRows builtins;
    std::array<int, kFavourites> favourites {};
    int scheduleColumns = 0;
    // Of the lists a mood's values index now (LimitMoodsToRanges).
    int instruments = 0;
    int scales = 0;
    int notePatterns = 0;
};
ReadStart TakeStart(Mood::TableValues table);

// What a read gave, nothing of it in place yet.
struct TableRead {
    ReadResult result;
    // cancelled said so: the read stopped part way, and nothing of it may
    // go in place.
    bool stopped = false;
    Mood::TableValues table;
    FileSettings settings;
};

// Reads the file's contents into the table of start and the settings that
// travel with it, migrating older versions; everything not read keeps its
// value. Counts are bounded by the lines left and by what the file's bytes
// can hold, so no value of the file makes the read allocate or loop beyond
// the file's own size. Touches nothing of the program, so it runs on any
// thread; cancelled, when given, is asked every few thousand lines, and the
// read stops there when it says so (stopped).
TableRead ReadTable(const QByteArray& contents, ReadStart start, const std::function<bool()>& cancelled = {});
// Puts what a read set besides the table in place. Main thread only.
void Install(const FileSettings& settings);

// ReadTable from table (which starts as the table the file changes), then
// Install, on the calling thread. Does not run the steps that follow a read
// (see MoodsFile::GetMoodsFile).
ReadResult Read(const QByteArray& contents, Mood::TableValues& table);
// The same, read into a copy of the installed table, which is handed to the
// table's owner (Mood::tableOwner().replaceTable) unless the table was kept.
ReadResult Read(const QByteArray& contents);

} // namespace MoodFileLayout
