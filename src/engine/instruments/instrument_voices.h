#pragma once

// The engine's instrument voices (module MoodSound): the playing mood's three
// instruments on channels 0..2 and the piano keyboard's voice on channel 3,
// all through the running engine's note player. The operations are
// MoodEngine's (engine/mood_sound.h: notePlayer, SetInstNum,
// PianoPlayerInstrument, PianoPlayerNote, and the instruments' volumes);
// without a note player they fail with NilObjectException.
// Main thread only.
