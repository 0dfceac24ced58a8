#pragma once

#include <QString>
#include <QStringView>
#include <QVariant>

// How each kind of value is written on a line of a mood file and read back.
// Pure functions; any thread.
namespace MoodFileValues {

// The leading decimal number of a line: optional blanks, sign, digits, a
// fraction and an exponent ("12abc" 12, "-0.5" -0.5, "1e3" 1000). An empty
// line, text without a leading number and anything that overflows read as 0.
double LeadingNumber(QStringView line);
// True when the line begins (after blanks) with a number at all.
bool HasLeadingNumber(QStringView line);
// A double as a 32-bit integer, fraction dropped, beyond the range limited to it.
int ToInt32(double value);
// LeadingNumber then ToInt32.
int ReadInteger(QStringView line);

QString IntegerText(long long value);
// Whole values as plain digits ("7200", "-1"), others in the shortest decimal
// form that reads back to the same double ("0.5", "1e-07").
QString NumberText(double value);
// "1" for true, "0" for false; only the exact line "1" reads as true.
QString SwitchText(bool on);
bool ReadSwitch(QStringView line);

// A saved file reference as standard Base64 of its UTF-8 text, on one line.
QString ReferenceText(const QString& reference);
// Back to the reference text; a line that is not Base64 of UTF-8 text gives
// the empty reference (a Mac alias of an older file cannot be resolved here).
QString ReadReference(QStringView line);

// A schedule cell as text: a text value as it is, a number as NumberText,
// no value as the empty text.
QString CellText(const QVariant& cell);

} // namespace MoodFileValues
