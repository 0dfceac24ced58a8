// libFuzzer target for the mood-file import. Every input is parsed as a file
// to add; a file the parser takes is merged into the built-in table. The
// table must then be whole, every mood's values within their ranges, and a
// write of it must read back without damage. Any failure that reaches the
// error handler is a finding too.

#include "fuzz_table.h"
#include "model/mood_row.h"
#include "moodfile/mood_file_layout.h"
#include "moodfile/mood_import.h"

#include <cstdint>
#include <numeric>

using FuzzTable::check;

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    FuzzTable::reportsAreFindings();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzTable::reset();
    const QByteArray input
        = QByteArray::fromRawData(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const MoodImport::ParseOutcome parsed = MoodImport::Parse(input);
    check(parsed.file.has_value() != !parsed.error.isEmpty(), "a file both taken and refused");
    if (!parsed.file)
        return 0;
    const int before = Mood::NumMoods;
    const MoodImport::MergeResult merged = MoodImport::Merge(*parsed.file);
    check(Mood::NumMoods == before + merged.appended, "appended moods");
    FuzzTable::checkTable();
    Mood::TableValues table = Mood::tableValues();
    check(MoodFileLayout::LimitMoodsToRanges(table, 0, table.NumMoods - 1) == 0,
        "a value out of range after the import");

    std::vector<int> all(static_cast<size_t>(Mood::NumMoods));
    std::iota(all.begin(), all.end(), 0);
    const QByteArray written = MoodFileLayout::Write(all);
    check(!MoodFileLayout::Read(written).damaged, "the merged table writes a damaged file");
    return 0;
}
