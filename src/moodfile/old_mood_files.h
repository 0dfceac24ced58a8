#pragma once

#include "services/array2d.h"

#include <optional>

// What a mood file of an older version means today: the one table of
// conversions that both the mood-file reader (MoodFileLayout) and the import
// (MoodImport) apply, so a file gives the same moods whether it is opened or
// added. Main thread only.
namespace OldMoodFiles {

// Versions are compared as the single-precision value of the version line
// against these doubles, so "1.09" is not below 1.09 but "1.29" is below 1.29.
inline constexpr double kPerInstrumentProgramsVersion = 1.09;
inline constexpr double kPerInstrumentPatternsVersion = 1.29;
// The longest play time, in seconds.
inline constexpr int kPlayTimeLimit = 7200;

bool OlderThan(float version, double v);

// Parameter `column` as a file of `version` holds it, as the program takes
// it: the value to store, or nothing when the mood keeps what the column
// holds. Before 1.09 an instrument line carried a bank above the program
// (only the remainder of 1000, within 1..128, is the program) and columns 6,
// 8 and 14 meant something else.
std::optional<double> Parameter(float version, int column, double value);

// The conversions of a mood row that an older file needs once its blocks are
// read, each due when the file lacks something.
enum class RowConversion {
    // A file that ends at one of markers 1 to 5 has no play switches and
    // play times: they get the older program's fixed settings (on, and
    // MoodFileExtras::MoodTimeOld).
    FillPlaySettings,
    // Before marker 7: play times were minutes.
    PlayTimeFromMinutes,
    // Before marker 10: the three instruments shared their note and timing
    // methods, variations and note count.
    SharedMethods,
    // Before 1.29: the three instruments shared their note pattern.
    SharedNotePattern,
};

// Whether the conversion works on values a mood took from the file: an
// overwritten mood (import) then converts only when the file held the
// columns it reads (`parameterLines` of them); FillPlaySettings fills what
// the file lacks, so it is for moods without values of their own.
bool ConvertsFileValues(RowConversion conversion, int parameterLines);

// Applies the conversion to row m of a table's values (a mood table's Set;
// the as-loaded copy is left as it is).
void Convert(RowConversion conversion, Array2D<double>& values, int m);

} // namespace OldMoodFiles
