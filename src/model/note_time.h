#pragma once

// Note-time units: the editor shows each instrument's timing as a whole-note
// value, in tenths of a second or in beats per minute (Mood::useBPM), with two
// powers of two that make the note length and the pause out of the whole note.
// Times are in ms; exponents run from -8 to 9.
// Main thread only.
namespace Mood
{

inline constexpr int MinNoteExponent = -8;
inline constexpr int MaxNoteExponent = 9;

// The time in ms of whole-note value `value` and exponent e in the current
// unit: value * 100 * 2^e in tenths, 60000 / max(1, value) * 2^e in beats per
// minute (one beat is one whole note).
double Convert2NoteTime(int e, double value);
// The exponent whose time for the whole-note value comes closest to time;
// the search starts at `start`, and of equally close exponents the first one
// visited wins. A time of 0 gives -8.
int Convert2NotePwr(double time, double value, int start);
// A time in ms as a whole-note value and exponent in the current unit. The
// incoming e is where the search starts; the e returned lies in -8..9.
void ConvertMS(double time, int& value, int& e);
// The same searches in either unit: value 1..100 tenths, or 1..120 beats per
// minute; value 0 and exponent 0 when no exponent brings the value into range.
void ConvertMS2Tenths(double time, int& value, int& e);
void ConvertMS2BPM(double time, int& value, int& e);
// Switches the unit and converts mood m's note lengths and pauses into
// NoteTiming, NotePlayPwr and NotePausePwr; the mood's columns stay as they
// are. Switching to the unit already in use does nothing.
void SetNoteTimeBPM(int m, bool toBPM);

} // namespace Mood
