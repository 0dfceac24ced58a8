#pragma once

#include "model/mood.h"
#include "model/scales.h"
#include "state/line_table.h"
#include "state/text_file_values.h"

#include <algorithm>

// The scale library's lines, which the preferences file and the mood file
// both hold: the scale count, then for each scale its name, the constant
// "3", its note count and its notes. A scale keeps at most 37 notes; further
// note lines are read and dropped.
//
// The table's writer must have `int scales`, the count it writes, and writes
// the program's library (Mood::ScaleName, Mood::ScaleNotes). Its reader must
// have `int scaleCount`, `std::vector<int> scaleNotes` and
// `Mood::ScaleLibrary& scaleLibrary()`, the library the lines are read into:
// the program's own, or one of the reader's that goes in place once the read
// is over (a read away from the main thread). begin runs once the count is
// known to fit the file, before the first scale is read; it sizes that
// library and reader.scaleNotes to the count.
// The writer on the main thread only; the reader where its library may be written.
template <class Table> typename Table::Line ScaleLibraryLines(typename Table::Begin begin)
{
    using W = const typename Table::WriterType&;
    using R = typename Table::ReaderType&;
    using CR = const typename Table::ReaderType&;
    using P = const LinePos&;
    using TextFileValues::ToInt32;
    return Table::Group("scale library",
        {
            Table::Integer(
                "scale count", [](W w, P) { return double(w.scales); },
                [](R r, double v, P) { r.scaleCount = ToInt32(v); }),
            Table::Repeat(
                "scales", [](W w, P) { return (long long)w.scales; },
                [](CR r, P) { return (long long)r.scaleCount; },
                {
                    Table::Text(
                        "scale name", [](W, P p) { return Mood::ScaleName.value(p.i); },
                        [](R r, QStringView name, P p) {
                            r.scaleLibrary().ScaleName[p.i] = name.toString();
                        }),
                    Table::Constant("scale constant", "3"),
                    Table::Integer(
                        "scale note count",
                        [](W, P p) {
                            return double(std::clamp(Mood::ScaleNotes(p.i, 0), 0, Mood::kMaxScaleNotes));
                        },
                        [](R r, double v, P p) {
                            const int k = std::max(ToInt32(v), 0);
                            r.scaleNotes.at(size_t(p.i)) = k;
                            r.scaleLibrary().ScaleNotes(p.i, 0) = std::min(k, Mood::kMaxScaleNotes);
                        }),
                    Table::Repeat(
                        "scale notes",
                        [](W, P p) {
                            return (long long)std::clamp(Mood::ScaleNotes(p.i, 0), 0, Mood::kMaxScaleNotes);
                        },
                        [](CR r, P p) { return (long long)r.scaleNotes.at(size_t(p.i)); },
                        { Table::Integer(
                            "scale note", [](W, P p) { return double(Mood::ScaleNotes(p.i, p.j + 1)); },
                            [](R r, double v, P p) {
                                if (p.j < Mood::kMaxScaleNotes)
                                    r.scaleLibrary().ScaleNotes(p.i, p.j + 1) = ToInt32(v);
                            }) }),
                },
                begin, [](CR) { return 3LL; }),
        });
}
