// make-soundfiles OUTDIR: synthesises the built-in soundfiles into OUTDIR.
// The build runs it; the output is the same on every run.

#include "soundgen/soundgen.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace {

struct Outcome {
    std::string line; // the summary, or the error
    bool ok = false;
};

// Renders and writes one file. Written beside the target and renamed, so an
// interrupted build never leaves a truncated soundfile under the real name.
Outcome make(const std::filesystem::path& dir, int index)
{
    const SoundGen::Soundfile file = SoundGen::renderSoundfile(index);
    const std::filesystem::path target = dir / file.name;
    const std::filesystem::path partial = dir / (file.name + ".part");
    std::string error;
    if (!SoundGen::writeAiff(file, partial.string(), error))
        return { error };
    std::error_code ec;
    std::filesystem::rename(partial, target, ec);
    if (ec)
        return { target.string() + ": " + ec.message() };
    double sum = 0, peak = 0;
    for (const int16_t s : file.samples) {
        sum += static_cast<double>(s) * s;
        peak = std::max(peak, std::abs(static_cast<double>(s)));
    }
    const double rms = std::sqrt(sum / static_cast<double>(file.samples.size()));
    char line[160];
    std::snprintf(line, sizeof line, "%-24s %5.1f s  %s  RMS %6.1f dBFS  peak %5.1f dBFS", file.name.c_str(),
        static_cast<double>(file.frames) / SoundGen::kSampleRate, file.channels == 1 ? "mono  " : "stereo",
        20 * std::log10(std::max(rms, 1e-9) / 32768.0), 20 * std::log10(std::max(peak, 1e-9) / 32768.0));
    return { line, true };
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: make-soundfiles OUTDIR\n");
        return 2;
    }
    const std::filesystem::path dir(argv[1]);
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    if (ec) {
        std::fprintf(stderr, "make-soundfiles: %s: %s\n", dir.c_str(), ec.message().c_str());
        return 1;
    }
    // The files are independent, so they render side by side; each one's
    // bytes do not depend on the order.
    const int count = static_cast<int>(SoundGen::soundfileNames().size());
    std::vector<Outcome> outcomes(static_cast<size_t>(count));
    std::atomic<int> next { 0 };
    std::vector<std::thread> workers;
    const int threads = std::clamp(static_cast<int>(std::thread::hardware_concurrency()), 1, count);
    for (int t = 0; t < threads; ++t)
        workers.emplace_back([&] {
            for (int i = next++; i < count; i = next++)
                outcomes[static_cast<size_t>(i)] = make(dir, i);
        });
    for (std::thread& w : workers)
        w.join();
    bool ok = true;
    for (const Outcome& o : outcomes) {
        std::fprintf(o.ok ? stdout : stderr, "%s%s\n", o.ok ? "" : "make-soundfiles: ", o.line.c_str());
        ok = ok && o.ok;
    }
    return ok ? 0 : 1;
}
