#include "model/note_selection.h"

#include "model/mood.h"
#include "model/mood_sound_notes.h"
#include "model/mood_tables.h"
#include "model/note_patterns.h"
#include "services/error_reporter.h"
#include "services/exceptions.h"
#include "services/global_methods.h"
#include "services/globals.h"
#include "services/random.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>

namespace Mood
{
namespace
{

// The "Fixed" timing method never gives less than this, nor do the random ones.
constexpr int kMinTime = 50;

std::array<int, 3> pauseTiming {};
std::array<int, 3> sustainTiming {};
std::array<int, 3> theSign { 1, 1, 1 };

using GlobalMethods::truncated;

int saturated(long long x)
{
    return static_cast<int>(std::clamp<long long>(x, INT_MIN, INT_MAX));
}

int checkedInstrument(int i)
{
    if (i < 0 || i > 2)
        throw OutOfBoundsException();
    return i;
}

double column(int base, int i)
{
    return Set(Num, base + i);
}

struct PatternStep {
    int k; // the step number that would be read next
    int v; // its code
};

// The pattern step the next note length or pause would consume. A pattern
// that has run past its last step starts again from the bottom note; the
// stored step index moves only when a step is consumed.
PatternStep nextPatternStep(int i)
{
    int k = StepIndex.at(i);
    if (noteStep(0, i) < k) {
        NoteIndex.at(i) = 0;
        k = 1;
    }
    return { k, noteStep(k, i) };
}

// v / 1000 whole notes of instrument i, in ms.
int patternLength(int i, int v, int codeBase)
{
    return truncated((v - codeBase) / 1000.0 * wholeNoteTime(i));
}

} // namespace

int SelectNote(int i, int s, int n)
{
    return ErrorReporter::Guarded([&]() -> int {
        i = std::clamp(i, 0, 2);
        // No notes, or no scale table at all: nothing to play, and a span of
        // 0 would keep the wrap below from ending.
        if (n < 1 || ScaleNotes.rows() < 1 || ScaleNotes.cols() < 2)
            return -1;
        // A count beyond the table's width can only come from damaged data;
        // the notes that exist end at the last column.
        n = std::min(n, ScaleNotes.cols() - 1);

        const int key = truncated(column(MusicalKey, 0) + Mood::ScaleKeyOffset);
        // The editor allows 1..8 octaves; a range below 1 from a hand-edited
        // file would make the span 0 and the wrap below endless.
        const int range = std::clamp(truncated(column(OctaveRange, i)), 1, 8);
        const int base = truncated(column(BaseOctave, i));
        // Before the first GetScaleOctaves the count is 0, which would keep
        // the relative octave from ever falling back to 0.
        const int octaves = std::clamp(NumScaleOctaves, 1, 9);

        long long idx = NoteIndex.at(i);
        long long rel = RelativeOctave.at(i);
        // An octave stored before the range was narrowed would otherwise keep
        // the instrument above its range (for good with one octave and
        // uniform choice, which then never wraps).
        if (rel >= range)
            rel = 0;

        // Scale positions in the whole repetitions of the scale that cover the range.
        const int span = n * static_cast<int>(std::ceil(static_cast<double>(range) / octaves));

        const double method = column(NoteMethod, i);
        if (method == 0) {
            idx = Random::shared().InRange(1, span);
        } else if (method == 1) {
            idx = truncated(GlobalMethods::rGaussian(static_cast<double>(idx), n) + span / 2.0);
        } else if (method == 2) {
            idx += 1;
        } else if (method == 4) {
            idx -= 1;
        } else if (method == 3) {
            int k = StepIndex.at(i);
            if (noteStep(0, i) < k) {
                StepIndex.at(i) = 1;
                k = 1;
                idx = 0;
            }
            const int v = noteStep(k, i);
            if (v < RestStepCode) {
                StepIndex.at(i) = k + 1;
                idx += v;
            } else if (v < HoldStepCode) {
                // The rest is consumed by SelectPause; index and octave stay stored as they were.
                return -1;
            }
            // A hold step plays the current position again; SelectSustain consumes it.
        }

        // Wrap below: count the position from the bottom repetition, then into the span.
        if (idx < 1) {
            while (rel >= 1) {
                rel = std::max<long long>(rel - octaves, 0);
                idx += n;
            }
            if (idx <= 0)
                idx += ((-idx) / span + 1) * span;
        }
        // Wrap above: each whole scale passed moves up by the scale's octaves;
        // beyond the range the walk goes on in the bottom repetition.
        if (idx > n) {
            const long long passes = (idx - 1) / n;
            idx -= passes * n;
            rel += passes * octaves;
            if (rel >= range)
                rel = 0;
        }

        const int row = std::clamp(s, 0, ScaleNotes.rows() - 1);
        const int pos = saturated(std::clamp<long long>(idx, 1, ScaleNotes.cols() - 1));
        long long note = ScaleNotes(row, pos);
        if (note > range * 12LL) {
            note -= range * 12LL;
            rel = 0;
        }
        const long long pitch = key + note + 12LL * (base + rel);

        RelativeOctave.at(i) = saturated(rel);
        NoteIndex.at(i) = pos;
        return saturated(std::clamp<long long>(pitch, 0, 127));
    });
}

int SelectSustain(int i)
{
    return ErrorReporter::Guarded([&]() -> int {
        i = checkedInstrument(i);
        int& timing = sustainTiming.at(i);
        // Every instrument has a pattern installed, but only a pattern-based
        // one reads it: another would be held to a length that never changes
        // (0 ms at first, a note slot that fires without pause) or, with an
        // empty pattern, have its note index reset at every note.
        if (usesPattern(i, Num)) {
            const PatternStep step = nextPatternStep(i);
            if (step.v >= HoldStepCode) {
                timing = patternLength(i, step.v, HoldStepCode);
                StepIndex.at(i) = step.k + 1;
                return timing;
            }
        }
        timing = getTiming(i, timing, NoteTiming::SustainMean.at(i), NoteTiming::SustainSigma.at(i));
        return timing;
    });
}

int SelectPause(int i)
{
    return ErrorReporter::Guarded([&]() -> int {
        i = checkedInstrument(i);
        int& timing = pauseTiming.at(i);
        // As in SelectSustain, only a pattern-based instrument reads its pattern.
        if (usesPattern(i, Num)) {
            const PatternStep step = nextPatternStep(i);
            if (step.v >= HoldStepCode)
                return timing; // a hold step keeps the previous pause
            if (step.v >= RestStepCode) {
                timing = patternLength(i, step.v, RestStepCode);
                StepIndex.at(i) = step.k + 1;
                return timing;
            }
        }
        timing = getTiming(i, timing, NoteTiming::PauseMean.at(i), NoteTiming::PauseSigma.at(i));
        return timing;
    });
}

int getTiming(int i, int previous, int mean, int sigma)
{
    return ErrorReporter::Guarded([&]() -> int {
        i = checkedInstrument(i);
        const long long low = static_cast<long long>(mean) - 3LL * sigma;
        const long long high = static_cast<long long>(mean) + 3LL * sigma;
        const double method = column(TimingMethod, i);
        if (method == 0) {
            const int t = Random::shared().InRange(saturated(low), saturated(high));
            return std::max(kMinTime, t);
        }
        if (method == 1)
            return truncated(std::max<double>(kMinTime, GlobalMethods::rGaussian(mean, sigma)));
        if (method == 2) {
            const double step = static_cast<double>(static_cast<long long>(mean) * 1000) / (sigma + 500.0);
            int t = truncated(previous + step);
            if (t > high)
                t = truncated(std::max<double>(kMinTime, static_cast<double>(low)));
            return t;
        }
        if (method == 3) {
            int& sign = theSign.at(i);
            const int t = truncated(
                std::max<double>(kMinTime, static_cast<double>(mean) + sign * static_cast<double>(sigma)));
            sign = -sign;
            return t;
        }
        return previous;
    });
}

int wholeNoteTime(int i)
{
    return ErrorReporter::Guarded([&]() -> int {
        i = checkedInstrument(i);
        return truncated(column(NoteTime, i) * std::exp2(-column(NoteMultiplier, i)));
    });
}

void InitNoteSelect()
{
    NoteIndex = { 0, 0, 0 };
    StepIndex = { 1, 1, 1 };
    RelativeOctave = { 0, 0, 0 };
}

void GetScaleOctaves()
{
    ErrorReporter::Guarded([&] {
        // The scale table and its count are sized together; should they ever
        // differ, the last row that exists is the last scale.
        const int last = std::min(MoodTables::NumScales, ScaleNotes.rows()) - 1;
        if (last < 0) {
            NumScaleOctaves = 1;
            return;
        }
        const int s = truncated(GlobalMethods::Limit(column(Scale, 0), 0, last));
        // Notes beyond the table's width cannot be read; a count that claims
        // them comes from damaged data.
        const int n = std::clamp(ScaleNotes(s, 0), 0, ScaleNotes.cols() - 1);
        int count = 0;
        for (int j = 1; j <= n; ++j) {
            const int next = ScaleNotes(s, (j % n) + 1) % 12;
            const int current = ScaleNotes(s, ((j - 1) % n) + 1) % 12;
            if (next <= current)
                ++count;
        }
        NumScaleOctaves = std::clamp(count, 1, 9);
    });
}

void resetNoteSelectionStores()
{
    pauseTiming = {};
    sustainTiming = {};
    theSign = { 1, 1, 1 };
}

} // namespace Mood
