#pragma once

#include "model/mood_table.h"

#include <QByteArray>
#include <QString>

#include <vector>

// The mood file's layout: one table of lines from which both the writer and
// the reader are driven, so the two cannot drift apart. A mood file holds one
// value per line in a fixed order, without names: 14 blocks separated by
// "-MoreData-" lines; files of older versions end earlier, and a missing
// marker migrates or stops the read. Main thread only.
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

// Reads the file's contents into table (which starts as the table the file
// changes) and the settings that travel with it into their places, migrating
// older versions; everything not read keeps its value. Counts are bounded by
// the lines left, so no value of the file makes the read allocate or loop
// beyond the file's own size. Does not run the steps that follow a read (see
// MoodsFile::GetMoodsFile).
ReadResult Read(const QByteArray& contents, Mood::TableValues& table);
// The same, read into a copy of the installed table, which is handed to the
// table's owner (Mood::tableOwner().replaceTable) unless the table was kept.
ReadResult Read(const QByteArray& contents);

} // namespace MoodFileLayout
