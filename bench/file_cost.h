#pragma once

// What reading a file costs against its size, as the benchmarks of the
// program's own files measure it: the time of each run, and the most the
// process's peak memory (VmHWM) rose above a mark set just before a run
// (tests/peak_memory.h), with what the last run freed given back first.

#include "services/heap_trim.h"

#include "peak_memory.h"

#include <benchmark/benchmark.h>

#include <QtGlobal>

#include <algorithm>
#include <optional>

// Runs prepare untimed, then body timed, once an iteration. Counters:
// file_MB, peak_MB (the most of any run) and peak_per_file.
template <class Prepare, class Body>
void MeasureFileCost(benchmark::State& state, qint64 fileBytes, Prepare prepare, Body body)
{
    constexpr double kMegabyte = 1024.0 * 1024.0;
    long long peak = 0;
    for (auto _ : state) {
        state.PauseTiming();
        prepare();
        HeapTrim::now();
        const std::optional<PeakMemory> mark = PeakMemory::mark();
        state.ResumeTiming();
        body();
        state.PauseTiming();
        if (mark)
            peak = std::max(peak, mark->growth());
        state.ResumeTiming();
    }
    const double fileMegabytes = double(fileBytes) / kMegabyte;
    state.counters["file_MB"] = fileMegabytes;
    state.counters["peak_MB"] = double(peak) / kMegabyte;
    state.counters["peak_per_file"] = double(peak) / kMegabyte / fileMegabytes;
}
