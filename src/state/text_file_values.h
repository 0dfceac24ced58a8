#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QColor>
#include <QDateTime>
#include <QString>
#include <QStringView>

#include <optional>

// How the preferences file and the colour-scheme files write each kind of
// value on a line and read it back, and a cursor over a file's lines.
// The mood file (moodfile/) uses the same rules.
// Pure functions; any thread.
namespace TextFileValues {

// The leading decimal number of a line: optional blanks, sign, digits, a
// fraction and an exponent ("12abc" 12, "-0.5" -0.5). An empty line, text
// without a leading number and anything that overflows read as 0.
double LeadingNumber(QStringView line);
// True when the line begins (after blanks) with a number at all.
bool HasLeadingNumber(QStringView line);
// A double as a 32-bit integer, fraction dropped, beyond the range limited to it.
int ToInt32(double value);
// LeadingNumber then ToInt32.
int ReadInteger(QStringView line);

// Words for a message about a file whose version line names none of the
// versions its reader knows (whole numbers up to newest), to follow "is of":
// "version 0, which this version cannot read"; above newest, "version 3,
// newer than this version of GlimWaver can read". A number too long to be
// named as the reader takes it (a line of a hundred nines, which it would
// take as the largest 32-bit integer) is not named by a made-up one: "a
// newer version than this version of GlimWaver can read".
QString UnknownVersionWords(QStringView versionLine, int newest);

QString IntegerText(long long value);
// A double as GlobalMethods::Str writes it: whole values as plain digits,
// others in the shortest form that reads back to the same double.
QString NumberText(double value);
// "1" for true, "0" for false; only the exact line "1" reads as true.
QString SwitchText(bool on);
bool ReadSwitch(QStringView line);

// A saved file reference (an absolute path) as standard Base64 of its UTF-8
// text, on one line.
QString ReferenceText(const QString& reference);
// Back to the reference text; a line that is not Base64 of UTF-8 text gives
// the empty reference (a Mac alias of an older file cannot be resolved here).
QString ReadReference(QStringView line);

// A colour's text: "&h00" and the red, green and blue channels as six
// upper-case hexadecimal digits ("&h00979797"), the form the Mac versions
// wrote. Never "0" or "1", which the preferences file reads specially.
QString ColourText(const QColor& colour);
// "&h" with 1 to 8 hexadecimal digits (the low 24 bits are the colour) or
// "#RRGGBB"; none for anything else.
std::optional<QColor> ColourFromText(QStringView line);

// A moment as whole seconds on the date clock of the Mac versions: the local
// wall-clock time counted from 1 January 1904, 00:00. Wall-clock rather than
// elapsed seconds, so a daylight-saving change does not move a stored time
// of day.
double TotalSeconds(const QDateTime& moment);
// The same for a wall-clock reading (Clock::wallMSecs of a valid moment).
double TotalSecondsOfWall(qint64 wallMSecs);
// The inverse, to the millisecond; values beyond about 30,000 years of the
// epoch are limited to that range. A time of day that a daylight-saving
// change skips reads as the moment it names with the offset from before the
// change (2:30 becomes 3:30), never as an invalid date.
QDateTime FromTotalSeconds(double seconds);

// The lines of a text file, in order. Lines end at "\n", "\r\n" or "\r" (the
// Mac versions ended them with "\r"); a last line without an end counts, and
// no empty line follows the last end. A leading byte-order mark is dropped
// (and a second one right after it).
// Asking for a line after the end gives the empty line.
// The cursor shares the file's bytes (no copy) and finds each line only when
// it is taken, decoding that line alone from UTF-8: a file costs its own size
// and one line, so one judged by its first lines is never split whole, and a
// file of millions of empty lines costs no more than its bytes. A line judged
// by its start (takeStart) costs only that start.
class TextLines {
public:
    TextLines() = default;
    explicit TextLines(const QByteArray& contents);

    QString take();
    // The next line, judged by its start: as take(), but only its first
    // maxBytes bytes are decoded (cut before a character they would split).
    // For a first line, a version or a file's name for itself, which a
    // reader judges before anything else: a file that is one huge line is
    // then refused without its line being decoded whole.
    static constexpr qsizetype kStartBytes = 256;
    QString takeStart(qsizetype maxBytes = kStartBytes);
    // Passes over the next line without decoding it.
    void skip();
    bool atEnd() const { return m_next >= m_bytes.size(); }
    // The file's size in bytes, what a reader judges its counts against.
    qsizetype fileBytes() const { return m_bytes.size(); }
    // Lines not yet taken: counted once, on the first question, without
    // holding anything, then kept up to date.
    long long remaining() const;
    // True once a line after the end has been asked for.
    bool pastEnd() const { return m_pastEnd; }

private:
    // The next line's bytes, without its end; the cursor moves past it.
    QByteArrayView nextLine();

    QByteArray m_bytes;
    qsizetype m_next = 0; // where the next line starts
    mutable long long m_remaining = -1; // not yet counted
    bool m_pastEnd = false;
};

// One value per line: a line break inside a text would shift every later
// line, so it is written as a blank.
QString OneLine(QString text);

} // namespace TextFileValues
