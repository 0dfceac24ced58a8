#pragma once

// The 81 columns of a mood's parameter row. The numbers are part of the mood
// file format, which writes each mood's values in column order: never reorder.
// A per-instrument parameter takes three consecutive columns, base + i for
// instrument i = 0, 1, 2; its name denotes the first.
enum MoodColumn : int {
    Instrument = 0, // 0-2: General MIDI program 1..128
    BaseOctave = 3, // 3-5: 0..9
    OldNoteMethod = 6, // legacy, codes as NoteMethod
    OldNoteCount = 7, // legacy, notes of all three instruments together
    OldTimingMethod = 8, // legacy, codes as TimingMethod
    OldTimingVariation = 9, // legacy
    Scale = 10, // index into the scale list
    OldVolumeVariation = 11, // legacy
    MusicalKey = 12, // semitones added to every note, 0..11
    SoundfilesVolume = 13, // 0..100; muted: volume + 101
    InstrumentsVolume = 14, // 0..100; muted: volume + 101
    RelativeVolume = 15, // 15-17: 0..100; muted: the negated volume
    Pan = 18, // 18-20: 0 left .. 127 right
    InstrumentMotionEnable = 21,
    InstrumentMotionType = 22, // 0 steady, 1 random steps, 2 wandering
    InstrumentMotionPeriod = 23, // seconds, 1..60
    SoundfileMotionEnable = 24,
    SoundfileMotionType = 25,
    SoundfileMotionPeriod = 26, // seconds, 1..60
    PlaySoundfiles = 27,
    PlayTime = 28, // seconds, at most 7200
    PauseTime = 29, // 29-31: mean pause, milliseconds before the tempo factor
    NoteTime = 32, // 32-34: mean note length, milliseconds before the tempo factor
    PlayInstruments = 35,
    ModulationDepth = 36, // 36-38: 0..100
    ModulationPeriod = 39, // 39-41: seconds 0..60; 0 off
    PitchBendAmount = 42, // 42-44: -12..12
    PitchBendPeriod = 45, // 45-47: seconds 0..60; 0 off
    VolumeSwellAmount = 48, // 48-50: 0..100
    VolumeSwellPeriod = 51, // 51-53: seconds 0..60; 0 off
    KeyChangeAmount = 54, // 0..6 semitones; 0 no random key change
    OctaveRange = 55, // 55-57: 1..8
    OldNotePattern = 58, // legacy
    TimingVariation = 59, // 59-61: 0..100
    VolumeVariation = 62, // 62-64: 0..100
    MaxNotes = 65, // 65-67: 1..16
    NoteMethod = 68, // 68-70: stored codes 0..4 (3 "Pattern Based", 4 "Decremented")
    TimingMethod = 71, // 71-73: 0..3
    Tempo = 74, // 0..10, 5 normal
    NoteMultiplier = 75, // 75-77: power of two of the note value, -8..9
    NotePattern = 78, // 78-80: index into the note-pattern list
};

inline constexpr int kMoodColumns = 81;
