#pragma once

// The names of the 128 General MIDI instruments in the program's own wording,
// with their 16 families.
namespace Mood {

void InitInstNames();

} // namespace Mood
