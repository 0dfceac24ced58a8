#pragma once

#include "state/text_file_values.h"

#include <QString>
#include <QVariant>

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

// A schedule cell as text: a text value as it is, a number as NumberText,
// no value as the empty text.
QString CellText(const QVariant& cell);

} // namespace MoodFileValues
