#pragma once

// Choice of each note's pitch, its length and the pause after it, for the
// three instruments of the playing mood (Mood::Num). Random choices draw only
// from Random::shared(), so a run from a given seed repeats itself.
// Main thread only.
namespace Mood
{

// Step codes of Mood::noteStep: a code below RestStepCode moves the note index;
// RestStepCode + 1000 * v is a rest of v whole notes, HoldStepCode + 1000 * v
// holds the note for v whole notes.
inline constexpr int RestStepCode = 10'000'000;
inline constexpr int HoldStepCode = 100'000'000;

// The next note of instrument i (limited to 0..2) from scale s whose note
// count is n: a note number 0..127, or -1 for a rest. A scale with no notes
// gives -1.
int SelectNote(int i, int s, int n);
// The length in ms of the note just chosen for instrument i.
int SelectSustain(int i);
// The length in ms of the pause after instrument i's note.
int SelectPause(int i);
// A note or pause time in ms by instrument i's timing method; previous is
// the last time of the same kind. Method 3 keeps one alternation per
// instrument, shared by note lengths and pauses.
int getTiming(int i, int previous, int mean, int sigma);
// The length in ms of instrument i's whole note, from the raw note time, so
// it follows neither the tempo nor the 50 ms floor.
int wholeNoteTime(int i);
// Every instrument starts again before its first note and pattern step.
void InitNoteSelect();
// Sets NumScaleOctaves, 1..9, to the octaves the playing mood's scale spans.
void GetScaleOctaves();

// The last note length and pause of each instrument and the alternation of
// the "Fixed" timing method live for the whole run; this puts them back to
// their start (0 ms, 0 ms, +1). For tests.
void resetNoteSelectionStores();

} // namespace Mood
