#pragma once

#include "moodfile/old_mood_files.h"
#include "services/safe_files.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <array>
#include <functional>
#include <optional>
#include <vector>

// Merging another mood file into the program's mood table without changing
// the current mood file. Moods, themes, scales and note patterns are matched
// by their lower-cased names: a match takes the file's values and keeps the
// program's spelling, anything else is appended; every reference inside the
// file is renumbered to the merged table. Of the settings that travel in a
// mood file only the note-length and volumes-change-all switches are taken.
//
// The file is read whole and checked before anything is merged, so a damaged
// or hostile file (references outside its own lists, counts beyond its lines
// or beyond what its bytes can hold, a scale of more than 37 notes) changes
// nothing. Reading and checking cost time and memory in proportion to the
// file, merging in proportion to the file and the table; neither walks a
// list once for each of its items. Reading and checking (Parse, Prepare) run
// on any thread; the rest on the main thread only.
class MoodEngine;

namespace MoodImport {

// One mood file as the import needs it: what it read of every block, and
// where the file stopped. Indices into moods are the file's own.
struct ImportFile {
    qsizetype fileBytes = 0; // what the merge judges the room it takes against
    float version = 0; // line 1 in single precision, as the Mac versions compared it
    int parameterLines = 0; // c: parameter lines per mood

    struct FileMood {
        QString name;
        std::vector<int> parameters; // the first min(c, 81) lines, fractions dropped
    };
    std::vector<FileMood> moods;

    int themeCount = 0; // T; theme 0 and the others below exist only when T > 0
    std::vector<int> allMoodsMembers; // theme 0's members
    struct FileTheme {
        QString name;
        std::vector<int> members;
    };
    std::vector<FileTheme> themes; // themes 1..T-1

    // The first of markers 1 to 13 that was missing, marker 7 aside; 0 when
    // the file ran to its end.
    int missingMarker = 0;
    // Marker 7 was missing: the file's play times are in minutes.
    bool playTimesInMinutes = false;
    // Lines were taken beyond the file's end: an older file that stops at a
    // marker, or a file of the present version cut short.
    bool endedEarly = false;

    std::vector<std::array<double, 3>> channelVolumes; // block 1, per mood
    struct FileScale {
        QString name;
        std::vector<int> notes;
    };
    std::vector<FileScale> scales; // block 3
    std::vector<std::array<int, 6>> pauseAndNoteMeans; // block 5, per mood
    QStringList soundfileLists; // block 5, per mood
    int scheduleLastColumn = -1; // block 8: K
    struct ScheduleRow {
        int mood = 0;
        QStringList cells; // cells 1..K
    };
    std::vector<ScheduleRow> schedule;
    struct FilePattern {
        QString name;
        QString pattern;
    };
    std::vector<FilePattern> patterns; // block 9
    bool useBPM = false; // block 10
    bool volumesChangeAll = false; // block 13

    bool reached(int marker) const { return missingMarker == 0 || missingMarker > marker; }
    bool olderThan(double v) const { return OldMoodFiles::OlderThan(version, v); }
};

struct ParseOutcome {
    std::optional<ImportFile> file;
    QString error; // why the file was refused, when it was
    bool foreign = false; // refused: it does not begin as a mood file does
    bool stopped = false; // not read to its end: cancelled said so
};

// Reads a mood file's text. Refused: no version line, no moods, a count the
// lines left cannot hold or that names more than the file's bytes can
// (MoodFileValues::CountBudget), a reference outside the file's own moods, a
// scale of more than 37 notes, or a file that ends inside a block. A file
// that ends where a marker is due is an older file and is taken. cancelled,
// when given, is asked every few thousand lines; when it says so the parse
// stops there (stopped). Any thread.
ParseOutcome Parse(const QByteArray& contents, const std::function<bool()>& cancelled = {});

// Why a mood file is refused, in words that follow its name in a message:
// why it could not be read (read), "it is empty", "it is not a GlimWaver
// mood file (it has no version line)" or "it is damaged (...)" (parsed,
// Parse's outcome of what was read). Empty when it was read and parsed.
QString RefusalReason(const SafeFiles::ReadOutcome& read, const ParseOutcome& parsed);

struct MergeResult {
    // Why nothing was merged: the themes, each with room for every mood,
    // would take more than the file can account for over this table.
    QString refused;
    int firstAppended = 0; // NumMoods before the merge
    int appended = 0; // moods appended, from firstAppended on
    // The playing mood's values were replaced, or the legacy columns rebuilt:
    // the caller starts the playing mood again.
    bool restartPlayingMood = false;
    // Values of the merged moods that were out of range and were brought
    // within it, by the same check the mood-file reader applies.
    int limitedValues = 0;
};

// Merges a checked file into the mood table, the themes, scales, note
// patterns, soundfile lists and the schedule. The mood table is merged into
// a copy of the installed one, handed to the table's owner
// (Mood::tableOwner().replaceTable) at the end. Saves nothing, shows nothing;
// refused (MergeResult::refused), it changes nothing.
MergeResult Merge(const ImportFile& file);

// A mood file read and checked for adding, before anything changes: the
// first half of AddAMoodFile, which takes the time a large file takes.
struct PreparedFile {
    QString path;
    bool missing = false;
    bool stopped = false; // the reading was stopped (Parse's cancelled)
    QString refusal; // why it is refused, as RefusalReason says it
    std::optional<ImportFile> file; // when taken
};
// Any thread; cancelled as for Parse.
PreparedFile Prepare(const QString& path, const std::function<bool()>& cancelled = {});
// The same from what a read of path gave (SafeFiles::ReadWholeFile).
PreparedFile Prepare(
    const QString& path, const SafeFiles::ReadOutcome& read, const std::function<bool()>& cancelled = {});
// The second half: the messages and the merge, as AddAMoodFile gives them;
// a stopped reading merges nothing and tells nothing.
bool AddPrepared(MoodEngine& engine, const PreparedFile& prepared);

// Imports the mood file at path into the table (MoodImport), setting the
// engine's soundfiles.resetMoodPlaying when the playing mood must start again. A
// missing file gives the message "File not found..."; a file that cannot be
// read or is refused (by Parse, or by Merge for the room its themes would
// take) gives a message naming it, and nothing changes. Prepare, then
// AddPrepared, on the calling thread. Values
// out of range are brought within it as the reader does, with one message
// naming the file. True when the file was merged. Failures go to the error handler (false).
bool AddAMoodFile(MoodEngine& engine, const QString& path);

} // namespace MoodImport
