#pragma once

#include "model/mood_tables.h"

#include <QString>
#include <QStringList>

// Scales and note names. A scale is a named, ascending list of at most 37
// note numbers (pitch class + 12 x octave offset, relative to the mood's key),
// kept in Mood::ScaleName and Mood::ScaleNotes; moods refer to a scale by its
// index. Main thread only.
namespace Mood
{

inline constexpr int kBuiltinScales = 19;
// Fields of a note text beyond this are ignored; ScaleNotes has one more column (the count).
inline constexpr int kMaxScaleNotes = 37;
// The highest octave offset a note typed as text may get.
inline constexpr int kMaxScaleOffset = 108;

// Fills MoodTables::Notes with the 12 sharp note names.
void SetupNotes();
// Sets the scale list to the 19 built-in scales, in their fixed order (the
// built-in moods refer to them by index).
void InitScales();
// A built-in scale: SetupScale, which also records the name as the scale's
// original name (the name Restore Original Settings looks the scale up by).
void InitScale(int scale, const QString& name, const QString& noteText);
// Stores the name and parses the comma-separated note names into the scale's
// row of Mood::ScaleNotes; each note goes to the lowest position above the
// one before it. Answers the fields that name no note (trimmed, upper case,
// in order), which are left out; whoever took the text tells the user. The
// scale must already lie within the table.
QStringList SetupScale(int scale, const QString& name, const QString& noteText);

// The name of note number n, for any n (negative numbers too).
QString NoteName(int n);
// The pitch class 0..11 of an upper-case sharp name, -1 for anything else.
int PitchClass(const QString& name);
// "C, C#, D, ..., A#, and B": the names as listed in the invalid-note message.
QString ValidNotesText();

} // namespace Mood
