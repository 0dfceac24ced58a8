#pragma once

#include <cstdint>

// One instruction for the synthesizer, sent from the main thread to the
// render path. Plain data so it crosses the queue without allocation.
// `frame` is the output frame it belongs to: the render applies it at that
// sample inside its block (AudioEngine::post stamps it; 0 means at once).
struct SynthCommand {
    enum class Kind : std::uint8_t {
        NoteOn, // a = key, b = velocity 1..127
        NoteOff, // a = key
        ProgramSelect, // a = 0-based General MIDI program
        ControlChange, // a = controller, b = value 0..127
        PitchBend, // a = 0..16383, 8192 centre
        PitchWheelSensitivity, // a = semitones
        AllNotesOff, // every channel when channel < 0
        // The instrument bus's gain, reached over `frames` (0: a short ramp),
        // in even steps of decibels (linearly to or from silence).
        MasterGain,
        // The fade of the whole mix (instruments and soundfiles), 0..1 in
        // gain, reached over `frames` (0: a short ramp) on the same curve.
        Fade,
        // Once the fade's move under way has ended, on towards `gain` over
        // `frames` (0: a short ramp); a later Fade drops it.
        FadeOnward,
        SwapSynth, // the engine's own: play the next bank it queued
        // From the value last set towards b over `frames`: a = controller
        // 7, 10 or 11, or kPitchBendGlide for the pitch bend (b 0..16383).
        // A later set or glide of the same controller takes over.
        Glide,
    };
    static constexpr std::int32_t kPitchBendGlide = 128;
    Kind kind = Kind::NoteOff;
    std::int8_t channel = 0;
    std::int32_t a = 0;
    std::int32_t b = 0;
    float gain = 0;
    std::int32_t frames = 0;
    std::int64_t frame = 0;
};
