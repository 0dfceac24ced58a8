#pragma once

// Scales and note names.
namespace Mood {

// Fills Globals::Notes with the 12 sharp note names.
void SetupNotes();
// Sets the scale list to the 19 built-in scales.
void InitScales();

} // namespace Mood
