/*
 * Adapts mood values from older files to the present column layout, in two ways. Single parameters
 * pass through a version check that may rewrite or drop them, while whole-row conversions are
 * looked up in a table and edit row m in place. A caller can first ask whether the file had enough
 * parameter lines for a conversion to read.
 */
#include "moodfile/old_mood_files.h"

#include "model/mood.h"
#include "model/mood_column.h"
#include "model/mood_row.h"
#include "model/mood_tables.h"
#include "services/global_methods.h"
#include "services/globals.h"
#include "state/text_file_values.h"

#include <algorithm>

namespace OldMoodFiles {
namespace {

struct Entry {
    RowConversion conversion;
    // The highest column of the file's values the conversion reads; -1 when
    // it reads none (it fills what the file lacks).
    int lastColumnRead;
    void (*apply)(Array2D<double>& set, int m);
};

// A conversion needs a row here before it is used, because the lookup dereferences its result
// without testing for the end.
const Entry kRowConversions[] = {
    { RowConversion::FillPlaySettings, -1,
        [](Array2D<double>& set, int m) {
            set(m, PlaySoundfiles) = 1;
            set(m, PlayTime) = MoodFileExtras::MoodTimeOld;
            set(m, PlayInstruments) = 1;
        } },
    { RowConversion::PlayTimeFromMinutes, PlayTime,
        [](Array2D<double>& set, int m) { set(m, PlayTime) = std::min(set(m, PlayTime) * 60, double(kPlayTimeLimit)); } },
    { RowConversion::SharedMethods, OldVolumeVariation,
        [](Array2D<double>& set, int m) { MoodRow::ApplyOldMethodColumns(set, m); } },
    { RowConversion::SharedNotePattern, OldNotePattern,
        [](Array2D<double>& set, int m) { MoodRow::ApplyOldNotePattern(set, m); } },
};

const Entry& entry(RowConversion conversion)
{
    return *std::find_if(std::begin(kRowConversions), std::end(kRowConversions),
        [conversion](const Entry& e) { return e.conversion == conversion; });
}

} // namespace

bool OlderThan(float version, double v)
{
    // Widening keeps the single-precision rounding: 2.1f becomes about 2.0999999 and counts as
    // older than 2.1.
    return static_cast<double>(version) < v;
}

std::optional<double> Parameter(float version, int column, double value)
{
    if (!OlderThan(version, kPerInstrumentProgramsVersion))
        return value;
    // Only the last three digits count, then the range applies: 2005 gives 5, 3000 gives 1.
    if (column >= Instrument && column <= Instrument + 2)
        return GlobalMethods::Limit(TextFileValues::ToInt32(value) % 1000, 1, 128);
    if (column == OldNoteMethod || column == OldTimingMethod || column == InstrumentsVolume)
        return std::nullopt;
    return value;
}

bool ConvertsFileValues(RowConversion conversion, int parameterLines)
{
    const int last = entry(conversion).lastColumnRead;
    // Columns count from zero, so reading column 40 takes at least 41 lines.
    return last >= 0 && parameterLines > last;
}

void Convert(RowConversion conversion, Array2D<double>& values, int m)
{
    entry(conversion).apply(values, m);
}

} // namespace OldMoodFiles
