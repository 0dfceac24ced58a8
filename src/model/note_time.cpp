/*
 * Converts between times in ms and a whole-note value with a power of two, in the unit that useBPM
 * selects. The conversions from ms try the 18 exponents in a circular scan and keep the best fit,
 * so the starting exponent can decide the result. SetNoteTimeBPM switches the shared flag first,
 * then runs three instruments through ConvertMS and feeds each resulting value and exponent into
 * Convert2NotePwr for the pause.
 */
#include "model/note_time.h"

#include "model/mood.h"
#include "services/error_reporter.h"
#include "services/global_methods.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace Mood
{
namespace
{

constexpr int kExponentCount = MaxNoteExponent - MinNoteExponent + 1;
// "Nothing found yet": larger than any distance a search keeps.
constexpr double kNoneYet = 999999;

// Visits every exponent once, from `start` upwards and round from 9 to -8.
// A start outside -8..9 (a damaged column of a mood file) begins at the
// nearest end, so the scan still ends.
template <class Visit> void scanExponents(int start, Visit visit)
{
    int e = std::clamp(start, MinNoteExponent, MaxNoteExponent);
    for (int n = 0; n < kExponentCount; ++n) {
        visit(e);
        e = e == MaxNoteExponent ? MinNoteExponent : e + 1;
    }
}

using GlobalMethods::truncated;

// Keeps a candidate only when it is both more accurate and nearer the
// middle of the value range than the best so far.
struct BestFit {
    int value = 0;
    int exponent = 0;
    double error = kNoneYet;
    double centreDistance = kNoneYet;

    void offer(int v, int e, double err, double centre)
    {
        // Both tests are strict, so the order of offers matters: an exact fit offered first has
        // error 0 and cannot be replaced, even by an equally exact one nearer the middle.
        if (err < error && centre < centreDistance) {
            centreDistance = centre;
            error = err;
            value = v;
            exponent = e;
        }
    }
};

} // namespace

double Convert2NoteTime(int e, double value)
{
    return ErrorReporter::Guarded([&]() -> double {
        // The lower limit of 1 keeps a value of 0, which the searches give when nothing fits, out
        // of the division.
        if (useBPM)
            return 60000.0 / std::max(1.0, value) * std::exp2(e);
        return value * 100.0 * std::exp2(e);
    });
}

int Convert2NotePwr(double time, double value, int start)
{
    return ErrorReporter::Guarded([&]() -> int {
        if (time == 0)
            return MinNoteExponent;
        const double base = Convert2NoteTime(0, value);
        int best = 0;
        double bestDistance = kNoneYet;
        scanExponents(start, [&](int e) {
            const double distance = std::abs(time - base * std::exp2(e));
            // On equal distances the earlier exponent stays; with a base of 0 every distance is
            // equal, so the start wins if the time is below kNoneYet.
            if (distance < bestDistance) {
                bestDistance = distance;
                best = e;
            }
        });
        return best;
    });
}

void ConvertMS(double time, int& value, int& e)
{
    ErrorReporter::Guarded([&] {
        if (useBPM)
            ConvertMS2BPM(time, value, e);
        else
            ConvertMS2Tenths(time, value, e);
        e = std::clamp(e, MinNoteExponent, MaxNoteExponent);
    });
}

void ConvertMS2Tenths(double time, int& value, int& e)
{
    ErrorReporter::Guarded([&] {
        if (time == 0) {
            e = MinNoteExponent;
            value = 0;
            return;
        }
        const double tenths = time / 100;
        BestFit best;
        scanExponents(e, [&](int i) {
            // Undoes the power of two: 500 ms is 5 tenths, giving 5 at exponent 0 or 40 at
            // exponent -3; both are exact, so the one visited first stays.
            const double g = tenths * std::exp2(-i);
            if (g >= 1 && g <= 100) {
                const int v = static_cast<int>(std::round(g));
                best.offer(v, i, std::abs(time - v * 100.0 * std::exp2(i)), std::abs(v - 50.5));
            }
        });
        value = best.value;
        e = best.exponent;
    });
}

void ConvertMS2BPM(double time, int& value, int& e)
{
    ErrorReporter::Guarded([&] {
        if (time == 0) {
            e = MinNoteExponent;
            value = 120;
            return;
        }
        const double beats = 60000 / time;
        BestFit best;
        scanExponents(e, [&](int i) {
            // The exponent's sign is opposite to that in tenths, because a longer note means fewer
            // beats: 2000 ms is 30 beats, or 60 at exponent 1.
            const double h = beats * std::exp2(i);
            if (h >= 1 && h <= 120) {
                const int v = static_cast<int>(std::round(h));
                best.offer(v, i, std::abs(time - 60000.0 / v * std::exp2(i)), std::abs(v - 60.5));
            }
        });
        value = best.value;
        e = best.exponent;
    });
}

void SetNoteTimeBPM(int m, bool toBPM)
{
    ErrorReporter::Guarded([&] {
        if (toBPM == useBPM)
            return;
        // Must precede the loop, since ConvertMS and Convert2NotePwr read this flag to choose
        // their unit.
        useBPM = toBPM;
        for (int i = 0; i < 3; ++i) {
            int e = truncated(Set(m, NoteMultiplier + i));
            int value = 0;
            ConvertMS(Set(m, NoteTime + i), value, e);
            NoteTiming.at(i) = value;
            NotePlayPwr.at(i) = e;
            // The pause is fitted to the rounded value just found, starting from the note's own
            // exponent.
            NotePausePwr.at(i) = Convert2NotePwr(Set(m, PauseTime + i), value, e);
        }
    });
}

} // namespace Mood
