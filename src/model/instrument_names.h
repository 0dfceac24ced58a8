#pragma once

#include "model/mood_tables.h"

// The names of the 128 General MIDI instruments in the program's own wording,
// with their 16 families of eight. These names, never a synthesizer's preset
// names, are what the program shows and writes into recorded MIDI files.
namespace Mood {

inline constexpr int kNumInstruments = 128;
inline constexpr int kNumInstrumentFamilies = 16;

// Refills InstrumentGroup (16 family names) and InstrumentName (128 names;
// index k is program k + 1) and sets MoodTables::NumInst to 128. Main thread only.
void InitInstNames();

} // namespace Mood
