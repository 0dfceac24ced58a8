#pragma once

#include "engine/engine_host.h"

// The note scheduler: the 16 note slots of the playing mood's three
// instruments. Each slot has a one-shot timer (CarbonTimer::theNoteTimer,
// index = slot) and alternates between a note, whose length it draws when the
// note starts, and a pause, whose length it draws when the note ends; nothing
// polls. Slots are dealt to the instruments in order 0, 1, 2 by their maximum
// notes (MoodSound::theInst); an instrument's notes thin out from its maximum
// down to one and then start again. Times are milliseconds.
// Main thread only. The slot and instrument operations, StopInstrumentSound
// excepted, hand their failures to the error handler.
namespace MoodSound {

// The shortest note or pause a slot's timer is armed with. A note pattern
// of zero-length items, or a hold step before any pause was drawn, would
// otherwise re-arm a slot at 0 ms without end, which is silence and a busy
// event loop.
inline constexpr int kMinSlotMs = 10;

// The velocity 0..127 of a note of an instrument with velocity variation
// `sigma` (0..100): normal around 64. One draw of Random::shared().
int NoteVelocity(int sigma);
// The colour block of a note: hue from the pitch's place in the instrument's
// octave range, saturation from its length against the mean note length,
// brightness from both and the velocity.
NoteColour NoteColourOf(int inst, int pitch, int lengthMs, int velocity);

} // namespace MoodSound

class MoodEngine;

// One engine's note scheduler (MoodEngine::scheduler): the operations on its
// note slots, through its note player and the registry's note timers.
class NoteScheduler {
public:
    explicit NoteScheduler(MoodEngine& engine)
        : m_engine(engine)
    {
    }
    NoteScheduler(const NoteScheduler&) = delete;
    NoteScheduler& operator=(const NoteScheduler&) = delete;

    // A slot's timer fired: a slot in its note phase ends the note (StopNote);
    // otherwise, while playing with the instruments on, it starts a note
    // (StartNote); else it falls idle.
    void noteTimeOver(int slot);
    // Chooses and starts one note, or a silent rest, in the slot and arms its
    // timer with the note length. Returns without arming for a slot no
    // instrument owns or a scale without notes (the slot stays held).
    void StartNote(int slot);
    // Ends the slot's note and re-arms it with a pause while its instrument
    // sounds fewer notes than its target, lowering the target; at a target of 1
    // the target goes back to the maximum and every free slot of the instrument
    // restarts with a pause.
    void StopNote(int slot);
    // Arms every slot of instrument i that is not in its note phase with a fresh pause.
    void StartMoreNotes(int i);
    // Deals the 16 slots to the instruments of mood m, then UpdatePauseSustain(m).
    void SetInstValues(int m);
    // Derives mood m's maximum notes, pause and note-length means and spreads
    // (after the tempo factor) and velocity variations.
    void UpdatePauseSustain(int m);
    // SetInstValues(Mood::Num), then starts all 16 slots at once (Chorus).
    void StartInstrumentSound();
    // Silences every note channel; the slot timers keep running. Failures go to
    // the caller.
    void StopInstrumentSound();
    // Starts the instruments when the playing mood has them on (column value
    // exactly 1), else silences them.
    void UpdateInstrumentSound();
    // Cancels every slot timer, silences every channel, marks every slot free.
    void KillInstruments();

    // Restarts every instrument's counters and arms all 16 slots at 0 ms, marked
    // as sounding, so each slot's first firing runs StopNote and the instruments
    // start with pauses.
    void Chorus();
    // Stops the timers of slots 0..15.
    void stopAllNoteTimers();

private:
    MoodEngine& m_engine;
};
