#pragma once

#include "state/text_file_values.h"

#include <QByteArray>
#include <QString>

class MoodEngine;

// The preferences file's layout: one table of lines drives both the writer
// and the reader, so the two cannot drift apart. The file holds one value per
// line in a fixed order, without names: a version line, then 32 groups G0 to
// G31 with a "-MoreData-" line after every group but the last. A reader that
// meets another line where a marker is due acts for that position (column
// widths, toolbar, schemes, editor size) and stops; files of older versions
// end that way. Version 1 has a layout of its own, read only.
// Main thread only.
namespace PrefsFileLayout {

inline const QString kMarker = QStringLiteral("-MoreData-");
inline const QString kVersionText = QStringLiteral("2");
inline constexpr int kGroups = 32;

struct ReadResult {
    int groupsRead = 0; // groups read to their end (lines after the file's end read as empty), from G0 on
    bool complete = false; // every group was read
    // A count in the file exceeds the lines left: reading stopped there, as
    // at a missing marker, before anything was sized from it.
    bool outOfStep = false;
    QString stoppedAt; // where reading stopped early, for the log
    // Values out of their range (a damaged or hand-edited file) that were
    // brought within it as they were read.
    int limitedValues = 0;
};

// The whole file, version line first, as UTF-8 lines ended by "\n", with
// engine's values (the instruments' and overall volumes, the mood timer, the
// fades, the recording's). Before writing it refreshes the engine's
// RecordFilePath from RecordDirectory. The administrator name and password
// lines are always empty.
QByteArray Write(MoodEngine& engine);

// Reads G0 to G31 from lines that stand after the version line, storing each
// value at once as its line says (the engine's into engine); the mood
// table's values go to the table's owner (Mood::tableOwner()): the mood
// timer's list once, when the read is over. Everything not reached keeps its
// value. A value with a range of its own (a page, a mode,
// a list row, an interval) is brought within it and counted.
// Counts are bounded by the lines left, so no value of the file makes the
// read allocate or loop beyond the file's own size.
ReadResult ReadCurrent(TextFileValues::TextLines& lines, MoodEngine& engine);

// Reads the version-1 layout (short or long variant) from lines that stand
// after the version line.
ReadResult ReadOld(TextFileValues::TextLines& lines, MoodEngine& engine);

} // namespace PrefsFileLayout
