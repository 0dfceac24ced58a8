#pragma once

#include "model/note_selection.h"

#include <QString>

#include <vector>

// Note patterns and the note-select and timing method names. A pattern text
// such as "1, 2, 3 s2, r" is a list of scale degrees to walk through, with
// optional note lengths ("s"/"n") and rests ("r"/"p") in whole notes; it is
// parsed into one step code per item. Main thread only.
namespace Mood
{

// Each item becomes one step code (RestStepCode, HoldStepCode). Lengths and
// rests are limited to 0..kMaxItemLength whole notes, in steps of 1/1000.
inline constexpr double kMaxItemLength = 90000;
// Numbers above this would code as rests or note lengths.
inline constexpr int kMaxPatternNumber = RestStepCode - 1;

inline constexpr int kBuiltinNotePatterns = 22;

// What getNextItem read.
enum NoteItemKind : int {
    NoItem = -1,
    NumberItem = 0,
    LengthItem = 1,
    RestItem = 2,
};

// A pattern text turned into its steps and its rebuilt text. No steps means
// the text is rejected.
struct ParsedNotePattern {
    QString text;
    std::vector<int> steps;
};

// Sets the pattern list to the 22 built-in patterns (their order is fixed:
// the built-in moods refer to them by index), records their names as the
// original names, clears every instrument's step count and fills the method
// name lists. Failures travel to the caller.
void initNoteMethods();

// Parses pattern n again from its stored text and installs it on the playing
// mood. Nothing happens for n outside the list.
void setNotePattern(int n);
// Parses text, stores its rebuilt form as pattern n and hands it back in
// text; with install, also restarts note selection and installs the steps
// for the playing mood's instruments that have pattern n. A text that yields
// no step leaves everything as it was and gives back the stored text.
void setNotePattern(int n, QString& text, bool install);

// The tokenizer: reads one item from the front of text and removes it. kind
// is a NoteItemKind; value is the number, or the length of a note length or
// rest (1 when the letter has no number). With no item, text is unchanged.
void getNextItem(QString& text, double& value, int& kind);

// The parse alone, touching no state.
ParsedNotePattern parseNotePattern(const QString& text);

// Stored note-select code <-> position in noteSelectMethod: swaps 3 and 4.
int noteSelectConvert(int code);
// k is a position of the note-select list and the name there is "Pattern Based".
bool usesPatternMethod(int k);
// Instrument i of mood m selects its notes by a pattern.
bool usesPattern(int i, int m);
// Instrument i of mood m has pattern p (whatever its method).
bool usesThisPattern(int p, int i, int m);
bool usesPatternThisPattern(int p, int i, int m);
// At least one instrument of mood m selects its notes by a pattern.
bool usesPatternAll(int m);

} // namespace Mood
