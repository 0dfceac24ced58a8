#pragma once

// The engine's instrument voices (module MoodSound): the playing mood's three
// instruments on channels 0..2 and the piano keyboard's voice on channel 3,
// all through the running engine's note player. Without a note player they
// fail with NilObjectException.
// Main thread only.
class QTNotePlayer;

namespace MoodSound {

// The running engine's note player: the sound engine installs the one it owns
// for its lifetime, and takes it back when it goes (tests install their own).
// NilObjectException while none is installed.
QTNotePlayer& notePlayer();
// Whether a note player is installed, that is whether an engine runs.
bool hasNotePlayer();
void setNotePlayer(QTNotePlayer* player);

// Gives instrument i (0..2) General MIDI program n. Failures go to the caller.
void SetInstNum(int i, int n);
// The instruments' volumes and the overall volume are applied by MoodEngine
// (SetInstrumentVolume, SetInstrumentsVolumes, SetMasterVol: engine/mood_sound.h).
// The piano keyboard's program n. Failures go to the error handler.
void PianoPlayerInstrument(int n);
// Plays (or with velocity 0 ends) a note of the piano voice, centred and at
// full channel volume whatever the mood's levels; the overall volume still
// governs it. Failures go to the error handler.
void PianoPlayerNote(int pitch, int velocity);
// The piano voice's program selected before its first note, so the note
// sounds at once (QTNotePlayer::SelectWaitingProgram). Failures go to the
// error handler.
void PianoPlayerReady();

} // namespace MoodSound
