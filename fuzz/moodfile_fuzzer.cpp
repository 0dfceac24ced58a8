// libFuzzer target for the mood-file reader. Every input is read over the
// built-in table; the table must then be whole, and writing it, reading that
// back and writing again must give the same bytes without any damage found
// or any value brought within its range.
// Any failure that reaches the error handler is a finding too.

#include "fuzz_table.h"
#include "moodfile/mood_file_layout.h"

#include <cstdint>
#include <numeric>

using FuzzTable::check;
using FuzzTable::checkTable;
using FuzzTable::reset;

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    FuzzTable::reportsAreFindings();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    reset();
    const QByteArray input
        = QByteArray::fromRawData(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    // The start-up read's steps (MoodsFile::GetMoodsFile).
    Mood::TableValues table = Mood::tableValues();
    MoodFileLayout::Read(input, table);
    const int moodsRead = table.NumMoods;
    Mood::appendNewBuiltins(table);
    MoodFileLayout::LimitMoodsToRanges(table, moodsRead, table.NumMoods - 1);
    Mood::tableOwner().replaceTable(std::move(table));
    checkTable();

    std::vector<int> all(static_cast<size_t>(Mood::NumMoods));
    std::iota(all.begin(), all.end(), 0);
    const QByteArray first = MoodFileLayout::Write(all);
    const int moods = Mood::NumMoods;
    const MoodFileLayout::ReadResult again = MoodFileLayout::Read(first);
    check(!again.damaged, "a written file reads as damaged");
    check(again.limitedValues == 0, "a written file holds values out of range");
    check(Mood::NumMoods == moods, "mood count after the round trip");
    checkTable();
    check(MoodFileLayout::Write(all) == first, "write, read, write changed the file");
    return 0;
}
