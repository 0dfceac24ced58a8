#pragma once

#include "state/text_file_values.h"

#include <QString>
#include <QVariant>

#include <functional>

// How each kind of value is written on a line of a mood file and read back:
// the same rules as the preferences file's, plus the schedule's cells.
// Pure functions; any thread.
namespace MoodFileValues {

using TextFileValues::HasLeadingNumber;
using TextFileValues::IntegerText;
using TextFileValues::LeadingNumber;
using TextFileValues::NumberText;
using TextFileValues::ReadInteger;
using TextFileValues::ReadReference;
using TextFileValues::ReadSwitch;
using TextFileValues::ReferenceText;
using TextFileValues::SwitchText;
using TextFileValues::ToInt32;

// The version line as the Mac versions compared it, in single precision:
// its leading number, a number beyond what a float holds (a line of a
// hundred nines) as the largest float rather than out of range.
float VersionNumber(QStringView line);

// What a mood file's counts may make the program hold, judged against the
// bytes the file holds before anything is sized from a count. A count the
// lines left can hold may still name far more than the file brings: a
// mood of one short line is a row of the table of about 2 KB (81 values and
// their as-loaded copy, 8 bytes each, its names and soundfile lists, and what
// the import holds of it on the way), so a million such lines would be a
// table of gigabytes. The program's own files give each mood some 200 bytes
// or more (96 lines, every number at least a digit and its line end), older
// ones at least 164, so what a file names may cost up to 16 times its size,
// and 64 MiB whatever its size (themes over a large table, a small odd
// file); beyond that the file is damaged or made to hurt, and a reader
// refuses it before it allocates. One budget per read, charged count by count.
class CountBudget {
public:
    static constexpr long long kTimesFileSize = 16;
    static constexpr long long kAnyFile = 64LL * 1024 * 1024;
    static constexpr long long kMoodBytes = 2048;

    explicit CountBudget(long long fileBytes);
    // Charges `items` of `bytesEach`; false, charging nothing, when they
    // do not fit in what is left.
    bool take(long long items, long long bytesEach);
    // Why a charge did not fit, for a reader's reason: "moods: 1000000,
    // more than a file of 5.0 MB can hold".
    static QString refusal(const char* what, long long items, long long fileBytes);

private:
    long long m_left = 0;
};

// Thrown by StoppableLines when its reader is to give up; its readers catch it.
struct Stopped { };

// A mood file's lines (TextLines) for a reader that may be asked to give up
// part way, away from the main thread: every 16,384 lines taken or passed,
// cancelled (when given) is asked, and when it says so Stopped is thrown, so
// a stop is seen within a few milliseconds however large the file.
class StoppableLines {
public:
    StoppableLines(const QByteArray& contents, std::function<bool()> cancelled);

    QString take()
    {
        lookForStop();
        return m_lines.take();
    }
    QString takeStart(qsizetype maxBytes = TextFileValues::TextLines::kStartBytes)
    {
        return m_lines.takeStart(maxBytes);
    }
    void skip()
    {
        lookForStop();
        m_lines.skip();
    }
    bool atEnd() const { return m_lines.atEnd(); }
    bool pastEnd() const { return m_lines.pastEnd(); }
    long long remaining() const { return m_lines.remaining(); }
    qsizetype fileBytes() const { return m_lines.fileBytes(); }
    // Asks cancelled now: before something is sized from a count, which
    // takes a while for a large one.
    void stopIfAsked() const;

private:
    void lookForStop();

    TextFileValues::TextLines m_lines;
    std::function<bool()> m_cancelled;
    unsigned m_taken = 0;
};

// A schedule cell as text: a text value as it is, a number as NumberText,
// no value as the empty text.
QString CellText(const QVariant& cell);

} // namespace MoodFileValues
