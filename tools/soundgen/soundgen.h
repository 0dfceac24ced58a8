#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The generator of the built-in soundfiles: ambient loops synthesised from
// fixed seeds with our own random generator, so every build writes the same
// bytes. Each file is a seamless loop: its last frame runs on into its first.
namespace SoundGen {

inline constexpr int kSampleRate = 44100;

struct Soundfile {
    std::string name; // the file name, as the built-in moods list it
    int channels = 2;
    int frames = 0;
    std::vector<int16_t> samples; // interleaved
};

// The built-in soundfiles' names, in the order of the built-in list.
std::vector<std::string> soundfileNames();

// Synthesises the soundfile at index (0 .. soundfileNames().size() - 1).
// Pure and deterministic; takes a fraction of a second.
Soundfile renderSoundfile(int index);

// Writes the soundfile as AIFF, 16-bit PCM. On failure gives false and a
// message in error; a half-written file is removed.
bool writeAiff(const Soundfile& file, const std::string& path, std::string& error);

} // namespace SoundGen
